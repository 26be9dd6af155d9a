// Files of an imported model: EMD, ESA, ".eap", ".ecm" and textures.
#include "tools/import/model_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "model/anim_graph.h"
#include "model/camera_keys.h"
#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace {

// Lowercases byte by byte, passing each char through unsigned char so bytes above 127 never reach
// std::tolower as negative values; the result is only used as a key for case-blind duplicate
// checks.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Every file goes through WriteFileAtomically with mode 0644; on failure error becomes "<path>:
// cannot write (<detail>)", with detail filled in by that call.
bool WriteBytes(const fs::path& path, const void* data, size_t size, std::string& error) {
  std::string detail;
  if (WriteFileAtomically(path.string(), data, size, 0644, &detail)) return true;
  error = path.string() + ": cannot write (" + detail + ")";
  return false;
}

// Copies text into a fixed char array, cutting it to N-1 bytes and always ending it with '\0'. For
// example, with N = 8, "walk_cycle" is stored as "walk_cy". Bytes after the terminator are left as
// they were.
template <size_t N>
void Fill(char (&field)[N], const std::string& text) {
  size_t length = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// create_directories reports no error for a folder that already exists. The is_directory check
// then rejects a path that is not a folder afterwards, and says "not a folder" when there is no
// error code to quote.
bool MakeFolder(const fs::path& folder, std::string& error) {
  std::error_code code;
  fs::create_directories(folder, code);
  if (code || !fs::is_directory(folder)) {
    error = folder.string() + ": cannot create the folder: " + (code ? code.message() : std::string("not a folder"));
    return false;
  }
  return true;
}

}  // namespace

// Each name is SafeFileName's result, with "anim<i+1>" as its fallback (1-based). A repeat,
// compared in lower case, gets "_2", "_3" and so on until it is new. For "Walk", "walk", "WALK":
// "walk" is taken first, then "walk_2", then "WALK" clashes and so does "WALK_2", so the third
// name is "WALK_3".
std::vector<std::string> AnimationFileNames(const BuildModel& model) {
  std::vector<std::string> names;
  std::set<std::string> used;
  for (size_t i = 0; i < model.animations.size(); ++i) {
    std::string base = SafeFileName(model.animations[i].name, "anim" + std::to_string(i + 1));
    std::string name = base;
    for (int n = 2; !used.insert(Lower(name)).second; ++n) name = base + "_" + std::to_string(n);
    names.push_back(name);
  }
  return names;
}

