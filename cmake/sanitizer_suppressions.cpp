// Built into every program of a sanitizer build (-DVL_SANITIZE=...), so that tests, the benchmarks and programs
// started by scripts all carry them without any environment. They cover only what the sanitizers cannot see into.

// ThreadSanitizer:
// - pango resolves fonts on a glib worker thread whose locks (futex-based) the sanitizer cannot see, so every
//   hand-over between that thread and the caller looks like a race inside the uninstrumented libraries;
// - OpenCV's face detection shares its work out to threads of TBB, whose hand-overs (built on its own atomics in the
//   uninstrumented library) the sanitizer cannot see: the detector's results look written by the workers unguarded;
// - libstdc++'s timed_mutex::try_lock_for locks through pthread_mutex_clocklock, which this compiler's
//   ThreadSanitizer does not intercept: it sees the unlock without the lock.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n"
         "race:libfontconfig.so\n"
         "race:libpango-1.0.so\n"
         "race:libpangoft2-1.0.so\n"
         "race:libpangocairo-1.0.so\n"
         "race:libcairo.so\n"
         "race:libtbb.so\n"
         "race:libopencv_objdetect.so\n"
         "mutex:std::timed_mutex::unlock\n";
}

// LeakSanitizer: fontconfig keeps its configuration and font caches for the life of the process by design (pango
// initialises it once), and SDL keeps its connection to the desktop session bus as long as the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

// The count of leaks suppressed, which LeakSanitizer prints at every exit, is no message of the program's: a
// program that must say nothing on standard error (a silent run) says nothing in this build either.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
