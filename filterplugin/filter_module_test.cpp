// The filter module as the host runs it: loaded from its file for each host, reading and writing the document
// tile by tile in every mode and depth, the same pixels as the program's run without its window, progress,
// cancels and refusals that leave the layer as it was, and the output options.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "filterplugin/testing/filter_module_fixture.h"
#include "host/file_metadata.h"
#include "host/formats/action_script.h"
#include "host/host_program.h"
#include "host/lab_conversion.h"
#include "hostapi/filter_record.h"

namespace velourette {
namespace {

using testing::FilterModuleTest;
using testing::Key;
using testing::LargestDifference;
using vl::host::ColorMode;
using vl::host::Descriptor;
using vl::host::Document;
using vl::host::Layer;

// Samples that differ by place and plane, with the 16-bit values that a careless conversion moves (0, 1, the
// middle, just below white and the host's white).
Document Pattern(ColorMode mode, int depth, int width, int height, bool transparency) {
  Document document("pattern", mode, depth, width, height);
  Layer layer = document.MakeLayer("Background", 0, transparency);
  const uint32_t max = document.MaxSample();
  const uint32_t special[] = {0, 1, 16384, 32767, 32768};
  for (size_t plane = 0; plane < layer.channels.size(); ++plane) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t value = (x * 7 + y * 13 + static_cast<int>(plane) * 101) % (max + 1);
        if (depth == 16 && y < 5) value = special[(x + static_cast<int>(plane)) % 5];
        layer.channels[plane].Set(x, y, value);
      }
    }
  }
  if (transparency) layer.transparency->Fill(max);
  document.AddLayer(std::move(layer));
  return document;
}

// The document's colours as the host's own conversion from Lab to RGB and back leaves them.
void LabRoundTrip(Document& document) {
  Layer& layer = document.CurrentLayer();
  std::vector<uint16_t> samples;
  for (int y = 0; y < document.Height(); ++y) {
    for (int x = 0; x < document.Width(); ++x) {
      for (int c = 0; c < 3; ++c) samples.push_back(static_cast<uint16_t>(layer.channels[c].At(x, y)));
    }
  }
  const auto& conversion = vl::host::LabConversion::Get();
  const size_t pixels = samples.size() / 3;
  conversion.LabToRgb(samples.data(), pixels, document.Depth());
  conversion.RgbToLab(samples.data(), pixels, document.Depth());
  size_t at = 0;
  for (int y = 0; y < document.Height(); ++y) {
    for (int x = 0; x < document.Width(); ++x) {
      for (int c = 0; c < 3; ++c) layer.channels[c].Set(x, y, samples[at++]);
    }
  }
}

// Parameters under which the filter changes nothing: no smoothing, no enhancements, no mask (and none to
// estimate from the faces).
Descriptor IdentityParameters() {
  Descriptor played;
  played.Put(Key("vlMn"), int32_t{0});
  played.Put(Key("stnS"), int32_t{0});
  played.Put(Key("vlEe"), false);
  played.Put(Key("vlMk"), false);
  return played;
}

// 8-bit layers come back exactly; 16-bit ones within what the 16-bit working space keeps (its luminance has
// 43984 steps), Lab ones as the host's own round trip from Lab to RGB and back gives them; with transparency too.
TEST_F(FilterModuleTest, IdentityParametersGiveTheLayerBackInEveryMode) {
  struct Case {
    ColorMode mode;
    int depth;
    int64_t tolerance;
    bool transparency = false;
  };
  const Case cases[] = {{ColorMode::kRgb, 8, 0},       {ColorMode::kRgb, 16, 32},      {ColorMode::kGrey, 8, 0},
                        {ColorMode::kGrey, 16, 32},    {ColorMode::kLab, 8, 0},        {ColorMode::kLab, 16, 40},
                        {ColorMode::kRgb, 8, 0, true}, {ColorMode::kRgb, 16, 32, true}};
  const Descriptor played = IdentityParameters();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << ", " << c.depth << " bits"
                                      << (c.transparency ? ", transparency" : ""));
    MakeHost({});
    // Two tiles across (1024 and 1076 pixels).
    const Document original = Pattern(c.mode, c.depth, 2100, 300, c.transparency);
    Document& document = Add(original);
    ASSERT_EQ(RunSilently(&played), kHostNoError) << host_->Error();
    Document expected = original;
    if (c.mode == ColorMode::kLab) LabRoundTrip(expected);
    EXPECT_LE(LargestDifference(document.CurrentLayer(), expected.CurrentLayer()), c.tolerance);
  }
}

