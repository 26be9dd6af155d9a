// ketra3d-scene: the check report (counts, folders, view, one warning per
// skipped element or unreachable target), resave byte for byte, and the exit
// status and message of every failure.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "model/anim_graph.h"
#include "model/emd_data.h"

namespace {

// Fixture scenes under the test data folder given at build time.
const std::string kScenes = std::string(KETRA_TEST_DATA) + "/scenes";

using Result = CommandResult;  // output: stdout and stderr

// Shadows the shared RunTool and always runs ketra3d-scene; the :: prefix reaches the shared one.
Result RunTool(const std::string& arguments) { return ::RunTool("ketra3d-scene", arguments); }

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

class SceneTool : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra-scene-tool-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveFolder(folder_); }
  std::string folder_;
};

TEST_F(SceneTool, CheckReportsTypesFoldersAndView) {
  std::string path = kScenes + "/timers.xml";
  Result r = RunTool("check " + path);
  EXPECT_EQ(r.status, 0) << r.output;
  // The full report is pinned down: totals, per-type counts in fixed-width columns, folders with
  // their open or closed state, and the view with six decimals.
  EXPECT_EQ(r.output, path +
                          ": 5 nodes (5 objects, 0 controllers), 0 modifiers\n"
                          "nodes by type:\n"
                          "  Triger                     4\n"
                          "  DualTriger                 1\n"
                          "modifiers by type:\n"
                          "folders (2):\n"
                          "  Timers (open)\n"
                          "  Timers/Lights (closed)\n"
                          "view: xc 0.000000  yc 12.500000  zc -40.000000  alpha 90.000000  betta -12.250000\n");
}

TEST_F(SceneTool, ResaveReproducesASceneOfBuiltTypesByteForByte) {
  std::string in = kScenes + "/timers.xml", out = folder_ + "/timers.xml";
  Result r = RunTool("resave " + in + " " + out);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  // A scene whose node types are all known is written back identically, and resave prints nothing
  // on success.
  EXPECT_EQ(ReadFile(out), ReadFile(in));
}

TEST_F(SceneTool, CheckWarnsOncePerSkippedElementNamingItsType) {
  std::string path = kScenes + "/skipped.xml";
  Result r = RunTool("check " + path);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(": 4 nodes (3 objects, 1 controllers), 1 modifiers\n"), std::string::npos) << r.output;
  // Line-numbered warnings from reading come in file order, then the warnings about send targets,
  // which carry no line number.
  const char* warnings =
      "warning: line 16: modifier type \"Decals\" is not allowed on Model: skipped on node \"Boulder\"\n"
      "warning: line 17: unknown modifier type \"Glitter\": skipped on node \"Boulder\" (Model)\n"
      "warning: line 18: modifier \"Reflection\" on node \"Boulder\" has no \"Properties\": its properties were "
      "skipped\n"
      "warning: line 20: unknown node type \"Spaceship\": node \"Ship\" skipped with its modifiers\n"
      "warning: line 26: node \"Bare\" (Triger) has no \"Properties\": its properties were skipped\n"
      "warning: node \"Sender\" (Triger) sends to \"Door\", which names no node and no folder\n"
      "warning: node \"Sender\" (Triger) has a command without a target\n";
  // Everything from the first warning to the end must match, so warnings close the report and none
  // is repeated.
  size_t at = r.output.find("warning:");
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.substr(at), warnings);
}

TEST_F(SceneTool, FailuresExitNonZeroWithAClearMessage) {
  // SceneObjects is never closed, so the XML is not well-formed.
  std::ofstream(folder_ + "/broken.xml") << "<Scene>\n<SceneObjects>\n</Scene>\n";
  std::ofstream(folder_ + "/other.xml") << "<Material/>\n";
  // Problems with a file end with status 1 and bad command lines with 2; the message is searched
  // in output, which holds both streams.
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"check " + folder_ + "/missing.xml", 1, "missing.xml: cannot open: "},
      {"check " + folder_ + "/broken.xml", 1, "broken.xml: not well-formed XML: line "},
      {"check " + folder_ + "/other.xml", 1, "other.xml: not a scene file: the root element is \"Material\""},
      {"resave " + folder_ + "/broken.xml " + folder_ + "/out.xml", 1, "not well-formed XML"},
      {"resave " + kScenes + "/timers.xml " + folder_ + "/no/such/folder/out.xml", 1, "cannot write "},
      {"", 2, "usage: ketra3d-scene check FILE"},
      {"check", 2, "usage:"},
      {"resave one", 2, "usage:"},
      {"frobnicate x", 2, "usage:"},
  };
  for (const Case& c : cases) {
    Result r = RunTool(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << "\n" << r.output;
  }
  // The failed resave of broken.xml must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/out.xml"));
}

