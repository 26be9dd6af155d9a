// Collecting the files an exported saver needs (see scene_files.h).
#include "export/scene_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdlib.h>

#include <tinyxml.h>

#include "base/xml_document.h"
#include "model/anim_graph.h"
#include "nodes/all_types.h"
#include "platform/file_io.h"
#include "platform/window_system.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_members.h"
#include "scene/scene_services.h"
#include "sound/sound_system.h"

namespace {

// A name folded as the pack matches names.
std::string Key(std::string name) {
  for (char& c : name) c = (c == '/' || c == '\\' || c == '_') ? '/' : char(std::toupper(uint8_t(c)));
  return name;
}

std::string DiskPath(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// A graph's sequences, as the sequence store reads them (one leading
// separator of the folder dropped).
void AddGraphSequences(const std::string& graphName, ExportFileList& out) {
  std::vector<uint8_t> bytes;
  AnimGraph graph;
  if (!ReadWholeFile(DiskPath(graphName), bytes) || !ReadAnimGraph(bytes.data(), bytes.size(), graph)) return;
  for (const AnimSequenceFile& sequence : graph.sequences) {
    std::string name = std::string(sequence.path) + sequence.name;
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) name.erase(0, 1);
    out.Add(name);
  }
}

bool EndsWith(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Every file property in the scene (stored as NAME_filname with its folder
// in NAME_path), on nodes and modifiers alike.
void AddFileProperties(const TiXmlElement& element, ExportFileList& out) {
  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string tag = child->ValueStr();
    if (EndsWith(tag, "_filname")) {
      const char* file = child->Attribute("val");
      if (file != nullptr && file[0] != '\0') {
        const std::string base = tag.substr(0, tag.size() - std::strlen("_filname"));
        const TiXmlElement* path = element.FirstChildElement((base + "_path").c_str());
        const char* folder = path != nullptr ? path->Attribute("val") : nullptr;
        out.Add(std::string(folder != nullptr ? folder : "") + file);
      }
    }
    AddFileProperties(*child, out);
  }
}

}  // namespace

void ExportFileList::Add(const std::string& name) {
  if (name.empty()) return;
  if (keys_.insert(Key(name)).second) names_.push_back(name);
}

bool IsEditorFile(const std::string& name) {
  for (const char* part : {"Data/GUI", "Data\\GUI", "Data/Editor", "Data\\Editor"})
    if (name.find(part) != std::string::npos) return true;
  return false;
}

void AddCachedFiles(SceneServices& services, const SoundSystem* sound, ExportKind kind, ExportFileList& out) {
  for (int i = 0; i < services.meshes.Count(); ++i) {
    const EmdCacheEntry& e = services.meshes.Entry(i);
    out.Add(std::string(e.folder) + e.name);
  }
  for (int i = 0; i < services.textures.Count(); ++i) {
    const TextureEntry& e = services.textures.Entry(i);
    if (e.created || e.name[0] == '\0' || std::strcmp(e.name, "Screen") == 0) continue;
    const std::string name = std::string(e.folder) + e.name;
    // A model's texture is looked for beside the model first: that miss
    // leaves an entry too, for a file that is not there.
    if (!IsEditorFile(name) && !FindOnDisk(name).empty()) out.Add(name);
  }
  if (kind == ExportKind::kSaver) {
    for (int i = 0; i < services.effects.Count(); ++i) {
      const EffectEntry& e = services.effects.Entry(i);
      out.Add(std::string(e.folder) + e.fileName);
    }
  }
  MaterialTemplateList& templates = services.effects.Templates();
  for (size_t i = 0; i < templates.Count(); ++i) {
    const MaterialTemplate& t = templates.At(i);
    if (kind == ExportKind::kSaver || t.savedMaterial != 0)
      out.Add(std::string(t.folder) + t.name + (t.savedMaterial != 0 ? ".mtl" : ".emt"));
  }
  if (sound != nullptr) {
    for (int i = 0; i < sound->SampleCount(); ++i) out.Add(sound->SampleName(i));
    for (int i = 0; i < sound->StreamCount(); ++i) out.Add(sound->StreamName(i));
  }
  for (const AnimGraphStore::Entry& e : services.animGraphs.Entries()) {
    const std::string graph = std::string(e.folder) + e.name;
    out.Add(graph);
    AddGraphSequences(graph, out);
  }
}

namespace {

// The device the scene's nodes load with, as in the editor: some load files
// only when the device can draw what they are for (shaders of a water
// surface). Offscreen, without a display; without one where that fails.
struct CollectingDevice {
  CollectingDevice() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("KETRA3D_NO_MESSAGE_BOX", "1", 1);
    if (!VideoInit()) return;
    WindowDesc desc;
    desc.style = WindowStyle::kTestWindow;
    desc.title = "export";
    desc.width = 64, desc.height = 48;
    desc.forDevice = true;
    window = CreateAppWindow(desc, nullptr);
    if (window == kNoWindow) return;
    DisplayFacts facts;
    facts.description = "export";
    facts.modes = {{64, 48, 32}};
    if (device.EnumerateAdapters({facts}) != 0) return;
    device.SetDisplayMode(64, 48, 32, 0);
    device.SetWaitForVerticalRetrace(false);
    if (device.CreateDevice(window) != 0) return;
    services.geometry.Initialize(window);
    services.textures.Initialize(device.BackBufferFormat, nullptr);
  }
  ~CollectingDevice() {
    if (window != kNoWindow) DestroyAppWindow(window);
  }
  CollectingDevice(const CollectingDevice&) = delete;
  CollectingDevice& operator=(const CollectingDevice&) = delete;

  WindowHandle window = kNoWindow;
  RenderDevice device;
  SceneServices services{device};
};

}  // namespace

void CollectExportFiles(SceneServices& services, const SoundSystem* sound, const std::string& sceneFile,
                        ExportKind kind, ExportFileList& out) {
  AddCachedFiles(services, sound, kind, out);
  // What the caches do not keep: sequences of graphs, camera keys, sounds
  // without a sound device, and the textures models name.
  std::vector<SceneMember> members;
  std::string error;
  if (CollectSceneMembers(".", sceneFile, members, error)) {
    for (const SceneMember& member : members)
      if (member.found && !(IsEditorFile(member.name) && !EndsWith(member.name, ".EMD"))) out.Add(member.name);
  }
  std::vector<uint8_t> bytes;
  TiXmlDocument document;
  if (ReadWholeFile(sceneFile, bytes) &&
      ParseXmlText(document, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &error) &&
      document.RootElement() != nullptr) {
    ExportFileList named;
    AddFileProperties(*document.RootElement(), named);
    for (const std::string& name : named.Names())
      if (!IsEditorFile(name) && !FindOnDisk(name).empty()) out.Add(name);
  }
}

bool CollectSceneFiles(const std::string& sceneFile, ExportKind kind, ExportFileList& out, std::string& error) {
  auto loading = std::make_unique<CollectingDevice>();
  SceneServices& services = loading->services;
  // The effects and templates the saver loads from "Data\Shaders" (the
  // editor has them loaded already).
  services.effects.LoadAll();
  Scene scene{ProgramTypes(), services};
  scene.Initialise();
  SceneLoadReport report;
  if (scene.LoadScene(sceneFile.c_str(), &report) != kSceneLoaded) {
    error = "cannot load the scene " + sceneFile + (report.error.empty() ? "" : ": " + report.error);
    return false;
  }
  CollectExportFiles(services, &TheSoundSystem(), sceneFile, kind, out);
  return true;
}

std::string FindOnDisk(const std::string& name) { return FindFileIgnoringCase(DiskPath(name)); }
