// Alone in its own test program, so that no other test has taken a job id before it.
#include <gtest/gtest.h>

#include "processing/image_processor_thread_controller.h"

namespace VLAPIEX {
namespace {

TEST(JobIds, TheFirstJobOfTheProcessIsTwoAndTheNextThree) {
  CImageProcessorThreadController first, second;
  EXPECT_EQ(first.RegisterProcessor(nullptr), 2);
  EXPECT_EQ(second.RegisterProcessor(nullptr), 3);
}

}  // namespace
}  // namespace VLAPIEX
