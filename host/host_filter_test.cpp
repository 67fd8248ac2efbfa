// Filter runs of the tiny filter through the host: every mode and depth, tiles and rows, advanceState and the
// continue loop, selection and transparency, cancel, and misbehaving requests that the host refuses and survives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/host.h"
#include "host/testing/host_fixtures.h"

namespace vl::host {
namespace {

using testing::MakeHost;
using testing::PatternDocument;
using testing::TinySettings;

const ModuleInfo& Tiny(Host& host) {
  return *host.FindModule("Tiny Invert");
}

// The expected result of inverting `before` where `weight` (0..255) lets it through.
std::uint32_t Blend(std::uint32_t before, std::uint32_t inverted, std::uint32_t weight) {
  // Rounded to the nearest value over 255: before 100, inverted 155 and weight 128 give (12700 +
  // 19840 + 127) / 255 = 128; weight 0 keeps before, and weight 255 gives inverted.
  return (before * (255 - weight) + inverted * weight + 127) / 255;
}

TEST(HostFilterTest, InvertsEveryPlaneInEveryModeDepthAndTiling) {
  struct Case {
    ColorMode mode;
    int depth;
    int tile;
    bool throughContinue;
  };
  // Covers each mode at both depths and tiles from one pixel to larger than the document, each
  // served either through advanceState or through the continue loop.
  const Case cases[] = {{ColorMode::kRgb, 8, 16, false}, {ColorMode::kRgb, 16, 16, true},
                        {ColorMode::kGrey, 8, 1, false},  {ColorMode::kGrey, 16, 7, false},
                        {ColorMode::kLab, 8, 64, true},   {ColorMode::kLab, 16, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " depth " << c.depth << " tile "
                                    << c.tile << (c.throughContinue ? " continue" : " advanceState"));
    auto host = MakeHost();
    const Document original = PatternDocument(c.mode, c.depth, 37, 23, false);
    Document& document = host->AddDocument(original);
    const Descriptor settings = TinySettings(c.tile, c.throughContinue);
    ASSERT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostNoError) << host->Error();
    // Inversion is checked against the document's own maximum sample, so the same check holds at 8
    // and 16 bits.
    const std::uint32_t max = document.MaxSample();
    for (std::size_t plane = 0; plane < original.CurrentLayer().channels.size(); ++plane) {
      const Plane& before = original.CurrentLayer().channels[plane];
      const Plane& after = document.CurrentLayer().channels[plane];
      for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x) {
          ASSERT_EQ(after.At(x, y), max - before.At(x, y)) << "plane " << plane << " at " << x << "," << y;
        }
      }
    }
    // Whole tiles, one plane at a time, row by row when the tile is one pixel.
    const int tiles = ((37 + c.tile - 1) / c.tile) * ((23 + c.tile - 1) / c.tile);
    // Worked: tile 16 on 37 by 23 gives 3 × 2 = 6 tiles, times 3 RGB planes makes 18 requests;
    // tile 7 gives 6 × 4 = 24 tiles times the channel count.
    EXPECT_EQ(host->Counters().requests.size(), static_cast<std::size_t>(tiles * original.ChannelCount()));
    EXPECT_TRUE(host->Faults().empty());
  }
}

TEST(HostFilterTest, CallsTheSelectorsInTheHostsOrder) {
  auto host = MakeHost();
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 20, 10, false));
  const Descriptor settings = TinySettings(10, true);
  ASSERT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostNoError);
  // Parameters, prepare, start, one continue per request (2 tiles x 3 planes), finish.
  EXPECT_EQ(host->Counters().selectors, (std::vector<std::int16_t>{1, 2, 3, 4, 4, 4, 4, 4, 4, 5}));
  // Progress counts tiles, not requests: two tiles, reported at 0, 1 and 2 done.
  EXPECT_EQ(host->Counters().progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 2}, {1, 2}, {2, 2}}));
}

