// For tests: work run on a thread of its own that may run on one processor only, as in a process bound to one
// (taskset -c N), without binding the test's own thread.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <functional>
#include <thread>

namespace vl::os::testing {

inline void RunOnOneProcessor(const std::function<void()>& body) {
  std::thread bound([&body] {
    cpu_set_t allowed, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    body();
  });
  bound.join();
}

}  // namespace vl::os::testing
