/*
 * Keeps one entry per distinct name and folder pair, each owning an EmdMesh, and hands out EmdRefs
 * that carry the entry's index. Load searches the entries in order and returns a loaded match at
 * once. It reads a failed match again in place, or appends a new entry. Bytes come from the media
 * pack when fromPack is set and from disk otherwise. Entries are held by unique_ptr, so a mesh
 * keeps its address while the vector grows. Every mesh operation goes through Mesh(), which turns
 * an out-of-range reference into null, so the forwarding methods do nothing or return a fallback
 * value.
 */
#include "model/emd_cache.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "media/media_pack.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/window_system.h"
#include "base/fixed_text.h"

bool EmdCache::Read(const std::string& member, std::vector<uint8_t>& out) const {
  out.clear();
  // The pack stored by SetPack is used only once packSet_ is true; before that, each read asks
  // GetPackView() afresh.
  if (fromPack) return MediaPack::Extract(member.c_str(), packSet_ ? pack_ : GetPackView(), out);
  return LoadMediaFile(false, member, out);
}

EmdRef EmdCache::Load(const char* name, const char* folder, bool quiet) {
  if (!name) name = "";
  if (!folder) folder = "";
  EmdRef ref;
  // Fields hold 127 characters; requests are compared as they would be stored.
  CopyText(ref.name, name);
  CopyText(ref.folder, folder);
  // Linear search over every entry, so its cost grows with the number of distinct meshes; names
  // and folders must both match byte for byte.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const EmdCacheEntry& e = *entries_[i];
    if (std::strcmp(e.name, ref.name) == 0 && std::strcmp(e.folder, ref.folder) == 0) {
      ref.index = int(i);
      break;
    }
  }
  // A loaded match returns without touching disk or pack, while an earlier failure falls through
  // and is read again into the same entry.
  if (ref.index >= 0 && entries_[size_t(ref.index)]->loaded) return ref;
  if (ref.index < 0) {
    auto entry = std::make_unique<EmdCacheEntry>(render_);
    CopyText(entry->name, name);
    CopyText(entry->folder, folder);
    // The entry lives behind a unique_ptr, so growing entries_ never moves an EmdMesh whose
    // address Mesh() has already handed out.
    entries_.push_back(std::move(entry));
    ref.index = int(entries_.size()) - 1;
  }
  EmdCacheEntry& entry = *entries_[size_t(ref.index)];
  // The folder is joined to the name with no separator added, so "models/" + "tree.emd" gives
  // "models/tree.emd" but "models" + "tree.emd" gives "modelstree.emd".
  const std::string path = std::string(folder) + name;
  std::vector<uint8_t> bytes;
  {
    // A quiet load may miss by design (the editor's marker meshes in a saver).
    std::optional<MediaPack::ProbeScope> probe;
    // The optional scope exists only inside this block, so it covers just this one read and parse.
    if (quiet) probe.emplace();
    // Short-circuiting skips parsing when the read fails or returns no bytes, and loaded is
    // overwritten on every attempt, so a retried entry that fails again stays unloaded.
    entry.loaded = Read(path, bytes) && !bytes.empty() && entry.mesh.Load(path.c_str(), bytes.data(), bytes.size());
  }
  // The box appears on every failing non-quiet call, including repeated attempts at the same
  // missing file.
  if (!entry.loaded && !quiet) {
    const std::string text = std::string("EMD file ") + name + " not loaded. There why some objects will be missed.";
    ShowMessageBox(text.c_str(), "Warning!", MessageBoxKind::kWarning);
    SetCursorVisible(false);
  }
  return ref;
}

EmdMesh* EmdCache::Mesh(const EmdRef& ref) {
  // Both bounds are checked, so a default EmdRef (index -1) and any index at or past Count() yield
  // null.
  if (ref.index < 0 || ref.index >= Count()) return nullptr;
  return &entries_[size_t(ref.index)]->mesh;
}

