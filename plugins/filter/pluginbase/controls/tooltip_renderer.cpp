// Measuring and painting tooltips with the drawing layer.
#include "controls/tooltip_renderer.h"

#include <algorithm>
#include <mutex>

#include "controls/shared_fonts.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/window_paint.h"

namespace {

// Padding inside the frame on each side; Measure and Paint each add one more pixel per side for
// the frame line, so both work with the same sizes.
constexpr int kPaddingX = 4;
constexpr int kPaddingY = 2;
constexpr vl::gfx::Color kTipBackground = vl::gfx::MakeRgb(255, 255, 225);
constexpr vl::gfx::Color kTipFrame = vl::gfx::MakeRgb(118, 118, 118);
constexpr vl::gfx::Color kTipText = vl::gfx::MakeRgb(0, 0, 0);

class ToolkitTooltipRenderer final : public vl::ui::TooltipRenderer {
 public:
  vl::ui::Point Measure(std::u16string_view text, int maxWidth) override {
    // A 1×1 scratch surface only supplies a device context for measuring; the calls use the
    // rect-calculation flag, so nothing is drawn.
    vl::gfx::Surface scratch(1, 1);
    vl::gfx::DeviceContext context(&scratch);
    context.SelectFont(SelectSharedFont(0, true));
    // One line when it fits the maximum width; wrapped at that width otherwise.
    vl::gfx::Rect measured{0, 0, 0, 0};
    // First measured on one line. For example, text 180 px wide with maxWidth 150 is measured
    // again, wrapped at 150 px. A maxWidth of 0 or less never wraps.
    context.DrawText(text, measured, vl::gfx::kTextCalcRect | vl::gfx::kTextSingleLine);
    if (maxWidth > 0 && measured.Width() > maxWidth) {
      measured = vl::gfx::Rect{0, 0, maxWidth, 0};
      context.DrawText(text, measured, vl::gfx::kTextCalcRect | vl::gfx::kTextWordBreak);
    }
    // Padding and frame are added on both sides: a 100×14 text gives 100+8+2 = 110 by 14+4+2 = 20.
    return vl::ui::Point{measured.Width() + 2 * kPaddingX + 2, measured.Height() + 2 * kPaddingY + 2};
  }

  void Paint(vl::ui::PaintTarget& target, const vl::ui::Rect& client, std::u16string_view text) override {
    if (!target.surface) return;
    vl::gfx::DeviceContext context(target.surface, client.Offset(target.origin.x, target.origin.y));
    context.FillRect(client, kTipBackground);
    context.FrameRect(client, kTipFrame);
    context.SelectFont(SelectSharedFont(0, true));
    context.SetTextColor(kTipText);
    // Inset by the padding plus the frame pixel on every side, the same amounts Measure added, so
    // the text gets back the width it was measured at and wraps the same way.
    vl::gfx::Rect textRect{client.left + kPaddingX + 1, client.top + kPaddingY + 1, client.right - kPaddingX - 1,
                           client.bottom - kPaddingY - 1};
    context.DrawText(text, textRect, vl::gfx::kTextWordBreak);
  }
};

}  // namespace

void InstallTooltipRenderer() {
  // The renderer is a function-local static and lives for the rest of the process. call_once
  // registers it just once, even for repeated or concurrent calls.
  static ToolkitTooltipRenderer renderer;
  static std::once_flag once;
  std::call_once(once, [] { vl::ui::SetTooltipRenderer(&renderer); });
}
