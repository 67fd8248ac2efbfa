// The four-character codes by which the filter's parameters are stored, scripted and looked up, one name each, so
// that a mistyped code fails to compile instead of reading a parameter that does not exist. The filter's parameter
// table (retouch/table) declares what each parameter is; the engine, the window and the hosts address it by these.
#pragma once

#include "app/values/four_char_code.h"

namespace ParameterCode {
// The preset selector: the built-in or user preset the values came from.
inline constexpr FourCharCode kFilterSettings = FourCC("stvS");
// The four group headers carry small numbers instead of codes.
inline constexpr FourCharCode kDetailSmoothingGroup = 2;
inline constexpr FourCharCode kSkinTonesMaskGroup = 3;
inline constexpr FourCharCode kEnhancementsGroup = 4;
inline constexpr FourCharCode kOutputOptionsGroup = 5;
// Detail smoothing.
inline constexpr FourCharCode kFineDetail = FourCC("stvN");
inline constexpr FourCharCode kMediumDetail = FourCC("stvO");
inline constexpr FourCharCode kLargeDetail = FourCC("stvP");
inline constexpr FourCharCode kThreshold = FourCC("stvB");
inline constexpr FourCharCode kSmoothing = FourCC("stnS");
inline constexpr FourCharCode kPortraitSize = FourCC("stnP");  // 0 reads as the automatic size
inline constexpr FourCharCode kPortraitSizeClass = FourCC("vlPs");
// Skin tones mask.
inline constexpr FourCharCode kMask = FourCC("vlMs");
inline constexpr FourCharCode kMaskOn = FourCC("vlMk");
inline constexpr FourCharCode kNewMask = FourCC("vlMn");
inline constexpr FourCharCode kIgnoreNewMask = FourCC("vlMr");
inline constexpr FourCharCode kMaskPreset = FourCC("vlSp");
inline constexpr FourCharCode kFeathering = FourCC("vlSx");
inline constexpr FourCharCode kMaskOpacity = FourCC("vlSo");
inline constexpr FourCharCode kFuzziness = FourCC("vlHw");
inline constexpr FourCharCode kMaskHue = FourCC("vlSh");
inline constexpr FourCharCode kMaskSaturation = FourCC("vlSs");
inline constexpr FourCharCode kMaskLuminance = FourCC("vlSt");
inline constexpr FourCharCode kMaskLatitude = FourCC("vlSr");
inline constexpr FourCharCode kMaskUndefinedLink = FourCC("vlSg");  // linked to the mask, defined by no table
inline constexpr FourCharCode kMatte = FourCC("vlSa");
inline constexpr FourCharCode kSkinTonality = FourCC("vlTn");
// Enhancements.
inline constexpr FourCharCode kEnhancementsOn = FourCC("vlEe");
inline constexpr FourCharCode kEnhancementsOnMaskOnly = FourCC("vlEm");
inline constexpr FourCharCode kSharpness = FourCC("stvM");
inline constexpr FourCharCode kSoftness = FourCC("rgBl");
inline constexpr FourCharCode kUseMask = FourCC("stUM");
inline constexpr FourCharCode kWarmth = FourCC("st4V");
inline constexpr FourCharCode kTint = FourCC("vlHu");
inline constexpr FourCharCode kBrightness = FourCC("st4X");
inline constexpr FourCharCode kContrast = FourCC("st4W");
inline constexpr FourCharCode kEqualize = FourCC("vlHe");
// Output options.
inline constexpr FourCharCode kMaskToTransparency = FourCC("vlMt");
inline constexpr FourCharCode kOutput = FourCC("pdOu");  // 0 same layer, 1 new layer, 2 new document
inline constexpr FourCharCode kNewLayerOpacity = FourCC("pdNo");
inline constexpr FourCharCode kOutputType = FourCC("pdOt");
inline constexpr FourCharCode kRunFromConsole = FourCC("cnRn");
// Rows of the engine's own table only, which the engine fills from the values above.
inline constexpr FourCharCode kPortraitSizeInternal = FourCC("vlPx");
inline constexpr FourCharCode kBlurRadius = FourCC("gb01");  // takes the feathering
inline constexpr FourCharCode kBlurStrength = FourCC("gb02");
inline constexpr FourCharCode kBlurThreshold = FourCC("gb03");
inline constexpr FourCharCode kBlurSuppression = FourCC("gb04");
}  // namespace ParameterCode
