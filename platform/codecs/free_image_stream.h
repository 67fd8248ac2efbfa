// FreeImage's reading and writing through an open stream, with a flag that abandons a load: once it is set, reads
// give nothing and the decoder gives up as on a file cut short (a close or a cancel that does not wait for a
// picture no one will see).
#pragma once

#include <FreeImage.h>

#include <atomic>
#include <cstdio>

// What FreeImage reads: the open file and the flag (null: never abandoned). Handed to FreeImage as its handle.
struct CFreeImageSource {
  std::FILE* stream = nullptr;
  const std::atomic<bool>* abandon = nullptr;

  bool Abandoned() const { return abandon != nullptr && abandon->load(std::memory_order_relaxed); }
};

// The procedures that read and write a CFreeImageSource.
FreeImageIO FreeImageSourceIO();
