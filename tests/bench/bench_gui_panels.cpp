// bench_gui_panels: what the editor's panels cost: reading every GUI file
// (control panel, node editor, dialogs and the 40 type panels with their
// property rollouts) at start, and one editing frame of the bound node's rows
// (ReadWidgets and SyncValues) with all of them loaded, with its allocations
// (reported as a counter; expected 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "../support/allocation_counter.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "gui/property_rollouts.h"
#include "nodes/all_types.h"
#include "platform/input_devices.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {
const std::string kRoot = KETRA_EDITOR_DATA_DIR;

int LoadPanels(GuiManager& gui) {
  gui.Init(GuiDataPath(kRoot, "Data\\GUI\\skin.xml").c_str(), (kRoot + "/").c_str());
  int created = 0;
  for (const char* file : {"Data\\Editor\\ControlPanel.txt", "Data\\Editor\\NodeEditor.txt", "Data\\Editor\\NodeMove.txt",
                           "Data\\Editor\\NodeRotate.txt", "Data\\Editor\\NodeScale.txt"}) {
    created += LoadWindowFile(gui, GuiDataPath(kRoot, file)).created;
  }
  return created + LoadTypePanels(gui, ProgramTypes(), kRoot).filesLoaded;
}

void BM_LoadEditorPanels(benchmark::State& state) {
  for (auto _ : state) {
    GuiManager gui(nullptr, nullptr);
    benchmark::DoNotOptimize(LoadPanels(gui));
  }
}
BENCHMARK(BM_LoadEditorPanels)->Unit(benchmark::kMillisecond);

// A particle emitter (21 rows) selected, the rollouts kept in step each frame.
void BM_RolloutFrame(benchmark::State& state) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  GuiManager gui(nullptr, nullptr);
  LoadPanels(gui);
  PropertySet* set = ProgramTypes().FindNodeType("ParticaleEmmiter")->PropertySetOf();
  SceneNode* node = scene.CreateNode("ParticaleEmmiter");
  scene.AddNode(node);
  set->Bind(node);
  set->BindAll();
  ShowValues(gui, *set);
  InputState input;
  uint32_t now = 1000;
  long before = AllocationCount();
  for (auto _ : state) {
    gui.Update(input, true, now += 16);
    benchmark::DoNotOptimize(ReadWidgets(gui, *set));
    SyncValues(gui, *set);
  }
  state.counters["allocations_per_frame"] =
      double(AllocationCount() - before) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_RolloutFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
