// The "SkyBox" node type: six textured faces of a box that stays centred on
// the viewer, drawn first (layer -13) so everything else covers it, with a
// power that fades the whole box. Depends on the scene core, the texture and
// effect caches and the geometry buffers.
#pragma once

#include "render/texture_cache.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

constexpr int kSkyBoxSides = 6;

class SkyBox : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // Only turned: the gizmo stands at the origin with the box's turn.
  void ApplyManipulator() override {
    TakeFromGizmo(*this, TransformGizmo::kRotationPart);
    if (manipulator != nullptr) manipulator->position[0] = manipulator->position[1] = manipulator->position[2] = 0;
  }
  void PlaceManipulator() override {
    GiveToGizmo(*this, TransformGizmo::kRotationPart);
    if (manipulator != nullptr) manipulator->position[0] = manipulator->position[1] = manipulator->position[2] = 0;
  }
  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;
  void Update(float seconds, int tag) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void Release() override;
  // The editor's panel "IDD_SkyBox": the side combo chooses the side whose
  // file the texture button shows.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void ShowCurrentSide();

  // Names shown for the sides in the editor, in side order.
  static const char* const kSideNames[kSkyBoxSides];
  // The first of each side's six vertices in the box's buffer.
  static const int kFirstVertex[kSkyBoxSides];
  // The 36 vertices (x, y, z, u, v), six per face, faces in buffer order.
  static const float kVertices[36][5];

  // Loads a side's texture from the sky box folder; the name is kept even
  // when the file is missing (the side then shows nothing).
  void SetSide(int side, const char* file);
  // The technique Render uses at the current power.
  const char* Technique() const;

  char sideFiles[kSkyBoxSides][256] = {};
  TextureRef sides[kSkyBoxSides];
  int currentSide = 0;  // the editor's choice
  float power = 1.0f, targetPower = 1.0f, powerRate = 1.0f, startPower = 1.0f;
  int vertexBuffer = -1;  // GeometryBuffers handle
};
