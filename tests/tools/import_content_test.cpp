// The demo models generator, run into a temporary folder: every model parses,
// faces are wound along their normals, the scene stays within the software
// renderer's budget, the bird's clips and graph fit its skeleton; and the
// bird written as glTF (bird_gltf.cpp) comes back through ketra3d-import with
// the same skeleton, mesh and poses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "base/vector_math.h"
#include "bird_gltf.h"
#include "model/anim_controller.h"
#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "model/emd_data.h"
#include "tools/import/model_builder.h"

namespace fs = std::filesystem;

namespace {

// A missing or unreadable file gives an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Uses EXPECT rather than ASSERT: a failed read is recorded, and the caller goes on with whatever
// was filled in.
EmdFile LoadEmd(const fs::path& path) {
  EmdFile file;
  std::string error;
  EXPECT_TRUE(ReadEmdFile(path.c_str(), file, error)) << path << ": " << error;
  return file;
}

EsaData LoadEsa(const fs::path& path) {
  EsaData data;
  std::vector<uint8_t> bytes = ReadBytes(path);
  std::string error;
  EXPECT_TRUE(ReadEsa(bytes.data(), bytes.size(), data, &error)) << path << ": " << error;
  return data;
}

AnimGraph LoadGraph(const fs::path& path) {
  AnimGraph graph;
  std::vector<uint8_t> bytes = ReadBytes(path);
  std::string error;
  EXPECT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), graph, &error)) << path << ": " << error;
  return graph;
}

