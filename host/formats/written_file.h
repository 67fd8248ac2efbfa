// Files the host writes (layers, recorded scripts): written whole through a replacement beside the target, and why
// one was not.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vl::host {

// Writes `bytes` as the whole content of `file` through a temporary file beside it; false with `error` set to the
// reason (the replacement's refusal, or what the system said) when the file was not written.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// The same for a file whose bytes `write` puts into the temporary file's stream as they are made (false when it
// could not write them all).
bool WriteFileThrough(const std::filesystem::path& file, const std::function<bool(std::FILE*)>& write,
                      std::string& error);

}  // namespace vl::host
