// The blur's coefficient sets, stripe layout and parameter reading, and the factory of the engine's members.
#include "processing/gaussian_blur_processor.h"

#include <cmath>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"

namespace VLAPIEX {

// q follows one fitted line from sigma 2.5 on and another below it (at 2.5, q = 0.98711 x 2.5 -
// 0.9633 = 1.504475); b0 to b3 are cubics in q. The last entry is 1 minus the sum of the three
// ratios, so the four coefficients sum to one and a flat run keeps its level.
void GaussianCoefficients(double sigma, double (&set)[4]) {
  const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.9633 : 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * sigma);
  const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q;
  const double b1 = 2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q;
  const double b2 = -(1.4281 * q * q + 1.26661 * q * q * q);
  const double b3 = 0.422205 * q * q * q;
  set[0] = b1 / b0;
  set[1] = b2 / b0;
  set[2] = b3 / b0;
  set[3] = 1 - (b1 + b2 + b3) / b0;
}

void PrepareGaussianCoefficients(GaussianBlurContext& context) {
  // Four tables of 4096 entries, one per coefficient; they replace any tables set before, and the
  // context owns them.
  for (auto& table : context.coefficientTables) table = std::make_unique<int64_t[]>(kGaussianCoefficientSets);
  const double radius = context.parameters.radius;
  for (int32_t j = 0; j < kGaussianCoefficientSets; ++j) {
    // The formula holds for every sigma, also below 0.5 (at 0, q = -0.17398): set 0 is not an identity.
    const double sigma = radius * 0.25 * j / (kGaussianCoefficientSets - 1);
    // The sets step linearly from sigma 0 at j = 0 to radius / 4 at j = 4095; with radius 8, set
    // 2047 has sigma 2 x 2047 / 4095, just under 1.
    double set[4];
    GaussianCoefficients(sigma, set);
    // The cast truncates toward zero; the test's reference does the same, so the two agree bit for
    // bit.
    for (int t = 0; t < 4; ++t) context.coefficientTables[t][j] = static_cast<int64_t>(set[t] * 2147483648.0);
    // The last set belongs to sigma = radius / 4, the set used everywhere when no scale image is
    // given.
    if (j == kGaussianCoefficientSets - 1) std::copy(set, set + 4, context.constantSet);
  }
}

std::vector<int32_t> GaussianBlurStripeStarts(int32_t blocks, int32_t count) {
  std::vector<int32_t> starts;
  // When blocks or count is zero or negative, the list is empty and does not even hold the end.
  if (blocks <= 0 || count <= 0) return starts;
  const float perStripe = static_cast<float>(blocks) / static_cast<float>(count);
  for (int32_t i = 0; i < count; ++i) {
    // With 47 blocks and 8 stripes each step is 5.875, giving starts 0, 5, 11, 17, 23, 29, 35 and
    // 41, then 47. When count exceeds blocks, starts repeat and some stripes are empty.
    starts.push_back(std::min(static_cast<int32_t>(perStripe * static_cast<float>(i)), blocks));
    if (i + 1 < count && std::min(static_cast<int32_t>(perStripe * static_cast<float>(i + 1)), blocks) >= blocks) {
      break;  // this stripe already reaches the end: no further stripe is started
    }
  }
  starts.push_back(blocks);
  return starts;
}

namespace {

// The engine's blur rows the values are read from; the engine's own table defines them.
constexpr FourCharCode kBlurRadius = FourCC("gb01");
constexpr FourCharCode kBlurStrength = FourCC("gb02");
constexpr FourCharCode kBlurThreshold = FourCC("gb03");
constexpr FourCharCode kBlurSuppression = FourCC("gb04");

}  // namespace

GaussianBlurParams GaussianBlurParamsFromValues(const CSDKValueDataList* values, const CSDKValueList* definitions,
                                                const int32_t* threadCount) {
  // If either list is null, every code reads 0, which gives radius 0 and so a plain copy.
  const auto value = [&](FourCharCode code) {
    return values != nullptr && definitions != nullptr
               ? GetScaledParameterValue(code, *values, *definitions, true, CSDKValueData::kCommonIndex)
               : 0;
  };
  GaussianBlurParams parameters;
  parameters.fromValueLists = 1;
  parameters.radius = static_cast<double>(value(kBlurRadius));
  parameters.strength = value(kBlurStrength);
  parameters.threshold = value(kBlurThreshold);
  parameters.haloSuppression = value(kBlurSuppression);
  parameters.threadCount = threadCount != nullptr ? *threadCount : 8;
  return parameters;
}

CImageProcessor* CreateGaussianBlurProcessor(int32_t imageType, int32_t variant) {
  // The 16-bit image type picks its member whatever the variant; for other types, variants 0 and 1
  // each have their own member, and any other variant takes the one with 64-pixel blocks.
  if (imageType == kImageTypeRgb16) {
    return new CGaussianBlurProcessor<0, CViewTile<M16_Info, 0>, CViewTile<Y_16Info, 0>, CViewTile<Y_16Info, 0>, 128,
                                      1>();
  }
  if (variant == 0) {
    return new CGaussianBlurProcessor<0, CViewTile<M8_Info, 0>, CViewTile<Y_16Info, 0>, CViewTile<Y_16Info, 0>, 128,
                                      1>();
  }
  if (variant == 1) {
    return new CGaussianBlurProcessor<0, CViewTile<M8_Info, 1>, CViewTile<Y_16Info, 1>, CViewTile<Y_16Info, 1>, 128,
                                      1>();
  }
  return new CGaussianBlurProcessor<0, CViewTile<M8_Info, 2>, CViewTile<Y_16Info, 2>, CViewTile<Y_16Info, 2>, 64, 1>();
}

}  // namespace VLAPIEX