// Pixels outside the selection take the unprocessed source at the output's depth: the host's 16-bit values go
// to the working range and back unchanged, white (32768) included.
TEST_F(FilterModuleTest, SixteenBitValuesOutsideTheSelectionComeBackUnchanged) {
  const Document original = Pattern(ColorMode::kRgb, 16, 600, 300, false);
  Document& document = Add(original);
  vl::host::Plane selection(600, 300, 1);
  // The corners make the selection's bounds the whole document.
  selection.Set(0, 0, 255);
  selection.Set(599, 299, 255);
  document.SetSelection(selection);
  ASSERT_EQ(RunSilently(), kHostNoError) << host_->Error();
  for (size_t plane = 0; plane < 3; ++plane) {
    for (int y = 0; y < 300; ++y) {
      for (int x = 1; x < 599; ++x) {
        ASSERT_EQ(document.CurrentLayer().channels[plane].At(x, y), original.CurrentLayer().channels[plane].At(x, y))
            << plane << " at " << x << "," << y;
      }
    }
  }
}

// The program's run without its window and the module's silent run retouch the same picture with the same
// settings (the default preset on a fresh installation) into the same pixels, from a PNG and from a JPEG (which
// both decode with libjpeg's accurate transform), and from a PNG stored on its side (its eXIf chunk says turn right
// to view), which both turn upright first. The program writes a JPEG back at quality 95 with its chroma resolution,
// as the host saves one from a file without chroma subsampling: equal pixels code into equal files.
TEST_F(FilterModuleTest, ASilentRunGivesThePixelsOfTheProgramsRunWithoutItsWindow) {
  const Document portrait = Load(testing::TestDataFile("portrait.png"));
  for (const char* name : {"portrait.png", "portrait.jpg", "turned.png"}) {
    SCOPED_TRACE(name);
    MakeHost({});
    const std::filesystem::path photo = settings_.Root() / (std::string("photo-") + name);
    std::string error;
    ASSERT_TRUE(vl::host::SaveLayer(portrait, portrait.CurrentLayer(), photo, error)) << error;
    if (std::string(name) == "turned.png") {
      std::ifstream stored(photo, std::ios::binary);
      std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
      const std::uint8_t turnRight[] = {'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0, 0x12, 1, 3,
                                        0,   1,   0,    0, 0, 6, 0, 0, 0, 0, 0,    0, 0};
      ASSERT_TRUE(vl::host::AddPngExif(png, turnRight));
      std::ofstream(photo, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    const std::filesystem::path copy = settings_.Root() / name;
    std::filesystem::copy_file(photo, copy, std::filesystem::copy_options::overwrite_existing);
    const std::string command = "VL_UI_BACKEND=headless '" VL_STANDALONE_PROGRAM "' -h '" + copy.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Document& document = Add(Load(photo));
    const Document before = document;
    ASSERT_EQ(RunSilently(), kHostNoError) << host_->Error();
    const std::filesystem::path saved = settings_.Root() / (std::string("host-") + name);
    ASSERT_TRUE(vl::host::SaveLayer(document, document.CurrentLayer(), saved, error)) << error;
    EXPECT_EQ(LargestDifference(Load(saved).CurrentLayer(), Load(copy).CurrentLayer()), 0);
    EXPECT_GT(LargestDifference(document.CurrentLayer(), before.CurrentLayer()), 0);
  }
}

// Bound to one processor (as with taskset), neither the program nor the module in the host asks OpenCV's thread pool
// for a worker the process may not have: the pool would say so on standard error at every run.
TEST_F(FilterModuleTest, BoundToOneProcessorTheRunsSayNothingOnStandardError) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int processor = 0;
  while (!CPU_ISSET(processor, &allowed)) ++processor;
  const std::filesystem::path photo = settings_.Root() / "one.png";
  const std::filesystem::path said = settings_.Root() / "stderr.txt";
  const std::string pinned = "VL_UI_BACKEND=headless taskset -c " + std::to_string(processor) + " ";
  const std::string modules = std::filesystem::path(VL_FILTER_MODULE).parent_path().string();
  const std::string commands[] = {
      pinned + "'" VL_STANDALONE_PROGRAM "' -h '" + photo.string() + "'",
      pinned + "'" VL_HOST_PROGRAM "' --plugins '" + modules + "' --filter 'Velourette 3...' --silent '" +
          photo.string() + "' --save '" + (settings_.Root() / "out.png").string() + "' >/dev/null",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    std::filesystem::copy_file(testing::TestDataFile("portrait.png"), photo,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(std::system((command + " 2>'" + said.string() + "'").c_str()), 0);
    std::ostringstream text;
    text << std::ifstream(said).rdbuf();
    EXPECT_EQ(text.str(), "");
  }
}

// Values that cannot be saved for the next run (a full disk; here a file where the settings folder should be) are
// named on standard error, as the program names them: the photo is retouched and saved, and what was there stays.
TEST_F(FilterModuleTest, SettingsThatCannotBeSavedAreNamed) {
  const std::filesystem::path blocked = settings_.SettingsFolder();
  std::filesystem::create_directories(blocked.parent_path());
  std::ofstream(blocked) << "not a folder";
  const std::filesystem::path saved = settings_.Root() / "out.png";
  const std::filesystem::path said = settings_.Root() / "stderr.txt";
  const std::string modules = std::filesystem::path(VL_FILTER_MODULE).parent_path().string();
  const std::string command = "VL_UI_BACKEND=headless '" VL_HOST_PROGRAM "' --plugins '" + modules +
                              "' --filter 'Velourette 3...' --silent '" +
                              testing::TestDataFile("portrait.png").string() + "' --save '" + saved.string() +
                              "' >/dev/null 2>'" + said.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ostringstream text;
  text << std::ifstream(said).rdbuf();
  EXPECT_EQ(text.str(),
            "Velourette 3: the settings used could not be saved for the next run (is the disk full?); the settings "
            "saved before stay as they were\n");
  EXPECT_TRUE(std::filesystem::exists(saved));
  std::ostringstream kept;
  kept << std::ifstream(blocked).rdbuf();
  EXPECT_EQ(kept.str(), "not a folder");
}

// A run whose presets make new documents through the console, one of them a preset the filter refuses: the others
// are saved retouched, and the refused one's document, saved as it was made (a copy of the photo), is named.
TEST_F(FilterModuleTest, AnOutputWhoseFilterFailedIsNamedWhereItIsSaved) {
  const std::vector<uint8_t> good = testing::PresetDocument({{"vlMk", 1}});
  std::vector<uint8_t> presets = good;
  presets.push_back(0);
  presets.insert(presets.end(), good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  vl::host::ScriptEvent run{std::string("3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15"), {}, kPlayOptionSilent};
  run.descriptor.Put(Key("pdOu"), int32_t{2});
  run.descriptor.Put(Key("pdRw"), vl::host::RawData{presets});
  const std::filesystem::path script = settings_.Root() / "presets.script";
  std::string error;
  ASSERT_TRUE(vl::host::SaveScript({run}, script, error)) << error;
  const std::filesystem::path saved = settings_.Root() / "out.png";
  const std::filesystem::path said = settings_.Root() / "stderr.txt";
  const std::string modules = std::filesystem::path(VL_FILTER_MODULE).parent_path().string();
  const std::string command = "VL_UI_BACKEND=headless '" VL_HOST_PROGRAM "' --plugins '" + modules +
                              "' --automation --replay '" + script.string() + "' --silent '" +
                              testing::TestDataFile("portrait.png").string() + "' --save '" + saved.string() +
                              "' >/dev/null 2>'" + said.string() + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ostringstream text;
  text << std::ifstream(said).rdbuf();
  const std::string named = ": is saved without its retouch: the filter played on it failed (Velourette 3...: ";
  EXPECT_NE(text.str().find((settings_.Root() / "out-d3-l1.png").string() + named), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("out-d2-l1.png" + named), std::string::npos) << text.str();
  EXPECT_TRUE(std::filesystem::exists(settings_.Root() / "out-d3-l1.png"));
}

TEST_F(FilterModuleTest, ProgressFollowsEveryOtherWrittenTileAndTheLast) {
  // Three tiles across.
  Add(Pattern(ColorMode::kRgb, 8, 3072, 300, false));
  const Descriptor played = IdentityParameters();
  ASSERT_EQ(RunSilently(&played), kHostNoError);
  const auto& progress = host_->Counters().progress;
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 100));
  EXPECT_EQ(std::vector(progress.end() - 2, progress.end()),
            (std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {3, 3}}));
}

