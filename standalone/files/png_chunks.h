// What a PNG file holds beside its pixels, kept so that the retouched file carries it again: its colour chunks
// (iCCP, sRGB, gAMA, cHRM), physical size, texts, Exif block, time and every chunk its name marks as safe for an
// editor to copy, in their order. Chunks that describe how the pixels were coded (palette, transparency colour,
// significant bits, background) belong to the encoder that coded them; the encoder's own metadata chunks give way
// to the kept ones.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/codecs/png_chunk_walk.h"
#include "standalone/files/exif_block.h"

class CPngChunks {
 public:
  // Walks the file's chunks, keeps those to be carried (unless `headersOnly`) and hands the payload of its eXIf
  // chunk to `exif`. False when the file is no PNG, its chunks do not fit in it or it ends before IEND.
  bool Read(std::FILE* file, CExifBlock& exif, bool headersOnly = false);
  void Reset();

  // The colour profile of the file's iCCP chunk, uncompressed; empty when it has none or it cannot be inflated.
  const std::vector<uint8_t>& GetProfile() const { return profile_; }
  // The file's header says grey, with or without alpha.
  bool HoldsGrey() const { return greySource_; }
  // True for an animated PNG with frames beyond the one the decoders read (fdAT chunks): written back as one
  // picture, they would be lost.
  bool HasMoreFrames() const { return moreFrames_; }

  // The encoder's file with the kept chunks behind its header in place of its own metadata chunks, the eXIf chunk
  // holding `exif`'s payload and the time chunk renewed. A colour profile goes only where it fits the written
  // pixels: a grey profile into a grey file, a colour one into a colour file. None when the encoded file is no PNG.
  std::optional<std::string> Compose(std::span<const uint8_t> encoded, const CExifBlock& exif) const;

 private:
  struct Chunk {
    std::string type;
    std::string bytes;  // length, type, data and CRC as in the source
  };
  std::vector<Chunk> chunks_;
  std::vector<uint8_t> profile_;
  bool greySource_ = false;
  bool moreFrames_ = false;
};
