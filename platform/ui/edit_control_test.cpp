/*
 * Runs an edit box inside a headless host window and checks its text, selection, clipboard,
 * notifications, mouse handling, dialog keys and caret blink. RunCase is the shared driver: it
 * builds a host and an edit box from an EditCase, scripts each Input as one backend step, and
 * pumps messages through IsDialogMessage until a final step posts quit. It then reads the results
 * back into an Outcome. HostProc counts EN_CHANGE and IDOK commands in two globals, which RunCase
 * resets before the inputs run. The mouse, dialog-code and blink tests build their own windows and
 * scripts.
 */
#include "platform/ui/edit_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/dialog_window.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/ui_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// Bit flags for Input::modifiers; RunCase turns each set bit into a held Shift or Ctrl key around
// the key press.
constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;

// One input: a key with modifiers, or typed text.
struct Input {
  // Zero when the input is typed text; RunCase checks the text first and skips the key entirely.
  uint32_t key = 0;
  uint32_t modifiers = 0;
  std::u16string typed;
};

Input Key(uint32_t key, uint32_t modifiers = 0) { return Input{key, modifiers, {}}; }
Input Typed(std::u16string text) { return Input{0, 0, std::move(text)}; }

// Several styles include ES_WANTRETURN, but only a box that also has ES_MULTILINE breaks the line
// on Enter; the single-line and password cases expect IDOK instead.
constexpr uint32_t kSingle = ES_WANTRETURN | ES_AUTOHSCROLL;
constexpr uint32_t kMulti = ES_WANTRETURN | ES_MULTILINE;
constexpr uint32_t kPassword = ES_WANTRETURN | ES_AUTOHSCROLL | ES_PASSWORD;
constexpr uint32_t kMultiNoReturn = ES_MULTILINE;

// Start and end may be -1, which EM_SETSEL reads as "no selection" or "end of the text"; the
// expected ones are what EM_GETSEL reports afterwards.
struct EditCase {
  const char* name;
  uint32_t style;
  std::u16string text;
  int selectionStart;
  int selectionEnd;
  std::vector<Input> inputs;
  std::u16string expectedText;
  uint32_t expectedStart;
  uint32_t expectedEnd;
  std::u16string clipboardBefore;
  std::u16string expectedClipboard;
  bool expectOk;  // the dialog got IDOK
};

struct Outcome {
  std::u16string text;
  uint32_t start = 0;
  uint32_t end = 0;
  std::u16string clipboard;
  bool okSent = false;
  int changes = 0;
};

// Globals because HostProc is a plain window procedure with no state of its own; RunCase resets
// them after setup.
int changeNotices = 0;
bool okCommand = false;

intptr_t HostProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_COMMAND && HighWord(wParam) == EN_CHANGE) ++changeNotices;
  // Reached through IsDialogMessage, which turns an Enter the box does not want into the dialog's
  // IDOK command.
  if (message == WM_COMMAND && LowWord(wParam) == IDOK) okCommand = true;
  return DefWindowProc(window, message, wParam, lParam);
}

