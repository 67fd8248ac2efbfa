// xdg-open through posix_spawn, with the child reaped in the background so that none is left a zombie.
#include "platform/ui/shell_open.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>


extern char** environ;

namespace vl::ui {
namespace {

std::mutex openerMutex;
std::string openerProgram;

bool Spawn(const std::string& argument) {
  std::string program;
  {
    std::lock_guard lock(openerMutex);
    program = openerProgram.empty() ? "xdg-open" : openerProgram;
  }
  std::vector<char*> argv{program.data(), const_cast<char*>(argument.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
  return true;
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
