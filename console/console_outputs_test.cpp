/*
 * Checks MakeConsoleOutputs and the preset-byte helpers against a recording host and a headless UI
 * session. The recording host logs each call as a string and fails the calls whose prefixes are in
 * its failing list. The headless session captures message boxes instead of showing them. The
 * expected logs show, per preset, the fixed order: read index, duplicate, optional opacity, silent
 * play, select the original again. The host's reported indexes reappear as "select layer 3" and
 * "select document 7".
 */
#include "console/console_outputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/recording_console_host.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/message_box.h"

namespace {

using namespace std::string_literals;
using console_testing::RecordingConsoleHost;

// An arbitrary event id. SilentPlay embeds it so that the expected play calls can be compared as
// whole strings.
constexpr char kEvent[] = "3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15";

// The recorded call of a silent filter run with the document.
std::string SilentPlay(const std::string& document) {
  std::string call = "play ";
  call += kEvent;
  call += " silent ";
  call += document;
  return call;
}

// A small preset document whose hwv:Name text sits in a CDATA section. Preset("") gives a document
// whose name reads as empty.
std::string Preset(const std::string& name) {
  return "<hwv:Preset><hwv:Name><![CDATA[" + name + "]]></hwv:Name><hwv:stvN>4</hwv:stvN></hwv:Preset>";
}

class ConsoleOutputsTest : public ::testing::Test {
 protected:
  // An unset opacity means MakeLayer skips the opacity step, so no "opacity" call is logged.
  RecordedFilterRun Run(int32_t mode, const std::string& data, std::optional<int32_t> opacity = std::nullopt) {
    RecordedFilterRun run;
    run.eventId = kEvent;
    run.outputMode = mode;
    run.presetData = data;
    run.layerOpacity = opacity;
    return run;
  }
  // The texts of the boxes shown since the first `from`.
  std::vector<std::u16string> Errors(size_t from = 0) {
    // Every box since `from` must carry the console title and the information type, which shows it
    // came through ShowConsoleInformation. Passing the count taken before a case isolates that
    // case's boxes.
    std::vector<std::u16string> texts;
    const std::vector<vl::ui::MessageBoxRequest>& boxes = session_.Backend().MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) {
      const vl::ui::MessageBoxRequest& box = boxes[i];
      EXPECT_EQ(box.title, u"Quillmoren Plugin Console");
      EXPECT_EQ(box.type, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
      texts.push_back(box.text);
    }
    return texts;
  }

  vl::ui::HeadlessSession session_;
  RecordingConsoleHost host_;
};

TEST_F(ConsoleOutputsTest, OneNewDocumentPerPresetNamedAfterIt) {
  const std::string unnamed = "<hwv:Preset><hwv:stvN>1</hwv:stvN></hwv:Preset>";
  // The middle preset has no hwv:Name, so its document copy is logged as duplicated "as (none)"
  // because a null name was passed.
  MakeConsoleOutputs(Run(kOutputNewDocument, Preset("Soft") + '\0' + unnamed + '\0' + Preset("Glow")), host_);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{
                             "get document", "duplicate document as 'Soft'", SilentPlay(Preset("Soft")),
                             "select document 7",
                             "get document", "duplicate document as (none)", SilentPlay(unnamed), "select document 7",
                             "get document", "duplicate document as 'Glow'", SilentPlay(Preset("Glow")),
                             "select document 7",
                         }));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ConsoleOutputsTest, OneNewLayerPerPresetAtTheRecordedOpacity) {
  // With opacity 50, each layer gets "opacity 50" between the duplicate and the play, including
  // the copy with the empty name.
  MakeConsoleOutputs(Run(kOutputNewLayer, Preset("Soft") + '\0' + Preset(""), 50), host_);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{
                             "get layer", "duplicate layer into -1 as 'Soft'", "opacity 50", SilentPlay(Preset("Soft")),
                             "select layer 3",
                             // A layer is always given a name, an empty one too.
                             "get layer", "duplicate layer into -1 as ''", "opacity 50", SilentPlay(Preset("")),
                             "select layer 3",
                         }));
  host_.calls.clear();
  // Without an opacity the calls are get, duplicate, play, so the play is at index 2.
  MakeConsoleOutputs(Run(kOutputNewLayer, Preset("Soft")), host_);
  EXPECT_EQ(host_.calls[2], SilentPlay(Preset("Soft"))) << "no opacity recorded, none set";
}