Outcome RunCase(const EditCase& c) {
  HeadlessSession session;
  HeadlessBackend& backend = session.Backend();
  // Turns a backend stall into a test failure instead of a silent early end of the message loop.
  backend.SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  RegisterWindowClass(WindowClass{u"EditHost", &HostProc, 0});
  const WindowHandle host =
      CreateWindowEx(0, u"EditHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, WindowHandle::None, 0, nullptr);
  const WindowHandle edit = CreateWindowEx(WS_EX_CLIENTEDGE, kEditClassName, c.text,
                                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 10, 10, 300, 80, host, 7,
                                           nullptr);
  SetFocus(edit);
  // A -1 start becomes all bits set through the cast. For example, the password cases pass 0 and
  // -1, which selects all six characters of "secret".
  SendMessage(edit, EM_SETSEL, static_cast<uintptr_t>(c.selectionStart), c.selectionEnd);
  CurrentClipboard().SetText(c.clipboardBefore);
  // Reset after the box is made and its selection set, so only the scripted inputs are counted.
  changeNotices = 0;
  okCommand = false;
  for (const Input& input : c.inputs) {
    // Each step has no delay and runs the next time the loop waits, so the inputs are handled one
    // after another in order.
    backend.Step(0, [input] {
      if (!input.typed.empty()) {
        InjectText(input.typed);
        return;
      }
      // Modifiers go down before the key and come up after it, in reverse order, so the box sees
      // them held during the key down.
      if (input.modifiers & kShift) InjectKey(VK_SHIFT, true);
      if (input.modifiers & kCtrl) InjectKey(VK_CONTROL, true);
      HeadlessBackend::KeyPress(input.key);
      if (input.modifiers & kCtrl) InjectKey(VK_CONTROL, false);
      if (input.modifiers & kShift) InjectKey(VK_SHIFT, false);
    });
  }
  // Queued after all the inputs, so the loop ends only once every input has been handled.
  backend.Step(0, [] { PostQuitMessage(0); });
  Message message;
  while (GetMessage(message) > 0) {
    // Without IsDialogMessage, Enter would never reach the host as IDOK and the "goes to the
    // dialog" cases could not pass.
    if (!IsDialogMessage(host, message)) DispatchMessage(message);
  }
  Outcome outcome;
  outcome.text = GetWindowText(edit);
  // EM_GETSEL writes both ends through pointers into the uint32_t fields.
  SendMessage(edit, EM_GETSEL, reinterpret_cast<uintptr_t>(&outcome.start), reinterpret_cast<intptr_t>(&outcome.end));
  outcome.clipboard = CurrentClipboard().GetText().value_or(u"");
  outcome.okSent = okCommand;
  outcome.changes = changeNotices;
  DestroyWindow(host);
  return outcome;
}

TEST(EditControlTest, KeysEditTheTextAndTheSelection) {
  const EditCase cases[] = {
      {"typing replaces the selection", kSingle, u"hello", 1, 4, {Typed(u"EY")}, u"hEYo", 3, 3, u"", u"", false},
      {"typing at the end", kSingle, u"ab", 2, 2, {Typed(u"cd")}, u"abcd", 4, 4, u"", u"", false},
      {"backspace at the start does nothing", kSingle, u"ab", 0, 0, {Key(VK_BACK)}, u"ab", 0, 0, u"", u"", false},
      {"backspace removes the character before", kSingle, u"abc", 2, 2, {Key(VK_BACK)}, u"ac", 1, 1, u"", u"", false},
      {"delete removes the selection", kSingle, u"abcdef", 1, 3, {Key(VK_DELETE)}, u"adef", 1, 1, u"", u"", false},
      {"delete at the end does nothing", kSingle, u"ab", 2, 2, {Key(VK_DELETE)}, u"ab", 2, 2, u"", u"", false},
      {"left collapses a selection to its start", kSingle, u"abcd", 1, 3, {Key(VK_LEFT)}, u"abcd", 1, 1, u"", u"",
       false},
      {"shift+right extends", kSingle, u"abcd", 1, 1, {Key(VK_RIGHT, kShift), Key(VK_RIGHT, kShift)}, u"abcd", 1, 3,
       u"", u"", false},
      {"shift+home selects back to the start", kSingle, u"abcd", 3, 3, {Key(VK_HOME, kShift)}, u"abcd", 0, 3, u"", u"",
       false},
      {"ctrl+right jumps a word", kSingle, u"one two", 0, 0, {Key(VK_RIGHT, kCtrl)}, u"one two", 4, 4, u"", u"",
       false},
      {"ctrl+a selects all", kSingle, u"abcd", 2, 2, {Key('A', kCtrl)}, u"abcd", 0, 4, u"", u"", false},
      {"ctrl+c copies", kSingle, u"abcd", 1, 3, {Key('C', kCtrl)}, u"abcd", 1, 3, u"old", u"bc", false},
      {"ctrl+x cuts", kSingle, u"abcd", 1, 3, {Key('X', kCtrl)}, u"ad", 1, 1, u"old", u"bc", false},
      {"ctrl+v pastes", kSingle, u"abcd", 1, 3, {Key('V', kCtrl)}, u"aXYd", 3, 3, u"XY", u"XY", false},
      {"a single-line paste keeps the first line", kSingle, u"", 0, 0, {Key('V', kCtrl)}, u"one", 3, 3,
       u"one\r\ntwo", u"one\r\ntwo", false},
      {"a password box does not copy", kPassword, u"secret", 0, -1, {Key('C', kCtrl)}, u"secret", 0, 6, u"old",
       u"old", false},
      {"a password box does not cut", kPassword, u"secret", 0, -1, {Key('X', kCtrl)}, u"secret", 0, 6, u"old", u"old",
       false},
      {"a password box takes a paste", kPassword, u"", 0, 0, {Key('V', kCtrl)}, u"pw", 2, 2, u"pw", u"pw", false},
      {"enter in a single-line box goes to the dialog", kSingle, u"ab", 2, 2, {Key(VK_RETURN)}, u"ab", 2, 2, u"", u"",
       true},
      {"enter in a password box goes to the dialog", kPassword, u"ab", 2, 2, {Key(VK_RETURN)}, u"ab", 2, 2, u"", u"",
       true},
      {"enter in a multi-line box with want-return breaks the line", kMulti, u"ab", 1, 1, {Key(VK_RETURN)},
       u"a\nb", 2, 2, u"", u"", false},
      {"enter in a multi-line box without want-return goes to the dialog", kMultiNoReturn, u"ab", 1, 1,
       {Key(VK_RETURN)}, u"ab", 1, 1, u"", u"", true},
      {"ctrl+enter in a multi-line box without want-return breaks the line", kMultiNoReturn, u"ab", 1, 1,
       {Key(VK_RETURN, kCtrl)}, u"a\nb", 2, 2, u"", u"", false},
      {"down moves to the next line", kMulti, u"abc\ndef", 1, 1, {Key(VK_DOWN)}, u"abc\ndef", 5, 5, u"", u"", false},
      {"up on the first line goes to the start", kMulti, u"abc\ndef", 2, 2, {Key(VK_UP)}, u"abc\ndef", 0, 0, u"", u"",
       false},
      {"end stops at the line's end", kMulti, u"abc\ndef", 1, 1, {Key(VK_END)}, u"abc\ndef", 3, 3, u"", u"", false},
      {"a control character typed is ignored", kSingle, u"ab", 2, 2, {Typed(u"\t\x1b")}, u"ab", 2, 2, u"", u"",
       false},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunCase(c);
    EXPECT_EQ(outcome.text, c.expectedText);
    EXPECT_EQ(outcome.start, c.expectedStart);
    EXPECT_EQ(outcome.end, c.expectedEnd);
    EXPECT_EQ(outcome.clipboard, c.expectedClipboard);
    EXPECT_EQ(outcome.okSent, c.expectOk);
  }
}

// One notice per typed character: "ab" gives two, VK_LEFT moves the caret between the letters, and
// backspace removes "a", leaving "b".
TEST(EditControlTest, EveryChangeOfTheTextIsNotified) {
  const EditCase typed{"", kSingle, u"", 0, 0, {Typed(u"ab"), Key(VK_LEFT), Key(VK_BACK)}, u"b", 0, 0, u"", u"",
                       false};
  // Two characters and one deletion; the caret move changes nothing.
  EXPECT_EQ(RunCase(typed).changes, 3);
}

TEST(EditControlTest, TheMouseSetsTheCaretAndDragSelects) {
  HeadlessSession session;
  HeadlessBackend& backend = session.Backend();
  backend.SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  RegisterWindowClass(WindowClass{u"EditHost", &HostProc, 0});
  const WindowHandle host =
      CreateWindowEx(0, u"EditHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, WindowHandle::None, 0, nullptr);
  const WindowHandle edit = CreateWindowEx(0, kEditClassName, u"one two three", WS_CHILD | WS_VISIBLE | kSingle, 10,
                                           10, 300, 24, host, 7, nullptr);
  uint32_t afterClick[2] = {99, 99};
  uint32_t afterDrag[2] = {99, 99};
  uint32_t afterDouble[2] = {99, 99};
  // Client x = 1 lies before the first character, so the caret goes to 0.
  backend.Step(0, [&] { HeadlessBackend::Click(edit, Point{1, 12}); });
  // Far enough apart that the next press is not a double click.
  backend.Step(600, [&] {
    SendMessage(edit, EM_GETSEL, reinterpret_cast<uintptr_t>(&afterClick[0]),
                reinterpret_cast<intptr_t>(&afterClick[1]));
    HeadlessBackend::Press(edit, Point{1, 12});
    // x = 299 is past the end of "one two three", so the drag selects all 13 characters.
    HeadlessBackend::MoveTo(edit, Point{299, 12});
    HeadlessBackend::Release(edit, Point{299, 12});
  });
  backend.Step(600, [&] {
    SendMessage(edit, EM_GETSEL, reinterpret_cast<uintptr_t>(&afterDrag[0]), reinterpret_cast<intptr_t>(&afterDrag[1]));
    // Both clicks of DoubleClick happen in the same step, with no virtual time between them.
    HeadlessBackend::DoubleClick(edit, Point{1, 12});
  });
  backend.Step(0, [&] {
    SendMessage(edit, EM_GETSEL, reinterpret_cast<uintptr_t>(&afterDouble[0]),
                reinterpret_cast<intptr_t>(&afterDouble[1]));
    PostQuitMessage(0);
  });
  // Each probe reads EM_GETSEL in the step after the gesture, once the box has handled that
  // gesture's messages.
  testing::RunMessageLoop();
  EXPECT_EQ(GetFocus(), edit) << "a click focuses the box";
  EXPECT_EQ(afterClick[0], 0u);
  EXPECT_EQ(afterClick[1], 0u);
  EXPECT_EQ(afterDrag[0], 0u);
  EXPECT_EQ(afterDrag[1], 13u) << "dragging past the end selects everything";
  EXPECT_EQ(afterDouble[0], 0u);
  EXPECT_EQ(afterDouble[1], 3u) << "a double click selects the word";
  EXPECT_TRUE(IsNone(GetCapture()));
  DestroyWindow(host);
}

TEST(EditControlTest, TabAndEscapeAlwaysGoToTheDialog) {
  struct Case {
    uint32_t style;
    uint32_t key;
  };
  for (const Case& c : {Case{kSingle, VK_TAB}, Case{kMulti, VK_TAB}, Case{kMulti, VK_ESCAPE}, Case{kPassword, VK_ESCAPE}}) {
    HeadlessSession session;
    RegisterWindowClass(WindowClass{u"EditHost", &HostProc, 0});
    const WindowHandle host =
        CreateWindowEx(0, u"EditHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, WindowHandle::None, 0, nullptr);
    const WindowHandle edit =
        CreateWindowEx(0, kEditClassName, u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 300, 24, host, 7, nullptr);
    Message message;
    message.window = edit;
    message.message = WM_KEYDOWN;
    message.wParam = c.key;
    // The message is passed the way a dialog's IsDialogMessage passes it, so the box can decide
    // per key.
    const intptr_t code = SendMessage(edit, WM_GETDLGCODE, c.key, reinterpret_cast<intptr_t>(&message));
    EXPECT_FALSE(code & (DLGC_WANTALLKEYS | DLGC_WANTTAB));
    // The box must still take typed characters, while Tab and Escape are left to the dialog.
    EXPECT_TRUE(code & DLGC_WANTCHARS);
    DestroyWindow(host);
  }
}

// Black pixels of an empty box are its caret.
bool CaretDrawn(WindowHandle edit) {
  // Paints any pending update first, so the capture shows the caret's current state.
  UpdateWindow(edit);
  const vl::gfx::Surface shot = CaptureWindow(edit);
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      // Colours are 0x00BBGGRR, so the mask drops the top byte and keeps only the colour.
      if ((shot.PixelAt(x, y) & 0x00FFFFFFu) == 0) return true;
    }
  }
  return false;
}

TEST(EditControlTest, TheFocusedCaretBlinksAndShowsAgainOnInput) {
  HeadlessSession session;
  HeadlessBackend& backend = session.Backend();
  backend.SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  RegisterWindowClass(WindowClass{u"EditHost", &HostProc, 0});
  const WindowHandle host =
      CreateWindowEx(0, u"EditHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, WindowHandle::None, 0, nullptr);
  const WindowHandle edit = CreateWindowEx(WS_EX_CLIENTEDGE, kEditClassName, u"", WS_CHILD | WS_VISIBLE | kSingle,
                                           10, 10, 300, 24, host, 7, nullptr);
  const WindowHandle other = CreateWindowEx(WS_EX_CLIENTEDGE, kEditClassName, u"", WS_CHILD | WS_VISIBLE | kSingle,
                                            10, 50, 300, 24, host, 8, nullptr);
  SetFocus(edit);
  // (time after the focus came, caret expected) in order; the key at 1855 restarts the period.
  struct Sample {
    int64_t at;
    bool shown;
  };
  // The period is 530 ms, starting shown at focus: shown 0–530, hidden 530–1060, shown 1060–1590,
  // hidden 1590–2120. After the key at 1855 the cycle restarts: shown 1855–2385, hidden 2385–2915,
  // shown again from 2915.
  const Sample samples[] = {{265, true}, {795, false}, {1325, true}, {1800, false}, {1856, true},
                            {2200, true}, {2500, false}, {2950, true}};
  std::vector<bool> seen;
  int64_t previous = 0;
  for (const Sample& sample : samples) {
    if (sample.at == 1856) {
      // Step delays count from the previous step, so this key lands 55 ms after the 1800 sample,
      // and the next sample 1 ms after the key.
      backend.Step(1855 - previous, [] { HeadlessBackend::KeyPress(VK_RIGHT); });
      previous = 1855;
    }
    backend.Step(sample.at - previous, [&seen, edit] { seen.push_back(CaretDrawn(edit)); });
    previous = sample.at;
  }
  bool timerWhileUnfocused = true;
  bool otherBlinks = false;
  backend.Step(0, [&] {
    SetFocus(other);
    // Only the newly focused box's timer may be left: one due at most one period away.
    const auto due = MessageQueue::Current().NextTimerDue();
    // The earliest timer has to exist and fall within one period; a later one would not be the new
    // box's blink.
    timerWhileUnfocused = due.has_value() && *due > backend.Clock().MonotonicMilliseconds() + 530;
    otherBlinks = due.has_value();
  });
  backend.Step(0, [&] {
    SetFocus(WindowHandle::None);
    // With no box focused, any pending timer at all counts as a blink timer left running.
    timerWhileUnfocused = timerWhileUnfocused || MessageQueue::Current().NextTimerDue().has_value();
    PostQuitMessage(0);
  });
  Message message;
  while (GetMessage(message) > 0) DispatchMessage(message);
  ASSERT_EQ(seen.size(), std::size(samples));
  for (size_t index = 0; index < seen.size(); ++index) {
    EXPECT_EQ(seen[index], samples[index].shown) << "at " << samples[index].at << " ms";
  }
  EXPECT_TRUE(otherBlinks);
  EXPECT_FALSE(timerWhileUnfocused) << "no blink timer runs for a box without the focus";
  // After losing focus the box must draw no caret at all.
  EXPECT_FALSE(CaretDrawn(edit));
  DestroyWindow(host);
}

}  // namespace
}  // namespace vl::ui
