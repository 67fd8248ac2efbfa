/*
 * Tests the window script reader and queuer through the headless backend: one test queues a mixed
 * script and replays it by pumping messages until a quit step, recording which inputs reach the
 * active window and at what virtual time; the other feeds scripts that fail on one line and checks
 * that QueueWindowScript queues nothing and that CheckWindowScript gives the same error text.
 */
#include "platform/ui/window_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_messages.h"

namespace vl::ui {
namespace {

using testing::Log;

TEST(WindowScriptTest, StepsReachTheActiveWindowAtTheirTimes) {
  HeadlessSession session;
  // A stall means the backend has nothing left to run while GetMessage still waits, so it fails
  // the test instead of hanging it.
  session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  testing::RegisterRecorderClasses();
  Log().clear();
  const WindowHandle window = CreateWindowEx(0, u"Recorder", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                             WindowHandle::None, 0, nullptr);
  SetActiveWindow(window);
  std::string error;
  // Waits add up from step to step: the click at 10, escape at 15, the indented "5 key a" at 20
  // (its leading blank is stripped), "+" at 20 too after a wait of 0, and the typed text at 27.
  ASSERT_TRUE(QueueWindowScript(session.Backend(),
                                "# a comment, then an empty line\n\n10 click 30 40\r\n5 key escape\n 5 key a\n"
                                "0 key +\n7 type h\xC3\xA9\n",
                                error))
      << error;
  const int64_t start = MessageQueue::Current().Now();
  // Each input as a number (a character 0x10000 + its code, else the message << 8 | the low byte of wParam) and
  // when it came.
  std::vector<std::pair<uint32_t, int64_t>> seen;
  // Queued after the script's steps and 1 ms after the last of them, so the loop below ends at 28
  // once every input has arrived.
  session.Backend().Step(1, [] { PostQuitMessage(0); });
  Message message;
  while (GetMessage(message) > 0) {
    const uint32_t low = static_cast<uint32_t>(message.wParam & 0xFF);
    if (message.message == WM_LBUTTONDOWN || message.message == WM_KEYDOWN || message.message == WM_CHAR) {
      seen.emplace_back(message.message == WM_CHAR ? 0x10000 + static_cast<uint32_t>(message.wParam)
                                                   : (message.message << 8) | low,
                        MessageQueue::Current().Now() - start);
    }
    DispatchMessage(message);
  }
  // A letter key gives a WM_KEYDOWN with its upper-case key and then a WM_CHAR with the character
  // itself; "+" gives only a WM_CHAR; the UTF-8 "é" arrives as a single character 0xE9.
  const std::vector<std::pair<uint32_t, int64_t>> expected = {
      {(WM_LBUTTONDOWN << 8) | MK_LBUTTON, 10}, {(WM_KEYDOWN << 8) | VK_ESCAPE, 15}, {(WM_KEYDOWN << 8) | 'A', 20},
      {0x10000 + 'a', 20}, {0x10000 + '+', 20}, {0x10000 + 'h', 27}, {0x10000 + 0xE9, 27}};
  EXPECT_EQ(seen, expected);
  DestroyWindow(window);
}

TEST(WindowScriptTest, ALineThatCannotBeReadQueuesNothing) {
  struct Case {
    std::string_view script;
    const char* error;
  };
  // Scripts that hold a zero byte are given with explicit lengths, since a plain string literal
  // would end at the zero; the comment case shows that a comment line is still checked for foreign
  // bytes before it is skipped.
  const Case cases[] = {
      {"10 key escape\nclick 1 2\n", "window script line 2: the line does not start with the milliseconds to wait"},
      {"-5 key escape\n", "window script line 1: a wait of -5 ms: the milliseconds to wait are 0 or more"},
      {std::string_view("10 key enter\n\x7F" "ELF\x02\x01\0\0", 21),
       "window script line 2: the byte 0x7F at column 1: a window script is text"},
      {std::string_view("# a comment\0 with a zero\n", 25),
       "window script line 1: the byte 0x00 at column 12: a window script is text"},
      {"10 press a\n", "window script line 1: no such action"},
      {"10 key f13\n", "window script line 1: no such key"},
      {"10 click 1\n", "window script line 1: a click needs two whole numbers"},
      {"10 click 1 2 3\n", "window script line 1: a click needs two whole numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HeadlessSession session;
    std::string error;
    EXPECT_FALSE(QueueWindowScript(session.Backend(), c.script, error));
    EXPECT_EQ(error, c.error);
    // Holds even when earlier lines were valid, as in the first case: steps are only handed to the
    // backend once the whole script has been read.
    EXPECT_TRUE(session.Backend().ScriptDone());
    std::string checked;
    EXPECT_FALSE(CheckWindowScript(c.script, checked));
    EXPECT_EQ(checked, error);
  }
}

}  // namespace
}  // namespace vl::ui