void ExpectNear(const Float3& actual, const Float3& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Files the generator must write under Data/Meshes.
const char* const kMeshes[] = {"island.EMD",     "rock1.EMD",      "rock2.EMD",   "rock3.EMD",  "tree_broad.EMD",
                               "tree_pine.EMD", "lighthouse.EMD", "skydome.EMD", "creature.EMD"};
// The bird's clips are creature_<name>.ESA, both in Data/Anim and in the imported folder.
const char* const kClips[] = {"flap", "glide", "turn"};

class DemoModels : public ::testing::Test {
 protected:
  // Runs once for the whole suite: the generator into a fresh folder, then the glTF bird through
  // the importer. Each test checks the stored exit statuses before reading anything.
  static void SetUpTestSuite() {
    root_ = new fs::path(MakeTempFolder("ketra_content_"));
    // Each tool's messages go to a text file in the folder rather than to the test log.
    generatorExit_ = RunShell("'" + std::string(KETRA_BIN_DIR) + "/ketra3d-content-models' '" + root_->string() + "' > '" +
                         (*root_ / "generator.txt").string() + "' 2>&1");
    // The folder must exist before the glTF file is written into it.
    fs::create_directories(*root_ / "gltf");
    std::ofstream(*root_ / "gltf/creature.gltf", std::ios::binary) << BirdGltf();
    importExit_ = RunShell("'" + std::string(KETRA_BIN_DIR) + "/ketra3d-import' '" + (*root_ / "gltf/creature.gltf").string() +
                      "' '" + (*root_ / "imported").string() + "' > '" + (*root_ / "import.txt").string() + "' 2>&1");
  }
  static void TearDownTestSuite() {
    // Removes the generated and the imported content together.
    RemoveFolder(root_->string());
    delete root_;
  }
  static fs::path Mesh(const char* name) { return *root_ / "Data/Meshes" / name; }
  static fs::path Anim(const std::string& name) { return *root_ / "Data/Anim" / name; }
  static fs::path Imported(const std::string& name) { return *root_ / "imported" / name; }

  // Allocated in SetUpTestSuite and freed in TearDownTestSuite.
  static fs::path* root_;
  static int generatorExit_, importExit_;
};
fs::path* DemoModels::root_ = nullptr;
int DemoModels::generatorExit_ = -1;
int DemoModels::importExit_ = -1;

TEST_F(DemoModels, EveryModelParsesWithinTheLimitsAndTheBudget) {
  ASSERT_EQ(generatorExit_, 0);
  // Triangles are counted across all meshes for the scene budget checked at the end.
  size_t triangles = 0;
  for (const char* name : kMeshes) {
    SCOPED_TRACE(name);
    EmdFile emd = LoadEmd(Mesh(name));
    EXPECT_FALSE(emd.objects.empty());
    EXPECT_FALSE(emd.materials.empty());
    for (const EmdObject& object : emd.objects) {
      // Each object's GPU vertex count must fit in 65535, the largest 16-bit value.
      EXPECT_LE(CountGpuVertices(object), 65535u) << object.name;
      for (const auto& group : object.faceGroups) {
        triangles += group.FaceCount();
        ASSERT_GE(group.material, 0);
        ASSERT_LT(size_t(group.material), emd.materials.size());
        EXPECT_EQ(group.texCoordIndices.size(), 1u) << "one texture-coordinate set";
      }
    }
  }
  // The whole island scene draws on a software renderer at a steady rate.
  EXPECT_LT(triangles, 20000u);
}

TEST_F(DemoModels, MaterialsNameTheDemoTextures) {
  ASSERT_EQ(generatorExit_, 0);
  // Each material must have exactly one texture, and its name must be one of these.
  const std::vector<std::string> known = {"ground.png", "rock.png",     "bark.png",  "leaves.png", "stone.png",
                                          "sky.png",    "creature.png", "sand.png",  "water.png"};
  for (const char* name : kMeshes) {
    EmdFile emd = LoadEmd(Mesh(name));
    for (const EmdMaterial& material : emd.materials) {
      ASSERT_EQ(material.textures.size(), 1u) << name;
      EXPECT_NE(std::find(known.begin(), known.end(), material.textures[0]), known.end()) << name << ": " << material.textures[0];
    }
  }
  EXPECT_EQ(LoadEmd(Mesh("skydome.EMD")).materials.at(0).textures.at(0), "sky.png");
  // The island has exactly two materials.
  EXPECT_EQ(LoadEmd(Mesh("island.EMD")).materials.size(), 2u) << "grass and sand";
}

// Front faces are clockwise seen from outside: the plain cross product of
// every face points along its corners' normals (inwards for the sky dome,
// which is seen from inside).
TEST_F(DemoModels, FacesAreWoundAlongTheirNormals) {
  ASSERT_EQ(generatorExit_, 0);
  for (const char* name : kMeshes) {
    EmdFile emd = LoadEmd(Mesh(name));
    size_t faces = 0, wrong = 0;
    for (const EmdObject& object : emd.objects)
      for (const auto& group : object.faceGroups)
        for (size_t f = 0; f < group.FaceCount(); ++f) {
          // n sums the three corner normals; only its direction matters to the sign test.
          Float3 p[3], n = {0, 0, 0};
          for (int k = 0; k < 3; ++k) {
            const EmdVertex& vertex = object.vertices[size_t(group.vertexIndices[f * 3 + size_t(k)])];
            p[k] = vertex.position;
            Float3 normal = vertex.normals[size_t(group.normalIndices[f * 3 + size_t(k)])].normal;
            n = {n.x + normal.x, n.y + normal.y, n.z + normal.z};
          }
          ++faces;
          // A zero cross product also counts as wrong, so degenerate faces fail the test too.
          if (Dot(Cross(p[1] - p[0], p[2] - p[0]), n) <= 0) ++wrong;
        }
    EXPECT_GT(faces, 0u) << name;
    EXPECT_EQ(wrong, 0u) << name << ": faces wound against their normals";
  }
  // The dome's normals look at its centre.
  EmdFile dome = LoadEmd(Mesh("skydome.EMD"));
  // Assumes the dome is centred at the origin, so each position and its inward normal point
  // opposite ways.
  for (const EmdVertex& vertex : dome.objects.at(0).vertices)
    EXPECT_LT(Dot(vertex.position, vertex.normals.at(0).normal), 0.f);
}

TEST_F(DemoModels, BirdClipsAndGraphFitItsSkeleton) {
  ASSERT_EQ(generatorExit_, 0);
  EmdFile bird = LoadEmd(Mesh("creature.EMD"));
  ASSERT_GE(bird.bones.size(), 3u);
  // Bone 0 must have a negative parent, and every other parent must come before its child.
  for (size_t b = 0; b < bird.bones.size(); ++b) EXPECT_LT(bird.bones[b].parent, int(b)) << "parents first";
  ASSERT_EQ(bird.locators.size(), 1u);
  for (const EmdObject& object : bird.objects)
    for (const EmdVertex& vertex : object.vertices) {
      float sum = 0;
      for (const auto& influence : vertex.influences) {
        EXPECT_GE(influence.bone, 0);
        EXPECT_LT(size_t(influence.bone), bird.bones.size());
        sum += influence.weight;
      }
      // Each vertex's influence weights must sum to 1.
      EXPECT_NEAR(sum, 1.f, 1e-5f);
    }

  AnimGraph graph = LoadGraph(Anim("creature.eap"));
  ASSERT_EQ(graph.nodes.size(), 3u);
  ASSERT_EQ(graph.sequences.size(), 3u);
  EXPECT_STREQ(graph.startNode, "glide");
  int events = 0;
  for (const AnimNode& node : graph.nodes) {
    SCOPED_TRACE(node.name);
    EXPECT_TRUE(node.looped);
    ASSERT_GE(node.sequence, 0);
    ASSERT_LT(size_t(node.sequence), graph.sequences.size());
    // Every other node is reachable with a "Link" command named after it.
    ASSERT_EQ(node.links.size(), 2u);
    for (const AnimLink& link : node.links) {
      EXPECT_STREQ(link.command, link.target);
      bool found = false;
      // The link's target must name a node other than this one.
      for (const AnimNode& other : graph.nodes) found = found || (std::string(other.name) == link.target && &other != &node);
      EXPECT_TRUE(found) << link.target;
    }
    for (const AnimEvent& event : node.events) {
      ++events;
      EXPECT_STREQ(event.sink, "command");
      EXPECT_STRNE(event.params.p[0], "");
      EXPECT_STRNE(event.params.p[1], "");
    }
    // The clip the node plays: in the pack's animation folder, same bones.
    const AnimSequenceFile& file = graph.sequences[size_t(node.sequence)];
    // The path is stored with backslashes, as the graph file holds it.
    EXPECT_STREQ(file.path, "Data\\Anim\\");
    std::vector<uint8_t> bytes = ReadBytes(Anim(file.name));
    std::vector<std::string> names;
    ASSERT_TRUE(ReadEsaBoneNames(bytes.data(), bytes.size(), names)) << file.name;
    ASSERT_EQ(names.size(), bird.bones.size());
    // The clip must name the same bones, in the same order, as the mesh.
    for (size_t b = 0; b < names.size(); ++b) EXPECT_EQ(names[b], bird.bones[b].name);
    // Looping clips end where they start.
    EsaData clip = LoadEsa(Anim(file.name));
    for (const EsaBone& bone : clip.bones) {
      // Each bone's last key must match its first and fall exactly at the clip's length.
      ExpectNear(bone.positions.back().position, bone.positions.front().position, 1e-4f, std::string(bone.name) + " loops");
      EXPECT_EQ(bone.positions.back().time, clip.lengthMs);
    }
  }
  // The whole graph has exactly one event.
  EXPECT_EQ(events, 1);
}

// The graph played as a Model plays it, its clips read from the disk under
// the working folder: "Link" commands switch the clips, and a wing beat of
// "flap" sends its event.
TEST_F(DemoModels, BirdGraphPlays) {
  ASSERT_EQ(generatorExit_, 0);
  // LoadGraph reads the clips relative to the working folder. The old folder is restored before
  // any ASSERT on the result, so a failure does not leave the process elsewhere.
  char oldCwd[4096];
  ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
  ASSERT_EQ(chdir(root_->c_str()), 0);
  std::vector<uint8_t> bytes = ReadBytes(Anim("creature.eap"));
  AnimController controller;
  AnimSequenceStore store;
  bool loaded = controller.LoadGraph(bytes.data(), bytes.size(), store);
  ASSERT_EQ(chdir(oldCwd), 0);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(controller.SequenceCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(controller.Sequence(i)->IsLoaded()) << i;
  EXPECT_EQ(controller.BoneCount(), int(LoadEmd(Mesh("creature.EMD")).bones.size()));
  EXPECT_EQ(controller.CurrentNode(), controller.FindNode("glide"));

  // Static because the sink is a captureless lambda with only a void* context; it is cleared so
  // that each run starts empty.
  static std::vector<std::string> sent;
  sent.clear();
  controller.AddEventSink(nullptr, [](void*, const AnimEventParams& params) {
    sent.push_back(std::string(params.p[0]) + " " + params.p[1]);
  }, "command");
  // A command with no link from the current node fails and leaves the node as it was.
  EXPECT_FALSE(controller.FollowLink("dive"));
  EXPECT_EQ(controller.CurrentNode(), controller.FindNode("glide"));
  ASSERT_TRUE(controller.FollowLink("flap"));
  EXPECT_EQ(controller.CurrentNode(), controller.FindNode("flap"));
  // No event after 0.2 s but one after 0.4 s, so the beat's event time lies between the two.
  controller.Update(0.2f);
  EXPECT_TRUE(sent.empty()) << "before the event's time";
  controller.Update(0.2f);
  EXPECT_EQ(sent, std::vector<std::string>{"bird_flap Activate"});
  // A further second reaches the next beat and sends the event again.
  controller.Update(1.0f);  // the next beat
  EXPECT_EQ(sent.size(), 2u);
  ASSERT_TRUE(controller.FollowLink("turn"));
  EXPECT_EQ(controller.CurrentNode(), controller.FindNode("turn"));
  ASSERT_TRUE(controller.FollowLink("glide"));
  EXPECT_EQ(controller.CurrentNode(), controller.FindNode("glide"));
}

// The bird written as glTF and read back by ketra3d-import gives the same
// model and clips as the generator writes directly.
TEST_F(DemoModels, BirdRoundTripsThroughTheImporter) {
  ASSERT_EQ(generatorExit_, 0);
  ASSERT_EQ(importExit_, 0) << "see import.txt";
  EmdFile direct = LoadEmd(Mesh("creature.EMD"));
  EmdFile imported = LoadEmd(Imported("creature.EMD"));
  ASSERT_EQ(imported.bones.size(), direct.bones.size());
  for (size_t b = 0; b < direct.bones.size(); ++b) {
    SCOPED_TRACE(direct.bones[b].name);
    EXPECT_EQ(imported.bones[b].name, direct.bones[b].name);
    EXPECT_EQ(imported.bones[b].parent, direct.bones[b].parent);
    // Bind positions must match within 1e-5 after the mirroring into glTF and back.
    ExpectNear(imported.bones[b].position, direct.bones[b].position, 1e-5f, "bind position");
  }
  ASSERT_EQ(imported.locators.size(), 1u);
  EXPECT_EQ(imported.locators[0].name, direct.locators.at(0).name);
  EXPECT_EQ(imported.locators[0].bone, direct.locators.at(0).bone);
  ExpectNear(imported.locators[0].position, direct.locators.at(0).position, 1e-5f, "locator");

  ASSERT_EQ(imported.objects.size(), 1u);
  ASSERT_EQ(direct.objects.size(), 1u);
  EXPECT_EQ(imported.objects[0].vertices.size(), direct.objects[0].vertices.size());
  // Shared corners must split into the same number of GPU vertices.
  EXPECT_EQ(CountGpuVertices(imported.objects[0]), CountGpuVertices(direct.objects[0]));
  size_t importedFaces = 0, directFaces = 0;
  for (const auto& group : imported.objects[0].faceGroups) importedFaces += group.FaceCount();
  for (const auto& group : direct.objects[0].faceGroups) directFaces += group.FaceCount();
  EXPECT_EQ(importedFaces, directFaces);

  for (const char* clipName : kClips) {
    SCOPED_TRACE(clipName);
    EsaData a = LoadEsa(Anim(std::string("creature_") + clipName + ".ESA"));
    EsaData b = LoadEsa(Imported(std::string("creature_") + clipName + ".ESA"));
    EXPECT_EQ(b.lengthMs, a.lengthMs);
    EXPECT_EQ(b.keyStepMs, a.keyStepMs);
    ASSERT_EQ(b.bones.size(), a.bones.size());
    for (size_t bone = 0; bone < a.bones.size(); ++bone) {
      ASSERT_EQ(b.bones[bone].positions.size(), a.bones[bone].positions.size());
      for (size_t k = 0; k < a.bones[bone].positions.size(); ++k) {
        std::string where = std::string(a.bones[bone].name) + " key " + std::to_string(k);
        ExpectNear(b.bones[bone].positions[k].position, a.bones[bone].positions[k].position, 1e-4f, where);
        // Rotations are compared through their 3x3 matrices, since q and -q give the same
        // rotation.
        Float4x4 ra = MatrixRotationQuaternion(a.bones[bone].rotations[k].rotation);
        Float4x4 rb = MatrixRotationQuaternion(b.bones[bone].rotations[k].rotation);
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(rb.m[r][c], ra.m[r][c], 1e-4f) << where;
      }
    }
  }
  // The importer must also write a graph with the same three nodes and three clips.
  AnimGraph graph = LoadGraph(Imported("creature.eap"));
  EXPECT_EQ(graph.nodes.size(), 3u);
  EXPECT_EQ(graph.sequences.size(), 3u);
}

}  // namespace
