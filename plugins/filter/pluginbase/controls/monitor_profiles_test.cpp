/*
 * Tests the monitor-profile cache, the transform of an embedded profile to sRGB, and the shared
 * scratch buffer. Every test starts and ends with an empty cache, and the teardown also clears the
 * profiles set on the known displays, so the process-wide state does not leak from one test to the
 * next. The first test fills the cache through LoadMonitorProfiles from three monitors: one with a
 * usable profile, one with unreadable bytes and one with no profile.
 */
#include "controls/monitor_profiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/drawing_test_control.h"
#include "platform/gfx/test_support.h"

namespace {

using vl::gfx::testing::LinearDisplayProfile;

class MonitorProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearMonitorProfiles(); }
  void TearDown() override {
    ClearMonitorProfiles();
    for (vl::gfx::MonitorId monitor : vl::gfx::KnownDisplays()) vl::gfx::SetDisplayProfile(monitor, {});
  }
};

TEST_F(MonitorProfilesTest, EachMonitorGetsOneRecordWithOrWithoutTransform) {
  vl::gfx::SetDisplayProfile(1, {"linear.icc", LinearDisplayProfile()});
  // Sixty-four bytes of 7 do not form a valid profile, so monitor 2 is cached without a transform.
  vl::gfx::SetDisplayProfile(2, {"broken.icc", std::vector<std::uint8_t>(64, 7)});
  CDrawingTestControl control;
  control.SetColorMonitor(3);  // a monitor without any profile
  LoadMonitorProfiles(&control);
  ASSERT_NE(FindMonitorProfile(1), nullptr);
  EXPECT_TRUE(FindMonitorProfile(1)->transform.IsValid());
  EXPECT_EQ(FindMonitorProfile(1)->path, "linear.icc");
  ASSERT_NE(FindMonitorProfile(2), nullptr);
  EXPECT_FALSE(FindMonitorProfile(2)->transform.IsValid());
  ASSERT_NE(FindMonitorProfile(3), nullptr);
  EXPECT_FALSE(FindMonitorProfile(3)->transform.IsValid());
  // A cached monitor is not tried again, even when its profile changes.
  vl::gfx::SetDisplayProfile(2, {"linear.icc", LinearDisplayProfile()});
  control.SetColorMonitor(2);
  LoadMonitorProfiles(&control);
  AddMonitorProfile(2, {"linear.icc", LinearDisplayProfile()});
  EXPECT_FALSE(FindMonitorProfile(2)->transform.IsValid());
}

TEST_F(MonitorProfilesTest, EmbeddedProfilesTransformToSrgb) {
  MonitorProfileRecord record;
  std::vector<std::uint8_t> profile = LinearDisplayProfile();
  ASSERT_TRUE(CreateEmbeddedProfileTransform(record, profile));
  // One BGR pixel of 55 in every channel is converted in place and should come out within 2 of
  // 128.
  std::vector<std::uint8_t> pixel = {55, 55, 55};
  record.transform.TransformBgrRows(pixel.data(), pixel.data(), 1, 1, 3);
  EXPECT_NEAR(pixel[0], 128, 2);
  MonitorProfileRecord broken;
  EXPECT_FALSE(CreateEmbeddedProfileTransform(broken, std::vector<std::uint8_t>(10, 1)));
}

TEST_F(MonitorProfilesTest, ScratchBufferGrowsAndIsReused) {
  std::uint8_t* small = GetColorScratchBuffer(12, 2);
  ASSERT_NE(small, nullptr);
  // The request is 12 × 2 = 24 bytes, so index 23 is the last byte that was asked for.
  small[23] = 42;
  EXPECT_EQ(GetColorScratchBuffer(12, 1), small);  // enough room: the same buffer
  std::uint8_t* large = GetColorScratchBuffer(4096, 64);
  ASSERT_NE(large, nullptr);
  // Writing the last of the 4096 × 64 bytes shows that the grown buffer has its full size.
  large[4096 * 64 - 1] = 1;
  EXPECT_EQ(GetColorScratchBuffer(12, 2), large);  // it never shrinks
  // A request for zero rows returns null rather than the buffer that is kept.
  EXPECT_EQ(GetColorScratchBuffer(12, 0), nullptr);
}

}  // namespace
