// Cursors: system shapes and pixel cursors, kept for the life of the process.
#include "platform/ui/cursor.h"

#include <array>
#include <deque>
#include <mutex>

#include "platform/ui/backend.h"

namespace vl::ui {
namespace {

std::mutex cursorsMutex;
CursorHandle shownCursor = nullptr;

}  // namespace

CursorHandle LoadSystemCursor(SystemCursor shape) {
  // Holds one entry per SystemCursor value and is built once by static initialisation. Indexing by
  // the shape is what makes a shape give the same handle on every call.
  static const std::array<Cursor, 9> systemCursors = [] {
    std::array<Cursor, 9> cursors;
    for (size_t i = 0; i < cursors.size(); ++i) cursors[i].shape = static_cast<SystemCursor>(i);
    return cursors;
  }();
  return &systemCursors[static_cast<size_t>(shape)];
}

CursorHandle CreateCursorFromPixels(std::vector<uint32_t> argbPixels, int width, int height, int hotX, int hotY) {
  // The width is widened to size_t before multiplying, so a large size cannot overflow int. A
  // pixel count that differs from width times height gives null.
  if (width <= 0 || height <= 0 || argbPixels.size() != static_cast<size_t>(width) * height) return nullptr;
  // A deque keeps its existing elements in place when it grows, and nothing is ever removed, so
  // every returned handle stays valid for the life of the process.
  static std::deque<Cursor> madeCursors;
  std::lock_guard lock(cursorsMutex);
  Cursor& cursor = madeCursors.emplace_back();
  cursor.isSystem = false;
  cursor.pixels = std::move(argbPixels);
  cursor.width = width;
  cursor.height = height;
  cursor.hotX = hotX;
  cursor.hotY = hotY;
  return &cursor;
}

IconHandle CreateIconFromPixels(std::vector<uint32_t> argbPixels, int width, int height) {
  if (width <= 0 || height <= 0 || argbPixels.size() != static_cast<size_t>(width) * height) return nullptr;
  static std::deque<Icon> madeIcons;
  std::lock_guard lock(cursorsMutex);
  return &madeIcons.emplace_back(Icon{std::move(argbPixels), width, height});
}

CursorHandle SetCursor(CursorHandle cursor) {
  if (!cursor) cursor = LoadSystemCursor(SystemCursor::kArrow);
  const CursorHandle previous = shownCursor;
  // The backend is told only when the cursor changes; setting the cursor already shown costs
  // nothing.
  if (cursor != previous) {
    shownCursor = cursor;
    CurrentBackend().ShowCursor(cursor);
  }
  return previous;
}

CursorHandle GetCursor() { return shownCursor ? shownCursor : LoadSystemCursor(SystemCursor::kArrow); }

}  // namespace vl::ui
