/*
 * Exercises the dialog layer against the headless backend: templates built by BuildDialogTemplate
 * round-trip through ParseDialogTemplate and damaged ones are refused, CreateDialogIndirectParam
 * delivers WM_INITDIALOG while the window already exists, IsDialogMessage turns Enter, Escape and
 * Tab into commands and focus moves, and EndDialog records a result. A recording dialog procedure
 * writes what it sees into one process-wide log, which the fixture resets before each test. The
 * key tests script presses as backend steps, then drain them through a GetMessage loop that gives
 * each message to IsDialogMessage first.
 */
#include "platform/ui/dialog_window.h"

#include <gtest/gtest.h>

#include "platform/ui/headless_backend.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace vl::ui {
namespace {

using testing::RunMessageLoop;

// What the recording procedure saw; initFocusCandidate is the WM_INITDIALOG wParam, the item the
// dialog would focus.
struct DialogLog {
  std::vector<uint32_t> messages;
  std::vector<uintptr_t> commands;
  intptr_t initParam = 0;
  bool windowExistedAtInit = false;
  WindowHandle initFocusCandidate = WindowHandle::None;
};

// A function-local static outlives each test, so SetUp assigns a fresh log before every fixture
// test.
DialogLog& Seen() {
  static DialogLog log;
  return log;
}

// Answers 0 to WM_INITDIALOG, so no focus is set from the answer, and keeps only the low word of a
// WM_COMMAND wParam, the command id such as IDOK.
intptr_t RecordingDialogProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Seen().messages.push_back(message);
  if (message == WM_INITDIALOG) {
    Seen().initParam = lParam;
    Seen().windowExistedAtInit = IsWindow(window);
    Seen().initFocusCandidate = static_cast<WindowHandle>(wParam);
    return 0;
  }
  if (message == WM_COMMAND) {
    Seen().commands.push_back(LowWord(wParam));
    return 1;
  }
  return 0;
}

class DialogWindowTest : public ::testing::Test {
 protected:
  // The items use the Recorder class, so it must be registered before a dialog is built; a stall
  // the backend reports becomes a non-fatal test failure rather than a hang.
  void SetUp() override {
    testing::RegisterRecorderClasses();
    Seen() = DialogLog{};
    session_.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  }

  // Item 12 lacks WS_TABSTOP, so Tab must skip it; the dialog itself lacks WS_VISIBLE, so it
  // starts hidden.
  static DialogTemplate ThreeItems() {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | DS_CENTER;
    dialog.width = 300;
    dialog.height = 200;
    dialog.title = u"Settings";
    dialog.items = {
        {WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 80, 22, 11, u"Recorder", u"first"},
        {WS_VISIBLE, 0, 10, 40, 80, 22, 12, u"Recorder", u"no stop"},
        {WS_VISIBLE | WS_TABSTOP, 0, 10, 70, 80, 22, 13, u"Recorder", u"last"},
    };
    return dialog;
  }

  HeadlessSession session_;
};

TEST(DialogTemplateTest, TheHeaderAloneIsATemplateAndRoundTrips) {
  DialogTemplate plain;
  // Any style value works here; the checks below only follow its bytes.
  plain.style = 0x82C0084C;
  plain.x = 100;
  plain.y = 100;
  plain.width = 600;
  plain.height = 400;
  const std::vector<uint8_t> bytes = BuildDialogTemplate(plain);
  ASSERT_EQ(bytes.size(), kDialogTemplateHeaderSize);
  // Little-endian: byte 0 holds the style's lowest byte and byte 3 its highest.
  EXPECT_EQ(bytes[0], 0x4C);
  EXPECT_EQ(bytes[3], 0x82);
  // Width sits at offsets 14 and 15, low byte first: 0x58 | 0x02 << 8 = 600.
  EXPECT_EQ(bytes[14] | bytes[15] << 8, 600);
  const auto parsed = ParseDialogTemplate(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->style, 0x82C0084Cu);
  EXPECT_EQ(parsed->height, 400);

  DialogTemplate full;
  full.title = u"Console";
  full.items = {{WS_TABSTOP, 0, 1, 2, 3, 4, 7, u"BUTTON", u"OK"}};
  const std::vector<uint8_t> fullBytes = BuildDialogTemplate(full);
  const auto back = ParseDialogTemplate(fullBytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, u"Console");
  ASSERT_EQ(back->items.size(), 1u);
  EXPECT_EQ(back->items[0].id, 7);
  EXPECT_EQ(back->items[0].className, u"BUTTON");
  EXPECT_EQ(back->items[0].text, u"OK");

  // Damaged templates are refused, never read past their end.
  for (size_t cut : {size_t{0}, size_t{20}, fullBytes.size() - 2}) {
    // Cuts at 0, at 20 (inside the 36-byte header) and two bytes short of the end (inside the
    // item's text) all leave a length field promising more than is there.
    EXPECT_FALSE(ParseDialogTemplate(std::span(fullBytes.data(), cut))) << cut;
  }
  std::vector<uint8_t> withMenu = bytes;
  // Byte 18 is the low byte of the menu field, and a non-zero menu is refused.
  withMenu[18] = 1;
  EXPECT_FALSE(ParseDialogTemplate(withMenu));
}

