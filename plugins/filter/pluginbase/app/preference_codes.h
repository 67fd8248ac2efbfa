// The four-character codes of the preferences, one name each, so that a mistyped code fails to compile instead of
// reading a preference that does not exist. The preference table (preference_table.cpp) defines them.
#pragma once

#include "app/values/four_char_code.h"

namespace PreferenceCode {
// The filter window's place and state, kept from one session to the next.
inline constexpr FourCharCode kWindowWidth = FourCC("prWw");
inline constexpr FourCharCode kWindowHeight = FourCC("prWh");
inline constexpr FourCharCode kWindowX = FourCC("prWx");  // -1: no position stored yet
inline constexpr FourCharCode kWindowY = FourCC("prWy");
inline constexpr FourCharCode kWindowMaximized = FourCC("prWz");
inline constexpr FourCharCode kCollapsedGroups = FourCC("prCg");
inline constexpr FourCharCode kPreviewMode = FourCC("prPm");
inline constexpr FourCharCode kPreviewSplitView = FourCC("prPs");
// The look of the windows.
inline constexpr FourCharCode kColourTheme = FourCC("prTm");
inline constexpr FourCharCode kBrightness = FourCC("prBl");
inline constexpr FourCharCode kMainPreviewBackground = FourCC("prPb");
inline constexpr FourCharCode kThumbnailBackground = FourCC("prTb");
inline constexpr FourCharCode kMatchBackgroundWithMaskColour = FourCC("prMm");
// Processing and the skin mask.
inline constexpr FourCharCode kThreadCount = FourCC("prTc");
inline constexpr FourCharCode kAutoExpandPreview = FourCC("prMe");
inline constexpr FourCharCode kDefaultLatitude = FourCC("prMl");
inline constexpr FourCharCode kAutoSwitchToExpandMaskColour = FourCC("prSe");
inline constexpr FourCharCode kCentreWeightedAutoMask = FourCC("prCw");
inline constexpr FourCharCode kFaceDetection = FourCC("prFD");
// Bracketing.
inline constexpr FourCharCode kBracketingParameter = FourCC("prBp");
inline constexpr FourCharCode kBracketingPreviews = FourCC("prBr");
inline constexpr FourCharCode kBracketingStep = FourCC("prBs");
inline constexpr FourCharCode kBracketingReplacePreviews = FourCC("prBc");
// Presets, updates and data collection.
inline constexpr FourCharCode kPresetsImported = FourCC("prIm");
inline constexpr FourCharCode kCheckForUpdates = FourCC("prU1");
inline constexpr FourCharCode kUpdateSchedule = FourCC("prU2");
inline constexpr FourCharCode kLastTimeUpdated = FourCC("prU3");
inline constexpr FourCharCode kDataCollectionAccepted = FourCC("prDc");
inline constexpr FourCharCode kLanguage = FourCC("prLn");
// The standalone program's strip of images and its batch.
inline constexpr FourCharCode kMaximumCached = FourCC("prTx");
inline constexpr FourCharCode kThumbnailCacheSize = FourCC("prTi");
inline constexpr FourCharCode kMaximumThumbnailSize = FourCC("prTs");
inline constexpr FourCharCode kUseLastParameters = FourCC("prBo");
inline constexpr FourCharCode kShowFileNames = FourCC("prBf");
inline constexpr FourCharCode kPrepareOnStartup = FourCC("prBb");
}  // namespace PreferenceCode
