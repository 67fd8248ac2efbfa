// Linked into every test binary of a sanitizer build. Fontconfig keeps its configuration and font caches for the
// life of the process by design (pango initialises it once), and SDL keeps its session-bus connection; LeakSanitizer
// must not report them as our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