// A silent run reads the document (three tiles of three planes: nine requests) and writes the result back (nine
// more). A 16-bit document is read at 8 bits for the faces first, then at 16 bits, and its tiles are read again as
// the enhancements and, but for those of the first items, the smoothing reach them: the module gives its copy of a
// tile back between the stages that read it.
constexpr int kTileRequests = 9;

TEST_F(FilterModuleTest, ASilentRunReadsASixteenBitDocumentsTilesAgainForTheStagesThatReadThem) {
  for (const int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    MakeHost({});
    Add(Pattern(ColorMode::kRgb, depth, 3072, 300, false));
    ASSERT_EQ(RunSilently(), kHostNoError);
    const auto& requests = host_->Counters().requests;
    const int reads = static_cast<int>(requests.size()) - kTileRequests;
    if (depth == 8) {
      EXPECT_EQ(reads, kTileRequests);
    } else {
      EXPECT_GE(reads, 3 * kTileRequests);
      EXPECT_LE(reads, 4 * kTileRequests);
    }
    const auto same = [](const HostRect16& a, const HostRect16& b) {
      return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    };
    for (int i = 0; i < static_cast<int>(requests.size()); ++i) {
      const bool writes = requests[i].outRect.right > requests[i].outRect.left;
      EXPECT_EQ(writes, i >= reads) << i;
      // Each read again asks for a tile of the first read.
      EXPECT_TRUE(writes || std::any_of(requests.begin(), requests.begin() + kTileRequests,
                                        [&](const auto& first) { return same(first.inRect, requests[i].inRect); }))
          << i;
    }
  }
}

