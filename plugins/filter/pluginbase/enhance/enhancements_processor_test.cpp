/*
 * Checks the enhancements processors, the eight members that turn a YCC working image, its two
 * blurred planes, a skin mask and an optional selection into 16-bit or 8-bit RGB(A) output tiles.
 * The typed tests drive each member through the EnhanceRun fixture: the test sets the source,
 * params, mask and planes first, then runs sequentially or threaded and compares output against
 * the converted working pixel, the source or a second run. Plain tests cover the factory's choice
 * of member, how a context is prepared from a parameter record and who frees its colour-tone
 * filter, and single kernels with worked numbers.
 */
#include "enhance/enhancements_processor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "enhance/testing/enhance_fixtures.h"
#include "processing/image_copy_processor.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/params/engine_parameter_table.h"
#include "smoothing/image_smooth_processor.h"

namespace VLAPIEX {
namespace {

using testing::EnhanceRun;

// Full-scale amounts of every enhancement, as the parameter block gives them at the sliders' ends.
void AllEnhancements(CProcessingParams& params) {
  // Tests that call this then override only the fields they vary, so every other amount stays
  // nonzero and the filter has work to do.
  params.enhancementsOn = 1;
  params.warmth = 30;
  params.tint = -25;
  params.brightness = 40;
  params.contrast = 120;
  params.sharpenOn = 1;
  params.softenOn = 1;
  params.sharpenAmount = 200;
}

template <class Run>
void Colors(int32_t x, int32_t y, int32_t rgba[4]) {
  // The flag is true for 16-bit members and for members that read a YCC source, and false only for
  // the plain 8-bit RGB and RGBA members.
  testing::VariedColor(x, y, rgba, Run::kSixteen || Run::kYccSource);
}

// Blurred planes that differ from Y: sharpening and softening both move every pixel.
template <class Run>
void OffsetPlanes(Run& run) {
  run.SetPlanes([&](int32_t x, int32_t y, int32_t& b1, int32_t& b2) {
    const int32_t luminance = run.WorkingAt(x, y)[0];
    // The offset steps through -3..3 times 700, so -2100..2100; at (0,0) it is -2100, and the
    // clamp keeps the plane inside 0..43983. Where (x + y) % 7 is 3 the offset is 0.
    b1 = std::clamp(luminance + ((x + y) % 7 - 3) * 700, 0, 43983);
    // This offset steps through -2..2 times 900, so -1800..1800, and is 0 where (x * 3 + y) % 5 is
    // 2.
    b2 = std::clamp(luminance + ((x * 3 + y) % 5 - 2) * 900, 0, 43983);
  });
}

// Empty fixture; each test below is instantiated once per member in Members.
template <class Processor>
class EnhancementsMember : public ::testing::Test {};

using Members =
    ::testing::Types<CEnhancementsProcessorRgb16, CEnhancementsProcessorRgba16, CEnhancementsProcessorRgb8,
                     CEnhancementsProcessorRgba8, CEnhancementsProcessorYccHalf, CEnhancementsProcessorYcctHalf,
                     CEnhancementsProcessorYccQuarter, CEnhancementsProcessorYcctQuarter>;
TYPED_TEST_SUITE(EnhancementsMember, Members);

// Both ways of having nothing to enhance must give the same tiles: working pixels converted back
// to RGB and nothing more.
TYPED_TEST(EnhancementsMember, WithEnhancementsOffOrNothingToDoTilesAreThePlainConversion) {
  using Run = EnhanceRun<TypeParam>;
  for (const bool nothingToDo : {false, true}) {
    Run run(300, 200, 128, Colors<Run>);
    AllEnhancements(run.params);
    if (nothingToDo) {
      // Enhancements on, but every amount 0 and neither sharpness nor softness.
      run.params.warmth = run.params.tint = run.params.brightness = run.params.contrast = 0;
      run.params.sharpenOn = run.params.softenOn = 0;
    } else {
      run.params.enhancementsOn = 0;
    }
    // Not read by the conversion: a mask that would hold every pixel back to the source.
    run.template SetMask<typename Run::MaskInfo>([](int32_t, int32_t) { return 0; });
    OffsetPlanes(run);
    run.RunSequential();
    for (int32_t y = 0; y < run.height; ++y) {
      for (int32_t x = 0; x < run.width; ++x) {
        const uint16_t* w = run.WorkingAt(x, y);
        // C1 and C2 are stored in unsigned words, so they are cast back to signed 16-bit values
        // before the conversion.
        const Rgb16Value rgb = Ycc16ToRgb16(w[0], static_cast<int16_t>(w[1]), static_cast<int16_t>(w[2]));
        const int32_t expected[3] = {rgb.r, rgb.g, rgb.b};
        int32_t source[3];
        run.Original(x, y, source);
        for (int c = 0; c < 3; ++c) {
          const int32_t value = run.Out(x, y, c);
          // 8-bit members narrow the same 16-bit conversion, so each depth is checked against one
          // reference.
          ASSERT_EQ(value, Run::kSixteen ? expected[c] : Narrow16To8(expected[c])) << x << "," << y;
          // Every 8-bit colour survives the way into the working space and back.
          if (!Run::kSixteen && !Run::kYccSource) {
            ASSERT_EQ(value, source[c]) << x << "," << y;
          }
        }
        if constexpr (Run::kHasAlpha) {
          // Transparency comes from working channel 3, narrowed the same way at 8 bits.
          ASSERT_EQ(run.Out(x, y, 3), Run::kSixteen ? w[3] : NarrowTransparency(w[3])) << x << "," << y;
          if (!Run::kYccSource) {
            // With an RGBA source the output alpha also equals the source's, so it round-trips
            // exactly.
            ASSERT_EQ(run.Out(x, y, 3), testing::Pixel<typename Run::SourceInfo>(*run.source, x, y, 3));
          }
        }
      }
    }
  }
}

// Two runs are identical except for the selection; the unselected reference supplies what the
// selected pixels must become.
TYPED_TEST(EnhancementsMember, OutsideTheSelectionPixelsStayAsTheyWereInsideTheyTakeTheResult) {
  using Run = EnhanceRun<TypeParam>;
  for (const bool enhancements : {false, true}) {
    Run reference(300, 200, 128, Colors<Run>);
    AllEnhancements(reference.params);
    reference.params.enhancementsOn = enhancements;
    reference.template SetMask<typename Run::MaskInfo>([](int32_t x, int32_t) { return x * 7 % 256; });
    OffsetPlanes(reference);
    reference.RunSequential();

    Run selected(300, 200, 128, Colors<Run>);
    AllEnhancements(selected.params);
    selected.params.enhancementsOn = enhancements;
    selected.template SetMask<typename Run::MaskInfo>([](int32_t x, int32_t) { return x * 7 % 256; });
    OffsetPlanes(selected);
    // A 10 by 10 checkerboard: (5,5) gives 0 + 0, even, so 0 and the source is kept; (15,5) gives
    // 1, odd, so 255 and the full result.
    selected.SetSelection([](int32_t x, int32_t y) { return (x / 10 + y / 10) % 2 == 0 ? 0 : 255; });
    selected.RunSequential();

    int32_t changedOutside = 0;
    for (int32_t y = 0; y < selected.height; ++y) {
      for (int32_t x = 0; x < selected.width; ++x) {
        const bool inside = (x / 10 + y / 10) % 2 != 0;
        int32_t source[3];
        selected.Original(x, y, source);
        for (int c = 0; c < 3; ++c) {
          // Full selection takes the reference exactly and zero selection takes the source
          // exactly, with no partial blending at these two values.
          const int32_t expected = inside ? reference.Out(x, y, c) : source[c];
          ASSERT_EQ(selected.Out(x, y, c), expected) << enhancements << " " << x << "," << y << " " << c;
          // Counts only outside channels that the enhancements would really have changed, so the
          // check below shows the selection did some work.
          if (!inside && reference.Out(x, y, c) != source[c]) ++changedOutside;
        }
      }
    }
    // The selection kept pixels that the enhancements would have changed.
    if (enhancements) {
      EXPECT_GT(changedOutside, 1000);
    }
  }
}

TYPED_TEST(EnhancementsMember, ASkinMaskOfZeroHoldsTheEnhancementsBack) {
  using Run = EnhanceRun<TypeParam>;
  // 8-bit masks still pass 15/4095 of the enhanced pixel; 16-bit masks keep 1/4096 of the source back.
  const int32_t tolerance = Run::kSixteen ? 17 : 1;
  // The same all-zero mask is used both ways; only the blend flag decides whether it is read.
  for (const bool blend : {true, false}) {
    Run run(300, 200, 128, Colors<Run>);
    AllEnhancements(run.params);
    run.params.blendThroughSkinMask = blend;
    run.template SetMask<typename Run::MaskInfo>([](int32_t, int32_t) { return 0; });
    OffsetPlanes(run);
    run.RunSequential();
    int32_t far = 0;
    for (int32_t y = 0; y < run.height; ++y) {
      for (int32_t x = 0; x < run.width; ++x) {
        int32_t source[3];
        run.Original(x, y, source);
        for (int c = 0; c < 3; ++c) {
          const int32_t difference = std::abs(run.Out(x, y, c) - source[c]);
          if (blend) {
            // With the blend on, every channel stays within the tolerance of the source.
            ASSERT_LE(difference, tolerance) << x << "," << y << " " << c;
          }
          if (difference > tolerance) ++far;
        }
      }
    }
    // Without the blend the mask is not read and the enhancements show.
    if (!blend) {
      // More than width * height channels (60000 of the 180000 at 300 by 200) must be far from the
      // source, so the enhancements clearly show.
      EXPECT_GT(far, run.width * run.height);
    }
  }
}

TYPED_TEST(EnhancementsMember, TransparencyPassesThroughEveryKernel) {
  using Run = EnhanceRun<TypeParam>;
  // Members without alpha have nothing to check, and the test passes empty for them.
  if constexpr (Run::kHasAlpha) {
    struct Case {
      bool enhancements, sharpen, soften, selection;
    };
    // Six combinations cover the plain conversion, with and without selection, and each of the
    // sharpening, softening and combined kernels.
    for (const Case c :
         {Case{false, false, false, false}, Case{false, false, false, true}, Case{true, false, false, false},
          Case{true, true, false, true}, Case{true, false, true, false}, Case{true, true, true, true}}) {
      Run run(300, 200, 128, Colors<Run>);
      AllEnhancements(run.params);
      run.params.enhancementsOn = c.enhancements;
      run.params.sharpenOn = c.sharpen;
      run.params.softenOn = c.soften;
      run.template SetMask<typename Run::MaskInfo>([](int32_t x, int32_t y) { return (x + y) % 256; });
      if (c.selection) run.SetSelection([](int32_t x, int32_t) { return x % 256; });
      OffsetPlanes(run);
      run.RunSequential();
      for (int32_t y = 0; y < run.height; ++y) {
        for (int32_t x = 0; x < run.width; ++x) {
          const int32_t t = run.WorkingAt(x, y)[3];
          // Alpha must equal the working alpha whatever the kernel, mask or selection.
          ASSERT_EQ(run.Out(x, y, 3), Run::kSixteen ? t : NarrowTransparency(t)) << x << "," << y;
        }
      }
    }
  }
}

TYPED_TEST(EnhancementsMember, ThreadedRunsEqualTheSequentialRun) {
  using Run = EnhanceRun<TypeParam>;
  // Both runs get identical params, mask, selection and planes, so any difference in output can
  // only come from how tiles are split between threads.
  const auto prepare = [](Run& run) {
    AllEnhancements(run.params);
    run.template SetMask<typename Run::MaskInfo>([](int32_t x, int32_t y) { return (x * 5 + y * 3) % 256; });
    run.SetSelection([](int32_t x, int32_t y) { return (x + 2 * y) % 256; });
    OffsetPlanes(run);
  };
  // 700 by 520 with 128-pixel tiles makes 6 by 5 = 30 tiles, enough to spread over 2 or 4 workers.
  Run sequential(700, 520, 128, Colors<Run>);
  prepare(sequential);
  sequential.RunSequential();
  for (const int workers : {2, 4}) {
    Run threaded(700, 520, 128, Colors<Run>);
    prepare(threaded);
    threaded.RunThreaded(workers);
    ASSERT_EQ(threaded.OutputValues(), sequential.OutputValues()) << workers;
  }
}

TYPED_TEST(EnhancementsMember, AStopByteEndsTheTileAfterTheNextEighthRow) {
  using Run = EnhanceRun<TypeParam>;
  Run run(300, 200, 128, Colors<Run>);
  AllEnhancements(run.params);
  // Prepare returns the context that ProcessTile and the kernel read; it must be freed at the end.
  void* context = run.Prepare();
  ASSERT_NE(context, nullptr);
  // The stop byte is nonzero before any tile work starts.
  CancelFlag stop{1};
  // Already set: ProcessTile writes nothing.
  run.processor.ProcessTile(run.working->GetTile(0), run.output->GetTile(0), context, &stop);
  // 77 is read back wherever the test expects the output to be left untouched.
  EXPECT_EQ(run.Out(0, 0, 0), 77);
  // Set while the kernel runs: it is read after row 0, so row 0 is written and row 1 is not.
  const auto& params = *static_cast<const SmoothFilterParams*>(context);
  // Calling the kernel directly with the same stop byte shows where inside a tile it checks the
  // flag.
  TypeParam::EnhanceTileSharpenSoften(run.working->GetTile(0), run.sharpenPlane->GetTile(0),
                                      run.softenPlane->GetTile(0), run.output->GetTile(0), nullptr, params, &stop);
  int32_t rowZeroWritten = 0;
  for (int32_t x = 0; x < 128; ++x) {
    // Counts the columns of row 0 whose first or second channel changed; more than 100 of 128 must
    // have been written.
    rowZeroWritten += run.Out(x, 0, 0) != 77 || run.Out(x, 0, 1) != 77;
    ASSERT_EQ(run.Out(x, 1, 0), 77) << x;
    ASSERT_EQ(run.Out(x, 1, 2), 77) << x;
  }
  EXPECT_GT(rowZeroWritten, 100);
  run.processor.FreeContext(context);
}

// The factory picks the member from image type, alpha and the scale shift; each row names the one
// class it must return.
TEST(CreateEnhancementsProcessor, PicksTheMemberByDepthAlphaAndScale) {
  struct Case {
    int32_t type;
    bool alpha;
    int32_t shift;
    bool (*is)(CImageProcessor*);
  };
  // A generic lambda that, for each T, returns a captureless lambda turned into a plain function
  // pointer by unary plus, which checks the processor with dynamic_cast<T*>.
  const auto is = []<class T>(T*) { return +[](CImageProcessor* p) { return dynamic_cast<T*>(p) != nullptr; }; };
  // 16-bit picks Rgb16 or Rgba16 whatever the shift; 8-bit with shift 0 picks Rgb8 or Rgba8, shift
  // 1 a Half member and shift 2 or 3 a Quarter member; the merged 8-bit type with shift 1 picks
  // YccHalf.
  const Case cases[] = {
      {kImageTypeRgb16, false, 0, is((CEnhancementsProcessorRgb16*)nullptr)},
      {kImageTypeRgb16, false, 2, is((CEnhancementsProcessorRgb16*)nullptr)},
      {kImageTypeRgb16, true, 1, is((CEnhancementsProcessorRgba16*)nullptr)},
      {kImageTypeRgb8, false, 0, is((CEnhancementsProcessorRgb8*)nullptr)},
      {kImageTypeRgb8, true, 0, is((CEnhancementsProcessorRgba8*)nullptr)},
      {kImageTypeMergedRgb8, false, 1, is((CEnhancementsProcessorYccHalf*)nullptr)},
      {kImageTypeRgb8, true, 1, is((CEnhancementsProcessorYcctHalf*)nullptr)},
      {kImageTypeRgb8, false, 2, is((CEnhancementsProcessorYccQuarter*)nullptr)},
      {kImageTypeRgb8, true, 3, is((CEnhancementsProcessorYcctQuarter*)nullptr)},
  };
  for (const Case& c : cases) {
    // The unique_ptr deletes the returned processor through its CImageProcessor pointer.
    std::unique_ptr<CImageProcessor> processor(CreateEnhancementsProcessor(c.type, c.alpha, c.shift));
    EXPECT_TRUE(c.is(processor.get())) << c.type << " " << c.alpha << " " << c.shift;
  }
}

using Rgb16Run = EnhanceRun<CEnhancementsProcessorRgb16>;
using Rgb8Run = EnhanceRun<CEnhancementsProcessorRgb8>;

// The context a record prepares, freed with the processor.
struct Prepared {
  // Declared before context, so the processor still exists when the destructor body frees the
  // context.
  CEnhancementsProcessorRgb16 processor;
  SmoothFilterParams* context = nullptr;
  // Images are passed as null; only the record, source and layer pointer shape the context here.
  Prepared(const CProcessingParams& params, CImage* source, const int64_t* layer) {
    context = static_cast<SmoothFilterParams*>(
        processor.PrepareFromParams(nullptr, nullptr, nullptr, nullptr, &params, source, layer));
  }
  ~Prepared() { processor.FreeContext(context); }
  // The context stores the filter untyped; this casts it back to read its tables.
  const CColorToneFilter* Filter() const { return static_cast<const CColorToneFilter*>(context->colorToneFilter); }
};

// Compares the first kTableSize entries of two tables.
bool SameTable(const int32_t* a, const int32_t* b) { return std::equal(a, a + CColorToneFilter::kTableSize, b); }

TEST(EnhancementsPrepare, ColourToneFilterOnlyWhenThereIsSomethingToDo) {
  CImage source(kImageTypeRgb16, 64, 64, 3, false);
  struct Case {
    int32_t enhancementsOn, matte, warmth, tint, brightness, contrast;
    uint8_t sharpenOn, softenOn;
    bool filter, flat;
  };
  // Columns are the record's fields, then whether a filter is built and whether its curves are all
  // zero.
  const Case cases[] = {
      {0, 0, 30, 30, 30, 30, 1, 1, false, false},  // enhancements off: whatever the amounts
      {1, 0, 0, 0, 0, 0, 0, 0, false, false},      // nothing to do
      {1, 0, 0, 0, 0, 0, 1, 0, true, true},        // sharpness alone: flat curves
      {1, 0, 0, 0, 0, 0, 0, 1, true, true},
      {1, 1, 0, 0, 20, 0, 0, 0, false, false},  // a matte is shown instead
      {1, 0, 0, 5, 0, 0, 0, 0, true, false},
      {1, 0, 0, 0, 0, -1, 0, 0, false, false},  // -1 halves to 0: nothing left to do
  };
  for (const Case& c : cases) {
    CProcessingParams params;
    params.enhancementsOn = c.enhancementsOn;
    params.matte = c.matte;
    params.warmth = c.warmth;
    params.tint = c.tint;
    params.brightness = c.brightness;
    params.contrast = c.contrast;
    params.sharpenOn = c.sharpenOn;
    params.softenOn = c.softenOn;
    Prepared prepared(params, &source, nullptr);
    ASSERT_NE(prepared.context, nullptr);
    // A filter exists only in the cases where something is left to do and no matte is shown.
    EXPECT_EQ(prepared.context->colorToneFilter != nullptr, c.filter) << c.enhancementsOn << " " << c.tint;
    // ownsFilters is 1 exactly when the context built its own filter, so FreeContext knows to
    // delete it.
    EXPECT_EQ(prepared.context->ownsFilters, c.filter ? 1 : 0);
    if (c.filter) {
      const CColorToneFilter* filter = prepared.Filter();
      // The tables hold offsets added to each value (see the grey-pixel test), so all-zero tables
      // mean sharpening or softening with no tone or hue change.
      const bool flat =
          std::all_of(filter->GetToneTable(), filter->GetToneTable() + 65536, [](int32_t v) { return v == 0; }) &&
          std::all_of(filter->GetHueTable(), filter->GetHueTable() + 65536, [](int32_t v) { return v == 0; }) &&
          std::all_of(filter->GetSaturationTable(), filter->GetSaturationTable() + 65536,
                      [](int32_t v) { return v == 0; });
      EXPECT_EQ(flat, c.flat) << c.tint << " " << c.contrast;
    }
  }
}

TEST(EnhancementsPrepare, AmountsReachTheCurvesHalvedNegativeContrastAndLimited) {
  CImage source(kImageTypeRgb16, 64, 64, 3, false);
  struct Case {
    int32_t warmth, tint, brightness, contrast;                      // in the record
    int32_t curveWarmth, curveTint, curveBrightness, curveContrast;  // what the curves are built from
  };
  // Negative contrast is halved toward zero: -20 gives -10 and -7 gives -3. Large values are
  // limited: warmth and tint to ±40, brightness to ±80, and contrast to 240 or, when negative,
  // -120.
  const Case cases[] = {
      {0, 0, 0, -20, 0, 0, 0, -10},
      {0, 0, 0, 20, 0, 0, 0, 20},
      {0, 0, 0, -7, 0, 0, 0, -3},
      {13, -9, 35, 0, 13, -9, 35, 0},
      {1000, -1000, 100000, 100000, 40, -40, 80, 240},
      {-1000, 1000, -100000, -100000, -40, 40, -80, -120},
  };
  for (const Case& c : cases) {
    CProcessingParams params;
    params.enhancementsOn = 1;
    params.warmth = c.warmth;
    params.tint = c.tint;
    params.brightness = c.brightness;
    params.contrast = c.contrast;
    Prepared prepared(params, &source, nullptr);
    ASSERT_NE(prepared.context, nullptr);
    const CColorToneFilter* filter = prepared.Filter();
    ASSERT_NE(filter, nullptr);
    CColorToneFilter expected;
    ASSERT_TRUE(expected.Allocate());
    expected.BuildToneCurves(c.curveContrast, c.curveBrightness);
    // Warmth is scaled by 128 before being split across the hue curves: warmth 13 gives m = 1664,
    // so m / 60 = 27, m / 40 = 41 and m / 80 = 20.
    const int32_t t = c.curveTint, m = c.curveWarmth * 128;
    // Tint -9 gives 2 * t / 3 = -6 and t / 2 = -4, since integer division truncates toward zero.
    expected.BuildHueCurves(2 * t / 3, t, 2 * t / 3, t / 2, 0, 0, t / 2, m / 60, m / 60, m / 40, m / 80, 0, 0, m / 80);
    EXPECT_TRUE(SameTable(filter->GetToneTable(), expected.GetToneTable())) << c.contrast << " " << c.brightness;
    EXPECT_TRUE(SameTable(filter->GetHueTable(), expected.GetHueTable())) << c.tint;
    EXPECT_TRUE(SameTable(filter->GetSaturationTable(), expected.GetSaturationTable())) << c.warmth;
    // The filter also keeps the limited tint and warmth themselves, not just the curves built from
    // them.
    EXPECT_EQ(filter->GetTint(), c.curveTint);
    EXPECT_EQ(filter->GetWarmth(), c.curveWarmth);
  }
}

// A context copies the record's image, mask and flag fields, limits the sharpen amount and takes
// the layer from the pointer passed in.
TEST(EnhancementsPrepare, ContextTakesTheRecordsImagesAndFlags) {
  CImage source(kImageTypeRgb16, 64, 64, 3, false);
  CImage plane1, plane2, host;
  testing::CFakeSkinMask mask;
  CProcessingParams params;
  params.sharpenPlane = &plane1;
  params.softenPlane = &plane2;
  params.hostMaskImage = &host;
  params.skinMask = &mask;
  params.blendThroughSkinMask = 0;
  params.sharpenOn = 1;
  params.sharpenAmount = 5000;
  const int64_t layer = 5;

  // Without a source image no context is prepared.
  EXPECT_EQ(Prepared(params, nullptr, &layer).context, nullptr);
  Prepared withLayer(params, &source, &layer);
  ASSERT_NE(withLayer.context, nullptr);
  const SmoothFilterParams& block = *withLayer.context;
  EXPECT_EQ(block.maskLayer, 5);
  EXPECT_EQ(block.sourceImage, &source);
  EXPECT_EQ(block.sharpenPlane, &plane1);
  EXPECT_EQ(block.softenPlane, &plane2);
  EXPECT_EQ(block.hostMaskImage, &host);
  EXPECT_EQ(block.skinMask, &mask);
  EXPECT_EQ(block.blendThroughSkinMask, 0);
  EXPECT_EQ(block.sharpenOn, 1);
  EXPECT_EQ(block.softenOn, 0);
  // 5000 is over the limit, so the amount stored is kMaxSharpenAmount.
  EXPECT_EQ(block.sharpenAmount, kMaxSharpenAmount);
  // Enhancements are off in this record: no filter.
  EXPECT_EQ(block.colorToneFilter, nullptr);
  // With no layer pointer, maskLayer is -1.
  EXPECT_EQ(Prepared(params, &source, nullptr).context->maskLayer, -1);

  // A copied context borrows the block's filter and never deletes it.
  CColorToneFilter filter;
  SmoothFilterParams owner;
  owner.colorToneFilter = &filter;
  owner.ownsFilters = 1;
  CEnhancementsProcessorRgb16 processor;
  // Passing an existing context as the third argument makes a copy instead of building a new
  // filter.
  void* copy = processor.Prepare(nullptr, nullptr, &owner);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<SmoothFilterParams*>(copy)->colorToneFilter, &filter);
  processor.FreeContext(copy);
  // FreeContext accepts null.
  processor.FreeContext(nullptr);
}

// A grey working pixel (C1 = C2 = 0) at 16 bits: R = G = B = (1526 Y + 512) >> 10.
void GreyWorking(Rgb16Run& run, int32_t luminance) {
  // The planes equal Y, so sharpening and softening find no difference to move the pixel by.
  run.SetWorking([&](int32_t, int32_t, int32_t v[4]) { v[0] = luminance, v[1] = v[2] = 0; });
  run.SetPlanes([&](int32_t, int32_t, int32_t& b1, int32_t& b2) { b1 = b2 = luminance; });
}

TEST(EnhancementKernels, GreyPixelsComeBackAsTheirToneShiftedLightness) {
  struct Case {
    int32_t luminance, brightness, contrast, tint, warmth;
  };
  for (const Case c : {Case{20000, 20, 0, 0, 0}, Case{20000, -40, 60, 40, 40}, Case{40000, 80, -100, -40, 20},
                       Case{3000, 0, 240, 10, -10}}) {
    Rgb16Run run(256, 128, 128, Colors<Rgb16Run>);
    GreyWorking(run, c.luminance);
    run.params.brightness = c.brightness;
    run.params.contrast = c.contrast;
    run.params.tint = c.tint;
    run.params.warmth = c.warmth;
    run.RunSequential();
    CColorToneFilter filter;
    ASSERT_TRUE(filter.Allocate());
    // The reference curve is built with the same halving of negative contrast that the prepare
    // step applies.
    filter.BuildToneCurves(c.contrast < 0 ? c.contrast / 2 : c.contrast, c.brightness);
    // Luminance 20000 gives (30520000 + 512) >> 10 = 29805.
    const int32_t grey = (1526 * c.luminance + 512) >> 10;
    // The tone table holds an offset for each grey level, added and then clamped to 16 bits.
    const int32_t expected = std::clamp(grey + filter.GetToneTable()[grey], 0, 65535);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(run.Out(17, 33, ch), expected) << c.luminance << " " << ch;
  }
}

TEST(EnhancementKernels, SharpeningMovesOnlyWhereTheBlurDiffersAndNeedsItsPlane) {
  // Each call builds a fresh run; the sharpen plane is Y minus offset, so a positive offset gives
  // a darker blur and sharpening should brighten.
  const auto run = [](int32_t offset, bool sharpenOn, bool withPlane) {
    auto result = std::make_unique<Rgb16Run>(256, 128, 128, Colors<Rgb16Run>);
    Rgb16Run& r = *result;
    r.params.tint = 10;  // a colour-tone filter, so the enhancing kernels run
    r.params.sharpenOn = sharpenOn;
    r.params.sharpenAmount = 100;
    r.SetPlanes([&](int32_t x, int32_t y, int32_t& b1, int32_t& b2) {
      b1 = std::clamp(r.WorkingAt(x, y)[0] - offset, 0, 65535);
      b2 = 0;
    });
    // Dropping the fixture's plane is the only difference from the run with the plane.
    if (!withPlane) r.sharpenPlane.reset();
    r.RunSequential();
    return result->OutputValues();
  };
  const std::vector<int32_t> unsharpened = run(0, false, true);
  // A luminance equal to its blurred copy is not changed.
  EXPECT_EQ(run(0, true, true), unsharpened);
  // The sharpen plane missing: the sharpening kernels are not chosen.
  EXPECT_EQ(run(2000, true, false), unsharpened);
  const std::vector<int32_t> brighter = run(2000, true, true);
  const std::vector<int32_t> darker = run(-2000, true, true);
  int64_t up = 0, down = 0;
  // Sums the signed change over every output value, so scattered small moves still add up to a
  // clear direction.
  for (size_t i = 0; i < unsharpened.size(); ++i)
    up += brighter[i] - unsharpened[i], down += darker[i] - unsharpened[i];
  EXPECT_GT(up, 0);
  EXPECT_LT(down, 0);
}

TEST(EnhancementKernels, SofteningAFlatAreaDarkensItBy1Over256) {
  for (const int32_t luminance : {500, 20000, 43983}) {
    Rgb16Run soft(256, 128, 128, Colors<Rgb16Run>);
    GreyWorking(soft, luminance);
    soft.params.softenOn = 1;
    soft.RunSequential();
    Rgb16Run plain(256, 128, 128, Colors<Rgb16Run>);
    // The reference is the same grey scaled by 255/256 with no softening plane: 20000 gives
    // 5100000 >> 8 = 19921.
    GreyWorking(plain, (255 * luminance) >> 8);
    plain.params.softenOn = 1;
    // Both the record's pointer and the fixture's plane are removed so that softening cannot run
    // in the reference.
    plain.params.softenPlane = nullptr;
    plain.softenPlane.reset();
    plain.RunSequential();
    EXPECT_EQ(soft.OutputValues(), plain.OutputValues()) << luminance;
  }
}

// Checks that an 8-bit channel is blended at 256 before the final clamp to 255.
TEST(EnhancementKernels, EightBitChannelsReach256BeforeTheBlendAnd255AfterTheClamp) {
  struct Case {
    int32_t mask, expected;
  };
  // White through flat curves is 65535, i.e. 256 at 8 bits, blended with a black source.
  for (const Case c : {Case{128, 129}, Case{255, 255}, Case{0, 1}}) {
    Rgb8Run run(256, 128, 128,
                [](int32_t, int32_t, int32_t rgba[4]) { rgba[0] = rgba[1] = rgba[2] = 0, rgba[3] = 255; });
    // Grey 45000 gives (1526 * 45000 + 512) >> 10 = 67061, above 65535, so it comes out white.
    run.SetWorking([](int32_t, int32_t, int32_t v[4]) { v[0] = 45000, v[1] = v[2] = 0; });
    run.params.sharpenOn = 1;  // flat curves
    run.SetPlanes([](int32_t, int32_t, int32_t& b1, int32_t& b2) { b1 = 45000, b2 = 0; });
    run.SetMask([&](int32_t, int32_t) { return c.mask; });
    run.RunSequential();
    // Mask 255 reaches 256 and clamps to 255; mask 128 gives 129; mask 0 still passes about 256 *
    // 15 / 4095 = 0.94, rounding to 1.
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(run.Out(5, 9, ch), c.expected) << c.mask;
  }
}

TEST(EnhancementKernels, SideImagesThatDoNotFitCountAsAbsent) {
  // Variant 0 has no odd side image; each of variants 1 to 4 adds one all-zero side image that
  // must be ignored.
  const auto outputOf = [](int variant) {
    auto run = std::make_unique<Rgb8Run>(300, 200, 128, Colors<Rgb8Run>);
    AllEnhancements(run->params);
    switch (variant) {
      case 1:  // a selection over another tile layout
        // 64-pixel tiles where the image uses 128, so the tiles do not line up.
        run->selection = testing::MakeTiledImage<M8_Info>(300, 200, 64, 64);
        testing::Fill<M8_Info>(*run->selection, [](int32_t, int32_t, int) { return 0; });
        // The record points at the mismatched selection so that the processor is offered it.
        run->params.hostMaskImage = run->selection.get();
        break;
      case 2:  // a selection of another format
        run->selection = testing::MakeImageLike<M16_Info>(*run->source);
        testing::Fill<M16_Info>(*run->selection, [](int32_t, int32_t, int) { return 0; });
        break;
      case 3:  // a skin mask of the other depth
        run->SetMask<M16_Info>([](int32_t, int32_t) { return 0; });
        break;
      case 4:  // a skin mask without the layer's tiles
        run->mask = testing::CFakeSkinMask::Make<M8_Info>(*run->source, [](int32_t, int32_t) { return 0; });
        break;
      default:
        break;
    }
    // Variant 4 drives the processor by hand so that it can pass a layer other than the fake
    // mask's.
    if (variant == 4) {
      run->Bind();
      // The fake mask answers a layer the context does not ask for.
      const int64_t layer = 3;
      void* context = run->processor.PrepareFromParams(run->working.get(), run->output.get(), nullptr, nullptr,
                                                       &run->params, run->source.get(), &layer);
      for (int32_t i = 0; i < run->working->GetTileCount(); ++i) {
        run->processor.ProcessTile(run->working->GetTile(i), run->output->GetTile(i), context, nullptr);
      }
      run->processor.FreeContext(context);
    } else {
      run->RunSequential();
    }
    return run->OutputValues();
  };
  const std::vector<int32_t> plain = outputOf(0);
  // Had any zero-valued side image been read, it would hold pixels back and change the output.
  for (int variant = 1; variant <= 4; ++variant) EXPECT_EQ(outputOf(variant), plain) << variant;
}

// With smoothing on and enhancements off, an 8-bit image with transparency keeps it exactly, whichever stage
// filled the working image.
TEST(EnhancementKernels, SmoothedOrCopiedRgba8KeepsItsTransparency) {
  using Run = EnhanceRun<CEnhancementsProcessorRgba8>;
  for (const bool smooth : {true, false}) {
    Run run(512, 384, 256, Colors<Run>);
    CYCCImagePyramid pyramid;
    // The pyramid is built from the source before the producer fills the working image.
    pyramid.Build(run.source.get(), 6, true, false);
    std::unique_ptr<CImageProcessor> producer(smooth ? CreateImageSmoothProcessor(kImageTypeRgb8, true, 0)
                                                     : CreateImageCopyProcessor(kImageTypeRgb8, true, 0));
    ASSERT_NE(producer, nullptr);
    CProcessingParams params;
    // The smoothing producer takes its settings from a full parameter record; two engine values
    // are set by id and copied into the values block.
    BuildLevelThresholdTable(params.levelRecords);
    DefineEngineParameters(params.definitions, params.values);
    params.definitions.SetValueById(FourCC("vlPs"), 2);
    params.definitions.SetValueById(FourCC("vlPx"), 100);
    params.values.AssignFromValues(params.definitions);
    params.smoothing = 100;
    // The smoothing producer is prepared from the record; the copy producer needs only the two
    // images.
    void* context = smooth ? producer->PrepareFromParams(run.source.get(), run.working.get(), &params.values,
                                                         &params.definitions, &params, 0)
                           : producer->Prepare(run.source.get(), run.working.get(), nullptr);
    ASSERT_NE(context, nullptr);
    // The working image is filled tile by tile before the enhancements run reads it.
    for (int32_t i = 0; i < run.source->GetTileCount(); ++i) {
      producer->ProcessTile(run.source->GetTile(i), run.working->GetTile(i), context, nullptr);
    }
    producer->FreeContext(context);
    run.params.enhancementsOn = 0;
    run.RunSequential();
    int32_t changed = 0;
    for (int32_t y = 0; y < run.height; ++y) {
      for (int32_t x = 0; x < run.width; ++x) {
        // Alpha must equal the source's exactly for both producers, with enhancements off.
        ASSERT_EQ(run.Out(x, y, 3), testing::Pixel<RRGGBBAA8Info>(*run.source, x, y, 3))
            << smooth << " " << x << "," << y;
        changed += run.Out(x, y, 0) != testing::Pixel<RRGGBBAA8Info>(*run.source, x, y, 0);
      }
    }
    // Only smoothing is expected to change colour, which shows that the smoothing pass really ran.
    if (smooth) {
      EXPECT_GT(changed, 0);
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
