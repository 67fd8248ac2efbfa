// The tooltip window: tools, delays, asking for the text, showing and hiding the tip.
#include "platform/ui/tooltip.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/input.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/monitor.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// A tool is a whole window (TTF_IDISHWND: the id is the window), or a rectangle of its owner's client area
// under an id of the owner's choosing.
struct ToolKey {
  // Rectangle tools key on their owner, so different owners may reuse the same id; a whole-window
  // tool keys on None plus the window handle held in `id`.
  WindowHandle area = WindowHandle::None;  // None for a whole-window tool
  uintptr_t id = 0;
  bool operator==(const ToolKey&) const = default;
};

// Builds the key that tools are looked up and replaced by. With TTF_IDISHWND the owner is ignored,
// so two infos that name the same window through different owners replace each other.
ToolKey KeyOf(uint32_t flags, WindowHandle owner, uintptr_t id) {
  return (flags & TTF_IDISHWND) ? ToolKey{WindowHandle::None, id} : ToolKey{owner, id};
}

// One registered tool, copied from a ToolInfo. A true `callback` means the text is asked of the
// owner each time it is needed; false means the stored `text` is used.
struct Tool {
  uint32_t flags = 0;
  WindowHandle owner = WindowHandle::None;
  uintptr_t id = 0;
  Rect rect;
  bool callback = true;
  std::u16string text;
  ToolKey Key() const { return KeyOf(flags, owner, id); }
};

// Per-tooltip-window state, created on WM_CREATE and erased on WM_DESTROY. Delays are in
// milliseconds. While hidden, `timer` is the initial or reshow delay; while showing, it is the
// auto-pop delay; 0 means no timer runs.
struct TooltipState {
  std::vector<Tool> tools;
  bool active = true;
  int initialDelay = 500;
  int reshowDelay = 100;
  int autopopDelay = 5000;
  // -1 is passed to the renderer's Measure, which reads any negative width as no limit.
  int maxWidth = -1;
  ToolKey current;            // the tool the pointer is on (id 0: none)
  uintptr_t timer = 0;
  bool showing = false;
  std::u16string shownText;
};

// Keyed by the tooltip window's handle value. It is a function-local static, so it exists on first
// use from any entry point.
std::unordered_map<uintptr_t, std::unique_ptr<TooltipState>>& TooltipStates() {
  static std::unordered_map<uintptr_t, std::unique_ptr<TooltipState>> states;
  return states;
}

// Shared by every tooltip window, set through SetTooltipRenderer and not owned.
TooltipRenderer* renderer = nullptr;

TooltipState* TooltipStateOf(WindowHandle window) {
  auto& states = TooltipStates();
  const auto found = states.find(static_cast<uintptr_t>(window));
  return found == states.end() ? nullptr : found->second.get();
}

// Resets `timer` to 0 even when none ran, so that 0 stays the no-timer mark OnTimer relies on.
void StopTimer(TooltipState& state) {
  if (state.timer) KillTimer(state.timer);
  state.timer = 0;
}

// Always stops the pending timer, so hiding also cancels a tip about to appear; the window itself
// is hidden only when it was showing.
void Hide(WindowHandle window, TooltipState& state) {
  StopTimer(state);
  if (state.showing) {
    state.showing = false;
    state.shownText.clear();
    ShowWindow(window, SW_HIDE);
  }
}

Tool* FindTool(TooltipState& state, const ToolKey& key) {
  for (Tool& tool : state.tools) {
    if (tool.Key() == key) return &tool;
  }
  return nullptr;
}

