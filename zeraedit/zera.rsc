# ZERA: texts of the ZERA editing tool.
#
# ISO 8859-1 letters are written as octal escapes:
#   \306 AE  \330 O-slash  \305 A-ring  \346 ae  \370 o-slash  \345 a-ring

# Messages of the definition files and of storing.
MessageList 5
{
    1 "Kommandotabellen til Zera kan ikke lastes; kommandoene kan ikke skrives inn."
    2 "ZERA-navnet %s finnes ikke i tabellen %s."
    3 "Ingen tabell har kolonnen %s (%s)."
    4 "Prosjektet har ingen kategorier."
    5 "Konfigurasjonsvariabelen %s er ikke satt."
    6 "Elementet har ingen feature."
    13 "Elementet henger ikke sammen med kjeden og blir ikke tatt med."
    14 "Fant ingen grenser \345 klippe med."
    15 "Grensen har %d punkter; den kan ha h\370yst 5000."
}

# Titles and labels.
MessageList 211
{
    1 "ZERA-data"
    2 "Sjekker endepunkter mot andre endepunkter"
    3 "Sjekker endepunkter mot andre linjer"
    4 "Skriver endepunktklasser"
    5 "Ny verdi..."
    7 "ZERA-data: %s"
    9 "Bare de 100 f\370rste egenskapene vises."
}

# Prompts.
MessageList 4
{
    1 "Radene brukes p\345 elementene i utvalget"
    2 "Velg elementet som skal f\345 radene"
    3 "Pek i vinduet for \345 behandle gjerdet"
    4 "Velg grensen det skal klippes med"
    5 "Velg neste element i grensen, eller trykk i tomt omr\345de for \345 lukke den"
    7 "Leter etter grenser..."
    8 "Klipper med grense %d"
}

# Counts in the message field, and the marker questions.
MessageList 3
{
    2 "%d elementer fikk nye endepunktklasser."
    3 "%d grenser funnet; gi et punkt for \345 klippe"
    4 "%d markeringer laget."
    5 "%d markeringer slettet."
    6 "Lage markeringer av symbolene i vindu %d?"
    7 "Slette alle markeringer med markeringsfeaturen?"
}

MessageList 0
{
    11 "Klipping med databaselenker"
}

MessageList 1
{
    1 "Zera - redigering av ZERA-data i GeoGraphics"
}

# ---- the menu ------------------------------------------------------------------
# Menu 100 goes into the ZERA application's menu bar before its help menu,
# or into the command window's before its help menu.  The marks of entries
# 101 to 104 show the modes.
PulldownMenu 100 "Zera"
{
    Entry 101 "Samle inn ZERA-data" { Mark 1 ; Keyin "zera lagre zeradata" }
    Entry 102 "Endre ZERA-data" { Mark 1 ; Keyin "zera endre zeradata" }
    Entry 103 "Vis ZERA-data" { Mark 1 ; Keyin "zera vis zeradata" }
    Entry 104 "Klipp med databaselenker" { Mark 1 ; Keyin "zera klipp dialog" }
    Entry 105 "Sjekk endepunkter" { Keyin "zera sjekk endepunkter" }
    Entry 106 "Etikettinnstillinger..." { Keyin "zera etikett innstillinger" }
    Entry 107 "Om Zera..." { Keyin "zera om" }
    Entry 108 "Avslutt Zera" { Keyin "zera avslutt" }
}

