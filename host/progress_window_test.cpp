// The progress window: it appears with the first work done, follows the reports, and Escape cancels.
#include <gtest/gtest.h>

#include "host/progress_window.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/progress_control.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

namespace vl::host {
namespace {

TEST(ProgressWindowTest, AppearsWithWorkDoneAndEscapeCancels) {
  vl::ui::HeadlessSession session;
  ProgressWindow progress(u"Tiny Invert");
  EXPECT_FALSE(progress.Update(0, 10));
  EXPECT_TRUE(vl::ui::IsNone(progress.Window())) << "no window before any work is done";
  EXPECT_FALSE(progress.Update(5, 10));
  ASSERT_FALSE(vl::ui::IsNone(progress.Window()));
  const auto bar = vl::ui::GetDlgItem(progress.Window(), 1);
  EXPECT_EQ(vl::ui::SendMessage(bar, vl::ui::PBM_GETPOS, 0, 0), 500);
  EXPECT_FALSE(progress.Update(-1, -1));
  vl::ui::HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE);
  EXPECT_TRUE(progress.Update(-1, -1));
  EXPECT_TRUE(progress.Update(6, 10)) << "a cancel stays";
  const vl::ui::WindowHandle shown = progress.Window();
  progress.End();
  EXPECT_FALSE(vl::ui::IsWindow(shown)) << "the window goes with its run";
  EXPECT_TRUE(vl::ui::IsNone(progress.Window()));
  // The next run (a console plays the filter again) has a window of its own and no cancel.
  EXPECT_FALSE(progress.Update(-1, -1));
  EXPECT_TRUE(vl::ui::IsNone(progress.Window()));
  EXPECT_FALSE(progress.Update(2, 10));
  EXPECT_TRUE(vl::ui::IsWindow(progress.Window()));
}

}  // namespace
}  // namespace vl::host
