/*
 * Builds the texts shown when a batch ends or when no photo could be opened. BatchEndMessage
 * splits the verdicts into saved and not saved by whether their reason is empty, and returns empty
 * text when there is nothing to tell. Otherwise it joins a count line with up to three lists, each
 * built by List, which names at most kNamedAtMost paths and counts the rest.
 */
#include "standalone/batch_end_message.h"

#include <algorithm>

#include "platform/text/decimal.h"

namespace {

// A message box taller than the screen would hide its own OK button: long lists name their first photos and
// count the rest.
constexpr size_t kNamedAtMost = 20;

// Each entry starts on its own line. With 25 verdicts, 20 are named and the list ends with "...
// and 5 more."
std::u16string List(const std::vector<const BatchVerdict*>& verdicts, bool withReasons) {
  std::u16string text;
  const size_t named = std::min(verdicts.size(), kNamedAtMost);
  for (size_t index = 0; index < named; ++index) {
    text += u"\n" + verdicts[index]->path;
    if (withReasons) text += u": " + verdicts[index]->reason + u".";
  }
  if (verdicts.size() > named)
    text += u"\n... and " + vl::text::FormatInteger(static_cast<int64_t>(verdicts.size() - named)) + u" more.";
  return text;
}

}  // namespace

std::u16string BatchEndMessage(const std::vector<BatchVerdict>& verdicts, bool cancelled,
                               const std::vector<BatchVerdict>& leftWithOldPicture) {
  std::vector<const BatchVerdict*> saved, notSaved, otherNames;
  // An empty reason means the photo was saved. Both lists keep the order of `verdicts` and point
  // into it, so they are only valid while it is.
  for (const BatchVerdict& verdict : verdicts) (verdict.reason.empty() ? saved : notSaved).push_back(&verdict);
  for (const BatchVerdict& other : leftWithOldPicture) otherNames.push_back(&other);
  // Nothing to tell: every photo was saved, there was no cancel, and no other names were left with
  // the old picture.
  if (notSaved.empty() && !cancelled && otherNames.empty()) return {};
  const std::u16string counts = vl::text::FormatInteger(static_cast<int64_t>(saved.size())) + u" of " +
                                vl::text::FormatInteger(static_cast<int64_t>(verdicts.size())) + u" photos.";
  // The total counts every verdict: 1 saved of 2 gives "Saved 1 of 2 photos."
  std::u16string message = (cancelled ? u"Cancelled after saving " : u"Saved ") + counts;
  // After a cancel the user cannot tell from the files alone how far the batch came.
  if (cancelled && !saved.empty()) message += u"\n\nSaved:" + List(saved, false);
  if (!notSaved.empty()) message += u"\n\nNot saved (their files were not touched):" + List(notSaved, true);
  if (!otherNames.empty())
    message += u"\n\nLeft with the old picture (hard links: other names of a file saved under the first):" +
               List(otherNames, true);
  return message;
}

// Unlike BatchEndMessage, this never returns empty text. With no verdicts it gives the plural
// heading and no list.
std::u16string NoPhotoOpenedMessage(const std::vector<BatchVerdict>& unopened) {
  std::vector<const BatchVerdict*> listed;
  for (const BatchVerdict& verdict : unopened) listed.push_back(&verdict);
  return (unopened.size() == 1 ? u"The photo could not be opened:" : u"None of the photos could be opened:") +
         List(listed, true);
}
