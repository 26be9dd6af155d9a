// EffectCache: every effect file loaded at start-up (compiled ".fxo" from the
// pack, or ".fxo"/".fx" from the "Data\Shaders" folders on disk) with the
// material templates beside them; lookup by name, the technique and pass
// loop with the pass render states and the double-sided rule, and the
// parameter setters, which keep each effect's values. Depends on the
// effect format, material templates, the media pack, the RenderDevice and
// the log. With a device, every pass's GLSL programs are built when the
// effect is added; a pass then draws with its program and the values
// committed to it, and End hands drawing back to the fixed-function pipeline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/media_pack.h"
#include "render/effect_format.h"
#include "render/material.h"
#include "render/render_device.h"

class Log;

struct EffectRef {
  char name[128] = {};
  int32_t index = -1;
};

// A linked program of one vertex and fragment program pair of an effect,
// with where each parameter and sampler sits in it (-1 when unused).
struct EffectProgramBinding {
  int vertexProgram = -1, fragmentProgram = -1;
  uint32_t program = 0;  // 0 when it did not build
  std::vector<int32_t> parameterLocations;
};

struct EffectEntry {
  char fileName[256] = {};  // with the ".fxo" extension
  char folder[256] = {};    // with its trailing backslash
  uint8_t modelEffect = 0;  // 1 for effects of "Data\Shaders\EMD"
  EffectSource source;
  // Per parameter, every component as a 32-bit word: float bits for float,
  // vector and matrix parameters, integers for int and bool ones.
  std::vector<std::vector<uint32_t>> values;
  int technique = 0;   // the technique Begin uses
  std::vector<EffectProgramBinding> programs;
  // Per technique, per pass: the index into programs (-1 without a device).
  std::vector<std::vector<int>> passPrograms;
  bool dirty = false;  // values changed since CommitChanges
};

class EffectCache {
 public:
  // Effects that fail to parse or build are written to log (nothing is
  // written without one).
  explicit EffectCache(RenderDevice& device, Log* log = nullptr) : device_(device), log_(log) {}

  // Loads every effect and template (see the file comment); false when none.
  bool LoadAll();
  // One effect from ".fxo" bytes (or ".fx" text when source is set); false,
  // with the reason logged, when it does not parse.
  bool AddEffect(const uint8_t* data, size_t size, const std::string& fileName, const std::string& folder,
                 bool modelEffect, bool source = false);

  EffectRef Find(const char* name) const;  // name + ".fxo", any letter case

  // True when the effect has the technique and each of its passes' programs
  // built on this device (a caller may then fall back to another).
  bool TechniqueBuilt(const EffectRef& ref, const char* technique) const;
  void Begin(const EffectRef& ref, const char* technique);
  bool NextPass(const EffectRef& ref);
  void EndPass(const EffectRef& ref);
  void End(const EffectRef& ref);
  void CommitChanges(const EffectRef& ref);

  void SetFloat(const EffectRef& ref, const char* name, float value);
  void SetFloatArray(const EffectRef& ref, const char* name, const float* values, int count);
  void SetVector(const EffectRef& ref, const char* name, const float vector[4]);
  void SetVectorArray(const EffectRef& ref, const char* name, const float* vectors, int count);
  void SetMatrix(const EffectRef& ref, const char* name, const float matrix[16]);
  void SetMatrixArray(const EffectRef& ref, const char* name, const float* matrices, int count);
  void SetInt(const EffectRef& ref, const char* name, int value);
  void SetIntArray(const EffectRef& ref, const char* name, const int* values, int count);
  void SetBool(const EffectRef& ref, const char* name, bool value);
  void SetBoolArray(const EffectRef& ref, const char* name, const bool* values, int count);

  void SetDoubleSided(bool doubleSided) { doubleSided_ = doubleSided; }
  EffectRef GetActive() const { return active_; }
  void OnLostDevice() {}
  void OnResetDevice() {}

  // The effect's current values of a parameter (empty when unknown).
  const std::vector<uint32_t>* Values(const EffectRef& ref, const char* name) const;
  int PassCount() const { return passCount_; }
  int Count() const { return int(entries_.size()); }
  const EffectEntry& Entry(int index) const { return entries_[index]; }
  MaterialTemplateList& Templates() { return templates_; }

  // Where LoadAll reads: the pack (the saver) or the disk (the editor).
  bool fromPack = false;
  void SetPack(PackView pack) {
    pack_ = pack;
    packSet_ = true;
  }

 private:
  EffectEntry* Valid(const EffectRef& ref);
  // Writes count elements of the caller's array into the parameter (as many
  // as it holds), converted to the parameter's kind.
  enum class SourceKind { kFloat, kInt, kBool };
  void BuildPrograms(EffectEntry& entry);
  void Upload(const EffectEntry& entry, const EffectProgramBinding& binding);
  void Store(const EffectRef& ref, const char* name, const void* source, size_t count, SourceKind from);

  RenderDevice& device_;
  Log* log_;
  std::vector<EffectEntry> entries_;
  MaterialTemplateList templates_;
  PackView pack_;
  bool packSet_ = false;
  int passCount_ = 0;
  int currentPass_ = 0;
  bool doubleSided_ = false;
  EffectRef active_;
  const EffectProgramBinding* bound_ = nullptr;  // the program of the pass being drawn
  std::vector<float> floatScratch_;
  std::vector<int32_t> intScratch_;
};
