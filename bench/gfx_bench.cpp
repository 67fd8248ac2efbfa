// Drawing costs that a repaint pays: a 512 x 512 view bitmap drawn through a monitor's colour profile (the
// preview's path on a colour-managed display), the same bitmap drawn uncorrected, and a control face.
#include <benchmark/benchmark.h>

#include <vector>

#include "controls/drawing_test_control.h"
#include "controls/monitor_profiles.h"
#include "controls/win_control_dc.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/test_support.h"

namespace {

constexpr int kSide = 512;
constexpr vl::gfx::MonitorId kMonitor = 4242;

// A smooth colour ramp in 24-bit rows, as view tiles hold them.
std::vector<std::uint8_t> RampRows() {
  int rowBytes = (kSide * 3 + 3) & ~3;
  std::vector<std::uint8_t> rows(static_cast<size_t>(rowBytes) * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* pixel = rows.data() + static_cast<size_t>(y) * rowBytes + 3 * x;
      pixel[0] = static_cast<std::uint8_t>(x / 2);
      pixel[1] = static_cast<std::uint8_t>(y / 2);
      pixel[2] = static_cast<std::uint8_t>((x + y) / 4);
    }
  }
  return rows;
}

void DrawBitmap(benchmark::State& state, bool managed) {
  ClearMonitorProfiles();
  vl::gfx::SetDisplayProfile(kMonitor, {"wide gamut", vl::gfx::testing::WideGamutDisplayProfile()});
  CDrawingTestControl view;
  view.colorManaged = managed;
  view.SetColorMonitor(kMonitor);
  LoadMonitorProfiles(&view);
  std::vector<std::uint8_t> rows = RampRows();
  vl::gfx::Surface window(kSide, kSide);
  vl::gfx::DeviceContext target(&window);
  WinControlDC dc(&view);
  dc.SetTarget(&target);
  for (auto _ : state) benchmark::DoNotOptimize(dc.DrawBitmapBits(rows.data(), kSide, kSide, {0, 0}, nullptr, 0));
  state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide * state.iterations() / 1e6,
                                               benchmark::Counter::kIsRate);
  vl::gfx::SetDisplayProfile(kMonitor, {});
  ClearMonitorProfiles();
}

void BM_DrawBitmapThroughMonitorProfile(benchmark::State& state) { DrawBitmap(state, true); }
BENCHMARK(BM_DrawBitmapThroughMonitorProfile)->Unit(benchmark::kMillisecond);

void BM_DrawBitmapUncorrected(benchmark::State& state) { DrawBitmap(state, false); }
BENCHMARK(BM_DrawBitmapUncorrected)->Unit(benchmark::kMillisecond);

// One push-button face with its text at 144 DPI, through an off-screen buffer, as a button paints itself.
void BM_PaintButtonFace(benchmark::State& state) {
  vl::gfx::Surface window(135, 33);
  vl::gfx::DeviceContext target(&window);
  CDrawingTestControl button;
  button.dpiScale = DpiScale{1.5f, 1.5f};
  for (auto _ : state) {
    WinControlDC dc(&button);
    dc.SetTarget(&target);
    dc.SetDpiTransform();
    dc.BeginBuffer();
    RECT face{0, 0, 90, 22};
    dc.FillRectColor(face, dc.BackgroundColor());
    dc.DrawStateFace(face, true, true, false, false, true, std::nullopt, 0, std::nullopt);
    if (state.range(0)) dc.DrawTextInRect(u"Cancel", 0, face, dc.ForegroundColor(), 1, false);
    dc.EndBuffer();
  }
}
BENCHMARK(BM_PaintButtonFace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A themed control image (24 x 24 PNG) drawn into a 32 x 32 button box, as image buttons do on every paint.
void BM_DrawThemedImage(benchmark::State& state) {
  vl::gfx::Surface window(48, 48);
  vl::gfx::DeviceContext target(&window);
  WinControlDC dc(nullptr);
  dc.SetTarget(&target);
  for (auto _ : state) dc.DrawThemedImage(RECT{0, 0, 32, 32}, 10018, 3);
}
BENCHMARK(BM_DrawThemedImage)->Unit(benchmark::kMicrosecond);

}  // namespace
