// Mouse picking in the editor's view: the ray through the mouse point, the
// ray-box test, the pick list sorted by depth and the same-spot cycle that
// steps through nodes lying under one another.
#pragma once

#include "base/vector_math.h"
#include "scene/transform_gizmo.h"

class Scene;
class SceneNode;

struct PickRay {
  Float3 origin;     // the eye
  Float3 direction;  // not normalised
};

// The view ray through the mouse point (fx, fy fractions of the view):
// x = (2 fx - 1) / P11, y = (2 fy - 1) x (-1 / P22), z = 1 in view space,
// taken to the world by the inverse view.
PickRay ViewRay(const GizmoCamera& camera, float fx, float fy);
// True when the ray (from its origin on, forwards) meets the box.
bool RayHitsBox(const PickRay& ray, const Float3& boxMin, const Float3& boxMax);
// The world box of a node: its position plus its bounds.
void NodeBox(const SceneNode& node, Float3& boxMin, Float3& boxMax);

// Empties the scene's pick list and fills it with every object (controllers
// never) that is not hiddenFromScene, is visible and pickable, lies in front
// of the eye (view-space depth of its position above 0) and whose box the
// ray meets: sorted by depth ascending, equal depths in list order, at most
// kMaxPicks (the farthest are dropped). Returns the count.
int BuildPickList(Scene& scene, const PickRay& ray, const GizmoCamera& camera);

// The settings tests change: the wait after a pick (200 ms in the program,
// so one held click does not cycle through the list).
struct PickOptions {
  int waitMs = 200;
};
PickOptions& ThePickOptions();
