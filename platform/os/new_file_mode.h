// The permissions of a file this process makes where none was: what any program's new file gets, read and write for
// whom the user's file-creation mask (umask) allows. Fixed bits would leave a photo or preset readable by everyone
// on a machine whose user keeps his files to himself.
#pragma once

#include <sys/types.h>

namespace vl::os {

mode_t NewFileMode();

}  // namespace vl::os