TEST(HostFilterTest, SelectionLimitsAndBlendsTheResultAndTransparencyIsServedAsTheLastPlane) {
  auto host = MakeHost();
  const Document original = PatternDocument(ColorMode::kRgb, 16, 30, 20, true);
  Document& document = host->AddDocument(original);
  Plane selection(30, 20, 1);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      // Three bands of weight: columns 0–9 get 0 and stay untouched, columns 10–19 get 128 and are
      // blended about halfway, and columns 20–29 get 255 and are fully inverted.
      selection.Set(x, y, x < 10 ? 0 : (x < 20 ? 128 : 255));
    }
  }
  document.SetSelection(selection);
  const Descriptor settings = TinySettings(8, false, true);
  ASSERT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostNoError) << host->Error();
  // The filter is served the selection's bounding box (columns 10 to 29) in 4 planes: R, G, B, transparency.
  for (const TileRequest& request : host->Counters().requests) {
    EXPECT_GE(request.inRect.left, 10);
    EXPECT_LE(request.inHiPlane, 3);
  }
  // The last request serves the transparency plane alone.
  EXPECT_EQ(host->Counters().requests.back().inLoPlane, 3);
  const Layer& before = original.CurrentLayer();
  const Layer& after = document.CurrentLayer();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const std::uint32_t weight = selection.At(x, y);
      for (int plane = 0; plane < 4; ++plane) {
        const Plane& from = plane < 3 ? before.channels[plane] : *before.transparency;
        const Plane& to = plane < 3 ? after.channels[plane] : *after.transparency;
        // The 8-bit selection weight blends 16-bit samples, inverted against kMax16; transparency
        // is inverted like the colour planes.
        ASSERT_EQ(to.At(x, y), Blend(from.At(x, y), kMax16 - from.At(x, y), weight)) << plane << " " << x << "," << y;
      }
    }
  }
}

TEST(HostFilterTest, PaddingFillsWhatLiesOutsideAndErrorModeRefusesIt) {
  auto host = MakeHost();
  Document& document = host->AddDocument(PatternDocument(ColorMode::kGrey, 8, 4, 3, false));
  // TileTransfer is driven directly with a bare record and no module, so each Serve acts on
  // whatever rectangles the test sets.
  FilterRecord record{};
  TileTransfer transfer(document, record, false);
  transfer.DescribeDocument();
  // Rectangles are top, left, bottom, right: rows -1 to 3 and columns -2 to 4 of a 4 by 3
  // document, giving 5 rows of 7 samples.
  record.inRect = HostRect16{-1, -2, 4, 5};
  record.inLoPlane = record.inHiPlane = 0;
  EXPECT_EQ(transfer.Serve(), kHostBadParameters) << "padding starts as an error";
  record.inputPadding = 200;
  ASSERT_EQ(transfer.Serve(), kHostNoError);
  const auto* in = static_cast<const std::uint8_t*>(record.inData);
  // Seven columns of one 8-bit plane make 7 bytes a row.
  EXPECT_EQ(record.inRowBytes, 7);
  EXPECT_EQ(in[0], 200);                                     // above and left
  // in[7 + 2] is row 0, column 0: one row down past the padded row above, and two across past the
  // padded columns.
  EXPECT_EQ(in[7 + 2], document.CurrentLayer().channels[0].At(0, 0));
  EXPECT_EQ(in[7 + 6], 200);                                 // right of row 0
  record.inputPadding = kPaddingEdge;
  ASSERT_EQ(transfer.Serve(), kHostNoError);
  in = static_cast<const std::uint8_t*>(record.inData);
  // Edge padding repeats the nearest sample: in[0] (row -1, column -2) takes (0,0), and in[4*7+6]
  // (row 3, column 4) takes the corner (3,2).
  EXPECT_EQ(in[0], document.CurrentLayer().channels[0].At(0, 0));
  EXPECT_EQ(in[4 * 7 + 6], document.CurrentLayer().channels[0].At(3, 2));
  // Output is never served outside the document.
  record.inRect = HostRect16{};
  // Rows 0 to 2 fit, but the columns reach 5, past the width of 4, so the output is refused with a
  // message naming outRect.
  record.outRect = HostRect16{0, 0, 3, 5};
  EXPECT_EQ(transfer.Serve(), kHostBadParameters);
  EXPECT_NE(transfer.Error().find("outRect"), std::string::npos);
}

