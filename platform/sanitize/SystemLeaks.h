#pragma once
// Included once by each program's main file. In the sanitizer build the leak check leaves out what
// the system libraries of the X11 platform keep until the process ends: libdbus's one-time
// allocations, and fontconfig's cache when the display goes and the toolkit ends the program
// where it stands. Leaks of the suite's own code are still reported.

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
#endif
