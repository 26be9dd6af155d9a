// EmdCache: the program's meshes, shared by file name and folder. Reads from
// the media pack (the saver) or the disk (the editor); a file that does not
// load is reported once per attempt unless the caller asks for quiet. Nodes
// hold EmdRefs; every EmdMesh operation has a counterpart here taking one
// (an invalid reference is ignored).
#pragma once

#include <memory>
#include <vector>

#include "media/media_pack.h"
#include "model/emd_mesh.h"

struct EmdRef {
  char name[128] = {};
  char folder[128] = {};
  int index = -1;  // -1: none
};

struct EmdCacheEntry {
  explicit EmdCacheEntry(RenderServices& render) : mesh(render) {}
  EmdMesh mesh;
  char name[128] = {};
  char folder[128] = {};
  bool loaded = false;
};

class EmdCache {
 public:
  // Its meshes draw with render's device and caches; render outlives it.
  explicit EmdCache(RenderServices& render) : render_(render) {}
  EmdCache(const EmdCache&) = delete;
  EmdCache& operator=(const EmdCache&) = delete;

  // Remembers the window that owns the warning box.
  void Initialize(void* owner) { owner_ = owner; }

  // The mesh of folder + name: a loaded entry of the same name and folder
  // (compared exactly) is returned at once, one that failed before is tried
  // again in place, otherwise a new entry is made. On failure the warning
  // box appears unless quiet; the reference carries the entry's index either
  // way (Loaded() tells).
  EmdRef Load(const char* name, const char* folder, bool quiet = false);

  bool fromPack = false;
  // The pack read when fromPack is set; the executable's own by default.
  void SetPack(PackView pack) {
    pack_ = pack;
    packSet_ = true;
  }

  int Count() const { return int(entries_.size()); }
  const EmdCacheEntry& Entry(int index) const { return *entries_[size_t(index)]; }
  // The mesh of a reference (null when the index is invalid); its address
  // stays the same for the whole run.
  EmdMesh* Mesh(const EmdRef& ref);
  bool Loaded(const EmdRef& ref) const;

  // [SECTION] EmdMesh counterparts
  void Render(const EmdRef& ref, const EffectRef& effect, const char* technique, bool onlyMaterial, int material);
  void UpdateSkin(const EmdRef& ref, const EffectRef& effect, float time = 0.f);
  void RenderFixed(const EmdRef& ref);
  void SetPosition(const EmdRef& ref, float x, float y, float z);
  void Move(const EmdRef& ref, float dx, float dy, float dz);
  void SetRotation(const EmdRef& ref, const Float4x4& rotation);
  void SetScale(const EmdRef& ref, float sx, float sy, float sz);
  void SetHeight(const EmdRef& ref, float h);
  float ScaleForWidth(const EmdRef& ref, float w);  // 0 for an invalid reference
  float ScaleForDepth(const EmdRef& ref, float d);
  void UpdateWorld(const EmdRef& ref);
  const float* GetBox(const EmdRef& ref);  // null for an invalid reference
  int GetObjectCount(const EmdRef& ref);
  void SetTexturing(const EmdRef& ref, bool texturing);
  void SetAlphaRef(const EmdRef& ref, uint32_t value);
  void SetBlend(const EmdRef& ref, bool blend);
  void SetAlphaOverride(const EmdRef& ref, bool alphaOverride);
  void SetAnimationController(const EmdRef& ref, AnimController* controller);
  int FindLocator(const EmdRef& ref, const char* name);
  Float4x4 GetLocatorMatrix(const EmdRef& ref, int index);

 private:
  bool Read(const std::string& member, std::vector<uint8_t>& out) const;

  RenderServices& render_;
  std::vector<std::unique_ptr<EmdCacheEntry>> entries_;
  PackView pack_;
  bool packSet_ = false;
  void* owner_ = nullptr;
};
