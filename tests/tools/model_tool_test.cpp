// ketra3d-model as a user runs it: "info" prints the EMD's key: value lines
// (version, materials with their textures, bones, locators, objects, faces,
// GPU vertices after de-duplication, box) and those of animation, graph and
// camera key files, each opening with its format; a file it cannot read
// gives one line on stderr naming the file and a non-zero exit; "markers"
// writes the seven marker meshes, which the build also leaves in editor_data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "emd_test_files.h"
#include "model/emd_markers.h"

namespace {

// Result of one tool run: the exit status from RunShell (-1 until it is set) and the two streams,
// read back from the files the shell redirected them into.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Reads a whole file in binary mode, so the captured text is compared exactly as the tool wrote
// it.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModelTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder("ketra_model_tool_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { RemoveFolder(dir_); }

  // Arguments are pasted into the shell line as given, so callers quote paths themselves; each run
  // overwrites the out and err files in the fixture folder, so a result holds only until the next
  // call.
  ToolRun Tool(const std::string& args) {
    ToolRun run;
    // Standard output and error apart: the messages go to stderr only.
    run.status = RunShell(Quote(ToolPath("ketra3d-model")) + " " + args + " >" + Quote(dir_ + "/out") + " 2>" +
                          Quote(dir_ + "/err"));
    run.out = Slurp(dir_ + "/out");
    run.err = Slurp(dir_ + "/err");
    return run;
  }
  // Returns the full path under the fixture folder; writing the same name again replaces the
  // earlier bytes, as the version loop does with model.emd.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  std::string dir_;
};