# ---- the keyins ----------------------------------------------------------------
# The mode toggles' keywords are sent by the tool itself, and
# "Zera LesDbTabeller" by the GIS build after an import; the longest
# keyword wins, so "AV" and "PAA" after a toggle switch the mode off and on.
CommandTable 1
{
    Command "ZERA SJEKK ENDEPUNKTER" 0x010a0000
    Command "ZERA OM" 0x01160000
    Command "ZERA ETIKETT INNSTILLINGER" 0x01170100
    Command "ZERA AVSLUTT" 0x01010000
    Command "ZERA REDIGER ELEMENT" 0x01070120
    Command "ZERA REDIGER KATALOG" 0x01070110
    Command "ZERA REDIGER" 0x01070100
    Command "ZERA LAGRE ELEMENT" 0x01050100
    Command "ZERA BRUK" 0x01050200
    Command "ZERA SETT" 0x01000000
    Command "ZERA KVALITET 1" 0x010b0100
    Command "ZERA KVALITET 2" 0x010b0200
    Command "ZERA RAD VEKSLE" 0x01100000
    Command "ZERA RAD AV" 0x010e0000
    Command "ZERA RAD PAA" 0x010f0000
    Command "ZERA RAD LAAS" 0x01180000
    Command "ZERA RAD FRIGI" 0x01190000
    Command "ZERA LAGRE ZERADATA" 0x01020100
    Command "ZERA LAGRE ZERADATA AV" 0x01020110
    Command "ZERA LAGRE ZERADATA PAA" 0x01020120
    Command "ZERA ENDRE ZERADATA" 0x01030100
    Command "ZERA ENDRE ZERADATA AV" 0x01030110
    Command "ZERA ENDRE ZERADATA PAA" 0x01030120
    Command "ZERA SOK" 0x01110100
    Command "ZERA VIS ZERADATA" 0x01040100
    Command "ZERA VIS ZERADATA AV" 0x01040110
    Command "ZERA VIS ZERADATA PAA" 0x01040120
    Command "ZERA STANDARDVERDIER" 0x01080000
    Command "ZERA GJERDE AV" 0x01140100
    Command "ZERA GJERDE PAA" 0x01140200
    Command "ZERA DETALJER AV" 0x01120100
    Command "ZERA DETALJER PAA" 0x01120200
    Command "ZERA FOLG FEATURE AV" 0x01130100
    Command "ZERA FOLG FEATURE PAA" 0x01130200
    Command "ZERA NULL AV" 0x01150100
    Command "ZERA NULL PAA" 0x01150200
    Command "ZERA RADER SOM TEKST" 0x011a0000
    Command "ZERA RADER MED LISTER" 0x011b0000
    Command "ZERA MELDING" 0x01090000
    Command "ZERA LESDBTABELLER" 0x010d0000
    Command "ZERA KLIPP" 0x010c0200
    Command "ZERA KLIPP DIALOG" 0x010c0100
    Command "ZERA KLIPP MODUS 0" 0x010c0300
    Command "ZERA KLIPP MODUS 2" 0x010c0400
    Command "ZERA KLIPP MODUS 1" 0x010c0500
    Command "ZERA KLIPP LISTE 0 LEGG TIL" 0x010c0610
    Command "ZERA KLIPP LISTE 0 FJERN" 0x010c0620
    Command "ZERA KLIPP LISTE 1 LEGG TIL" 0x010c0710
    Command "ZERA KLIPP LISTE 1 FJERN" 0x010c0720
}

# ---- the dialogs ---------------------------------------------------------------
# Items are bound to the tool's record ("lbgd").

# The show dialog: the text of the picked element (item 0), the head
# toggle and the start button; the hook lays them out at every size.
DialogBox 103 "ZERA-data"
{
    Hook 103
    Size 320 180
    Item Text 101 { Extent 6 6 295 140 }
    Item ToggleButton 101 "Vis hodedata" { Access "lbgd.showDetails" ; Extent 6 160 140 16 }
    Item PushButton 101 "Start" { Hook 113 ; Extent 160 155 157 20 }
}

# About the tool.
DialogBox 107 "Om Zera"
{
    Size 320 100
    Item Label 1 "Zera - redigering av ZERA-data i GeoGraphics"
    Item Label 2 "Lysmo Kart"
    Item PushButton -3 "OK" { Default }
}

# The toggle the link keeping adds to the host's tool settings box while
# it watches one of the host's drop and modify commands.
DialogItem 101 ToggleButton 113 "Behold databaselenker" { Access "lbgd.keepLinks" }

Include "zerarader.rsc"
Include "zerakp.rsc"
Include "zeraklipp.rsc"
Include "../zvlib/zvlib.rsc"
