// The tooltip service: a top-level pop-up window of the class "tooltips_class32" that watches the windows
// registered with it as tools. When the pointer rests on a tool for the initial delay, it asks the tool's owner
// for the text (WM_NOTIFY with TTN_NEEDTEXTW) unless the tool has a text of its own, and shows it below the
// pointer without taking the activation; it hides when the pointer moves off the tool, a button or key goes down,
// the auto-pop delay passes or TTM_ACTIVATE turns it off. The drawing layer measures and paints the tip through
// a TooltipRenderer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

namespace vl::ui {

struct PaintTarget;

inline constexpr char16_t kTooltipClassName[] = u"tooltips_class32";

inline constexpr uint32_t TTM_ACTIVATE = WM_USER + 1;
inline constexpr uint32_t TTM_SETDELAYTIME = WM_USER + 3;
inline constexpr uint32_t TTM_SETMAXTIPWIDTH = WM_USER + 24;
inline constexpr uint32_t TTM_POP = WM_USER + 28;
inline constexpr uint32_t TTM_UPDATE = WM_USER + 29;
inline constexpr uint32_t TTM_ADDTOOLW = WM_USER + 50;
inline constexpr uint32_t TTM_DELTOOLW = WM_USER + 51;

inline constexpr uint32_t TTS_ALWAYSTIP = 0x01;
inline constexpr uint32_t TTS_NOPREFIX = 0x02;
inline constexpr uint32_t TTF_IDISHWND = 0x0001;
inline constexpr uint32_t TTF_SUBCLASS = 0x0010;
inline constexpr uintptr_t TTDT_AUTOMATIC = 0;
inline constexpr uintptr_t TTDT_RESHOW = 1;
inline constexpr uintptr_t TTDT_AUTOPOP = 2;
inline constexpr uintptr_t TTDT_INITIAL = 3;

// The text of a tool that asks its owner each time.
inline const char16_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<const char16_t*>(-1);

// TTM_ADDTOOLW (replacing a tool of the same owner and id) and TTM_DELTOOLW take a pointer to one in lParam.
// With TTF_IDISHWND the id is the tool's window; without it the tool is `rect` (client coordinates of `owner`,
// which also answers for its text) under `id`, and a rectangle beats the window holding it.
struct ToolInfo {
  uint32_t size = sizeof(ToolInfo);
  uint32_t flags = 0;
  WindowHandle owner = WindowHandle::None;
  uintptr_t id = 0;
  Rect rect;
  const char16_t* text = nullptr;
};

struct NotifyHeader {
  WindowHandle from = WindowHandle::None;
  uintptr_t idFrom = 0;
  uint32_t code = 0;
};

inline constexpr uint32_t TTN_NEEDTEXTW = static_cast<uint32_t>(-530);

// WM_NOTIFY TTN_NEEDTEXTW: the owner answers by pointing `text` at a text that lives on, or by filling `buffer`.
struct TooltipTextRequest {
  NotifyHeader header;
  const char16_t* text = nullptr;
  char16_t buffer[80] = {};
};

// WM_NOTIFY TVN_GETINFOTIPW from a tree window: the owner copies the tip of the item into `text`, which holds
// `textMax` characters with the terminator.
inline constexpr uint32_t TVN_GETINFOTIPW = static_cast<uint32_t>(-414);
struct InfoTipRequest {
  NotifyHeader header;
  char16_t* text = nullptr;
  int textMax = 0;
  uintptr_t item = 0;
  intptr_t itemData = 0;
};

class TooltipRenderer {
 public:
  virtual ~TooltipRenderer() = default;
  // The size of the tip's window for a text, at most `maxWidth` wide (negative: no limit).
  virtual Point Measure(std::u16string_view text, int maxWidth) = 0;
  virtual void Paint(PaintTarget& target, const Rect& client, std::u16string_view text) = 0;
};

// Not owned; null leaves tips unpainted (their size is estimated).
void SetTooltipRenderer(TooltipRenderer* renderer);

// What a tooltip window shows now; empty while it is hidden.
std::u16string ShownTooltipText(WindowHandle tooltipWindow);

namespace detail {
// Every message taken from a queue passes here, so tooltips see the pointer over their tools.
void ObserveTooltipInput(const Message& message);
}  // namespace detail

}  // namespace vl::ui
