# ZVZERA in the GIS build: the application's resources, and the commands
# and dialogs this build adds.
#
# The dialogs that differ in this build stand before the application's
# resources: the first definition of a dialog id is the one that opens.
# Hooks of this build: 11 category list (check marks), 19 target map
# (option button 6; its last four entries are its own, the names of the
# ZERA files and the project's maps come above them), 24 map-name mode (two
# items after option button 6, which stands two items after the project
# label), 31 line-theme toggle, 38 enabled with object types; 25 to 28 the
# export's head choice and fence.

# Import into the GIS project: the files, the categories, unknown themes,
# points, the target map, the fence and heights.
DialogBox 6 "Importer ZERA-filer til GeoGraphics"
{
    Size 520 620
    Item OptionButton 17 "ZERA-fil" { Access "sbgd.filIndeks" ; Hook 17 }
    Item Text 1 "Temafil" { Access "sbgd.temaFil" ; Attributes 4 }
    Item ListBox 1 { Hook 11 }
    Item ToggleButton 12 "Alle kategorier" { Access "zvzeraAlleFkb" ; Hook 12 }
    Item Text 20 "Loggfil" { Access "sbgd.loggFil" }
    Item ToggleButton 30 "Lagre niv\345 4" { Access "sbgd.lagreNivaa4" ; Hook 30 }
    Item ToggleButton 31 "Flategrenser p\345 flatens h\370yde" { Access "sbgd.grenserPaaHoyde" }
    Item PushButton 21 "3D-valg..." { Disabled }
    Item ToggleButton 29 "Importer ukjente tema" { Access "sbgd.importerUkjenteTema" ; Hook 29 }
    Item ToggleButton 32 "Bare ukjente tema" { Access "sbgd.kunUkjenteTema" }
    Item ToggleButton 34 "Lag manglende features" { Access "sbgd.lagManglendeFeatures" }
    Item ToggleButton 38 "Lagre objekttype" { Access "sbgd.lagreObjType" ; Hook 38 }
    Item OptionButton 20 "Punkter som" { Access "sbgd.punktModus" ; Hook 20 ; Entry "Delt celle" 0 ; Entry "Celle" 1 ; Entry "Linje med lengde 0" 2 }
    Item Text 10 "Symbolskala" { Access "sbgd.symbolSkala" }
    Item Label 6 "Prosjekt:"
    Item Label 7 "Kartet objektene legges i:"
    Item OptionButton 6 "Importer til" { Access "sbgd.importMaal" ; Hook 19 ; Entry "Velg kartfil..." -4 ; Entry "Sist valgte kart" -1 ; Entry "----------------" -3 ; Entry "Aktiv modell" -2 }
    Item Text 37 "Valgt kartfil" { Access "sGGbgd.valgtFil" ; Attributes 4 }
    Item OptionButton 24 "Kartnavn" { Access "sGGbgd.kartnavnModus" ; Hook 24 ; Entry "Kartet som er valgt" 1 ; Entry "Ett kart per ZERA-fil" 0 }
    Item ToggleButton 15 "Bare innenfor gjerdet" { Access "sbgd.brukGjerde" ; Hook 15 }
    Item Label 15 "Elementer som krysser gjerdet klippes"
    Item ToggleButton 13 "H\370ydeavrunding" { Access "sbgd.hoydeAvrundingPaa" ; Hook 13 ; UserValue 1 }
    Item Text 11 "Avrundingssteg" { Access "sbgd.hoydeAvrundingSteg" }
    Item ToggleButton 14 "Kun multiple h\370yder" { Access "sbgd.multHoydePaa" ; Hook 13 ; UserValue 2 }
    Item Text 12 "Ekvidistanse (m)" { Access "sbgd.multHoydeVerdi" }
    Item ListBox 3 { Hook 33 }
    Item OptionButton 15 "Avrund" { Access "sbgd.avrundHvertPunkt" ; Entry "Enkelth\370yder" 0 ; Entry "Hvert punkt" 1 }
    Item PushButton -3 "OK" { Default }
    Item PushButton -4 "Avbryt"
}

