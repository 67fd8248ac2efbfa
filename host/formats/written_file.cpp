#include "host/formats/written_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/os/file_location.h"
#include "platform/os/replacement_file.h"

namespace vl::host {

namespace {

// Why a file could not be written: what the replacement refused, else what the system said.
std::string WriteFailure(const std::filesystem::path& file, const vl::os::ReplacementFile& replacement,
                         int systemError) {
  std::error_code failure;
  switch (replacement.GetRefusal()) {
    case vl::os::ReplacementFile::Refusal::ReadOnly: return "is read-only";
    case vl::os::ReplacementFile::Refusal::NotAFile:
      // A name that could not be located: it ends in a folder, its folder is missing, or it is taken.
      if (file.filename().empty()) return "names a folder, not a file";
      if (!std::filesystem::is_directory(file.has_parent_path() ? file.parent_path() : ".", failure)) {
        return "is in a folder that does not exist";
      }
      return "is taken by a link or something other than a file, which is not written through";
    case vl::os::ReplacementFile::Refusal::Changed: return "was changed or replaced while it was being written";
    case vl::os::ReplacementFile::Refusal::AccessNotKept:
      return "cannot be replaced by a file that keeps its " + replacement.GetRefusalDetail();
    case vl::os::ReplacementFile::Refusal::NoTemporaryFile:
    case vl::os::ReplacementFile::Refusal::None: break;
  }
  return std::string("cannot be written: ") + std::strerror(systemError);
}

constexpr const char* kTaken = "exists, and is not written over";

bool NameTaken(const std::filesystem::path& file) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0;
}

// Where a write over the file read at `read` goes: that place when the name still leads there; else (the name is
// another link to the file) the place the name leads to now, held to the identity of the file that was read.
std::optional<vl::os::FileLocation> ReadPlace(const std::filesystem::path& file, const vl::os::FileLocation& read) {
  std::optional<vl::os::FileLocation> now = vl::os::LocateForWriting(file);
  if (!now) return std::nullopt;
  if (now->Path() == read.Path()) return read;
  now->file = read.file;
  return now;
}

// The replacement of a file that may be written over, or the making of one where the name is free: a location
// without a file's identity makes a new file, and only where no file has appeared since.
vl::os::ReplacementFile MakeReplacement(const std::filesystem::path& file,
                                        const std::optional<vl::os::FileLocation>& location) {
  return location ? vl::os::ReplacementFile(*location) : vl::os::ReplacementFile(file);
}

}  // namespace

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                    const Existing& existing) {
  return WriteFileThrough(
      file,
      [bytes](std::FILE* stream) { return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size(); }, error,
      existing);
}

std::string NameLengthProblem(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const std::size_t length = file.filename().native().size();
  if (longest <= 0 || length <= static_cast<std::size_t>(longest)) return {};
  return "has a name of " + std::to_string(length) + " bytes, and its folder's file system takes names of at most " +
         std::to_string(longest);
}

bool WriteFileThrough(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& write,
                      std::string& error, const Existing& existing) {
  // Said as it is: the system's lookups of such a name fail in ways that read like a missing folder or a taken name.
  if (error = NameLengthProblem(file); !error.empty()) return false;
  std::optional<vl::os::FileLocation> located;
  if (existing.keep) {
    located = vl::os::LocateForWriting(file);
    if (NameTaken(file) || (located && located->file)) {
      error = kTaken;
      return false;
    }
    if (!located) {
      error = "cannot be written: its folder cannot be found";
      return false;
    }
  } else if (existing.read) {
    located = ReadPlace(file, *existing.read);
    if (!located) {
      error = kChangedSinceRead;
      return false;
    }
  }
  vl::os::ReplacementFile replacement = MakeReplacement(file, located);
  if (!replacement.IsOpen() || !write(replacement.Stream()) || !replacement.Commit()) {
    const int systemError = errno;
    if (existing.keep && NameTaken(file)) {
      error = kTaken;
    } else if (existing.read && replacement.GetRefusal() == vl::os::ReplacementFile::Refusal::Changed) {
      error = kChangedSinceRead;
    } else {
      error = WriteFailure(file, replacement, systemError);
    }
    return false;
  }
  return true;
}

std::string WriteProblem(const std::filesystem::path& file) {
  if (std::string problem = NameLengthProblem(file); !problem.empty()) return problem;
  // The replacement the write will make, made now and given up: its temporary file goes with it.
  const vl::os::ReplacementFile replacement(file);
  const int systemError = errno;
  return replacement.IsOpen() ? std::string() : WriteFailure(file, replacement, systemError);
}

}  // namespace vl::host
