// The two compiled-in tables of user-interface texts, English only. Code looks an entry up by a named index at
// the point of use and passes the pointer on; nothing copies or changes the tables. Every entry is a terminated
// wide text (possibly empty), never null; a few indices share one text object (T7 14 and 91, T7 113 and T8 105).
#pragma once

// The tables' lengths follow from their entries.
extern const char16_t* const T7[];
extern const char16_t* const T8[];
extern const int kT7Count;
extern const int kT8Count;

// Indices into T7. The numbers are fixed by the table; a name is added here when code starts to use an entry, and
// code looks entries up by these names only.
namespace Text7 {
inline constexpr int kProductName = 0;  // "Velourette 3", also the title of message boxes
inline constexpr int kVersion = 1;
inline constexpr int kProductCode = 2;  // "VL3", the product a document names when it names none
inline constexpr int kErrorPrefix = 4;
inline constexpr int kWarningPrefix = 5;
inline constexpr int kInfoPrefix = 6;
inline constexpr int kError = 7;
inline constexpr int kWarning = 8;
inline constexpr int kInfo = 9;
inline constexpr int kClose = 10;
inline constexpr int kYes = 11;
inline constexpr int kNo = 12;
inline constexpr int kCopyToClipboard = 13;
inline constexpr int kZoomBestFit = 14;  // the zoom box's; one text object with kBestFit
inline constexpr int kProcessingPrefix = 16;
inline constexpr int kAutoMaskOn = 17;
inline constexpr int kAutoMaskOff = 18;
inline constexpr int kSmoothing = 21;
// The smoothing presets' buttons.
inline constexpr int kSmoothingNormal = 22;
inline constexpr int kSmoothingMedium = 23;
inline constexpr int kSmoothingStrong = 24;
inline constexpr int kShowMask = 25;
inline constexpr int kShowWhiteMatte = 26;
// The enhancement presets' items.
inline constexpr int kGlamour = 27;
inline constexpr int kTones = 28;
inline constexpr int kHighKey = 29;
inline constexpr int kLowKey = 30;
// The output options' labels.
inline constexpr int kSameLayer = 31;
inline constexpr int kNewLayer = 32;
inline constexpr int kOutputMask = 33;
inline constexpr int kPrevious = 34;
inline constexpr int kNext = 35;
inline constexpr int kSettings = 36;
inline constexpr int kPreferencesTitle = 38;
inline constexpr int kKeyUp = 39;
inline constexpr int kKeyDown = 40;
inline constexpr int kKeyLeft = 41;
inline constexpr int kKeyRight = 42;
inline constexpr int kKeyEnter = 43;
inline constexpr int kKeyDelete = 44;
inline constexpr int kKeyPlus = 45;
inline constexpr int kKeyMinus = 46;
inline constexpr int kUndo = 47;
inline constexpr int kRedo = 48;
inline constexpr int kSetToZero = 50;
inline constexpr int kDoubleClick = 51;
inline constexpr int kIncreaseBy10Percent = 52;
inline constexpr int kDecreaseBy10Percent = 53;
inline constexpr int kIncreaseBy10 = 68;
inline constexpr int kDecreaseBy10 = 69;
inline constexpr int kZoomIn = 89;
inline constexpr int kZoomOut = 90;
inline constexpr int kBestFit = 91;
inline constexpr int kFullWindow = 92;
inline constexpr int kSplitHorizontally = 93;
inline constexpr int kSplitVertically = 94;
inline constexpr int kMaskNone = 95;
inline constexpr int kMaskWhiteMatte = 96;
inline constexpr int kMaskBlackMatte = 97;
inline constexpr int kPickMaskColor = 98;
inline constexpr int kExpandMaskColor = 99;
inline constexpr int kBefore = 100;  // the split preview's labels
inline constexpr int kAfter = 101;
inline constexpr int kGenericPresets = 103;
inline constexpr int kCustomPresets = 104;
inline constexpr int kInitialSettings = 105;
inline constexpr int kPreset = 106;
inline constexpr int kFrom = 107;
inline constexpr int kTo = 108;
inline constexpr int kMultipleGroupChanges = 109;
// A format with one %s for the system's error text; shown when a dialog window cannot be made.
inline constexpr int kRestartAfterError = 110;
inline constexpr int kCheckForUpdates = 113;
inline constexpr int kCopyright = 129;
inline constexpr int kAboutTitle = 131;
inline constexpr int kOk = 141;
inline constexpr int kCancel = 142;
inline constexpr int kReset = 174;  // the Cancel button of the filter window while Alt is held
inline constexpr int kPresetManager = 180;
inline constexpr int kSaveSettings = 188;
inline constexpr int kAuto = 192;
inline constexpr int kSmall = 193;
inline constexpr int kHelpFileMissing = 194;  // "Unable to locate help file"

// Preference names, and the longer display names that some of them have.
inline constexpr int kWindowWidth = 195;
inline constexpr int kWindowHeight = 196;
inline constexpr int kWindowMaximized = 197;
inline constexpr int kCollapsedGroups = 198;
inline constexpr int kColorTheme = 199;
inline constexpr int kBlack = 200;  // the dark theme's name and the black matte's
inline constexpr int kThemeSilver = 201;
inline constexpr int kBrightness = 202;
inline constexpr int kMainPreview = 203;
inline constexpr int kMainPreviewBackgroundColor = 204;
inline constexpr int kThumbnail = 205;
inline constexpr int kThumbnailBackgroundColor = 206;
inline constexpr int kMatchBackgroundWithMaskColor = 207;
inline constexpr int kThreadCount = 208;
inline constexpr int kAlwaysShowMaskPreview = 209;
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
inline constexpr int kFilterSettings = 0;
inline constexpr int kDetailSmoothing = 1;
inline constexpr int kFine = 2;
inline constexpr int kFineDetailSmoothing = 3;
inline constexpr int kMedium = 4;
inline constexpr int kMediumDetailSmoothing = 5;
inline constexpr int kLarge = 6;
inline constexpr int kLargeDetailSmoothing = 7;
inline constexpr int kThreshold = 8;
inline constexpr int kPortraitSize = 9;
inline constexpr int kAutoDetect = 10;
inline constexpr int kPortraitSmall = 11;
inline constexpr int kPortraitMedium = 12;
inline constexpr int kPortraitLarge = 13;
inline constexpr int kSkinTonesMask = 14;
inline constexpr int kSkinMask = 15;
inline constexpr int kMask = 16;
inline constexpr int kApplySkinColorMask = 17;
inline constexpr int kAutoMaskStatus = 18;
inline constexpr int kLastUsed = 19;
inline constexpr int kCustom = 20;
inline constexpr int kIgnoreAutoMaskStatus = 21;
inline constexpr int kMaskPreset = 22;
inline constexpr int kSkinColorMaskPreset = 23;
inline constexpr int kFeathering = 24;
inline constexpr int kOpacity = 25;
inline constexpr int kSkinColorMaskOpacity = 26;
inline constexpr int kFuzziness = 28;
inline constexpr int kHue = 29;
inline constexpr int kSkinColorMaskHue = 30;
inline constexpr int kSaturation = 32;
inline constexpr int kSkinColorMaskSaturation = 33;
inline constexpr int kLuminance = 35;
inline constexpr int kSkinColorMaskLuminance = 36;
inline constexpr int kLatitude = 38;
inline constexpr int kSkinColorMaskLatitude = 39;
inline constexpr int kSkinColorMaskMatte = 41;
inline constexpr int kNone = 42;
inline constexpr int kWhite = 43;
inline constexpr int kSkinTonality = 44;
inline constexpr int kAll = 45;
inline constexpr int kDark = 46;
inline constexpr int kPale = 47;
inline constexpr int kEnhancements = 48;
inline constexpr int kEnhancementsOnMaskOnly = 49;
inline constexpr int kSharpness = 51;
inline constexpr int kSoftness = 52;
inline constexpr int kWarmth = 53;
inline constexpr int kSkinToneWarmth = 54;
inline constexpr int kTint = 56;
inline constexpr int kSkinColorTint = 57;
inline constexpr int kContrast = 58;
inline constexpr int kEqualize = 59;
inline constexpr int kEqualizeSkinHue = 60;
inline constexpr int kOutputOptions = 61;
inline constexpr int kConvertSkinTonesMaskToTransparency = 62;
inline constexpr int kOutputOnNewLayer = 63;
inline constexpr int kCurrentLayer = 64;
inline constexpr int kNewLayer = 65;
inline constexpr int kNewDocument = 66;
inline constexpr int kNewLayerOpacity = 67;
inline constexpr int kOutputType = 68;
inline constexpr int kCurrentPreview = 69;
inline constexpr int kAllPreviews = 70;
inline constexpr int kRunFromConsole = 71;
inline constexpr int kVeryDarkGray = 72;
inline constexpr int kDarkGray = 73;
inline constexpr int kMediumGray = 74;
inline constexpr int kLightGray = 75;
inline constexpr int kVeryLightGray = 76;
inline constexpr int kMaskDefaults = 77;
inline constexpr int kInterface = 78;
inline constexpr int kSelectTheme = 79;
inline constexpr int kImageBackgroundColor = 80;
inline constexpr int kPerformance = 81;
inline constexpr int kMultiprocessorSupport = 82;
inline constexpr int kNumberOfThreads = 83;
inline constexpr int kPerformanceNote = 84;
inline constexpr int kBatchSettings = 85;
inline constexpr int kOn = 86;
inline constexpr int kOff = 87;
inline constexpr int kManagePresets = 89;
inline constexpr int kPreview = 91;
inline constexpr int kAbout = 92;
inline constexpr int kNotASkinColor = 93;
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
inline constexpr int kCheckForUpdates = 105;  // one text object with Text7::kCheckForUpdates
inline constexpr int kOpenPreferences = 107;
inline constexpr int kLanguage = 111;
inline constexpr int kUseMask = 134;
inline constexpr int kHoursUnit = 137;
inline constexpr int kMinutesUnit = 138;
inline constexpr int kSecondsUnit = 139;
inline constexpr int kElapsedTimePrefix = 140;
inline constexpr int kEstimatedTimeLeftPrefix = 141;
inline constexpr int kPluginChooser = 142;  // "Plugin:", the console's chooser of the filter it manages
}  // namespace Text8
