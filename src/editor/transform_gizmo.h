// The editor's side of the transform gizmo: the class itself lives beside
// the nodes (scene/transform_gizmo.h), since every node type's
// ApplyManipulator and PlaceManipulator reads and writes it; its hover,
// drag, turn, F10 and drawing operations are defined in transform_gizmo.cpp.
#pragma once

#include "scene/transform_gizmo.h"

class RenderDevice;

// The device's current view, its inverse and projection, as the gizmo and
// picking use them.
GizmoCamera CameraOf(const RenderDevice& device);
