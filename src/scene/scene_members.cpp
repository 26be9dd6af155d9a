/*
 * Reads a scene's XML and lists every file its Model and AnimatedCamera nodes name, marking each
 * as found or not against an index of the files under root. Walk goes through the direct Node
 * children of the SceneObjects and SceneControllers lists and hands each node to Collector. When a
 * model or animation graph exists on disk, Collector opens it and follows its textures or
 * sequences the same way. Need is the one place that records a member. It looks names up in the
 * folded index built at construction, and skips any key it has already recorded in the caller's
 * output vector.
 */
#include "scene/scene_members.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include <tinyxml.h>

#include "model/anim_graph.h"
#include "model/emd_data.h"
#include "platform/file_io.h"
#include "base/xml_document.h"

namespace {

namespace fs = std::filesystem;

// A member name folded as the pack matches names: separators alike, any case.
std::string Key(std::string name) {
  // Example: "data/Meshes\rock.emd" becomes "DATA_MESHES_ROCK.EMD". The uint8_t cast keeps
  // negative chars away from toupper.
  for (char& c : name) c = (c == '/' || c == '\\') ? '_' : char(std::toupper(uint8_t(c)));
  return name;
}

// Every file under root by its pack-style key (separators and case folded as
// the pack matches names), with its path on disk.
std::map<std::string, std::string> IndexFolder(const std::string& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // The error_code overloads keep a missing root from throwing. The index then stays empty, and
  // every member reports not found.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string relative = fs::relative(it->path(), root, ec).generic_string();
    // Files whose paths differ only in case or separator share one key, and the one visited last
    // wins.
    files[Key(relative)] = it->path().string();
  }
  return files;
}

// Gives the "val" attribute of the first such child, or "" when the element or attribute is
// absent, so absent and empty read the same.
std::string Value(const TiXmlElement& properties, const char* element) {
  const TiXmlElement* e = properties.FirstChildElement(element);
  const char* value = e ? e->Attribute("val") : nullptr;
  return value ? value : "";
}

std::string StripLeadingSeparator(const std::string& text) {
  return !text.empty() && (text[0] == '\\' || text[0] == '/') ? text.substr(1) : text;
}

std::string FolderOf(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  // Keeps the trailing separator so a file name can be appended directly: "Data/Meshes/rock.EMD"
  // gives "Data/Meshes/", and a bare name gives "".
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

class Collector {
 public:
  Collector(const std::string& root, std::vector<SceneMember>& out) : files_(IndexFolder(root)), out_(out) {}

  // Records a member; returns its path on disk when it is there.
  // Records a member once, under the name it was found by; returns its path
  // on disk when it is there.
  const std::string* Need(const std::string& name, const std::string& neededBy, const std::string& alternative = "") {
    // Tries the name first and the alternative only when the name is missing. A hit on the
    // alternative renames the record, so the list and the duplicate check use the name actually
    // found.
    SceneMember member{name, neededBy, false, alternative};
    auto it = files_.find(Key(name));
    if (it == files_.end() && !alternative.empty()) {
      it = files_.find(Key(alternative));
      if (it != files_.end()) member.name = alternative;
    }
    member.found = it != files_.end();
    // A repeat (for example, a texture shared by two models) is not listed again, but its path is
    // still returned.
    if (seen_.insert(Key(member.name)).second) out_.push_back(member);
    // The pointer stays valid because files_ is never changed after construction.
    return member.found ? &it->second : nullptr;
  }

  void Model(const std::string& node, const TiXmlElement& properties) {
    // A Path element that is present but empty gives an empty folder. Only a missing Path falls
    // back to the default, so FileName "rock.EMD" alone gives "Data/Meshes/rock.EMD".
    std::string folder = properties.FirstChildElement("Path") ? Value(properties, "Path") : "Data/Meshes/";
    std::string file = Value(properties, "FileName");
    if (!file.empty()) {
      std::string name = folder + file;
      if (const std::string* path = Need(name, node)) ModelTextures(name, *path, node + " (" + file + ")");
    }
    std::string graph = Value(properties, "AnimGraphName");
    if (!graph.empty()) {
      std::string name = Value(properties, "AnimGraphPath") + graph;
      if (const std::string* path = Need(name, node)) GraphSequences(*path, node + " (" + graph + ")");
    }
  }

  void AnimatedCamera(const std::string& node, const TiXmlElement& properties) {
    std::string file = Value(properties, "CMD_File_filname");
    if (!file.empty()) Need(Value(properties, "CMD_File_path") + file, node);
  }

 private:
  void ModelTextures(const std::string& name, const std::string& path, const std::string& neededBy) {
    EmdFile model;
    std::string error;
    if (!ReadEmdFile(path.c_str(), model, error)) {
      // Pushed directly rather than through Need, so this entry is not deduplicated and reads as
      // not found although the file exists.
      out_.push_back({name + " (unreadable: " + error + ")", neededBy, false, ""});
      return;
    }
    for (const EmdMaterial& material : model.materials)
      for (const std::string& texture : material.textures)
        if (!texture.empty()) Need(FolderOf(name) + texture, neededBy, std::string("Data\\Textures\\") + texture);
  }

  void GraphSequences(const std::string& path, const std::string& neededBy) {
    std::vector<uint8_t> bytes;
    AnimGraph graph;
    if (!ReadWholeFile(path, bytes) || !ReadAnimGraph(bytes.data(), bytes.size(), graph)) {
      out_.push_back({path + " (unreadable graph)", neededBy, false, ""});
      return;
    }
    for (const AnimSequenceFile& sequence : graph.sequences)
      Need(StripLeadingSeparator(std::string(sequence.path) + sequence.name), neededBy);
  }

  std::map<std::string, std::string> files_;
  std::set<std::string> seen_;
  std::vector<SceneMember>& out_;
};

void Walk(const TiXmlElement& parent, Collector& collector) {
  // Only direct Node children are visited; Nodes nested deeper are not.
  for (const TiXmlElement* node = parent.FirstChildElement("Node"); node; node = node->NextSiblingElement("Node")) {
    const TiXmlElement* properties = node->FirstChildElement("Properties");
    // A node without Properties is skipped whatever its type.
    if (!properties) continue;
    std::string type = Value(*node, "Type"), name = Value(*node, "Name");
    if (type == "Model") collector.Model(name, *properties);
    if (type == "AnimatedCamera") collector.AnimatedCamera(name, *properties);
  }
}

}  // namespace

bool CollectSceneMembers(const std::string& root, const std::string& sceneName, std::vector<SceneMember>& out,
                         std::string& error) {
  std::vector<uint8_t> bytes;
  const std::string scenePath = root + "/" + sceneName;
  if (!ReadWholeFile(scenePath, bytes)) {
    error = "cannot read " + scenePath;
    return false;
  }
  TiXmlDocument document;
  if (!ParseXmlText(document, reinterpret_cast<const char*>(bytes.data()), bytes.size(), &error)) return false;
  const TiXmlElement* scene = document.FirstChildElement("Scene");
  if (!scene) {
    error = "no \"Scene\" root element";
    return false;
  }
  // The folder is indexed only after the scene parses. Results are appended to out, which is not
  // cleared first.
  Collector collector(root, out);
  for (const char* list : {"SceneObjects", "SceneControllers"})
    if (const TiXmlElement* nodes = scene->FirstChildElement(list)) Walk(*nodes, collector);
  // Success means only that the scene was read; missing members show up as found == false in out.
  return true;
}
