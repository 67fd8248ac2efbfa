#include "app/preference_table.h"

#include <climits>
#include <string_view>

#include "app/application.h"
#include "controls/base/text_tables.h"

namespace {

struct PreferenceRow {
  FourCharCode code;
  const char16_t* name;
  const char16_t* displayName;  // null: the name
  int32_t min, max, defaultValue, kind;
};

}  // namespace

void DefinePreferenceTable(CApplication& application, bool withDataCollection) {
  const PreferenceRow rows[] = {
      {FourCC("prWw"), T7[Text7::kWindowWidth], nullptr, 1050, 3000, 1050, kValueKindNumber},
      {FourCC("prWh"), T7[Text7::kWindowHeight], nullptr, 752, 3000, 752, kValueKindNumber},
      // -1: no position stored yet.
      {FourCC("prWx"), u"Window Pos X", nullptr, -10000, 10000, -1, kValueKindNumber},
      {FourCC("prWy"), u"Window Pos Y", nullptr, -10000, 10000, -1, kValueKindNumber},
      {FourCC("prWz"), T7[Text7::kWindowMaximized], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prCg"), T7[Text7::kCollapsedGroups], nullptr, 0, INT_MAX, 0, kValueKindNumber},
      {FourCC("prTm"), T7[Text7::kColorTheme], nullptr, 0, 1, 0, kValueKindChoice},
      {FourCC("prBl"), T7[Text7::kBrightness], nullptr, 0, 100, 80, kValueKindNumber},
      {FourCC("prPb"), T7[Text7::kMainPreview], T7[Text7::kMainPreviewBackgroundColor], 0, 100, 50, kValueKindPercent},
      {FourCC("prTb"), T7[Text7::kThumbnail], T7[Text7::kThumbnailBackgroundColor], 0, 100, 20, kValueKindPercent},
      {FourCC("prMm"), T7[Text7::kMatchBackgroundWithMaskColor], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prTc"), T7[Text7::kThreadCount], nullptr, 0, 8, 0, kValueKindChoice},
      {FourCC("prPm"), T7[Text7::kPreviewMode], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prPs"), T7[Text7::kPreviewSplitView], nullptr, 0, 2, 0, kValueKindNumber},
      {FourCC("prMe"), T7[Text7::kAutoExpandPreview], T7[Text7::kAutoExpandMaskPreview], 0, 1, 1, kValueKindNumber},
      {FourCC("prMl"), T7[Text7::kDefaultLatitude], nullptr, 10, 100, 40, kValueKindNumber},
      {FourCC("prSe"), T7[Text7::kAutoSwitchToExpandMaskColor], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prCw"), T7[Text7::kCenterWeightedAutoMask], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prFD"), T7[Text7::kEnableFaceDetection], nullptr, 0, 1, 1, kValueKindNumber},
      // An empty range: reading the document clamps any stored code back to 0.
      {FourCC("prBp"), T7[Text7::kBracketingParameter], nullptr, 0, -1, 0, kValueKindNumber},
      {FourCC("prBr"), T7[Text7::kBracketingPreviews], nullptr, 3, 7, 3, kValueKindNumber},
      {FourCC("prBs"), T7[Text7::kBracketingStep], nullptr, 2, 30, 2, kValueKindNumber},
      {FourCC("prBc"), T7[Text7::kBracketingReplacePreviews], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prIm"), T7[Text7::kPresetsImported], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prU1"), T7[Text7::kCheckForUpdates], nullptr, 0, 1, 1, kValueKindNumber},
      {FourCC("prU2"), T7[Text7::kUpdateSchedule], nullptr, 0, 2, 0, kValueKindNumber},
      {FourCC("prU3"), T7[Text7::kLastTimeUpdated], nullptr, 0, INT_MAX, 0, kValueKindNumber},
      {FourCC("prTx"), T7[Text7::kMaximumCached], nullptr, 0, 100, 40, kValueKindNumber},
      {FourCC("prTi"), T7[Text7::kCache], T7[Text7::kThumbnailCacheSize], 1, 40, 5, kValueKindNumber},
      {FourCC("prTs"), T7[Text7::kMaximumSize], T7[Text7::kMaximumThumbnailSize], 200, 700, 480, kValueKindNumber},
      {FourCC("prBo"), T7[Text7::kUseLastParams], T7[Text7::kUseParametersFromLastSession], 0, 1, 0, kValueKindNumber},
      {FourCC("prBf"), T7[Text7::kShowFileNames], nullptr, 0, 1, 0, kValueKindNumber},
      {FourCC("prBb"), T7[Text7::kPrepareOnStartup], T7[Text7::kPrepareEditableVersions], 0, 1, 0, kValueKindNumber},
      {FourCC("prDc"), T7[Text7::kDataCollectionAccepted], nullptr, -1, 1, -1, kValueKindNumber},
      {FourCC("prLn"), T8[Text8::kLanguage], nullptr, 0, 3, 0, kValueKindChoice},
  };
  for (const PreferenceRow& row : rows) {
    if (row.code == FourCC("prDc") && !withDataCollection) continue;
    const char16_t* displayName = row.displayName ? row.displayName : row.name;
    application.AddPreference(CSDKValue(row.code, row.name, displayName, displayName, row.min, row.max,
                                        row.defaultValue, 1, 100, row.kind, kValueLevelRoot, kNoParentGroup, -1, u"",
                                        false));
    CSDKValue* added = application.GetPreferences()->FindByKey(row.code);
    if (!added) continue;
    if (row.code == FourCC("prTm")) {
      added->AddChoice(T7[Text7::kBlack]);
      added->AddChoice(T7[Text7::kThemeSilver]);
    } else if (row.code == FourCC("prTc")) {
      added->AddChoice(T7[Text7::kAuto]);
      for (const char16_t* count : {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}) added->AddChoice(count);
    }
  }
}
