// The demo's models: a low-poly coastal island scene (island, rocks, trees, a
// lighthouse, a sky dome) and a skinned bird with three looping clips and an
// animation graph. Deterministic: the same files on every run.
#pragma once

#include <string>
#include <vector>

// Writes Data/Meshes/*.EMD and Data/Anim/* (ESA clips and the ".eap" graph)
// under contentFolder, and the bird as glTF at contentFolder/gltf/ for the
// importer's round trip (outside Data/, so no pack takes it). `report` gets
// one line per file: its path relative to contentFolder and its triangles.
bool WriteDemoModels(const std::string& contentFolder, std::vector<std::string>& report, std::string& error);