TEST(HostFilterTest, SeveralPlanesAreInterleavedAndSixteenBitPaddingIsScaled) {
  auto host = MakeHost();
  Document& document = host->AddDocument(PatternDocument(ColorMode::kRgb, 16, 5, 5, false));
  FilterRecord record{};
  TileTransfer transfer(document, record, false);
  transfer.DescribeDocument();
  // Row 0, columns 4 and 5 of a document 5 wide: column 5 lies outside and is padded.
  record.inRect = HostRect16{0, 4, 1, 6};
  record.inLoPlane = 0;
  record.inHiPlane = 2;
  record.inputPadding = 255;
  ASSERT_EQ(transfer.Serve(), kHostNoError);
  // Planes are interleaved per pixel: 3 planes of 2 bytes make each column 6 bytes, and successive
  // planes are 2 bytes apart.
  EXPECT_EQ(record.inColumnBytes, 6);
  EXPECT_EQ(record.inPlaneBytes, 2);
  const auto* in = static_cast<const std::uint16_t*>(record.inData);
  for (int plane = 0; plane < 3; ++plane) {
    EXPECT_EQ(in[plane], document.CurrentLayer().channels[plane].At(4, 0));
    // Padding 255 is scaled to kMax16 for the column outside.
    EXPECT_EQ(in[3 + plane], kMax16);
  }
}

TEST(HostFilterTest, WrittenPlanesComeBackWhenCommittedAndAreServedInRange) {
  for (int planes : {1, 3}) {
    SCOPED_TRACE(planes);
    auto host = MakeHost();
    const Document original = PatternDocument(ColorMode::kRgb, 16, 40, 4, false);
    Document& document = host->AddDocument(original);
    FilterRecord record{};
    TileTransfer transfer(document, record, false);
    transfer.DescribeDocument();
    // Rows 1–2 and columns 2–4 of a layer 40 wide and 4 high, in one or three planes.
    record.outRect = HostRect16{1, 2, 3, 5};
    record.outLoPlane = 0;
    record.outHiPlane = static_cast<std::int16_t>(planes - 1);
    ASSERT_EQ(transfer.Serve(), kHostNoError);
    auto* out = static_cast<std::uint16_t*>(record.outData);
    EXPECT_EQ(out[0], original.CurrentLayer().channels[0].At(2, 1)) << "outData is served filled";
    out[0] = 65535;                                         // above the range: kept at its maximum
    out[record.outRowBytes / 2 + record.outColumnBytes / 2] = 7;  // row 2, column 3
    transfer.TakeBack();
    // TakeBack keeps the written samples in the transfer; the layer changes only at Commit.
    EXPECT_TRUE(document.CurrentLayer().channels == original.CurrentLayer().channels) << "not before the commit";
    // A row the run has not written yet is served as it was, beside one it wrote.
    record.outRect = HostRect16{0, 2, 2, 5};
    ASSERT_EQ(transfer.Serve(), kHostNoError);
    // out[0] is now (2,0), a row no request wrote, so it is served from the layer.
    EXPECT_EQ(static_cast<std::uint16_t*>(record.outData)[0], original.CurrentLayer().channels[0].At(2, 0));
    transfer.TakeBack();
    transfer.Commit();
    const Plane& result = document.CurrentLayer().channels[0];
    EXPECT_EQ(result.At(3, 2), 7u);
    // Only the sample written as 7 changed in row 2; column 4 beside it keeps its original value.
    EXPECT_EQ(result.At(4, 2), original.CurrentLayer().channels[0].At(4, 2));
    // The sample above the range is served as the range's maximum, in a request long enough to be searched in
    // blocks and a rest; the others as they are.
    FilterRecord next{};
    TileTransfer reader(document, next, false);
    reader.DescribeDocument();
    // Rows 1–2 across all 40 columns: in[2] is (2,1), the sample written as 65535, and in[40 + 39]
    // is the last sample of row 2.
    next.inRect = HostRect16{1, 0, 3, 40};
    ASSERT_EQ(reader.Serve(), kHostNoError);
    const auto* in = static_cast<const std::uint16_t*>(next.inData);
    EXPECT_EQ(in[2], kMax16);
    EXPECT_EQ(in[3], result.At(3, 1));
    EXPECT_EQ(in[40 + 39], result.At(39, 2));
  }
}

