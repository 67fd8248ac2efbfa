#include "platform/os/child_processes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/file_descriptor.h"

namespace vl::os {
namespace {

// The parent named in /proc/<pid>/stat: "pid (name) state ppid ...", where the name may hold spaces and brackets.
pid_t ParentOf(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  std::istringstream rest(line.substr(nameEnd + 1));
  std::string state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

}  // namespace

pid_t CurrentThreadId() { return ::gettid(); }

std::vector<pid_t> ChildrenOfThread(pid_t thread) {
  std::ifstream list("/proc/self/task/" + std::to_string(thread) + "/children");
  std::vector<pid_t> children;
  pid_t child = 0;
  while (list >> child) children.push_back(child);
  return children;
}

bool KillChild(pid_t child) {
  // The descriptor holds on to the process it names, so the check below and the signal concern the same one.
  // (Called through syscall: the C library's header declares them without C linkage for C++.)
  const FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  if (!process.IsOpen() || ParentOf(child) != ::getpid()) return false;
  return ::syscall(SYS_pidfd_send_signal, process.Get(), SIGKILL, nullptr, 0) == 0;
}

}  // namespace vl::os
