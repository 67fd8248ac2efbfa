// The image viewer's preview latency: from a parameter change to a complete preview (the engine of the zoom's
// level has run on the viewer's workers and its tiles are scaled into the after view), on a 24-megapixel source
// in 1024-pixel tiles shown in a 1600 x 1000 pane, at best fit and at 100 %, with 1, 3 and 7 workers. One untimed
// pass first: the timed passes are those of a slider being dragged. Beside the time: the minor page faults of the
// whole process per timed pass (memory made anew and touched for the first time in each pass).
// Also a full repaint of the preview pane (the preview view with its zoom bar) in a headless window once every
// view tile has its cached bitmap, in each layout.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>

#include "app/values/four_char_code.h"
#include "controls/generic_dialog.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/image_viewer_zoom.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/viewer/testing/viewer_loading.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::testing::CMemoryApplication;

long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

const vl::testing::MemoryPicture& Portrait24MP() {
  static const vl::testing::MemoryPicture picture = vl::testing::SyntheticPortrait(6000, 4000);
  return picture;
}

// Args: workers, zoom percent (0: best fit).
void BM_ViewerPreviewLatency24MP(benchmark::State& state) {
  const auto workers = static_cast<int32_t>(state.range(0));
  const auto percent = static_cast<int>(state.range(1));
  CMemoryApplication app;
  app.SetPicture(Portrait24MP(), 1024);
  if (!app.Function()->AcquireImages(false, true)) {
    state.SkipWithError("no images");
    return;
  }
  app.SyncEngineValues();
  app.Function()->SetThreadCount(workers + 1);
  {
    CImageViewer viewer(nullptr, u"");
    viewer.SetRect(RECT{0, 0, 1603, 1003});
    viewer.SetApplication(&app);
    viewer.SetImages(app.Function()->GetSourceImage(), app.Function()->GetDestinationImage());
    viewer.suppressNotices = false;
    viewer.SetZoomPercent(percent > 0 ? percent : static_cast<int>(viewer.GetBestFitZoom()), nullptr, true);
    viewer.SetShowingImages(true);
    CSDKValue* sharpness = app.GetSession()->GetParameters()->FindByKey(FourCC("stvM"));
    // Two sharpness amounts within the parameter's range (0 to 40), so every pass shows a changed picture.
    int32_t value = 10;
    bool complete = true;
    const auto change = [&] {
      value = value == 10 ? 30 : 10;
      sharpness->SetValue(value);
      CSDKValueDataList values;
      values.AssignFromValues(*app.GetSession()->GetParameters());
      viewer.OnParametersChanged(values, app.Engine()->GetParameterBlock());
      viewer.UpdatePreview();
      viewer.GetController()->Run(true, CThreadController::kNoKey);
      complete = complete && viewer.IsPreviewComplete();
    };
    // The first pass touches the working images' pages for the first time; a slider drag is the passes after it.
    change();
    const long faultsBefore = MinorPageFaults();
    for (auto _ : state) change();
    if (!complete) state.SkipWithError("preview incomplete");
    const auto passes = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["faults/pass"] = static_cast<double>(MinorPageFaults() - faultsBefore) / passes;
    state.counters["zoom%"] = viewer.GetZoomPercent();
    state.counters["viewerWorkers"] = viewer.GetWorkerCount();
  }
}
BENCHMARK(BM_ViewerPreviewLatency24MP)
    ->ArgNames({"workers", "zoom"})
    ->ArgsProduct({{1, 3, 7}, {0, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

class PreviewPaneDialog : public CGenericDialog {
 public:
  void BuildContent() override {
    view = static_cast<CImageVLView*>(AddChild(new CImageVLView(this, u"")));
    view->SetRect(RECT{0, 0, 1603, 1003});
    bar = static_cast<CImageViewerZoom*>(AddChild(new CImageViewerZoom(this, u"")));
    bar->SetRect(RECT{0, 1005, 1603, 1045});
    bar->AttachViewer(view);
    view->SetZoomBar(bar);
  }
  CImageVLView* view = nullptr;
  CImageViewerZoom* bar = nullptr;
};

void PumpPaints() {
  vl::ui::Message message;
  while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
}

// Arg: the layout (0 full window, 1 split horizontally, 2 split vertically). A 6-megapixel picture at best fit
// with its preview finished; the pane and its bar are repainted as a whole.
void BM_PreviewPaneRepaintCachedBitmaps(benchmark::State& state) {
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(96);
  CMemoryApplication app;
  CApplication* previous = TheApplication;
  TheApplication = &app;
  const std::unique_ptr<CImageDataProvider> host = vl::testing::InstallViewerTestProvider(app);
  app.SetPicture(vl::testing::SyntheticPortrait(3000, 2000), 512);
  if (!app.Function()->AcquireImages(false, true)) {
    state.SkipWithError("no images");
  } else {
    app.SyncEngineValues();
    PreviewPaneDialog dialog;
    if (!dialog.Show(nullptr, u"Benchmark", false)) {
      state.SkipWithError("no dialog window");
    } else {
      dialog.SetClientSize(1603, 1045, false);
      vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOW);
      CImageVLView& view = *dialog.view;
      vl::testing::LoadIntoViewer(view, app);
      view.SetSplitMode(static_cast<int>(state.range(0)));
      vl::testing::DeliverSessionValues(view, app);
      view.UpdatePreview();
      view.GetController()->Run(true, CThreadController::kNoKey);
      // The first paint makes the tiles' bitmaps; the timed ones draw from them.
      vl::ui::InvalidateRect(dialog.GetDialogHwnd(), nullptr, true);
      PumpPaints();
      for (auto _ : state) {
        vl::ui::InvalidateRect(dialog.GetDialogHwnd(), nullptr, true);
        PumpPaints();
      }
      if (!view.IsPreviewComplete()) state.SkipWithError("preview incomplete");
      state.counters["zoom%"] = view.GetZoomPercent();
    }
  }
  TheApplication = previous;
  vl::gfx::SetLogicalDpiOverride(0);
}
BENCHMARK(BM_PreviewPaneRepaintCachedBitmaps)->ArgName("layout")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
