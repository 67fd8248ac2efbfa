/*
 * Tests RunMessageBoxWindow in a headless session. Each case queues its answer with Step before
 * the box is run, so the answer reaches the box while it waits inside its own loop. The queued
 * action finds the box as the active window and clicks buttons at centres worked out from the
 * box's 96-DPI button layout. Any stall the backend reports becomes a test failure. The cases
 * cover the answer each key, click or close gives, how the owner is disabled and re-enabled, the
 * re-posted quit message, and the box's look against stored images.
 */
#include "platform/ui/message_box_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

class MessageBoxWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any stall the scripted backend reports becomes a failure that carries its reason.
    session_.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  }
  // The golden-image test sets a DPI override per case; resetting it after each test keeps it from
  // reaching the next.
  void TearDown() override { vl::gfx::SetLogicalDpiOverride(0); }
  // Queues an action on the backend after a delay; the cases rely on it running while
  // RunMessageBoxWindow waits.
  void Step(int64_t delay, std::function<void()> action) { session_.Backend().Step(delay, std::move(action)); }

  HeadlessSession session_;
};

// The box is the active window while it waits; its buttons sit at the bottom right, 86 x 26 at 96 DPI.
WindowHandle Box() { return GetActiveWindow(); }
Point ButtonCentre(int index, int count) {
  Rect client;
  GetClientRect(Box(), client);
  // The buttons stand 18 pixels in from the right edge with 8 between them; for 3 buttons, index 1
  // starts at right - 18 - 258 - 16 + 94 = right - 198, so its centre is right - 155.
  const int left = client.right - 18 - count * 86 - (count - 1) * 8 + index * (86 + 8);
  // 25 above the client's bottom is the middle of a 26-high button whose bottom edge is 12 above
  // it.
  return Point{left + 43, client.bottom - 25};
}

