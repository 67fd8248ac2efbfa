// The temporary files of this process, which a signal that ends it must not leave behind, and those that earlier
// runs left when they were killed: a photo's temporary file is as large as the photo.
#pragma once

#include <string>
#include <string_view>

namespace vl::os {

// The ending of a temporary file made beside a file "<name>": "<name>.tmp-velourette3-" and twelve letters or
// digits, with "<name>" shortened where the whole would be longer than a file name may be. Nobody names a file so
// by chance, but the name alone proves nothing: the mark below does.
inline constexpr char kTemporaryInfix[] = ".tmp-velourette3-";
inline constexpr int kTemporaryRandomLength = 12;
// The extended attribute that marks a temporary file as made by this program while it exists; its value is the
// name of the file it was made for. A file without it is never removed as a stale temporary file.
inline constexpr char kTemporaryMark[] = "user.velourette3.temporary-for";

// A new temporary name for a file of the folder (of the form above, random letters included).
std::string TemporaryNameFor(std::string_view name);
// Marks the open file as the temporary file made for `madeFor`; false where the file system keeps no extended
// attributes (a later run then never removes it).
bool MarkTemporaryFile(int fd, std::string_view madeFor);
// Takes the mark away from a file that is about to become a photo.
void UnmarkTemporaryFile(int fd);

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
// Nothing else is removed, however much it looks like one. Errors are ignored.
void RemoveStaleTemporaryFiles(int folderFd);

}  // namespace vl::os
