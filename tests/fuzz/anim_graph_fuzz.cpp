// Fuzz target: the ".eap" graph reader on arbitrary text; an accepted graph is
// written and read back, then played by a controller (its clips are missing):
// updates, links by the graph's own commands, resets and bone matrices.
// Nothing may crash, loop forever or read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/anim_controller.h"
#include "model/anim_graph.h"
#include "model/anim_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnimGraph graph;
  std::string out, error;
  if (DescribeAnimGraph(data, size, out, error) != ReadAnimGraph(data, size, graph)) __builtin_trap();
  if (graph.nodes.empty() && graph.sequences.empty()) return 0;
  std::string text = WriteAnimGraph(graph);
  AnimGraph again;
  if (!ReadAnimGraph(reinterpret_cast<const uint8_t*>(text.data()), text.size(), again)) __builtin_trap();
  if (again.nodes.size() != graph.nodes.size() || WriteAnimGraph(again) != text) __builtin_trap();

  // An empty pack: every clip is missing, nothing touches the disk.
  static AnimSequenceStore store;
  store.fromPack = true;
  store.SetPack(PackView{});
  AnimController controller;
  controller.SetBoneCount(4);
  controller.AddEventSink(nullptr, [](void*, const AnimEventParams&) {}, "command");
  if (!controller.LoadGraph(graph, store)) __builtin_trap();
  for (int step = 0; step < 8; ++step) {
    controller.Update(step % 2 == 0 ? 0.25f : 3.f);
    controller.ComputeBones();
    int node = controller.CurrentNode();
    if (node >= 0 && !graph.nodes[size_t(node)].links.empty())
      controller.FollowLink(graph.nodes[size_t(node)].links[size_t(step) % graph.nodes[size_t(node)].links.size()].command);
    if (step == 5) controller.Reset();
  }
  return 0;
}
