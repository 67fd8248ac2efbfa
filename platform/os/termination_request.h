// SIGINT and SIGTERM taken as a request to stop while an object of this class lives, instead of ending the process at
// once: work that can stop cleanly (a batch without a window, which then says which photos it saved) asks for the
// request as it goes, and ends the process afterwards as the signal would have (EndBySignal). A second signal ends
// the process at once: a user who presses Ctrl+C again does not wait.
#pragma once

namespace vl::os {

class TerminationRequest {
 public:
  TerminationRequest();
  // Puts back the handlers found, unless another one has taken the signal over since.
  ~TerminationRequest();
  TerminationRequest(const TerminationRequest&) = delete;
  TerminationRequest& operator=(const TerminationRequest&) = delete;

  // The signal that came while the request was in place; 0 while none did.
  int Signal() const;
};

}  // namespace vl::os
