/*
 * Builds the preference definitions from a local table of rows and appends them, in row order, to
 * a CPreferences list. Each row gives a code, a name, an optional display name, a range, a default
 * and a value kind. The loop turns each row into a CSDKValue, passing the same remaining
 * constructor arguments for every row. After appending, the loop looks the new entry up by its
 * code so it can add the choice labels of the theme and thread-count preferences. The
 * data-collection row is the only one that can be left out.
 */
#include "app/preference_table.h"

#include <climits>
#include <string_view>

#include "app/preference_codes.h"
#include "app/preferences.h"
#include "controls/base/text_tables.h"

namespace {

// One table row. `min` and `max` bound the value that reading a document clamps to, and
// `defaultValue` is the starting value.
struct PreferenceRow {
  FourCharCode code;
  const char16_t* name;
  const char16_t* displayName;  // null: the name
  // `kind` is kValueKindNumber, kValueKindPercent or kValueKindChoice as used below. Of the choice
  // rows, only prTm and prTc get their labels here.
  int32_t min, max, defaultValue, kind;
};

}  // namespace

// With `withDataCollection` false, only the prDc row is skipped. The rows' order is the order in
// which they are appended.
void DefinePreferenceTable(CPreferences& preferences, bool withDataCollection) {
  // Two choice rows keep min 0 and max equal to their label count minus one: prTm runs 0..1 with
  // two labels, and prTc runs 0..8 with nine labels. prDc runs from -1 to 1 and starts at -1, and
  // prWx and prWy start at -1 inside a range of ±10000.
  const PreferenceRow rows[] = {
      {PreferenceCode::kWindowWidth, T7[Text7::kWindowWidth], nullptr, 1050, 3000, 1050, kValueKindNumber},
      {PreferenceCode::kWindowHeight, T7[Text7::kWindowHeight], nullptr, 752, 3000, 752, kValueKindNumber},
      // -1: no position stored yet.
      {PreferenceCode::kWindowX, u"Window Pos X", nullptr, -10000, 10000, -1, kValueKindNumber},
      {PreferenceCode::kWindowY, u"Window Pos Y", nullptr, -10000, 10000, -1, kValueKindNumber},
      {PreferenceCode::kWindowMaximized, T7[Text7::kWindowMaximized], nullptr, 0, 1, 0, kValueKindNumber},
      {PreferenceCode::kCollapsedGroups, T7[Text7::kCollapsedGroups], nullptr, 0, INT_MAX, 0, kValueKindNumber},
      {PreferenceCode::kColourTheme, T7[Text7::kColorTheme], nullptr, 0, 1, 0, kValueKindChoice},
      {PreferenceCode::kBrightness, T7[Text7::kBrightness], nullptr, 0, 100, 80, kValueKindNumber},
      {PreferenceCode::kMainPreviewBackground, T7[Text7::kMainPreview], T7[Text7::kMainPreviewBackgroundColor], 0, 100,
       50, kValueKindPercent},
      {PreferenceCode::kThumbnailBackground, T7[Text7::kThumbnail], T7[Text7::kThumbnailBackgroundColor], 0, 100, 20,
       kValueKindPercent},
      {PreferenceCode::kMatchBackgroundWithMaskColour, T7[Text7::kMatchBackgroundWithMaskColor], nullptr, 0, 1, 1,
       kValueKindNumber},
      {PreferenceCode::kThreadCount, T7[Text7::kThreadCount], nullptr, 0, 8, 0, kValueKindChoice},
      {PreferenceCode::kPreviewMode, T7[Text7::kPreviewMode], nullptr, 0, 1, 1, kValueKindNumber},
      {PreferenceCode::kPreviewSplitView, T7[Text7::kPreviewSplitView], nullptr, 0, 2, 0, kValueKindNumber},
      {PreferenceCode::kAutoExpandPreview, T7[Text7::kAutoExpandPreview], T7[Text7::kAutoExpandMaskPreview], 0, 1, 1,
       kValueKindNumber},
      {PreferenceCode::kDefaultLatitude, T7[Text7::kDefaultLatitude], nullptr, 10, 100, 40, kValueKindNumber},
      {PreferenceCode::kAutoSwitchToExpandMaskColour, T7[Text7::kAutoSwitchToExpandMaskColor], nullptr, 0, 1, 1,
       kValueKindNumber},
      {PreferenceCode::kCentreWeightedAutoMask, T7[Text7::kCenterWeightedAutoMask], nullptr, 0, 1, 0, kValueKindNumber},
      {PreferenceCode::kFaceDetection, T7[Text7::kEnableFaceDetection], nullptr, 0, 1, 1, kValueKindNumber},
      // An empty range: reading the document clamps any stored code back to 0.
      {PreferenceCode::kBracketingParameter, T7[Text7::kBracketingParameter], nullptr, 0, -1, 0, kValueKindNumber},
      {PreferenceCode::kBracketingPreviews, T7[Text7::kBracketingPreviews], nullptr, 3, 7, 3, kValueKindNumber},
      {PreferenceCode::kBracketingStep, T7[Text7::kBracketingStep], nullptr, 2, 30, 2, kValueKindNumber},
      {PreferenceCode::kBracketingReplacePreviews, T7[Text7::kBracketingReplacePreviews], nullptr, 0, 1, 1,
       kValueKindNumber},
      {PreferenceCode::kPresetsImported, T7[Text7::kPresetsImported], nullptr, 0, 1, 0, kValueKindNumber},
      {PreferenceCode::kCheckForUpdates, T7[Text7::kCheckForUpdates], nullptr, 0, 1, 1, kValueKindNumber},
      {PreferenceCode::kUpdateSchedule, T7[Text7::kUpdateSchedule], nullptr, 0, 2, 0, kValueKindNumber},
      {PreferenceCode::kLastTimeUpdated, T7[Text7::kLastTimeUpdated], nullptr, 0, INT_MAX, 0, kValueKindNumber},
      {PreferenceCode::kMaximumCached, T7[Text7::kMaximumCached], nullptr, 0, 100, 40, kValueKindNumber},
      {PreferenceCode::kThumbnailCacheSize, T7[Text7::kCache], T7[Text7::kThumbnailCacheSize], 1, 40, 5,
       kValueKindNumber},
      {PreferenceCode::kMaximumThumbnailSize, T7[Text7::kMaximumSize], T7[Text7::kMaximumThumbnailSize], 200, 700, 480,
       kValueKindNumber},
      {PreferenceCode::kUseLastParameters, T7[Text7::kUseLastParams], T7[Text7::kUseParametersFromLastSession], 0, 1, 0,
       kValueKindNumber},
      {PreferenceCode::kShowFileNames, T7[Text7::kShowFileNames], nullptr, 0, 1, 0, kValueKindNumber},
      {PreferenceCode::kPrepareOnStartup, T7[Text7::kPrepareOnStartup], T7[Text7::kPrepareEditableVersions], 0, 1, 0,
       kValueKindNumber},
      {PreferenceCode::kDataCollectionAccepted, T7[Text7::kDataCollectionAccepted], nullptr, -1, 1, -1,
       kValueKindNumber},
      {PreferenceCode::kLanguage, T8[Text8::kLanguage], nullptr, 0, 3, 0, kValueKindChoice},
  };
  for (const PreferenceRow& row : rows) {
    // Skipping just this row keeps every other definition identical between the two editions,
    // which the golden test checks line by line.
    if (row.code == PreferenceCode::kDataCollectionAccepted && !withDataCollection) continue;
    // A row without its own display name shows its name. The chosen text is passed as both the
    // third and the fourth constructor argument.
    const char16_t* displayName = row.displayName ? row.displayName : row.name;
    // Example: the prBl row becomes a root-level number from 0 to 100 that starts at 80.
    preferences.Append(CSDKValue(row.code, row.name, displayName, displayName, row.min, row.max, row.defaultValue, 1,
                                 100, row.kind, kValueLevelRoot, kNoParentGroup, -1, u"", false));
    // The appended entry is found again by its code to reach the entry held in the list. When that
    // lookup fails, the row gets no choices.
    CSDKValue* added = preferences.FindByKey(row.code);
    if (!added) continue;
    // prTm gets two labels for its 0..1 range: 0 is black and 1 is silver.
    if (row.code == PreferenceCode::kColourTheme) {
      added->AddChoice(T7[Text7::kBlack]);
      added->AddChoice(T7[Text7::kThemeSilver]);
    } else if (row.code == PreferenceCode::kThreadCount) {
      added->AddChoice(T7[Text7::kAuto]);
      for (const char16_t* count : {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}) added->AddChoice(count);
    }
  }
}
