// The GIS build's side of the import dialog: the category list with its
// check marks, the option button of target maps (the chosen ZERA files'
// names and the project's maps above the button's own entries), the
// command that takes a map name from dialog 13, and the item hooks that
// this build publishes in place of the FKB list and the import target.
#ifndef ZERAGG_GGDIALOG_H
#define ZERAGG_GGDIALOG_H

#include "dlg/mdldlg.h"
#include "gisbygg.h"

// ---- hook ids of this build ----------------------------------------------------------
#define KROK_GG_KATEGORI_LISTE 11 // category list box (check marks)
#define KROK_GG_IMPORT_MAAL 19    // option button 6 of dialog 6: target map
#define KROK_GG_KART_INDEKS 24    // map-name mode: follows the ZERA file choice
#define KROK_GG_KATEGORI_VALG 31  // line-theme toggle of the rewrite command
#define KROK_GG_OBJTYPE 38        // enabled when the project has object types

// The category list's rows: the flag in info field 4 (0 or 1), the
// category's index in the project in field 5.
#define KATEGORI_VALG_FELT 4
#define KATEGORI_INDEKS_FELT 5
#define KATEGORI_INFOFELT 6

// The option button's own entries from the resource file: the last four.
#define KART_FASTE_VALG 4
// The entry of the button that runs the map-name command.
#define KART_VALG_FRA_FIL (-4)

// Command 0x01110200: a map name for the import from dialog 13.  Nothing
// unless dialog 6 is open with option button 6.
int VelgGGKartForImport(char *);

// The index of label among the button's first antall entries; else -1
// after inserting it at position antall with the value antall.
int FinnEllerSettInnKartValg(DialogItem *knapp, const char *etikett, int antall);
// The chosen ZERA files' base names (cut to the map-name limit) and the
// project's maps, each with ".*", once each, above the button's own
// entries.  Returns the number of names inserted.
int FyllKartValg(DialogItem *knapp);
// valgtKartnavn from the entry at importMaal (only an entry of a name);
// the map-name mode follows an entry that is not the current file's.
void VelgKartFraValg(DialogItemMessage *m);
// The label two items before the hook's: the project.
void SettKartEtikett(DialogItemMessage *m);

// The category list outlives its dialog (the import reads it after the
// dialog closes); it goes at the end.
void FrigiKategoriListe(void);

#endif
