// The editor's overlays: grid, selected box and gizmo, drawn as unlit lines
// around the scene's nodes while the editor is not playing.
#include "editor/editor_overlays.h"

#include "editor/scene_editor.h"
#include "editor/transform_gizmo.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

// Each render state and stage-0 texture state that the draw changes is read first and written back
// afterwards, along with the world matrix, so the grid, box and gizmo can draw between the scene's
// own passes without changing them. Without a GPU device, or with zero or fewer lines, nothing is
// touched.
void DrawEditorLines(RenderDevice& device, const TransformGizmo::Vertex* vertices, int lineCount, bool depthTest) {
  GpuDevice* d = device.Device();
  if (d == nullptr || lineCount <= 0) return;
  uint32_t lighting = 0, zEnable = 0, zFunc = 0, zWrite = 0, colorOp = 0, colorArg1 = 0, alphaOp = 0, alphaArg1 = 0,
           blend = 0;
  d->GetRenderState(kRsLighting, &lighting);
  d->GetRenderState(kRsZWriteEnable, &zWrite);
  d->GetRenderState(kRsZEnable, &zEnable);
  d->GetRenderState(kRsZFunc, &zFunc);
  d->GetRenderState(kRsAlphaBlendEnable, &blend);
  d->GetTextureStageState(0, kTssColorOp, &colorOp);
  d->GetTextureStageState(0, kTssColorArg1, &colorArg1);
  d->GetTextureStageState(0, kTssAlphaOp, &alphaOp);
  d->GetTextureStageState(0, kTssAlphaArg1, &alphaArg1);
  // The vertices are already in world space, so the world matrix is set to identity for the draw
  // and put back at the end.
  Float4x4 world = device.GetWorld();
  device.SetWorld(kIdentity4x4);
  d->SetRenderState(kRsLighting, 0);
  d->SetRenderState(kRsAlphaBlendEnable, 0);
  d->SetRenderState(kRsZEnable, depthTest ? 1 : 0);
  // With depthTest false the compare is Always, so the lines show through everything in front of
  // them.
  d->SetRenderState(kRsZFunc, depthTest ? kCmpLessEqual : kCmpAlways);
  // Aids write no depth: nothing drawn later fights with a grid line, and the
  // gizmo over the grid's axes keeps its own colours.
  d->SetRenderState(kRsZWriteEnable, 0);
  // Colour and alpha both come straight from each vertex's diffuse value, which is what keeps the
  // lines unlit and untextured.
  d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  d->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
  d->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  d->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
  // The texture bound on stage 0 gets an extra reference while the stage is cleared for the draw,
  // and that reference is dropped only once it is bound again.
  GpuTexture* texture = d->GetTexture(0);
  if (texture != nullptr) texture->AddRef();
  d->SetTexture(0, nullptr);
  d->SetFVF(kFvfXyz | kFvfDiffuse);
  // The count is in primitives: lineCount lines read 2 × lineCount vertices at the Vertex stride.
  d->DrawPrimitiveUP(kPrimLineList, uint32_t(lineCount), vertices, sizeof(TransformGizmo::Vertex));
  d->SetTexture(0, texture);
  if (texture != nullptr) texture->Release();
  d->SetRenderState(kRsLighting, lighting);
  d->SetRenderState(kRsZEnable, zEnable);
  d->SetRenderState(kRsZFunc, zFunc);
  d->SetRenderState(kRsZWriteEnable, zWrite);
  d->SetRenderState(kRsAlphaBlendEnable, blend);
  d->SetTextureStageState(0, kTssColorOp, colorOp);
  d->SetTextureStageState(0, kTssColorArg1, colorArg1);
  d->SetTextureStageState(0, kTssAlphaOp, alphaOp);
  d->SetTextureStageState(0, kTssAlphaArg1, alphaArg1);
  device.SetWorld(world);
}

