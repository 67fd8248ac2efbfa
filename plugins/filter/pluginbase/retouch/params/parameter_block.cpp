/*
 * Turns a pass's user values into engine settings, the engine-internal parameter table and the
 * processing record. ReadEngineParameters clamps a copy of the values to their ranges. It reads
 * each field bound in kFilterEngineFields through ClampedReader, then derives portrait size,
 * sharpness and blur radii from the pass's shift. BuildParameterBlock runs that read, defines the
 * internal table and writes the settings into its definitions. It then mirrors the definitions
 * into the values, fills the record and decides the transparency rule anew each time.
 */
#include "retouch/params/parameter_block.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "retouch/params/engine_parameter_table.h"
#include "retouch/table/filter_parameter_rows.h"

namespace {

// The engine keeps its smoothing quality at this value, which selects the default blend divisor.
constexpr int32_t kSmoothingQuality = 64;

// Limits every index's value of every definition to the definition's range.
void ClampToRanges(CSDKValueList& values) {
  std::vector<ValueIndex> indices;
  for (CSDKValue& definition : values) {
    // std::clamp needs the minimum not above the maximum, so a definition with an inverted range
    // is left unclamped.
    if (definition.GetMin() > definition.GetMax()) continue;
    indices.clear();
    definition.CollectIndices(indices);
    for (ValueIndex index : indices) {
      // A smoothing of 1000 on a 0..100 row becomes 100, as the block's smoothing shows in the
      // out-of-range test.
      definition.SetValueAt(index, std::clamp(definition.GetValueAt(index), definition.GetMin(), definition.GetMax()));
    }
  }
}

// Readers over an already clamped copy. A code the list lacks reads 0, so that no sentinel enters the arithmetic.
class ClampedReader {
 public:
  ClampedReader(CSDKValueList& values, ValueIndex index) : values_(values), index_(index) {}
  // Looks the code up before reading it at the reader's index, so an absent code reads 0.
  int32_t Raw(FourCharCode code) const { return values_.FindByKey(code) ? values_.GetValueByIdAt(index_, code) : 0; }
  int32_t Scaled(FourCharCode code) const { return values_.GetScaledValueAt(index_, code); }
  int32_t Current(FourCharCode code) const { return values_.FindByKey(code) ? values_.GetValueById(code) : 0; }

 private:
  CSDKValueList& values_;
  ValueIndex index_;
};

int32_t CurrentOrZero(const CSDKValueList* list, FourCharCode code) {
  const CSDKValue* value = list ? list->FindByKey(code) : nullptr;
  return value ? value->GetValue() : 0;
}

}  // namespace

// Each option counts as on for any nonzero value, so an output of 2 qualifies like 1; a null list
// gives false.
bool AsksMaskInTransparency(const CSDKValueList* sessionParameters) {
  return CurrentOrZero(sessionParameters, ParameterCode::kMaskOn) != 0 &&
         CurrentOrZero(sessionParameters, ParameterCode::kMaskToTransparency) != 0 && CurrentOrZero(sessionParameters, ParameterCode::kOutput) != 0;
}

int32_t AutomaticPortraitSize(int32_t width, int32_t height, int32_t scaleShift) {
  // The long side is brought back to full size by the shift, held to 0..16 and widened to 64 bits
  // so the shift cannot overflow; 2000 at shift 1 counts as 4000.
  const int64_t longSide = int64_t{std::max(width, height)} << std::clamp(scaleShift, 0, 16);
  // A long side of 4000 gives 2500 x 55 / 3200 + 20 = 62.97, truncated to 62; 1200 gives about
  // 14.8, raised to 20; 9000 gives about 148.9, held at 100.
  float size = static_cast<float>(longSide - 1500) * 55.0f / 3200.0f + 20.0f;
  size = std::clamp(size, 20.0f, 100.0f);
  return static_cast<int32_t>(size);
}

// Same mapping as SetSmoothingGlobals, but returned, so each record can carry its own divisor.
int32_t CombineBlendDivisorForQuality(int32_t quality) {
  if (quality == 1) return 48;
  if (quality == 2) return 32;
  return 64;
}

