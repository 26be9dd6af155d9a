// ketra3d-fxc as the build runs it: a good effect gives a readable .fxo; a
// GLSL compile error, a link error or a syntax error gives the message with
// the effect file's line, a non-zero exit, and no new output. Runs the tool
// on the headless GL context (no display needed).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "render/effect_format.h"

namespace {

const char* const kGood = R"(// Textured and tinted.
parameter matrix WorldViewProj
parameter vector Color = 1 1 1 1
sampler DiffuseMap 0

vertex_program Vs
layout(location = 0) in vec4 aPosition;
layout(location = 4) in vec2 aTex0;
out vec2 uv;
void main() {
  gl_Position = WorldViewProj * aPosition;
  uv = aTex0;
}
end_program

fragment_program Fs
in vec2 uv;
out vec4 fragColor;
void main() {
  fragColor = texture(DiffuseMap, uv) * Color;
}
end_program

technique Single
  pass P0
    vertex Vs
    fragment Fs
  end
end
)";

// Replaces only the first match and returns the text unchanged when there is none, so a case whose
// from text is absent would run the good effect.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class FxcTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempFolder("ketra_fxc_");
    ASSERT_FALSE(dir_.empty());
    // The child inherits both settings through the shell. XDG_RUNTIME_DIR is set, to the test's
    // own folder, only when the environment has none.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (getenv("XDG_RUNTIME_DIR") == nullptr) setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { RemoveFolder(dir_); }

  // Writes SOURCE, runs the tool on it, returns the exit code and the messages.
  int Run(const std::string& source, std::string& messages) {
    // The stream is a temporary, so the file is flushed and closed before the tool runs.
    std::ofstream(dir_ + "/effect.fx", std::ios::binary) << source;
    CommandResult run = RunTool("ketra3d-fxc", dir_ + "/effect.fx " + dir_ + "/effect.fxo");
    messages = run.output;
    return run.status;
  }
  // Empty when the file is missing or unreadable.
  std::string Output() {
    std::ifstream in(dir_ + "/effect.fxo", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

TEST_F(FxcTool, WritesTheCompiledEffectWhenAllIsWell) {
  std::string messages;
  ASSERT_EQ(Run(kGood, messages), 0) << messages;
  EXPECT_EQ(messages, "");
  std::string object = Output();
  EffectSource source;
  EffectParseError error;
  // The .fxo must read back through the effect reader and carry the technique's name.
  ASSERT_TRUE(ReadEffectObject(reinterpret_cast<const uint8_t*>(object.data()), object.size(), source, error))
      << error.message;
  EXPECT_EQ(source.techniques[0].name, "Single");
}

struct BrokenCase {
  const char* what;
  const char* from;
  const char* to;
  const char* expected;  // part of the message, with the file's line
};

TEST_F(FxcTool, RefusesBrokenEffectsWithTheLineAndKeepsTheOldOutput) {
  const BrokenCase cases[] = {
      {"undeclared name in the vertex program", "uv = aTex0;", "uv = aTex0 + oops;", "effect.fx:12: error:"},
      {"type error in the fragment program", "* Color;", "* true;", "effect.fx:20: error:"},
      {"varyings of different types", "in vec2 uv;\nout vec4 fragColor;\nvoid main() {\n  fragColor = texture(DiffuseMap, uv)",
       "in vec3 uv;\nout vec4 fragColor;\nvoid main() {\n  fragColor = texture(DiffuseMap, uv.xy)",
       "effect.fx:25: error: technique Single, pass P0, linking Vs with Fs"},
      {"reserved word as a parameter", "parameter vector Color", "parameter vector input", "effect.fx:3: error:"},
      {"syntax of the effect file", "  end\nend", "  end\n", "effect.fx:24: error: technique Single has no end"},
  };
  for (const BrokenCase& c : cases) {
    // A known output is written before every run, so any rewrite of it on failure shows up.
    std::ofstream(dir_ + "/effect.fxo", std::ios::binary) << "old";
    std::string messages;
    // A refused effect must give exit status 1.
    EXPECT_EQ(Run(Replace(kGood, c.from, c.to), messages), 1) << c.what;
    EXPECT_NE(messages.find(c.expected), std::string::npos) << c.what << ":\n" << messages;
    EXPECT_EQ(Output(), "old") << c.what;
  }
}

TEST_F(FxcTool, ExplainsItsUsageAndMissingFiles) {
  CommandResult usage = RunTool("ketra3d-fxc", "");
  // No arguments must give exit 2 with the usage text.
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.output.find("usage: ketra3d-fxc SOURCE.fx OUTPUT.fxo"), std::string::npos);

  EXPECT_EQ(RunTool("ketra3d-fxc", dir_ + "/none.fx " + dir_ + "/none.fxo").status, 1);
  struct stat info;
  // stat fails when the file does not exist, so a missing source must leave no output behind.
  EXPECT_NE(stat((dir_ + "/none.fxo").c_str(), &info), 0);
}

}  // namespace
