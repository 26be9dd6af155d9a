// ketra3d-import run on the glTF and OBJ test models, its files read back with
// ParseEmd, the ESA reader, the camera key reader and the graph reader; and
// the triangle-to-EMD builder (de-duplication, splitting, limits) in process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "base/vector_math.h"
#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "model/camera_keys.h"
#include "model/emd_data.h"
#include "tools/import/model_builder.h"
#include "tools/import/model_output.h"

namespace fs = std::filesystem;

namespace {

// Every test model is read from this folder, so kData + "cube.obj" names the textured OBJ cube
// used by several tests below.
const std::string kData = std::string(KETRA_TEST_DATA) + "/import/";

// Each TempDir gives a test a fresh folder of its own; path is copied from folder.path, which
// works only because folder is declared first and members are initialised in declaration order.
struct TempDir {
  TempFolder folder{"ketra_import_"};
  fs::path path{folder.path};
};

// Reads the whole file in binary mode, so bytes pass through without newline translation; a file
// that cannot be opened yields an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Byte form of ReadText, used where a reader takes a pointer and a length or where two files are
// compared byte for byte.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::string text = ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// exitCode stays -1 until RunShell has returned a status.
struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and error
};

// Runs the installed tool as a shell user would.
RunResult RunImport(const std::vector<std::string>& args, const fs::path& logFolder) {
  // Each argument is quoted on its own so paths with spaces reach the tool whole; ToolPath and
  // Quote come from the tool runner support.
  std::string command = Quote(ToolPath("ketra3d-import"));
  for (const auto& arg : args) command += " " + Quote(arg);
  // Both streams go to one log file in the test's folder (the "2>&1" follows the "> file"
  // redirect), and the file is read back so tests can search the tool's messages.
  fs::path log = logFolder / "tool_output.txt";
  command += " > " + Quote(log.string()) + " 2>&1";
  RunResult result;
  result.exitCode = RunShell(command);
  result.output = ReadText(log);
  return result;
}

// EXPECT rather than ASSERT: a read failure is recorded but the partly filled file is still
// returned, and the callers' size ASSERTs then stop the test.
EmdFile LoadEmd(const fs::path& path) {
  EmdFile file;
  std::string error;
  EXPECT_TRUE(ReadEmdFile(path.c_str(), file, error)) << path << ": " << error;
  return file;
}

