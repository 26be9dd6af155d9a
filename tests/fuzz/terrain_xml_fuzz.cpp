// Fuzz target: a terrain's own scene-file elements ("Material", the grid sizes, "LandCell",
// fog) and its modifiers' ("Decal", "Grass" with "Intencity"), the input being the text of the
// terrain's properties followed by its modifiers. Nothing may crash or allocate beyond the
// grid limits; the cells always match the grid; a terrain that loads without a refusal saves
// to a text that loads again and saves to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nodes/all_types.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terrain.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

std::string Wrap(const char* data, size_t size) {
  // The input's first "|" separates the terrain's properties from its modifiers' elements.
  std::string text(data, size);
  size_t bar = text.find('|');
  std::string properties = text.substr(0, bar);
  std::string modifiers = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  return "<Scene><SceneObjects><Node><Name val=\"t\"/><Type val=\"Terrain\"/><Properties>" + properties +
         "</Properties><GFX><Type val=\"Decals\"/><Properties>" + modifiers +
         "</Properties></GFX><GFX><Type val=\"Grass\"/><Properties>" + modifiers +
         "</Properties></GFX><GFX><Type val=\"GlobalShadow\"/><Properties/></GFX></Node></SceneObjects></Scene>";
}

std::string Resave(const std::string& text, bool& refused) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  refused = false;
  if (scene.LoadSceneFromText(text.data(), text.size()) != kSceneLoaded) return {};
  for (int i = 0; i < scene.ObjectCount(); ++i) {
    auto* t = dynamic_cast<Terrain*>(scene.ObjectAt(i));
    if (t == nullptr) continue;
    if (t->cells.size() != size_t(t->NumX) * size_t(t->NumZ) || t->cells.size() > size_t(kTerrainMaxPoints))
      __builtin_trap();
    if (t->TextureCount() > kTerrainLayerCount) __builtin_trap();
    refused = refused || !t->LoadError().empty();
    for (GfxModifier* m : t->modifiers)
      if (auto* g = dynamic_cast<Grass*>(m))
        for (const GrassLayer& layer : g->layers)
          if (layer.chunks.empty() || layer.chunks[0].triangleCount > 4 * kGrassMaxBlades) __builtin_trap();
    (void)t->HeightAt(0.5f, -0.25f);
  }
  scene.StartPlaying();
  scene.Update(0.25f);
  scene.Render(false);
  return scene.SaveSceneToText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  bool refused = false;
  std::string first = Resave(Wrap(reinterpret_cast<const char*>(data), size), refused);
  if (first.empty() || refused) return 0;
  bool again = false;
  std::string second = Resave(first, again);
  if (again || second != first) __builtin_trap();
  return 0;
}
