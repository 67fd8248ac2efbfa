// Files the host writes (layers, recorded scripts): written whole through a replacement beside the target, and why
// one was not.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/os/file_location.h"

namespace vl::host {

// What a written file may take the place of.
struct Existing {
  // Whatever file has the name now.
  static Existing Replace() { return {}; }
  // None: the file is made only where no file has the name, also when something takes it while the file is written.
  static Existing Keep() { return {true, std::nullopt}; }
  // Only the file read at `read`, as it was read (a photo saved over the file it came from): a file changed,
  // replaced or removed since, or another one under the name, is left as it is now (kChangedSinceRead).
  static Existing AsRead(vl::os::FileLocation read) { return {false, std::move(read)}; }

  bool keep = false;
  std::optional<vl::os::FileLocation> read;
};

// Why a write over a file as it was read (Existing::AsRead) was refused when the file is no longer that one.
inline constexpr const char* kChangedSinceRead = "was changed or replaced since it was read: it is left as it is now";

// Writes `bytes` as the whole content of `file` through a temporary file beside it; false with `error` set to the
// reason (the replacement's refusal, or what the system said) when the file was not written; `existing` says what it
// may take the place of.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                    const Existing& existing = Existing::Replace());

// The same for a file whose bytes `write` puts into the temporary file's stream as they are made (false when it
// could not write them all).
bool WriteFileThrough(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& write,
                      std::string& error, const Existing& existing = Existing::Replace());

// Why no file can have the name `file` in its folder: a name longer than the folder's file system takes; empty when
// it is not (or the folder's bound cannot be asked).
std::string NameLengthProblem(const std::filesystem::path& file);

// Why `file` could not be written over, or made, now as these functions would do it; empty when it could. Asked
// before a run, so that what the run makes is not lost to a name that cannot take it (a folder, a link, a read-only
// file, a folder this user may not write in).
std::string WriteProblem(const std::filesystem::path& file);

}  // namespace vl::host