// A cancel while the document is read (the first request), read again (a 16-bit one's, whichever stage reads it)
// or written back (an 8-bit one's last request) ends the run as cancelled with the layer as it was.
TEST_F(FilterModuleTest, ACancelDuringTheTransferLeavesTheLayerAsItWas) {
  struct Case {
    int depth, requests;
  };
  for (const Case c : {Case{8, 1}, Case{8, 17}, Case{16, 2 * kTileRequests}, Case{16, 2 * kTileRequests + 2}}) {
    SCOPED_TRACE(::testing::Message() << c.depth << " bits, " << c.requests);
    vl::host::HostOptions options;
    options.cancelAfterRequests = c.requests;
    MakeHost(options);
    const Document original = Pattern(ColorMode::kRgb, c.depth, 3072, 300, false);
    Document& document = Add(original);
    EXPECT_EQ(RunSilently(), kHostUserCanceled);
    EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
  }
}

// Any other host error while reading, reading again or writing back stops the run and is the run's result.
TEST_F(FilterModuleTest, AHostErrorDuringTheTransferStopsTheRun) {
  struct Case {
    int depth, requests;
  };
  for (const Case c : {Case{8, 1}, Case{8, 11}, Case{16, 2 * kTileRequests}, Case{16, 2 * kTileRequests + 2}}) {
    SCOPED_TRACE(::testing::Message() << c.depth << " bits, " << c.requests);
    vl::host::HostOptions options;
    options.failAfterRequests = c.requests;
    MakeHost(options);
    const Document original = Pattern(ColorMode::kRgb, c.depth, 3072, 300, false);
    Document& document = Add(original);
    EXPECT_EQ(RunSilently(), kHostOutOfMemory);
    EXPECT_LE(host_->Counters().advanceStateCalls, c.requests + 1) << "no request after the error";
    EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
  }
}

