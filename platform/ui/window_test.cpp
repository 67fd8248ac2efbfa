/*
 * Tests the window layer on a headless session using the recorder window classes, whose procedure
 * logs every message it receives: creation, parent and child geometry, subclassing, destruction
 * order, focus and activation, capture and the maximised and minimised states. Each test starts
 * from a cleared log, and most of them clear it again right before the action they check, so that
 * the messages sent by creating their windows are left out.
 */
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include "platform/ui/headless_backend.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"

namespace vl::ui {
namespace {

using testing::Log;
using testing::Messages;

class WindowTest : public ::testing::Test {
 protected:
  // Registration is repeated for every test; each test then starts with an empty message log.
  void SetUp() override {
    testing::RegisterRecorderClasses();
    Log().clear();
  }

  // By default a visible 300 by 200 popup at 100,100; the tests below derive their expected
  // rectangles from these numbers.
  WindowHandle TopLevel(int x = 100, int y = 100, uint32_t style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowEx(0, u"Recorder", u"top", style, x, y, 300, 200, WindowHandle::None, 0, nullptr);
  }
  // Takes a rectangle in the parent's client coordinates and passes it on as a position plus a
  // width and height.
  WindowHandle Child(WindowHandle parent, Rect rect, intptr_t id = 0, uint32_t style = WS_CHILD | WS_VISIBLE) {
    return CreateWindowEx(0, u"Recorder", u"", style, rect.left, rect.top, rect.Width(), rect.Height(), parent, id,
                          nullptr);
  }

