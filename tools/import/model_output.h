// Writing an imported model's files into a folder: the EMD, one ESA per
// skeletal animation, a starter ".eap" graph, camera key files and the
// textures the materials name. Used by ketra3d-import; the content
// generators write their models through the same function.
#pragma once

#include <string>
#include <vector>

#include "tools/import/assimp_loader.h"

struct OutputOptions {
  // Folder written into the graph's sequence entries: where the ESA files
  // will sit in the saver's data ("Data\Anim\" unless told otherwise).
  std::string animFolder = "Data\\Anim\\";
  // Folder for the ESA files and the graph; empty: beside the EMD.
  std::string animOutputFolder;
};

// Writes `<base>.EMD` and the rest into outputFolder (created when missing).
// `written` lists the paths written, in order. False with `error` naming the
// file and the fault.
bool WriteModelFiles(const ImportResult& imported, const std::string& outputFolder, const std::string& baseName,
                     const OutputOptions& options, std::vector<std::string>& written, std::string& error);

// The file-name parts of the animations, made safe and unique (ignoring
// letter case), in the order of the animations.
std::vector<std::string> AnimationFileNames(const BuildModel& model);