// Without the window the refusal says the document's size and the smallest the filter takes, for the host's user.
TEST_F(FilterModuleTest, ASilentRunRefusesADocumentBelowTheSmallestSizeSayingItsSize) {
  struct Case {
    int width;
    int height;
    const char* error;
  };
  const Case cases[] = {
      {255, 400,
       "Velourette 3...: the document is 255 x 400 pixels, too small to retouch: it needs at least 256 "
       "pixels a side"},
      {400, 255,
       "Velourette 3...: the document is 400 x 255 pixels, too small to retouch: it needs at least 256 "
       "pixels a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MakeHost({});
    const Document original = Pattern(ColorMode::kRgb, 8, c.width, c.height, false);
    Document& document = Add(original);
    EXPECT_EQ(RunSilently(), kHostReportString);
    EXPECT_EQ(host_->Error(), c.error);
    EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
  }
}

// With the window the refusal is the message that says why, before any window: an empty window whose OK ends in
// "cancelled" would tell the user nothing. The script's Enter would press that window's OK, and its run would
// record its settings.
TEST_F(FilterModuleTest, ARunWithTheWindowRefusesADocumentBelowTheSmallestSizeBeforeTheWindow) {
  vl::host::HostOptions options;
  options.windowScript = "2000 key enter\n";
  MakeHost(options);
  const Document original = Pattern(ColorMode::kRgb, 8, 400, 255, false);
  Document& document = Add(original);
  Descriptor recorded;
  EXPECT_EQ(Run(kPlayDialogDisplay, nullptr, &recorded), kHostUserCanceled);
  EXPECT_EQ(recorded.Count(), 0u) << "no window was confirmed";
  EXPECT_EQ(host_->Counters().displayPixelsCalls, 0);
  EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
}

// With Output Mask on a new layer (from the console, which made that layer) the skin mask (without enhancements:
// the smoothing's) goes into the layer's transparency, where it can only lower it; elsewhere it leaves the
// transparency alone. A replay that asks for a new layer and does not come from the console leaves the photo as it
// is: with an automation module listening, which makes the layer, the run succeeds; without one, nobody would make
// it, and the run fails saying so.
TEST_F(FilterModuleTest, TheSkinMaskOnlyLowersTheTransparencyAndOnlyOnTheConsolesLayer) {
  struct Case {
    int32_t output;
    bool fromConsole;
    bool listened;
    bool changed;
  };
  const Case cases[] = {{1, true, false, true}, {0, false, false, true}, {1, false, true, false}, {1, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "output " << c.output << (c.fromConsole ? " from the console" : "")
                                      << (c.listened ? " with a module listening" : ""));
    MakeHost({});
    if (c.listened) StartListeningModule();
    Document loaded = Load(testing::TestDataFile("portrait.png"));
    Layer& layer = loaded.CurrentLayer();
    layer.transparency = vl::host::Plane(loaded.Width(), loaded.Height(), 1);
    for (int y = 0; y < loaded.Height(); ++y) {
      for (int x = 0; x < loaded.Width(); ++x) layer.transparency->Set(x, y, x < 256 ? 255 : 200);
    }
    const Document original = loaded;
    Document& document = Add(std::move(loaded));
    Descriptor played;
    played.Put(Key("pdRw"), vl::host::RawData{testing::PresetDocument({{"vlMk", 1}, {"vlMt", 1}, {"vlEe", 0}, {"pdOu", c.output}})});
    if (c.fromConsole) played.Put(Key("cnRn"), int32_t{1});
    if (c.output == 1 && !c.fromConsole && !c.listened) {
      EXPECT_EQ(RunSilently(&played), kHostNoOutputMaker);
      EXPECT_EQ(host_->Error(), "Velourette 3...: asks for 1 new layer, which only an automation module makes, and "
                                "none is listening (vl-host loads them with --automation)");
    } else {
      ASSERT_EQ(RunSilently(&played), kHostNoError) << host_->Error();
    }
    const vl::host::Plane& before = *original.CurrentLayer().transparency;
    const vl::host::Plane& after = *document.CurrentLayer().transparency;
    int lowered = 0;
    int kept = 0;
    for (int y = 0; y < before.Height(); ++y) {
      for (int x = 0; x < before.Width(); ++x) {
        ASSERT_LE(after.At(x, y), before.At(x, y));
        if (after.At(x, y) < before.At(x, y)) ++lowered;
        if (after.At(x, y) == before.At(x, y)) ++kept;
      }
    }
    EXPECT_EQ(lowered > 0, c.output == 1 && c.fromConsole);
    // Away from the skin the mask is full and the transparency stays as the layer had it.
    EXPECT_GT(kept, 0);
    const int64_t colours = LargestDifference(document.CurrentLayer(), original.CurrentLayer());
    EXPECT_EQ(colours != 0, c.changed);
  }
}

}  // namespace
}  // namespace velourette

