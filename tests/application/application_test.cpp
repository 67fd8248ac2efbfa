/*
 * Tests a whole CApplication run against doubles that all log into one EventLog. A run attaches
 * the function, shows the window, renders, and writes the status, last-used and preferences files
 * under a temporary settings root. ApplicationRunTest builds a TestApplication with a FakeFunction
 * on construction and keeps FakeServices installed for its lifetime. Tests play the user's actions
 * through onModal, read files back from disk, and check which events happen and in what order;
 * Destroy captures what the destructor deletes, to test ownership. Other tests cover an
 * application with no function or no uploader, and the neutral defaults of the image provider and
 * memory allocator.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "app/preference_table.h"
#include "app/testing/settings_root.h"
#include "app/values/testing/value_table_golden.h"
#include "image/image_tile.h"
#include "retouch/table/filter_parameter_table.h"
#include "tests/application/application_doubles.h"

namespace {

using namespace vl::testing;

std::string StatusFile(const ScopedSettingsRoot& root) {
  // The end status file lives in its own settings tree, apart from SettingsFolder(), as the
  // first-run listing shows. The raw bytes are compared with UTF-16LE text below.
  return ReadFileBytes(root.Folder("Velorette", "3.0", "Settings") / "plugin_end.status");
}

bool Contains(const EventLog& log, const std::string& event) {
  return std::find(log.begin(), log.end(), event) != log.end();
}

// Position of an event in the log; the log's size when it is missing.
size_t IndexOf(const EventLog& log, const std::string& event) {
  // Because a missing event maps to the size, EXPECT_LT(IndexOf(a), IndexOf(b)) fails when a is
  // missing and passes when only b is missing.
  return static_cast<size_t>(std::find(log.begin(), log.end(), event) - log.begin());
}

class ApplicationRunTest : public ::testing::Test {
 protected:
  ApplicationRunTest() { Attach(); }
  // Runs in the destructor body, before any member is destroyed, so log_ and services_ are still
  // alive for the application's destructor; after Destroy the pointer is null and nothing is
  // deleted.
  ~ApplicationRunTest() override { delete application_; }

  void Attach() {
    application_ = new TestApplication(log_);
    auto function = std::make_unique<FakeFunction>(application_, log_);
    // A raw pointer kept for scripting. The application owns the function after the move, so
    // function_ dangles once the application is deleted, until the next Attach.
    function_ = function.get();
    application_->AttachFunction(std::move(function));
  }
  // Deletes the application and starts the log afresh for what its destructor does.
  EventLog Destroy() {
    // Cleared first so the returned copy holds only destructor events; application_ is nulled so
    // the fixture's destructor does not delete it again.
    log_.clear();
    delete application_;
    application_ = nullptr;
    return log_;
  }
  // A settings tree in which the one-time import already ran, with data collection as given.
  void WritePreferences(int dataCollection, int windowMaximized = 0) {
    // This must be written before Run or LoadPreferences reads the file.
    std::u16string document = u"<hwv:V_1886538093>1</hwv:V_1886538093><hwv:V_1886536803>";
    document += vl::text::Utf8ToUtf16(std::to_string(dataCollection)) + u"</hwv:V_1886536803>";
    document += u"<hwv:V_1886541690>" + vl::text::Utf8ToUtf16(std::to_string(windowMaximized)) + u"</hwv:V_1886541690>";
    WriteFileBytes(root_.SettingsFolder() / "Preferences.xml", Utf16LeBytes(document));
  }
  std::string PreferencesBytes() { return ReadFileBytes(root_.SettingsFolder() / "Preferences.xml"); }
  bool LastUsedExists() { return std::filesystem::exists(root_.SettingsFolder() / "LastUsed.xml"); }

  ScopedSettingsRoot root_;
  EventLog log_;
  // Installed as the global services from fixture construction until after application_ is
  // deleted.
  FakeServices services_{log_};
  TestApplication* application_ = nullptr;
  FakeFunction* function_ = nullptr;
};

TEST_F(ApplicationRunTest, AttachingCreatesTheEngineBeforeTheParameters) {
  EXPECT_NE(application_->GetMemoryAllocator(), nullptr);
  EXPECT_NE(application_->GetDataProvider(), nullptr);
  EXPECT_NE(application_->GetImageFilter(), nullptr);
  EXPECT_NE(application_->GetUsageUploader(), nullptr);
  // The whole tables: the filter's parameters and the preferences.
  EXPECT_EQ(DefinitionLines(*application_->GetSession()->GetParameters()), DefinitionLines(FilterParameterDefaults()));
  CApplication preferencesOnly;
  DefinePreferenceTable(*preferencesOnly.GetPreferences());
  EXPECT_EQ(DefinitionLines(*application_->GetPreferences()), DefinitionLines(*preferencesOnly.GetPreferences()));
  EXPECT_TRUE(Contains(log_, "prepare smoothing tables"));
  EXPECT_EQ(application_->GetSession()->GetOwner(), application_);
  EXPECT_EQ(application_->GetParameterCopy(FourCC("vlSh")).GetValue(), 100);
  // Asking for a key that is not defined returns a copy whose code is 0 rather than failing.
  EXPECT_EQ(application_->GetParameterCopy(FourCC("none")).GetCode(), 0);
  EXPECT_FALSE(CApplication().AttachFunction(nullptr));
}

TEST_F(ApplicationRunTest, OkRendersAndSavesEverything) {
  // Runs while the window is modal, standing for the user's edits: two filter values and one
  // preference.
  function_->onModal = [this] {
    application_->FindParameter(FourCC("stvB"))->SetValue(33);
    application_->FindParameter(FourCC("stvS"))->SetValue(static_cast<int32_t>(FourCC("setC")));
    application_->GetPreferences()->FindByKey(FourCC("prWw"))->SetValue(1200);
  };
  EXPECT_TRUE(application_->Run());
  // An accepted run ends with status 1, compared as UTF-16LE bytes.
  EXPECT_EQ(StatusFile(root_), Utf16LeBytes(u"1"));
  EXPECT_TRUE(LastUsedExists());
  // The saved preferences contain the edited 1200 in their text form.
  EXPECT_NE(PreferencesBytes().find(Utf16LeBytes(u"-1,1200")), std::string::npos);
  // The function starts before the window is shown, the uploader's thread is awaited after the
  // window closes, and only then does the render run.
  EXPECT_LT(IndexOf(log_, "start"), IndexOf(log_, "window modal \"Velourette 3\""));
  EXPECT_LT(IndexOf(log_, "window modal \"Velourette 3\""), IndexOf(log_, "wait for upload"));
  EXPECT_LT(IndexOf(log_, "wait for upload"), IndexOf(log_, "render"));
  EXPECT_NE(application_->GetWindow(), nullptr);  // kept until the application goes

  // The window and engine go first; the usage session is closed with code 1 before its uploader is
  // deleted; provider and function go last.
  EXPECT_EQ(Destroy(), (EventLog{"delete window", "delete engine", "usage close 1", "delete uploader",
                                 "delete provider", "delete function"}));

  // The next run starts from the values and the preset saved with them.
  Attach();
  // A fresh application holds the table defaults until preferences, presets and last-used values
  // are loaded.
  application_->LoadPreferences();
  application_->LoadPresets(true);
  application_->LoadLastUsed();
  EXPECT_EQ(application_->FindParameter(FourCC("stvB"))->GetValue(), 33);
  EXPECT_EQ(application_->FindParameter(FourCC("stvS"))->GetValue(), static_cast<int32_t>(FourCC("setC")));
  EXPECT_EQ(application_->GetPreferences()->GetPreference(FourCC("prWw")), 1200);
}

// A provider or a dialog the application is lent (a photo's record, the batch's progress) stays its owner's, and
// one the application hands back is the caller's: the application deletes only what it still owns.
TEST_F(ApplicationRunTest, WhatTheApplicationIsLentOrGivesBackItDoesNotDelete) {
  LoggingProvider lentProvider(log_);
  ScriptedWindow lentWindow(log_, true, "lent window");
  // The application's own provider is handed back and deleted when takenBack leaves scope after
  // Destroy, so it is not in the destruction log.
  const std::unique_ptr<CImageDataProvider> takenBack = application_->TakeDataProvider();
  EXPECT_EQ(application_->GetDataProvider(), nullptr);
  application_->UseDataProvider(&lentProvider);
  // The lent provider and window are stack objects; had the application deleted them, their lines
  // would appear here, and leaving scope would delete them a second time.
  application_->SetWindow(&lentWindow);
  // No run opened a usage session, so no close is logged either.
  EXPECT_EQ(Destroy(), (EventLog{"delete engine", "delete uploader", "delete function"}));
}

// A host whose images may be read on any thread has the function start beside the window's preparation; any other
// starts it on its own thread and prepares nothing.
TEST_F(ApplicationRunTest, TheFunctionStartsBesideTheWindowsPreparationWhereTheHostAllowsIt) {
  // Each pass ends with Destroy and Attach, so it works on a fresh application and a cleared log.
  for (const bool beside : {false, true}) {
    application_->startBesideWindow = beside;
    EXPECT_TRUE(application_->Run());
    // Without beside, Start runs on the test thread and PrepareWindow never runs, leaving
    // prepareThread a default id unequal to any thread's. With beside, preparation runs here and
    // Start runs elsewhere.
    EXPECT_EQ(function_->startThread == std::this_thread::get_id(), !beside);
    EXPECT_EQ(application_->prepareThread == std::this_thread::get_id(), beside);
    // Either way the start is logged before the window is shown.
    EXPECT_LT(IndexOf(log_, "start"), IndexOf(log_, "window modal \"Velourette 3\""));
    Destroy();
    Attach();
  }
}

// Damaged settings files are set aside rather than written over, and a preset that cannot be read is named: on
// standard error and, before the window, once in a message.
TEST_F(ApplicationRunTest, DamagedSettingsAreSetAsideAndToldOnceBeforeTheWindow) {
  const std::filesystem::path settings = root_.SettingsFolder();
  const std::string garbage = "\x01\x02 not a document";
  // A UTF-16LE document cut off in the middle of a closing tag.
  const std::string cut = Utf16LeBytes(u"<rdf:RDF xmlns:rdf=\"\"><hwv:V_1937012290>5</hwv:V_19");
  WriteFileBytes(settings / "Preferences.xml", garbage);
  WriteFileBytes(settings / "LastUsed.xml", cut);
  WriteFileBytes(settings / "Group_Broken.xml", garbage);
  EXPECT_TRUE(application_->Run());

  std::vector<std::string> messages;
  for (const std::string& event : log_)
    if (event.starts_with("message ")) messages.push_back(event);
  // The three problems are gathered into one message: the two damaged settings files and the
  // unreadable preset.
  ASSERT_EQ(messages.size(), 1u);
  for (const char* named : {"Preferences.xml\" is damaged", "LastUsed.xml\" is damaged", "Group_Broken.xml"})
    EXPECT_NE(messages[0].find(named), std::string::npos) << named << " in " << messages[0];
  EXPECT_LT(IndexOf(log_, messages[0]), IndexOf(log_, "window modal \"Velourette 3\""));
  std::map<std::string, std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(settings)) {
    const std::string name = entry.path().filename().string();
    const size_t mark = name.find(".damaged-");
    // A set-aside file keeps the original name followed by .damaged- and a suffix; the map keys
    // each one by its original name and holds its bytes.
    if (mark != std::string::npos) aside[name.substr(0, mark)] = ReadFileBytes(entry.path());
  }
  // Only the two settings files were set aside, each with its bytes unchanged; the preset is not
  // among them.
  EXPECT_EQ(aside, (std::map<std::string, std::string>{{"LastUsed.xml", cut}, {"Preferences.xml", garbage}}));
  // The run wrote fresh files in their place; the broken preset is the user's and stays as it was.
  EXPECT_TRUE(LastUsedExists());
  EXPECT_NE(PreferencesBytes(), garbage);
  EXPECT_EQ(ReadFileBytes(settings / "Group_Broken.xml"), garbage);

  // A run without the window says it on standard error only.
  Destroy();
  log_.clear();
  Attach();
  // The first run rewrote preferences and last-used values, but Group_Broken.xml is still
  // unreadable, so this run still has something to report.
  application_->silentHost = true;
  EXPECT_TRUE(application_->Run());
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& e) { return e.starts_with("message "); }), 0);
}

// Only folders that receive a file are made: the older version's preset folder is only looked into.
TEST_F(ApplicationRunTest, AFirstRunCreatesTheSettingsTree) {
  EXPECT_TRUE(application_->Run());
  std::vector<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.Root()))
    tree.push_back(std::filesystem::relative(entry.path(), root_.Root()).string());
  // Recursive iteration order is unspecified; after sorting, each parent comes before its
  // children.
  std::sort(tree.begin(), tree.end());
  // Two trees are made: one with LastUsed.xml and Preferences.xml, and one holding only the end
  // status file.
  EXPECT_EQ(tree, (std::vector<std::string>{
                      "Quillmoren",
                      "Quillmoren/VL3",
                      "Quillmoren/VL3/3.0",
                      "Quillmoren/VL3/3.0/Settings",
                      "Quillmoren/VL3/3.0/Settings/LastUsed.xml",
                      "Quillmoren/VL3/3.0/Settings/Preferences.xml",
                      "Quillmoren/Velorette",
                      "Quillmoren/Velorette/3.0",
                      "Quillmoren/Velorette/3.0/Settings",
                      "Quillmoren/Velorette/3.0/Settings/plugin_end.status",
                  }));
}

TEST_F(ApplicationRunTest, CancelSavesThePreferencesButNotTheLastUsedValues) {
  // With acceptWindow false, DoModal returns false as a cancelled window would; the preference
  // edit still happens inside the window.
  function_->acceptWindow = false;
  function_->onModal = [this] { application_->GetPreferences()->FindByKey(FourCC("prWw"))->SetValue(1300); };
  EXPECT_FALSE(application_->Run());
  // Status 0, no last-used file and no render, while the edited preference is still saved.
  EXPECT_EQ(StatusFile(root_), Utf16LeBytes(u"0"));
  EXPECT_FALSE(LastUsedExists());
  EXPECT_NE(PreferencesBytes().find(Utf16LeBytes(u"-1,1300")), std::string::npos);
  EXPECT_FALSE(Contains(log_, "render"));
}

TEST_F(ApplicationRunTest, ASilentRunRendersWithoutWindowStatusOrUsage) {
  // The file already holds the import marker, so nothing makes the run rewrite Preferences.xml;
  // the silent run must leave its bytes the same.
  WritePreferences(-1);
  const std::string preferencesBefore = PreferencesBytes();
  application_->silentHost = true;
  EXPECT_TRUE(application_->Run());
  // A silent run neither starts the function nor shows the window, yet it renders and keeps the
  // last-used values.
  EXPECT_FALSE(Contains(log_, "start"));
  EXPECT_FALSE(Contains(log_, "window modal \"Velourette 3\""));
  EXPECT_TRUE(Contains(log_, "render"));
  EXPECT_TRUE(LastUsedExists());
  EXPECT_FALSE(std::filesystem::exists(root_.Folder("Velorette", "3.0", "Settings") / "plugin_end.status"));
  EXPECT_EQ(PreferencesBytes(), preferencesBefore);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& e) { return e.starts_with("usage"); }), 0);
  const EventLog destruction = Destroy();
  // No session was opened, so the destructor closes none.
  EXPECT_FALSE(Contains(destruction, "usage close 1"));
}

TEST_F(ApplicationRunTest, AStartErrorIsShownAndEndsTheRun) {
  WritePreferences(-1);
  const std::string preferencesBefore = PreferencesBytes();
  // Set before Run; once started, the run shows this message under the window title and ends.
  function_->errorMessage = u"Error: Unsupported image size (minimum supported size 256x256).";
  EXPECT_FALSE(application_->Run());
  EXPECT_TRUE(Contains(log_, "message \"Error: Unsupported image size (minimum supported size 256x256).\" titled "
                             "\"Velourette 3\""));
  EXPECT_FALSE(Contains(log_, "window modal \"Velourette 3\""));
  EXPECT_FALSE(Contains(log_, "render"));
  // The status still reads 1, while neither last-used values nor preferences are written.
  EXPECT_EQ(StatusFile(root_), Utf16LeBytes(u"1"));
  EXPECT_FALSE(LastUsedExists());
  EXPECT_EQ(PreferencesBytes(), preferencesBefore);
}

TEST_F(ApplicationRunTest, AnExistingStatusFileReads100WhileTheWindowRuns) {
  WriteFileBytes(root_.Folder("Velorette", "3.0", "Settings") / "plugin_end.status", Utf16LeBytes(u"1"));
  std::string duringWindow;
  // Reads the file while the window is modal.
  function_->onModal = [&] { duringWindow = StatusFile(root_); };
  EXPECT_TRUE(application_->Run());
  // While the window runs the file reads 100; the end of the run sets it back to 1.
  EXPECT_EQ(duringWindow, Utf16LeBytes(u"100"));
  EXPECT_EQ(StatusFile(root_), Utf16LeBytes(u"1"));

  // A run that finds no file creates it only at its end.
  std::filesystem::remove(root_.Folder("Velorette", "3.0", "Settings") / "plugin_end.status");
  // A plain delete rather than Destroy, since the log need not be cleared here.
  delete application_;
  Attach();
  bool existedDuringWindow = true;
  function_->onModal = [&] {
    existedDuringWindow = std::filesystem::exists(root_.Folder("Velorette", "3.0", "Settings") / "plugin_end.status");
  };
  EXPECT_TRUE(application_->Run());
  EXPECT_FALSE(existedDuringWindow);
  EXPECT_EQ(StatusFile(root_), Utf16LeBytes(u"1"));
}

TEST_F(ApplicationRunTest, TheRenderResultIsTheRunResult) {
  // Render fails without cancelling: Run returns false, but LastUsed.xml is still written.
  application_->renderResult = false;
  EXPECT_FALSE(application_->Run());
  EXPECT_TRUE(LastUsedExists());  // a failed render that was not cancelled still keeps the values

  std::filesystem::remove(root_.SettingsFolder() / "LastUsed.xml");
  delete application_;
  Attach();
  // Render sets the cancelled flag itself, so Run returns false and no last-used values are saved.
  application_->cancelDuringRender = true;
  EXPECT_FALSE(application_->Run());
  EXPECT_FALSE(LastUsedExists());
}

TEST_F(ApplicationRunTest, UsageFollowsTheDataCollectionPreference) {
  struct Case {
    int dataCollection;
    std::vector<std::string> runEvents;
    bool closedAtDestruction;
  };
  // For each data-collection value, the usage lines expected during the run and whether the
  // destructor closes a session: -1 opens without upload, 1 opens with upload, and 0 opens nothing
  // and so closes nothing.
  const Case cases[] = {
      {-1, {"usage open, no upload"}, true},
      {1, {"usage open, upload"}, true},
      {0, {}, false},
  };
  for (const Case& c : cases) {
    delete application_;
    Attach();
    // Written after Attach and before Run, which loads the preferences.
    WritePreferences(c.dataCollection);
    // Cleared so that only this run's lines are examined.
    log_.clear();
    EXPECT_TRUE(application_->Run());
    std::vector<std::string> usage;
    for (const std::string& event : log_)
      if (event.starts_with("usage")) usage.push_back(event);
    EXPECT_EQ(usage, c.runEvents) << c.dataCollection;
    EXPECT_EQ(Contains(Destroy(), "usage close 1"), c.closedAtDestruction) << c.dataCollection;
    // Leaves an application for the next case or, after the last case, for the fixture's
    // destructor.
    Attach();
  }
}

TEST_F(ApplicationRunTest, UsageEventsReopenAClosedSession) {
  WritePreferences(1);
  application_->LoadPreferences();
  // The session opens on the first event, not when the preferences are loaded; the one name/value
  // pair is counted as 1.
  application_->SendUsageEvent(u"Preset", {{u"name", u"Soft"}});
  application_->CloseUsageSession(2);
  // After a close, the next event opens the session again.
  application_->SendUsageEvent(u"Preset", {});
  // The line prepare smoothing tables comes from attaching in the fixture, since the log was not
  // cleared before this point.
  EXPECT_EQ(log_, (EventLog{"prepare smoothing tables", "usage open, upload", "usage event Preset 1", "usage close 2",
                            "usage open, upload", "usage event Preset 0"}));
  EXPECT_EQ(application_->GetUsageGroup(), 3);

  log_.clear();
  application_->GetPreferences()->FindByKey(FourCC("prDc"))->SetValue(0);
  // With this preference at 0, EndSession still reaches the uploader's Finish, but the event after
  // it is dropped.
  application_->EndSession();
  application_->SendUsageEvent(u"Ignored", {});
  EXPECT_EQ(log_, (EventLog{"usage finish"}));
}

TEST(ApplicationUsage, WithoutAnUploaderNothingIsLogged) {
  ScopedSettingsRoot root;
  EventLog log;
  FakeServices services(log, false);
  TestApplication application(log);
  application.AttachFunction(std::make_unique<FakeFunction>(&application, log));
  application.SendUsageEvent(u"x", {});
  application.EndSession();
  // Without an uploader the group is 6, not the uploader's 3.
  EXPECT_EQ(application.GetUsageGroup(), 6);
  // No uploader means no usage lines, not even from EndSession.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.starts_with("usage"); }), 0);
}

TEST_F(ApplicationRunTest, TheWindowOpensMaximisedByPreference) {
  // With the maximised preference at 1, SetMaximized(true) runs before DoModal, so the line ends
  // in maximized.
  WritePreferences(-1, 1);
  EXPECT_TRUE(application_->Run());
  EXPECT_TRUE(Contains(log_, "window modal \"Velourette 3\" maximized"));
}

TEST_F(ApplicationRunTest, AboutLeavesNoWindowBehind) {
  application_->ShowAbout();
  EXPECT_TRUE(Contains(log_, "about modal \"About Velourette 3\""));
  EXPECT_TRUE(Contains(log_, "delete about"));
  // While modal, the About dialog is the application's window; afterwards it is deleted and the
  // window is null again.
  EXPECT_TRUE(services_.aboutSawWindow);
  EXPECT_EQ(application_->GetWindow(), nullptr);
}

TEST(ApplicationWithoutFunction, NothingIsShownOrDereferenced) {
  ScopedSettingsRoot root;
  EventLog log;
  TestApplication application(log);
  // With no function attached and no services installed, each call must return or report failure
  // without reaching either.
  EXPECT_FALSE(application.ShowMainDialog());
  EXPECT_FALSE(application.Run());
  EXPECT_EQ(application.GetEndStatus(), 0);
  application.ShowAbout();  // no services installed
  application.ShowFunctionAbout();
  application.OpenHelp();
  application.ShowPreferences();
  EXPECT_FALSE(application.GetSession()->ApplyPreset(1));
}

TEST(ImageDataProvider, NeutralDefaults) {
  CImageDataProvider provider;
  EXPECT_EQ(provider.GetWidth(), -1);
  EXPECT_EQ(provider.GetHeight(), -1);
  EXPECT_EQ(provider.GetBitsPerPixel(), -1);
  EXPECT_EQ(provider.GetBitsPerChannel(), -1);
  EXPECT_FALSE(provider.HasSelectionMask());
  EXPECT_FALSE(provider.HasTransparency());
  EXPECT_FALSE(provider.HasAlphaChannel());
  void* tileData = nullptr;
  // The base provider reads and writes no tiles and returns no preview.
  EXPECT_FALSE(provider.ReadTile(tileData, {}, false));
  VLAPIEX::CImageTile tile(nullptr);
  EXPECT_FALSE(provider.WriteTile(tile, nullptr, 1));
  EXPECT_TRUE(provider.ReportProgress(0, 0));
  EXPECT_EQ(provider.DrawPreview(nullptr, nullptr, 0, {}, true), nullptr);
  int32_t colour = 7;
  provider.ReadPixel(nullptr, {}, colour);
  // 7 marks an untouched value: the base ReadPixel leaves colour as it was.
  EXPECT_EQ(colour, 7);
}

TEST(MemoryAllocator, BlocksHoldTheirWholeSizeSideBySide) {
  // The host keeps several tile buffers from one allocator at once: each must be a block of its own.
  CGenericMemoryAllocator allocator;
  // The sizes run from one byte to 100000, so both small and large requests are checked.
  const uint32_t sizes[] = {1, 1024, 4096, 100000};
  std::vector<uint8_t*> blocks;
  for (uint32_t size : sizes) {
    auto* block = static_cast<uint8_t*>(allocator.Allocate(size));
    ASSERT_NE(block, nullptr) << size;
    // Each block is filled with its own mark, 1 to 4, right after it is allocated.
    std::fill(block, block + size, static_cast<uint8_t>(blocks.size() + 1));
    blocks.push_back(block);
  }
  // Checked only after all blocks exist: overlapping blocks would show a later block's mark inside
  // an earlier one.
  for (size_t n = 0; n < blocks.size(); ++n) {
    const uint8_t mark = static_cast<uint8_t>(n + 1);
    EXPECT_TRUE(std::all_of(blocks[n], blocks[n] + sizes[n], [mark](uint8_t byte) { return byte == mark; }))
        << "block of " << sizes[n] << " overwritten";
  }
  for (uint8_t* block : blocks) allocator.Free(block);
  // Freeing null is accepted.
  allocator.Free(nullptr);
}

}  // namespace
