#include "retouch/params/parameter_block.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "retouch/params/engine_parameter_table.h"

namespace {

// The engine keeps its smoothing quality at this value, which selects the default blend divisor.
constexpr int32_t kSmoothingQuality = 64;

// Limits every index's value of every definition to the definition's range.
void ClampToRanges(CSDKValueList& values) {
  std::vector<ValueIndex> indices;
  for (CSDKValue& definition : values) {
    if (definition.GetMin() > definition.GetMax()) continue;
    indices.clear();
    definition.CollectIndices(indices);
    for (ValueIndex index : indices) {
      definition.SetValueAt(index, std::clamp(definition.GetValueAt(index), definition.GetMin(), definition.GetMax()));
    }
  }
}

// Readers over an already clamped copy. A code the list lacks reads 0, so that no sentinel enters the arithmetic.
class ClampedReader {
 public:
  ClampedReader(CSDKValueList& values, ValueIndex index) : values_(values), index_(index) {}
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

bool AsksMaskInTransparency(const CSDKValueList* sessionParameters) {
  return CurrentOrZero(sessionParameters, FourCC("vlMk")) != 0 &&
         CurrentOrZero(sessionParameters, FourCC("vlMt")) != 0 && CurrentOrZero(sessionParameters, FourCC("pdOu")) != 0;
}

int32_t AutomaticPortraitSize(int32_t width, int32_t height, int32_t scaleShift) {
  const int64_t longSide = int64_t{std::max(width, height)} << std::clamp(scaleShift, 0, 16);
  float size = static_cast<float>(longSide - 1500) * 55.0f / 3200.0f + 20.0f;
  size = std::clamp(size, 20.0f, 100.0f);
  return static_cast<int32_t>(size);
}

int32_t CombineBlendDivisorForQuality(int32_t quality) {
  if (quality == 1) return 48;
  if (quality == 2) return 32;
  return 64;
}

bool ReadEngineParameters(EngineSettings& settings, const CSDKValueList& values, ValueIndex index,
                          const EnginePassFacts& pass) {
  if (values.empty() || !pass.hasMask) return false;
  CSDKValueList clamped = values;
  ClampToRanges(clamped);
  const ClampedReader read(clamped, index);
  const int32_t shift = std::clamp(pass.scaleShift, 0, 2);

  EngineSettings s = settings;
  s.smoothingAmount = read.Raw(FourCC("stnS"));
  s.threshold = read.Raw(FourCC("stvB"));
  s.portraitSize = read.Raw(FourCC("stnP"));
  if (s.portraitSize == 0) s.portraitSize = AutomaticPortraitSize(pass.sourceWidth, pass.sourceHeight, shift);
  s.sizeClass = 2;
  s.fineDetail = read.Raw(FourCC("stvN"));
  s.mediumDetail = read.Raw(FourCC("stvO"));
  s.largeDetail = read.Raw(FourCC("stvP"));
  s.matte = read.Current(FourCC("vlSa"));
  s.maskOpacity = read.Raw(FourCC("vlMk")) < 1 ? 0 : read.Raw(FourCC("vlSo"));
  s.feathering = read.Raw(FourCC("vlSx"));
  s.fuzziness = read.Raw(FourCC("vlHw"));
  s.hue = read.Raw(FourCC("vlSh"));
  s.saturation = read.Raw(FourCC("vlSs"));
  s.luminance = read.Raw(FourCC("vlSt"));
  s.latitude = read.Raw(FourCC("vlSr"));
  s.enhancementsOn = read.Raw(FourCC("vlEe"));
  s.sharpness = read.Scaled(FourCC("stvM")) / (1 << shift);
  s.softness = read.Scaled(FourCC("rgBl"));
  s.sharpenRadius50 = s.portraitSize * 25 / 100 + 75;
  s.softenRadius50 = s.sharpenRadius50 * s.softness * 40 / (100 * (1 << shift));
  s.useMask = read.Raw(FourCC("stUM"));
  s.warmth = read.Scaled(FourCC("st4V"));
  s.tint = read.Scaled(FourCC("vlHu"));
  s.brightness = read.Scaled(FourCC("st4X"));
  s.contrast = read.Scaled(FourCC("st4W"));
  settings = s;
  return true;
}

void BuildParameterBlock(CProcessingParams& block, EngineSettings& settings, const SmoothingSettings& levelRecords,
                         const CSDKValueList& engineValues, ValueIndex index, const EnginePassFacts& pass,
                         CSDKValueList& definitions, CSDKValueDataList& values) {
  ReadEngineParameters(settings, engineValues, index, pass);
  DefineEngineParameters(definitions, values);
  if (pass.finalRender) settings.matte = 0;

  // Only values inside an internal row's range are taken; the row keeps its default otherwise.
  definitions.SetValueById(FourCC("vlPs"), settings.sizeClass);
  definitions.SetValueById(FourCC("vlPx"), settings.portraitSize);
  definitions.SetValueById(FourCC("stvN"), settings.fineDetail);
  definitions.SetValueById(FourCC("stvO"), settings.mediumDetail);
  definitions.SetValueById(FourCC("stvP"), settings.largeDetail);
  definitions.SetValueById(FourCC("stvB"), settings.threshold);
  definitions.SetValueById(FourCC("vlHw"), settings.fuzziness);
  definitions.SetValueById(FourCC("vlSo"), settings.maskOpacity);
  definitions.SetValueById(FourCC("gb01"), settings.feathering);
  definitions.SetValueById(FourCC("vlSh"), settings.hue);
  definitions.SetValueById(FourCC("vlSs"), settings.saturation);
  definitions.SetValueById(FourCC("vlSt"), settings.luminance);
  definitions.SetValueById(FourCC("vlSr"), settings.latitude);
  definitions.SetValueById(FourCC("vlSa"), settings.matte);
  values.AssignFromValues(definitions);

  block.combineBlendDivisor = CombineBlendDivisorForQuality(kSmoothingQuality);
  block.smoothing = settings.smoothingAmount;
  block.matte = settings.matte;
  block.sharpenAmount = static_cast<int32_t>((std::sqrt(settings.softness / 100.0) * 5.0 + 1.0) * settings.sharpness);
  block.sharpenOn = settings.sharpness > 0;
  block.softenOn = settings.softness > 0;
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