namespace velourette {
namespace {

std::string DocumentText(const Descriptor& descriptor) {
  const auto* item = descriptor.Find(Key("pdRw"));
  if (item == nullptr) return {};
  const auto& bytes = std::get<vl::host::RawData>(item->value).bytes;
  return std::string(bytes.begin(), bytes.end());
}

// The value the recorded preset document holds for a code at the common index; nullopt when it holds none.
std::optional<int32_t> RecordedValue(const Descriptor& recorded, const char (&code)[5]) {
  const std::string text = DocumentText(recorded);
  const size_t element = text.find("VM_" + std::to_string(static_cast<int32_t>(Key(code))) + ">");
  if (element == std::string::npos) return std::nullopt;
  const size_t value = text.find("-1,", element);
  if (value == std::string::npos) return std::nullopt;
  return std::stoi(text.substr(value + 3));
}

// The filter window opens in the host (its preview drawn through the host), OK renders into the layer and the
// run is recorded with its output option, its whole settings and the new layer's opacity; played silently, that
// record gives the same pixels again.
TEST_F(FilterModuleTest, ARunWithTheWindowIsRecordedAndReplaysSilentlyToTheSamePixels) {
  vl::host::HostOptions options;
  options.windowScript = "2000 key enter\n";
  MakeHost(options);
  const Document original = Load(testing::TestDataFile("portrait.png"));
  Document& document = Add(original);
  Descriptor recorded;
  ASSERT_EQ(Run(kPlayDialogDisplay, nullptr, &recorded), kHostNoError) << host_->Error();
  EXPECT_GT(host_->Counters().displayPixelsCalls, 0);
  EXPECT_GT(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
  ASSERT_EQ(recorded.Count(), 3u);
  EXPECT_EQ(recorded.Items()[0].key, Key("pdOu"));
  EXPECT_EQ(recorded.Items()[1].key, Key("pdRw"));
  EXPECT_EQ(recorded.Items()[2].key, Key("pdNo"));
  EXPECT_EQ(std::get<int32_t>(recorded.Items()[2].value), 100);
  const Document withWindow = document;

  MakeHost({});
  Document& replayed = Add(original);
  ASSERT_EQ(RunSilently(&recorded), kHostNoError) << host_->Error();
  EXPECT_EQ(LargestDifference(replayed.CurrentLayer(), withWindow.CurrentLayer()), 0);
}

TEST_F(FilterModuleTest, CancelInTheWindowLeavesTheLayerAndRecordsNothing) {
  vl::host::HostOptions options;
  options.windowScript = "2000 key escape\n";
  MakeHost(options);
  const Document original = Load(testing::TestDataFile("portrait.png"));
  Document& document = Add(original);
  Descriptor recorded;
  EXPECT_EQ(Run(kPlayDialogDisplay, nullptr, &recorded), kHostUserCanceled);
  EXPECT_EQ(recorded.Count(), 0u);
  EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
}

// Played values reach the session: an enumerated one by its index, one outside its range clamped, and a run
// with the window that asks for a new layer leaves the layer to the console and records the option.
TEST_F(FilterModuleTest, PlayedValuesAreReadEnumeratedAndClampedAndANewLayerIsLeftToTheConsole) {
  vl::host::HostOptions options;
  options.windowScript = "2000 key enter\n";
  MakeHost(options);
  StartListeningModule();
  const Document original = Load(testing::TestDataFile("portrait.png"));
  Document& document = Add(original);
  Descriptor played;
  played.Put(Key("vlPs"), vl::host::Enumerated{Key("tpPs"), Key("psLg")});
  played.Put(Key("stvB"), int32_t{99});
  played.Put(Key("vlSa"), vl::host::Enumerated{Key("tpMm"), Key("mmXX")});
  played.Put(Key("pdOu"), int32_t{1});
  Descriptor recorded;
  ASSERT_EQ(Run(kPlayDialogDisplay, &played, &recorded), kHostNoError) << host_->Error();
  EXPECT_EQ(RecordedValue(recorded, "vlPs"), 3);
  EXPECT_EQ(RecordedValue(recorded, "stvB"), 40);
  EXPECT_EQ(RecordedValue(recorded, "vlSa"), 0);
  ASSERT_TRUE(recorded.Has(Key("pdOu")));
  EXPECT_EQ(std::get<int32_t>(recorded.Find(Key("pdOu"))->value), 1);
  EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
}

// A played preset document that is cut short, or no preset document at all (an empty preset file handed over),
// is refused whole, with or without the window: the photo is not retouched with part of it, or none of it, and the
// settings last used for the rest.
TEST_F(FilterModuleTest, ADamagedPlayedPresetDocumentIsRefusedAndTheLayerStaysAsItWas) {
  const std::vector<uint8_t> whole = testing::PresetDocument({{"stnS", 0}, {"vlEe", 0}});
  const std::string cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  const std::string foreign = "not a preset \xFF";
  for (const std::string& bytes : {cut, foreign, std::string()}) {
    for (const int16_t playInfo : {kPlayDialogSilent, kPlayDialogDisplay}) {
      SCOPED_TRACE(::testing::Message() << bytes.substr(0, 12) << ", play mode " << playInfo);
      vl::host::HostOptions options;
      options.windowScript = "2000 key escape\n";
      MakeHost(options);
      const Document original = Load(testing::TestDataFile("portrait.png"));
      Document& document = Add(original);
      Descriptor played;
      played.Put(Key("pdRw"), vl::host::RawData{std::vector<uint8_t>(bytes.begin(), bytes.end())});
      played.Put(Key("cnRn"), int32_t{1});
      EXPECT_EQ(Run(playInfo, &played), kHostBadParameters) << host_->Error();
      EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
    }
  }
}

// The window's last output choice (a new layer with the skin mask as its transparency) is kept for the window,
// but a run without the window and without a played output option retouches the current layer: it is not left
// alone (nobody makes a new layer for it), and the photo's own transparency is not cut by the mask.
TEST_F(FilterModuleTest, ARunWithoutTheWindowRetouchesTheCurrentLayerWhateverTheWindowLastChose) {
  vl::host::HostOptions options;
  options.windowScript = "2000 key enter\n";
  MakeHost(options);
  StartListeningModule();
  Document original = Load(testing::TestDataFile("portrait.png"));
  original.CurrentLayer().transparency = vl::host::Plane(original.Width(), original.Height(), 1);
  original.CurrentLayer().transparency->Fill(200);
  Descriptor played;
  played.Put(Key("pdOu"), int32_t{1});
  played.Put(Key("vlMk"), true);
  played.Put(Key("vlMt"), true);
  played.Put(Key("vlEe"), false);
  Document& inWindow = Add(original);
  ASSERT_EQ(Run(kPlayDialogDisplay, &played), kHostNoError) << host_->Error();
  EXPECT_EQ(LargestDifference(inWindow.CurrentLayer(), original.CurrentLayer()), 0);

  MakeHost({});
  Document& silent = Add(original);
  ASSERT_EQ(RunSilently(), kHostNoError) << host_->Error();
  vl::host::Layer keptTransparency = silent.CurrentLayer();
  keptTransparency.transparency = original.CurrentLayer().transparency;
  EXPECT_EQ(LargestDifference(silent.CurrentLayer(), keptTransparency), 0);
  EXPECT_GT(LargestDifference(keptTransparency, original.CurrentLayer()), 0);
}

}  // namespace
}  // namespace velourette

namespace velourette {
namespace {

// The preset documents under 'pdRw', one after the other with a zero byte between them, as the console records
// several presets to be run into new layers or documents.
vl::host::RawData PresetDocuments(int count) {
  vl::host::RawData data;
  for (int index = 0; index < count; ++index) {
    if (index > 0) data.bytes.push_back(0);
    const std::vector<uint8_t> document = testing::PresetDocument({{"vlEe", 0}});
    data.bytes.insert(data.bytes.end(), document.begin(), document.end());
  }
  return data;
}

// Where a run's result goes is never guessed: an output option that is none of the three, new layers or documents
// with no preset to make them with, or more of them than the memory holds, are refused with the reason, and the
// layer stays as it was.
TEST_F(FilterModuleTest, ARunIsRefusedWhenItsOutputsCannotBeMade) {
  struct Case {
    const char* name;
    std::optional<vl::host::DescriptorValue> output;
    int documents;
    int16_t result;
    std::string error;
  };
  const std::string choices = " (0 the current layer, 1 a new layer, 2 a new document)";
  // The portrait takes 768 KB a copy; beside the room kept for the work on it (32 bytes a pixel), ten copies fit.
  const uint64_t available = 32u * 512 * 512 + 10u * 3 * 512 * 512;
  const Case cases[] = {
      {"a string", vl::host::Text{"1"}, 1, kHostReportString,
       "Velourette 3...: the output option 'pdOu' is not an integer" + choices},
      {"out of range", int32_t{2147483647}, 1, kHostReportString,
       "Velourette 3...: the output option 'pdOu' is 2147483647, not one of 0, 1 and 2" + choices},
      {"no preset", int32_t{1}, 0, kHostReportString,
       "Velourette 3...: asks for new layers ('pdOu' 1) and carries no preset document ('pdRw') to make them with"},
      {"more than fit", int32_t{2}, 200, kHostOutOfMemory,
       "Velourette 3...: asks for 200 new documents of 1 MB each, and the memory available holds 10 of them beside "
       "the work on them"},
      {"as many as fit", int32_t{2}, 10, kHostNoError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vl::host::HostOptions options;
    options.availableMemory = available;
    MakeHost(options);
    StartListeningModule();
    const Document original = Load(testing::TestDataFile("portrait.png"));
    Document& document = Add(original);
    Descriptor played;
    if (c.output) played.Put(Key("pdOu"), *c.output);
    if (c.documents > 0) played.Put(Key("pdRw"), PresetDocuments(c.documents));
    EXPECT_EQ(RunSilently(&played), c.result);
    EXPECT_EQ(host_->Error(), c.error);
    EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
    EXPECT_EQ(host_->Documents().size(), 1u);
  }
}

// In the window, New Layer where no automation module listens: OK warns and keeps the window (here the script's
// Escape then cancels it); before the warning, OK would have closed it with nothing made.
TEST_F(FilterModuleTest, TheWindowDoesNotCloseOnANewLayerNobodyWillMake) {
  vl::host::HostOptions options;
  options.windowScript = "2000 key enter\n1000 key escape\n";
  MakeHost(options);
  const Document original = Load(testing::TestDataFile("portrait.png"));
  Document& document = Add(original);
  Descriptor played;
  played.Put(Key("pdOu"), int32_t{1});
  EXPECT_EQ(Run(kPlayDialogDisplay, &played), kHostUserCanceled) << host_->Error();
  EXPECT_EQ(LargestDifference(document.CurrentLayer(), original.CurrentLayer()), 0);
}

}  // namespace
}  // namespace velourette

namespace velourette {
namespace {

// The portrait retouched by vl-host with the filter module's folder and `options` (a preset, a script, ...), saved
// under `saved`; its status is checked.
Document RetouchedByHostProgram(const std::vector<std::string>& options, const std::filesystem::path& saved) {
  std::vector<std::string> arguments = {"--plugins", std::filesystem::path(VL_FILTER_MODULE).parent_path().string(),
                                        "--silent",  testing::TestDataFile("portrait.png").string(),
                                        "--save",    saved.string()};
  arguments.insert(arguments.begin() + 2, options.begin(), options.end());
  std::string error;
  const auto line = vl::host::ParseHostCommandLine(arguments, error);
  EXPECT_TRUE(line) << error;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(line ? vl::host::RunHostProgram(*line, out, err) : -1, 0) << err.str();
  std::string loadError;
  auto document = vl::host::LoadDocument(saved, {}, loadError);
  EXPECT_TRUE(document) << loadError;
  return document ? std::move(*document) : Document("none", ColorMode::kRgb, 8, 1, 1);
}

// A preset file given to vl-host with --preset is read as the program writes presets (UTF-16LE) and as people
// save them: with or without a byte-order mark, big-endian, or as 8-bit text with or without UTF-8's mark. Each
// retouches the photo as the plain 8-bit file does.
TEST_F(FilterModuleTest, APresetFileIsReadInEachEncodingWithOrWithoutItsMark) {
  const std::vector<uint8_t> document = testing::PresetDocument({{"vlEe", 0}, {"stnS", 100}});
  const std::string text(document.begin(), document.end());
  const auto wide = [&](bool bigEndian) {
    std::string bytes;
    for (const char character : text) {
      bytes += bigEndian ? std::string{'\0', character} : std::string{character, '\0'};
    }
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"8-bit", text},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text},
      {"UTF-16LE", wide(false)},
      {"UTF-16LE with its mark", "\xFF\xFE" + wide(false)},
      {"UTF-16BE with its mark", "\xFE\xFF" + wide(true)},
  };
  std::optional<Document> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path preset = settings_.Root() / "preset.xml";
    std::ofstream(preset, std::ios::binary | std::ios::trunc) << c.bytes;
    Document result = RetouchedByHostProgram({"--filter", "Velourette 3...", "--preset", preset.string()},
                                             settings_.Root() / "saved.png");
    if (!reference) {
      reference = std::move(result);
    } else {
      EXPECT_EQ(LargestDifference(result.CurrentLayer(), reference->CurrentLayer()), 0);
    }
  }
}

// The parameters a script gives in percent (unit floats in '#Prc') retouch as the same values in a preset do: 30 %
// played is 30, not a hundredfold (which the range cuts to 100) nor a hundredth. Beside each, the mask's colour
// chosen by hand (an automatic one sets its own fuzziness) and a brightness that the enhancements' Use Mask acts on.
// Each run starts from fresh settings, so that no value last used carries over.
TEST_F(FilterModuleTest, PercentValuesPlayedFromAScriptRetouchAsInAPreset) {
  struct Case {
    const char* code;
    int32_t percent;
  };
  const Case cases[] = {{"vlSo", 30}, {"vlHw", 40}, {"stUM", 60}};
  const std::filesystem::path folder = settings_.Root();
  const auto withPreset = [&](const char* code, int32_t value) {
    const vl::testing::ScopedSettingsRoot fresh;
    const std::vector<uint8_t> bytes = testing::PresetDocument({{"vlMn", 2}, {"st4X", 10}, {code, value}});
    std::ofstream(folder / "percent.xml", std::ios::binary | std::ios::trunc)
        << std::string(bytes.begin(), bytes.end());
    return RetouchedByHostProgram({"--filter", "Velourette 3...", "--preset", (folder / "percent.xml").string()},
                                  folder / "preset.png");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const vl::testing::ScopedSettingsRoot fresh;
    std::ofstream(folder / "percent.txt", std::ios::trunc)
        << "vl-host script 1\nevent \"3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15\" silent\n  'vlMn' integer 2\n"
        << "  'st4X' integer 10\n  '" << c.code << "' unitfloat '#Prc' " << c.percent << "\nend\n";
    const Document played =
        RetouchedByHostProgram({"--replay", (folder / "percent.txt").string()}, folder / "played.png");
    const Document preset = withPreset(c.code, c.percent);
    EXPECT_EQ(LargestDifference(played.CurrentLayer(), preset.CurrentLayer()), 0);
    EXPECT_GT(LargestDifference(preset.CurrentLayer(), withPreset(c.code, 100).CurrentLayer()), 0)
        << "the value shows in the pixels";
  }
}

}  // namespace
}  // namespace velourette
