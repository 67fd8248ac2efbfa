/*
 * Checks the parameter block end to end: the level threshold table, the internal rows against a
 * golden file, the automatic portrait size, blur radii and sharpening. It also checks refused
 * reads, clamping of out-of-range values, zero reads of absent codes, the per-build transparency
 * rule and the blend divisor. Most cases start from the filter's defaults, change a few codes with
 * Set and build over a full-size 4000 x 3000 pass with its mask made.
 */
#include "retouch/params/parameter_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/values/testing/value_table_golden.h"
#include "retouch/params/engine_parameter_table.h"
#include "retouch/table/filter_parameter_table.h"
#include "retouch/params/processing_params.h"
#include "retouch/params/testing/engine_pass.h"

namespace {

// The session's parameters with their defaults, as the engine copies them.
CSDKValueList UserValues() { return FilterParameterDefaults(); }

// Overwrites the current value of a code; the code must already be in the list.
void Set(CSDKValueList& values, const char (&code)[5], int32_t value) {
  values.FindByKey(FourCC(code))->SetValue(value);
}

EnginePassFacts Pass(int32_t width = 4000, int32_t height = 3000, int32_t shift = 0) {
  return vl::testing::PassWithMask(width, height, shift);
}

struct Built {
  CProcessingParams block;
  EngineSettings settings;
  CSDKValueList definitions;
  CSDKValueDataList values;
};

// Each call starts from default settings and a freshly built level table, and reads at value index
// -1.
Built Build(const CSDKValueList& user, const EnginePassFacts& pass) {
  Built built;
  SmoothingSettings levels;
  BuildLevelThresholdTable(levels);
  BuildParameterBlock(built.block, built.settings, levels, user, -1, pass, built.definitions, built.values);
  return built;
}

TEST(LevelThresholdTable, BaseTableShiftedPerLevel) {
  SmoothingSettings settings;
  EXPECT_EQ(settings.recordSize, 2732);
  BuildLevelThresholdTable(settings);
  EXPECT_EQ(settings.levelCount, 8);
  EXPECT_EQ(settings.tablesBuilt, 1);
  const int32_t base[11] = {64, 128, 160, 192, 220, 220, 220, 220, 192, 160, 128};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(settings.levels[i].entryCount, 11);
    EXPECT_EQ(settings.levels[i].level, i);
    for (int j = 0; j < 11; ++j) {
      // Level 0 shifts luma by 0 and chroma by 1, level 2 luma by 1 and chroma by 3. So 64 x 3 =
      // 192 gives 192 and 96 at level 0, 96 and 24 at level 2, as checked below.
      EXPECT_EQ(settings.levels[i].entries[j][0], (base[j] * 3) >> (i > 1 ? i - 1 : i)) << i << " " << j;
      EXPECT_EQ(settings.levels[i].entries[j][1], (base[j] * 3) >> (i + 1));
      EXPECT_EQ(settings.levels[i].entries[j][2], (base[j] * 3) >> (i + 1));
    }
    // Only the first 11 of the 22 entries are filled, so the twelfth stays zero.
    EXPECT_EQ(settings.levels[i].entries[11][0], 0);
  }
  EXPECT_EQ(settings.levels[0].entries[0][0], 192);
  EXPECT_EQ(settings.levels[0].entries[0][1], 96);
  EXPECT_EQ(settings.levels[2].entries[0][0], 96);
  EXPECT_EQ(settings.levels[2].entries[0][1], 24);
  EXPECT_EQ(CProcessingParams().recordSize, 2928);
  EXPECT_EQ(CProcessingParams().blendThroughSkinMask, 1);
}

// The engine's own rows match the golden table, in order, and every value starts at its row's default.
TEST(EngineParameterTable, RowsInOrder) {
  CSDKValueList definitions;
  CSDKValueDataList values;
  // A stale entry put in first must be gone afterwards, since the sizes must then match.
  values.Append(CSDKValueData(FourCC("junk"), 1));
  DefineEngineParameters(definitions, values);
  vl::testing::ExpectMatchesGolden(definitions, "engine_parameter_table.golden");
  ASSERT_EQ(values.size(), definitions.size());
  for (size_t i = 0; i < definitions.size(); ++i) {
    const CSDKValue& definition = definitions.Items()[i];
    EXPECT_EQ(values.Items()[i].GetCode(), definition.GetCode()) << i;
    EXPECT_EQ(values.Items()[i].GetValueAt(-1), definition.GetDefault()) << i;
    EXPECT_EQ(definition.GetStep(), 1) << i;
  }
}

