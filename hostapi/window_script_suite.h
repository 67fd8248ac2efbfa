/* "Velourette Host Window Script Suite" version 1: a test host's scripted input for the windows a module opens.
   A host that runs modules under test offers it; an ordinary run does not (AcquireSuite fails), and a module
   that finds none works as usual.

   The script is text, one step per line: the virtual milliseconds to wait after the previous step (after the
   module's first window showed, for the first step), then an action:
     <ms> key <name>       a key press: escape, enter, tab, space, left, right, up, down, or one character
     <ms> click <x> <y>    a left click at client pixels of the active window
     <ms> type <text>      the rest of the line typed as text
   Empty lines and lines starting with # are skipped. A module that offers scripted input runs its windows
   on virtual time with the headless window system while a script is given. */
#ifndef HOSTAPI_WINDOW_SCRIPT_SUITE_H
#define HOSTAPI_WINDOW_SCRIPT_SUITE_H

#include "hostapi/host_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kWindowScriptSuite "Velourette Host Window Script Suite"
#define kWindowScriptSuiteVersion1 1

typedef struct WindowScriptSuite {
  /* The script for the windows of the current call (the host's, valid until the call returns), or null when the
     host has none for it. */
  int32_t (*GetWindowScript)(const char** script);
} WindowScriptSuite;

#ifdef __cplusplus
}
#endif

#endif
