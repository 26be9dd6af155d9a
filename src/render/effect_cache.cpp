// Effect loading from the pack or the disk, lookup, the pass loop and the
// parameter values.
//
// [SECTION] Loading   [SECTION] Pass loop   [SECTION] Parameters
#include "render/effect_cache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>  // Required for: listing the effect folders in the editor

#include "log/log.h"
#include "platform/file_io.h"
#include "base/fixed_text.h"

namespace {

// A suffix longer than the text is never a match; otherwise the tail is compared with
// EqualsNoCase.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  size_t m = std::strlen(suffix);
  return text.size() >= m && EqualsNoCase(text.c_str() + text.size() - m, suffix);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t m = std::strlen(prefix);
  return text.size() >= m && EqualsNoCase(text.substr(0, m).c_str(), prefix);
}

// Words per element: 4 for a vector, 16 for a matrix, 1 otherwise.
int Components(EffectParamKind kind) {
  return kind == EffectParamKind::kVector ? 4 : kind == EffectParamKind::kMatrix ? 16 : 1;
}

// The bits are copied unchanged, so float and integer parameters share one vector of 32-bit words
// exactly.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// [SECTION] Loading

bool EffectCache::AddEffect(const uint8_t* data, size_t size, const std::string& fileName,
                            const std::string& folder, bool modelEffect, bool source) {
  EffectEntry entry;
  EffectParseError error;
  // A source buffer is parsed as effect text, anything else as a compiled object. On failure the
  // log line shows folder, file and line, and nothing is added.
  bool ok = source ? ParseEffectSource(reinterpret_cast<const char*>(data), size, entry.source, error)
                   : ReadEffectObject(data, size, entry.source, error);
  if (!ok) {
    if (log_ != nullptr) log_->Write("%s%s(%d): %s", folder.c_str(), fileName.c_str(), error.line, error.message.c_str());
    return false;
  }
  std::string name = fileName;
  // Example: "water.fx" is stored as "water.fxo", so Find, which appends ".fxo", matches it
  // whether it came from source or object.
  if (source && EndsWithNoCase(name, ".fx")) name += "o";  // listed under its compiled name
  CopyText(entry.fileName, name.c_str());
  CopyText(entry.folder, folder.c_str());
  entry.modelEffect = modelEffect ? 1 : 0;
  // Every parameter starts at its default (zeros without one).
  for (const EffectParameter& p : entry.source.parameters) {
    // An array count below 1 counts as 1. Example: an array of 3 matrices takes 48 words.
    size_t count = size_t(Components(p.kind)) * size_t(std::max(p.count, 1));
    std::vector<uint32_t> words(count, 0);
    bool floats = p.kind != EffectParamKind::kInt && p.kind != EffectParamKind::kBool;
    for (size_t i = 0; i < p.defaults.size() && i < count; ++i)
      words[i] = floats ? FloatBits(p.defaults[i]) : uint32_t(int32_t(p.defaults[i]));
    entry.values.push_back(std::move(words));
  }
  // Marks the values as not yet uploaded, which CommitChanges tests.
  entry.dirty = true;
  // Without a device, programs and passPrograms stay empty; NextPass then sets render states only
  // and TechniqueBuilt reports false.
  if (device_.HasDevice()) BuildPrograms(entry);
  entries_.push_back(std::move(entry));
  return true;
}

void EffectCache::BuildPrograms(EffectEntry& entry) {
  const EffectSource& src = entry.source;
  // passPrograms gets one list per technique, in technique order, each holding one program index
  // per pass by position; NextPass indexes it as passPrograms[technique][pass].
  for (const EffectTechnique& technique : src.techniques) {
    std::vector<int> passes;
    for (const EffectPass& pass : technique.passes) {
      // Passes that draw with the same pair share one program.
      int found = -1;
      for (size_t i = 0; i < entry.programs.size() && found < 0; ++i)
        if (entry.programs[i].vertexProgram == pass.vertexProgram &&
            entry.programs[i].fragmentProgram == pass.fragmentProgram)
          found = int(i);
      if (found < 0) {
        EffectProgramBinding binding;
        binding.vertexProgram = pass.vertexProgram;
        binding.fragmentProgram = pass.fragmentProgram;
        std::string log;
        // A failed build is logged and kept with program 0, so its pass still has an index, which
        // NextPass and TechniqueBuilt then refuse.
        if (device_.CreateProgram(BuildProgramText(src, pass.vertexProgram), BuildProgramText(src, pass.fragmentProgram),
                                  binding.program, log) != kGpuOk) {
          if (log_ != nullptr)
            log_->Write("%s%s: technique %s pass %s: %s", entry.folder, entry.fileName, technique.name.c_str(),
                        pass.name.c_str(), log.c_str());
          binding.program = 0;
        }
        if (binding.program != 0) {
          // Locations are kept in the same order as the parameters and entry.values, so Upload
          // pairs them by index.
          for (const EffectParameter& p : src.parameters)
            binding.parameterLocations.push_back(device_.UniformLocation(binding.program, p.name.c_str()));
          // Samplers read their stage for the program's whole life.
          device_.SetProgram(binding.program);
          for (const EffectSampler& s : src.samplers)
            device_.SetSamplerStage(device_.UniformLocation(binding.program, s.name.c_str()), uint32_t(s.stage));
          device_.SetProgram(0);
        }
        found = int(entry.programs.size());
        entry.programs.push_back(std::move(binding));
      }
      passes.push_back(found);
    }
    entry.passPrograms.push_back(std::move(passes));
  }
}