// Components are compared one by one with a tolerance of 1e-4, which absorbs float error from the
// tool's axis conversion and key sampling.
void ExpectNear(const Float3& actual, const Float3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Takes the first three entries of a row; for a rotation matrix rows 0 to 2 are where the x, y and
// z axes end up, and row 3 holds the translation (see the root check near the end of
// MeshOutsideTheSkeletonStaysPut).
Float3 Row(const Float4x4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// Every face's corners, in order, with their normals.
template <typename Visit>
void ForEachFace(const EmdObject& object, Visit visit) {
  // Corner k of face f sits at slot f * 3 + k in both index arrays: vertexIndices picks the
  // vertex, normalIndices picks which of that vertex's normals the corner uses.
  for (const auto& group : object.faceGroups)
    for (size_t f = 0; f < group.FaceCount(); ++f) {
      Float3 p[3], n[3];
      for (int k = 0; k < 3; ++k) {
        const EmdVertex& vertex = object.vertices[size_t(group.vertexIndices[f * 3 + size_t(k)])];
        p[k] = vertex.position;
        n[k] = vertex.normals[size_t(group.normalIndices[f * 3 + size_t(k)])].normal;
      }
      visit(p, n);
    }
}

// ---------------------------------------------------------------------------
// The skinned glTF: two bones, a locator on the tip, one animation.

class SkinnedImport : public ::testing::Test {
 protected:
  // The import runs once for the whole suite and every SkinnedImport test reads the same output; a
  // failed run is reported by WritesModelClipAndGraph through its exit code and log.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    run_ = new RunResult(RunImport({kData + "two_bones.gltf", (dir_->path / "out").string()}, dir_->path));
  }
  // run_ goes first, then dir_, whose TempFolder owns the output folder.
  static void TearDownTestSuite() {
    delete run_;
    delete dir_;
  }
  // Every file the tool writes lands in the "out" subfolder given on the command line.
  static fs::path Out(const std::string& name) { return dir_->path / "out" / name; }
  static TempDir* dir_;
  static RunResult* run_;
};
// Definitions of the static pointers, needed because they are declared without inline.
TempDir* SkinnedImport::dir_ = nullptr;
RunResult* SkinnedImport::run_ = nullptr;

// The tool should write three files: the model, one clip named after the model and the clip
// ("Bend"), and the animation graph.
TEST_F(SkinnedImport, WritesModelClipAndGraph) {
  ASSERT_EQ(run_->exitCode, 0) << run_->output;
  EXPECT_TRUE(fs::exists(Out("two_bones.EMD")));
  EXPECT_TRUE(fs::exists(Out("two_bones_Bend.ESA")));
  EXPECT_TRUE(fs::exists(Out("two_bones.eap")));
}

// Parents come before children: root_bone is index 0 with parent -1 and tip_bone points back at 0;
// the locator is attached to bone 1 at (0, 1.5, 0) in model space.
TEST_F(SkinnedImport, SkeletonParentsFirstWithBindPosesAndLocator) {
  EmdFile emd = LoadEmd(Out("two_bones.EMD"));
  EXPECT_EQ(emd.version, kEmdVersion0306);
  ASSERT_EQ(emd.bones.size(), 2u);
  EXPECT_EQ(emd.bones[0].name, "root_bone");
  EXPECT_EQ(emd.bones[0].parent, -1);
  EXPECT_EQ(emd.bones[1].name, "tip_bone");
  EXPECT_EQ(emd.bones[1].parent, 0);
  ExpectNear(emd.bones[1].position, {0, 1, 0}, "tip bind position");
  ASSERT_EQ(emd.locators.size(), 1u);
  EXPECT_EQ(emd.locators[0].name, "tip_locator");
  EXPECT_EQ(emd.locators[0].bone, 1);
  ExpectNear(emd.locators[0].position, {0, 1.5f, 0}, "locator position");
}

// Six vertices in four faces: the two at y = 1 are shared between the bones and carry two
// influences of 0.5 each, so exactly 2 vertices are blended; with one normal per vertex the GPU
// count equals the vertex count.
TEST_F(SkinnedImport, SharedVerticesJoinedWithBlendedWeights) {
  EmdFile emd = LoadEmd(Out("two_bones.EMD"));
  ASSERT_EQ(emd.objects.size(), 1u);
  const EmdObject& strip = emd.objects[0];
  EXPECT_EQ(strip.vertices.size(), 6u);
  EXPECT_EQ(CountGpuVertices(strip), 6u);
  ASSERT_EQ(strip.faceGroups.size(), 1u);
  EXPECT_EQ(strip.faceGroups[0].FaceCount(), 4u);
  int blended = 0;
  for (const EmdVertex& vertex : strip.vertices) {
    float sum = 0;
    for (const auto& influence : vertex.influences) sum += influence.weight;
    EXPECT_NEAR(sum, 1.f, 1e-5f);
    if (vertex.influences.size() == 2) {
      ++blended;
      EXPECT_NEAR(vertex.position.y, 1.f, 1e-5f);
      EXPECT_NEAR(vertex.influences[0].weight, 0.5f, 1e-5f);
      EXPECT_NE(vertex.influences[0].bone, vertex.influences[1].bone);
    }
  }
  EXPECT_EQ(blended, 2);
}

// glTF's front (+Z, counter-clockwise) becomes -Z, clockwise seen from the
// front: the plain cross product of each face points along its normal.
TEST_F(SkinnedImport, FrontFacesMirroredIntoOurAxes) {
  // Every face of the strip must have the normal (0, 0, -1) and a cross product of its first two
  // edges that agrees with it.
  EmdFile emd = LoadEmd(Out("two_bones.EMD"));
  ASSERT_EQ(emd.objects.size(), 1u);
  int faces = 0;
  ForEachFace(emd.objects[0], [&](const Float3* p, const Float3* n) {
    ++faces;
    ExpectNear(n[0], {0, 0, -1}, "normal");
    Float3 cross = Cross(p[1] - p[0], p[2] - p[0]);
    EXPECT_GT(Dot(cross, n[0]), 0.f) << "face " << faces << " is wound the wrong way";
  });
  EXPECT_EQ(faces, 4);
}

// 30 steps of 33 ms give 31 keys at 0, 33, ..., 990, with key 30 holding the end pose and key 15
// (495 ms) the half-way pose.
TEST_F(SkinnedImport, ClipSampledEvenlyInModelSpace) {
  EsaData esa;
  std::vector<uint8_t> bytes = ReadBytes(Out("two_bones_Bend.ESA"));
  std::string error;
  ASSERT_TRUE(ReadEsa(bytes.data(), bytes.size(), esa, &error)) << error;
  // 1 s in steps of 33 ms: 30 steps, stretched so the last key is the end pose.
  EXPECT_EQ(esa.keyStepMs, 33);
  EXPECT_EQ(esa.lengthMs, 990);
  ASSERT_EQ(esa.bones.size(), 2u);
  EXPECT_STREQ(esa.bones[0].name, "root_bone");
  EXPECT_STREQ(esa.bones[1].name, "tip_bone");
  for (const EsaBone& bone : esa.bones) {
    ASSERT_EQ(bone.positions.size(), 31u);
    ASSERT_EQ(bone.rotations.size(), 31u);
    for (size_t k = 0; k < 31; ++k) {
      EXPECT_EQ(bone.positions[k].time, int(k) * 33);
      EXPECT_EQ(bone.rotations[k].time, int(k) * 33);
    }
  }
  // End pose: the root slid 1 toward glTF's +Z (our -Z), the tip turned 90
  // degrees about Z, so its x axis points up.
  ExpectNear(esa.bones[0].positions[30].position, {0, 0, -1}, "root at the end");
  ExpectNear(esa.bones[1].positions[30].position, {0, 1, -1}, "tip at the end");
  // Row 0 of the rotation is the tip's x axis: after 90 degrees about Z it becomes (0, 1, 0) and
  // the y axis becomes (-1, 0, 0).
  Float4x4 tip = MatrixRotationQuaternion(esa.bones[1].rotations[30].rotation);
  ExpectNear(Row(tip, 0), {0, 1, 0}, "tip x axis at the end");
  ExpectNear(Row(tip, 1), {-1, 0, 0}, "tip y axis at the end");
  // Half way: 45 degrees.
  Float4x4 half = MatrixRotationQuaternion(esa.bones[1].rotations[15].rotation);
  // s = sqrt(0.5) is both cos and sin of 45 degrees, so the half-way x axis is (0.707, 0.707, 0).
  float s = std::sqrt(0.5f);
  ExpectNear(Row(half, 0), {s, s, 0}, "tip x axis half way");
  ExpectNear(esa.bones[0].positions[15].position, {0, 0, -0.5f}, "root half way");
}

// The player's sum: inverse bind x sampled puts the strip's top corner where
// the glTF animation puts it (mirrored into our axes).
TEST_F(SkinnedImport, SkinnedVertexFollowsTheClip) {
  // With row vectors a point is taken through the inverse bind matrix into the bone's frame and
  // then through the sampled pose: the tip binds at (0, 1, 0), so a corner at (0.1, 2, 0) is (0.1,
  // 1, 0) in the bone, turns to (-1, 0.1, 0), and moves with the tip to (0, 1, -1), giving (-1,
  // 1.1, -1).
  EmdFile emd = LoadEmd(Out("two_bones.EMD"));
  std::vector<uint8_t> bytes = ReadBytes(Out("two_bones_Bend.ESA"));
  EsaSequence sequence;
  // The sequence is loaded from memory; the name and folder arguments play no part in the sampling
  // checked here.
  ASSERT_TRUE(sequence.Load("two_bones_Bend.ESA", "", bytes.data(), bytes.size()));
  ASSERT_EQ(emd.bones.size(), 2u);
  Float4x4 inverseBind;
  ASSERT_TRUE(MatrixInverse(EmdBindMatrix(emd.bones[1].rotation, emd.bones[1].position), inverseBind));
  Float4x4 skin = MatrixMultiply(inverseBind, sequence.SampleBone(990.f, 1));
  const EmdVertex* top = nullptr;
  for (const EmdVertex& vertex : emd.objects.at(0).vertices)
    if (vertex.position.y > 1.9f && vertex.position.x > 0) top = &vertex;
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->influences.size(), 1u);
  EXPECT_EQ(top->influences[0].bone, 1);
  ExpectNear(TransformCoord(top->position, skin), {-1, 1.1f, -1}, "top corner at the end");
  // At the start the skin is the identity.
  Float4x4 start = MatrixMultiply(inverseBind, sequence.SampleBone(0.f, 1));
  // At 0 ms the sampled pose equals the bind pose, so the inverse bind times the sample leaves the
  // corner where it was.
  ExpectNear(TransformCoord(top->position, start), top->position, "top corner at the start");
}

