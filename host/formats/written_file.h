// Files the host writes (layers, recorded scripts): written whole through a replacement beside the target, and why
// one was not.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vl::host {

// Whether a file already there under the name may be replaced.
enum class Existing { kReplace, kKeep };

// Writes `bytes` as the whole content of `file` through a temporary file beside it; false with `error` set to the
// reason (the replacement's refusal, or what the system said) when the file was not written. With kKeep the file is
// only made where the name is free, also when something takes it while the file is written.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                    Existing existing = Existing::kReplace);

// The same for a file whose bytes `write` puts into the temporary file's stream as they are made (false when it
// could not write them all).
bool WriteFileThrough(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& write,
                      std::string& error, Existing existing = Existing::kReplace);

// Why `file` could not be written over, or made, now as these functions would do it; empty when it could. Asked
// before a run, so that what the run makes is not lost to a name that cannot take it (a folder, a link, a read-only
// file, a folder this user may not write in).
std::string WriteProblem(const std::filesystem::path& file);

}  // namespace vl::host
