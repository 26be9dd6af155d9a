// The demo scene: the generated models placed on the generated island, lit
// by a sun and an ambient light, seen through camera
// tracks and still cameras under a SaverController, with timers that make
// the bird change its flight and a rock sink and rise with the tide.
#pragma once

#include <string>

// Reads the models under contentFolder/Data/Meshes (their boxes, and the
// island's surface for placing things on it) and writes
// contentFolder/Data/Scene.xml. False with error set on failure.
bool WriteDemoScene(const std::string& contentFolder, std::string& error);
