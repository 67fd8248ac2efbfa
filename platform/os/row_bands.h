// Work over the rows of a picture shared out among the processors this process may use: converting a 24-megapixel
// photo between a file's samples and a document's planes, through Lab or from colour stored multiplied by alpha, is
// work that one thread does at a fraction of what the processors and the memory can do together.
#pragma once

#include <functional>

namespace vl::os {

// Calls band(first, end) for bands of rows that together cover 0 .. rows once, on several threads at once; returns
// when all are done. Bands are taken in turn, so a thread the system refuses only leaves more to the others. False
// when a band ran out of memory (std::bad_alloc, which never leaves its thread): the rows are then not all done.
bool ForEachRowBand(int rows, const std::function<void(int first, int end)>& band);

}  // namespace vl::os
