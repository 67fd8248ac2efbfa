// A stand-in for the viewer's display tile: a typed tile behind a second base with data of its own, so that
// tests show the processors reach pixels through the typed-tile part whatever else the tile class carries.
#pragma once

#include <cstdint>

#include "image/generic_image.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX::testing {

struct DisplayTileBase {
  virtual ~DisplayTileBase() = default;
  int64_t drawState[3] = {1, 2, 3};
};

template <class Info>
class CDisplayTile : public DisplayTileBase, public CPlainTile<Info> {
 public:
  using CPlainTile<Info>::CPlainTile;
};

template <class Info>
using CDisplayImage = CGenericImage<CDisplayTile<Info>>;

}  // namespace VLAPIEX::testing
