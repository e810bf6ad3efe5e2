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
}

# Titles and labels.
MessageList 211
{
    1 "ZERA-data"
    5 "Ny verdi..."
    7 "ZERA-data: %s"
    9 "Bare de 100 f\370rste egenskapene vises."
}

# Prompts.
MessageList 4
{
    2 "Velg elementet som skal redigeres"
}

MessageList 1
{
    1 "Zera - redigering av ZERA-data i GeoGraphics"
}

Include "zerarader.rsc"
Include "../zvlib/zvlib.rsc"
