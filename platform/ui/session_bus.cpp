#include "platform/ui/session_bus.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace vl::ui {
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// An address of a kind libdbus does not know: connecting fails at once, without a process started.
constexpr const char* kNoBus = "disabled:";

std::atomic<bool> addressSet{false};

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// The socket libdbus takes for the session bus when no address is given (a systemd user bus).
bool HasUserBusSocket() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] == '\0') return false;
  struct stat status {};
  return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool InputMethodConfigured() {
  for (const char* name : {"XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE", "SDL_IM_MODULE"}) {
    if (IsSet(name)) return true;
  }
  return false;
}

}  // namespace

bool SkipSessionBusAutolaunch() {
  // An empty address counts as none for libdbus: it would autolaunch all the same.
  if (IsSet(kAddressVariable) || HasUserBusSocket() || InputMethodConfigured()) return false;
  if (setenv(kAddressVariable, kNoBus, 1) != 0) return false;
  addressSet = true;
  return true;
}

std::vector<char*> ChildEnvironment() {
  const std::string ours = std::string(kAddressVariable) + "=" + kNoBus;
  std::vector<char*> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (addressSet && std::strcmp(*entry, ours.c_str()) == 0) continue;
    variables.push_back(*entry);
  }
  variables.push_back(nullptr);
  return variables;
}

}  // namespace vl::ui
