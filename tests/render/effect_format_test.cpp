// Effect files: the parsed structure of a complete effect, every kind of
// mistake reported with its line, the GLSL text given to the driver, driver
// message lines, and the compiled container.
#include "render/effect_format.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

const char* const kEffect = R"(// Two passes over one texture.
parameter matrix WorldViewProj
parameter vector Color = 1 0.5 0.25 1
parameter float Weights[3] = 0.25 0.5 0.25
parameter int Count = 3
parameter bool UseFog = true
sampler DiffuseMap 0
sampler SkyMap 3 Cube

vertex_program Vs
layout(location = 0) in vec4 aPosition;
void main() { gl_Position = WorldViewProj * aPosition; }
end_program

fragment_program Fs
out vec4 fragColor;
void main() { fragColor = Color; }
end_program

technique Glow
  pass Base
    vertex Vs
    fragment Fs
    CullMode = None
    ZWriteEnable = false
  end
  pass Add   // additive
    vertex Vs
    fragment Fs
    AlphaBlendEnable = TRUE
    SrcBlend = one
    DestBlend = One
    DepthBias = -0.5
    AlphaRef = 0x80
  end
end
technique Other
  pass P
    fragment Fs
    vertex Vs
  end
end
)";

// On failure the EXPECT prints the error's line and message, but the helper still returns whatever
// was parsed.
EffectSource Parse(const std::string& text) {
  EffectSource source;
  EffectParseError error;
  EXPECT_TRUE(ParseEffectSource(text.data(), text.size(), source, error)) << error.line << ": " << error.message;
  return source;
}

TEST(EffectFormat, ParsesParametersSamplersProgramsAndTechniques) {
  EffectSource s = Parse(kEffect);
  ASSERT_EQ(s.parameters.size(), 5u);
  EXPECT_EQ(s.parameters[0].name, "WorldViewProj");
  EXPECT_EQ(s.parameters[0].kind, EffectParamKind::kMatrix);
  // A parameter declared without "=" has no defaults at all.
  EXPECT_TRUE(s.parameters[0].defaults.empty());
  EXPECT_EQ(s.parameters[1].defaults, (std::vector<float>{1, 0.5f, 0.25f, 1}));
  EXPECT_EQ(s.parameters[2].count, 3);
  EXPECT_EQ(s.parameters[2].line, 4);
  EXPECT_EQ(s.parameters[3].kind, EffectParamKind::kInt);
  // A bool default of true is stored as the float 1.
  EXPECT_EQ(s.parameters[4].defaults, (std::vector<float>{1}));
  ASSERT_EQ(s.samplers.size(), 2u);
  EXPECT_EQ(s.samplers[0].stage, 0);
  // A sampler that names no texture type is 2D.
  EXPECT_EQ(s.samplers[0].type, EffectSamplerType::k2D);
  EXPECT_EQ(s.samplers[1].stage, 3);
  EXPECT_EQ(s.samplers[1].type, EffectSamplerType::kCube);
  ASSERT_EQ(s.programs.size(), 2u);
  EXPECT_EQ(s.programs[0].stage, EffectProgramStage::kVertex);
  // firstLine is the line after the vertex_program header. body holds only the lines between the
  // header and end_program, each with its newline.
  EXPECT_EQ(s.programs[0].firstLine, 11);
  EXPECT_EQ(s.programs[1].body, "out vec4 fragColor;\nvoid main() { fragColor = Color; }\n");

  ASSERT_EQ(s.techniques.size(), 2u);
  EXPECT_EQ(s.FindTechnique("Other"), 1);
  // Technique lookup matches letter case exactly, unlike the cache's Find.
  EXPECT_EQ(s.FindTechnique("other"), -1);  // names are exact
  const EffectTechnique& glow = s.techniques[0];
  ASSERT_EQ(glow.passes.size(), 2u);
  EXPECT_EQ(glow.passes[0].vertexProgram, 0);
  EXPECT_EQ(glow.passes[0].fragmentProgram, 1);
  ASSERT_EQ(glow.passes[0].states.size(), 2u);
  // States keep the order of the file: CullMode first, then ZWriteEnable, whose value false is
  // stored as 0.
  EXPECT_EQ(glow.passes[0].states[0].state, 22u);  // cull mode: none
  EXPECT_EQ(glow.passes[0].states[0].value, 1u);
  EXPECT_EQ(glow.passes[0].states[1].value, 0u);
  const std::vector<EffectRenderState>& add = glow.passes[1].states;
  ASSERT_EQ(add.size(), 5u);
  EXPECT_EQ(add[0].state, 27u);
  EXPECT_EQ(add[0].value, 1u);
  EXPECT_EQ(add[1].value, 2u);  // blend one, any letter case
  float bias = 0;
  // DepthBias is held as the bit pattern of the float in the 32-bit value, so it is read back
  // through memcpy.
  std::memcpy(&bias, &add[3].value, 4);
  EXPECT_EQ(bias, -0.5f);
  // Hexadecimal values are accepted, so 0x80 is stored as 128.
  EXPECT_EQ(add[4].value, 0x80u);
  // EffectRenderStateName maps a state id back to the spelling used in the file.
  EXPECT_EQ(std::string(EffectRenderStateName(add[2].state)), "DestBlend");
  // The order of the vertex and fragment lines inside a pass does not matter.
  EXPECT_EQ(s.techniques[1].passes[0].vertexProgram, 0);
}

