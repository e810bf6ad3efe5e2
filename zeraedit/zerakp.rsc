# ZERA: the options of the end-point check (dialog 105, modal).
#
# The three checks, OK and Cancel; then the symbols: the switch (every item
# after it follows it), the view, per class a toggle whose UserValue names
# the class (its colour and size follow it), and the marker feature with
# the two marker buttons (UserValue 1 makes, 0 deletes) that follow it.
DialogBox 105 "Sjekk endepunkter"
{
    Size 360 330
    Item ToggleButton 101 "Sjekk mot andre endepunkter" { Access "lbgd.checkConnected" ; Extent 10 10 300 16 }
    Item ToggleButton 102 "Sjekk mot andre linjer" { Access "lbgd.checkOnLine" ; Extent 10 30 300 16 }
    Item ToggleButton 104 "Uavklarte endepunkter f\345r 999" { Access "lbgd.markUnresolved" ; Extent 10 50 300 16 }
    Item PushButton -3 "OK" { Extent 10 300 80 20 ; Default }
    Item PushButton -4 "Avbryt" { Extent 100 300 80 20 }
    Item ToggleButton 120 "Vis symboler" { Access "lbgd.symbolsOn" ; Hook 120 ; Extent 10 80 150 16 }
    Item OptionButton 123 "Vindu"
    {
        Access "lbgd.symbolView" ; Hook 123 ; Extent 170 80 120 16
        Entry "Vindu 1" 0 ; Entry "Vindu 2" 1 ; Entry "Vindu 3" 2 ; Entry "Vindu 4" 3
        Entry "Vindu 5" 4 ; Entry "Vindu 6" 5 ; Entry "Vindu 7" 6 ; Entry "Vindu 8" 7
    }
    Item ToggleButton 108 "Tilkoblet (1)" { Access "lbgd.symbolClass[0].on" ; Hook 121 ; UserValue 0 ; Extent 10 110 150 16 }
    Item Text 108 { Access "lbgd.symbolClass[0].colour" ; Format "%d" ; Extent 170 110 60 16 }
    Item Text 111 { Access "lbgd.symbolClass[0].size" ; Format "%.2f" ; Extent 240 110 60 16 }
    Item ToggleButton 109 "P\345 linje (900)" { Access "lbgd.symbolClass[1].on" ; Hook 121 ; UserValue 1 ; Extent 10 135 150 16 }
    Item Text 109 { Access "lbgd.symbolClass[1].colour" ; Format "%d" ; Extent 170 135 60 16 }
    Item Text 112 { Access "lbgd.symbolClass[1].size" ; Format "%.2f" ; Extent 240 135 60 16 }
    Item ToggleButton 110 "Uavklart (999)" { Access "lbgd.symbolClass[2].on" ; Hook 121 ; UserValue 2 ; Extent 10 160 150 16 }
    Item Text 110 { Access "lbgd.symbolClass[2].colour" ; Format "%d" ; Extent 170 160 60 16 }
    Item Text 113 { Access "lbgd.symbolClass[2].size" ; Format "%.2f" ; Extent 240 160 60 16 }
    Item Text 103 "Markeringsfeature" { Access "lbgd.markerFeature" ; Hook 124 ; MaxLength 15 ; Extent 10 200 150 16 }
    Item PushButton 122 "Lag markeringer" { Hook 122 ; UserValue 1 ; Extent 10 230 150 20 }
    Item PushButton 124 "Slett markeringer" { Hook 122 ; UserValue 0 ; Extent 170 230 150 20 }
}
