// Update areas, WM_PAINT generation and paint targets on the top-level windows' surfaces.
#include "platform/ui/window_paint.h"

#include <cstring>

#include "platform/ui/backend.h"
#include "platform/ui/window_internal.h"

namespace vl::ui {

using detail::Find;
using detail::WindowRecord;

namespace {

// Declared ahead because it and InvalidateCovered call each other: a new update area spreads to
// the windows drawn over it.
void AddUpdate(WindowRecord& record, const Rect& clientRect, bool erase);

// The parts of the children and of the siblings above `record` that a paint of `area` (client coordinates of
// `record`) draws over.
void InvalidateCovered(WindowRecord& record, const Rect& area, bool erase) {
  // Child rects are in this window's client coordinates, so the overlap is found there and then
  // shifted into the child's. Example: area {0,0,80,60} and child rect {70,10,120,30} overlap in
  // {70,10,80,30}, which becomes {0,0,10,20}.
  for (WindowHandle childHandle : record.children) {
    WindowRecord* child = Find(childHandle);
    if (!child || !(child->style & WS_VISIBLE)) continue;
    const Rect covered = area.Intersect(child->rect);
    if (!covered.IsEmpty()) AddUpdate(*child, covered.Offset(-child->rect.left, -child->rect.top), erase);
  }
  // Only children have siblings here; record.rect lies in the parent's client coordinates, so
  // adding its corner moves the area there.
  if (!(record.style & WS_CHILD)) return;
  WindowRecord* parent = Find(record.parent);
  if (!parent) return;
  const Rect inParent = area.Offset(record.rect.left, record.rect.top);
  for (WindowHandle siblingHandle : parent->children) {
    if (siblingHandle == record.handle) break;  // only siblings above this window
    WindowRecord* sibling = Find(siblingHandle);
    if (!sibling || !(sibling->style & WS_VISIBLE)) continue;
    const Rect covered = inParent.Intersect(sibling->rect);
    if (!covered.IsEmpty()) AddUpdate(*sibling, covered.Offset(-sibling->rect.left, -sibling->rect.top), erase);
  }
}

void AddUpdate(WindowRecord& record, const Rect& clientRect, bool erase) {
  // Clipping first means an area wholly outside the client area adds nothing and spreads nothing.
  const Rect area = clientRect.Intersect(Rect{0, 0, record.rect.Width(), record.rect.Height()});
  if (area.IsEmpty()) return;
  const Rect before = record.update;
  record.update = UnionRect(record.update, area);
  record.erasePending = record.erasePending || erase;
  // Only what is new needs to spread; a repeated invalidation of the same area stops here.
  if (record.update == before && !erase) return;
  // The whole clipped area spreads, not only the part that grew the union; with erase set it
  // spreads even when nothing grew, carrying the erase request.
  InvalidateCovered(record, area, erase);
}

bool NeedsPaint(const WindowRecord& record) {
  // A hidden or fully clipped window keeps its update area but produces no WM_PAINT while it stays
  // so.
  return !record.update.IsEmpty() && !detail::VisibleSurfaceRect(record).IsEmpty();
}

// Parents before children, and among children the bottom of the z-order first, so that later paints lie on top.
WindowRecord* FirstToPaint(WindowRecord& record) {
  // An invisible window hides its whole subtree, whatever update areas its descendants hold.
  if (!(record.style & WS_VISIBLE)) return nullptr;
  // A window due for paint is returned before its children are searched; BeginPaint clears its
  // area, so a later search reaches them.
  if (NeedsPaint(record)) return &record;
  for (auto it = record.children.rbegin(); it != record.children.rend(); ++it) {
    if (WindowRecord* child = Find(*it)) {
      if (WindowRecord* found = FirstToPaint(*child)) return found;
    }
  }
  return nullptr;
}

class LayerPaintSource final : public PaintSource {
 public:
  // The message is rebuilt from the update areas on each call, so peeking and removing answer
  // alike; a window stays due until BeginPaint or ValidateRect clears its area.
  bool NextPaint(Message& message, bool /*remove*/) override {
    const std::vector<WindowHandle> tops = GetTopLevelWindows();
    // Only one paint message comes out per call, from the first top-level window found searching
    // from the end of GetTopLevelWindows.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      WindowRecord* top = Find(*it);
      if (!top) continue;
      if (WindowRecord* found = FirstToPaint(*top)) {
        message = Message{};
        message.window = found->handle;
        message.message = WM_PAINT;
        message.time = MessageQueue::Current().Now();
        return true;
      }
    }
    return false;
  }
};

PaintTarget TargetFor(WindowRecord& record, const Rect& clientClip) {
  PaintTarget target;
  target.window = record.handle;
  WindowRecord* top = detail::TopLevelRecord(record);
  // Without a top-level surface the target has a null surface and an empty clip.
  if (!top || !top->surface) return target;
  target.surface = top->surface.get();
  target.origin = detail::SurfaceOrigin(record);
  // Moved from client to surface coordinates and cut to the visible part, so a child cannot draw
  // outside its ancestors.
  target.clip = clientClip.Offset(target.origin.x, target.origin.y).Intersect(detail::VisibleSurfaceRect(record));
  return target;
}

void MarkDirty(const PaintTarget& target) {
  WindowRecord* record = Find(target.window);
  if (!record) return;
  if (WindowRecord* top = detail::TopLevelRecord(*record)) top->dirty = UnionRect(top->dirty, target.clip);
}

}  // namespace