TEST_F(DialogWindowTest, InitialisationArrivesDuringCreationWithItsParameter) {
  const std::vector<uint8_t> bytes = BuildDialogTemplate(ThreeItems());
  const WindowHandle dialog = CreateDialogIndirectParam(bytes, WindowHandle::None, &RecordingDialogProc, 1234);
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(Seen().initParam, 1234);
  EXPECT_TRUE(Seen().windowExistedAtInit);
  // Item 11 is the first visible, enabled WS_TABSTOP item, so it is the candidate passed in
  // wParam.
  EXPECT_EQ(Seen().initFocusCandidate, GetDlgItem(dialog, 11));
  EXPECT_EQ(GetWindowText(dialog), u"Settings");
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 13)), u"last");
  Rect rect;
  GetWindowRect(dialog, rect);
  // A 300 by 200 window whose centre is (960, 520), so the work area is centred on that point.
  EXPECT_EQ(rect, (Rect{810, 420, 1110, 620})) << "centred in the work area";
  EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";

  std::vector<uint8_t> broken = bytes;
  // Thirty bytes is shorter than the 36-byte header, so creation fails before any window is made.
  broken.resize(30);
  EXPECT_TRUE(IsNone(CreateDialogIndirectParam(broken, WindowHandle::None, &RecordingDialogProc, 0)));
  EXPECT_EQ(LastError(), kErrorInvalidTemplate);
}

TEST_F(DialogWindowTest, EnterEscapeAndTabInDialogMessages) {
  const std::vector<uint8_t> bytes = BuildDialogTemplate(ThreeItems());
  const WindowHandle dialog = CreateDialogIndirectParam(bytes, WindowHandle::None, &RecordingDialogProc, 0);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, 11));
  std::vector<WindowHandle> focusAfterTab;
  // Focus starts on item 11: Enter should yield IDOK, Escape IDCANCEL, then each later step first
  // records the focus the previous Tab left.
  session_.Backend().Step(0, [] { HeadlessBackend::KeyPress(VK_RETURN); });
  session_.Backend().Step(0, [] { HeadlessBackend::KeyPress(VK_ESCAPE); });
  session_.Backend().Step(0, [] { HeadlessBackend::KeyPress(VK_TAB); });
  // After the first Tab the focus should be item 13, since 12 is not a tab stop.
  session_.Backend().Step(0, [&] {
    focusAfterTab.push_back(GetFocus());
    HeadlessBackend::KeyPress(VK_TAB);
  });
  // After the second Tab the focus wraps from the last tab stop back to item 11; Shift is held
  // around the next Tab to move backwards.
  session_.Backend().Step(0, [&] {
    focusAfterTab.push_back(GetFocus());
    InjectKey(VK_SHIFT, true);
    HeadlessBackend::KeyPress(VK_TAB);
    InjectKey(VK_SHIFT, false);
  });
  // Shift+Tab from item 11 wraps back to item 13; the quit message then ends the loop below.
  session_.Backend().Step(0, [&] {
    focusAfterTab.push_back(GetFocus());
    PostQuitMessage(0);
  });
  Message message;
  // Messages IsDialogMessage consumes are not dispatched again.
  while (GetMessage(message) > 0) {
    if (!IsDialogMessage(dialog, message)) DispatchMessage(message);
  }
  EXPECT_EQ(Seen().commands, (std::vector<uintptr_t>{IDOK, IDCANCEL}));
  EXPECT_EQ(focusAfterTab, (std::vector<WindowHandle>{GetDlgItem(dialog, 13), GetDlgItem(dialog, 11),
                                                      GetDlgItem(dialog, 13)}));
}

TEST_F(DialogWindowTest, EndDialogKeepsTheResultAndHidesTheWindow) {
  const std::vector<uint8_t> bytes = BuildDialogTemplate(ThreeItems());
  const WindowHandle dialog = CreateDialogIndirectParam(bytes, WindowHandle::None, &RecordingDialogProc, 0);
  ShowWindow(dialog, SW_SHOW);
  intptr_t result = 0;
  // Before EndDialog the dialog reports no result.
  EXPECT_FALSE(IsDialogEnded(dialog, &result));
  EXPECT_TRUE(EndDialog(dialog, 2));
  EXPECT_TRUE(IsDialogEnded(dialog, &result));
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(IsWindowVisible(dialog));
}

TEST_F(DialogWindowTest, ClosingIsLeftToTheDialogProcedure) {
  const std::vector<uint8_t> bytes = BuildDialogTemplate(ThreeItems());
  const WindowHandle dialog = CreateDialogIndirectParam(bytes, WindowHandle::None, &RecordingDialogProc, 0);
  // The recording procedure returns 0 for WM_CLOSE and does nothing else.
  SendMessage(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(dialog)) << "a dialog procedure that ignores WM_CLOSE keeps the dialog open";
}

}  // namespace
}  // namespace vl::ui