// Values are copied word for word into member scratch buffers of the right type, reused from call
// to call. Example: 48 matrix words divided by 16 gives 3 matrices. Locations below 0 are skipped.
void EffectCache::Upload(const EffectEntry& entry, const EffectProgramBinding& binding) {
  for (size_t p = 0; p < binding.parameterLocations.size() && p < entry.values.size(); ++p) {
    int32_t location = binding.parameterLocations[p];
    if (location < 0) continue;
    const std::vector<uint32_t>& words = entry.values[p];
    EffectParamKind kind = entry.source.parameters[p].kind;
    uint32_t components = uint32_t(Components(kind));
    uint32_t count = uint32_t(words.size()) / components;
    // Int and bool words already hold int32 values.
    if (kind == EffectParamKind::kInt || kind == EffectParamKind::kBool) {
      intScratch_.resize(words.size());
      std::memcpy(intScratch_.data(), words.data(), words.size() * 4);
      device_.SetUniformInts(location, count, intScratch_.data());
      continue;
    }
    floatScratch_.resize(words.size());
    std::memcpy(floatScratch_.data(), words.data(), words.size() * 4);
    if (kind == EffectParamKind::kMatrix)
      device_.SetUniformMatrices(location, count, floatScratch_.data());
    else
      device_.SetUniformFloats(location, components, count, floatScratch_.data());
  }
}

bool EffectCache::LoadAll() {
  if (fromPack) {
    // Uses pack_ when packSet_ is set, and otherwise the view GetPackView returns.
    PackView view = packSet_ ? pack_ : GetPackView();
    std::vector<ArchiveEntry> members;
    MediaPack::List(view, members);
    for (const ArchiveEntry& m : members) {
      // The prefix test ignores case; the folder split below accepts either separator.
      if (!StartsWithNoCase(m.name, "Data\\Shaders")) continue;
      bool effect = EndsWithNoCase(m.name, ".fxo");
      bool emt = EndsWithNoCase(m.name, ".emt"), mtl = EndsWithNoCase(m.name, ".mtl");
      if (!effect && !emt && !mtl) continue;
      std::vector<uint8_t> bytes;
      if (!MediaPack::Extract(m.name.c_str(), view, bytes)) continue;
      size_t slash = m.name.find_last_of("\\/");
      std::string folder = slash == std::string::npos ? "" : m.name.substr(0, slash + 1);
      std::string file = slash == std::string::npos ? m.name : m.name.substr(slash + 1);
      // Pack effects are always compiled objects and are never flagged as model effects.
      if (effect) {
        AddEffect(bytes.data(), bytes.size(), file, folder, false);
      } else {
        // Templates are read from memory; no temporary file is needed.
        templates_.Load(reinterpret_cast<const char*>(bytes.data()), bytes.size(), file, folder, mtl);
      }
    }
    // True only when at least one effect loaded; templates do not count.
    return !entries_.empty();
  }
  namespace fs = std::filesystem;
  // The iterator does not descend into subfolders, so the EMD folder is listed separately and its
  // effects are flagged as model effects.
  const std::pair<const char*, bool> folders[] = {{"Data/Shaders", false}, {"Data/Shaders/EMD", true}};
  for (const auto& [folder, model] : folders) {
    std::error_code ec;
    // The error_code form makes a missing folder end the loop instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string file = it->path().filename().string();
      if (!EndsWithNoCase(file, ".fx")) continue;
      // Example: "sky.fx" gives base "sky", and "sky.fxo" is tried first.
      std::string base = file.substr(0, file.size() - 3);
      std::string windowsFolder = std::string(folder) + "/";
      // Folders are stored with backslashes, like pack member names.
      std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
      std::vector<uint8_t> bytes;
      // The compiled file first; the source when there is none or it is stale or damaged.
      if (ReadWholeFile(std::string(folder) + "/" + base + ".fxo", bytes) &&
          AddEffect(bytes.data(), bytes.size(), base + ".fxo", windowsFolder, model))
        continue;
      if (ReadWholeFile(std::string(folder) + "/" + file, bytes))
        AddEffect(bytes.data(), bytes.size(), file, windowsFolder, model, true);
    }
  }
  // Templates come only from the EMD folder, all .emt files before any .mtl. The last argument is
  // true for .mtl.
  for (const char* extension : {".emt", ".mtl"}) {
    std::error_code ec;
    for (fs::directory_iterator it("Data/Shaders/EMD", ec), end; !ec && it != end; it.increment(ec)) {
      std::string file = it->path().filename().string();
      if (!EndsWithNoCase(file, extension)) continue;
      std::vector<uint8_t> bytes;
      if (ReadWholeFile(it->path().string(), bytes))
        templates_.Load(reinterpret_cast<const char*>(bytes.data()), bytes.size(), file, "Data\\Shaders\\EMD\\",
                        std::strcmp(extension, ".mtl") == 0);
    }
  }
  return !entries_.empty();
}