TEST(ReadEngineParameters, AutomaticPortraitSize) {
  struct Case {
    int32_t width, height, shift, size;
  };
  for (const Case c :
       {Case{4000, 3000, 0, 62}, Case{2000, 1500, 1, 62}, Case{1200, 900, 0, 20}, Case{9000, 6000, 0, 100}}) {
    EXPECT_EQ(AutomaticPortraitSize(c.width, c.height, c.shift), c.size) << c.width;
    EngineSettings settings;
    EXPECT_TRUE(ReadEngineParameters(settings, UserValues(), -1, Pass(c.width, c.height, c.shift)));
    EXPECT_EQ(settings.portraitSize, c.size) << c.width;
    EXPECT_EQ(settings.sizeClass, 2);
  }
}

TEST(ReadEngineParameters, BlurRadiiAndSharpening) {
  CSDKValueList user = UserValues();
  // Portrait size 62 gives a sharpen radius of 90; softness 20 with that radius gives 720, halved
  // at shift 1.
  Set(user, "stnP", 62);
  Set(user, "rgBl", 20);
  Set(user, "stvM", 10);
  struct Case {
    int32_t shift, softenRadius50, sharpness, sharpenAmount;
  };
  // Sharpness halves with the shift, and the sharpen amount with it: 64 at full size, 32 at half
  // size.
  for (const Case c : {Case{0, 720, 20, 64}, Case{1, 360, 10, 32}}) {
    const Built built = Build(user, Pass(4000, 3000, c.shift));
    EXPECT_EQ(built.settings.sharpenRadius50, 90);
    EXPECT_EQ(built.settings.softenRadius50, c.softenRadius50);
    EXPECT_EQ(built.settings.sharpness, c.sharpness);
    EXPECT_EQ(built.block.sharpenAmount, c.sharpenAmount);
    EXPECT_EQ(built.block.sharpenOn, 1);
    EXPECT_EQ(built.block.softenOn, 1);
  }
}

TEST(ReadEngineParameters, RefusesWithoutMaskOrValues) {
  EngineSettings settings;
  settings.threshold = 77;
  EnginePassFacts noMask = Pass();
  noMask.hasMask = false;
  EXPECT_FALSE(ReadEngineParameters(settings, UserValues(), -1, noMask));
  EXPECT_FALSE(ReadEngineParameters(settings, CSDKValueList(), -1, Pass()));
  EXPECT_EQ(settings.threshold, 77);
  // The block is still built from the settings as they were.
  SmoothingSettings levels;
  CProcessingParams block;
  CSDKValueList definitions;
  CSDKValueDataList values;
  settings.smoothingAmount = 33;
  // The mask-less pass refuses the read inside the build, so the smoothing of 33 set by hand
  // reaches the block.
  BuildParameterBlock(block, settings, levels, UserValues(), -1, noMask, definitions, values);
  EXPECT_EQ(block.smoothing, 33);
}

TEST(BuildParameterBlock, InternalValuesAndBlock) {
  CSDKValueList user = UserValues();
  Set(user, "stUM", 50);
  Set(user, "stvN", -7);
  Set(user, "vlSa", 2);
  Built preview = Build(user, Pass());
  // stUM 50 becomes 50 x 128 / 100 = 64.
  EXPECT_EQ(preview.block.useMaskAmount, 64);
  EXPECT_EQ(preview.block.matte, 2);
  EXPECT_EQ(preview.definitions.GetValueById(FourCC("vlSa")), 2);
  EXPECT_EQ(preview.definitions.GetValueById(FourCC("stvN")), -7);
  EXPECT_EQ(preview.definitions.GetValueById(FourCC("vlPs")), 2);
  // No portrait size was set, so the automatic 62 of a 4000 x 3000 source is stored, beside the
  // fixed size class 2.
  EXPECT_EQ(preview.definitions.GetValueById(FourCC("vlPx")), 62);
  // The values list mirrors the definitions, in order.
  ASSERT_EQ(preview.values.size(), 22u);
  EXPECT_EQ(preview.values.FindByKey(FourCC("stvN"))->GetValue(), -7);
  EXPECT_EQ(preview.block.values.size(), 22u);
  EXPECT_EQ(preview.block.definitions.size(), 22u);
  EXPECT_EQ(preview.block.levelRecords.levelCount, 8);
  EXPECT_EQ(preview.block.source, nullptr);

  EnginePassFacts finalPass = Pass();
  finalPass.finalRender = true;
  Set(user, "stUM", 100);
  Built render = Build(user, finalPass);
  // The final render drops the matte from both the record and the definitions although vlSa is
  // still 2, while stUM 100 gives the full 128.
  EXPECT_EQ(render.block.matte, 0);
  EXPECT_EQ(render.definitions.GetValueById(FourCC("vlSa")), 0);
  EXPECT_EQ(render.block.useMaskAmount, 128);

  Set(user, "vlMk", 0);
  // Turning vlMk off leaves vlSo at 0 in the internal table.
  EXPECT_EQ(Build(user, Pass()).definitions.GetValueById(FourCC("vlSo")), 0);
}

