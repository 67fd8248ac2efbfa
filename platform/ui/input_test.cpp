/*
 * Tests that injected input becomes the expected messages: a click's down and up in client
 * coordinates, double-click pairing by time, distance and class style, wheel deltas, capture,
 * mouse leave, and keys with Alt as system keys. Further tests check that GetCursorPos and
 * GetKeyState answer as of the message being handled. The fixture opens a headless session,
 * registers the recording window classes and clears the log. Each test schedules steps on the
 * backend, and Run adds a final step that quits, so the loop returns 0. A stall fails the test
 * with its reason.
 */
#include "platform/ui/input.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/headless_backend.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace vl::ui {
namespace {

using testing::Log;
using testing::Messages;
using testing::RunMessageLoop;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterRecorderClasses();
    Log().clear();
    session_.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  }

  // A popup at screen (100,100), 200x100, so client point (x,y) is screen point (x+100, y+100).
  WindowHandle MakeWindow(std::u16string_view className = u"Recorder") {
    return CreateWindowEx(0, className, u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, WindowHandle::None, 0,
                          nullptr);
  }

  // Runs the script, then quits.
  void Run() {
    // A last step that quits, scheduled after every step the test added, so all earlier input has
    // been handled by the time the loop ends.
    Backend().Step(1000, [] { PostQuitMessage(0); });
    EXPECT_EQ(RunMessageLoop(), 0);
  }

  HeadlessBackend& Backend() { return session_.Backend(); }

  HeadlessSession session_;
};

// The left-button messages to pick from the log; WM_LBUTTONDBLCLK appears only when a second press
// pairs.
const std::vector<uint32_t> kButtons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};

TEST_F(InputTest, ClickGivesDownThenUpWithClientPoint) {
  const WindowHandle window = MakeWindow();
  Backend().Step(0, [&] { HeadlessBackend::Click(window, Point{30, 40}); });
  Run();
  EXPECT_EQ(Messages(kButtons, window), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  for (const auto& entry : Log()) {
    if (entry.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(PointParamX(entry.lParam), 30);
      EXPECT_EQ(PointParamY(entry.lParam), 40);
      EXPECT_TRUE(entry.wParam & MK_LBUTTON);
    }
    if (entry.message == WM_LBUTTONUP) {
      EXPECT_FALSE(entry.wParam & MK_LBUTTON);
    }
  }
}

TEST_F(InputTest, DoubleClickReplacesTheSecondPress) {
  struct Case {
    const char* name;
    std::u16string_view className;
    int64_t secondDelay;
    Point secondPoint;
    std::vector<uint32_t> expected;
  };
  // Boundaries: 500 ms still pairs, 501 does not; an offset of 2 pixels per axis pairs, 3 does
  // not; a class without double clicks never pairs.
  const std::vector<Case> cases = {
      {"quick, same place", u"Recorder", 500, Point{50, 50},
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"within the square", u"Recorder", 100, Point{52, 48},
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"too slow", u"Recorder", 501, Point{50, 50},
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"too far", u"Recorder", 100, Point{53, 50},
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"class without double clicks", u"PlainRecorder", 100, Point{50, 50},
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    const WindowHandle window = MakeWindow(c.className);
    Backend().Step(0, [&] { HeadlessBackend::Click(window, Point{50, 50}); });
    Backend().Step(c.secondDelay, [&] { HeadlessBackend::Click(window, c.secondPoint); });
    Run();
    EXPECT_EQ(Messages(kButtons, window), c.expected);
    // Destroyed each round, so no pending press carries over into the next case's window.
    DestroyWindow(window);
  }
}

TEST_F(InputTest, ThirdQuickPressStartsANewPair) {
  const WindowHandle window = MakeWindow();
  Backend().Step(0, [&] {
    HeadlessBackend::Click(window);
    // Three clicks at once: the second pairs with the first into a double click, and the third
    // starts a new pair.
    HeadlessBackend::Click(window);
    HeadlessBackend::Click(window);
  });
  Run();
  EXPECT_EQ(Messages(kButtons, window), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                              WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, WheelNotchesAreStepsOf120WithTheScreenPoint) {
  const WindowHandle window = MakeWindow();
  Backend().Step(0, [&] {
    // Client (5,6) of the window at (100,100) is screen (105,106), which the wheel messages must
    // carry unchanged.
    const Point point = HeadlessBackend::ScreenPoint(window, Point{5, 6});
    // The pointer is moved over the window first so that it is the wheel's target.
    InjectMouseMove(point);
    InjectMouseWheel(WHEEL_DELTA, point);
    InjectMouseWheel(-2 * WHEEL_DELTA, point);
  });
  Run();
  std::vector<int> deltas;
  for (const auto& entry : Log()) {
    if (entry.message != WM_MOUSEWHEEL) continue;
    deltas.push_back(WheelDeltaParam(entry.wParam));
    EXPECT_EQ(PointParamX(entry.lParam), 105);
    EXPECT_EQ(PointParamY(entry.lParam), 106);
  }
  EXPECT_EQ(deltas, (std::vector<int>{120, -240}));
}

TEST_F(InputTest, CaptureTakesTheMouseAwayFromTheWindowUnderIt) {
  const WindowHandle first = MakeWindow();
  const WindowHandle second =
      CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, WindowHandle::None, 0, nullptr);
  Backend().Step(0, [&] {
    // second starts at screen x 400, so its client x 10 is screen 410, which is 310 in the client
    // coordinates of the capturing first window.
    SetCapture(first);
    HeadlessBackend::Click(second, Point{10, 10});
  });
  Run();
  EXPECT_TRUE(Messages(kButtons, second).empty());
  ASSERT_EQ(Messages(kButtons, first), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  for (const auto& entry : Log()) {
    if (entry.window == first && entry.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(PointParamX(entry.lParam), 310) << "client coordinates of the capturing window";
    }
  }
}

TEST_F(InputTest, MouseLeaveIsPostedOnceWhenThePointerMovesOff) {
  const WindowHandle first = MakeWindow();
  const WindowHandle second =
      CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, WindowHandle::None, 0, nullptr);
  Backend().Step(0, [&] {
    HeadlessBackend::MoveTo(first);
    TrackMouseLeave(first);
  });
  // A move within first posts nothing; the move to second posts the one WM_MOUSELEAVE; returning
  // to first without a new request posts no more.
  Backend().Step(10, [&] { HeadlessBackend::MoveTo(first, Point{1, 1}); });
  Backend().Step(10, [&] { HeadlessBackend::MoveTo(second); });
  Backend().Step(10, [&] { HeadlessBackend::MoveTo(first); });
  Run();
  EXPECT_EQ(Messages({WM_MOUSELEAVE}, first).size(), 1u);
  // Asking while the pointer is elsewhere answers at once.
  Log().clear();
  // The pointer ended over first, so asking for second answers at once.
  Backend().Step(0, [&] { TrackMouseLeave(second); });
  Run();
  EXPECT_EQ(Messages({WM_MOUSELEAVE}, second).size(), 1u);
}

TEST_F(InputTest, CursorAndKeysAreReadAsOfTheMessageBeingHandled) {
  const WindowHandle window = MakeWindow();
  struct Seen {
    uint32_t message;
    Point cursor;
    bool shift;
    bool leftButton;
  };
  // Static because the window procedure is a captureless lambda.
  static std::vector<Seen> seen;
  seen.clear();
  SetWindowProc(window, [](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || (message == WM_KEYDOWN && wParam == 'A')) {
      seen.push_back(Seen{message, GetCursorPos(), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_LBUTTON) < 0});
    }
    return DefWindowProc(w, message, wParam, lParam);
  });
  // All input of one step is queued before any of it is handled: each handler must still see its own moment.
  Backend().Step(0, [&] {
    HeadlessBackend::Press(window, Point{10, 10});
    InjectKey(VK_SHIFT, true);
    HeadlessBackend::Release(window, Point{20, 30});
    InjectKey('A', true);
    InjectKey(VK_SHIFT, false);
    HeadlessBackend::MoveTo(window, Point{90, 90});
  });
  Run();
  ASSERT_EQ(seen.size(), 3u);
  // The press at client (10,10) is screen (110,110) and came before Shift went down; the release
  // at (20,30) sees Shift but no longer the button.
  EXPECT_EQ(seen[0].cursor, (Point{110, 110}));
  EXPECT_FALSE(seen[0].shift);
  EXPECT_TRUE(seen[0].leftButton);
  EXPECT_EQ(seen[1].cursor, (Point{120, 130}));
  EXPECT_TRUE(seen[1].shift);
  EXPECT_FALSE(seen[1].leftButton);
  EXPECT_EQ(seen[2].message, WM_KEYDOWN);
  EXPECT_TRUE(seen[2].shift);
}

