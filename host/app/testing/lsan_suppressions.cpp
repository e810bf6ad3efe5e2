// The leak check of the sanitizer build passes over what a library keeps
// for the life of the process on purpose: fontconfig's font cache, which
// cairo fills once when it first draws a text.  Compiled into every test
// program (visible, so the sanitizer's runtime finds it).
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
