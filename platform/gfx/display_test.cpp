/*
 * Checks the process-wide DPI and display-profile state. Each test puts back what it changes, DPI
 * to 0 and profiles to empty, so the state is unset again for later tests.
 */
#include "platform/gfx/display.h"

#include <gtest/gtest.h>

namespace vl::gfx {
namespace {

TEST(DisplayTest, LogicalDpiPrefersTheOverrideThenTheDesktop) {
  // Relies on no DPI having been set earlier in the process.
  EXPECT_EQ(LogicalDpi(), 96);
  SetDesktopDpi(120);
  EXPECT_EQ(LogicalDpi(), 120);
  SetLogicalDpiOverride(144);
  EXPECT_EQ(LogicalDpi(), 144);
  SetLogicalDpiOverride(0);
  SetDesktopDpi(0);
  EXPECT_EQ(LogicalDpi(), 96);
}

TEST(DisplayTest, DisplayProfilesAreKeptByMonitorAndRemovedWhenEmpty) {
  SetDisplayProfile(7, DisplayProfile{"seven", {1, 2, 3}});
  SetDisplayProfile(3, DisplayProfile{"three", {4}});
  // The ids come back sorted, whatever order they were added in.
  EXPECT_EQ(KnownDisplays(), (std::vector<MonitorId>{3, 7}));
  ASSERT_TRUE(GetDisplayProfile(7).has_value());
  EXPECT_EQ(GetDisplayProfile(7)->name, "seven");
  EXPECT_EQ(GetDisplayProfile(7)->icc, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(GetDisplayProfile(5).has_value());
  // An empty DisplayProfile removes the monitor's entry instead of storing an empty one.
  SetDisplayProfile(7, DisplayProfile{});
  SetDisplayProfile(3, DisplayProfile{});
  EXPECT_TRUE(KnownDisplays().empty());
}

}  // namespace
}  // namespace vl::gfx
