// The demo's glows and particles: the sun with its flare, a glow on the
// lighthouse lamp (a point light kept out of the lighting, which would cost
// every model a pass), sea spray at the tide rock, and sun glints on the
// water; and the two editor meshes the glows count pixels with, which the
// saver's pack therefore carries. The knobs below set what they cost.
#pragma once

#include <string>

#include "base/vector_math.h"

// Spray particles per batch (batches every 0.1 s, each living about 1.2 s):
// about twelve live particles per one here.
constexpr int kDemoSprayPerBatch = 3;
// Flickering glints on the sea (one quad each).
constexpr int kDemoGlintCount = 6;

// The scene file's <Node> elements of the glows and particles.
std::string DemoGlowNodes(const Float3& lighthouseBase, const Float3& sunDirection, const Float3& sprayAt);
// "Sphere.EMD" and "arrow.EMD" under contentFolder/Data/Editor/Meshes.
bool WriteGlowOccluders(const std::string& contentFolder, std::string& error);
