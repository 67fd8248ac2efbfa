/*
 * Checks the tooltip service under the headless backend, whose Step runs each scripted callback
 * after the given milliseconds while RunMessageLoop dispatches until the posted quit. The first
 * test uses a whole-window tool whose owner answers TTN_NEEDTEXTW and counts the requests. The
 * second registers two rectangle tools with stored texts over one window that is also a
 * whole-window tool. Both tests record ShownTooltipText at chosen moments and compare the sequence
 * at the end.
 */
#include "platform/ui/tooltip.h"

#include <gtest/gtest.h>

#include "platform/ui/headless_backend.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

using testing::RunMessageLoop;

// File-level state, so the test resets it before creating its windows.
int textRequests = 0;

// Answers with a string literal, which lives on as the request's `text` requires.
intptr_t OwnerProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_NOTIFY) {
    auto* request = reinterpret_cast<TooltipTextRequest*>(lParam);
    if (request->header.code == TTN_NEEDTEXTW) {
      ++textRequests;
      request->text = u"Opens the preset manager";
    }
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(TooltipTest, ShowsAfterTheInitialDelayAndHidesOnLeaveOrClick) {
  HeadlessSession session;
  session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  testing::RegisterRecorderClasses();
  RegisterWindowClass(WindowClass{u"TooltipOwner", &OwnerProc, 0});
  textRequests = 0;
  const WindowHandle owner =
      CreateWindowEx(0, u"TooltipOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, WindowHandle::None, 0, nullptr);
  const WindowHandle tool =
      CreateWindowEx(0, u"Recorder", u"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 22, owner, 1000, nullptr);
  const WindowHandle other =
      CreateWindowEx(0, u"Recorder", u"", WS_CHILD | WS_VISIBLE, 10, 50, 80, 22, owner, 1001, nullptr);
  // Owned by `owner` but without WS_CHILD, so it is a top-level window; WS_EX_TRANSPARENT comes
  // from the tooltip class, not from this call.
  const WindowHandle tooltip = CreateWindowEx(0, kTooltipClassName, u"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0,
                                              0, 0, 0, owner, 0, nullptr);
  ASSERT_TRUE(IsWindow(tooltip));
  EXPECT_TRUE(GetWindowExStyle(tooltip) & WS_EX_TRANSPARENT);
  // Only the initial delay changes; reshow and auto-pop keep 100 and 5000 ms.
  SendMessage(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 1000);
  ToolInfo info;
  info.flags = TTF_IDISHWND | TTF_SUBCLASS;
  info.owner = owner;
  info.id = static_cast<uintptr_t>(tool);
  info.text = LPSTR_TEXTCALLBACKW;
  EXPECT_EQ(SendMessage(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<intptr_t>(&info)), 1);

  std::vector<std::u16string> shown;
  auto record = [&] { shown.push_back(ShownTooltipText(tooltip)); };
  HeadlessBackend& backend = session.Backend();
  // After 999 ms on the tool the delay has not passed; 2 ms later (1001 ms) OnTimer has asked the
  // owner once and shown the text.
  backend.Step(0, [&] { HeadlessBackend::MoveTo(tool); });
  backend.Step(999, record);                                   // not yet
  backend.Step(2, record);                                     // shown after 1000 ms
  // `other` is not a tool, so moving onto it hides the tip at once and starts no timer.
  backend.Step(0, [&] { HeadlessBackend::MoveTo(other); });
  backend.Step(1, record);                                     // hidden off the tool
  backend.Step(0, [&] { HeadlessBackend::MoveTo(tool); });
  // No tip was showing when the pointer came back, so the full initial delay applies again; after
  // 1001 ms the tip shows, and the click then hides it.
  backend.Step(1001, [&] {
    record();
    HeadlessBackend::Click(tool);
  });
  backend.Step(1, record);                                     // a click hides it
  backend.Step(0, [] { PostQuitMessage(0); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"", u"Opens the preset manager", u"",
                                                u"Opens the preset manager", u""}));
  // One request per showing, because the text is asked only when the delay ends, not on each move.
  EXPECT_EQ(textRequests, 2);
  EXPECT_FALSE(IsWindowVisible(tooltip));
}

TEST(TooltipTest, RectangleToolsOfOneWindowEachShowTheirOwnText) {
  HeadlessSession session;
  session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  testing::RegisterRecorderClasses();
  const WindowHandle owner =
      CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, WindowHandle::None, 0, nullptr);
  const WindowHandle tooltip =
      CreateWindowEx(0, kTooltipClassName, u"", WS_POPUP, 0, 0, 0, 0, owner, 0, nullptr);
  SendMessage(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
  struct Area {
    uintptr_t id;
    Rect rect;
    const char16_t* text;
  };
  const Area areas[] = {{1, Rect{0, 0, 100, 30}, u"left"}, {2, Rect{100, 0, 200, 30}, u"right"}};
  for (const Area& area : areas) {
    ToolInfo info;
    info.owner = owner;
    info.id = area.id;
    info.rect = area.rect;
    info.text = area.text;
    SendMessage(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<intptr_t>(&info));
  }
  // The owner is also a whole-window tool, which ToolOf uses only where no rectangle holds the
  // point.
  ToolInfo whole;
  whole.flags = TTF_IDISHWND;
  whole.owner = owner;
  whole.id = static_cast<uintptr_t>(owner);
  whole.text = u"window";
  SendMessage(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<intptr_t>(&whole));

  std::vector<std::u16string> shown;
  auto record = [&] { shown.push_back(ShownTooltipText(tooltip)); };
  HeadlessBackend& backend = session.Backend();
  backend.Step(0, [&] { HeadlessBackend::MoveTo(owner, Point{50, 10}); });
  // At 300 ms the pointer enters the second rectangle, a new tool, so the initial delay restarts.
  // 300 ms later nothing shows yet; 250 ms more (550 ms after the move) shows "right".
  backend.Step(300, [&] { HeadlessBackend::MoveTo(owner, Point{150, 10}); });  // within the window, new area
  backend.Step(300, record);                                    // the delay started again at the move
  backend.Step(250, record);
  // Off both rectangles, the owner's whole-window tool takes over. A tip was showing, so the 100
  // ms reshow delay applies and "window" is up 150 ms later.
  backend.Step(0, [&] { HeadlessBackend::MoveTo(owner, Point{150, 200}); });   // off both rectangles
  backend.Step(150, record);                                    // the reshow delay
  // Again the move comes from a showing tip, so "left" appears within 150 ms.
  backend.Step(0, [&] { HeadlessBackend::MoveTo(owner, Point{20, 20}); });
  backend.Step(150, record);
  // Deleting tool 1 while it is current hides the tip and clears the current tool; without a
  // further move nothing shows again, so the last record is empty.
  backend.Step(0, [&] {
    ToolInfo gone;
    gone.owner = owner;
    gone.id = 1;
    SendMessage(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<intptr_t>(&gone));
  });
  backend.Step(1, record);
  backend.Step(0, [] { PostQuitMessage(0); });
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"", u"right", u"window", u"left", u""}));
  DestroyWindow(owner);
}

}  // namespace
}  // namespace vl::ui
