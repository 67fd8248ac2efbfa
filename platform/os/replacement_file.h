// Replacing a file that must never be lost half-way, such as a photograph written back over itself: the new
// content goes to a temporary file beside the target, may be reworked there through its stream, and only a
// finished, synced file takes the target's place, with the target's owner, group, permissions and extended
// attributes (its ACL among them); one that cannot carry them is not put there. It replaces exactly the file that
// was read: when the name now leads elsewhere (a link or another file put in its place, a rewrite of the file,
// another folder) the replacement is refused and the file there stays as it is. Other hard links to the target
// keep the old content: only the name given is replaced.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/file_descriptor.h"
#include "platform/os/file_location.h"

namespace vl::os {

class ReplacementFile {
 public:
  enum class Refusal {
    None,
    // The target is no longer the file that was read, or its folder no longer the one it was read from.
    Changed,
    // Its owner may not write the target: replacing it would undo that, for root too.
    ReadOnly,
    // No temporary file could be made in the target's folder.
    NoTemporaryFile,
    // The name is taken by a link or by something other than a regular file: it is not written through.
    NotAFile,
    // The new file cannot carry the target's group, permissions or an extended attribute (GetRefusalDetail says
    // which): in its place it would change who may do what with the file.
    AccessNotKept,
  };

  // Creates an empty temporary file in the target's folder (a rename stays within one file system); IsOpen is
  // false, with the reason in GetRefusal, when the target may not or cannot be replaced. A target without a
  // file identity is a new file: it is made only where no file has appeared in the meantime.
  explicit ReplacementFile(const FileLocation& target);
  // The file the path names now (LocateForWriting): its folder resolved, the name itself never followed. A name
  // taken by a link or by anything but a regular file is refused as NotAFile.
  explicit ReplacementFile(const std::filesystem::path& target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacementFile();

  bool IsOpen() const { return stream_ != nullptr; }
  Refusal GetRefusal() const { return refusal_; }
  // For AccessNotKept, what could not be kept: "group", "permissions", "extended attributes" (when they cannot be
  // read) or "extended attribute \"<name>\"".
  const std::string& GetRefusalDetail() const { return refusalDetail_; }
  // Where the temporary file lies, for messages and tests; it is worked on through the stream only.
  std::filesystem::path TemporaryPath() const { return target_.folder / temporaryName_; }
  // The temporary file, open for reading and writing; null when it could not be made or after Commit.
  std::FILE* Stream() const { return stream_; }
  // Flushes the stream; false when something written did not reach the file (a full disk).
  bool Flush();
  // Empties the temporary file, to write it again from its start (after a writer gave up half-way); false when
  // it cannot be emptied.
  bool Restart();
  // Gives the temporary file the target's owner (when this process may), group, extended attributes and
  // permission bits (for a new file, those the user's umask allows), syncs it and puts it in the target's place,
  // checking that the target is still the file that was read. False leaves the target as it was (GetRefusal says
  // Changed when it had changed, AccessNotKept when the new file could not have been given the same access), but for
  // one case: when another file took the target's name at the last moment and could not be put back, the new content
  // stays under the target's name, the other file under the temporary name, and Changed is said.
  bool Commit();

 private:
  void Open();
  bool Refuse(Refusal refusal);
  bool RefuseAccess(std::string what);
  // The target, open for reading, when it is still the file that was read; refused otherwise.
  FileDescriptor OpenTarget();
  // The file open as originalFd is as it was read and its name still leads to it.
  bool TargetUnchanged(int originalFd) const;
  // Gives the temporary file fd the access the original has (Commit says what); false, refused, when it cannot.
  bool CarryAccess(int originalFd, int fd);
  // Swaps the finished file with the target and removes the old one: false, with both put back, when the file
  // swapped out was not the one that was read.
  bool ExchangeWithTarget(int originalFd);

  FileLocation target_;
  FileDescriptor folder_;
  std::string temporaryName_;
  std::FILE* stream_ = nullptr;
  int ticket_ = -1;
  Refusal refusal_ = Refusal::None;
  std::string refusalDetail_;
  // The temporary file carries the mark that lets a later run remove it should this one be killed.
  bool marked_ = false;
  bool committed_ = false;
};

// Has the system start writing what the stream holds so far to the disk, without waiting for it: a writer that
// produces a large file piece by piece calls it on the way, so that the sync before the replacement has little left
// to wait for. Nothing happens where the system cannot (a stream without a file, a file system without it).
void StartWriteback(std::FILE* stream);

// Removes the temporary files that runs killed while saving left beside the located file (RemoveStaleTemporaryFiles
// says which), once per folder and process; a replacement file does it in its folder too.
void RemoveStaleReplacements(const FileLocation& location);

}  // namespace vl::os