// The transfer of a filter run's requests on a copy of `original` in a host, made as a run makes it.
struct Transfer {
  // Members are built in declaration order, so host and document exist first, and record is
  // value-initialized before transfer binds to it.
  explicit Transfer(const Document& original)
      : host(MakeHost()), document(host->AddDocument(original)), transfer(document, record, false) {
    transfer.DescribeDocument();
  }
  std::unique_ptr<Host> host;
  Document& document;
  FilterRecord record{};
  TileTransfer transfer;
};

// Each input request is served as the layer was before the run, whatever was asked or written before it, at either
// depth: one plane inside the document from the layer itself, a request like the last one from what was served for
// that one, any other from the layer.
TEST(HostFilterTest, EveryInputRequestIsServedAsTheLayerWasBeforeTheRun) {
  for (const int depth : {8, 16}) {
    const Document original = PatternDocument(ColorMode::kRgb, depth, 40, 50, false);
    Transfer run(original);
    FilterRecord& record = run.record;
    TileTransfer& transfer = run.transfer;
    // Bytes per sample: 1 at 8 bits and 2 at 16.
    const int bytes = depth / 8;
    struct Case {
      HostRect16 rect;
      std::int16_t plane;
      std::int16_t padding;
      bool writeFirst;  // the run writes the rows in between
    };
    // The cases repeat a request, change its plane, shift it by a row or a column, start it one
    // row above the document with padding 10 and then 20, and follow writes of 3 over the whole
    // plane; each must still read the original samples.
    const Case cases[] = {
        {{0, 0, 40, 40}, 0, 255, false}, {{0, 0, 40, 40}, 0, 255, false}, {{0, 0, 40, 40}, 1, 255, false},
        {{0, 0, 40, 40}, 1, 255, true},  {{1, 0, 41, 40}, 1, 255, false}, {{1, 2, 41, 40}, 1, 255, false},
        {{-1, 2, 41, 40}, 1, 10, false}, {{-1, 2, 41, 40}, 1, 20, false}, {{-1, 2, 41, 40}, 2, 20, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << depth << " bits, rows " << c.rect.top << " to " << c.rect.bottom
                                        << ", columns " << c.rect.left << " to " << c.rect.right << ", plane "
                                        << c.plane << ", padding " << c.padding
                                        << (c.writeFirst ? ", after a write" : ""));
      if (c.writeFirst) {
        record.inRect = HostRect16{};
        // Rows 0–49 and columns 0–39 are the whole 40 by 50 plane, filled with 3 and taken back
        // but never committed.
        record.outRect = HostRect16{0, 0, 50, 40};
        record.outLoPlane = record.outHiPlane = c.plane;
        ASSERT_EQ(transfer.Serve(), kHostNoError);
        std::memset(record.outData, 3, static_cast<std::size_t>(record.outRowBytes) * 50);
        transfer.TakeBack();
        record.outRect = HostRect16{};
      }
      record.inRect = c.rect;
      record.inLoPlane = record.inHiPlane = c.plane;
      record.inputPadding = c.padding;
      ASSERT_EQ(transfer.Serve(), kHostNoError);
      const auto* in = static_cast<const std::uint8_t*>(record.inData);
      // Only requests inside the document are checked for being served straight from the layer's
      // rows.
      if (c.rect.top >= 0) {
        const Plane& served = run.document.CurrentLayer().channels[static_cast<std::size_t>(c.plane)];
        EXPECT_EQ(in, served.Row(c.rect.top) + c.rect.left * bytes) << "served where the layer holds it";
      }
      const Plane& layer = original.CurrentLayer().channels[static_cast<std::size_t>(c.plane)];
      // Worked: padding 10 at 16 bits becomes (10 × kMax16 + 127) / 255, the 8-bit value scaled
      // and rounded to the 16-bit range.
      const std::uint32_t padding = depth == 16 ? (c.padding * kMax16 + 127u) / 255u : c.padding;
      for (int y = c.rect.top; y < c.rect.bottom; ++y) {
        for (int x = c.rect.left; x < c.rect.right; ++x) {
          const std::uint32_t expected = y < 0 ? padding : layer.At(x, y);
          const std::uint8_t* at = in + (y - c.rect.top) * record.inRowBytes + (x - c.rect.left) * bytes;
          // Reads one byte at 8 bits; at 16 bits memcpy copies two bytes, so no unaligned load is
          // made.
          std::uint16_t sample = *at;
          if (depth == 16) std::memcpy(&sample, at, 2);
          ASSERT_EQ(sample, expected) << x << "," << y;
        }
      }
    }
  }
}

