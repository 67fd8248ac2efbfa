// xdg-open started through "setsid -f", which starts it in a session of its own and returns at once: the opener
// (which may run as long as the browser it starts) is nobody's child here, so no thread has to wait for it and
// none outlives the module that asked (a plug-in may be unloaded right after its call).
#include "platform/ui/shell_open.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/ui/session_bus.h"

namespace vl::ui {
namespace {

std::mutex openerMutex;
std::string openerProgram;

// The program as the search path finds it (a name with a slash as it stands); empty when there is none.
std::string FindProgram(const std::string& name) {
  const auto executable = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  const char* searchPath = std::getenv("PATH");
  std::string_view folders = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t end = folders.find(':');
    // An empty entry is the current folder.
    std::string candidate(end == 0 ? std::string_view(".") : folders.substr(0, end));
    candidate.append("/").append(name);
    if (executable(candidate)) return candidate;
    if (end == std::string_view::npos) return {};
    folders.remove_prefix(end + 1);
  }
}

bool Spawn(const std::string& argument) {
  std::string program;
  {
    std::lock_guard lock(openerMutex);
    program = openerProgram.empty() ? "xdg-open" : openerProgram;
  }
  program = FindProgram(program);
  std::string setsid = FindProgram("setsid");
  if (program.empty() || setsid.empty()) return false;
  std::string fork = "-f";
  std::vector<char*> argv{setsid.data(), fork.data(), program.data(), const_cast<char*>(argument.c_str()), nullptr};
  std::vector<char*> environment = ChildEnvironment();
  pid_t child = 0;
  if (posix_spawn(&child, setsid.c_str(), nullptr, nullptr, argv.data(), environment.data()) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  const bool web = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
  if (!web) return false;
  const size_t hostStart = url.find("//") + 2;
  if (hostStart >= url.size()) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) return false;
  return Spawn(std::string(url));
}

bool OpenDocument(const std::string& path) {
  char resolved[PATH_MAX];
  if (path.empty() || !realpath(path.c_str(), resolved)) return false;
  struct stat info;
  if (stat(resolved, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return Spawn(resolved);
}

void SetOpenerProgramForTesting(std::string program) {
  std::lock_guard lock(openerMutex);
  openerProgram = std::move(program);
}

}  // namespace vl::ui
