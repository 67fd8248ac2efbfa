// For tests: a fresh, empty per-user configuration folder for the lifetime of a scope, so that the settings tree
// is created under it and removed afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/text/utf.h"

namespace vl::testing {

class ScopedSettingsRoot {
 public:
  ScopedSettingsRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vl_settings_XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    if (const char* previous = std::getenv("XDG_CONFIG_HOME")) previous_ = previous;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  ~ScopedSettingsRoot() {
    if (previous_) ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code error;
    if (!root_.empty()) std::filesystem::remove_all(root_, error);
  }
  ScopedSettingsRoot(const ScopedSettingsRoot&) = delete;
  ScopedSettingsRoot& operator=(const ScopedSettingsRoot&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // A folder of the tree, e.g. Folder("VL3", "3.0", "Settings").
  std::filesystem::path Folder(const char* product, const char* version, const char* subfolder) const {
    return root_ / "Quillmoren" / product / version / subfolder;
  }
  std::filesystem::path SettingsFolder() const { return Folder("VL3", "3.0", "Settings"); }
  std::u16string SettingsFolderText() const { return vl::text::Utf8ToUtf16(SettingsFolder().string()); }

 private:
  std::filesystem::path root_;
  std::optional<std::string> previous_;
};

// The raw bytes of a file; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, count);
    std::fclose(file);
  }
  return bytes;
}

// Text as the system writes it: UTF-16LE without byte-order mark.
inline std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

}  // namespace vl::testing