// One node named after the clip, looped, playing sequence 0 and used as the start node; the
// sequence's folder defaults to "Data\\Anim\\".
TEST_F(SkinnedImport, StarterGraphLoopsTheClip) {
  std::vector<uint8_t> bytes = ReadBytes(Out("two_bones.eap"));
  AnimGraph graph;
  std::string error;
  ASSERT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), graph, &error)) << error;
  ASSERT_EQ(graph.nodes.size(), 1u);
  EXPECT_STREQ(graph.nodes[0].name, "Bend");
  EXPECT_TRUE(graph.nodes[0].looped);
  EXPECT_EQ(graph.nodes[0].sequence, 0);
  EXPECT_STREQ(graph.startNode, "Bend");
  ASSERT_EQ(graph.sequences.size(), 1u);
  EXPECT_STREQ(graph.sequences[0].name, "two_bones_Bend.ESA");
  EXPECT_STREQ(graph.sequences[0].path, "Data\\Anim\\");
}

// A mesh beside the skeleton, in no bone, gets a bone of its own that never
// moves, so the clip (which slides the root) leaves it where it is.
TEST(SkinnedImportStatic, MeshOutsideTheSkeletonStaysPut) {
  // The static mesh's bone is appended after the skeleton as index 2 with no parent, and the clip
  // has three tracks, so that bone has one as well.
  TempDir dir;
  RunResult run = RunImport({kData + "skinned_and_static.gltf", (dir.path / "out").string()}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EmdFile emd = LoadEmd(dir.path / "out/skinned_and_static.EMD");
  ASSERT_EQ(emd.bones.size(), 3u);
  EXPECT_EQ(emd.bones[2].name, "static");
  EXPECT_EQ(emd.bones[2].parent, -1);
  std::vector<uint8_t> bytes = ReadBytes(dir.path / "out/skinned_and_static_Bend.ESA");
  EsaSequence clip;
  ASSERT_TRUE(clip.Load("clip", "", bytes.data(), bytes.size()));
  ASSERT_EQ(clip.TrackCount(), 3);
  const EmdObject* ground = nullptr;
  for (const EmdObject& object : emd.objects)
    if (object.name == "ground") ground = &object;
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->vertices.size(), 4u);
  for (const EmdVertex& vertex : ground->vertices) {
    ASSERT_EQ(vertex.influences.size(), 1u);
    EXPECT_EQ(vertex.influences[0].bone, 2);
    EXPECT_NEAR(vertex.position.y, -1.f, 1e-5f);
    EXPECT_LT(vertex.position.z, -0.9f) << "glTF z 1..3 is our -3..-1";
    Float4x4 inverseBind;
    ASSERT_TRUE(MatrixInverse(EmdBindMatrix(emd.bones[2].rotation, emd.bones[2].position), inverseBind));
    // Time 990 ms is the last key, where the root has moved; sampling track 2 there must still
    // leave each ground corner in place.
    Float4x4 skin = MatrixMultiply(inverseBind, clip.SampleBone(990.f, 2));
    ExpectNear(TransformCoord(vertex.position, skin), vertex.position, "ground corner at the end");
  }
  // The skinned strip still follows its bones.
  Float4x4 root = clip.SampleBone(990.f, 0);
  ExpectNear({root.m[3][0], root.m[3][1], root.m[3][2]}, {0, 0, -1}, "root at the end");
}