// A band a filter writes first is copied from the layer on several threads; rows it wrote before keep what it wrote.
TEST(HostFilterTest, RowsWrittenBeforeKeepTheirSamplesWhenABandAroundThemIsWritten) {
  const Document original = PatternDocument(ColorMode::kGrey, 8, 50, 300, false);
  Transfer run(original);
  FilterRecord& record = run.record;
  TileTransfer& transfer = run.transfer;
  // Serves an output rectangle of the single grey plane, fills each of its rows with value, and
  // takes it back.
  const auto write = [&](HostRect16 rect, int value) {
    record.outRect = rect;
    ASSERT_EQ(transfer.Serve(), kHostNoError);
    for (int y = 0; y < rect.bottom - rect.top; ++y) {
      std::memset(static_cast<std::uint8_t*>(record.outData) + y * record.outRowBytes, value,
                  static_cast<std::size_t>(rect.right - rect.left));
    }
    transfer.TakeBack();
  };
  // Rows 100–139 across the full width, then row 200 at columns 10–19, then column 30 down all 300
  // rows; the last write crosses the first band.
  write(HostRect16{100, 0, 140, 50}, 7);
  write(HostRect16{200, 10, 201, 20}, 9);
  write(HostRect16{0, 30, 300, 31}, 5);
  transfer.Commit();
  const Plane& before = original.CurrentLayer().channels[0];
  const Plane& after = run.document.CurrentLayer().channels[0];
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 50; ++x) {
      std::uint32_t expected = before.At(x, y);
      if (y >= 100 && y < 140) expected = 7;
      if (y == 200 && x >= 10 && x < 20) expected = 9;
      // Tested last because column 30 was written last, and its value also holds inside rows
      // 100–139.
      if (x == 30) expected = 5;
      ASSERT_EQ(after.At(x, y), expected) << x << "," << y;
    }
  }
}