bool ReadEngineParameters(EngineSettings& settings, const CSDKValueList& values, ValueIndex index,
                          const EnginePassFacts& pass) {
  // Returns before touching the settings, so a refused read leaves every field as it was.
  if (values.empty() || !pass.hasMask) return false;
  CSDKValueList clamped = values;
  ClampToRanges(clamped);
  const ClampedReader read(clamped, index);
  // Keeps the divisions by 1 << shift below to 1, 2 or 4.
  const int32_t shift = std::clamp(pass.scaleShift, 0, 2);

  // Starting from a copy means fields the table does not bind, and kNone bindings, keep their
  // previous values.
  EngineSettings s = settings;
  for (const EngineField& binding : kFilterEngineFields) {
    switch (binding.read) {
      case EngineRead::kNone: break;
      case EngineRead::kValue: s.*binding.field = read.Raw(binding.code); break;
      case EngineRead::kScaled: s.*binding.field = read.Scaled(binding.code); break;
      case EngineRead::kCurrent: s.*binding.field = read.Current(binding.code); break;
    }
  }
  if (s.portraitSize == 0) s.portraitSize = AutomaticPortraitSize(pass.sourceWidth, pass.sourceHeight, shift);
  s.sizeClass = 2;
  // The mask's opacity counts only while the mask is applied.
  if (read.Raw(ParameterCode::kMaskOn) < 1) s.maskOpacity = 0;
  // Sharpness is given at full size: 20 becomes 10 at half size and 5 at quarter size.
  s.sharpness /= 1 << shift;
  // Portrait size 62 gives 62 x 25 / 100 = 15, plus 75, so 90.
  s.sharpenRadius50 = s.portraitSize * 25 / 100 + 75;
  // Multiplies before dividing: radius 90 and softness 20 give 90 x 20 x 40 / 100 = 720 at full
  // size and 360 at shift 1.
  s.softenRadius50 = s.sharpenRadius50 * s.softness * 40 / (100 * (1 << shift));
  settings = s;
  return true;
}

void BuildParameterBlock(CProcessingParams& block, EngineSettings& settings, const SmoothingSettings& levelRecords,
                         const CSDKValueList& engineValues, ValueIndex index, const EnginePassFacts& pass,
                         CSDKValueList& definitions, CSDKValueDataList& values) {
  // The result is ignored: a refused read keeps the earlier settings, and the block is still built
  // from them.
  ReadEngineParameters(settings, engineValues, index, pass);
  DefineEngineParameters(definitions, values);
  if (pass.finalRender) settings.matte = 0;

  // Only values inside an internal row's range are taken; the row keeps its default otherwise.
  definitions.SetValueById(ParameterCode::kPortraitSizeClass, settings.sizeClass);
  definitions.SetValueById(ParameterCode::kPortraitSizeInternal, settings.portraitSize);
  definitions.SetValueById(ParameterCode::kFineDetail, settings.fineDetail);
  definitions.SetValueById(ParameterCode::kMediumDetail, settings.mediumDetail);
  definitions.SetValueById(ParameterCode::kLargeDetail, settings.largeDetail);
  definitions.SetValueById(ParameterCode::kThreshold, settings.threshold);
  definitions.SetValueById(ParameterCode::kFuzziness, settings.fuzziness);
  definitions.SetValueById(ParameterCode::kMaskOpacity, settings.maskOpacity);
  definitions.SetValueById(ParameterCode::kBlurRadius, settings.feathering);
  definitions.SetValueById(ParameterCode::kMaskHue, settings.hue);
  definitions.SetValueById(ParameterCode::kMaskSaturation, settings.saturation);
  definitions.SetValueById(ParameterCode::kMaskLuminance, settings.luminance);
  definitions.SetValueById(ParameterCode::kMaskLatitude, settings.latitude);
  definitions.SetValueById(ParameterCode::kMatte, settings.matte);
  values.AssignFromValues(definitions);

  block.combineBlendDivisor = CombineBlendDivisorForQuality(kSmoothingQuality);
  block.smoothing = settings.smoothingAmount;
  block.matte = settings.matte;
  // Softness strengthens the sharpening: softness 20 and sharpness 20 give (sqrt(0.2) x 5 + 1) x
  // 20 = 64.7, truncated to 64.
  block.sharpenAmount = static_cast<int32_t>((std::sqrt(settings.softness / 100.0) * 5.0 + 1.0) * settings.sharpness);
  block.sharpenOn = settings.sharpness > 0;
  block.softenOn = settings.softness > 0;
  // Rescales a 0..100 percentage to 0..128: 50 gives 64, 100 gives 128.
  block.useMaskAmount = static_cast<int32_t>(static_cast<float>(settings.useMask) * 128.0f / 100.0f);
  block.enhancementsOn = settings.enhancementsOn;
  block.warmth = settings.warmth;
  block.tint = settings.tint;
  block.brightness = settings.brightness;
  block.contrast = settings.contrast;
  block.source = nullptr;
  block.destination = nullptr;
  block.levelRecords = levelRecords;
  block.values = values;
  block.definitions = definitions;

  // The skin mask goes to the output's transparency instead of limiting the blend; decided anew on every build,
  // so that one such render does not leave later renders ignoring the mask.
  const bool maskToTransparency =
      AsksMaskInTransparency(pass.sessionParameters) && pass.destinationChannels == 4 && pass.finalRender;
  block.blendThroughSkinMask = maskToTransparency ? 0 : 1;
}
