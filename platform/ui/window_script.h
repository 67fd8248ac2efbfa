// Scripted input for the windows of a plug-in module under test: the host hands the module a script as text, one
// step per line, and the module runs its windows on the headless backend with these steps. A line is the virtual
// milliseconds to wait after the previous step, then an action aimed at the active window:
//   <ms> key <name>     a key press: escape, enter, tab, space, left, right, up, down, or one character
//   <ms> click <x> <y>  a left click at client pixels
//   <ms> type <text>    the rest of the line typed as text (UTF-8)
// Empty lines and lines starting with # are skipped.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/headless_backend.h"

namespace vl::ui {

// Adds the script's steps to the backend's script. False, with nothing added and the line and its fault in
// `error`, when a line cannot be read.
bool QueueWindowScript(HeadlessBackend& backend, std::string_view script, std::string& error);

// Reads the script as QueueWindowScript does, without queuing anything: a host checks the script it will hand over
// before any module runs on it.
bool CheckWindowScript(std::string_view script, std::string& error);

}  // namespace vl::ui
