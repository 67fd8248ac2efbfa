// The two compiled-in tables of user-interface texts, English only. Code looks an entry up by a named index at
// the point of use and passes the pointer on; nothing copies or changes the tables. Every entry is a terminated
// wide text (possibly empty), never null; a few indices share one text object (T7 14 and 91, T7 113 and T8 105).
#pragma once

inline constexpr int kT7Count = 253;
inline constexpr int kT8Count = 143;

extern const char16_t* const T7[kT7Count];
extern const char16_t* const T8[kT8Count];

// Indices into T7. The numbers are fixed by the table; a name is added here when code starts to use an entry.
namespace Text7 {
inline constexpr int kProductName = 0;  // "Velourette 3", also the title of message boxes
inline constexpr int kVersion = 1;
inline constexpr int kProductCode = 2;  // "VL3", the product a document names when it names none
inline constexpr int kPreferencesTitle = 38;
inline constexpr int kGenericPresets = 103;
// A format with one %s for the system's error text; shown when a dialog window cannot be made.
inline constexpr int kRestartAfterError = 110;
inline constexpr int kCheckForUpdates = 113;
inline constexpr int kAboutTitle = 131;
inline constexpr int kOk = 141;
inline constexpr int kCancel = 142;
inline constexpr int kReset = 174;  // the Cancel button of the filter window while Alt is held
inline constexpr int kAuto = 192;
inline constexpr int kHelpFileMissing = 194;  // "Unable to locate help file"

// Preference names, and the longer display names that some of them have.
inline constexpr int kWindowWidth = 195;
inline constexpr int kWindowHeight = 196;
inline constexpr int kWindowMaximized = 197;
inline constexpr int kCollapsedGroups = 198;
inline constexpr int kColorTheme = 199;
inline constexpr int kThemeBlack = 200;
inline constexpr int kThemeSilver = 201;
inline constexpr int kBrightness = 202;
inline constexpr int kMainPreview = 203;
inline constexpr int kMainPreviewBackgroundColor = 204;
inline constexpr int kThumbnail = 205;
inline constexpr int kThumbnailBackgroundColor = 206;
inline constexpr int kMatchBackgroundWithMaskColor = 207;
inline constexpr int kThreadCount = 208;
inline constexpr int kPreviewMode = 210;
inline constexpr int kPreviewSplitView = 211;
inline constexpr int kAutoExpandPreview = 212;
inline constexpr int kAutoExpandMaskPreview = 213;
inline constexpr int kDefaultLatitude = 214;
inline constexpr int kAutoSwitchToExpandMaskColor = 215;
inline constexpr int kCenterWeightedAutoMask = 216;
inline constexpr int kEnableFaceDetection = 217;
inline constexpr int kBracketingParameter = 218;
inline constexpr int kBracketingPreviews = 219;
inline constexpr int kBracketingStep = 220;
inline constexpr int kBracketingReplacePreviews = 221;
inline constexpr int kPresetsImported = 222;
inline constexpr int kUpdateSchedule = 223;
inline constexpr int kLastTimeUpdated = 224;
inline constexpr int kMaximumCached = 225;
inline constexpr int kCache = 226;
inline constexpr int kThumbnailCacheSize = 227;
inline constexpr int kMaximumSize = 228;
inline constexpr int kMaximumThumbnailSize = 229;
inline constexpr int kUseLastParams = 230;
inline constexpr int kUseParametersFromLastSession = 231;
inline constexpr int kShowFileNames = 232;
inline constexpr int kPrepareOnStartup = 233;
inline constexpr int kPrepareEditableVersions = 234;
inline constexpr int kDataCollectionAccepted = 236;

// The built-in presets in table order: preset n has the name kBuiltInPresetNames + n and the description
// kBuiltInPresetDescriptions + n.
inline constexpr int kBuiltInPresetCount = 8;
inline constexpr int kBuiltInPresetNames = 237;
inline constexpr int kBuiltInPresetDescriptions = kBuiltInPresetNames + kBuiltInPresetCount;
}  // namespace Text7

// Indices into T8.
namespace Text8 {
inline constexpr int kDocument = 94;  // the name of a preset document's description element
// The automation console's buttons, question and error texts.
inline constexpr int kRunPreset = 95;
inline constexpr int kOpenFilter = 96;
inline constexpr int kErrorRunningPreset = 97;
inline constexpr int kSaveChangesQuestion = 98;
inline constexpr int kErrorReadingFilteringData = 99;
inline constexpr int kErrorDuplicatingLayer = 100;
inline constexpr int kErrorSettingLayerOpacity = 101;
inline constexpr int kErrorFilteringImage = 102;
inline constexpr int kErrorDuplicatingDocument = 103;
inline constexpr int kLanguage = 111;
inline constexpr int kPluginChooser = 142;  // "Plugin:", the console's chooser of the filter it manages
}  // namespace Text8