// Rectangles a filter writes whole are served without the layer's rows copied in; the parts of their rows that no
// such rectangle covered come back from the layer, whether those rows are next served for a request that is not
// written whole, for several planes at once, or at the commit; and what was written whole stays.
TEST(HostFilterTest, RectanglesWrittenWholeKeepTheLayerAroundThem) {
  struct Write {
    HostRect16 rect;
    std::int16_t lo, hi;
    bool whole;
    std::uint8_t value;
  };
  // Two whole blocks of plane 0, a small partial piece between them, a two-plane row crossing both
  // blocks, a whole piece inside the second block, and a whole full-height band of plane 1.
  const Write writes[] = {{{10, 0, 20, 20}, 0, 0, true, 1},   {{10, 30, 20, 50}, 0, 0, true, 2},
                          {{15, 25, 16, 27}, 0, 0, false, 3}, {{12, 10, 13, 40}, 0, 1, false, 4},
                          {{14, 40, 17, 45}, 0, 0, true, 5},  {{0, 5, 30, 8}, 1, 1, true, 6}};
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    const Document original = PatternDocument(ColorMode::kRgb, depth, 50, 30, false);
    Transfer run(original);
    FilterRecord& record = run.record;
    const int bytes = depth / 8;
    std::vector<Plane> expected = original.CurrentLayer().channels;
    for (const Write& write : writes) {
      SCOPED_TRACE(::testing::Message() << "value " << int{write.value});
      run.transfer.SetOutputWrittenWhole(write.whole);
      record.outRect = write.rect;
      record.outLoPlane = write.lo;
      record.outHiPlane = write.hi;
      ASSERT_EQ(run.transfer.Serve(), kHostNoError);
      const int planes = write.hi - write.lo + 1;
      const int width = write.rect.right - write.rect.left;
      for (int y = write.rect.top; y < write.rect.bottom; ++y) {
        auto* row = static_cast<std::uint8_t*>(record.outData) + (y - write.rect.top) * record.outRowBytes;
        // Whole writes skip this check, since their buffers need not hold the layer's samples.
        for (int x = 0; x < width && !write.whole; ++x) {
          for (int plane = 0; plane < planes; ++plane) {
            const std::uint8_t* at = row + x * record.outColumnBytes + plane * bytes;
            std::uint16_t sample = *at;
            if (depth == 16) std::memcpy(&sample, at, 2);
            ASSERT_EQ(sample, expected[static_cast<std::size_t>(write.lo + plane)].At(write.rect.left + x, y))
                << "served as written so far at " << write.rect.left + x << "," << y;
          }
        }
        std::memset(row, write.value, static_cast<std::size_t>(width * planes * bytes));
        for (int plane = write.lo; plane <= write.hi; ++plane) {
          for (int x = write.rect.left; x < write.rect.right; ++x) {
            // At 16 bits, a memset byte b makes each sample b × 257; for example, 4 gives 1028.
            expected[static_cast<std::size_t>(plane)].Set(x, y, depth == 16 ? write.value * 257u : write.value);
          }
        }
      }
      run.transfer.TakeBack();
    }
    run.transfer.Commit();
    for (std::size_t plane = 0; plane < expected.size(); ++plane) {
      const Plane& result = run.document.CurrentLayer().channels[plane];
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 50; ++x) {
          ASSERT_EQ(result.At(x, y), expected[plane].At(x, y)) << "plane " << plane << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(HostFilterTest, MisbehavingRequestsAreRefusedAndTheDocumentStaysAsItWas) {
  struct Case {
    int fault;
    std::int16_t result;
    const char* fault_text;
  };
  // The tiny filter's faults: 3 a rectangle outside the document, 4 a plane out of range.
  const Case cases[] = {{3, kHostBadParameters, "reaches outside the document"},
                        {4, kHostBadParameters, "out of range"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    auto host = MakeHost();
    const Document original = PatternDocument(ColorMode::kRgb, 8, 20, 20, false);
    Document& document = host->AddDocument(original);
    Descriptor settings = TinySettings(8);
    // The value stored under this key makes the tiny filter misbehave in the chosen way.
    settings.Put(HOST_CODE('f', 'l', 't', ' '), c.fault);
    EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), c.result);
    ASSERT_FALSE(host->Faults().empty());
    EXPECT_NE(host->Faults().front().find(c.fault_text), std::string::npos) << host->Faults().front();
    // rfind at position 0 tests for a prefix: the fault must begin with the module's name.
    EXPECT_EQ(host->Faults().front().rfind("Tiny Invert: ", 0), 0u) << "a fault names the module";
    // A refused request ends the run without a commit, so every plane is unchanged.
    EXPECT_TRUE(document.CurrentLayer().channels == original.CurrentLayer().channels);
  }
}

TEST(HostFilterTest, SuitesAndDescriptorsLeftBehindAreReportedAndFreed) {
  // Fault 1 keeps a suite acquired and fault 2 leaves a descriptor behind; both runs still
  // succeed, with exactly one fault naming what was left.
  for (int fault : {1, 2}) {
    SCOPED_TRACE(fault);
    auto host = MakeHost();
    host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 8, 8, false));
    Descriptor settings = TinySettings(8);
    settings.Put(HOST_CODE('f', 'l', 't', ' '), fault);
    EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostNoError);
    ASSERT_EQ(host->Faults().size(), 1u);
    EXPECT_NE(host->Faults()[0].find(fault == 1 ? "kept df135115" : "left 1 descriptor"), std::string::npos)
        << host->Faults()[0];
    // The host frees the leftover descriptor, so none remain after the run.
    EXPECT_EQ(host->Objects().descriptors.Size(), 0u);
    // The next run starts clean.
    const Descriptor clean = TinySettings(8);
    EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &clean, nullptr), kHostNoError);
    // The second run adds no fault to the one already logged.
    EXPECT_EQ(host->Faults().size(), 1u);
  }
}

TEST(HostFilterTest, ACancelOrAHostFailureAfterRequestsLeavesTheDocumentAsItWas) {
  struct Case {
    bool cancel;
    bool throughContinue;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << (c.cancel ? "cancel" : "failure")
                                      << (c.throughContinue ? " continue" : " advanceState"));
    HostOptions options;
    (c.cancel ? options.cancelAfterRequests : options.failAfterRequests) = 4;
    auto host = MakeHost(options);
    const Document original = PatternDocument(ColorMode::kRgb, 8, 40, 40, false);
    Document& document = host->AddDocument(original);
    const Descriptor settings = TinySettings(16, c.throughContinue);
    EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr),
              c.cancel ? kHostUserCanceled : kHostOutOfMemory);
    // Cancel and failure both stop after exactly 4 served requests, whichever path serves them.
    EXPECT_EQ(host->Counters().requests.size(), 4u);
    EXPECT_TRUE(document.CurrentLayer().channels == original.CurrentLayer().channels);
    // The failure shows in Error() as its result code, formatted by ResultText.
    EXPECT_NE(host->Error().find(c.cancel ? "cancelled" : "-108"), std::string::npos) << host->Error();
    EXPECT_TRUE(host->Faults().empty());
  }
}

