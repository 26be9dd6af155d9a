// Compiled-effect containers written by hand from the table of
// docs/effect_format.md (tests/data/fxo, made with struct.pack, not by our
// writer): the source they hold, bytes past the stated size, the refused
// version and cut source, and the writer reproducing the container.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/effect_format.h"

namespace {

// Reads the whole fixture as raw bytes from the fxo folder under KETRA_TEST_DATA. A missing or
// unreadable file gives an empty vector and a non-fatal failure naming the file, so the calling
// test still runs on empty input.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(KETRA_TEST_DATA) + "/fxo/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

TEST(EffectObjectFixture, HoldsTheSourceItsSizeNames) {
  // Both fixtures must give the same source. trailing.fxo carries bytes past its stated size, so
  // equal results show the reader stops at that size.
  for (const char* name : {"glow.fxo", "trailing.fxo"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = Fixture(name);
    EffectSource s;
    EffectParseError error;
    ASSERT_TRUE(ReadEffectObject(bytes.data(), bytes.size(), s, error)) << error.line << ": " << error.message;
    ASSERT_EQ(s.parameters.size(), 2u);
    EXPECT_EQ(s.parameters[0].name, "WorldViewProj");
    EXPECT_EQ(s.parameters[0].kind, EffectParamKind::kMatrix);
    EXPECT_EQ(s.parameters[1].name, "Strength");
    EXPECT_EQ(s.parameters[1].defaults, std::vector<float>{0.5f});
    EXPECT_EQ(s.parameters[1].line, 3);
    ASSERT_EQ(s.samplers.size(), 1u);
    EXPECT_EQ(s.samplers[0].name, "BaseMap");
    EXPECT_EQ(s.samplers[0].stage, 0);
    ASSERT_EQ(s.programs.size(), 2u);
    EXPECT_EQ(s.programs[0].name, "Vs");
    EXPECT_EQ(s.programs[0].firstLine, 7);
    EXPECT_EQ(s.programs[1].stage, EffectProgramStage::kFragment);
    EXPECT_EQ(s.programs[1].body,
              "out vec4 fragColor;\nvoid main() { fragColor = texture(BaseMap, vec2(0.5)) * Strength; }\n");
    ASSERT_EQ(s.techniques.size(), 1u);
    EXPECT_EQ(s.techniques[0].name, "Glow");
    ASSERT_EQ(s.techniques[0].passes.size(), 1u);
    const EffectPass& pass = s.techniques[0].passes[0];
    EXPECT_EQ(pass.name, "P0");
    EXPECT_EQ(pass.vertexProgram, 0);
    EXPECT_EQ(pass.fragmentProgram, 1);
    ASSERT_EQ(pass.states.size(), 1u);
    // The state is checked through its name from EffectRenderStateName, not through its enum
    // value.
    EXPECT_EQ(std::string(EffectRenderStateName(pass.states[0].state)), "ZWriteEnable");
    EXPECT_EQ(pass.states[0].value, 0u);
    EXPECT_EQ(pass.line, 17);
  }
}

TEST(EffectObjectFixture, WriterReproducesTheContainer) {
  const std::vector<uint8_t> bytes = Fixture("glow.fxo");
  // Guards the begin() + 12 below, which would run past the end on a shorter file.
  ASSERT_GT(bytes.size(), 12u);
  // The writer gets only the source after the 12-byte header and must rebuild the whole file byte
  // for byte, header included.
  EXPECT_EQ(WriteEffectObject(std::string(bytes.begin() + 12, bytes.end())), bytes);
}

TEST(EffectObjectFixture, OtherVersionsAndCutSourcesAreRefused) {
  struct Case {
    const char* file;
    const char* message;  // part of the message
  };
  // Each message is a substring that must appear anywhere in error.message.
  const Case cases[] = {{"glow_v2.fxo", "version 2"}, {"cut.fxo", "truncated"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = Fixture(c.file);
    EffectSource s;
    EffectParseError error;
    EXPECT_FALSE(ReadEffectObject(bytes.data(), bytes.size(), s, error));
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    // A refused read must leave no techniques behind in s.
    EXPECT_TRUE(s.techniques.empty());
  }
}

}  // namespace
