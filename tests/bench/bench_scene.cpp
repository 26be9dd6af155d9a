// bench_scene: loading a scene file of 2,000 nodes (read, parse, create,
// properties, modifiers, the first Update) and one frame's Update and Render
// walk over it while its triggers fire. The frame walk must not allocate:
// the benchmark counts operator new calls and fails when there are any.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../scene/generated_scene.h"
#include "../support/allocation_counter.h"
#include "nodes/all_types.h"
#include "platform/file_io.h"

namespace {

constexpr int kNodes = 2000;

// The scene file, written once to a temporary file.
const std::string& ScenePath() {
  static std::string path = [] {
    std::string text = GeneratedSceneText(kNodes);
    char name[] = "/tmp/bench-scene-XXXXXX";
    int fd = mkstemp(name);
    WriteAllToDescriptor(fd, text.data(), text.size());
    close(fd);
    std::atexit([] { std::remove(ScenePath().c_str()); });
    return std::string(name);
  }();
  return path;
}

void BM_LoadScene2000(benchmark::State& state) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  for (auto _ : state) {
    if (scene.LoadScene(ScenePath().c_str()) != kSceneLoaded) state.SkipWithError("the scene did not load");
    state.PauseTiming();
    scene.Clear();
    state.ResumeTiming();
  }
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

void BM_FrameWalk2000(benchmark::State& state) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  if (scene.LoadScene(ScenePath().c_str()) != kSceneLoaded) state.SkipWithError("the scene did not load");
  scene.StartPlaying();
  long before = AllocationCount();
  for (auto _ : state) {
    scene.Update(1.0f / 60);
    scene.Render(true);
  }
  long allocations = AllocationCount() - before;
  state.counters["allocations"] = double(allocations);
  if (allocations != 0) state.SkipWithError("the frame walk allocated");
}
BENCHMARK(BM_FrameWalk2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
