// The message a batch that the filter window started ends with when it saved fewer photos than it had. Started
// from a desktop or a file manager, the program's terminal is seldom watched: the window's user learns here which
// photos were not saved and why and, after a cancel, which photos were.
#pragma once

#include <string>
#include <vector>

struct BatchVerdict {
  std::u16string path;
  // Why the photo was not saved; empty when it was.
  std::u16string reason;
};

// Photos in the order they were named, then the names left with the old picture (`leftWithOldPicture`: other names,
// hard links, of a photo saved under the first; the reason names it); empty when every photo was saved under every
// name and the batch ran to its end.
std::u16string BatchEndMessage(const std::vector<BatchVerdict>& verdicts, bool cancelled,
                               const std::vector<BatchVerdict>& leftWithOldPicture = {});

// The message of a start with the window at which no photo could be opened: each one with its reason.
std::u16string NoPhotoOpenedMessage(const std::vector<BatchVerdict>& unopened);
