// Fuzz target: the scene reader on arbitrary text (malformed XML, huge texts,
// deep nesting). Nothing may crash or touch memory outside a field; the
// nesting pre-scan must never count less than TinyXML nests; a scene that
// loads must save to a text that loads again and saves to the same text.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "base/xml_document.h"

namespace {

int TreeDepth(const TiXmlNode* node) {
  int deepest = 0;
  for (const TiXmlElement* e = node->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
    deepest = std::max(deepest, 1 + TreeDepth(e));
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  // TinyXML on its own, where the input is small enough to nest safely.
  if (size < 32768) {
    std::string copy(text, strnlen(text, size));
    copy.append(16, '\0');
    TiXmlDocument raw;
    raw.Parse(copy.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (!raw.Error() && XmlNestingDepth(copy.c_str(), 1 << 30) + 1 < TreeDepth(&raw)) __builtin_trap();
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  if (scene.LoadSceneFromText(text, size) != kSceneLoaded) return 0;
  for (int i = 0; i < scene.ObjectCount(); ++i)
    if (strnlen(scene.ObjectAt(i)->GetName(), kNodeNameSize) >= size_t(kNodeNameSize)) __builtin_trap();
  scene.StartPlaying();
  for (int frame = 0; frame < 4; ++frame) {
    scene.Update(0.5f);
    scene.Render(true);
  }
  scene.StopPlaying();

  std::string saved = scene.SaveSceneToText();
  DevicelessServices againOffline;
  Scene again{ProgramTypes(), againOffline};
  again.Initialise();
  if (again.LoadSceneFromText(saved.data(), saved.size()) != kSceneLoaded) __builtin_trap();
  if (again.SaveSceneToText() != saved) __builtin_trap();
  return 0;
}
