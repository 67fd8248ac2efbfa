#include "platform/os/thread.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/os/event.h"

namespace vl::os {
namespace {

TEST(Thread, InjectedStartFailuresAreCountedDown) {
  FailNextThreadStartsForTesting(1);
  auto ran = std::make_shared<Event>();
  EXPECT_FALSE(StartDetachedThread([ran] { ran->Set(); }));
  EXPECT_TRUE(StartDetachedThread([ran] { ran->Set(); }));
  EXPECT_TRUE(ran->Wait(-1));
}

TEST(Thread, ProcessorCountCanBeForcedForAScope) {
  const int real = LogicalProcessorCount();
  EXPECT_GE(real, 1);
  {
    ScopedLogicalProcessorCount one(1);
    EXPECT_EQ(LogicalProcessorCount(), 1);
  }
  EXPECT_EQ(LogicalProcessorCount(), real);
}

}  // namespace
}  // namespace vl::os