// line is the line the error must report. 0 means the error belongs to no line, as with a missing
// technique.
struct ErrorCase {
  const char* text;
  int line;
  const char* message;  // part of the message
};

class EffectFormatError : public ::testing::TestWithParam<ErrorCase> {};

const char* const kPrograms =
    "vertex_program V\nvoid main() {}\nend_program\nfragment_program F\nvoid main() {}\nend_program\n";

TEST_P(EffectFormatError, IsReportedWithItsLine) {
  const ErrorCase& c = GetParam();
  std::string text = std::string(kPrograms) + c.text;  // the case's text starts on line 7
  EffectSource source;
  // The output is prefilled with three parameters so the test can check that a failed parse leaves
  // it empty.
  source.parameters.resize(3);
  EffectParseError error;
  EXPECT_FALSE(ParseEffectSource(text.data(), text.size(), source, error)) << c.text;
  EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.message;
  EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << " -> " << error.message;
  EXPECT_TRUE(source.parameters.empty());
}

// A pass header and its two program lines, with no end.
#define PASS_BODY "  pass P\n    vertex V\n    fragment F\n"
INSTANTIATE_TEST_SUITE_P(
    Mistakes, EffectFormatError,
    ::testing::Values(
        ErrorCase{"", 0, "no technique"},
        ErrorCase{"frobnicate x\n", 7, "unknown statement 'frobnicate'"},
        ErrorCase{"parameter double x\n", 7, "unknown parameter kind"},
        ErrorCase{"parameter float 9x\n", 7, "bad parameter name"},
        ErrorCase{"parameter float gl_x\n", 7, "gl_"},
        ErrorCase{"parameter vector c = 1 2 3\n", 7, "takes 4 default values, 3 given"},
        ErrorCase{"parameter float w[2] = 1 2 3\n", 7, "takes 2 default values"},
        ErrorCase{"parameter float w[0]\n", 7, "array length"},
        ErrorCase{"parameter float w[100000000000]\n", 7, "array length"},
        ErrorCase{"parameter int n = 1.5\n", 7, "not a whole number"},
        ErrorCase{"parameter float x = abc\n", 7, "not a number"},
        ErrorCase{"parameter float x =\n", 7, "expected: parameter"},
        ErrorCase{"parameter float x\nsampler x 0\n", 8, "used twice"},
        ErrorCase{"sampler s 8\n", 7, "stage must be 0 to 7"},
        ErrorCase{"sampler s 1 Rect\n", 7, "2D, Cube or Volume"},
        ErrorCase{"sampler a 1\nsampler b 1 Cube\n", 8, "two different texture types"},
        ErrorCase{"vertex_program V\nend_program\n", 7, "defined twice"},
        ErrorCase{"vertex_program W\nvoid main() {}\n", 7, "has no end_program"},
        ErrorCase{"technique T\n  pass P\n    vertex V\n    fragment F\n  end\n", 7, "technique T has no end"},
        ErrorCase{"technique T\n" PASS_BODY, 8, "pass P has no end"},
        ErrorCase{"technique T\nend\n", 7, "has no pass"},
        ErrorCase{"technique T\n" PASS_BODY "  end\nend\ntechnique T\n", 13, "defined twice"},
        ErrorCase{"technique T\n" PASS_BODY "  end\n" PASS_BODY, 12, "defined twice"},
        ErrorCase{"technique T\n  parameter float x\n", 8, "expected pass or end"},
        ErrorCase{"technique T\n" PASS_BODY "    Frobnicate = 1\n", 11, "unknown render state"},
        ErrorCase{"technique T\n" PASS_BODY "    SrcBlend = Sideways\n", 11, "not a value of SrcBlend"},
        ErrorCase{"technique T\n" PASS_BODY "    ZEnable = 2\n", 11, "not a value of ZEnable"},
        ErrorCase{"technique T\n" PASS_BODY "    ZEnable true\n", 11, "expected: STATE = VALUE"},
        ErrorCase{"technique T\n  pass P\n    vertex Nope\n    fragment F\n  end\nend\n", 9, "no program named Nope"},
        ErrorCase{"technique T\n  pass P\n    vertex F\n    fragment F\n  end\nend\n", 9, "is not a vertex program"},
        ErrorCase{"technique T\n  pass P\n    vertex V\n  end\nend\n", 8, "names no fragment program"},
        ErrorCase{"technique T\n" PASS_BODY "  end extra\nend\n", 11, "unexpected text after end"}));

