// The product filter window with its whole panel on a 1024 x 768 picture, on the headless backend: a full repaint
// of the window at scale 1.0 and 1.5 (one iteration invalidates the window and paints every window it covers),
// and the way of one slider event: the held thumb dragged, the slider repainted, the value noticed by the window
// (undo step, control states, preset selection, the preview told), with and without a picture to preview.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/application.h"
#include "bench/ui_bench_support.h"
#include "controls/filter_track_bar.h"
#include "filterui/filter_preview_viewer.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::bench::PaintAll;

// The application with its picture and a provider that draws display tiles, and the window shown modeless.
class WindowFixture {
 public:
  // Without a picture the preview has nothing to compute: a change costs only the controls and the window.
  explicit WindowFixture(int scalePercent, bool withPicture = true)
      : scale_(static_cast<float>(scalePercent) / 100.0f) {
    vl::gfx::SetLogicalDpiOverride(static_cast<int>(96 * scale_));
    previous_ = TheApplication;
    TheApplication = &application_;
    hostProvider_ = application_.GetDataProvider();
    application_.UseDataProvider(&provider_);
    application_.SetPicture(vl::testing::SyntheticPortrait(1024, 768), 256);
    ready_ = !withPicture || application_.Function()->AcquireImages(false, true);
    window_ = std::make_unique<CVelouretteFilterMob>(&application_, application_.Function());
    ready_ = ready_ && window_->Show(nullptr, u"Velourette 3", true);
    if (!ready_) return;
    vl::ui::ShowWindow(window_->GetDialogHwnd(), vl::ui::SW_SHOW);
    PaintAll();
    // The preview computed once, so that repaints draw finished tiles.
    if (auto* viewer = dynamic_cast<CImageViewer*>(window_->GetViewer())) {
      viewer->GetController()->Run(true, CThreadController::kNoKey);
    }
    PaintAll();
  }
  ~WindowFixture() {
    window_.reset();
    application_.UseDataProvider(hostProvider_);
    TheApplication = previous_;
    vl::gfx::SetLogicalDpiOverride(0);
  }
  bool Ready() const { return ready_; }
  CVelouretteFilterMob& Window() { return *window_; }

 private:
  float scale_;
  vl::ui::HeadlessSession session_;
  vl::testing::CMemoryApplication application_;
  vl::testing::CViewerTestProvider provider_;
  // The application's own, current again once the test is done.
  CImageDataProvider* hostProvider_ = nullptr;
  CApplication* previous_ = nullptr;
  std::unique_ptr<CVelouretteFilterMob> window_;
  bool ready_ = false;
};

void BM_FilterWindowFullRepaint(benchmark::State& state) {
  WindowFixture fixture(static_cast<int>(state.range(0)));
  if (!fixture.Ready()) {
    state.SkipWithError("no window");
    return;
  }
  int paints = 0;
  for (auto _ : state) {
    vl::ui::InvalidateRect(fixture.Window().GetDialogHwnd(), nullptr, true);
    paints = PaintAll();
  }
  state.counters["windows_painted"] = paints;
  state.counters["controls"] = fixture.Window().Controls().Count();
}
BENCHMARK(BM_FilterWindowFullRepaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_FilterWindowSliderEventToRepaint(benchmark::State& state) {
  WindowFixture fixture(100, state.range(0) != 0);
  CFilterSlider* slider = nullptr;
  for (CGenericControl* control :
       fixture.Ready() ? fixture.Window().GetPanelControls() : std::vector<CGenericControl*>{}) {
    auto* candidate = dynamic_cast<CFilterSlider*>(control);
    if (candidate && candidate->GetDefinition() && candidate->GetDefinition()->GetCode() == FourCC("stvN") &&
        candidate->IsShown()) {
      slider = candidate;
    }
  }
  if (!slider) {
    state.SkipWithError("no slider");
    return;
  }
  // The thumb held, then dragged: the slider's own mouse handlers, as the window's loop calls them (in the
  // slider's own coordinates).
  const RECT rect = slider->GetRect();
  const POINT start{90, (rect.bottom - rect.top) / 2};
  slider->OnLButtonDown(start);
  PaintAll();
  int offset = 0;
  int64_t changes = 0;
  for (auto _ : state) {
    // Back and forth over the track: every event changes the value; the slider repaints before it returns.
    offset = offset >= 100 ? 0 : offset + 4;
    const int32_t before = slider->GetValue();
    slider->OnMouseDrag(POINT{start.x + offset, start.y});
    PaintAll();
    if (slider->GetValue() != before) ++changes;
  }
  slider->OnLButtonUp(start);
  PaintAll();
  state.counters["value_changes"] =
      benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kAvgIterations);
}
// Argument 1: with the picture, so that each change also stops and restarts the preview's work; 0: without.
BENCHMARK(BM_FilterWindowSliderEventToRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