TEST_F(ModelTool, InfoDescribesEveryVersion) {
  struct Case {
    uint16_t version;
    const char* versionLine;
    const char* locatorLine;
    const char* material0;
  };
  // Only the locator line changes with the version: 0x0306 carries the Hand locator, and the two
  // earlier versions report none.
  const Case cases[] = {
      {0x0300, "version: 0x0300\n", "locators: 0\n", "material 0: wrap 1 0, textures: base.tga, normal.dds\n"},
      {0x0305, "version: 0x0305\n", "locators: 0\n", "material 0: wrap 1 0, textures: base.tga, normal.dds\n"},
      {0x0306, "version: 0x0306\n", "locators: 1 (Hand)\n", "material 0: wrap 1 0, textures: base.tga, normal.dds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.versionLine);
    const std::string path = Write("model.emd", emd_test::Encode(emd_test::Sample(), c.version));
    const ToolRun run = Tool("info '" + path + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The whole of stdout is compared, so the order of the lines and the de-duplicated count (24
    // GPU vertices for 12 faces) are pinned down too.
    const std::string expected = std::string("format: EMD\n") + c.versionLine + "materials: 2\n" + c.material0 +
                                 "material 1: wrap 0 1, textures: other.jpg\n"
                                 "bones: 2\n" +
                                 c.locatorLine +
                                 "objects: 1\n"
                                 "faces: 12\n"
                                 "gpu_vertices: 24\n"
                                 "box: min -1 -1 -1 max 1 1 1\n";
    EXPECT_EQ(run.out, expected);
  }
}

TEST_F(ModelTool, InfoDescribesFilesWrittenByHandFromTheFormat) {
  // The fixtures of the format tests, made without our writers.
  const std::string data = KETRA_TEST_DATA;
  struct Case {
    std::string path;
    const char* lines;
  };
  const Case cases[] = {
      {data + "/emd/cube_0306.emd",
       "format: EMD\nversion: 0x0306\nmaterials: 1\nmaterial 0: wrap 0 1, textures: cube.png\nbones: 2\n"
       "locators: 1 (Top)\nobjects: 2\nfaces: 13\ngpu_vertices: 27\nbox: min -1 -1 -1 max 2 1 4\n"},
      {data + "/emd/cube_0300.emd",
       "format: EMD\nversion: 0x0300\nmaterials: 1\nmaterial 0: wrap 1 0, textures: cube.tga\nbones: 2\n"
       "locators: 0\nobjects: 1\nfaces: 12\ngpu_vertices: 24\nbox: min -1 -1 -1 max 1 1 1\n"},
      {data + "/esa/walk.esa", "format: ESA\nversion: 0x0303\nlength_ms: 1000\nkey_step_ms: 500\nbones: 2\n"},
      {data + "/efa/wave.efa", "format: EFA\nversion: 0x0306\nlength_ms: 600\nkey_step_ms: 300\nobjects: 2\n"},
      {data + "/camera_keys/flight.ecm", "format: camera keys\nversion: 0x0300\nlength_ms: 2000\nkeys: 3\n"},
      {Write("walk.EAP", {'<', 'A', 'n', 'i', 'm', 'G', 'r', 'a', 'p', 'h', '/', '>'}),
       "format: animation graph\nnodes: 0\nlinks: 0\nevents: 0\nsequences: 0\nstart: none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const ToolRun run = Tool("info '" + c.path + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.lines);
  }
  // Refused versions name the reason.
  struct Refused {
    std::string path;
    const char* reason;
  };
  const Refused refused[] = {
      {data + "/emd/cube_0304.emd", "unknown version 0x0304"},
      {data + "/esa/walk_0306.esa", "unsupported version"},
      {data + "/efa/wave_0303.efa", "unsupported version"},
      {data + "/camera_keys/cut.ecm", "key count larger than the file"},
  };
  // A refused file prints nothing on stdout and exactly one prefixed line on stderr, with the
  // reason worded as shown.
  for (const Refused& r : refused) {
    const ToolRun run = Tool("info '" + r.path + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ketra3d-model: " + r.path + ": " + r.reason + "\n");
  }
}

TEST_F(ModelTool, UnreadableFilesGiveOneLineAndAnError) {
  std::vector<uint8_t> good = emd_test::Encode(emd_test::Sample(), 0x0306);
  std::vector<uint8_t> v0304 = good;
  // The test relies on byte 4 holding the low byte of the version, so 0x0306 becomes 0x0304, which
  // the reader does not know.
  v0304[4] = 0x04;
  // Cut to the first 200 bytes; its reason is empty because find of an empty string returns 0, so
  // any message passes and only the prefix and the single line are checked.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 200);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"v0304.emd", v0304, "unknown version 0x0304"},
      {"short.emd", truncated, ""},
      {"text.emd", {'h', 'e', 'l', 'l', 'o'}, "not a model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    const ToolRun run = Tool("info '" + path + "'");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    const std::string prefix = "ketra3d-model: " + path + ": ";
    // rfind from position 0 can only match at the start, so this checks that stderr begins with
    // the prefix.
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // Exactly one newline: the failure is reported as one line, with no further messages.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // A path that does not exist gets its own fixed wording.
  const ToolRun missing = Tool("info '" + dir_ + "/none.emd'");
  EXPECT_NE(missing.status, 0);
  EXPECT_EQ(missing.err, "ketra3d-model: " + dir_ + "/none.emd: cannot read the file\n");
  // An unknown command and a missing file argument both fail, with no file to name.
  EXPECT_NE(Tool("frobnicate x").status, 0);
  EXPECT_NE(Tool("info").status, 0);
}

TEST_F(ModelTool, ObjectTooBigForSixteenBitIndicesIsReported) {
  const EmdFile f = emd_test::TooBigForSixteenBitIndices();
  const ToolRun run = Tool("info '" + Write("big.emd", emd_test::Encode(f, 0x0306)) + "'");
  // 65536 vertices is one past what 16-bit indices (0..65535) can address, yet info still succeeds
  // and says so in a loadable: no line.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("gpu_vertices: 65536\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("loadable: no (object big needs 65536 vertices"), std::string::npos) << run.out;
}

TEST_F(ModelTool, MarkersAreWrittenAndReadableByInfo) {
  // markers writes into an existing folder; each of kEmdMarkerNames must then read back as a
  // version 0x0306 file with one object and no materials, bones or locators.
  const ToolRun run = Tool("markers '" + dir_ + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : kEmdMarkerNames) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + "/" + name;
    const ToolRun info = Tool("info '" + path + "'");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("version: 0x0306\nmaterials: 0\nbones: 0\nlocators: 0\nobjects: 1\n"), std::string::npos)
        << info.out;
    // The build's copy for the editor is the same file.
    const std::string built = std::string(KETRA_BUILD_DIR) + "/editor_data/Data/Editor/Meshes/" + name;
    EXPECT_EQ(Slurp(built), Slurp(path)) << built;
  }
  // A target folder that does not exist makes markers fail.
  EXPECT_NE(Tool("markers '" + dir_ + "/no/such/folder'").status, 0);
}

}  // namespace
