// The editor's marker meshes: small recognisable shapes for nodes without
// geometry of their own, generated (not drawn by hand) so the build can
// write them. Untextured, one object each, flat-shaded (hard edges, so
// vertices carry several normals), about two units across.
#pragma once

#include <string>

#include "model/emd_data.h"

// "arrow.EMD", "fonar.EMD", "arrow_z.EMD", "Lamp.EMD", "camera.EMD",
// "speaker.EMD", "Sphere.EMD".
constexpr int kEmdMarkerCount = 7;
extern const char* const kEmdMarkerNames[kEmdMarkerCount];

// The marker of that file name; false for a name that is not one.
bool MakeEmdMarker(const char* fileName, EmdFile& out);
// Writes every marker into folder (which must exist).
bool WriteEmdMarkers(const std::string& folder, std::string& error);