// For each i in -half..half there is one line along x at z = i and one along z at x = i, all in y
// = 0; the i = 0 pair takes the axis colour. With half = 2 that is 5 steps × 4 vertices = 20
// vertices, returned as 10 lines.
int BuildGridLines(int halfSize, TransformGizmo::Vertex* out) {
  int n = 0;
  float h = float(halfSize);
  for (int i = -halfSize; i <= halfSize; ++i) {
    uint32_t colour = i == 0 ? kGridAxisColour : kGridColour;
    float v = float(i);
    out[n++] = {-h, 0, v, colour};  // parallel to x
    out[n++] = {h, 0, v, colour};
    out[n++] = {v, 0, -h, colour};  // parallel to z
    out[n++] = {v, 0, h, colour};
  }
  return n / 2;
}

// Bounds are offsets from the node's position. With position x = 1, maxX 2 and minX -2, the box
// spans x from -1 to 3.
int BuildBoxLines(const SceneNode& node, TransformGizmo::Vertex* out) {
  const float* b = node.bounds;  // maxX, minX, maxY, minY, maxZ, minZ
  float lo[3] = {node.position[0] + b[1], node.position[1] + b[3], node.position[2] + b[5]};
  float hi[3] = {node.position[0] + b[0], node.position[1] + b[2], node.position[2] + b[4]};
  // Bit 0 of a corner index takes hi or lo for x, bit 1 for y and bit 2 for z, so corner(0) is the
  // low corner and corner(7) the high one.
  auto corner = [&](int bits) {
    return TransformGizmo::Vertex{(bits & 1) ? hi[0] : lo[0], (bits & 2) ? hi[1] : lo[1], (bits & 4) ? hi[2] : lo[2],
                                  kSelectionBoxColour};
  };
  // Each corner pairs with the corner one set bit higher, giving 8 × 3 / 2 = 12 edges (24
  // vertices). The diagonals add 6 more, for 36 vertices in all, which is exactly
  // DrawSelectionBox's array.
  int n = 0;
  // Edges: corners that differ in one bit.
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1)
      if ((a & bit) == 0) out[n++] = corner(a), out[n++] = corner(a | bit);
  // One diagonal per face: the face's lowest corner to its highest.
  for (int fixed = 1; fixed < 8; fixed <<= 1) {
    // For fixed = 1 (x held), free = 6, so the diagonals run corner(0)→corner(6) on the low-x face
    // and corner(1)→corner(7) on the high-x face.
    int free = 7 & ~fixed;
    out[n++] = corner(0), out[n++] = corner(free);
    out[n++] = corner(fixed), out[n++] = corner(fixed | free);
  }
  return n / 2;
}

void DrawGrid(RenderDevice& device, int halfSize) {
  // 100 is the capacity of the array below: 2 × 2 × 201 = 804 vertices, which is 402 lines for
  // half = 100. Any larger or negative size draws no grid.
  if (halfSize < 0 || halfSize > 100) return;
  TransformGizmo::Vertex lines[2 * 2 * (2 * 100 + 1)];
  DrawEditorLines(device, lines, BuildGridLines(halfSize, lines), true);
}

void DrawSelectionBox(RenderDevice& device, const SceneNode& node) {
  TransformGizmo::Vertex lines[36];
  DrawEditorLines(device, lines, BuildBoxLines(node, lines), true);
}

// The box is drawn only for a pickable selection. The gizmo is drawn on the call after the nodes,
// whenever any node is selected.
void DrawEditorAids(SceneEditor& editor, bool afterNodes) {
  Scene& scene = editor.GetScene();
  RenderDevice& device = scene.Services().device;
  DrawGrid(device, scene.gridHalfSize);
  SceneNode* selected = scene.selectedNode;
  if (selected != nullptr && selected->pickable) DrawSelectionBox(device, *selected);
  if (afterNodes && selected != nullptr) editor.Gizmo().Draw(device, CameraOf(device));
}

void AttachEditorOverlays(SceneEditor& editor) {
  // The lambda captures nothing and reaches the editor through the context pointer, cast back from
  // void*.
  editor.GetScene().SetEditorAids(
      [](void* context, bool afterNodes) { DrawEditorAids(*static_cast<SceneEditor*>(context), afterNodes); }, &editor);
}
