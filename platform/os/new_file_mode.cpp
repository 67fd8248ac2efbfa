#include "platform/os/new_file_mode.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace vl::os {

mode_t NewFileMode() {
  // The mask is read where the system shows it: umask() reads it only by setting it, for every thread at once.
  std::ifstream status("/proc/self/status");
  constexpr std::string_view kField = "Umask:";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, kField.size(), kField) != 0) continue;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line.c_str() + kField.size(), &end, 8);
    if (end != line.c_str() + kField.size()) return static_cast<mode_t>(0666 & ~mask);
  }
  // Where the mask cannot be read, the file is kept to its owner rather than shown to everyone.
  return 0600;
}

}  // namespace vl::os
