/*
 * Renames a file to a free name beside it, built from its name, a label and the current UTC time,
 * trying up to a hundred numbered names.
 */
#include "platform/os/file_set_aside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace vl::os {
namespace {

constexpr int kMaxAttempts = 100;

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32] = {};
  // Sixteen characters (year, month, day, T, hours, minutes, seconds, Z) fit the 32-byte buffer
  // with room for the terminator.
  std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Renames without replacing: false with errno EEXIST when the name is taken.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These errors mean the kernel or file system lacks RENAME_NOREPLACE; any other, EEXIST
  // included, is passed on as is.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // link() never replaces a name either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& file, std::string_view label) {
  if (file.filename().empty()) return std::nullopt;
  const std::string base = file.filename().string() + "." + std::string(label) + "-" + UtcStamp();
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    std::filesystem::path aside = file;
    aside.replace_filename(attempt == 1 ? base : base + "-" + std::to_string(attempt));
    if (RenameWithoutReplacing(file, aside)) return aside;
    // Only a taken name moves on to the next suffix, "-2" up to "-100"; any other failure ends the
    // attempts.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vl::os