  HeadlessSession session_;
};

TEST_F(WindowTest, CreationSendsCreateSizeAndMoveAndKeepsProperties) {
  // Static because a lambda without captures is needed to convert to a window procedure, so it
  // cannot capture a local variable.
  static void* createParam = nullptr;
  RegisterWindowClass(WindowClass{u"CreateRecorder", [](WindowHandle w, uint32_t message, uintptr_t wParam,
                                                        intptr_t lParam) -> intptr_t {
    if (message == WM_CREATE) createParam = reinterpret_cast<const CreateStruct*>(lParam)->createParam;
    return testing::RecorderProc(w, message, wParam, lParam);
  }});
  int marker = 0;
  const WindowHandle top = CreateWindowEx(0, u"CreateRecorder", u"title", WS_POPUP, 10, 20, 300, 200,
                                          WindowHandle::None, 0, &marker);
  ASSERT_TRUE(IsWindow(top));
  EXPECT_EQ(Messages({WM_CREATE, WM_SIZE, WM_MOVE}, top),
            (std::vector<uint32_t>{WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(createParam, &marker);
  EXPECT_EQ(GetWindowText(top), u"title");
  EXPECT_TRUE(SetWindowText(top, u"other"));
  EXPECT_EQ(GetWindowText(top), u"other");
  // The returned zero is the previous user data, since a new window starts without any.
  EXPECT_EQ(SetWindowUserData(top, 77), 0);
  EXPECT_EQ(GetWindowUserData(top), 77);
  EXPECT_EQ(GetClassName(top), u"CreateRecorder");
  // Created without WS_VISIBLE, so the window stays hidden.
  EXPECT_FALSE(IsWindowVisible(top));
  EXPECT_TRUE(IsNone(CreateWindowEx(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, WindowHandle::None, 0, nullptr)));
  EXPECT_EQ(LastError(), kErrorClassNotFound);
}

TEST_F(WindowTest, ChildrenAtAnyDepthMapToTheScreen) {
  const WindowHandle top = TopLevel(100, 50);
  // The group sits at screen 110,70 because the top-level window is at 100,50 and the offsets add
  // up; the button at 5,10 inside it therefore spans 115,80 to 215,102.
  const WindowHandle group = Child(top, Rect{10, 20, 210, 180}, 5);
  const WindowHandle button = Child(group, Rect{5, 10, 105, 32}, 1000);
  EXPECT_EQ(GetParent(button), group);
  EXPECT_EQ(GetTopLevel(button), top);
  EXPECT_TRUE(IsChild(top, button));
  EXPECT_FALSE(IsChild(button, top));
  EXPECT_EQ(GetDlgItem(top, 5), group);
  EXPECT_EQ(GetDlgItem(group, 1000), button);
  Rect rect;
  ASSERT_TRUE(GetWindowRect(button, rect));
  EXPECT_EQ(rect, (Rect{115, 80, 215, 102}));
  EXPECT_EQ(ScreenToClient(button, Point{120, 85}), (Point{5, 5}));
  EXPECT_EQ(WindowFromPoint(Point{120, 85}), button);
  // 112,75 falls inside the group but above the button, which begins at y 80; 99,51 lies one pixel
  // to the left of the top-level window.
  EXPECT_EQ(WindowFromPoint(Point{112, 75}), group);
  EXPECT_EQ(WindowFromPoint(Point{101, 51}), top);
  EXPECT_TRUE(IsNone(WindowFromPoint(Point{99, 51})));
  // A disabled child passes the point to its parent; a hidden one is not there.
  EnableWindow(button, false);
  EXPECT_EQ(WindowFromPoint(Point{120, 85}), group);
  EnableWindow(button, true);
  ShowWindow(button, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(Point{120, 85}), group);
}

TEST_F(WindowTest, SubclassingChainsProcedures) {
  const WindowHandle top = TopLevel();
  // Static so that the lambda, which has no captures, can reach the procedure it replaces.
  static WindowProc previous = nullptr;
  static std::vector<std::string> calls;
  calls.clear();
  previous = SetWindowProc(top, [](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    if (message == WM_USER) calls.push_back("subclass");
    return CallWindowProc(previous, w, message, wParam, lParam);
  });
  EXPECT_EQ(previous, &testing::RecorderProc);
  Log().clear();
  SendMessage(top, WM_USER, 1, 2);
  EXPECT_EQ(calls, std::vector<std::string>{"subclass"});
  // A single logged WM_USER shows that the message reached the recorder procedure through
  // CallWindowProc, exactly once.
  EXPECT_EQ(Messages({WM_USER}, top).size(), 1u);
}

TEST_F(WindowTest, DestroyingTellsTheWindowBeforeItsChildrenAndTakesOwnedWindows) {
  const WindowHandle top = TopLevel();
  const WindowHandle child = Child(top, Rect{0, 0, 10, 10});
  // Made a popup with the child as its parent, so its owner becomes the child's top-level window
  // rather than the child itself.
  const WindowHandle owned = CreateWindowEx(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, child, 0, nullptr);
  EXPECT_EQ(GetParent(owned), top) << "a top-level window is owned by the other window's top-level window";
  Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<WindowHandle> order;
  for (const auto& entry : Log()) {
    if (entry.message == WM_DESTROY) order.push_back(entry.window);
  }
  // The owned window is destroyed first, then the window itself, and its child only after that.
  EXPECT_EQ(order, (std::vector<WindowHandle>{owned, top, child}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(owned));
  // A second destroy of a handle that is already gone returns false.
  EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowTest, FocusAndActivationComeInPairs) {
  const WindowHandle first = TopLevel();
  const WindowHandle button = Child(first, Rect{0, 0, 10, 10});
  // Shown last, so it is the active window going in.
  const WindowHandle second = TopLevel(500, 100);
  EXPECT_EQ(GetActiveWindow(), second) << "showing a window activates it";
  Log().clear();
  // Focusing a control in the other top-level window activates that window as well, sending one
  // WM_ACTIVATE to each window.
  SetFocus(button);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(Messages({WM_ACTIVATE}, second).size(), 1u);
  EXPECT_EQ(Messages({WM_ACTIVATE}, first).size(), 1u);
  EXPECT_EQ(Messages({WM_SETFOCUS}, button).size(), 1u);

  // Deactivating and reactivating gives the focus back to the control that had it.
  SetActiveWindow(second);
  // Activating a window that has no remembered control focuses the window itself.
  EXPECT_EQ(GetFocus(), second);
  Log().clear();
  SetActiveWindow(first);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(Messages({WM_KILLFOCUS}, second).size(), 1u);

  // Disabling or hiding a window takes the focus away from it.
  EnableWindow(button, false);
  EXPECT_TRUE(IsNone(GetFocus()));
  EnableWindow(button, true);
  SetFocus(button);
  DestroyWindow(button);
  // Destroying the focused control moves the focus to its top-level window.
  EXPECT_EQ(GetFocus(), first);
}

TEST_F(WindowTest, CaptureChangesAreAnnounced) {
  const WindowHandle first = TopLevel();
  const WindowHandle second = TopLevel(500, 100);
  SetCapture(first);
  Log().clear();
  // Moving the capture tells the previous holder with WM_CAPTURECHANGED; the backend's mouse
  // capture follows while any window holds it.
  SetCapture(second);
  EXPECT_EQ(Messages({WM_CAPTURECHANGED}, first).size(), 1u);
  EXPECT_TRUE(session_.Backend().MouseCaptured());
  ReleaseCapture();
  EXPECT_TRUE(IsNone(GetCapture()));
  EXPECT_FALSE(session_.Backend().MouseCaptured());
  EXPECT_EQ(Messages({WM_CAPTURECHANGED}, second).size(), 1u);
}

TEST_F(WindowTest, MovingAndMaximisingSendSizeAndMove) {
  const WindowHandle top = TopLevel();
  Log().clear();
  // SWP_NOMOVE keeps the position at 100,100, so only WM_SIZE is sent and the rectangle becomes
  // 100,100 to 500,350.
  SetWindowPos(top, HWND_TOP, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Messages({WM_SIZE, WM_MOVE}, top), (std::vector<uint32_t>{WM_SIZE}));
  Rect rect;
  GetWindowRect(top, rect);
  EXPECT_EQ(rect, (Rect{100, 100, 500, 350}));
  ShowWindow(top, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(top));
  GetWindowRect(top, rect);
  EXPECT_EQ(rect, (Rect{0, 0, 1920, 1040})) << "the work area of the monitor";
  ShowWindow(top, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(top));
  GetWindowRect(top, rect);
  EXPECT_EQ(rect, (Rect{100, 100, 500, 350}));
}

TEST_F(WindowTest, MinimisingEmptiesTheClientAndKeepsTheRestoredRectangle) {
  struct Case {
    const char* name;
    bool maximisedFirst;
    Rect afterRestore;
  };
  // Minimising from the maximised state remembers that state, so restoring returns to the full
  // work area, whereas the restored rectangle reported while minimised is still the normal one.
  const Case cases[] = {
      {"from normal", false, Rect{100, 100, 500, 350}},
      {"from maximised", true, Rect{0, 0, 1920, 1040}},
  };
  for (const Case& c : cases) {
    const WindowHandle top = TopLevel();
    SetWindowPos(top, HWND_TOP, 100, 100, 400, 250, SWP_NOZORDER);
    if (c.maximisedFirst) ShowWindow(top, SW_SHOWMAXIMIZED);
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top)) << c.name;
    Rect rect;
    GetClientRect(top, rect);
    EXPECT_TRUE(rect.IsEmpty()) << c.name;
    GetRestoredWindowRect(top, rect);
    EXPECT_EQ(rect, (Rect{100, 100, 500, 350})) << c.name;
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top)) << c.name;
    EXPECT_EQ(IsZoomed(top), c.maximisedFirst) << c.name;
    GetWindowRect(top, rect);
    EXPECT_EQ(rect, c.afterRestore) << c.name;
    DestroyWindow(top);
  }
}

TEST_F(WindowTest, AMinimiseByTheWindowSystemKeepsTheRectangleToRestore) {
  const WindowHandle top = TopLevel();
  // Simulates the window system minimising and restoring the window by itself rather than through
  // ShowWindow.
  detail::TopLevelMinimizedByBackend(top, true);
  EXPECT_TRUE(IsIconic(top));
  // The window system may report the shrunken frame afterwards; the rectangle to restore stays.
  detail::TopLevelChangedByBackend(top, Rect{0, 1000, 160, 1028});
  Rect rect;
  GetRestoredWindowRect(top, rect);
  // The rectangle given at creation, 100,100 with a size of 300 by 200, stays in place despite the
  // new frame that was reported.
  EXPECT_EQ(rect, (Rect{100, 100, 400, 300}));
  detail::TopLevelMinimizedByBackend(top, false);
  EXPECT_FALSE(IsIconic(top));
}

}  // namespace
}  // namespace vl::ui