TEST_F(ConsoleOutputsTest, NoOutputForEmptyDocumentsOrOtherModes) {
  struct Case {
    const char* name;
    int32_t mode;
    std::string data;
    size_t outputs;
  };
  // Every output here makes exactly four calls (get, duplicate, play, select) because no opacity
  // is given, so the call count is checked as outputs times 4. Mode 0 and mode 3 return before any
  // call.
  const Case cases[] = {
      {"a zero byte at the end", kOutputNewDocument, Preset("A") + '\0', 1},
      {"zero bytes between and around", kOutputNewDocument, "\0\0"s + Preset("A") + "\0\0"s + Preset("B") + '\0', 2},
      {"only zero bytes", kOutputNewLayer, "\0\0"s, 0},
      {"the current layer", 0, Preset("A"), 0},
      {"an unknown mode", 3, Preset("A"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.calls.clear();
    MakeConsoleOutputs(Run(c.mode, c.data), host_);
    size_t plays = 0;
    // rfind with position 0 only matches at the start, so this counts the calls that begin with
    // "play ".
    for (const std::string& call : host_.calls) plays += call.rfind("play ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(plays, c.outputs);
    EXPECT_EQ(host_.calls.size(), c.outputs * 4);
  }
}

TEST_F(ConsoleOutputsTest, AFailedStepShowsItsErrorAndTheOriginalIsSelectedAgain) {
  struct Case {
    const char* name;
    int32_t mode;
    std::string failing;
    std::vector<std::string> calls;  // "play" stands for the filter's event
    std::vector<std::u16string> errors;
  };
  // Each case lists only the first preset's calls; a "play" entry is expanded to the full
  // silent-play string below.
  const Case cases[] = {
      {"layer not duplicated", kOutputNewLayer, "duplicate layer",
       {"get layer", "duplicate layer into -1 as 'A'", "select layer 3"}, {u"Error duplicating layer!"}},
      {"opacity not set", kOutputNewLayer, "opacity",
       {"get layer", "duplicate layer into -1 as 'A'", "opacity 40", "play", "select layer 3"},
       {u"Error setting layer opacity!"}},
      {"layer not filtered", kOutputNewLayer, "play",
       {"get layer", "duplicate layer into -1 as 'A'", "opacity 40", "play", "select layer 3"},
       {u"Error filtering image!"}},
      // The index stays unknown; selecting it fails unreported.
      {"layer index unknown", kOutputNewLayer, "get layer",
       {"get layer", "duplicate layer into -1 as 'A'", "opacity 40", "play", "select layer -1"}, {}},
      {"document not duplicated", kOutputNewDocument, "duplicate document",
       {"get document", "duplicate document as 'A'", "select document 7"}, {u"Error duplicating document!"}},
      {"document not filtered", kOutputNewDocument, "play",
       {"get document", "duplicate document as 'A'", "play", "select document 7"}, {u"Error filtering image!"}},
      {"document index unknown", kOutputNewDocument, "get document",
       {"get document", "duplicate document as 'A'", "play", "select document -1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.calls.clear();
    // Selecting also fails, so the closing select is still logged but shows no box; the expected
    // errors therefore hold only the failing step's message.
    host_.failing = {c.failing, "select layer", "select document"};
    const size_t shown = session_.Backend().MessageBoxes().size();
    // Two identical presets: the second must repeat the first, so half of the log is compared and
    // each error is expected twice.
    MakeConsoleOutputs(Run(c.mode, Preset("A") + '\0' + Preset("A"), 40), host_);
    std::vector<std::string> expected = c.calls;
    for (std::string& call : expected) {
      if (call == "play") call = SilentPlay(Preset("A"));
    }
    // Both presets log the same number of calls, so the first half of the log is exactly the first
    // preset's calls.
    const std::vector<std::string> firstPreset(host_.calls.begin(),
                                               host_.calls.begin() + static_cast<long>(host_.calls.size() / 2));
    EXPECT_EQ(firstPreset, expected);
    std::vector<std::u16string> errors = c.errors;
    errors.insert(errors.end(), c.errors.begin(), c.errors.end());
    EXPECT_EQ(Errors(shown), errors) << "the second preset runs as the first";
  }
}

// Bytes 0xE9 and 0x80 widen to the code points with the same values and narrow back unchanged.
// PresetDocumentName therefore returns the raw name bytes, and a document with no name element
// gives an empty string.
TEST(PresetBytes, CrossAsLowBytesAndComeBackAsLatin1) {
  const std::string bytes = "<hwv:Name>Caf\xE9 \x80</hwv:Name>";
  const std::u16string text = WidenPresetBytes(bytes);
  EXPECT_EQ(text, u"<hwv:Name>Caf\u00E9 \u0080</hwv:Name>");
  EXPECT_EQ(NarrowPresetText(text), bytes);
  EXPECT_EQ(NarrowPresetText(u"\u0141"), "\x41") << "the low byte of a unit above 0xFF";
  EXPECT_EQ(PresetDocumentName(bytes), "Caf\xE9 \x80");
  EXPECT_EQ(PresetDocumentName("<hwv:Preset/>"), "");
}

}  // namespace
