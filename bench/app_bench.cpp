// The JSON model reads answers from the network: building, parsing and writing must stay linear in the members,
// also when names interleave (each element joins the array of its name).
#include <benchmark/benchmark.h>

#include <string>

#include "app/json_object.h"

namespace {

std::u16string InterleavedMembers(int64_t count) {
  std::u16string text = u"{";
  for (int64_t i = 0; i < count; ++i) {
    if (i > 0) text += u',';
    text += i % 2 ? u"\"b\":1" : u"\"a\":2";
  }
  return text + u"}";
}

void BM_JsonParseAndWrite(benchmark::State& state) {
  const std::u16string text = InterleavedMembers(state.range(0));
  for (auto _ : state) {
    util::json::ParseStatus status;
    const util::json::object parsed = util::json::object::Parse(text, status);
    benchmark::DoNotOptimize(parsed.ToString());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonParseAndWrite)->Range(1000, 10000)->Complexity();

void BM_JsonBuildInterleaved(benchmark::State& state) {
  for (auto _ : state) {
    util::json::object record;
    for (int64_t i = 0; i < state.range(0); ++i) record.AddChild(i % 2 ? u"b" : u"a", util::json::object());
    benchmark::DoNotOptimize(record.ToString());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JsonBuildInterleaved)->Range(1000, 60000)->Complexity();

}  // namespace
