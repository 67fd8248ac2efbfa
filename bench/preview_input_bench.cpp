// The preview as a person meets it on a 24-megapixel photo: mouse input goes into the headless backend's queue in
// real time (a move every 16 ms while the Fine slider's thumb is held, as a mouse gives them), the filter window's
// loop runs as the program's does (input, posted calls, timers, paints), and a frame counts once the viewer has
// shown a finished preview. Reported per zoom (best fit, 100 %), with 7 workers: the finished frames per second of
// a 2-second drag, the time from the button's release to the finished frame of the last value, and the time from
// a single click on the slider's bar to its finished frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <functional>

#include "app/application.h"
#include "app/values/four_char_code.h"
#include "controls/filter_track_bar.h"
#include "filterui/filter_preview_viewer.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/window.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"
#include "retouch/engine/vl_function.h"

namespace {

using Clock = std::chrono::steady_clock;

const vl::testing::MemoryPicture& Photo24MP() {
  static const vl::testing::MemoryPicture picture = vl::testing::SyntheticPortrait(6000, 4000);
  return picture;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The filter window on the photo, run modally as the program runs it, driven by a script of real-time steps.
class LiveWindow {
 public:
  LiveWindow() {
    previous_ = TheApplication;
    TheApplication = &application_;
    hostProvider_ = application_.GetDataProvider();
    application_.UseDataProvider(&provider_);
    application_.SetPicture(Photo24MP(), 1024);
    application_.Function()->SetThreadCount(8);
    ready_ = application_.Function()->AcquireImages(false, true);
    window_ = std::make_unique<CVelouretteFilterMob>(&application_, application_.Function());
  }
  ~LiveWindow() {
    window_.reset();
    application_.UseDataProvider(hostProvider_);
    TheApplication = previous_;
  }
  bool Ready() const { return ready_; }
  CVelouretteFilterMob& Window() { return *window_; }
  vl::ui::HeadlessBackend& Backend() { return session_.Backend(); }
  CImageViewer* Viewer() { return dynamic_cast<CImageViewer*>(window_->GetViewer()); }
  CFilterSlider* Slider() {
    for (CGenericControl* control : window_->GetPanelControls()) {
      auto* candidate = dynamic_cast<CFilterSlider*>(control);
      if (candidate && candidate->GetDefinition() && candidate->GetDefinition()->GetCode() == FourCC("stvN") &&
          candidate->IsShown()) {
        return candidate;
      }
    }
    return nullptr;
  }

 private:
  vl::ui::HeadlessSession session_{vl::ui::HeadlessBackend::Options{.virtualTime = false}};
  vl::testing::CMemoryApplication application_;
  vl::testing::CViewerTestProvider provider_;
  // The application's own, current again once the test is done.
  CImageDataProvider* hostProvider_ = nullptr;
  CApplication* previous_ = nullptr;
  std::unique_ptr<CVelouretteFilterMob> window_;
  bool ready_ = false;
};

// Arg: zoom percent, 0 for best fit.
void BM_PreviewInputToScreen24MP(benchmark::State& state) {
  const int zoomPercent = static_cast<int>(state.range(0));
  double framesPerSecond = -1, releaseToFrame = -1, clickToFrame = -1, shownZoom = 0;
  for (auto _ : state) {
    LiveWindow live;
    if (!live.Ready()) {
      state.SkipWithError("no picture");
      return;
    }
    CImageViewer* viewer = nullptr;
    HWND slider = HWND::None;
    int y = 0, moves = 0, framesBefore = 0, releaseX = 0;
    enum class Phase { kOpen, kZoom, kDrag, kRelease, kClick, kDone } phase = Phase::kOpen;
    Clock::time_point since = Clock::now();
    auto finished = [&] { return viewer->IsPreviewComplete() && !viewer->IsRerunPending(); };
    // After an input: the frame of its values is on screen once a frame has been counted (the viewer counts it
    // after painting the scaled preview) and nothing newer waits. A frame of older values that ends meanwhile is
    // counted too, but newer values then wait.
    int framesSeen = 0;
    auto frameShown = [&] {
      const int frames = viewer->GetFinishedFrameCount();
      const bool newFrame = frames != framesSeen;
      framesSeen = frames;
      return newFrame && finished();
    };
    std::function<void()> tick = [&] {
      const bool late = MillisecondsSince(since) > 60'000;
      switch (phase) {
        case Phase::kOpen:
          viewer = live.Viewer();
          if (!viewer || !live.Slider() || (!finished() && !late)) break;
          slider = live.Slider()->GetHwnd();
          y = (live.Slider()->GetRect().bottom - live.Slider()->GetRect().top) / 2;
          viewer->SetZoomPercent(zoomPercent > 0 ? zoomPercent : static_cast<int>(viewer->GetBestFitZoom()), nullptr,
                                 false);
          shownZoom = viewer->GetZoomPercent();
          phase = Phase::kZoom;
          break;
        case Phase::kZoom:
          if (!finished() && !late) break;
          // A drag back and forth over the bar for two seconds, a move every 16 ms.
          framesBefore = viewer->GetFinishedFrameCount();
          vl::ui::HeadlessBackend::Press(slider, vl::ui::Point{90, y});
          since = Clock::now();
          phase = Phase::kDrag;
          break;
        case Phase::kDrag:
          if (MillisecondsSince(since) < 16.0 * (moves + 1)) break;
          ++moves;
          if (MillisecondsSince(since) < 2000) {
            vl::ui::HeadlessBackend::MoveTo(slider, vl::ui::Point{100 + (moves * 3) % 100, y});
            break;
          }
          framesPerSecond = (viewer->GetFinishedFrameCount() - framesBefore) / (MillisecondsSince(since) / 1000.0);
          framesSeen = viewer->GetFinishedFrameCount();
          releaseX = 100 + (moves * 3) % 100;
          vl::ui::HeadlessBackend::Release(slider, vl::ui::Point{releaseX, y});
          since = Clock::now();
          phase = Phase::kRelease;
          break;
        case Phase::kRelease:
          if (!frameShown()) break;
          releaseToFrame = MillisecondsSince(since);
          // One click on the bar 60 pixels away from where the thumb was let go: another value.
          vl::ui::HeadlessBackend::Click(slider, vl::ui::Point{releaseX < 150 ? releaseX + 60 : releaseX - 60, y});
          since = Clock::now();
          phase = Phase::kClick;
          break;
        case Phase::kClick:
          if (!frameShown()) break;
          clickToFrame = MillisecondsSince(since);
          phase = Phase::kDone;
          live.Window().EndWithCancel();
          return;
        case Phase::kDone:
          return;
      }
      if (late && phase != Phase::kDrag) {
        live.Window().EndWithCancel();
        return;
      }
      live.Backend().Step(1, tick);
    };
    live.Backend().Step(1, tick);
    live.Window().DoModal(nullptr, u"Velourette 3", true);
    if (phase != Phase::kDone) state.SkipWithError("the session did not end");
  }
  state.counters["frames_per_s_while_dragging"] = framesPerSecond;
  state.counters["release_to_frame_ms"] = releaseToFrame;
  state.counters["click_to_frame_ms"] = clickToFrame;
  // The best fit of the window's pane: below 12.5 % the display is scaled from the after pyramid's level 3.
  state.counters["zoom%"] = shownZoom;
}
BENCHMARK(BM_PreviewInputToScreen24MP)->Arg(0)->Arg(100)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
