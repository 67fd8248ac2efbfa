#include "host/module_call_watch.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/os/end_by_signal.h"
#include "platform/os/temporary_files.h"

namespace vl::host {

namespace {

// The innermost call under way: read by the exit handler and the signal handlers, on whatever thread ended the
// process.
std::atomic<const WatchedModuleCall*> gInnermost{nullptr};

void Copy(char (&buffer)[256], const std::string& text) {
  const std::size_t length = text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1;
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void Write(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

void SayWhoEnded(const WatchedModuleCall& call, const char* how) {
  Write("vl-host: ");
  Write(call.Module());
  Write(how);
  Write(call.During());
  Write("\n");
}

// Runs at exit(), after the exit handlers registered since (a module's static destructors among them).
void AtExit() {
  const WatchedModuleCall* call = gInnermost.load();
  if (call == nullptr) return;
  SayWhoEnded(*call, " ended the process");
  vl::os::RemoveTemporaryFilesNow();
  ::_exit(1);
}

struct FatalSignal {
  int number;
  const char* how;
};
constexpr FatalSignal kFatalSignals[] = {{SIGSEGV, " crashed (SIGSEGV)"},
                                         {SIGBUS, " crashed (SIGBUS)"},
                                         {SIGILL, " crashed (SIGILL)"},
                                         {SIGFPE, " crashed (SIGFPE)"},
                                         {SIGABRT, " aborted the process (SIGABRT)"}};

// Says who, then ends the process by the signal as its default handling would (the status tells it too).
void OnFatalSignal(int number) {
  if (const WatchedModuleCall* call = gInnermost.load()) {
    for (const FatalSignal& fatal : kFatalSignals) {
      if (fatal.number == number) SayWhoEnded(*call, fatal.how);
    }
  }
  vl::os::EndBySignal(number);
}

}  // namespace

void WatchForModulesEndingTheProcess() {
  static const bool installed = [] {
    std::atexit(AtExit);
    // A crash by stack overflow leaves no stack to run the handler on: it runs on one of its own.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const FatalSignal& fatal : kFatalSignals) ::sigaction(fatal.number, &action, nullptr);
    return true;
  }();
  (void)installed;
}

WatchedModuleCall::WatchedModuleCall(const std::string& module, const std::string& call)
    : outer_(gInnermost.load()) {
  Copy(module_, module);
  Copy(during_, " during " + call);
  gInnermost.store(this);
}

WatchedModuleCall::~WatchedModuleCall() {
  gInnermost.store(outer_);
}

}  // namespace vl::host
