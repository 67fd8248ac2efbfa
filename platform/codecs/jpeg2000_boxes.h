// What a JPEG 2000 file says beside its picture that FreeImage's decoder leaves unread: how many components the
// picture has (it reads grey with alpha as grey, its alpha dropped) and the colour profile of a JP2 file's header; and
// that profile put back into the JP2 file FreeImage's writer makes, which writes none. A bare codestream (.j2k) has
// no header boxes and holds no profile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

struct CJpeg2000Header {
  // 1 grey, 2 grey with alpha, 3 colour, 4 colour with alpha.
  int components = 0;
  // The profile of the JP2 header's colour box; empty when it names a colour space instead.
  std::vector<uint8_t> profile;
};

// The header of a JP2 file (its image header and first colour box) or of a bare codestream (its size
// marker); none when the file is neither, or its header is cut short or larger than any real profile makes it.
std::optional<CJpeg2000Header> ReadJpeg2000Header(std::FILE* file);

// Puts the profile into the JP2 file's header in place of its colour box; false, with the file as it was,
// when the bytes are not a JP2 file whose header holds one (a bare codestream).
bool PutJpeg2000Profile(std::vector<uint8_t>& file, std::span<const uint8_t> profile);