// A stored text is returned as is. For a callback tool the owner gets WM_NOTIFY synchronously. A
// `text` pointer other than null or LPSTR_TEXTCALLBACKW wins; otherwise the buffer is read up to
// its first zero. An owner that fills nothing therefore yields an empty string, which callers take
// as nothing to show.
std::u16string AskText(WindowHandle window, const Tool& tool) {
  if (!tool.callback) return tool.text;
  TooltipTextRequest request;
  request.header = NotifyHeader{window, tool.id, TTN_NEEDTEXTW};
  SendMessage(tool.owner, WM_NOTIFY, tool.id, reinterpret_cast<intptr_t>(&request));
  if (request.text && request.text != LPSTR_TEXTCALLBACKW) return std::u16string(request.text);
  return std::u16string(request.buffer, std::char_traits<char16_t>::length(request.buffer));
}

// Declared ahead because StartTimer registers OnTimer, and OnTimer calls Show, which starts the
// auto-pop timer in turn.
void Show(WindowHandle window, TooltipState& state, const std::u16string& text);

void OnTimer(WindowHandle, uint32_t, uintptr_t timerId, uint32_t);

// Replaces any running timer, so each state has at most one. A delay of 0 or less is raised to 1
// ms.
void StartTimer(TooltipState& state, int delay) {
  StopTimer(state);
  state.timer = SetTimer(static_cast<uint32_t>(std::max(1, delay)), &OnTimer);
}

// Timers carry no tooltip handle, so the state is found by matching timer ids across all tooltips.
// A firing while showing is the auto-pop and hides the tip. Otherwise it is the initial or reshow
// delay, and the tip shows for the current tool if that tool still exists and the tooltip is
// active.
void OnTimer(WindowHandle, uint32_t, uintptr_t timerId, uint32_t) {
  for (auto& [handle, statePointer] : TooltipStates()) {
    TooltipState& state = *statePointer;
    if (state.timer != timerId) continue;
    const WindowHandle window{handle};
    StopTimer(state);
    if (state.showing) {  // the auto-pop delay passed
      Hide(window, state);
      return;
    }
    const Tool* tool = FindTool(state, state.current);
    if (!tool || !state.active) return;
    const std::u16string text = AskText(window, *tool);
    // An empty answer leaves the tip hidden with no timer running, until the pointer moves to a
    // different tool.
    if (!text.empty()) Show(window, state, text);
    return;
  }
}