// The name is kept even when nothing matches; the index is set only on a match, and the first
// match wins. The comparison ignores case, so "Water" matches "water.fxo".
EffectRef EffectCache::Find(const char* name) const {
  EffectRef ref;
  if (name == nullptr) return ref;
  CopyText(ref.name, name);
  std::string wanted = std::string(name) + ".fxo";
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (EqualsNoCase(entries_[i].fileName, wanted.c_str())) {
      ref.index = int32_t(i);
      break;
    }
  }
  return ref;
}

EffectEntry* EffectCache::Valid(const EffectRef& ref) {
  return ref.index >= 0 && ref.index < int(entries_.size()) ? &entries_[ref.index] : nullptr;
}

// [SECTION] Pass loop

bool EffectCache::TechniqueBuilt(const EffectRef& ref, const char* technique) const {
  // False when no programs were built, the technique is unknown, or any of its passes failed to
  // build.
  if (ref.index < 0 || ref.index >= int(entries_.size())) return false;
  const EffectEntry& e = entries_[ref.index];
  const int t = e.source.FindTechnique(technique);
  if (t < 0 || size_t(t) >= e.passPrograms.size()) return false;
  for (int index : e.passPrograms[t])
    if (index < 0 || e.programs[index].program == 0) return false;
  return true;
}

void EffectCache::Begin(const EffectRef& ref, const char* technique) {
  EffectEntry* e = Valid(ref);
  if (e == nullptr) return;
  // An unknown technique leaves the one used before (the first at the start).
  int t = technique != nullptr ? e->source.FindTechnique(technique) : -1;
  if (t >= 0) e->technique = t;
  // The pass counter restarts, and active_ records the effect that CommitChanges may upload into.
  // The calls go Begin, then pairs of NextPass and EndPass until NextPass returns false, then End.
  passCount_ = int(e->source.techniques[e->technique].passes.size());
  currentPass_ = 0;
  active_ = ref;
}

bool EffectCache::NextPass(const EffectRef& ref) {
  EffectEntry* e = Valid(ref);
  if (e == nullptr || currentPass_ >= passCount_) return false;
  // Applied before the pass's own states, so a cull state in the pass overrides it.
  if (doubleSided_) device_.SetRenderState(kRsCullMode, kCullNone);
  const EffectPass& pass = e->source.techniques[e->technique].passes[currentPass_];
  for (const EffectRenderState& s : pass.states) device_.SetRenderState(s.state, s.value);
  // Cleared every pass so CommitChanges never uploads into the previous pass's program.
  bound_ = nullptr;
  // Without built programs the pass still returns true, with render states only.
  if (size_t(e->technique) < e->passPrograms.size()) {
    int index = e->passPrograms[e->technique][currentPass_];
    const EffectProgramBinding* binding = index >= 0 ? &e->programs[index] : nullptr;
    // A program that did not build draws nothing rather than something else.
    if (binding != nullptr && binding->program == 0) return false;
    // If SetProgram fails, bound_ stays null and the pass still draws.
    if (binding != nullptr && device_.SetProgram(binding->program) == kGpuOk) {
      bound_ = binding;
      Upload(*e, *binding);
      e->dirty = false;
    }
  }
  return true;
}

void EffectCache::EndPass(const EffectRef& ref) {
  if (Valid(ref) != nullptr) ++currentPass_;
}

