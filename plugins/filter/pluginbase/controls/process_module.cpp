// The module path, defaulting to the running executable.
#include "controls/process_module.h"

#include <filesystem>
#include <system_error>

#include "platform/text/utf.h"

namespace {

std::u16string& ModulePath() {
  // Computed once, on first use, by reading the process's own executable link; if that read fails
  // the path starts empty. SetModuleFilePath later overwrites this same static string.
  static std::u16string path = [] {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::u16string() : vl::text::Utf8ToUtf16(executable.string());
  }();
  return path;
}

}  // namespace

const std::u16string& GetModuleFilePath() { return ModulePath(); }
void SetModuleFilePath(std::u16string path) { ModulePath() = std::move(path); }