TEST_F(SceneTool, ResaveReportsWhatItDropped) {
  std::string out = folder_ + "/out.xml";
  Result r = RunTool("resave " + kScenes + "/skipped.xml " + out);
  // Resave succeeds even with skipped elements and names them in its output.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("unknown node type \"Spaceship\""), std::string::npos) << r.output;
  // Checking the resaved file gives the same totals, so what was skipped is simply absent.
  Result again = RunTool("check " + out);
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.output.find(": 4 nodes (3 objects, 1 controllers), 1 modifiers\n"), std::string::npos)
      << again.output;
}

// A pack folder with a scene naming a model (with a texture beside it and one
// found only in Data\Textures) and an animation graph naming one sequence.
TEST_F(SceneTool, MembersFollowModelsIntoTexturesAndGraphsIntoSequences) {
  namespace fs = std::filesystem;
  fs::create_directories(folder_ + "/Data/Meshes");
  fs::create_directories(folder_ + "/Data/Textures");
  fs::create_directories(folder_ + "/Data/Anim");
  EmdFile model;
  model.materials.resize(2);
  model.materials[0].textures = {"skin.png"};
  model.materials[1].textures = {"shared.png"};
  std::string error;
  ASSERT_TRUE(WriteEmdFile(model, (folder_ + "/Data/Meshes/bird.EMD").c_str(), error)) << error;
  std::ofstream(folder_ + "/Data/Meshes/skin.png") << "png";
  std::ofstream(folder_ + "/Data/Textures/shared.png") << "png";
  AnimSequenceFile fly;
  // snprintf bounds the copy by the fixed char arrays of AnimSequenceFile and always terminates
  // it.
  std::snprintf(fly.path, sizeof(fly.path), "%s", "\\Data\\Anim\\");
  std::snprintf(fly.name, sizeof(fly.name), "%s", "bird_fly.ESA");
  // The graph names the one sequence, whose file is not written yet.
  std::ofstream(folder_ + "/Data/Anim/bird.eap") << WriteAnimGraph(MakeStarterGraph({fly}));
  std::ofstream(folder_ + "/Data/Scene.xml")
      << "<Scene><SceneObjects><Node><Name val=\"Bird\"/><Type val=\"Model\"/><Properties>"
         "<FileName val=\"bird.EMD\"/><AnimGraphName val=\"bird.eap\"/><AnimGraphPath val=\"Data/Anim/\"/>"
         "</Properties></Node></SceneObjects></Scene>";

  Result missing = RunTool("members " + folder_);
  // With the sequence absent, members exits 1 and names the missing file together with the node
  // and graph that need it.
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_NE(missing.output.find("missing Data\\Anim\\bird_fly.ESA (needed by Bird (bird.eap))"), std::string::npos)
      << missing.output;
  EXPECT_NE(missing.output.find("5 members, 1 missing"), std::string::npos) << missing.output;

  std::ofstream(folder_ + "/Data/Anim/BIRD_FLY.esa") << "esa";  // the pack matches names in any case
  Result complete = RunTool("members " + folder_);
  EXPECT_EQ(complete.status, 0) << complete.output;
  // Paths are printed as the pack spells them: the model with forward slashes, the shared texture
  // with the backslashes of the place it was found.
  EXPECT_NE(complete.output.find("ok       Data/Meshes/bird.EMD\n"), std::string::npos) << complete.output;
  // Reported once, by the name it was found under.
  EXPECT_NE(complete.output.find("ok       Data\\Textures\\shared.png\n"), std::string::npos) << complete.output;

  fs::remove(folder_ + "/Data/Textures/shared.png");
  Result noTexture = RunTool("members " + folder_);
  EXPECT_EQ(noTexture.status, 1);
  // With the shared texture gone, both places searched for it are listed.
  EXPECT_NE(noTexture.output.find("missing Data/Meshes/shared.png or Data\\Textures\\shared.png"), std::string::npos)
      << noTexture.output;
}

}  // namespace