// Places the tip 20 pixels below the pointer. Without a renderer the size is estimated at 6 pixels
// per character plus 8, by 18 high, so a 10-character text gives 68 by 18. The tip is kept in the
// pointer monitor's work area: pushed left off the right edge, then flipped above the pointer
// (bottom 4 pixels above it) off the bottom edge, then pushed right, so the left edge wins for a
// tip wider than the area.
void Show(WindowHandle window, TooltipState& state, const std::u16string& text) {
  const Point size = renderer ? renderer->Measure(text, state.maxWidth)
                              : Point{6 * static_cast<int>(text.size()) + 8, 18};
  const Point pointer = LivePointerPosition();
  Rect rect{pointer.x, pointer.y + 20, pointer.x + size.x, pointer.y + 20 + size.y};
  MonitorInfo monitor;
  if (GetMonitorInfo(MonitorFromPoint(pointer), monitor)) {
    const Rect area = monitor.workArea;
    if (rect.right > area.right) rect = rect.Offset(area.right - rect.right, 0);
    if (rect.bottom > area.bottom) rect = rect.Offset(0, pointer.y - 4 - rect.bottom);
    if (rect.left < area.left) rect = rect.Offset(area.left - rect.left, 0);
  }
  // State is set before the window moves and shows, so any paint of the window and
  // ShownTooltipText see the new text.
  state.shownText = text;
  state.showing = true;
  SetWindowPos(window, HWND_TOPMOST, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  InvalidateRect(window, nullptr, false);
  // The auto-pop timer replaces the delay timer; when it fires, OnTimer sees `showing` and hides
  // the tip.
  StartTimer(state, state.autopopDelay);
}

// WM_CREATE, WM_DESTROY and WM_PAINT are handled before the state check, because on WM_CREATE the
// state does not exist yet. The TTM_ messages below need the state, and without one they fall to
// DefWindowProc.
intptr_t TooltipProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  TooltipState* state = TooltipStateOf(window);
  switch (message) {
    case WM_CREATE:
      TooltipStates()[static_cast<uintptr_t>(window)] = std::make_unique<TooltipState>();
      return 0;
    case WM_DESTROY:
      // The timer is stopped before the state is erased, so it does not outlive the state.
      if (state) StopTimer(*state);
      TooltipStates().erase(static_cast<uintptr_t>(window));
      return 0;
    case WM_PAINT: {
      PaintStruct paint;
      PaintTarget* target = BeginPaint(window, paint);
      if (target && state && renderer) {
        Rect client;
        GetClientRect(window, client);
        renderer->Paint(*target, client, state->shownText);
      }
      EndPaint(window, paint);
      return 0;
    }
    default: break;
  }
  if (!state) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case TTM_ACTIVATE:
      state->active = wParam != 0;
      if (!state->active) Hide(window, *state);
      return 0;
    // TTDT_AUTOMATIC, like any unknown code, derives all three delays from one value: 500 gives
    // initial 500, reshow 100 and auto-pop 5000, which are the defaults.
    case TTM_SETDELAYTIME: {
      const int delay = static_cast<int>(lParam);
      switch (wParam) {
        case TTDT_INITIAL: state->initialDelay = delay; break;
        case TTDT_RESHOW: state->reshowDelay = delay; break;
        case TTDT_AUTOPOP: state->autopopDelay = delay; break;
        default:
          state->initialDelay = delay;
          state->reshowDelay = delay / 5;
          state->autopopDelay = delay * 10;
          break;
      }
      return 0;
    }
    // Returns the previous width, so the first call returns -1.
    case TTM_SETMAXTIPWIDTH: {
      const int previous = state->maxWidth;
      state->maxWidth = static_cast<int>(lParam);
      return previous;
    }
    // Returns 0 when there is no info. A null or LPSTR_TEXTCALLBACKW text makes a callback tool;
    // other text is copied, so the caller's string need not outlive the call. A tool with the same
    // key is erased first, so re-adding replaces it rather than duplicating it. Tools are
    // appended, so ToolOf picks the earliest-added of overlapping rectangles.
    case TTM_ADDTOOLW: {
      const auto* info = reinterpret_cast<const ToolInfo*>(lParam);
      if (!info) return 0;
      Tool tool;
      tool.flags = info->flags;
      tool.owner = info->owner;
      tool.id = info->id;
      tool.rect = info->rect;
      tool.callback = info->text == LPSTR_TEXTCALLBACKW || info->text == nullptr;
      if (!tool.callback) tool.text = info->text;
      std::erase_if(state->tools, [&](const Tool& other) { return other.Key() == tool.Key(); });
      state->tools.push_back(std::move(tool));
      return 1;
    }
    // Removing the tool the pointer is on hides the tip and clears `current`, so the next move
    // onto any tool counts as entering it.
    case TTM_DELTOOLW: {
      const auto* info = reinterpret_cast<const ToolInfo*>(lParam);
      if (!info) return 0;
      const ToolKey key = KeyOf(info->flags, info->owner, info->id);
      std::erase_if(state->tools, [&](const Tool& other) { return other.Key() == key; });
      if (state->current == key) {
        Hide(window, *state);
        state->current = ToolKey{};
      }
      return 0;
    }
    // The text is asked again only while showing. An empty answer hides the tip; a changed one
    // re-measures and re-places it at the current pointer and restarts the auto-pop; the same text
    // leaves everything as it is.
    case TTM_UPDATE:
      if (state->showing) {
        const Tool* tool = FindTool(*state, state->current);
        const std::u16string text = tool ? AskText(window, *tool) : std::u16string();
        if (text.empty()) {
          Hide(window, *state);
        } else if (text != state->shownText) {
          Show(window, *state, text);
        }
      }
      return 0;
    case TTM_POP:
      Hide(window, *state);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// The tool under the pointer (at `screen`): a rectangle of the message's window or of an ancestor holding the
// point, else that window itself when it is a tool.
ToolKey ToolOf(TooltipState& state, WindowHandle window, Point screen) {
  // Walks from the window under the pointer up through its ancestors, re-projecting the screen
  // point into each one's client coordinates. At each level a rectangle tool beats that window as
  // a whole-window tool. The walk stops at the first top-level window, so that window's owner is
  // never searched.
  for (WindowHandle current = window; !IsNone(current); current = GetParent(current)) {
    const Point point = ScreenToClient(current, screen);
    for (const Tool& tool : state.tools) {
      if (!(tool.flags & TTF_IDISHWND) && tool.owner == current && tool.rect.Contains(point)) return tool.Key();
    }
    const ToolKey whole{WindowHandle::None, static_cast<uintptr_t>(current)};
    if (FindTool(state, whole)) return whole;
    if (!(GetWindowStyle(current) & WS_CHILD)) break;
  }
  return ToolKey{};
}

}  // namespace

