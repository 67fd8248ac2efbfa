/*
 * Tests for the headless backend and for how a backend is picked. Timers advance on virtual time.
 * A script that runs dry, or that only keeps timers repeating, ends the loop as a stall instead of
 * blocking it. Message boxes, cursors, monitor colour profiles and the monitor layout are recorded
 * or answered by the backend rather than shown. Each test opens a HeadlessSession for its duration
 * and drives it through testing::RunMessageLoop. The backend choice depends on VL_UI_BACKEND and
 * DISPLAY; whether windows can be shown is asked in a forked child, because that answer is settled
 * once per process.
 */
#include "platform/ui/headless_backend.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/display.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_support.h"

namespace vl::ui {
namespace {

TEST(HeadlessBackendTest, TimersRunOnVirtualTime) {
  HeadlessSession session;
  // Static because the timer callback is a plain function pointer and cannot capture; cleared
  // first so a repeated run of the test starts empty.
  static std::vector<int64_t> ticks;
  static uintptr_t timer;
  ticks.clear();
  timer = SetTimer(500, [](WindowHandle, uint32_t, uintptr_t, uint32_t) {
    ticks.push_back(MessageQueue::Current().Now());
    // The third tick ends the loop with exit code 0, so exactly three ticks are expected.
    if (ticks.size() == 3) PostQuitMessage(0);
  });
  const int64_t start = MessageQueue::Current().Now();
  EXPECT_EQ(testing::RunMessageLoop(), 0);
  KillTimer(timer);
  ASSERT_EQ(ticks.size(), 3u);
  // With virtual time each tick lands exactly on a multiple of the 500 ms period after the start:
  // 500, 1000, 1500.
  EXPECT_EQ(ticks[0] - start, 500);
  EXPECT_EQ(ticks[1] - start, 1000);
  EXPECT_EQ(ticks[2] - start, 1500);
}

TEST(HeadlessBackendTest, AScriptThatRunsOutWithNothingDueFailsInsteadOfHanging) {
  // Virtual time with a 50 ms stall limit; the handler keeps the reported reason for the check
  // below.
  HeadlessSession session(HeadlessBackend::Options{.virtualTime = true, .stallMilliseconds = 50});
  std::string reported;
  session.Backend().SetStallHandler([&](const std::string& reason) { reported = reason; });
  // The only step does nothing and posts no quit, so afterwards nothing is due and the loop must
  // return -1 rather than wait.
  session.Backend().Step(10, [] {});
  EXPECT_EQ(testing::RunMessageLoop(), -1);
  EXPECT_TRUE(session.Backend().Stalled());
  EXPECT_EQ(reported, "the script ran out with nothing due");
}

TEST(HeadlessBackendTest, EndlessTimersAloneAreAStallToo) {
  // A 100 ms timer keeps something due forever; the test still expects the run to end as a stall,
  // with a 10 000 ms idle cap given in the options.
  HeadlessSession session(HeadlessBackend::Options{.virtualTime = true, .stallMilliseconds = 50,
                                                   .maxIdleVirtualMilliseconds = 10'000});
  // The reason is ignored here: the stall is the expected outcome.
  session.Backend().SetStallHandler([](const std::string&) {});
  const uintptr_t timer = SetTimer(100, [](WindowHandle, uint32_t, uintptr_t, uint32_t) {});
  EXPECT_EQ(testing::RunMessageLoop(), -1);
  KillTimer(timer);
  EXPECT_TRUE(session.Backend().Stalled());
}

TEST(HeadlessBackendTest, DesktopServicesAreRecorded) {
  HeadlessSession session;
  HeadlessBackend& backend = session.Backend();
  // One queued answer: the first box returns IDNO, and the second, with nothing queued, returns
  // IDOK.
  backend.QueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBox(WindowHandle::None, u"Delete the preset?", u"Velourette 3", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(WindowHandle::None, u"Done.", u"Velourette 3", MB_OK | MB_ICONINFORMATION), IDOK);
  // Both boxes are recorded in call order, each with its text and its type flags.
  ASSERT_EQ(backend.MessageBoxes().size(), 2u);
  EXPECT_EQ(backend.MessageBoxes()[1].text, u"Done.");
  EXPECT_EQ(backend.MessageBoxes()[1].type, MB_OK | MB_ICONINFORMATION);

  SetCursor(LoadSystemCursor(SystemCursor::kSizeNWSE));
  EXPECT_EQ(backend.ShownCursor(), LoadSystemCursor(SystemCursor::kSizeNWSE));

  // A profile set for monitor handle 1 is found through the gfx display layer as display 1; it is
  // set back to empty afterwards.
  HeadlessBackend::SetMonitorProfile(static_cast<MonitorHandle>(1), {1, 2, 3});
  ASSERT_TRUE(vl::gfx::GetDisplayProfile(DisplayIdOf(static_cast<MonitorHandle>(1))));
  EXPECT_EQ(vl::gfx::GetDisplayProfile(1)->icc, (std::vector<uint8_t>{1, 2, 3}));
  HeadlessBackend::SetMonitorProfile(static_cast<MonitorHandle>(1), {});

  // Monitor 1 (800x600) is primary, monitor 2 spans x 800..1824; the point (5000, 10) lies on
  // neither, and monitor 2 is the closer one.
  backend.SetMonitors({MonitorInfo{static_cast<MonitorHandle>(1), Rect{0, 0, 800, 600}, Rect{0, 0, 800, 570}, true},
                       MonitorInfo{static_cast<MonitorHandle>(2), Rect{800, 0, 1824, 768}, Rect{800, 0, 1824, 740},
                                   false}});
  EXPECT_EQ(MonitorFromPoint(Point{900, 10}), static_cast<MonitorHandle>(2));
  EXPECT_EQ(MonitorFromPoint(Point{5000, 10}), static_cast<MonitorHandle>(2)) << "the nearest one";
  EXPECT_EQ(PrimaryMonitor(), static_cast<MonitorHandle>(1));
}

// Whether windows can be seen, asked in a process of its own with this environment (the automatic choice is made
// once a process).
bool CanShowWindowsWith(const char* forced, const char* display) {
  // The child gets its own environment and its own once-per-process backend choice, leaving the
  // test process untouched.
  const pid_t child = ::fork();
  if (child == 0) {
    forced ? setenv("VL_UI_BACKEND", forced, 1) : unsetenv("VL_UI_BACKEND");
    display ? setenv("DISPLAY", display, 1) : unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // X, and the off-screen driver SDL falls back to when X does not answer: no other display this machine may have
    // is found instead of the one named.
    setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
    ::_exit(CanShowWindows() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child answers through its exit status: 1 means windows can be shown; a crash or any other
  // exit counts as not.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Windows can be seen where a display is present or a backend was chosen on purpose; headless for want of a
// display, or of a way to the one named, a window would wait unseen.
TEST(BackendChoiceTest, ForcedByTheEnvironmentElseByTheDisplay) {
  struct Case {
    const char* forced;
    const char* display;
    const char* expected;
    bool canShowWindows;
  };
  // A forced backend name decides, and an unknown one falls to headless; with nothing forced, a
  // DISPLAY picks sdl and no display picks headless.
  const Case cases[] = {
      {"headless", ":0", "headless", true},
      {"sdl", nullptr, "sdl", true},
      {nullptr, nullptr, "headless", false},
      {"other", nullptr, "headless", false},
      {"headless", nullptr, "headless", true},
      // No X server answers there: the window would wait unseen.
      {nullptr, ":7", "sdl", false},
  };
  // Saved before the loop and restored after it; the values are copied because pointers from
  // getenv may not survive the setenv calls in between.
  const char* savedForced = std::getenv("VL_UI_BACKEND");
  const char* savedDisplay = std::getenv("DISPLAY");
  const char* savedWayland = std::getenv("WAYLAND_DISPLAY");
  const std::string forcedCopy = savedForced ? savedForced : "";
  const std::string displayCopy = savedDisplay ? savedDisplay : "";
  const std::string waylandCopy = savedWayland ? savedWayland : "";
  // Removed so only DISPLAY decides the default; it is put back afterwards only if it was set.
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    c.forced ? setenv("VL_UI_BACKEND", c.forced, 1) : unsetenv("VL_UI_BACKEND");
    c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
    EXPECT_EQ(DefaultBackendName(), c.expected) << (c.forced ? c.forced : "-") << " " << (c.display ? c.display : "-");
    // The ":7" case picks sdl by name, but the child finds no X server there and reports false.
    EXPECT_EQ(CanShowWindowsWith(c.forced, c.display), c.canShowWindows)
        << (c.forced ? c.forced : "-") << " " << (c.display ? c.display : "-");
  }
  savedForced ? setenv("VL_UI_BACKEND", forcedCopy.c_str(), 1) : unsetenv("VL_UI_BACKEND");
  savedDisplay ? setenv("DISPLAY", displayCopy.c_str(), 1) : unsetenv("DISPLAY");
  if (savedWayland) setenv("WAYLAND_DISPLAY", waylandCopy.c_str(), 1);
}

}  // namespace
}  // namespace vl::ui
