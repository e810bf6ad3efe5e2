# ZERA: the clip dialog.  List boxes 101 and 102 show clip list 0 (the
# boundary features) and clip list 1 (the features to split): their user
# value is the list's number.  List box 103 holds the project's line
# features; push buttons 1 to 4 add to and remove from the two lists.
# After toggle 112 come the level label (enabled with it) and the button
# that picks the level (shown with it); after the thinning toggle comes
# its tolerance.

DialogBox 106 "Klipp med databaselenker"
{
    Hook 104
    Size 460 330
    Item Label 1 "Grenser" { Extent 10 6 140 16 }
    Item ListBox 101 { Hook 117 ; UserValue 0 ; Multi ; Extent 10 24 140 150 }
    Item Label 2 "Klippes" { Extent 160 6 140 16 }
    Item ListBox 102 { Hook 117 ; UserValue 1 ; Multi ; Extent 160 24 140 150 }
    Item Label 3 "Linjefeatures" { Extent 310 6 140 16 }
    Item ListBox 103 { Hook 118 ; Multi ; Extent 310 24 140 150 }
    Item PushButton 1 "Legg til" { Hook 119 ; Extent 10 180 68 20 }
    Item PushButton 2 "Fjern" { Hook 119 ; Extent 82 180 68 20 }
    Item PushButton 3 "Legg til" { Hook 119 ; Extent 160 180 68 20 }
    Item PushButton 4 "Fjern" { Hook 119 ; Extent 232 180 68 20 }
    Item OptionButton 111 "Grense" { Access "lbgd.clipMode" ; Hook 125 ; Extent 10 210 290 20 ; Entry "Velg element" 0 ; Entry "Alle i vindu 1" 1 ; Entry "Alle i gjerdet" 2 }
    Item ToggleButton 112 "Flytt for store grenser til niv\345" { Access "lbgd.clipMoveToLevel" ; Hook 127 ; Extent 10 236 230 16 }
    Item Label 4 "Niv\345et velges i egenskapsdialogen" { Extent 30 256 210 16 }
    Item PushButton 5 "Velg niv\345..." { Hook 119 ; Extent 250 234 100 20 ; Hidden }
    Item ToggleButton 113 "Tynn ut grenser" { Access "lbgd.clipThin" ; Hook 126 ; Extent 10 280 150 16 }
    Item Text 113 { Access "lbgd.thinTolerance" ; Format "%.3f" ; Extent 170 280 80 16 }
    Item PushButton 106 "Klipp" { Hook 119 ; Default ; Extent 350 300 100 20 }
}