# Export from the GIS project: the fence's features, the categories, the
# head (from a stored HODE row, by its id or by the imported ZERA file;
# option button 10 or 11 shows, as option button 12 says) and the fence
# (a view, or the stored extent of the chosen file).
DialogBox 3 "Eksporter til ZERA"
{
    Hook 3
    Size 520 520
    Item Text 1 "Temafil" { Access "sbgd.temaFil" ; Attributes 4 }
    Item ListBox 1 { Hook 11 }
    Item ToggleButton 12 "Alle kategorier" { Access "zvzeraAlleFkb" ; Hook 12 }
    Item Text 20 "Loggfil" { Access "sbgd.loggFil" }
    Item Text 29 "Hodefil" { Access "sbgd.hodeFil" ; Attributes 4 }
    Item Text 8 "Kart-ID" { Access "sbgd.hode.kartid" }
    Item Text 9 "Produsent" { Access "sbgd.hode.produsent" }
    Item Text 10 "Eier" { Access "sbgd.hode.eier" }
    Item Text 11 "Koordinatsystem" { Access "sbgd.hode.koordsys" }
    Item Text 12 "Enhet 1 /" { Access "sbgd.enhetsnevner" ; Hook 10 }
    Item Text 13 "ZERA-versjon" { Access "sbgd.hode.zeraVersjon" ; Hook 22 }
    Item Text 14 "ZERA-niv\345" { Access "sbgd.hode.zeraNivaa" ; Hook 14 }
    Item PushButton 26 "Niv\345 4..." { Disabled }
    Item Text 15 "Min N\330" { Access "sbgd.hodeMinTekst" ; Attributes 4 }
    Item Text 16 "Maks N\330" { Access "sbgd.hodeMaksTekst" ; Attributes 4 }
    Item Text 17 "Kvalitet" { Access "sbgd.hodeKvalitetTekst" }
    Item ToggleButton 15 "Bare innenfor gjerdet" { Access "sbgd.brukGjerde" ; Hook 15 }
    Item Label 15 "Elementer som krysser gjerdet klippes"
    Item ToggleButton 35 "Tema fra niv\345navnet" { Access "sbgd.temaFra" ; Hook 35 }
    Item ToggleButton 40 "Sjekk mot lag" { Access "sbgd.matchLevel" }
    Item ToggleButton 41 "Sjekk mot farge" { Access "sbgd.matchColor" }
    Item ToggleButton 42 "Sjekk mot linjetype" { Access "sbgd.matchStyle" }
    Item ToggleButton 43 "Sjekk mot linjetykkelse" { Access "sbgd.matchWeight" }
    Item ToggleButton 44 "Lagre teksth\370yde/bredde" { Access "sbgd.lagreTekststoerrelse" }
    Item ToggleButton 13 "H\370ydeavrunding" { Access "sbgd.hoydeAvrundingPaa" ; Hook 13 ; UserValue 1 }
    Item Text 18 "Avrundingssteg" { Access "sbgd.hoydeAvrundingSteg" }
    Item ToggleButton 14 "Kun multiple h\370yder" { Access "sbgd.multHoydePaa" ; Hook 13 ; UserValue 2 }
    Item Text 19 "Ekvidistanse (m)" { Access "sbgd.multHoydeVerdi" }
    Item ListBox 3 { Hook 33 }
    Item OptionButton 15 "Avrund" { Access "sbgd.avrundHvertPunkt" ; Entry "Enkelth\370yder" 0 ; Entry "Hvert punkt" 1 }
    Item ToggleButton 39 "Fast h\370yde for 3001 og 3009" { Access "sbgd.fastHoyde" ; Hook 39 }
    Item Text 21 "Fast h\370yde" { Access "sbgd.fastHoydeVerdi" }
    Item ToggleButton 45 "ZERA 4.0" { Access "sbgd.zera40" ; Hook 41 }
    Item ToggleButton 46 "Skann flater som flater" { Access "sbgd.skannLagerFlater" }
    Item OptionButton 12 "Hode fra" { Access "sGGbgd.hodeValg" ; Hook 25 ; Entry "HODE-id" 0 ; Entry "Importert ZERA-fil" 1 }
    Item OptionButton 10 "HODE-id" { Access "sGGbgd.valgtHodeId" ; Hook 26 }
    Item OptionButton 11 "ZERA-fil" { Access "sGGbgd.valgtFilHodeId" ; Hook 27 }
    Item OptionButton 13 "Gjerde fra" { Access "sGGbgd.gjerdeVisning" ; Hook 28 ; Entry "Visning 1" 0 ; Entry "Visning 2" 1 ; Entry "Visning 3" 2 ; Entry "Visning 4" 3 ; Entry "Visning 5" 4 ; Entry "Visning 6" 5 ; Entry "Visning 7" 6 ; Entry "Visning 8" 7 }
    Item PushButton -3 "OK" { Default }
    Item PushButton -4 "Avbryt"
}