// A corner weighted to six bones keeps its four strongest, rescaled to sum 1.
TEST(SkinnedImportWeights, FourStrongestInfluencesKept) {
  // The corner's six weights total 1; the four kept (0.32, 0.2, 0.18, 0.15) sum to 0.85, so each
  // is divided by 0.85, making 0.32 about 0.376.
  TempDir dir;
  RunResult run = RunImport({kData + "many_weights.gltf", (dir.path / "out").string()}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EmdFile emd = LoadEmd(dir.path / "out/many_weights.EMD");
  ASSERT_EQ(emd.bones.size(), 6u);
  for (size_t b = 0; b < 6; ++b) EXPECT_EQ(emd.bones[b].name, "bone" + std::to_string(b));
  ASSERT_EQ(emd.objects.size(), 1u);
  const EmdVertex* corner = nullptr;
  for (const EmdVertex& vertex : emd.objects[0].vertices)
    if (vertex.position.x == 0 && vertex.position.y == 0) corner = &vertex;
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(corner->influences.size(), 4u);
  // Weights 0.1, 0.2, 0.05, 0.15, 0.32, 0.18 on bones 0..5: bones 0 and 2 go.
  const int bones[4] = {4, 1, 5, 3};
  const float weights[4] = {0.32f, 0.2f, 0.18f, 0.15f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corner->influences[size_t(i)].bone, bones[i]);
    EXPECT_NEAR(corner->influences[size_t(i)].weight, weights[i] / 0.85f, 1e-5f);
  }
}

// The key step and the graph's sequence folder come from the command line.
TEST(SkinnedImportOptions, KeyStepAndAnimationFolder) {
  // With a 100 ms step the one-second clip divides evenly: 10 steps, 11 keys and a length of
  // exactly 1000 ms.
  TempDir dir;
  RunResult run = RunImport({"--key-step", "100", "--anim-folder", "Data\\Birds\\", kData + "two_bones.gltf",
                             (dir.path / "out").string()},
                            dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EsaData esa;
  std::vector<uint8_t> bytes = ReadBytes(dir.path / "out/two_bones_Bend.ESA");
  ASSERT_TRUE(ReadEsa(bytes.data(), bytes.size(), esa, nullptr));
  EXPECT_EQ(esa.keyStepMs, 100);
  EXPECT_EQ(esa.lengthMs, 1000);
  ASSERT_EQ(esa.bones.size(), 2u);
  EXPECT_EQ(esa.bones[1].rotations.size(), 11u);
  bytes = ReadBytes(dir.path / "out/two_bones.eap");
  AnimGraph graph;
  ASSERT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), graph, nullptr));
  ASSERT_EQ(graph.sequences.size(), 1u);
  EXPECT_STREQ(graph.sequences[0].path, "Data\\Birds\\");
}

// ---------------------------------------------------------------------------
// A static model with an empty and an animated camera.

