// For the program's tests: a folder of the test's own under /tmp with a home (so that the settings tree, the
// last-used values and the presets are the test's, not the machine user's) and a private run-time folder for the
// single-instance hand-over, both set in the environment.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vl::testing {

// The new folder, or an empty path when it could not be made.
inline std::filesystem::path MakeProgramFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::string pattern = "/tmp/" + prefix + "_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path folder = pattern;
  fs::create_directories(folder / "home");
  fs::create_directories(folder / "run");
  fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
  ::setenv("HOME", (folder / "home").c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
  return folder;
}

}  // namespace vl::testing