# The stored head the export takes.
DialogBox 14 "Hent ZERA-hode fra databasen"
{
    Size 360 120
    Item OptionButton 12 "Hode fra" { Access "sGGbgd.hodeValg" ; Hook 25 ; Entry "HODE-id" 0 ; Entry "Importert ZERA-fil" 1 }
    Item OptionButton 10 "HODE-id" { Access "sGGbgd.valgtHodeId" ; Hook 26 }
    Item OptionButton 11 "ZERA-fil" { Access "sGGbgd.valgtFilHodeId" ; Hook 27 }
    Item PushButton -3 "OK" { Default }
    Item PushButton -4 "Avbryt"
}

# The map file of the import: its name (without directory and extension)
# becomes the target map.
DialogBox 13 "Velg kartfil"
{
    Size 400 80
    Item Text 1 "Kartfil" { Access "sGGbgd.valgtFil" }
    Item PushButton -3 "OK" { Default }
    Item PushButton -4 "Avbryt"
}

# Areas to line strings; only line themes when the project has categories.
DialogBox 16 "Flater til linjer"
{
    Size 300 100
    Item ToggleButton 1 "Bare linjetema" { Access "sbgd.kunLinjetema" ; Hook 31 }
    Item Label 1 "Elementer der f\370rste feature er et linjetema"
    Item PushButton -3 "OK" { Default }
    Item PushButton -4 "Avbryt"
}

Include "../zeraapp/zvzera.rsc"

# Prompts of the command that gives elements the active feature.
MessageList 4
{
    1 "Pek i tegningen for \345 gi de valgte elementene aktiv feature; reset avslutter"
    2 "Velg elementet som skal f\345 aktiv feature"
    3 "Datapunkt gir elementene i gjerdet aktiv feature"
}

# The keywords of the GIS build's ten commands.
CommandTable 2
{
    Command "ZVZERA GG VELG KART" 0x01110200
    Command "ZVZERA GG OPPRETT KATEGORIER" 0x01110100
    Command "ZVZERA GG KONTROLLER DATABASE" 0x01110300
    Command "ZVZERA GG VIS HODE" 0x01110620
    Command "ZVZERA GG HENT HODE" 0x01110610
    Command "ZVZERA GG INGENTING" 0x01110400
    Command "ZVZERA GG ENDRE FEATURE" 0x01110910
    Command "ZVZERA GG LAG SENTROIDER" 0x01110810
    Command "ZVZERA GG KONVERTER FLATER" 0x01110500
    Command "ZVZERA GG LAG FLATER" 0x01110820
}

# The data source of the project set-up.
DialogBox 11 "Database"
{
    Size 300 80
    Item Text 1 "Datakilde" { Access "sbgd.databaseNavn" }
    Item PushButton -3 "OK" { Default }
    Item PushButton -4 "Avbryt"
}
