// The media files a scene names, followed through the files themselves (a
// model's textures, a graph's sequences), checked against a folder laid out
// as the saver's pack is. Lets the build refuse a pack that lacks a member
// its scene needs, instead of the saver skipping it silently.
#pragma once

#include <string>
#include <vector>

struct SceneMember {
  std::string name;     // as the loader asks for it, e.g. "Data/Meshes/rock.EMD"
  std::string neededBy; // the node (and file) that names it
  bool found = false;
  // Where the loader would also look when name is missing ("Data\Textures\"
  // for a model's textures); empty when there is no second place.
  std::string alternative;
};

// Reads the scene file at root/sceneName and everything it names under root.
// False with error set when the scene itself cannot be read.
bool CollectSceneMembers(const std::string& root, const std::string& sceneName, std::vector<SceneMember>& out,
                         std::string& error);
