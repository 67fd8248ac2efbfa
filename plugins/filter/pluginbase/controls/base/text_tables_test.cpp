/*
 * Checks the compiled-in tables through their entries. No entry may be null, and the shared
 * indices must be one text object. Control characters, quotes and edge spaces must survive. Each
 * named index in Text7 and Text8 must give its expected text. Texts are compared by content as
 * u16string_view, except where pointer identity is the point.
 */
#include "controls/base/text_tables.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Walks both tables up to their counts. ASSERT stops at the first null with table and index in the
// message, before any later view is built from it.
TEST(TextTables, EveryEntryIsPresent) {
  for (int i = 0; i < kT7Count; ++i) ASSERT_NE(T7[i], nullptr) << "T7 " << i;
  for (int i = 0; i < kT8Count; ++i) ASSERT_NE(T8[i], nullptr) << "T8 " << i;
  // An entry may be empty yet still terminated. T7 252 is the last built-in description, 245 + 7.
  EXPECT_EQ(std::u16string_view(T7[37]), u"");
  EXPECT_EQ(std::u16string_view(T8[142]), u"Plugin:");
  EXPECT_EQ(std::u16string_view(T7[252]), u"Enhancements to achieve more of a typical low key look");
}

TEST(TextTables, SharedEntriesAreOneTextObject) {
  // Compares pointers, not texts. Each pair must be the very same object, as the header's notes on
  // kZoomBestFit with kBestFit and on both kCheckForUpdates state.
  EXPECT_EQ(T7[14], T7[91]);
  EXPECT_EQ(T7[113], T8[105]);
  EXPECT_EQ(std::u16string_view(T7[14]), u"Best Fit");
  EXPECT_EQ(std::u16string_view(T8[105]), u"Check for Updates");
}

