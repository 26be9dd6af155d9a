// Mouse picking: the view ray, the slab test against node boxes, the pick
// list kept sorted by depth, and the click that builds or cycles it.
#include "editor/picking.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "editor/editor_mouse.h"
#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

PickOptions& ThePickOptions() {
  static PickOptions options;
  return options;
}

PickRay ViewRay(const GizmoCamera& camera, float fx, float fy) {
  float x = (2.0f * fx - 1.0f) / camera.projection.m[0][0];
  float y = (2.0f * fy - 1.0f) * (-1.0f / camera.projection.m[1][1]);
  const Float4x4& vi = camera.viewInverse;
  PickRay ray;
  ray.origin = {vi.m[3][0], vi.m[3][1], vi.m[3][2]};
  ray.direction = {x * vi.m[0][0] + y * vi.m[1][0] + vi.m[2][0], x * vi.m[0][1] + y * vi.m[1][1] + vi.m[2][1],
                   x * vi.m[0][2] + y * vi.m[1][2] + vi.m[2][2]};
  return ray;
}

bool RayHitsBox(const PickRay& ray, const Float3& boxMin, const Float3& boxMax) {
  const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const float lo[3] = {boxMin.x, boxMin.y, boxMin.z}, hi[3] = {boxMax.x, boxMax.y, boxMax.z};
  float tNear = 0.0f, tFar = INFINITY;  // only what lies ahead of the eye counts
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(direction[i]) < 1e-12f) {
      if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
      continue;
    }
    float t0 = (lo[i] - origin[i]) / direction[i], t1 = (hi[i] - origin[i]) / direction[i];
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return false;
  }
  return true;
}

void NodeBox(const SceneNode& node, Float3& boxMin, Float3& boxMax) {
  const float* b = node.bounds;  // maxX, minX, maxY, minY, maxZ, minZ
  boxMin = {node.position[0] + b[1], node.position[1] + b[3], node.position[2] + b[5]};
  boxMax = {node.position[0] + b[0], node.position[1] + b[2], node.position[2] + b[4]};
}

int BuildPickList(Scene& scene, const PickRay& ray, const GizmoCamera& camera) {
  scene.pickCount = 0;
  scene.pickCursor = -1;
  for (int i = 0; i < scene.ObjectCount(); ++i) {
    SceneNode* node = scene.ObjectAt(i);
    if (node->hiddenFromScene || !node->IsVisible() || !node->pickable) continue;
    float depth = TransformCoord({node->position[0], node->position[1], node->position[2]}, camera.view).z;
    if (!(depth > 0.0f)) continue;
    Float3 lo, hi;
    NodeBox(*node, lo, hi);
    if (!RayHitsBox(ray, lo, hi)) continue;
    // A full list keeps the nearest: a new entry takes the last place only
    // when it is nearer than the entry there.
    int at = scene.pickCount;
    if (at == kMaxPicks) {
      if (!(depth < scene.picks[kMaxPicks - 1].depth)) continue;
      at = kMaxPicks - 1;
    } else {
      ++scene.pickCount;
    }
    scene.picks[at] = {node, depth};
    // Towards the front past every entry of greater depth: equal depths keep list order.
    for (; at > 0 && scene.picks[at - 1].depth > depth; --at) std::swap(scene.picks[at - 1], scene.picks[at]);
  }
  return scene.pickCount;
}

SceneNode* PickAtPoint(SceneEditor& editor, float fx, float fy) {
  Scene& scene = editor.GetScene();
  SceneNode* chosen = nullptr;
  bool sameSpot = editor.lastPickX >= 0 && std::fabs(fx - editor.lastPickX) <= 0.01f &&
                  std::fabs(fy - editor.lastPickY) <= 0.01f;
  if (sameSpot && scene.pickCount > 0) {
    // The same spot again: the next node under it, wrapping to the nearest.
    scene.pickCursor = (scene.pickCursor + 1) % scene.pickCount;
    chosen = scene.picks[scene.pickCursor].node;
    editor.Select(chosen, nullptr);
  } else {
    // A list emptied since (a node created, copied or deleted) is built
    // again, so a click on the same spot still picks.
    editor.ClearPickList();
    GizmoCamera camera = CameraOf(scene.Services().device);
    if (BuildPickList(scene, ViewRay(camera, fx, fy), camera) > 0) {
      scene.pickCursor = 0;
      chosen = scene.picks[0].node;
    }
    editor.Select(chosen, nullptr);
  }
  editor.lastPickX = fx, editor.lastPickY = fy;
  if (ThePickOptions().waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ThePickOptions().waitMs));
  return chosen;
}
