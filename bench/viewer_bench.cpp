// The image viewer's preview latency: from a parameter change to a complete preview (the engine of the zoom's
// level has run on the viewer's workers and its tiles are scaled into the after view), on a 24-megapixel source
// in 1024-pixel tiles shown in a 1600 x 1000 pane, at best fit and at 100 %, with 1, 3 and 7 workers. One untimed
// pass first: the timed passes are those of a slider being dragged.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/values/four_char_code.h"
#include "filterui/viewer/image_viewer.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::testing::CMemoryApplication;

const vl::testing::MemoryPicture& Portrait24MP() {
  static const vl::testing::MemoryPicture picture = vl::testing::SyntheticPortrait(6000, 4000);
  return picture;
}

// Args: workers, zoom percent (0: best fit).
void BM_ViewerPreviewLatency24MP(benchmark::State& state) {
  const auto workers = static_cast<int32_t>(state.range(0));
  const auto percent = static_cast<int>(state.range(1));
  CMemoryApplication app;
  CApplication* previous = TheApplication;
  TheApplication = &app;
  app.SetPicture(Portrait24MP(), 1024);
  if (!app.Function()->AcquireImages(false, true)) {
    state.SkipWithError("no images");
    TheApplication = previous;
    return;
  }
  app.SyncEngineValues();
  app.Function()->SetThreadCount(workers + 1);
  {
    CImageViewer viewer(nullptr, u"");
    viewer.SetRect(RECT{0, 0, 1603, 1003});
    viewer.SetImages(app.Function()->GetSourceImage(), app.Function()->GetDestinationImage());
    viewer.suppressNotices = false;
    viewer.SetZoomPercent(percent > 0 ? percent : static_cast<int>(viewer.GetBestFitZoom()), nullptr, true);
    viewer.SetShowingImages(true);
    CSDKValue* sharpness = app.GetSession()->GetParameters()->FindByKey(FourCC("stvM"));
    int32_t value = 100;
    bool complete = true;
    const auto change = [&] {
      value = value == 100 ? 120 : 100;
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
    for (auto _ : state) change();
    if (!complete) state.SkipWithError("preview incomplete");
    state.counters["zoom%"] = viewer.GetZoomPercent();
    state.counters["viewerWorkers"] = viewer.GetWorkerCount();
  }
  TheApplication = previous;
}
BENCHMARK(BM_ViewerPreviewLatency24MP)
    ->ArgNames({"workers", "zoom"})
    ->ArgsProduct({{1, 3, 7}, {0, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
