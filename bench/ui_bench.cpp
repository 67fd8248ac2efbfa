// The user interface: a full repaint of a dialog of about 120 controls (push buttons of every frame kind, with
// texts), at scale 1.0 and 1.5, on the headless backend. One iteration invalidates the whole dialog and paints
// every window it covers: the dialog's background, then each button's background, frame and text.
#include <benchmark/benchmark.h>

#include "controls/dpi_scale.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 12;

class ManyControlsDialog : public CGenericDialog {
 public:
  // A row of buttons per windowless container: a control holds at most 40 children.
  void BuildContent() override {
    for (int row = 0; row < kRows; ++row) {
      auto* line = static_cast<CGenericContainer*>(AddChild(new CGenericContainer(this)));
      for (int column = 0; column < kColumns; ++column) {
        auto* button = static_cast<CPushButton*>(line->AddChild(new CPushButton(line, u"Preset")));
        button->SetFrameKind((row + column) % 5);
        button->SetRect(RECT{10 + column * 98, 10 + row * 28, 100 + column * 98, 32 + row * 28});
      }
    }
  }
};

// Paints everything that is invalid, as the message loop does when nothing else is waiting.
int PaintAll() {
  int paints = 0;
  vl::ui::Message message;
  while (vl::ui::PeekMessage(message, true)) {
    if (message.message == vl::ui::WM_PAINT) ++paints;
    vl::ui::DispatchMessage(message);
  }
  return paints;
}

void BM_DialogFullRepaint(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 100.0f;
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(static_cast<int>(96 * scale));
  DpiScaleX = scale;
  DpiScaleY = scale;
  ManyControlsDialog dialog;
  if (!dialog.Show(nullptr, u"Benchmark", false)) {
    state.SkipWithError("no dialog window");
    return;
  }
  dialog.SetClientSize(1000, 360, false);
  vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOW);
  PaintAll();
  int paints = 0;
  for (auto _ : state) {
    vl::ui::InvalidateRect(dialog.GetDialogHwnd(), nullptr, true);
    paints = PaintAll();
  }
  state.counters["windows_painted"] = paints;
  state.counters["controls"] = dialog.Controls().Count();
  DpiScaleX = 1.0f;
  DpiScaleY = 1.0f;
  vl::gfx::SetLogicalDpiOverride(0);
}
BENCHMARK(BM_DialogFullRepaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
