/*
 * Checks the exact text BatchEndMessage gives for mixes of saved, unsaved and cancelled photos,
 * and that a long list is cut after its first twenty names with a count of the rest. Verdicts
 * builds numbered paths whose first `saved` entries have empty reasons.
 */
#include "standalone/batch_end_message.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

namespace {

std::vector<BatchVerdict> Verdicts(int saved, int notSaved) {
  std::vector<BatchVerdict> verdicts;
  for (int index = 0; index < saved + notSaved; ++index) {
    const std::u16string path = u"/photos/" + vl::text::Utf8ToUtf16(std::to_string(index)) + u".jpg";
    // The path number matches the position, so after one saved photo the first unsaved one is
    // /photos/1.jpg.
    verdicts.push_back({path, index < saved ? u"" : u"it cannot be read"});
  }
  return verdicts;
}

TEST(BatchEndMessageTest, SaysWhatWasNotSavedAndAfterACancelWhatWas) {
  struct Case {
    const char* name;
    int saved, notSaved;
    bool cancelled;
    std::string message;
  };
  // All saved without a cancel gives empty text. A cancel after everything was saved still lists
  // the saved photos.
  const Case cases[] = {
      {"all saved", 2, 0, false, ""},
      {"one not saved", 1, 1, false,
       "Saved 1 of 2 photos.\n\nNot saved (their files were not touched):\n/photos/1.jpg: it cannot be read."},
      {"cancelled before any save", 0, 2, true,
       "Cancelled after saving 0 of 2 photos.\n\nNot saved (their files were not touched):\n/photos/0.jpg: it cannot be "
       "read.\n/photos/1.jpg: it cannot be read."},
      {"cancelled after one", 1, 0, true, "Cancelled after saving 1 of 1 photos.\n\nSaved:\n/photos/0.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vl::text::Utf16ToUtf8(BatchEndMessage(Verdicts(c.saved, c.notSaved), c.cancelled)), c.message)
        << c.name;
  }
}

// A message taller than the screen would hide its OK button: a long list names its first photos and counts the rest.
TEST(BatchEndMessageTest, ALongListNamesItsFirstPhotosAndCountsTheRest) {
  const std::string message = vl::text::Utf16ToUtf8(BatchEndMessage(Verdicts(0, 25), false));
  // Of 25 failures, numbers 0 to 19 are named, so the list ends at 19, followed by the count of 5.
  // Number 20 never appears.
  EXPECT_NE(message.find("/photos/19.jpg: it cannot be read.\n... and 5 more."), std::string::npos) << message;
  EXPECT_EQ(message.find("/photos/20.jpg"), std::string::npos) << message;
}

}  // namespace
