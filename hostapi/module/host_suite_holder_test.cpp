/*
 * Tests the suite holders and CScriptedWindows against a fake basic suite. It counts holds per
 * suite name in a map shared by all tests, refuses the name "refused", and offers the window
 * script suite only while windowScript is set.
 */
#include "hostapi/module/host_suite_holder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "hostapi/module/host_error.h"
#include "hostapi/module/scripted_windows.h"
#include "hostapi/window_script_suite.h"

namespace hostapi {
namespace {

// A basic suite with one suite of each kind it is asked for: held counts, a refusal, and the window script.
std::map<std::string, int> held;
const char* windowScript = nullptr;
int32_t GetWindowScript(const char** script) {
  *script = windowScript;
  return 0;
}
WindowScriptSuite windowScriptSuite{&GetWindowScript};
int something = 0;

int32_t AcquireSuite(const char* name, int32_t, const void** suite) {
  if (std::strcmp(name, "refused") == 0) return kHostErrorNoSuite;
  if (std::strcmp(name, kWindowScriptSuite) == 0 && windowScript == nullptr) return kHostErrorNoSuite;
  *suite = std::strcmp(name, kWindowScriptSuite) == 0 ? static_cast<const void*>(&windowScriptSuite) : &something;
  ++held[name];
  return 0;
}
int32_t ReleaseSuite(const char* name, int32_t) {
  --held[name];
  return 0;
}
// Only acquire and release are filled in; the other four members stay null.
SPBasicSuite basic{&AcquireSuite, &ReleaseSuite, nullptr, nullptr, nullptr, nullptr};

TEST(HostSuiteHolderTest, AcquiresOnceAndGivesEverySuiteBack) {
  // The counts are globals, so each test that reads them clears them first.
  held.clear();
  HostSuiteHolder first{"first", 1};
  HostSuiteHolder second{"second", 2};
  EXPECT_EQ(AcquireHostSuite(first, &basic), &something);
  EXPECT_EQ(AcquireHostSuite(first, &basic), &something);
  EXPECT_EQ(AcquireHostSuiteAs<int>(second, &basic), &something);
  // The second acquisition of first returned the held table without calling the fake again.
  EXPECT_EQ(held["first"], 1) << "held once however often it is asked for";
  HostSuiteHolder* const holders[] = {&first, &second};
  ReleaseHostSuites(holders, &basic);
  EXPECT_EQ(held["first"], 0);
  EXPECT_EQ(held["second"], 0);
  EXPECT_EQ(first.suite, nullptr);
  // Both holders are already empty, so no ReleaseSuite call is made and the counts cannot go below
  // zero.
  ReleaseHostSuites(holders, &basic);
  EXPECT_EQ(held["first"], 0) << "nothing held, nothing given back";
}

TEST(HostSuiteHolderTest, FailuresRaiseTheHostsAnswer) {
  HostSuiteHolder refused{"refused", 1};
  try {
    AcquireHostSuite(refused, &basic);
    ADD_FAILURE() << "no error";
  } catch (const CHostError& error) {
    EXPECT_EQ(error.GetCode(), kHostErrorNoSuite);
  }
  // lastError keeps the refusal although the call raised it.
  EXPECT_EQ(refused.lastError, kHostErrorNoSuite);
  EXPECT_EQ(TryAcquireHostSuite(refused, &basic), nullptr);
  HostSuiteHolder any{"any", 1};
  try {
    AcquireHostSuite(any, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const CHostError& error) {
    EXPECT_EQ(error.GetCode(), kHostErrorParm) << "without a basic suite";
  }
}

TEST(ScriptedWindowsTest, OnlyAHostWithAScriptMakesTheWindowsHeadless) {
  held.clear();
  windowScript = nullptr;
  EXPECT_FALSE(CScriptedWindows(&basic).IsScripted());
  windowScript = "10 key escape\n";
  {
    CScriptedWindows scripted(&basic);
    EXPECT_TRUE(scripted.IsScripted());
    EXPECT_TRUE(scripted.GetError().empty());
    // The constructor copies the script and releases the suite before it returns.
    EXPECT_EQ(held[kWindowScriptSuite], 0) << "the suite is given back at once";
  }
  windowScript = "10 press escape\n";
  {
    CScriptedWindows scripted(&basic);
    EXPECT_TRUE(scripted.IsScripted());
    // The session is made before the script is queued, so a script that does not parse still
    // leaves the windows scripted, with the reason kept.
    EXPECT_EQ(scripted.GetError(), "window script line 1: no such action");
  }
  // Resets the global so later tests see a host without a script.
  windowScript = nullptr;
}

}  // namespace
}  // namespace hostapi
