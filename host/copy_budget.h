// What copies of layers and documents cost, and how many of them the memory left holds. Room stays for the work
// that follows the copies (a filter run on one of them, the save of a layer): copies that took all of it would make
// every later step fail for want of memory, and nothing would be saved.
#pragma once

#include <cstdint>
#include <string>

#include "host/document.h"

namespace vl::host {

std::uint64_t LayerBytes(const Layer& layer);
// Every layer and the selection.
std::uint64_t DocumentBytes(const Document& document);
// The bytes of `available` that copies may take beside the room kept for working on `document`.
std::uint64_t RoomForCopies(const Document& document, std::uint64_t available);
// How many copies of `bytesPerCopy` fit into `available` bytes beside the room kept for working on `document`.
std::uint64_t CopiesThatFit(std::uint64_t bytesPerCopy, const Document& document, std::uint64_t available);
// Bytes as messages give them: megabytes, rounded up.
std::string MegabytesText(std::uint64_t bytes);

}  // namespace vl::host