TEST(HostFilterTest, UserCancelFromTheProgressReport) {
  HostOptions options;
  // Cancels at the first progress report, which comes with done 0, so no request is served.
  options.userCancel = [](std::int32_t done, std::int32_t) { return done == 0; };
  auto host = MakeHost(options);
  host->AddDocument(PatternDocument(ColorMode::kGrey, 8, 16, 16, false));
  const Descriptor settings = TinySettings(4);
  EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostUserCanceled);
  EXPECT_TRUE(host->Counters().requests.empty());
}

// Each run that reached the filter is ended once, cancelled or not; one refused before the filter is not.
TEST(HostFilterTest, EveryRunOfTheFilterIsToldEnded) {
  HostOptions options;
  bool cancel = false;
  int ended = 0;
  options.userCancel = [&cancel](std::int32_t, std::int32_t) { return cancel; };
  options.filterEnded = [&ended] { ++ended; };
  auto host = MakeHost(options);
  const Descriptor settings = TinySettings(4);
  // With no document the run is refused before filter_ is set, so filterEnded is not called.
  EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostUnsupported) << "no document";
  EXPECT_EQ(ended, 0);
  host->AddDocument(PatternDocument(ColorMode::kGrey, 8, 16, 16, false));
  EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostNoError);
  EXPECT_EQ(ended, 1);
  cancel = true;
  // userCancel now cancels at the first abort test or progress report, and the run is still ended
  // exactly once.
  EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, nullptr), kHostUserCanceled);
  EXPECT_EQ(ended, 2);
}

TEST(HostFilterTest, TwoModulesFromOneSourceKeepTheirOwnState) {
  auto host = MakeHost();
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 8, 8, false));
  const Descriptor settings = TinySettings(8);
  const auto runs = [&](const char* name) {
    Descriptor recorded;
    EXPECT_EQ(host->RunFilter(*host->FindModule(name), kPlayDialogSilent, &settings, &recorded), kHostNoError);
    // The 'runs' value in the recorded descriptor counts this module's own runs.
    return *FindValue<std::int32_t>(recorded, HOST_CODE('r', 'u', 'n', 's'));
  };
  EXPECT_EQ(runs("Tiny Invert"), 1);
  EXPECT_EQ(runs("Tiny Invert"), 2);
  EXPECT_EQ(runs("Tiny Invert Twin"), 1);  // its own counter: the modules share no symbol
  EXPECT_EQ(runs("Tiny Invert"), 3);
}

TEST(HostFilterTest, SuitesAreCountedAndTheWrittenDescriptorIsRecorded) {
  auto host = MakeHost();
  host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 8, 8, false));
  Descriptor settings = TinySettings(4);
  settings.Put(HOST_CODE('f', 'l', 't', ' '), 2);  // acquires and releases the descriptor suite (and leaks one)
  Descriptor recorded;
  ASSERT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, &settings, &recorded), kHostNoError);
  // Keyed by the suite's identifier and version: one acquire is matched by one release.
  EXPECT_EQ(host->Counters().suitesAcquired.at("df135115-c769-11d0-8079-00c04fd7ec47 v5"), 1);
  EXPECT_EQ(host->Counters().suitesReleased.at("df135115-c769-11d0-8079-00c04fd7ec47 v5"), 1);
  EXPECT_EQ(*FindValue<std::int32_t>(recorded, HOST_CODE('t', 'i', 'l', 'e')), 4);
  // The recorded descriptor is the one the filter wrote, in its own order, with the tile setting
  // first.
  EXPECT_EQ(recorded.Items().front().key, HOST_CODE('t', 'i', 'l', 'e'));
}