bool WriteModelFiles(const ImportResult& imported, const std::string& outputFolder, const std::string& baseName,
                     const OutputOptions& options, std::vector<std::string>& written, std::string& error) {
  // written is cleared first, so after a failure it lists exactly the files written before it.
  written.clear();
  const fs::path folder(outputFolder);
  const fs::path animFolder = options.animOutputFolder.empty() ? folder : fs::path(options.animOutputFolder);
  if (!MakeFolder(folder, error)) return false;
  // The animation folder is only created when there is at least one clip to write into it.
  if (!imported.model.animations.empty() && !MakeFolder(animFolder, error)) return false;

  EmdFile emd;
  std::string buildError;
  // The EMD is built and written first, and any failure stops the run before other files are
  // written; both steps name "<base>.EMD" in the error.
  if (!BuildEmd(imported.model, emd, buildError)) {
    error = baseName + ".EMD: " + buildError;
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!WriteEmd(emd, bytes, buildError)) {
    error = baseName + ".EMD: " + buildError;
    return false;
  }
  fs::path emdPath = folder / (baseName + ".EMD");
  if (!WriteBytes(emdPath, bytes.data(), bytes.size(), error)) return false;
  written.push_back(emdPath.string());

  // The same unique names are used for the ESA file names and, below, for the graph node names, so
  // the nodes and the files they load match.
  std::vector<std::string> animNames = AnimationFileNames(imported.model);
  std::vector<AnimSequenceFile> sequences;
  for (size_t i = 0; i < imported.model.animations.size(); ++i) {
    std::vector<uint8_t> esa = WriteEsa(imported.model.animations[i].keys);
    // With base "hero" and clip "walk" this gives "hero_walk.ESA".
    std::string fileName = baseName + "_" + animNames[i] + ".ESA";
    fs::path path = animFolder / fileName;
    if (!WriteBytes(path, esa.data(), esa.size(), error)) return false;
    written.push_back(path.string());
    AnimSequenceFile sequence;
    // The sequence entry records options.animFolder, which is the in-data path, not animFolder on
    // disk; Fill truncates both strings to the entry's field sizes.
    Fill(sequence.path, options.animFolder);
    Fill(sequence.name, fileName);
    sequences.push_back(sequence);
  }
  if (!sequences.empty()) {
    // One looped node per clip, named after it; every node links to every
    // other one under the other node's name, so a scene switches clips with
    // the Model's "Link" command.
    AnimGraph graph = MakeStarterGraph(sequences);
    // The loop stops at the shorter of the two lists, so it relies on neither MakeStarterGraph's
    // node count nor animNames' length.
    for (size_t i = 0; i < graph.nodes.size() && i < animNames.size(); ++i) Fill(graph.nodes[i].name, animNames[i]);
    // The first clip's node is the start node.
    if (!graph.nodes.empty()) std::memcpy(graph.startNode, graph.nodes[0].name, sizeof(graph.startNode));
    for (AnimNode& node : graph.nodes) {
      for (const AnimNode& other : graph.nodes) {
        if (&other == &node) continue;
        AnimLink link;
        Fill(link.command, other.name);
        Fill(link.target, other.name);
        node.links.push_back(link);
      }
      // With n clips each node gets n-1 links, so 3 clips give 6 links in all; a single clip gets
      // none.
      node.defLink = -1;  // looped nodes never end; no link is taken by itself
    }
    std::string text = WriteAnimGraph(graph);
    fs::path path = animFolder / (baseName + ".eap");
    if (!WriteBytes(path, text.data(), text.size(), error)) return false;
    written.push_back(path.string());
  }

  // The camera names use their own set, so a camera may share a name with a clip; the ".ecm"
  // extension keeps the files apart. Repeats get "_2", "_3" suffixes, as with the clips.
  std::set<std::string> cameraNames;
  for (size_t i = 0; i < imported.cameras.size(); ++i) {
    const ImportedCamera& camera = imported.cameras[i];
    std::string safe = SafeFileName(camera.name, "camera" + std::to_string(i + 1)), name = safe;
    for (int n = 2; !cameraNames.insert(Lower(name)).second; ++n) name = safe + "_" + std::to_string(n);
    CameraKeys keys;
    keys.durationMs = camera.lengthMs;
    for (const ImportedCameraKey& source : camera.keys) {
      CameraKey key;
      key.timeMs = source.timeMs;
      key.fov = source.fieldOfView;
      key.x = source.position.x, key.y = source.position.y, key.z = source.position.z;
      key.qx = source.rotation.x, key.qy = source.rotation.y, key.qz = source.rotation.z, key.qw = source.rotation.w;
      keys.keys.push_back(key);
    }
    std::vector<uint8_t> file = WriteCameraKeys(keys);
    // Camera files go into the model folder, never into animFolder.
    fs::path path = folder / (baseName + "_" + name + ".ecm");
    if (!WriteBytes(path, file.data(), file.size(), error)) return false;
    written.push_back(path.string());
  }

  for (const ImportedTexture& texture : imported.textures) {
    fs::path path = folder / texture.outputName;
    // A texture with no source path is written from its embedded bytes; otherwise the source file
    // is copied.
    if (texture.sourcePath.empty()) {
      if (!WriteBytes(path, texture.embedded.data(), texture.embedded.size(), error)) return false;
    } else {
      std::error_code code;
      // A texture that already is the output file is skipped and left out of written. copy_file
      // resets code, so an error left here by equivalent does not reach the check below.
      if (fs::equivalent(texture.sourcePath, path, code)) continue;  // importing in place
      fs::copy_file(texture.sourcePath, path, fs::copy_options::overwrite_existing, code);
      if (code) {
        error = path.string() + ": cannot copy " + texture.sourcePath + ": " + code.message();
        return false;
      }
    }
    // Only textures that were actually written or copied are listed.
    written.push_back(path.string());
  }
  return true;
}
