// Generation of the GLSL programs that emulate the fixed-function pipeline:
// one vertex and fragment program per combination of the states that change
// the code (vertex layout, texture-stage operations and arguments, lighting,
// fog mode, alpha test). Pure text generation; the device compiles and
// caches the programs by key.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

constexpr int kFfStages = 4;  // texture stages the emulation runs

struct FfStageKey {
  uint8_t colorOp, colorArg0, colorArg1, colorArg2;
  uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
  uint8_t texCoordIndex;  // texture coordinate set
  uint8_t textureKind;    // 0 none bound, 1 2D, 2 cube, 3 volume
  uint8_t pad[2];
};

struct FfProgramKey {
  uint8_t pretransformed;
  uint8_t hasNormal, hasDiffuse, hasSpecular;
  uint8_t texCoordCount;
  uint8_t lighting, specularEnable, colorVertex;
  uint8_t diffuseSource, specularSource, ambientSource, emissiveSource;
  uint8_t fogEnable, fogTableMode, fogVertexMode, alphaFunc;  // alphaFunc 0 = no test
  FfStageKey stages[kFfStages];

  bool operator==(const FfProgramKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

struct FfProgramKeyHash {
  size_t operator()(const FfProgramKey& key) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(key); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

std::string GenerateFfVertexShader(const FfProgramKey& key);
std::string GenerateFfFragmentShader(const FfProgramKey& key);

constexpr int kFfMaxLights = 8;
