// The temporary files of this process, which a signal that ends it must not leave behind, and those that earlier
// runs left when they were killed: a photo's temporary file is as large as the photo.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os/file_descriptor.h"

namespace vl::os {

// The ending of a temporary file made beside a file "<name>": "<name>.tmp-velourette3-" and twelve letters or
// digits, with "<name>" shortened where the whole would be longer than a file name may be. Nobody names a file so
// by chance, but the name alone proves nothing: the mark below does.
inline constexpr char kTemporaryInfix[] = ".tmp-velourette3-";
inline constexpr int kTemporaryRandomLength = 12;
// The extended attribute that marks a temporary file as made by this program while it exists; its value is the
// name of the file it was made for. A file without it is never removed as a stale temporary file.
inline constexpr char kTemporaryMark[] = "user.velourette3.temporary-for";

// A new, empty temporary file for the file `madeFor` of the folder open as `folderFd`, under a name of the form above
// that no file had (`name` says which): locked for as long as it is open, so that the sweep of another run leaves it
// alone, and marked as made for `madeFor` (`marked` false where the file system keeps no extended attributes: a later
// run then never removes it). The mark stays until the file has taken its target's place: a run killed at any step
// before leaves a file the next run knows as its own. Not open, with errno set, when none could be made.
FileDescriptor CreateTemporaryFile(int folderFd, std::string_view madeFor, std::string& name, bool& marked);
// Takes the mark away from a file that has taken its target's place.
void UnmarkTemporaryFile(int fd);
// The file open as `fd`, named `name` in its folder, is one of this program's temporary files (of the form above,
// with the mark), whether a copy still writes it or a killed run left it: it holds no photo of the user's.
bool IsMarkedTemporaryFile(int fd, std::string_view name);

// Registers the file `name` of the folder open as `folderFd` (AT_FDCWD for a path) to be removed should SIGINT,
// SIGTERM or SIGHUP end the process; the folder must stay open while it is registered. The handlers are installed
// while any file is registered, and what was there before is put back after the last. A handler that was there
// before is called in their place and the file left alone: that program ends its own way, and removes its files on
// the way out. Returns a ticket, or -1 when every place
// is taken (the file is then not removed on a signal).
int RegisterTemporaryFile(int folderFd, const char* name);
// While a file is not removable (its name may stand for another file for a moment), a signal leaves it alone.
void SetTemporaryFileRemovable(int ticket, bool removable);
void UnregisterTemporaryFile(int ticket);
// Removes every registered file that may be removed now, for a process about to end without its destructors;
// safe in a signal handler.
void RemoveTemporaryFilesNow();

// Removes from the folder the temporary files that earlier runs left: regular files of this user with a name of
// the form above and the mark, made for a file of the folder that is still there under the name the mark gives,
// last modified before this process started and held by no running copy (a copy that writes one keeps it locked).
// Nothing else is removed, however much it looks like one, nor any file the user named (SpareFromSweep). Each folder
// is cleared once per process (a batch of a thousand photos in one folder reads it once); `folder` is its path,
// `folderFd` the folder open. Errors are ignored.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder, int folderFd);
// The same for a folder given by its path alone, such as the settings folder at start-up.
void RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// The file the path leads to (links followed) was named by the user, on a command line, in a list file or handed
// over: no sweep of this process ever removes it, whatever its name and mark say. Nothing when it does not exist.
void SpareFromSweep(const std::filesystem::path& path);

}  // namespace vl::os
