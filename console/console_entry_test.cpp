// The entry and the notifiers against a small fake host in this process: what the host is asked, in order.
#include "console/console_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/console_filters.h"
#include "console/console_notifier.h"
#include "controls/process_module.h"
#include "hostapi/automation.h"
#include "platform/ui/headless_backend.h"

namespace {

// Records each call the entry makes into the fake host as a line of text, and counts each suite's
// acquisitions against its releases. The two flags make the idle notifier's refusal and the
// missing action control suite happen on demand.
struct FakeHost {
  std::vector<std::string> calls;
  std::map<std::string, int> held;  // suite name -> acquisitions not yet released
  bool idleNotifyFails = false;
  bool controlSuiteMissing = false;
  // The bytes C3 A9 are é in UTF-8, so the Do It test sees the entry's conversion in the UTF-16
  // path it checks.
  std::string pluginPath = "/opt/host/Plug-ins/Qu\xC3\xA9.8li";
};
// The fake host's functions are plain function pointers without context, so they reach the current
// test's host through this global, set in SetUp and cleared in TearDown.
FakeHost* fake = nullptr;

// Spells a four-character code high byte first, which is how the expected lines such as "add Idle"
// and "add All " are written.
std::string CodeText(HostCode code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

int32_t AddNotify(SPPluginRef, HostCode event, ActionNotifierProc, void*) {
  fake->calls.push_back("add " + CodeText(event));
  // Only the idle event is refused, and only while idleNotifyFails is set.
  return event == kEventIdle && fake->idleNotifyFails ? kHostBadParameters : 0;
}
int32_t RemoveNotify(SPPluginRef, HostCode event) {
  fake->calls.push_back("remove " + CodeText(event));
  return 0;
}
int32_t StringIDToTypeID(const char* id, HostCode* type) {
  *type = std::strcmp(id, kConsoleEventId) == 0 ? HOST_CODE('Q', 'l', 'C', 'n') : HOST_CODE('?', '?', '?', '?');
  return 0;
}
int32_t Play(ActionDescriptorRef* result, HostCode event, ActionDescriptorRef descriptor, int32_t options) {
  fake->calls.push_back("play " + CodeText(event) + (descriptor ? " with" : " without") + " descriptor " +
                        std::to_string(options));
  *result = nullptr;
  return 0;
}
int32_t GetPluginFileSpecification(SPPluginRef, SPPlatformFileSpecification* file) {
  // DoIt zero-initialises the specification, so copying at most one byte less than the buffer
  // keeps the path terminated.
  std::strncpy(file->path, fake->pluginPath.c_str(), sizeof(file->path) - 1);
  return 0;
}

ActionControlSuite controlSuite{&Play, nullptr, &StringIDToTypeID, nullptr, &AddNotify, &RemoveNotify};
SPPluginsSuite pluginsSuite{&GetPluginFileSpecification};

int32_t AcquireSuite(const char* name, int32_t, const void** suite) {
  *suite = nullptr;
  // With controlSuiteMissing the action control suite is refused with kHostErrorNoSuite, and the
  // startup test expects that to end the call with 'Parm'.
  if (std::strcmp(name, kActionControlSuite) == 0 && !fake->controlSuiteMissing) *suite = &controlSuite;
  if (std::strcmp(name, kSPPluginsSuite) == 0) *suite = &pluginsSuite;
  if (!*suite) return kHostErrorNoSuite;
  // Only successful acquisitions are counted, so NothingHeld holds only when every one of them is
  // matched by a release.
  ++fake->held[name];
  return 0;
}
int32_t ReleaseSuite(const char* name, int32_t) {
  --fake->held[name];
  return 0;
}
uint8_t IsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

SPBasicSuite basicSuite{&AcquireSuite, &ReleaseSuite, &IsEqual, nullptr, nullptr, nullptr};

class ConsoleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = &host_; }
  void TearDown() override {
    // Every test ends with a shutdown, so notifiers registered by one test are removed and all
    // suites go back before the next test starts.
    Call(kCallerInterface, kSelectorShutdown);
    fake = nullptr;
  }
  // The entry reads its header through the same pointer, so the Do It message also serves
  // interface selectors. The default silent play never opens the dialog.
  int32_t Call(const char* caller, const char* selector, int32_t playInfo = kPlayOptionSilent) {
    AutomationActionParameters parameters{playInfo, 0, nullptr};
    AutomationDoItMessage message{};
    message.d.checkWord = kAutomationCheckWord;
    message.d.basic = &basicSuite;
    message.actionParameters = &parameters;
    return RunConsoleEntry(caller, selector, &message);
  }
  bool NothingHeld() const {
    for (const auto& [name, count] : host_.held) {
      if (count != 0) return false;
    }
    return true;
  }

