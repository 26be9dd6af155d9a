// Effect files: the text form (".fx": parameters, samplers, GLSL 330 vertex
// and fragment programs, techniques made of passes with render states), its
// parser over a bounded memory block, the GLSL text handed to the driver for
// each program, and the compiled container (".fxo") the packs carry. No
// device and no GL here; docs/effect_format.md describes the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a parameter holds, and so which setters reach it: float (SetFloat,
// SetFloatArray), vector (4 floats: SetVector, SetVectorArray, SetFloatArray),
// matrix (4 x 4 floats: SetMatrix, SetMatrixArray), int (SetInt, SetIntArray),
// bool (SetBool, SetBoolArray).
enum class EffectParamKind { kFloat, kVector, kMatrix, kInt, kBool };

enum class EffectSamplerType { k2D, kCube, kVolume };
enum class EffectProgramStage { kVertex, kFragment };

struct EffectParameter {
  std::string name;
  EffectParamKind kind = EffectParamKind::kFloat;
  int count = 0;                // array length; 0 for a single value
  std::vector<float> defaults;  // empty, or every component (ints and bools as numbers)
  int line = 0;
};

struct EffectSampler {
  std::string name;
  int stage = 0;  // texture stage 0..7 whose bound texture it reads
  EffectSamplerType type = EffectSamplerType::k2D;
  int line = 0;
};

struct EffectProgram {
  std::string name;
  EffectProgramStage stage = EffectProgramStage::kVertex;
  std::string body;   // the GLSL lines between the header and end_program
  int firstLine = 0;  // line of the body's first line in the effect file
  int line = 0;       // line of the header
};

// A render state a pass sets, by the device's state number and value
// (floats as their bit pattern).
struct EffectRenderState {
  uint32_t state = 0;
  uint32_t value = 0;
  int line = 0;
};

struct EffectPass {
  std::string name;
  int vertexProgram = -1;  // index into EffectSource::programs
  int fragmentProgram = -1;
  std::vector<EffectRenderState> states;
  int line = 0;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
  int line = 0;
};

struct EffectSource {
  std::vector<EffectParameter> parameters;
  std::vector<EffectSampler> samplers;
  std::vector<EffectProgram> programs;
  std::vector<EffectTechnique> techniques;

  // Exact names; -1 when absent. Views, so that looking a name up from a
  // C string (every parameter set of every draw) builds no string.
  int FindParameter(std::string_view name) const;
  int FindTechnique(std::string_view name) const;
  int FindSampler(std::string_view name) const;
};

struct EffectParseError {
  int line = 0;  // 1-based line of the effect file; 0 when not tied to a line
  std::string message;
};

// Limits that keep a damaged or hostile file from asking for unbounded work.
constexpr size_t kEffectMaxSourceSize = 1 << 20;
constexpr int kEffectMaxTechniques = 64;
constexpr int kEffectMaxPasses = 16;
constexpr int kEffectMaxParameters = 256;
constexpr int kEffectMaxPrograms = 128;
constexpr int kEffectMaxArrayLength = 256;
constexpr int kEffectStageCount = 8;

// Parses an effect file. On failure out is left empty and error says what and where.
bool ParseEffectSource(const char* text, size_t size, EffectSource& out, EffectParseError& error);

// The complete GLSL text of a program as given to the driver: the version
// line, the uniforms of every parameter and sampler, then the body; #line
// directives make the driver's messages count lines of the effect file.
std::string BuildProgramText(const EffectSource& source, int programIndex);

// Finds the effect-file line a driver message points at (Mesa "0:LINE(COL):",
// NVIDIA "0(LINE) :", AMD "ERROR: 0:LINE:"); 0 when it names none.
int LineOfGlslMessage(const std::string& message);

// The compiled container: "KFXO", a 32-bit version, the source's byte count,
// then the validated source itself.
constexpr uint32_t kEffectObjectVersion = 1;
std::vector<uint8_t> WriteEffectObject(const std::string& sourceText);
// Checks the container and parses the source it holds.
bool ReadEffectObject(const uint8_t* data, size_t size, EffectSource& out, EffectParseError& error);

// Names of the render states and of their values as the file spells them.
const char* EffectRenderStateName(uint32_t state);
