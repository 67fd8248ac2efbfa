/*
 * Turns SIGINT and SIGTERM into a noted request for as long as the object lives. The constructor
 * saves the previous actions and installs OnRequestSignal, whose first call records the signal for
 * Signal() and whose second calls EndBySignal. The destructor restores a saved action only where
 * the handler is still this one.
 */
#include "platform/os/termination_request.h"

#include <atomic>
#include <csignal>
#include <iterator>

#include "platform/os/end_by_signal.h"

namespace vl::os {
namespace {

constexpr int kRequestSignals[] = {SIGINT, SIGTERM};
struct sigaction actionsBeforeRequest[std::size(kRequestSignals)];
std::atomic<int> requestedBy{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void OnRequestSignal(int signal) {
  int none = 0;
  // Only the swap from 0 succeeds, so only the first signal is recorded.
  if (!requestedBy.compare_exchange_strong(none, signal)) EndBySignal(signal);
}

}  // namespace

TerminationRequest::TerminationRequest() {
  requestedBy.store(0);
  for (size_t index = 0; index < std::size(kRequestSignals); ++index) {
    struct sigaction action {};
    action.sa_handler = OnRequestSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(kRequestSignals[index], &action, &actionsBeforeRequest[index]);
  }
}

TerminationRequest::~TerminationRequest() {
  for (size_t index = 0; index < std::size(kRequestSignals); ++index) {
    struct sigaction current {};
    if (::sigaction(kRequestSignals[index], nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == OnRequestSignal)
      ::sigaction(kRequestSignals[index], &actionsBeforeRequest[index], nullptr);
  }
}

int TerminationRequest::Signal() const { return requestedBy.load(); }

}  // namespace vl::os
