// The temporary files of this process, which a signal that ends it must not leave behind, and those that earlier
// runs left when they were killed: a photo's temporary file is as large as the photo.
#pragma once

namespace vl::os {

// The ending of every temporary file made beside a file "<name>": "<name>.tmp-" and six letters or digits (with
// "<name>" shortened where the whole would be longer than a file name may be).
inline constexpr char kTemporarySuffix[] = ".tmp-";
inline constexpr int kTemporaryRandomLength = 6;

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

// Removes from the folder the temporary files that earlier runs left: names of the form above (the ending may
// repeat) beside a file of the name they were made for (so not those made for a shortened name), regular files of this user, last modified before this
// process started and held by no running copy (a copy that writes one keeps it locked). Errors are ignored.
void RemoveStaleTemporaryFiles(int folderFd);

}  // namespace vl::os