// Input one byte over kEffectMaxSourceSize is refused for its size alone.
TEST(EffectFormat, RefusesOversizedInputAndCountsLimits) {
  std::string big(kEffectMaxSourceSize + 1, ' ');
  EffectSource source;
  EffectParseError error;
  EXPECT_FALSE(ParseEffectSource(big.data(), big.size(), source, error));
  EXPECT_NE(error.message.find("larger than"), std::string::npos);

  std::string many = kPrograms;
  for (int i = 0; i <= kEffectMaxParameters; ++i) many += "parameter float p" + std::to_string(i) + "\n";
  EXPECT_FALSE(ParseEffectSource(many.data(), many.size(), source, error));
  EXPECT_EQ(error.line, 6 + kEffectMaxParameters + 1);

  // A NUL byte inside the given length is an error of its own, not the end of the text.
  std::string withNul = std::string(kPrograms) + "parameter float x";
  withNul += '\0';
  EXPECT_FALSE(ParseEffectSource(withNul.data(), withNul.size(), source, error));
  EXPECT_NE(error.message.find("NUL"), std::string::npos);

  // Only the given bytes count: the same text cut before "end" lacks it.
  std::string text = std::string(kPrograms) + "technique T\n" PASS_BODY "  end\nend\n";
  EXPECT_TRUE(ParseEffectSource(text.data(), text.size(), source, error));
  // Cutting the last 4 bytes drops the final "end\n", so the technique has no end.
  EXPECT_FALSE(ParseEffectSource(text.data(), text.size() - 4, source, error));
  EXPECT_NE(error.message.find("technique T has no end"), std::string::npos);
}

TEST(EffectFormat, ProgramTextDeclaresEveryUniformAndKeepsFileLines) {
  EffectSource s = Parse(kEffect);
  std::string text = BuildProgramText(s, 1);
  EXPECT_EQ(text.rfind("#version 330 core\n", 0), 0u);
  for (const char* line : {"#line 2\nuniform mat4 WorldViewProj;\n", "uniform vec4 Color;\n",
                           "#line 4\nuniform float Weights[3];\n", "uniform int Count;\n", "uniform bool UseFog;\n",
                           "#line 7\nuniform sampler2D DiffuseMap;\n", "uniform samplerCube SkyMap;\n",
                           "#line 16\nout vec4 fragColor;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(BuildProgramText(s, 2), "");
  EXPECT_EQ(BuildProgramText(s, -1), "");
}

// Three driver message layouts are read. A message with no line number gives 0, and an overlong
// number is capped at 999999999.
TEST(EffectFormat, FindsTheLineOfDriverMessages) {
  const std::pair<const char*, int> cases[] = {
      {"0:12(15): error: `x' undeclared", 12},
      {"ERROR: 0:7: 'x' : undeclared identifier", 7},
      {"0(31) : error C1008: undefined variable", 31},
      {"error: linking failed", 0},
      {"0:", 0},
      {"", 0},
      {"0:99999999999999(1): error", 999999999},
  };
  for (const auto& [message, line] : cases) EXPECT_EQ(LineOfGlslMessage(message), line) << message;
}

// The container is a 12-byte header followed by the unchanged source. It begins with "KFXO", byte
// 4 is read as the version, and bytes 8 to 11 hold the source length with the low byte first.
// Setting byte 11 to 1 makes the stated length far larger than the bytes present, which is
// reported as truncated.
TEST(EffectFormat, ContainerHoldsTheSourceAndRefusesDamage) {
  std::vector<uint8_t> object = WriteEffectObject(kEffect);
  ASSERT_EQ(object.size(), 12 + std::strlen(kEffect));
  EXPECT_EQ(std::string(object.begin(), object.begin() + 4), "KFXO");
  EffectSource s;
  EffectParseError error;
  ASSERT_TRUE(ReadEffectObject(object.data(), object.size(), s, error)) << error.message;
  EXPECT_EQ(s.techniques.size(), 2u);

  struct Damage {
    size_t at;
    uint8_t value;
    const char* message;
  };
  for (const Damage& d : {Damage{0, 'X', "not a compiled effect"}, Damage{4, 2, "version 2"},
                          Damage{11, 1, "truncated"}}) {
    std::vector<uint8_t> bad = object;
    bad[d.at] = d.value;
    EXPECT_FALSE(ReadEffectObject(bad.data(), bad.size(), s, error));
    EXPECT_NE(error.message.find(d.message), std::string::npos) << error.message;
  }
  // 11 bytes cannot hold the 12-byte header, and a null buffer of size 0 is refused as well.
  EXPECT_FALSE(ReadEffectObject(object.data(), 11, s, error));
  EXPECT_FALSE(ReadEffectObject(nullptr, 0, s, error));
  // A container whose source is cut short is parsed as such, and fails as such.
  std::vector<uint8_t> cut = object;
  cut.resize(object.size() - 5);
  uint32_t length = uint32_t(cut.size() - 12);
  for (int i = 0; i < 4; ++i) cut[8 + i] = uint8_t(length >> (8 * i));
  EXPECT_FALSE(ReadEffectObject(cut.data(), cut.size(), s, error));
  EXPECT_NE(error.message.find("has no end"), std::string::npos);
}

}  // namespace