TEST(LocatorCameraImport, EmptyBecomesLocatorAndCameraBecomesKeyFile) {
  // The empty becomes a locator with bone -1 because the model has no skeleton, and no graph is
  // written; the animated camera becomes a key file named after the model and its animation.
  TempDir dir;
  RunResult run = RunImport({kData + "locator_camera.gltf", (dir.path / "out").string()}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EmdFile emd = LoadEmd(dir.path / "out/locator_camera.EMD");
  EXPECT_TRUE(emd.bones.empty());
  ASSERT_EQ(emd.locators.size(), 1u);
  EXPECT_EQ(emd.locators[0].name, "spawn_point");
  EXPECT_EQ(emd.locators[0].bone, -1);
  ExpectNear(emd.locators[0].position, {1, 2, -3}, "locator position");
  // Turned 90 degrees about glTF's Y: its forward (+Z here) points along -X.
  Float4x4 matrix = EmdBindMatrix(emd.locators[0].rotation, emd.locators[0].position);
  // Row 2 of the bind matrix is the locator's forward axis and row 1 its up axis.
  ExpectNear(Row(matrix, 2), {-1, 0, 0}, "locator forward");
  ExpectNear(Row(matrix, 1), {0, 1, 0}, "locator up");

  EXPECT_FALSE(fs::exists(dir.path / "out/locator_camera.eap")) << "no skeleton, no graph";
  std::vector<uint8_t> bytes = ReadBytes(dir.path / "out/locator_camera_flyby.ecm");
  CameraKeys keys;
  std::string error;
  ASSERT_TRUE(ReadCameraKeys(bytes.data(), bytes.size(), keys, error)) << error;
  // 2 s in 33 ms steps: 61 steps, 62 keys.
  ASSERT_EQ(keys.keys.size(), 62u);
  EXPECT_EQ(keys.durationMs, 61 * 33);
  EXPECT_EQ(keys.keys.back().timeMs, 61 * 33);
  const CameraKey& first = keys.keys.front();
  const CameraKey& last = keys.keys.back();
  ExpectNear({first.x, first.y, first.z}, {0, 1, -10}, "camera start");
  ExpectNear({last.x, last.y, last.z}, {0, 1, 0}, "camera end");
  // A glTF camera looks along its -Z: here along +Z, toward the model.
  Float3 view = RotateVector(Quaternion{first.qx, first.qy, first.qz, first.qw}, {0, 0, 1});
  ExpectNear(view, {0, 0, 1}, "camera view direction");
  // The expected value widens a vertical field of view of 0.8 radians by an aspect of 1.5: 2 *
  // atan(1.5 * tan(0.4)) is about 1.13 radians.
  EXPECT_NEAR(first.fov, 2.f * std::atan(1.5f * std::tan(0.4f)), 1e-3f) << "horizontal field of view";
}

// A picture inside the glTF is written out beside the model under a name
// of its own; glTF texture coordinates (origin top-left, as ours) pass
// unchanged; a mirrored-repeat sampler mirrors.
TEST(EmbeddedTextureImport, PictureWrittenOutAndCoordinatesKept) {
  TempDir dir;
  RunResult run = RunImport({kData + "embedded_texture.gltf", (dir.path / "out").string()}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EmdFile emd = LoadEmd(dir.path / "out/embedded_texture.EMD");
  ASSERT_EQ(emd.materials.size(), 1u);
  ASSERT_EQ(emd.materials[0].textures.size(), 1u);
  const std::string name = emd.materials[0].textures[0];
  // rfind with a start of 0 checks only the prefix: the written name begins with the model's name
  // and an underscore.
  EXPECT_EQ(name.rfind("embedded_texture_", 0), 0u) << name;
  EXPECT_EQ(fs::path(name).extension(), ".png");
  EXPECT_EQ(ReadBytes(dir.path / "out" / name), ReadBytes(kData + "cube.png"));
  EXPECT_EQ(emd.materials[0].wrapU, 0);
  EXPECT_EQ(emd.materials[0].wrapV, 1);
  ASSERT_EQ(emd.objects.size(), 1u);
  int checked = 0;
  for (const EmdVertex& vertex : emd.objects[0].vertices) {
    ASSERT_EQ(vertex.channels.size(), 1u);
    // Each vertex has one texture channel; its first coordinate is checked at the corner (0, 0)
    // and at the vertex with y = 1, and exactly one of each must be found.
    EmdTexCoord uv = vertex.channels[0].at(0);
    if (vertex.position.x == 0 && vertex.position.y == 0) {
      EXPECT_NEAR(uv.u, 0.f, 1e-6f);
      EXPECT_NEAR(uv.v, 1.f, 1e-6f);
      ++checked;
    }
    if (vertex.position.y == 1) {
      EXPECT_NEAR(uv.u, 0.f, 1e-6f);
      EXPECT_NEAR(uv.v, 0.f, 1e-6f);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2);
}

// ---------------------------------------------------------------------------
// The textured OBJ cube.

TEST(ObjImport, CubeCornersSplitByNormalAndTextureCopied) {
  // The OBJ material keeps its texture name and the picture is copied unchanged into the output
  // folder.
  TempDir dir;
  RunResult run = RunImport({kData + "cube.obj", (dir.path / "out").string()}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EmdFile emd = LoadEmd(dir.path / "out/cube.EMD");
  ASSERT_EQ(emd.materials.size(), 1u);
  EXPECT_EQ(emd.materials[0].textures, std::vector<std::string>{"cube.png"});
  EXPECT_EQ(emd.materials[0].wrapU, 1);
  EXPECT_EQ(emd.materials[0].wrapV, 1);
  EXPECT_EQ(ReadBytes(dir.path / "out/cube.png"), ReadBytes(kData + "cube.png"));
  ASSERT_EQ(emd.objects.size(), 1u);
  const EmdObject& cube = emd.objects[0];
  // 8 corners, each met by three faces with their own normals: 24 GPU vertices.
  EXPECT_EQ(cube.vertices.size(), 8u);
  // 8 corners each met by three faces with different normals: every vertex stores 3 normals,
  // giving 8 * 3 = 24 GPU vertices, and the 6 sides make 12 triangles.
  EXPECT_EQ(CountGpuVertices(cube), 24u);
  for (const EmdVertex& vertex : cube.vertices) EXPECT_EQ(vertex.normals.size(), 3u);
  int faces = 0;
  ForEachFace(cube, [&](const Float3* p, const Float3* n) {
    ++faces;
    // The cube is centred on the origin, so a face's centre points outward; both the winding cross
    // product and the normal must agree with it.
    Float3 centre = {(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3};
    Float3 cross = Cross(p[1] - p[0], p[2] - p[0]);
    EXPECT_GT(Dot(cross, centre), 0.f) << "face " << faces << " is wound inwards";
    EXPECT_GT(Dot(n[0], centre), 0.f) << "face " << faces << " normal points inwards";
  });
  EXPECT_EQ(faces, 12);
  // The OBJ's front face (+Z, texture origin bottom-left) is our back face
  // (-Z) with the texture origin top-left: its lower-left corner samples (0, 1).
  bool found = false;
  // Searches every corner slot of the first face group for the corner (-, -, -) used with a normal
  // along -Z.
  const EmdFaceGroup& group = cube.faceGroups.at(0);
  for (size_t i = 0; i < group.vertexIndices.size(); ++i) {
    const EmdVertex& vertex = cube.vertices[size_t(group.vertexIndices[i])];
    Float3 normal = vertex.normals[size_t(group.normalIndices[i])].normal;
    if (vertex.position.x < 0 && vertex.position.y < 0 && vertex.position.z < 0 && normal.z < -0.5f) {
      EmdTexCoord uv = vertex.channels.at(0)[size_t(group.texCoordIndices.at(0)[i])];
      EXPECT_NEAR(uv.u, 0.f, 1e-6f);
      EXPECT_NEAR(uv.v, 1.f, 1e-6f);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

// Only textures inside the model's own folder are copied; the material still
// names the others (the saver looks for them in its texture folder).
TEST(ObjImport, TexturesOutsideTheModelFolderAreNotCopied) {
  // The layout puts secret.png in the temporary root and inner.png under model/maps;
  // "../secret.png" resolves outside model/ while "maps/../maps/inner.png" resolves back inside
  // it.
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> mapPath;  // the map_Kd path, given the temp folder
    bool copied;
  };
  const Case cases[] = {
      {"parent folder", [](const fs::path&) { return std::string("../secret.png"); }, false},
      {"absolute path", [](const fs::path& root) { return (root / "secret.png").string(); }, false},
      {"sub-folder", [](const fs::path&) { return std::string("maps/inner.png"); }, true},
      {"climbing back in", [](const fs::path&) { return std::string("maps/../maps/inner.png"); }, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    fs::create_directories(dir.path / "model/maps");
    fs::copy_file(kData + "cube.png", dir.path / "secret.png");
    fs::copy_file(kData + "cube.png", dir.path / "model/maps/inner.png");
    // The OBJ is copied as is and its material file is rewritten, so only the map_Kd path changes
    // between cases.
    std::string obj = ReadText(kData + "cube.obj");
    std::ofstream(dir.path / "model/cube.obj") << obj;
    std::ofstream(dir.path / "model/cube.mtl") << "newmtl painted\nmap_Kd " << test.mapPath(dir.path) << "\n";
    RunResult run = RunImport({(dir.path / "model/cube.obj").string(), (dir.path / "out").string()}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Copies land directly in the output folder under the last part of the path, so
    // "maps/inner.png" is expected as out/inner.png.
    std::string fileName = fs::path(test.mapPath(dir.path)).filename().string();
    EXPECT_EQ(fs::exists(dir.path / "out" / fileName), test.copied) << run.output;
    if (!test.copied) {
      EXPECT_NE(run.output.find("outside the model's folder"), std::string::npos) << run.output;
    }
    EmdFile emd = LoadEmd(dir.path / "out/cube.EMD");
    ASSERT_EQ(emd.materials.size(), 1u);
    // Whether or not the picture was copied, the material names only the file name.
    EXPECT_EQ(emd.materials[0].textures, std::vector<std::string>{fileName});
  }
}

// ---------------------------------------------------------------------------
// Errors: the message names the file and the fault, the exit code is not 0.

TEST(ImportErrors, NameTheFileAndFail) {
  // Exit code 1 is expected for file and folder faults and 2 for command-line faults, and each
  // listed part must appear in the tool's output.
  struct Case {
    const char* name;
    std::function<std::vector<std::string>(const fs::path&)> setUp;  // the arguments
    int exitCode;
    std::vector<std::string> messageParts;
  };
  const Case cases[] = {
      {"missing model", [](const fs::path& root) { return std::vector<std::string>{(root / "nothing.gltf").string(), (root / "out").string()}; },
       1, {"nothing.gltf", "no such file"}},
      {"broken model", [](const fs::path& root) { return std::vector<std::string>{kData + "broken.gltf", (root / "out").string()}; },
       1, {"broken.gltf"}},
      {"output folder below a file",
       [](const fs::path& root) {
         // A plain file named blocker makes blocker/out impossible to create as a folder.
         std::ofstream(root / "blocker") << "x";
         return std::vector<std::string>{kData + "cube.obj", (root / "blocker/out").string()};
       },
       1, {"blocker", "cannot create the folder"}},
      {"model file name taken by a folder",
       [](const fs::path& root) {
         // A folder already named cube.EMD makes writing the model file fail.
         fs::create_directories(root / "out/cube.EMD");
         return std::vector<std::string>{kData + "cube.obj", (root / "out").string()};
       },
       1, {"cube.EMD", "cannot write"}},
      {"no output folder", [](const fs::path&) { return std::vector<std::string>{kData + "cube.obj"}; }, 2, {"usage"}},
      {"bad key step", [](const fs::path& root) { return std::vector<std::string>{"--key-step", "0", kData + "cube.obj", (root / "out").string()}; },
       2, {"--key-step"}},
  };
  // Each case gets its own TempDir, so the files one setUp creates never reach another case.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    RunResult run = RunImport(test.setUp(dir.path), dir.path);
    EXPECT_EQ(run.exitCode, test.exitCode) << run.output;
    for (const std::string& part : test.messageParts) EXPECT_NE(run.output.find(part), std::string::npos) << run.output;
  }
}

// A big OBJ (a 300 x 300 grid, over 4 MiB): progress lines, and the object
// split so that no part needs more than 65535 GPU vertices.
TEST(BigImport, SplitAtTheIndexLimitWithProgress) {
  // 301 x 301 = 90601 distinct positions exceed 65535, so the object cannot stay in one part; each
  // cell is written as a four-corner face.
  TempDir dir;
  const int n = 300;
  {
    std::ofstream obj(dir.path / "grid.obj");
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) obj << "v " << i << " 0 " << j << "\nvt " << float(i) / n << " " << float(j) / n << "\n";
    obj << "vn 0 1 0\n";
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // OBJ indices start at 1, and position and texture coordinate share an index; for i = 0, j
        // = 0 this gives a = 1, b = 2, c = 302, d = 303.
        int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
        obj << "f " << a << "/" << a << "/1 " << c << "/" << c << "/1 " << d << "/" << d << "/1 " << b << "/" << b << "/1\n";
      }
  }
  // 4u << 20 is 4 MiB, the file size the test name gives for a big import with progress lines.
  ASSERT_GE(fs::file_size(dir.path / "grid.obj"), 4u << 20);
  RunResult run = RunImport({(dir.path / "grid.obj").string(), (dir.path / "out").string()}, dir.path);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("ketra3d-import: mesh 1/1"), std::string::npos) << run.output;
  EmdFile emd = LoadEmd(dir.path / "out/grid.EMD");
  ASSERT_EQ(emd.objects.size(), 2u);
  size_t faces = 0, gpu = 0;
  for (const EmdObject& part : emd.objects) {
    EXPECT_LE(CountGpuVertices(part), 65535u) << part.name;
    gpu += CountGpuVertices(part);
    for (const auto& group : part.faceGroups) faces += group.FaceCount();
  }
  // Every quad becomes two triangles, 2 * 300 * 300 = 180000 faces across both parts, and every
  // grid position is used at least once on the GPU.
  EXPECT_EQ(faces, size_t(2 * n * n));
  EXPECT_GE(gpu, size_t((n + 1) * (n + 1)));
}

// ---------------------------------------------------------------------------
// The builder in process.

BuildCorner Corner(float x, float y, float u) {
  // A corner in the z = 0 plane facing -Z, with texture channel 0 set to (u, 0); the other fields
  // keep their defaults.
  BuildCorner corner;
  corner.position = {x, y, 0};
  corner.normal = {0, 0, -1};
  corner.uv[0] = {u, 0};
  return corner;
}

// Quads are spaced 2 apart so no corner coincides with another quad's; within a quad the triangles
// a, b, c and a, c, d share a and c, so de-duplication leaves 4 corners each, and 300 * 120 quads
// give 144000.
TEST(ModelBuilder, ObjectsOverTheIndexLimitAreSplit) {
  // 300 x 120 separate quads (4 corners each, nothing shared): 144000 GPU vertices.
  BuildModel model;
  model.materials.resize(2);
  BuildObject object;
  object.name = "grid";
  object.groups.resize(2);
  object.groups[1].material = 1;
  size_t faces = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) {
      // Quads alternate between the two groups in a checkerboard, so both materials appear
      // throughout the object.
      auto& corners = object.groups[size_t((x + y) % 2)].corners;
      float fx = float(x) * 2, fy = float(y) * 2;
      BuildCorner a = Corner(fx, fy, 0), b = Corner(fx, fy + 1, 0), c = Corner(fx + 1, fy + 1, 1), d = Corner(fx + 1, fy, 1);
      for (const BuildCorner& corner : {a, b, c, a, c, d}) corners.push_back(corner);
      faces += 2;
    }
  model.objects.push_back(object);
  EmdFile emd;
  std::string error;
  ASSERT_TRUE(BuildEmd(model, emd, error)) << error;
  // 144000 GPU vertices need three parts of at most 65535 each; the first keeps the object's name
  // and the others get _2 and _3.
  ASSERT_EQ(emd.objects.size(), 3u);
  EXPECT_EQ(emd.objects[0].name, "grid");
  EXPECT_EQ(emd.objects[1].name, "grid_2");
  EXPECT_EQ(emd.objects[2].name, "grid_3");
  size_t totalFaces = 0, totalGpu = 0;
  for (const EmdObject& part : emd.objects) {
    size_t gpu = CountGpuVertices(part);
    EXPECT_LE(gpu, 65535u) << part.name;
    totalGpu += gpu;
    for (const auto& group : part.faceGroups) totalFaces += group.FaceCount();
  }
  EXPECT_EQ(totalFaces, faces);
  // Only corners shared by triangles on both sides of a cut are stored twice.
  EXPECT_GE(totalGpu, 144000u);
  // Two cuts, each splitting at most one quad's shared corners a and c between parts, add at most
  // 2 * 2 stored corners.
  EXPECT_LE(totalGpu, 144000u + 2 * 2);
  // The written file keeps every part.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteEmd(emd, bytes, error)) << error;
  EmdFile back;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.objects.size(), 3u);
}

// Ten textures and a 200-character bone name go in; after writing and parsing back, only the first
// eight textures (map0 to map7) and the first 127 characters of the name are expected.
TEST(ModelBuilder, FormatLimitsAreApplied) {
  BuildModel model;
  EmdMaterial material;
  for (int i = 0; i < 10; ++i) material.textures.push_back("map" + std::to_string(i) + ".png");
  model.materials.push_back(material);
  EmdBone bone;
  bone.name = std::string(200, 'b');
  model.bones.push_back(bone);
  BuildObject object;
  object.name = "tri";
  // The group is written as {material, corners}: one triangle using material 0.
  object.groups.push_back({0, {Corner(0, 0, 0), Corner(0, 1, 0), Corner(1, 1, 0)}});
  model.objects.push_back(object);
  EmdFile emd;
  std::string error;
  ASSERT_TRUE(BuildEmd(model, emd, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteEmd(emd, bytes, error)) << error;
  EmdFile back;
  ASSERT_TRUE(ParseEmd(bytes.data(), bytes.size(), back, error)) << error;
  ASSERT_EQ(back.materials.size(), 1u);
  EXPECT_EQ(back.materials[0].textures.size(), 8u);
  EXPECT_EQ(back.materials[0].textures[7], "map7.png");
  ASSERT_EQ(back.bones.size(), 1u);
  EXPECT_EQ(back.bones[0].name, std::string(127, 'b'));
}

// Material 3 does not exist in a model with no materials, so the build must fail and name it.
TEST(ModelBuilder, BadIndicesAreRefused) {
  BuildModel model;
  BuildObject object;
  object.name = "tri";
  object.groups.push_back({3, {Corner(0, 0, 0), Corner(0, 1, 0), Corner(1, 1, 0)}});
  model.objects.push_back(object);
  EmdFile emd;
  std::string error;
  EXPECT_FALSE(BuildEmd(model, emd, error));
  EXPECT_NE(error.find("material 3"), std::string::npos) << error;
  model.objects[0].groups[0].material = -1;
  // influenceCount makes influences[0] count; a full weight on bone 2 in a model with no bones
  // must fail with a message naming bone 2.
  model.objects[0].groups[0].corners[1].influenceCount = 1;
  model.objects[0].groups[0].corners[1].influences[0] = {2, 1.f};
  EXPECT_FALSE(BuildEmd(model, emd, error));
  EXPECT_NE(error.find("bone 2"), std::string::npos) << error;
}

// Leading ".." parts are dropped, separators, "|" and spaces become "_", a name left empty or ".."
// takes the fallback, and 100 characters are cut to 48.
TEST(ModelBuilder, SafeFileNames) {
  struct Case {
    std::string name, expected;
  };
  const Case cases[] = {
      {"Walk", "Walk"},
      {"run-fast_2", "run-fast_2"},
      {"../../etc/passwd", "etc_passwd"},
      {"a\\b/c", "a_b_c"},
      {"..", "fallback"},
      {"", "fallback"},
      {"Armature|Take 001", "Armature_Take_001"},
      {std::string(100, 'x'), std::string(48, 'x')},
  };
  for (const Case& test : cases) EXPECT_EQ(SafeFileName(test.name, "fallback"), test.expected) << test.name;
}

// "walk" clashes with "Walk" once case is ignored and becomes "walk_2", "../x" is cleaned to "x",
// and the empty name falls back to "anim4", the fourth animation.
TEST(ModelBuilder, AnimationFileNamesAreUniqueIgnoringCase) {
  BuildModel model;
  for (const char* name : {"Walk", "walk", "../x", ""}) model.animations.push_back({name, {}});
  EXPECT_EQ(AnimationFileNames(model), (std::vector<std::string>{"Walk", "walk_2", "x", "anim4"}));
}

}  // namespace