void SetTooltipRenderer(TooltipRenderer* tooltipRenderer) { renderer = tooltipRenderer; }

// Empty both for an unknown window and for a hidden tip.
std::u16string ShownTooltipText(WindowHandle tooltipWindow) {
  TooltipState* state = TooltipStateOf(tooltipWindow);
  return state && state->showing ? state->shownText : std::u16string();
}

namespace detail {

// Registered once per process. The class's extended styles keep the tip from taking activation,
// and WS_EX_TRANSPARENT keeps it out of WindowFromPoint, so the pointer over the tip still finds
// the tool beneath.
void RegisterTooltipClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    Registry::Get().AddClass(std::make_shared<ClassRecord>(ClassRecord{
        kTooltipClassName, &TooltipProc, 0, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_TOPMOST}));
  });
}

// Button, wheel and key-down messages hide every tooltip. A mouse move finds the tool under the
// pointer for each tooltip; only when that tool changed is the tip hidden and the delay started
// for the new one. The reshow delay applies when a tip was showing at the change, so moving from
// one tool to the next shows the second one sooner.
void ObserveTooltipInput(const Message& message) {
  auto& states = TooltipStates();
  // Returns at once while no tooltip window exists.
  if (states.empty()) return;
  const bool moves = message.message == WM_MOUSEMOVE;
  const bool hides = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
                     message.message == WM_MBUTTONDOWN || message.message == WM_LBUTTONDBLCLK ||
                     message.message == WM_MOUSEWHEEL || message.message == WM_KEYDOWN ||
                     message.message == WM_SYSKEYDOWN;
  if (!moves && !hides) return;
  for (auto& [handle, statePointer] : states) {
    TooltipState& state = *statePointer;
    const WindowHandle window{handle};
    if (hides) {
      Hide(window, state);
      continue;
    }
    // The mouse lParam holds client coordinates of `message.window`; converting them to screen
    // coordinates lets ToolOf re-project them into each ancestor.
    const Point screen =
        ClientToScreen(message.window, Point{PointParamX(message.lParam), PointParamY(message.lParam)});
    // An inactive tooltip tracks no tool, so after TTM_ACTIVATE turns it back on, a fresh move
    // onto a tool starts the delay.
    const ToolKey tool = state.active ? ToolOf(state, message.window, screen) : ToolKey{};
    // Moves within the same tool change nothing, so the delay runs from entering the tool, not
    // from the last move.
    if (tool == state.current) continue;
    const bool wasShowing = state.showing;
    Hide(window, state);
    state.current = tool;
    // Leaving every tool (id 0) only hides the tip; no timer is started.
    if (tool.id != 0) StartTimer(state, wasShowing ? state.reshowDelay : state.initialDelay);
  }
}

}  // namespace detail
}  // namespace vl::ui
