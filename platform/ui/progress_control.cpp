// The progress bar class: range, position and paint.
#include "platform/ui/progress_control.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gfx/device_context.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// Per-window range and position; a new bar starts at 0..100 with the position at 0.
struct ProgressState {
  int minimum = 0;
  int maximum = 100;
  int position = 0;
};

// Progress bars live on the user-interface thread.
std::map<uintptr_t, ProgressState>& ProgressStates() {
  static std::map<uintptr_t, ProgressState> states;
  return states;
}

// operator[] inserts a default entry for a handle it has not seen, so a message that arrives
// before WM_CREATE works on a fresh 0..100 state.
ProgressState& ProgressStateOf(WindowHandle window) { return ProgressStates()[static_cast<uintptr_t>(window)]; }

constexpr vl::gfx::Color kTrough = 0x00E6E6E6;
constexpr vl::gfx::Color kFrame = 0x00BCBCBC;
constexpr vl::gfx::Color kBar = 0x0025B006;

void PaintProgress(WindowHandle window) {
  PaintStruct paint;
  PaintTarget* target = BeginPaint(window, paint);
  if (target && target->surface) {
    const ProgressState& state = ProgressStateOf(window);
    Rect client;
    GetClientRect(window, client);
    vl::gfx::DeviceContext context(target->surface, target->origin, target->clip);
    context.FillRect(client, kTrough);
    context.FrameRect(client, kFrame);
    // The fill is the position's share of the range across the width inside the one-pixel frame.
    // With a client 102 pixels wide, range 0..200 and position 50, inner is 100 and filled is 100
    // * 50 / 200 = 25, so the bar covers x 1 to 26. An empty or reversed range draws no bar.
    const int span = state.maximum - state.minimum;
    const int inner = std::max(0, client.Width() - 2);
    // The product is taken in 64 bits so that a wide bar times a 16-bit offset cannot overflow int
    // before the division.
    const int filled = span > 0 ? static_cast<int>(static_cast<int64_t>(inner) * (state.position - state.minimum) / span)
                                : 0;
    if (filled > 0) context.FillRect(Rect{1, 1, 1 + filled, client.bottom - 1}, kBar);
  }
  EndPaint(window, paint);
}

intptr_t ProgressProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE:
      ProgressStates()[static_cast<uintptr_t>(window)] = ProgressState{};
      return 0;
    case WM_DESTROY:
      ProgressStates().erase(static_cast<uintptr_t>(window));
      return 0;
    case PBM_SETRANGE: {
      ProgressState& state = ProgressStateOf(window);
      // The old range is packed before the fields change, so the return value carries the range
      // that was in force.
      const intptr_t previous = static_cast<intptr_t>(MakeWParam(static_cast<uint32_t>(state.minimum),
                                                                 static_cast<uint32_t>(state.maximum)));
      state.minimum = static_cast<int>(LowWord(static_cast<uintptr_t>(lParam)));
      state.maximum = static_cast<int>(HighWord(static_cast<uintptr_t>(lParam)));
      // The high bound is max(minimum, maximum) so that clamp never gets a high bound below its
      // low one; with minimum 50 and maximum 10 the position becomes 50.
      state.position = std::clamp(state.position, state.minimum, std::max(state.minimum, state.maximum));
      InvalidateRect(window, nullptr, false);
      return previous;
    }
    case PBM_SETPOS: {
      ProgressState& state = ProgressStateOf(window);
      const int previous = state.position;
      state.position = std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), state.minimum,
                                  std::max(state.minimum, state.maximum));
      // Repaints only on a real change; the old position is returned either way.
      if (state.position != previous) InvalidateRect(window, nullptr, false);
      return previous;
    }
    case PBM_GETRANGE:
      return wParam ? ProgressStateOf(window).minimum : ProgressStateOf(window).maximum;
    case PBM_GETPOS:
      return ProgressStateOf(window).position;
    case WM_ERASEBKGND:
      // Nonzero reports the background as handled, because the paint handler fills the whole
      // client area itself.
      return 1;
    case WM_PAINT:
      PaintProgress(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

namespace detail {

void RegisterProgressClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Repeated calls, from any thread, add the class a single time.
    Registry::Get().AddClass(std::make_shared<ClassRecord>(ClassRecord{kProgressClassName, &ProgressProc, 0, 0}));
  });
}

}  // namespace detail
}  // namespace vl::ui
