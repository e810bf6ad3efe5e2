// The editing tool's frame: its record and its entry.
#include "zera.h"

#include "base/mdlbase.h"

#include "zvlibintro.h"
#include "zvlibmain.h"

lysmoBrukerGrensesnittData *lbgd = nullptr;

MSDialog *zera_rowDialog(void)
{
    MdlDesc *self = mdlSystem_getCurrMdlDesc();
    if (MSDialog *collect = mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_INNSAMLING, self))
        return collect;
    return mdlDialog_findByTypeAndId(RTYPE_DialogBox, ZERA_DIALOG_EDITERING, self);
}

int MdlMain(int argc, char *argv[])
{
    zvlibMain_initZvLib("Zera", argc, argv);
    zvlibIntro_setVersionNumber();
    return 0;
}

// The database module hands the show dialog its lines through these two;
// nothing reads them yet.
extern "C" int LesHodeFraDatabase(const char *) { return 0; }
extern "C" int LesGenAttrFraDatabase(const char *) { return 0; }
