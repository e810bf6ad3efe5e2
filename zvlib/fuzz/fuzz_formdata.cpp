// Arbitrary bytes as a template of the placeholder language, filled from a
// form data of every column type, with index parsing on and off, into a
// result of the full capacity and into a small one; and the same bytes as
// the data of a project and of a page element of each version.  The first
// byte chooses the name length (1 to 8) of the form data.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_testing.h"
#include "mdlhost.h"
#include "zvlibmain.h"
#include "zvlibmatlist.h"
#include "zvlibproject.h"

namespace {

void require(bool ok)
{
    if (!ok)
        abort();
}

// Names of each length from 1 to 8 characters, of every column type.
ZvlibFormData *makeFormData(int nameLength)
{
    ZvlibFormData *fd = zvlibMatList_createFormDataArray(nameLength, 4);
    require(fd != nullptr);
    const std::string base = "kostnavn";
    const std::string name = base.substr(0, size_t(nameLength));
    std::string text = name;
    text[0] = 'T';
    std::string chr = name;
    chr[0] = 'C';
    std::string num = name;
    num[0] = 'N';
    zvlibMatList_insertValue(fd, name.c_str(), ZVLIB_FORM_DOUBLE, 0, 1234.5);
    zvlibMatList_insertValue(fd, name.c_str(), ZVLIB_FORM_DOUBLE, 3, -1e300);
    zvlibMatList_insertValue(fd, num.c_str(), ZVLIB_FORM_INT, 1, -42);
    zvlibMatList_insertValue(fd, text.c_str(), ZVLIB_FORM_TEXT, 0, std::string(1500, 'x').c_str());
    zvlibMatList_insertValue(fd, text.c_str(), ZVLIB_FORM_TEXT, 2, "%s%n%%");
    const char c = '\0';
    zvlibMatList_insertValue(fd, chr.c_str(), ZVLIB_FORM_CHAR, 0, &c);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    mdlhost_initialize();
    fuzz::folder("fuzz_formdata");
    MdlDesc *app = mdlhost_registerApplication("ZVFORM", ZERA_SOURCE_DIR "/zvlib/zvlib.rsc");
    require(app != nullptr);
    mdlhost_setCurrMdlDesc(app);
    char *argv[] = {const_cast<char *>("zvform.ma"), const_cast<char *>("USER")};
    require(zvlibMain_initZvLib("ZvForm", 2, argv) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ZvlibFormData *fd = makeFormData(1 + data[0] % 8);
    std::string templ(reinterpret_cast<const char *>(data + 1), size - 1);
    templ = templ.c_str(); // a template ends at its first zero byte
    char full[ZVLIB_MATLIST_TEXT_LEN];
    char small[8];
    for (int parsing = 0; parsing < 2; parsing++) {
        zvlibMatList_generateFormatedText(templ.c_str(), fd, full, nullptr, 10, 2, parsing);
        require(memchr(full, '\0', sizeof full) != nullptr);
        zvlibMatList_generateFormatedTextSized(templ.c_str(), fd, small, sizeof small, nullptr, 10, 2, parsing);
        require(memchr(small, '\0', sizeof small) != nullptr);
    }
    zvlibMatList_destroyFormDataArray(fd);

    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const int length = int(size - 1);
    for (int version = 1; version <= 4; version++) {
        zvlibProsjektData pd;
        zvlibSideData sd;
        project_unpack(&pd, version, bytes, length);
        page_unpack(&sd, version, bytes, length);
        require(strnlen(pd.pron, sizeof pd.pron) < sizeof pd.pron);
        require(strnlen(sd.revs, sizeof sd.revs) < sizeof sd.revs);
        char packed[ZVLIB_PROJECT_DATA_SIZE + ZVLIB_PAGE_DATA_SIZE];
        require(project_pack(&pd, packed, int(sizeof packed)) <= ZVLIB_PROJECT_DATA_SIZE);
        require(page_pack(&sd, packed, int(sizeof packed)) <= ZVLIB_PAGE_DATA_SIZE);
    }
    return 0;
}
