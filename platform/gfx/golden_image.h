// Golden-image checks for drawing tests: the drawn surface is written under the build tree (VL_TEST_OUTPUT) for a
// person to look at and compared with a reviewed PNG in the repository (VL_TESTDATA/golden), with a small
// tolerance for anti-aliasing and font rasterisation. Setting VL_UPDATE_GOLDEN=1 rewrites the golden files.
#pragma once

#include <string>

#include "platform/gfx/surface.h"

namespace vl::gfx::testing {

struct GoldenResult {
  bool matches = false;
  std::string message;
};

// How far a drawn picture may stray from its golden one.
struct GoldenTolerance {
  // A channel difference up to this counts as none.
  int channel = 6;
  // The share of the pixels that may differ.
  double share = 0.003;
  // A pixel also matches when a golden pixel at most this many pixels away does: glyphs and edges that moved by a
  // pixel. With it a large picture can keep a small share, so that a control moved by a few pixels still shows.
  int reach = 0;
};

// `name` is a relative path without extension, such as "gfx/primitives_96".
GoldenResult CompareWithGolden(const Surface& surface, const std::string& name, const GoldenTolerance& tolerance = {});

// Writes a surface under VL_TEST_OUTPUT (relative path without extension); returns the file written or "".
std::string WriteTestOutput(const Surface& surface, const std::string& name);

}  // namespace vl::gfx::testing