TEST(HostFilterTest, RefusesWhatTheFilterIsNotOfferedFor) {
  auto host = MakeHost();
  Document& document = host->AddDocument(PatternDocument(ColorMode::kRgb, 8, 8, 8, true));
  // A layer transparent everywhere is refused by FilterEnabled with kHostUnsupported.
  document.CurrentLayer().transparency->Fill(0);
  EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, nullptr, nullptr), kHostUnsupported);
  EXPECT_NE(host->Error().find("transparent everywhere"), std::string::npos) << host->Error();
  document.CurrentLayer().transparency->Fill(255);
  // A selection of all zeros passes FilterEnabled but leaves filterRect empty, so RunFilter
  // refuses it with kHostBadParameters.
  document.SetSelection(Plane(8, 8, 1));
  EXPECT_EQ(host->RunFilter(Tiny(*host), kPlayDialogSilent, nullptr, nullptr), kHostBadParameters);
  EXPECT_NE(host->Error().find("selection is empty"), std::string::npos) << host->Error();
  // Both refusals happen before the first selector call.
  EXPECT_TRUE(host->Counters().selectors.empty()) << "the module never saw these documents";
}

// A module is run only as the file the host read and checked: one put under its name afterwards (here the module
// that the host refuses for its exports, whose constructor leaves a mark) is never loaded, neither when it took
// the name nor when it was written into the very file, with its modification time set back.
TEST(HostFilterTest, AModuleChangedAfterItWasReadIsNotRun) {
  const auto folder = testing::TestOutput("host-swapped-modules", "");
  const auto module = folder / "Swapped.8bf";
  const auto refused = std::filesystem::path(VL_HOST_REFUSED_MODULES) / "Exporting.refused";
  const testing::RemovedAtScopeEnd swappedModule(module);
  const auto mark = folder / "constructor-ran";
  ::setenv("VL_TINY_EXTRA_MARK", mark.c_str(), 1);
  // Three ways: a new file renamed onto the path, the same file overwritten with its times set
  // back, and the latter again when loaded ahead.
  for (const auto& [inPlace, ahead] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
    SCOPED_TRACE(std::string(inPlace ? "written into the file" : "put in its place") + (ahead ? ", loaded ahead" : ""));
    std::filesystem::remove(mark);
    std::filesystem::remove(module);
    std::filesystem::copy_file(testing::TestModuleFolder() / "TinyInvert.8bf", module);
    Host host;
    std::string error;
    auto info = ReadModuleInfo(module, error);
    ASSERT_TRUE(info) << error;
    std::vector<ModuleInfo> modules;
    modules.push_back(std::move(*info));
    std::vector<std::string> errors;
    host.AddModules(std::move(modules), errors);
    if (inPlace) {
      // The times are taken before overwriting so that utimensat can restore them afterwards.
      struct stat before {};
      ASSERT_EQ(::stat(module.c_str(), &before), 0);
      std::ifstream in(refused, std::ios::binary);
      std::ofstream(module, std::ios::binary | std::ios::trunc) << in.rdbuf();
      const struct timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, module.c_str(), times, 0), 0);
    } else {
      std::filesystem::copy_file(refused, folder / "incoming.8bf", std::filesystem::copy_options::overwrite_existing);
      // The copy is made under another name and renamed onto the path, so a new file takes the
      // module's place in one step.
      std::filesystem::rename(folder / "incoming.8bf", module);
    }
    host.AddDocument(PatternDocument(ColorMode::kRgb, 8, 8, 8, false));
    if (ahead) {
      // Loaded ahead of its run, it is refused all the same, and the refusal is said when it is run.
      host.LoadAhead(Tiny(host));
      // LoadAhead reports nothing; the refusal shows up when the filter is run.
      EXPECT_EQ(host.Error(), "");
    }
    EXPECT_EQ(host.RunFilter(Tiny(host), kPlayDialogSilent, nullptr, nullptr), kHostBadParameters);
    EXPECT_EQ(host.Error(),
              "Tiny Invert (" + module.string() + ") was changed or replaced after the host read it; it is not loaded");
    // The mark would exist only if the refused module's constructor had run, that is, if it had
    // been loaded.
    EXPECT_FALSE(std::filesystem::exists(mark));
  }
  ::unsetenv("VL_TINY_EXTRA_MARK");
}

}  // namespace
}  // namespace vl::host