// The tables must keep newlines, carriage returns, quotes and leading or trailing spaces exactly;
// a trimmed or re-encoded entry fails here.
TEST(TextTables, TextsKeepTheirControlCharactersQuotesAndSpaces) {
  struct Case {
    const char16_t* entry;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {T7[31], u"Same\nLayer"},
      {T7[32], u"New\nLayer"},
      {T7[33], u"Output\nMask"},
      {T7[110], u"%s\r\nPlease re-start the Hushweave filter."},
      {T7[111], u" Beta "},
      {T7[129], u"Copyright (c) Quillmoren.\rAll rights reserved."},
      {T7[107], u" from "},
      {T7[215], u"Auto-switch to \"Expand Mask Color\""},
      {T7[216], u"Center-Weighted \"Auto Mask\""},
      {T8[84], u"Changes to \"Performance\" parameters will take effect next time you start the filter."},
      {T8[90], u"Portrait Size "},
      {T8[94], u"Document"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string_view(c.entry), c.expected);
}

// Each name must still lead to the text it stands for, so a shifted entry or a wrong constant
// shows up here.
TEST(TextTables, NamedIndicesGiveTheTextsTheirNamesSay) {
  struct Case {
    const char16_t* entry;
    std::u16string_view expected;
  };
  // The presets are checked at both ends through the offsets: names at 237 to 244, descriptions at
  // 245 to 252.
  const Case cases[] = {
      {T7[Text7::kProductName], u"Velourette 3"},
      {T7[Text7::kVersion], u"3.0"},
      {T7[Text7::kProductCode], u"VL3"},
      {T7[Text7::kGenericPresets], u"Generic Presets"},
      {T7[Text7::kRestartAfterError], u"%s\r\nPlease re-start the Hushweave filter."},
      {T7[Text7::kCheckForUpdates], u"Check for Updates"},
      {T7[Text7::kAboutTitle], u"About Velourette 3"},
      {T7[Text7::kOk], u"OK"},
      {T7[Text7::kCancel], u"Cancel"},
      {T7[Text7::kAuto], u"Auto"},
      {T7[Text7::kWindowWidth], u"Window Width"},
      {T7[Text7::kWindowHeight], u"Window Height"},
      {T7[Text7::kWindowMaximized], u"Window Maximized"},
      {T7[Text7::kCollapsedGroups], u"Collapsed Groups"},
      {T7[Text7::kColorTheme], u"Color Theme"},
      {T7[Text7::kBlack], u"Black"},
      {T7[Text7::kThemeSilver], u"Silver"},
      {T7[Text7::kBrightness], u"Brightness"},
      {T7[Text7::kMainPreview], u"Main Preview"},
      {T7[Text7::kMainPreviewBackgroundColor], u"Main Preview Background Color"},
      {T7[Text7::kThumbnail], u"Thumbnail"},
      {T7[Text7::kThumbnailBackgroundColor], u"Thumbnail Background Color"},
      {T7[Text7::kMatchBackgroundWithMaskColor], u"Match Background with Mask Color"},
      {T7[Text7::kThreadCount], u"Thread Count"},
      {T7[Text7::kPreviewMode], u"Preview Mode"},
      {T7[Text7::kPreviewSplitView], u"Preview Split View"},
      {T7[Text7::kAutoExpandPreview], u"Auto Expand Preview"},
      {T7[Text7::kAutoExpandMaskPreview], u"Auto Expand Mask Preview"},
      {T7[Text7::kDefaultLatitude], u"Default Latitude"},
      {T7[Text7::kAutoSwitchToExpandMaskColor], u"Auto-switch to \"Expand Mask Color\""},
      {T7[Text7::kCenterWeightedAutoMask], u"Center-Weighted \"Auto Mask\""},
      {T7[Text7::kEnableFaceDetection], u"Enable face detection"},
      {T7[Text7::kBracketingParameter], u"Bracketing Parameter"},
      {T7[Text7::kBracketingPreviews], u"Bracketing Previews"},
      {T7[Text7::kBracketingStep], u"Bracketing Step"},
      {T7[Text7::kBracketingReplacePreviews], u"Bracketing Replace Previews"},
      {T7[Text7::kPresetsImported], u"Presets Imported"},
      {T7[Text7::kUpdateSchedule], u"Update Schedule"},
      {T7[Text7::kLastTimeUpdated], u"Last Time Updated"},
      {T7[Text7::kMaximumCached], u"Maximum Cached"},
      {T7[Text7::kCache], u"Cache"},
      {T7[Text7::kThumbnailCacheSize], u"Thumbnail Cache Size"},
      {T7[Text7::kMaximumSize], u"Maximum Size"},
      {T7[Text7::kMaximumThumbnailSize], u"Maximum Thumbnail Size"},
      {T7[Text7::kUseLastParams], u"Use Last Params"},
      {T7[Text7::kUseParametersFromLastSession], u"Use Parameters From Last Session As Default"},
      {T7[Text7::kShowFileNames], u"Show File Names"},
      {T7[Text7::kPrepareOnStartup], u"Prepare On Startup"},
      {T7[Text7::kPrepareEditableVersions], u"Prepare Editable Versions At The Beginning"},
      {T7[Text7::kDataCollectionAccepted], u"Data Collection Accepted"},
      {T7[Text7::kBuiltInPresetNames], u"Default"},
      {T7[Text7::kBuiltInPresetNames + Text7::kBuiltInPresetCount - 1], u"Enhance: Low Key"},
      {T7[Text7::kBuiltInPresetDescriptions],
       u"Default settings applied to whole image with skin tones selection set to Auto"},
      {T7[Text7::kBuiltInPresetDescriptions + Text7::kBuiltInPresetCount - 1],
       u"Enhancements to achieve more of a typical low key look"},
      {T8[Text8::kDocument], u"Document"},
      {T8[Text8::kLanguage], u"Language"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string_view(c.entry), c.expected);
  // The last description is the table's last entry: no preset runs past its end.
  EXPECT_EQ(Text7::kBuiltInPresetDescriptions + Text7::kBuiltInPresetCount, kT7Count);
}

}  // namespace