// Each case is one key, click or close together with the answer it must give; together they cover
// the focus order, Escape's closing answer for each set of buttons, and clicks.
TEST_F(MessageBoxWindowTest, EachWayOfAnsweringGivesItsButton) {
  struct Case {
    const char* name;
    uint32_t type;
    std::function<void()> answer;
    int expected;
  };
  const Case cases[] = {
      {"Enter on OK", MB_OK, [] { HeadlessBackend::KeyPress(VK_RETURN); }, IDOK},
      {"Escape without Cancel", MB_OK, [] { HeadlessBackend::KeyPress(VK_ESCAPE); }, IDOK},
      {"Enter takes the first", MB_YESNOCANCEL, [] { HeadlessBackend::KeyPress(VK_RETURN); }, IDYES},
      {"Tab then Space", MB_YESNOCANCEL,
       [] {
         HeadlessBackend::KeyPress(VK_TAB);
         HeadlessBackend::KeyPress(VK_SPACE);
       },
       IDNO},
      {"Left wraps to the last", MB_YESNOCANCEL,
       [] {
         HeadlessBackend::KeyPress(VK_LEFT);
         HeadlessBackend::KeyPress(VK_RETURN);
       },
       IDCANCEL},
      {"Escape is Cancel", MB_OKCANCEL, [] { HeadlessBackend::KeyPress(VK_ESCAPE); }, IDCANCEL},
      {"Escape is No without Cancel", MB_YESNO, [] { HeadlessBackend::KeyPress(VK_ESCAPE); }, IDNO},
      {"the close box", MB_YESNOCANCEL, [] { PostMessage(Box(), WM_CLOSE, 0, 0); }, IDCANCEL},
      {"a click on No", MB_YESNOCANCEL, [] { HeadlessBackend::Click(Box(), ButtonCentre(1, 3)); }, IDNO},
      {"a click on Cancel", MB_OKCANCEL, [] { HeadlessBackend::Click(Box(), ButtonCentre(1, 2)); }, IDCANCEL},
      {"a click beside the buttons", MB_OKCANCEL,
       [] {
         // (5, 5) is on no button, so the box keeps waiting until the Escape that follows gives
         // Cancel.
         HeadlessBackend::Click(Box(), Point{5, 5});
         HeadlessBackend::KeyPress(VK_ESCAPE);
       },
       IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is queued before the box exists and runs only once the box is waiting.
    Step(10, c.answer);
    // No owner, so the box is placed on the primary display.
    EXPECT_EQ(RunMessageBoxWindow(MessageBoxRequest{WindowHandle::None, u"Keep the changes?", u"Question", c.type}),
              std::optional<int>(c.expected));
    // The script must have run to its end and the box's window must be destroyed before the next
    // case starts.
    EXPECT_TRUE(session_.Backend().ScriptDone());
    EXPECT_TRUE(GetTopLevelWindows().empty()) << "the box is gone";
  }
}

// The owner takes no input while the box waits, and is active again after it; a quit message ends the box with its
// closing answer and reaches the loop outside.
TEST_F(MessageBoxWindowTest, TheOwnerWaitsAndAQuitEndsTheBox) {
  testing::RegisterRecorderClasses();
  // A 600 x 400 owner at (100, 100) has its centre at (400, 300), where the box's centre must be.
  const WindowHandle owner = CreateWindowEx(0, u"Recorder", u"Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 600,
                                            400, WindowHandle::None, 0, nullptr);
  bool ownerEnabled = true;
  Rect box;
  Step(10, [&] {
    // Read while the box waits, to check that the owner is disabled only meanwhile.
    ownerEnabled = IsWindowEnabled(owner);
    GetWindowRect(Box(), box);
    // A quit with code 3 ends a Yes/No box with No, its closing answer when there is no Cancel.
    PostQuitMessage(3);
  });
  EXPECT_EQ(RunMessageBoxWindow(MessageBoxRequest{owner, u"Delete?", u"Question", MB_YESNO}), std::optional<int>(IDNO));
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_NEAR((box.left + box.right) / 2, 400, 1) << "centred on the owner";
  EXPECT_NEAR((box.top + box.bottom) / 2, 300, 1);
  Message message;
  // The quit the box re-posted is what the outside loop now reads: GetMessage gives 0 with the
  // code in wParam.
  ASSERT_EQ(GetMessage(message), 0);
  EXPECT_EQ(message.wParam, 3u);
  DestroyWindow(owner);
}

// The box in the interface's typeface, each kind of icon, at 100 % and 150 %.
TEST_F(MessageBoxWindowTest, LooksAsReviewed) {
  struct Case {
    const char* name;
    int dpi;
    uint32_t type;
    const char16_t* text;
  };
  const Case cases[] = {
      {"warning_96", 96, MB_OK | MB_ICONWARNING,
       u"The settings file could not be read: it was written by a newer version. The default settings are used."},
      {"question_96", 96, MB_YESNOCANCEL | MB_ICONQUESTION, u"Keep the changes to \"Portrait 12.jpg\"?"},
      {"error_144", 144, MB_OKCANCEL | MB_ICONERROR,
       u"Cannot open the image \"/home/anna/Pictures/2026/Wedding/DSC_0412.jpg\": it is a CMYK picture."},
      {"information_144", 144, MB_OK | MB_ICONINFORMATION, u"Velourette 3 is up to date."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the box is made, so the box is laid out at this case's DPI.
    vl::gfx::SetLogicalDpiOverride(c.dpi);
    vl::gfx::Surface shot;
    Step(10, [&] {
      // The shot is taken before Escape closes the box.
      shot = CaptureWindow(Box());
      HeadlessBackend::KeyPress(VK_ESCAPE);
    });
    // Only the captured image matters here, so the answer is not checked.
    RunMessageBoxWindow(MessageBoxRequest{WindowHandle::None, c.text, u"Velourette 3", c.type});
    ASSERT_TRUE(shot.IsValid());
    const std::string name = std::string("ui/message_box_") + c.name;
    // Compared with the stored image named after the case, for example ui/message_box_warning_96.
    const vl::gfx::testing::GoldenResult golden = vl::gfx::testing::CompareWithGolden(shot, name);
    EXPECT_TRUE(golden.matches) << golden.message;
  }
}

}  // namespace
}  // namespace vl::ui