TEST(BuildParameterBlock, OutOfRangeValuesAreLimited) {
  CSDKValueList user = UserValues();
  Set(user, "stvN", 5000);
  Set(user, "stvB", -900);
  Set(user, "stvM", 1 << 30);
  Set(user, "rgBl", 1 << 30);
  Set(user, "stnS", 1000);
  Set(user, "stUM", -50);
  const Built built = Build(user, Pass());
  // stvN 5000 is held at its row's top of 20 and stvB -900 at its bottom of 0.
  EXPECT_EQ(built.definitions.GetValueById(FourCC("stvN")), 20);
  EXPECT_EQ(built.definitions.GetValueById(FourCC("stvB")), 0);
  // The huge stvM and rgBl are held to their ranges before any product, so sharpness and softness
  // come out as 80 and 40.
  EXPECT_EQ(built.settings.sharpness, 80);
  EXPECT_EQ(built.settings.softness, 40);
  EXPECT_EQ(built.block.smoothing, 100);
  // stUM -50 is raised to 0 before rescaling, so the amount is 0 rather than negative.
  EXPECT_EQ(built.block.useMaskAmount, 0);
}

TEST(ReadEngineParameters, MissingCodesReadZero) {
  // A list without stnS or stvM: no sentinel value enters the arithmetic.
  CSDKValueList user = UserValues();
  auto& items = user.Items();
  std::erase_if(items, [](const CSDKValue& value) {
    return value.GetCode() == FourCC("stnS") || value.GetCode() == FourCC("stvM");
  });
  EngineSettings settings;
  ASSERT_TRUE(ReadEngineParameters(settings, user, -1, Pass()));
  EXPECT_EQ(settings.smoothingAmount, 0);
  EXPECT_EQ(settings.sharpness, 0);
}

TEST(BuildParameterBlock, TransparencyRuleIsDecidedOnEveryBuild) {
  CSDKValueList session = FilterParameterDefaults();
  Set(session, "vlMk", 1);
  Set(session, "vlMt", 1);
  Set(session, "pdOu", 1);
  EnginePassFacts pass = Pass();
  // The same list serves as the session parameters and as the engine values.
  pass.sessionParameters = &session;
  pass.destinationChannels = 4;
  pass.finalRender = true;
  SmoothingSettings levels;
  BuildLevelThresholdTable(levels);
  CProcessingParams block;
  EngineSettings settings;
  CSDKValueList definitions;
  CSDKValueDataList values;
  BuildParameterBlock(block, settings, levels, session, -1, pass, definitions, values);
  // All three options on, four channels and a final render: the mask goes to transparency.
  EXPECT_EQ(block.blendThroughSkinMask, 0);
  // A later preview, or a render without the transparency output, blends through the mask again.
  pass.finalRender = false;
  BuildParameterBlock(block, settings, levels, session, -1, pass, definitions, values);
  EXPECT_EQ(block.blendThroughSkinMask, 1);
  pass.finalRender = true;
  Set(session, "pdOu", 0);
  // With pdOu off the rule fails again and the block blends through the mask.
  BuildParameterBlock(block, settings, levels, session, -1, pass, definitions, values);
  EXPECT_EQ(block.blendThroughSkinMask, 1);
}

TEST(AsksMaskInTransparency, NeedsAllThreeOutputOptions) {
  struct Case {
    int32_t applyMask, toTransparency, output;
    bool asks;
  };
  // pdOu 2 counts as on like 1; any single option at 0 turns the rule off.
  const Case cases[] = {{1, 1, 1, true}, {1, 1, 2, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
  for (const Case& c : cases) {
    CSDKValueList session = FilterParameterDefaults();
    Set(session, "vlMk", c.applyMask);
    Set(session, "vlMt", c.toTransparency);
    Set(session, "pdOu", c.output);
    EXPECT_EQ(AsksMaskInTransparency(&session), c.asks) << c.applyMask << c.toTransparency << c.output;
  }
  const CSDKValueList empty;
  EXPECT_FALSE(AsksMaskInTransparency(&empty));
  EXPECT_FALSE(AsksMaskInTransparency(nullptr));
}

TEST(BuildParameterBlock, CarriesTheBlendDivisorOfTheEnginesQuality) {
  struct Case {
    int32_t quality, divisor;
  };
  // Only 1 and 2 pick another divisor; 0, 3, -1 and the engine's own 64 all give 64.
  for (const Case& c : {Case{0, 64}, Case{1, 48}, Case{2, 32}, Case{3, 64}, Case{-1, 64}, Case{64, 64}}) {
    EXPECT_EQ(CombineBlendDivisorForQuality(c.quality), c.divisor) << c.quality;
  }
  EXPECT_EQ(Build(UserValues(), Pass()).block.combineBlendDivisor, 64);
}

}  // namespace
