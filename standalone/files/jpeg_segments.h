// What a JPEG file holds beside its pixels, kept so that the retouched file carries it again: its application
// segments and comments (JFIF density, Exif, XMP, IPTC, the index of further pictures, maker data) in their order,
// the chroma sampling of its frame, and whatever follows its end-of-image marker (a phone's motion-photo video,
// further pictures). The encoder's own segments of these kinds give way to them; its colour profile stays, being
// the image's own profile as the writer attached it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standalone/files/exif_block.h"

class CJpegSegments {
 public:
  // Walks the file's marker chain, keeps its segments (unless `headersOnly`) and hands the payload of its Exif
  // segment (the first APP1 segment that is one) to `exif`. False when the file is no JPEG or its chain breaks
  // before the first scan.
  bool Read(std::span<const uint8_t> file, CExifBlock& exif, bool headersOnly = false);
  void Reset();

  // The chain reached the end-of-image marker: false for a file cut short.
  bool IsComplete() const { return complete_; }
  // The frame's components: 1 for a greyscale JPEG, 3 for a colour one.
  int GetComponentCount() const { return componentCount_; }
  // How many luminance samples share one chroma sample across and down (1 and 1 for 4:4:4, 2 and 2 for 4:2:0).
  int GetChromaStepX() const { return chromaStepX_; }
  int GetChromaStepY() const { return chromaStepY_; }
  const std::string& GetTrailingData() const { return trailing_; }

  // The encoder's file with the kept segments in place of its own application segments and comments, the Exif
  // segment holding `exif`'s payload, and the trailing data behind its end, in three parts written one after the
  // other, so that the picture's data (nearly all of a photo's bytes) is written from where the encoder put it
  // instead of being copied: the segments before it, the encoded data from the first scan to the end-of-image
  // marker, and what followed the picture. None when the encoded file is no JPEG or the Exif payload does not fit
  // a segment.
  struct Parts {
    std::string head;
    std::span<const uint8_t> picture;
    std::string_view tail;
  };
  std::optional<Parts> ComposeParts(std::span<const uint8_t> encoded, const CExifBlock& exif) const;

 private:
  struct Segment {
    uint8_t marker = 0;
    // Where the segment began in the source file, and its bytes from the marker on.
    size_t sourceOffset = 0;
    std::string bytes;
    bool exif = false;
  };

  std::vector<Segment> segments_;
  std::string trailing_;
  size_t sourceEnd_ = 0;
  bool complete_ = false;
  int componentCount_ = 0;
  int chromaStepX_ = 1;
  int chromaStepY_ = 1;
};
