#include "platform/os/termination_request.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// The first SIGINT or SIGTERM is noted and the process goes on; a second one ends it as the signal does, and the
// request, once gone, leaves the handler it found.
TEST(TerminationRequest, TheFirstSignalIsNotedAndASecondEndsTheProcess) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const vl::os::TerminationRequest request;
      if (request.Signal() != 0) ::_exit(3);
      ::raise(signal);
      if (request.Signal() != signal) ::_exit(4);
      ::raise(signal);
      ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  }
  struct sigaction before {};
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &before);
  { const vl::os::TerminationRequest request; }
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
