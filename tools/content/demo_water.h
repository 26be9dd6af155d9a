// The demo's sky and sea: a SkyBox painted with the demo's sky, a FlatOcean
// at the island's water line, and the "Reflection" modifier on the scenery
// that should show in the water.
#pragma once

#include <string>

// objects is the text of the scene's object nodes; returns it with the
// Reflection modifier added to the mirrored nodes and the sky box and the
// sea appended.
std::string WithSkyAndSea(const std::string& objects);
