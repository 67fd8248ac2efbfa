#include "platform/os/termination_signals.h"

#include <atomic>
#include <csignal>
#include <iterator>

namespace vl::os {
namespace {

constexpr int kWatchedSignals[] = {SIGINT, SIGTERM};
struct sigaction actionsFound[std::size(kWatchedSignals)];
std::atomic<bool> terminationSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnTerminationSignal(int signal, siginfo_t* info, void* context) {
  terminationSignalled.store(true);
  for (size_t index = 0; index < std::size(kWatchedSignals); ++index) {
    if (kWatchedSignals[index] != signal) continue;
    const struct sigaction& found = actionsFound[index];
    // SDL's handler installs itself again each time it runs (over ours and any put above it): what handles the
    // signal now is put back after it.
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (found.sa_flags & SA_SIGINFO) {
      if (found.sa_sigaction) found.sa_sigaction(signal, info, context);
    } else if (found.sa_handler == SIG_DFL) {
      // Nothing was there to turn the signal into a request: it ends the process as it would have.
      ::signal(signal, SIG_DFL);
      ::raise(signal);
      return;
    } else if (found.sa_handler != SIG_IGN) {
      found.sa_handler(signal);
    }
    ::sigaction(signal, &current, nullptr);
  }
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == OnTerminationSignal;
}

}  // namespace

void StartWatchingTerminationSignals() {
  for (size_t index = 0; index < std::size(kWatchedSignals); ++index) {
    struct sigaction current {};
    if (::sigaction(kWatchedSignals[index], nullptr, &current) != 0 || IsOurs(current)) continue;
    struct sigaction action {};
    action.sa_sigaction = OnTerminationSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(kWatchedSignals[index], &action, &actionsFound[index]);
  }
}

void StopWatchingTerminationSignals() {
  for (size_t index = 0; index < std::size(kWatchedSignals); ++index) {
    struct sigaction current {};
    if (::sigaction(kWatchedSignals[index], nullptr, &current) == 0 && IsOurs(current))
      ::sigaction(kWatchedSignals[index], &actionsFound[index], nullptr);
  }
}

bool TerminationSignalled() { return terminationSignalled.load(); }

void ForgetTerminationSignal() { terminationSignalled.store(false); }

}  // namespace vl::os