TEST_F(InputTest, KeysGoToTheFocusWindowAndAltMakesThemSystemKeys) {
  const WindowHandle window = MakeWindow();
  Backend().Step(0, [&] {
    SetFocus(window);
    // Q without Alt gives WM_KEYDOWN and WM_KEYUP; Alt's own down and up and F pressed with Alt
    // held all go out as system keys, two of each.
    HeadlessBackend::KeyPress('Q');
    InjectKey(VK_MENU, true);
    HeadlessBackend::KeyPress('F');
    InjectKey(VK_MENU, false);
    // Typed after Alt's release, so each UTF-16 unit arrives as WM_CHAR.
    HeadlessBackend::Type(u"hé");
  });
  Run();
  EXPECT_EQ(Messages({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR}, window),
            (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP,
                                   WM_CHAR, WM_CHAR}));
  std::u16string typed;
  for (const auto& entry : Log()) {
    if (entry.message == WM_CHAR) typed.push_back(static_cast<char16_t>(entry.wParam));
  }
  EXPECT_EQ(typed, u"hé");
}

TEST_F(InputTest, AMessagePostedFromAnotherThreadArrives) {
  const WindowHandle window = MakeWindow();
  std::thread poster([window] {
    // The post arrives after 20 ms of real time, while the loop has nothing due.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(window, WM_USER + 7, 42, 0);
  });
  SetWindowProc(window, [](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    if (message == WM_USER + 7) {
      EXPECT_EQ(wParam, 42u);
      PostQuitMessage(0);
    }
    return DefWindowProc(w, message, wParam, lParam);
  });
  EXPECT_EQ(RunMessageLoop(), 0) << "nothing is due: the loop waits for the other thread instead of failing";
  poster.join();
}

}  // namespace
}  // namespace vl::ui
