// Text conversions run on every file name, preset and log line: keep them cheap.
#include <benchmark/benchmark.h>

#include "platform/text/utf.h"

namespace {

void BM_Utf8ToUtf16(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += "Portrait \xC3\xA9t\xC3\xA9 ";
  for (auto _ : state) benchmark::DoNotOptimize(vl::text::Utf8ToUtf16(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16);

}  // namespace