  // The headless session collects the about box as a message box, which the Do It test inspects.
  vl::ui::HeadlessSession session_;
  FakeHost host_;
};

TEST_F(ConsoleEntryTest, StartupRegistersTheNotifiersOnceAndShutdownRemovesThem) {
  EXPECT_EQ(Call(kCallerInterface, kSelectorStartup), 0);
  // The second startup adds nothing, so the registration remembers that it has already succeeded.
  EXPECT_EQ(Call(kCallerInterface, kSelectorStartup), 0);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"add Idle", "add All "}));
  EXPECT_EQ(Call(kCallerInterface, kSelectorShutdown), 0);
  // Shutdown removes the notifiers in the reverse order of adding them.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"add Idle", "add All ", "remove All ", "remove Idle"}));
  EXPECT_TRUE(NothingHeld()) << "every suite given back";
  // Without a start there is nothing to remove; the suites still go back.
  host_.calls.clear();
  EXPECT_EQ(Call(kCallerInterface, kSelectorShutdown), 0);
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(NothingHeld());
}

TEST_F(ConsoleEntryTest, WhenTheIdleNotifierIsRefusedNeitherIsAdded) {
  host_.idleNotifyFails = true;
  EXPECT_EQ(Call(kCallerInterface, kSelectorStartup), 0);
  // The refused idle notifier stops registration before the All notifier is added, and a later
  // startup tries again.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"add Idle"}));
  host_.idleNotifyFails = false;
  EXPECT_EQ(Call(kCallerInterface, kSelectorStartup), 0) << "a later start tries again";
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"add Idle", "add Idle", "add All "}));
}

TEST_F(ConsoleEntryTest, HostErrorsEndTheCallWithParm) {
  host_.controlSuiteMissing = true;
  EXPECT_EQ(Call(kCallerInterface, kSelectorStartup), kHostErrorParm);
  EXPECT_EQ(RunConsoleEntry(kCallerInterface, kSelectorStartup, nullptr), kHostErrorParm);
  AutomationMessageHeader noBasicSuite{kAutomationCheckWord, nullptr, nullptr, nullptr};
  // The header alone, with no basic suite, matches no caller, so the call does nothing and still
  // returns 0.
  EXPECT_EQ(RunConsoleEntry(kCallerActions, kSelectorDoIt, &noBasicSuite), 0) << "no caller matches: nothing to do";
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(ConsoleEntryTest, DoItLearnsTheModulesFileAndShowsNoDialogWhenSilent) {
  EXPECT_EQ(Call(kCallerActions, kSelectorDoIt, kPlayOptionSilent), 0);
  EXPECT_EQ(GetModuleFilePath(), u"/opt/host/Plug-ins/Qu\u00E9.8li");
  EXPECT_TRUE(session_.Backend().MessageBoxes().empty());
  EXPECT_EQ(Call(kCallerInterface, kSelectorAbout), 0);
  ASSERT_EQ(session_.Backend().MessageBoxes().size(), 1u);
  EXPECT_EQ(session_.Backend().MessageBoxes()[0].title, u"Quillmoren Plugin Console");
  EXPECT_EQ(session_.Backend().MessageBoxes()[0].text.substr(0, 31), u"Quillmoren Plug-in Console v1.8");
}

// The idle count lives as long as the module: this is the one test that sends idle notifications.
TEST_F(ConsoleEntryTest, TheFirstIdlePlaysTheConsolesEventAndTheSixthRemovesTheIdleNotifier) {
  Call(kCallerInterface, kSelectorStartup);
  host_.calls.clear();
  // Eight idles: the first plays the console's event without a descriptor, the sixth removes the
  // idle notifier, and the later ones record nothing more.
  for (int idle = 1; idle <= 8; ++idle) {
    ConsoleNotifier(kEventIdle, nullptr, 0, nullptr);
    if (idle == 1) {
      EXPECT_EQ(host_.calls, (std::vector<std::string>{"play QlCn without descriptor 2"}));
    } else if (idle == 5) {
      EXPECT_EQ(host_.calls.size(), 1u) << "nothing until the sixth";
    } else if (idle == 6) {
      EXPECT_EQ(host_.calls.back(), "remove Idle");
    }
  }
  // Across all eight idles only the play and the removal were recorded.
  EXPECT_EQ(host_.calls.size(), 2u);
  Call(kCallerInterface, kSelectorShutdown);
  // Shutdown removes only the All notifier, since the idle notifier was already removed.
  EXPECT_EQ(host_.calls.back(), "remove All ") << "the idle notifier is gone already";
}

}  // namespace
