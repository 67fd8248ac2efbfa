/*
 * Tests how CSession loads and saves the last-used file and applies presets, on a TestApplication
 * that records events in log_. The fixture defines the filter parameters, makes the application
 * the session's owner and loads preferences. The built-in presets are added only by the tests that
 * need them.
 */
#include "app/session.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/generic_file.h"
#include "tests/application/application_doubles.h"
#include "app/testing/settings_root.h"

namespace {

using namespace vl::testing;

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    DefineFilterParameters(application_);
    application_.GetSession()->SetOwner(&application_);
    application_.LoadPreferences();
  }
  CSession& Session() { return *application_.GetSession(); }
  int32_t Value(const char (&code)[5]) { return application_.FindParameter(FourCC(code))->GetValue(); }
  // Writes a UTF-16LE last-used file that holds only an ID element and one value element.
  void WriteLastUsed(int64_t id, int32_t threshold) {
    std::u16string document = u"<hwv:ID>" + vl::text::Utf8ToUtf16(std::to_string(id)) + u"</hwv:ID>";
    document += u"<hwv:V_1937012290>" + vl::text::Utf8ToUtf16(std::to_string(threshold)) + u"</hwv:V_1937012290>";
    WriteFileBytes(root_.SettingsFolder() / "LastUsed.xml", Utf16LeBytes(document));
  }
  void AddBuiltIns() {
    CVLApplicationMeta meta(&application_, nullptr);
    meta.DefineBuiltInPresets(u"Generic Presets");
  }

  ScopedSettingsRoot root_;
  // log_ comes before application_ because the application is built from it.
  EventLog log_;
  TestApplication application_{log_};
};

TEST_F(SessionTest, TheSelectorPointsAtTheSavedPresetOrTheFirst) {
  AddBuiltIns();
  struct Case {
    int64_t savedId;
    int64_t expectedSelector;
  };
  // A saved id that names a built-in preset becomes the selector, and an unknown id such as 12345
  // falls back to the first preset's id; either way the value 33 still loads.
  const Case cases[] = {{FourCC("setE"), FourCC("setE")}, {12345, FourCC("setA")}};
  for (const Case& c : cases) {
    WriteLastUsed(c.savedId, 33);
    Session().LoadLastUsed();
    EXPECT_EQ(Value("stvS"), static_cast<int32_t>(c.expectedSelector));
    EXPECT_EQ(Value("stvB"), 33);
  }
  std::filesystem::remove(root_.SettingsFolder() / "LastUsed.xml");
  // With no last-used file, a selector of 7 is still reset to the first preset's id.
  application_.FindParameter(FourCC("stvS"))->SetValue(7);
  Session().LoadLastUsed();
  EXPECT_EQ(Value("stvS"), static_cast<int32_t>(FourCC("setA")));
}

TEST_F(SessionTest, WithoutPresetsOrSelectorTheValuesStillLoad) {
  WriteLastUsed(FourCC("setE"), 21);
  Session().LoadLastUsed();
  EXPECT_EQ(Value("stvB"), 21);
  // Without built-in presets the selector stays 0 even though the file names one.
  EXPECT_EQ(Value("stvS"), 0);

  CApplication bare;
  bare.GetSession()->SetOwner(&bare);
  // A bare application holding only this one parameter still loads its value through the same
  // path.
  bare.AddParameter(*application_.FindParameter(FourCC("stvB")));
  bare.LoadPresets(false);
  bare.GetSession()->LoadLastUsed();
  EXPECT_EQ(bare.FindParameter(FourCC("stvB"))->GetValue(), 21);
}

TEST_F(SessionTest, LastUsedKeepsTheGroupParametersAndTheSelector) {
  application_.FindParameter(FourCC("stvS"))->SetValue(99);
  // Element 2 set to 30 shows up as "2,30" in the rdf sequence of stvB's VM_ element.
  application_.FindParameter(FourCC("stvB"))->SetValueAt(2, 30);
  ASSERT_TRUE(Session().SaveLastUsed());
  std::u16string document;
  CGenericFile file(vl::text::Utf8ToUtf16((root_.SettingsFolder() / "LastUsed.xml").string()));
  ASSERT_TRUE(file.ReadUnicodeText(document));
  auto written = [&](const char (&code)[5]) {
    return document.find(u"<hwv:VM_" + vl::text::Utf8ToUtf16(std::to_string(FourCCDocumentNumber(FourCC(code)))) +
                         u">") != std::u16string::npos;
  };
  EXPECT_NE(document.find(u"<hwv:ID>99</hwv:ID>"), std::u16string::npos);
  EXPECT_TRUE(written("stvS"));
  EXPECT_TRUE(written("stvB"));
  EXPECT_TRUE(written("pdOu"));   // output options go to the last-used file
  EXPECT_FALSE(written("vlMr"));  // kept out of it by its flags
  EXPECT_FALSE(written("cnRn"));  // not a group parameter
  EXPECT_NE(document.find(u"<rdf:_2>2,30</rdf:_2>"), std::u16string::npos);
  EXPECT_EQ(document.find(u"<hwv:VM_2>"), std::u16string::npos);
}

TEST_F(SessionTest, ApplyingPresets) {
  AddBuiltIns();
  // An id that no preset has fails to apply.
  EXPECT_FALSE(Session().ApplyPreset(12345));
  application_.FindParameter(FourCC("st4V"))->SetValue(5);
  ASSERT_TRUE(Session().ApplyPreset(FourCC("setE")));
  EXPECT_EQ(Value("stvB"), 28);
  EXPECT_EQ(Value("stvP"), 20);
  EXPECT_EQ(Value("st4V"), 5);  // a smoothing preset leaves the enhancements alone

  TestApplication withFunction(log_);
  withFunction.AttachFunction(std::make_unique<FakeFunction>(&withFunction, log_));
  CVLApplicationMeta(&withFunction, nullptr).DefineBuiltInPresets(u"Generic Presets");
  // The log is cleared after setup, so the only entry left is the one written by applying setG.
  log_.clear();
  ASSERT_TRUE(withFunction.GetSession()->ApplyPreset(FourCC("setG")));
  EXPECT_EQ(log_, (EventLog{"apply values 9"}));
}

}  // namespace
