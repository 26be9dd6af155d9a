// bench_skinning: one frame's skinning of a 60-bone model. The controller's
// Update + ComputeBones (steady and while blending between two clips), and
// EmdMesh::UpdateSkin with the palette uploaded to an effect on the headless
// device. Reports bones per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../support/headless_device.h"
#include "media/archive_writer.h"
#include "model/anim_controller.h"
#include "model/emd_data.h"
#include "model/emd_mesh.h"
#include "render/effect_cache.h"
#include "render/geometry_buffers.h"
#include "render/render_services.h"
#include "render/texture_cache.h"
#include "base/fixed_text.h"

namespace {

// Sixty bones, matching the effect's Bones[60] palette below; both benchmarks skip when the loaded
// clip or model reports a different bone count.
constexpr int kBones = 60;
constexpr float kFrame = 1.f / 60.f;

// The sine of half the angle goes in the component of the chosen axis and its cosine in the
// fourth, e.g. Turn(pi, 2) gives {0, 0, 1, 0}.
Quaternion Turn(float radians, int axis) {
  float s = std::sin(radians * 0.5f), c = std::cos(radians * 0.5f);
  return Quaternion{axis == 0 ? s : 0.f, axis == 1 ? s : 0.f, axis == 2 ? s : 0.f, c};
}

// A chain of bones one unit apart along y, each swinging about its own axis:
// 2 s of keys every 33 ms.
std::vector<uint8_t> ChainClip(float swing) {
  EsaData data;
  data.lengthMs = 2000;
  data.keyStepMs = 33;
  for (int b = 0; b < kBones; ++b) {
    EsaBone bone;
    CopyText(bone.name, ("Bone" + std::to_string(b)).c_str());
    // Bone 0 gets parent -1 and each later bone has the previous one as its parent, forming a
    // single chain.
    bone.parent = b - 1;
    // With keys every 33 ms up to 2000 ms, the times are 0, 33, ..., 1980, which is 61 keys per
    // channel; 2000 itself gets no key.
    for (int t = 0; t <= data.lengthMs; t += data.keyStepMs) {
      // One full sine cycle over the clip's length, shifted by 0.1 rad per bone so neighbouring
      // bones move out of step.
      float phase = float(t) / float(data.lengthMs) * 6.2831853f + float(b) * 0.1f;
      bone.positions.push_back({t, Float3{std::sin(phase) * 0.1f, float(b), 0}});
      // The rotation axis cycles x, y, z by bone index; swing only scales the angle, so the two
      // clips differ in amplitude alone.
      bone.rotations.push_back({t, Turn(std::sin(phase) * swing, b % 3)});
    }
    data.bones.push_back(bone);
  }
  return WriteEsa(data);
}

// Packs both clips into an in-memory archive that store reads from; pack is kept as a member next
// to store.
struct Clips {
  Clips() {
    ArchiveWriter writer;
    std::vector<uint8_t> walk = ChainClip(0.5f), wave = ChainClip(1.2f);
    writer.AddFile("Anims\\walk.esa", walk.data(), walk.size(), 0);
    writer.AddFile("Anims\\wave.esa", wave.data(), wave.size(), 0);
    pack = writer.Finish();
    store.fromPack = true;
    store.SetPack({pack.data(), pack.size()});
  }
  std::vector<uint8_t> pack;
  AnimSequenceStore store;
};

// Two looped nodes linked both ways with a 0.2 s blend.
void LoadGraph(AnimController& controller) {
  // Built once and shared by every controller loaded in the process.
  static Clips clips;
  AnimGraph graph;
  AnimNode walk, wave;
  CopyText(walk.name, "Walk");
  CopyText(wave.name, "Wave");
  walk.looped = wave.looped = true;
  // Each index selects an entry of graph.sequences, which is set below to walk.esa then wave.esa.
  walk.sequence = 0;
  wave.sequence = 1;
  AnimLink toWave, toWalk;
  CopyText(toWave.command, "swap");
  CopyText(toWave.target, "Wave");
  CopyText(toWalk.command, "swap");
  CopyText(toWalk.target, "Walk");
  // Each node has a single "swap" link to the other, so repeated FollowLink("swap") calls
  // alternate between Walk and Wave.
  walk.links = {toWave};
  wave.links = {toWalk};
  graph.nodes = {walk, wave};
  AnimSequenceFile a, b;
  CopyText(a.path, "\\Anims\\");
  CopyText(a.name, "walk.esa");
  CopyText(b.path, "\\Anims\\");
  CopyText(b.name, "wave.esa");
  graph.sequences = {a, b};
  controller.LoadGraph(graph, clips.store);
}

// Arg 0: steady playback; 1: always blending (a new link as each blend ends).
void BM_UpdateAndComputeBones(benchmark::State& state) {
  AnimController controller;
  LoadGraph(controller);
  if (controller.BoneCount() != kBones) {
    state.SkipWithError("clip did not load");
    return;
  }
  const bool blending = state.range(0) != 0;
  for (auto _ : state) {
    // In blending mode, a swap is started as soon as the previous blend has finished, so every
    // timed Update runs during a blend; steady mode never follows a link.
    if (blending && controller.BlendRemaining() <= 0.f) controller.FollowLink("swap");
    controller.Update(kFrame);
    controller.ComputeBones();
    // Reading the last bone's matrix keeps ComputeBones's work from being discarded.
    benchmark::DoNotOptimize(controller.SkinningMatrix(kBones - 1));
  }
  // Counting bones as items makes the report read in bones per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
}
BENCHMARK(BM_UpdateAndComputeBones)->Arg(0)->Arg(1);

// [SECTION] With the mesh and the device

const char* const kPaletteEffect =
    "parameter matrix Bones[60]\n"
    "vertex_program Vs\n"
    "layout(location = 0) in vec4 aPosition;\n"
    "layout(location = 13) in vec4 aBones;\n"
    "void main() { gl_Position = Bones[int(aBones.x)] * vec4(aPosition.xyz, 1.0); }\n"
    "end_program\n"
    "fragment_program Fs\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n"
    "end_program\n"
    "technique RenderEMD\n"
    "  pass P0\n    vertex Vs\n    fragment Fs\n  end\n"
    "end\n";

// A strip of 20 quads per bone along the chain, each vertex on one bone.
std::vector<uint8_t> ChainModel() {
  EmdFile file;
  for (int b = 0; b < kBones; ++b) {
    EmdBone bone;
    bone.name = "Bone" + std::to_string(b);
    bone.parent = b - 1;
    bone.position = Float3{0, float(b), 0};
    file.bones.push_back(bone);
  }
  EmdObject object;
  object.name = "chain";
  EmdFaceGroup group;
  // 1200 rows give 1201 rows of two vertices, 2402 vertices in all.
  const int rows = kBones * 20;
  for (int r = 0; r <= rows; ++r)
    for (int side = 0; side < 2; ++side) {
      EmdVertex v;
      v.position = Float3{side == 0 ? -0.2f : 0.2f, float(r) / 20.f, 0};
      // Every 20 rows share one bone; row 25 maps to bone 1, and the last row (1200 / 20 = 60) is
      // clamped to bone 59.
      v.influences.push_back({std::min(r / 20, kBones - 1), 1.f});
      v.normals.push_back({{0, 0, -1}, {}});
      object.vertices.push_back(v);
    }
  for (int r = 0; r < rows; ++r) {
    // Quad r joins vertices 2r and 2r+1 of row r with 2r+2 and 2r+3 of row r+1, as two triangles;
    // 1200 quads give 7200 indices.
    int a = 2 * r, b = a + 1, c = a + 2, d = a + 3;
    for (int i : {a, c, d, a, d, b}) group.vertexIndices.push_back(i);
  }
  // Every face corner uses normal 0, the only normal each vertex has.
  group.normalIndices.assign(group.vertexIndices.size(), 0);
  object.faceGroups.push_back(group);
  file.objects.push_back(object);
  std::vector<uint8_t> bytes;
  std::string error;
  WriteEmd(file, bytes, error);
  return bytes;
}

void BM_UpdateSkinWithPalette(benchmark::State& state) {
  // Static, so the headless device is created once per process and reused by every run of this
  // benchmark.
  static HeadlessServices headless("bench skinning", 64, 64);
  EffectCache& effects = headless.services.effects;
  // The effect is added only once; if the device is not ready, AddEffect is never called.
  static bool ready = headless.ready && effects.AddEffect(reinterpret_cast<const uint8_t*>(kPaletteEffect),
                                                          std::strlen(kPaletteEffect), "Palette.fx",
                                                          "Data\\Shaders\\", false, true);
  if (!ready) {
    state.SkipWithError("no headless GL device");
    return;
  }
  EffectRef effect = effects.Find("palette");
  std::vector<uint8_t> bytes = ChainModel();
  EmdMesh mesh(headless.services);
  AnimController controller;
  LoadGraph(controller);
  if (!mesh.Load("chain.emd", bytes.data(), bytes.size()) || mesh.GetBoneCount() != kBones || effect.index < 0) {
    state.SkipWithError("model or effect did not load");
    return;
  }
  // The controller is declared after the mesh and is destroyed first, so the mesh's pointer to it
  // is cleared at 260 before the function returns.
  mesh.SetAnimationController(&controller);
  for (auto _ : state) {
    mesh.UpdateSkin(effect, kFrame);
    benchmark::DoNotOptimize(mesh.Palette().data());
  }
  mesh.SetAnimationController(nullptr);
  // Counting bones as items gives bones per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
}
BENCHMARK(BM_UpdateSkinWithPalette);

}  // namespace

BENCHMARK_MAIN();
