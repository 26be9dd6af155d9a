// The "BillBoards" node type: a list of camera-facing textured squares in the
// node's frame (stars, lamps, glints), each with its own size and power,
// optionally upright (turning only about the vertical axis), additive or
// alpha-blended, optionally flickering in a four-state cycle. One vertex
// buffer of six vertices per billboard, filled each frame and drawn through
// the effect "BillBoards". Depends on the scene core, the caches and the
// geometry buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "nodes/particles/buffer_slot.h"
#include "render/texture_cache.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

struct BillBoard {
  float x = 0, y = 0, z = 0;  // in the node's frame
  float size = 1;             // full edge length
  float power = 1;
  int flickerState = 0;  // 0 rise, 1 hold, 2 fall, 3 hold
  float flickerValue = 0;
  float flickerTimer = 0;
};
static_assert(sizeof(BillBoard) == 32);

class BillBoards : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves the selected billboard (upright, in world space), or
  // with none selected the group's position and turn.
  void ApplyManipulator() override;
  void PlaceManipulator() override;

  void Init() override;
  void LoadResources() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;

  // [SECTION] The editor's panel "IDD_BillBoards" and view
  // ShowPanel fills the texture button, the two toggles, the power slider
  // and the selected billboard's size and power boxes; ReadPanel acts on the
  // buttons and the slider; CommitPanel stores the boxes' texts (Enter in a
  // box and "Apply to all" commit them first).
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  // A left press in the view while the gizmo is not dragged selects the
  // nearest billboard under the pointer; a Shift drag of the gizmo that the
  // editor would answer with a copy of the node duplicates the selected
  // billboard instead, once per drag.
  void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) override;
  bool CanDragCopy() const override;
  // The selected billboard's size and power in the panel's boxes ("" for none).
  void ShowSelected();

  // [SECTION] Operations the editor's panel and gizmo call
  // A billboard at world point (converted into the node's frame), size and
  // power 1, selected; flicker starts again.
  void Add(const Float3& worldPoint);
  // The point 7 units in front of a camera at eye looking along yaw and
  // pitch (degrees), where Add puts a billboard.
  static Float3 PointInFront(const Float3& eye, float yawDegrees, float pitchDegrees);
  void Delete();     // the selected one
  void Duplicate();  // a copy of the selected one, selected
  // Every other billboard takes the selected one's size and power.
  void ApplySelectedToAll();
  void LoadTexture(const char* fileName);
  // The billboard under the mouse (0..1 from the top left of the view) as
  // the device's current world-view-projection shows them: among those in
  // front of the camera whose square holds the point, the nearest; -1 for none.
  int PickAt(float mouseX, float mouseY) const;

  // Flicker: rate and direction from the properties, then every billboard's
  // starting state; one step of the cycle.
  void ComputeFlicker();
  void StartFlicker();
  void StepFlicker(BillBoard& b, float seconds) const;
  // The colour of a billboard's vertices (ARGB).
  uint32_t VertexColour(const BillBoard& b) const;
  // The rotation that turns a quad's corners to face the camera.
  Float4x4 Orientation() const;
  const char* TechniqueName() const;

  // [SECTION] Fields
  std::vector<BillBoard> list;
  char TexName[256] = "particle.jpg";
  TextureRef texture;
  bool bLockYAxis = false;
  bool bUseAlpha = false;
  float init_overall_power = 1;
  float power = 1, targetPower = 1, powerRate = 1;
  int selectedIndex = -1;
  bool duplicating = false;
  float flickerRate = 1, flickerDirection = 1;
  // Properties
  bool UseFog = false;
  float fog_distance = 50.0f;
  float fog_begin = 25.0f;
  bool Enable = false;
  bool Async = true;
  float Start_pow = 0.0f;
  float Flick_time = 1.0f;
  float Flick_from = 0.0f;
  float Delay_in_from = 0.25f;
  float Flick_to = 1.0f;
  float Delay_in_to = 0.25f;

 private:
  void RecreateBuffer();
  BufferSlot vertexBuffer_;  // its capacity: the billboards it holds
  // Editor: where PlaceManipulator put the gizmo for the selected billboard
  // (a gizmo still there has not moved it), the left button at the last
  // mouse event, and a drag copy the editor asked for in this event.
  float placedAt_[3] = {};
  bool leftWasDown_ = false;
  mutable bool dragCopyAsked_ = false;
  bool textureRequested_ = false;
};