namespace detail {

void InstallPaintSource(MessageQueue& queue) {
  // One stateless source serves every queue; a queue that already has a paint source keeps it.
  static LayerPaintSource source;
  if (!queue.GetPaintSource()) queue.SetPaintSource(&source);
}

}  // namespace detail

bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  const Rect client{0, 0, record->rect.Width(), record->rect.Height()};
  AddUpdate(*record, rect ? *rect : client, erase);
  record->queue->Wake();
  return true;
}

bool ValidateRect(WindowHandle window, const Rect* rect) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  // The update area is kept as one rectangle: validating part of it keeps the whole.
  if (!rect || (rect->left <= record->update.left && rect->top <= record->update.top &&
                rect->right >= record->update.right && rect->bottom >= record->update.bottom)) {
    record->update = Rect{};
    record->erasePending = false;
  }
  return true;
}

bool GetUpdateRect(WindowHandle window, Rect& rect) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  rect = record->update;
  return !rect.IsEmpty();
}

bool UpdateWindow(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  if (NeedsPaint(*record)) {
    SendMessage(window, WM_PAINT, 0, 0);
    // Validated after the synchronous paint, so a procedure that never called BeginPaint does not
    // leave the same WM_PAINT due again.
    ValidateRect(window, nullptr);
  }
  return true;
}

bool RedrawWindow(WindowHandle window, const Rect* rect, uint32_t flags) {
  if (!IsWindow(window)) return false;
  // Invalidate, validate, then paint at once, in that order, so RDW_INVALIDATE | RDW_UPDATENOW
  // paints the new area immediately.
  if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(window, rect);
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(window);
    if (flags & RDW_ALLCHILDREN) {
      // RDW_ALLCHILDREN updates every descendant depth first; otherwise only direct children are
      // updated.
      for (WindowHandle child : GetChildren(window)) RedrawWindow(child, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    } else {
      // The children a paint of the window drew over are repainted with it.
      for (WindowHandle child : GetChildren(window)) UpdateWindow(child);
    }
  }
  return true;
}

PaintTarget* BeginPaint(WindowHandle window, PaintStruct& paint) {
  WindowRecord* record = Find(window);
  if (!record) return nullptr;
  paint.paint = record->update;
  const bool erase = record->erasePending;
  // Cleared before WM_ERASEBKGND is sent, so an invalidation made during the erase or the paint
  // starts a new area that is painted later.
  record->update = Rect{};
  record->erasePending = false;
  // What this paint draws over is painted again after it: a child or a sibling above may have been painted on
  // its own (UpdateWindow) since the update area spread to it.
  InvalidateCovered(*record, paint.paint, false);
  paint.target = TargetFor(*record, paint.paint);
  paint.erase = erase;
  if (erase && paint.target.surface && !paint.target.clip.IsEmpty()) {
    // A nonzero answer means the procedure erased; with no surface or no visible pixels nothing is
    // sent and paint.erase stays true.
    paint.erase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<uintptr_t>(&paint.target), 0) == 0;
  }
  return &paint.target;
}

void EndPaint(WindowHandle /*window*/, const PaintStruct& paint) { MarkDirty(paint.target); }

PaintTarget GetDC(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (!record) return PaintTarget{};
  // Clipped to the whole visible client area, not to any update area.
  return TargetFor(*record, Rect{0, 0, record->rect.Width(), record->rect.Height()});
}

void ReleaseDC(WindowHandle /*window*/, const PaintTarget& target) { MarkDirty(target); }

vl::gfx::Surface CaptureWindow(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (!record) return vl::gfx::Surface();
  WindowRecord* top = detail::TopLevelRecord(*record);
  if (!top || !top->surface) return vl::gfx::Surface();
  const Point origin = detail::SurfaceOrigin(*record);
  // Cut only to the surface, not to ancestors, so a child reaching outside its parent copies what
  // the surface holds there.
  const Rect area = Rect{origin.x, origin.y, origin.x + record->rect.Width(), origin.y + record->rect.Height()}
                        .Intersect(Rect{0, 0, top->surface->Width(), top->surface->Height()});
  if (area.IsEmpty()) return vl::gfx::Surface();
  vl::gfx::Surface copy(area.Width(), area.Height(), vl::gfx::PixelFormat::kArgb32);
  if (!copy.IsValid()) return copy;
  const uint8_t* source = top->surface->Data();
  uint8_t* destination = copy.Data();
  for (int row = 0; row < area.Height(); ++row) {
    // Four bytes per pixel in both surfaces; each source row is entered area.left pixels in.
    std::memcpy(destination + static_cast<size_t>(row) * copy.Stride(),
                source + static_cast<size_t>(area.top + row) * top->surface->Stride() + area.left * 4,
                static_cast<size_t>(area.Width()) * 4);
  }
  copy.MarkDirty();
  return copy;
}

bool SaveWindowPng(WindowHandle window, const std::string& path) {
  const vl::gfx::Surface copy = CaptureWindow(window);
  return copy.IsValid() && copy.WritePng(path);
}

void PresentPaintedWindows() {
  for (WindowHandle top : GetTopLevelWindows()) {
    WindowRecord* record = Find(top);
    if (!record || !record->surface || record->dirty.IsEmpty()) continue;
    const Rect dirty = record->dirty;
    // Cleared before the visibility check, so what a hidden window painted is not presented later
    // by this function.
    record->dirty = Rect{};
    if (record->style & WS_VISIBLE) {
      record->surface->MarkDirty();
      CurrentBackend().Present(top, *record->surface, dirty);
    }
  }
}

}  // namespace vl::ui
