// The editor's overlays in the 3D view: the grid in the plane y = 0, the
// selected node's box, and the gizmo, drawn by Scene::Render as its editor
// aids while not playing; and the untextured line drawing they share.
#pragma once

#include "scene/transform_gizmo.h"

class RenderDevice;
class Scene;
class SceneEditor;

constexpr uint32_t kGridAxisColour = 0xff333333u;  // the lines through the origin
constexpr uint32_t kGridColour = 0xff777777u;
constexpr uint32_t kSelectionBoxColour = 0xffffffffu;

// Lines (two vertices each) in world space, unlit, untextured, with or
// without the depth test; the device's states are left as they were.
void DrawEditorLines(RenderDevice& device, const TransformGizmo::Vertex* vertices, int lineCount, bool depthTest);
// The 2 x (2 half + 1) lines of the grid at integer positions -half..half:
// fills out (room for 4 x half + 2 lines) and returns the line count.
int BuildGridLines(int halfSize, TransformGizmo::Vertex* out);
// The 18 segments of a node's box (its 12 edges and one diagonal per face),
// at the node's position plus its bounds; returns 18.
int BuildBoxLines(const SceneNode& node, TransformGizmo::Vertex* out);
void DrawGrid(RenderDevice& device, int halfSize);
void DrawSelectionBox(RenderDevice& device, const SceneNode& node);

// Scene::Render's editor aids for an editor: before the nodes, the grid and
// the selected node's box (when pickable); after them the same again and
// the gizmo, twice, when a node is selected. Hooked into the scene by
// AttachEditorOverlays.
void DrawEditorAids(SceneEditor& editor, bool afterNodes);
void AttachEditorOverlays(SceneEditor& editor);