void EffectCache::End(const EffectRef& ref) {
  if (Valid(ref) == nullptr) return;
  // The program is unbound only if one was bound.
  active_.index = -1;
  passCount_ = currentPass_ = 0;
  if (bound_ != nullptr) device_.SetProgram(0);
  bound_ = nullptr;
}

void EffectCache::CommitChanges(const EffectRef& ref) {
  EffectEntry* e = Valid(ref);
  if (e == nullptr) return;
  // Values reach the program of the pass being drawn; a later pass takes
  // them when it begins.
  if (bound_ != nullptr && e->dirty && ref.index == active_.index) Upload(*e, *bound_);
  e->dirty = false;
}

// [SECTION] Parameters

const std::vector<uint32_t>* EffectCache::Values(const EffectRef& ref, const char* name) const {
  // The words are raw: float parameters come back as bit patterns.
  if (ref.index < 0 || ref.index >= int(entries_.size()) || name == nullptr) return nullptr;
  const EffectEntry& e = entries_[ref.index];
  int p = e.source.FindParameter(name);
  return p >= 0 ? &e.values[p] : nullptr;
}

// At most values.size() words are written; extra source elements are ignored and a shorter source
// leaves the tail unchanged. Example: SetFloat on a vector sets only its first component.
void EffectCache::Store(const EffectRef& ref, const char* name, const void* source, size_t count, SourceKind from) {
  EffectEntry* e = Valid(ref);
  if (e == nullptr || name == nullptr || source == nullptr || count == 0) return;
  int p = e->source.FindParameter(name);
  if (p < 0) return;
  EffectParamKind kind = e->source.parameters[p].kind;
  bool toFloat = kind != EffectParamKind::kInt && kind != EffectParamKind::kBool;
  std::vector<uint32_t>& values = e->values[p];
  size_t n = std::min(count, values.size());
  // Element by element from the caller's own array: no allocation per draw.
  for (size_t i = 0; i < n; ++i) {
    float f = 0.f;
    int32_t v = 0;
    if (from == SourceKind::kFloat) {
      f = static_cast<const float*>(source)[i];
      // A float into a bool becomes 1 when nonzero; into an int it is truncated toward zero.
      v = kind == EffectParamKind::kBool ? int32_t(f != 0.f) : int32_t(f);
    } else if (from == SourceKind::kInt) {
      v = static_cast<const int*>(source)[i];
      f = float(v);
    } else {
      v = static_cast<const bool*>(source)[i] ? 1 : 0;
      f = float(v);
    }
    // Int sources into bools are normalised, so 5 becomes 1.
    if (kind == EffectParamKind::kBool) v = v != 0;
    values[i] = toFloat ? FloatBits(f) : uint32_t(v);
  }
  // The next CommitChanges during a pass of this effect uploads the new values.
  e->dirty = true;
}

void EffectCache::SetFloat(const EffectRef& ref, const char* name, float value) { SetFloatArray(ref, name, &value, 1); }

void EffectCache::SetFloatArray(const EffectRef& ref, const char* name, const float* values, int count) {
  if (count > 0) Store(ref, name, values, size_t(count), SourceKind::kFloat);
}

void EffectCache::SetVector(const EffectRef& ref, const char* name, const float vector[4]) {
  SetFloatArray(ref, name, vector, 4);
}

void EffectCache::SetVectorArray(const EffectRef& ref, const char* name, const float* vectors, int count) {
  // Each vector is 4 floats; SetMatrixArray uses 16 per matrix.
  if (count > 0) SetFloatArray(ref, name, vectors, count * 4);
}

void EffectCache::SetMatrix(const EffectRef& ref, const char* name, const float matrix[16]) {
  SetFloatArray(ref, name, matrix, 16);
}

void EffectCache::SetMatrixArray(const EffectRef& ref, const char* name, const float* matrices, int count) {
  if (count > 0) SetFloatArray(ref, name, matrices, count * 16);
}

void EffectCache::SetInt(const EffectRef& ref, const char* name, int value) { SetIntArray(ref, name, &value, 1); }

void EffectCache::SetIntArray(const EffectRef& ref, const char* name, const int* values, int count) {
  if (count > 0) Store(ref, name, values, size_t(count), SourceKind::kInt);
}

void EffectCache::SetBool(const EffectRef& ref, const char* name, bool value) { SetBoolArray(ref, name, &value, 1); }

void EffectCache::SetBoolArray(const EffectRef& ref, const char* name, const bool* values, int count) {
  if (count > 0) Store(ref, name, values, size_t(count), SourceKind::kBool);
}
