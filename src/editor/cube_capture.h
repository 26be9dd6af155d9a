// The editor's cube map capture (left Ctrl + J): the scene drawn six times
// from the view's eye into a 256 x 256 cube render target with a 90-degree
// view each, without the editor's aids, and written as a DDS cube map.
#pragma once

#include <string>

class Scene;

constexpr unsigned kCubeCaptureEdge = 256;

// Draws the faces (+X, -X, +Y, -Y, +Z, -Z, as a cube texture holds them)
// from the scene's Viewpoint eye and writes them to path (A8R8G8B8). The
// device's transforms, viewport and render target are as before afterwards.
// False, with why in error, when the device cannot make the target or the
// file cannot be written.
bool CaptureCubeMap(Scene& scene, const std::string& path, std::string* error = nullptr);