bool EmdCache::Loaded(const EmdRef& ref) const {
  return ref.index >= 0 && ref.index < Count() && entries_[size_t(ref.index)]->loaded;
}

void EmdCache::Render(const EmdRef& ref, const EffectRef& effect, const char* technique, bool onlyMaterial,
                      int material) {
  if (EmdMesh* m = Mesh(ref)) m->Render(effect, technique, onlyMaterial, material);
}
void EmdCache::UpdateSkin(const EmdRef& ref, const EffectRef& effect, float time) {
  if (EmdMesh* m = Mesh(ref)) m->UpdateSkin(effect, time);
}
void EmdCache::RenderFixed(const EmdRef& ref) {
  if (EmdMesh* m = Mesh(ref)) m->RenderFixed();
}
void EmdCache::SetPosition(const EmdRef& ref, float x, float y, float z) {
  if (EmdMesh* m = Mesh(ref)) m->SetPosition(x, y, z);
}
void EmdCache::Move(const EmdRef& ref, float dx, float dy, float dz) {
  if (EmdMesh* m = Mesh(ref)) m->Move(dx, dy, dz);
}
void EmdCache::SetRotation(const EmdRef& ref, const Float4x4& rotation) {
  if (EmdMesh* m = Mesh(ref)) m->SetRotation(rotation);
}
void EmdCache::SetScale(const EmdRef& ref, float sx, float sy, float sz) {
  if (EmdMesh* m = Mesh(ref)) m->SetScale(sx, sy, sz);
}
void EmdCache::SetHeight(const EmdRef& ref, float h) {
  if (EmdMesh* m = Mesh(ref)) m->SetHeight(h);
}
float EmdCache::ScaleForWidth(const EmdRef& ref, float w) {
  EmdMesh* m = Mesh(ref);
  return m ? m->ScaleForWidth(w) : 0.f;
}
float EmdCache::ScaleForDepth(const EmdRef& ref, float d) {
  EmdMesh* m = Mesh(ref);
  return m ? m->ScaleForDepth(d) : 0.f;
}
void EmdCache::UpdateWorld(const EmdRef& ref) {
  if (EmdMesh* m = Mesh(ref)) m->UpdateWorld();
}
const float* EmdCache::GetBox(const EmdRef& ref) {
  EmdMesh* m = Mesh(ref);
  return m ? m->GetBox() : nullptr;
}
int EmdCache::GetObjectCount(const EmdRef& ref) {
  EmdMesh* m = Mesh(ref);
  return m ? m->GetObjectCount() : 0;
}
void EmdCache::SetTexturing(const EmdRef& ref, bool texturing) {
  if (EmdMesh* m = Mesh(ref)) m->SetTexturing(texturing);
}
void EmdCache::SetAlphaRef(const EmdRef& ref, uint32_t value) {
  if (EmdMesh* m = Mesh(ref)) m->SetAlphaRef(value);
}
void EmdCache::SetBlend(const EmdRef& ref, bool blend) {
  if (EmdMesh* m = Mesh(ref)) m->SetBlend(blend);
}
void EmdCache::SetAlphaOverride(const EmdRef& ref, bool alphaOverride) {
  if (EmdMesh* m = Mesh(ref)) m->SetAlphaOverride(alphaOverride);
}
void EmdCache::SetAnimationController(const EmdRef& ref, AnimController* controller) {
  if (EmdMesh* m = Mesh(ref)) m->SetAnimationController(controller);
}
int EmdCache::FindLocator(const EmdRef& ref, const char* name) {
  EmdMesh* m = Mesh(ref);
  // An invalid reference gives -1, the same answer as a locator name that is not found.
  return m ? m->FindLocator(name) : -1;
}
Float4x4 EmdCache::GetLocatorMatrix(const EmdRef& ref, int index) {
  EmdMesh* m = Mesh(ref);
  // An invalid reference yields the identity matrix rather than an error.
  return m ? m->GetLocatorMatrix(index) : kIdentity4x4;
}
