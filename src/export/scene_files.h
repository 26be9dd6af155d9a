// The files an exported saver needs: those the caches hold for the loaded
// scene (models, textures other than the editor's own, effects, material
// templates and materials, sounds, animation graphs with their sequences),
// named as the loaders ask for them, relative to the working folder.
#pragma once

#include <set>
#include <string>
#include <vector>

class SceneServices;
class SoundSystem;

// What an export copies: the whole saver, or only the scene's own files
// (no effects, no material templates, saved materials only).
enum class ExportKind { kSaver, kData };

// The files in the order they are copied, each once (names compared as the
// pack compares them: either separator, any letter case).
class ExportFileList {
 public:
  void Add(const std::string& name);
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
  std::set<std::string> keys_;
};

// A texture of the editor itself (under Data/GUI or Data/Editor), which no
// saver carries.
bool IsEditorFile(const std::string& name);

// Appends the files held by services' caches and sound's samples and streams
// (sound may be null), in the export's order: models, textures (no editor
// files), effects and material templates (kSaver only; saved materials
// always), samples, streams, animation graphs each followed by its sequences.
void AddCachedFiles(SceneServices& services, const SoundSystem* sound, ExportKind kind, ExportFileList& out);

// What the editor exports: the files its caches hold for the scene loaded
// from sceneFile (AddCachedFiles), then every file the scene and its models
// and graphs name that the caches do not keep (camera keys, the sequences of
// graphs, sounds while there is no sound device), those found on disk.
void CollectExportFiles(SceneServices& services, const SoundSystem* sound, const std::string& sceneFile,
                        ExportKind kind, ExportFileList& out);

// The file a name stands for below the working folder: the name itself
// with '/' separators when it is there, else the file whose path matches it
// without regard to letter case; empty when there is none.
std::string FindOnDisk(const std::string& name);

// Without an editor: loads sceneFile (relative to the working folder, where
// its files are read from) on an offscreen device (none where that cannot be
// made) with the effects and templates of "Data/Shaders", as the editor
// has them, and collects its files as CollectExportFiles does. False with
// error when the scene cannot be loaded.
bool CollectSceneFiles(const std::string& sceneFile, ExportKind kind, ExportFileList& out, std::string& error);
