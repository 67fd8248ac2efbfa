// Mouse cursors: the system's shapes and cursors made from pixels (the toolkit's cursor resources). The cursor
// set last is what the pointer shows over the program's windows. Window icons are made the same way.
#pragma once

#include <cstdint>
#include <vector>

namespace vl::ui {

enum class SystemCursor { kArrow, kWait, kIBeam, kSizeNWSE, kSizeWE, kSizeNS, kHand, kCrosshair, kNo };

struct Cursor {
  bool isSystem = true;
  SystemCursor shape = SystemCursor::kArrow;
  // A cursor from pixels: 0xAARRGGBB, not premultiplied, row by row.
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  // The backend's own object, made when the cursor is first shown.
  mutable void* backendCursor = nullptr;
};

using CursorHandle = const Cursor*;

// Cursors live until the process ends; a system shape always gives the same handle.
CursorHandle LoadSystemCursor(SystemCursor shape);
CursorHandle CreateCursorFromPixels(std::vector<uint32_t> argbPixels, int width, int height, int hotX, int hotY);
// Returns the previous cursor; null shows the arrow.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();

// A window icon made from pixels (0xAARRGGBB, not premultiplied). WM_SETICON takes one in lParam; the default
// window procedure shows it on a top-level window.
struct Icon {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};
using IconHandle = const Icon*;
// Icons live until the process ends; null for a size that does not match the pixels.
IconHandle CreateIconFromPixels(std::vector<uint32_t> argbPixels, int width, int height);

}  // namespace vl::ui
