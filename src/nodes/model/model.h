// The "Model" node type: an EMD mesh placed in the scene with an optional
// animation graph, sub-materials choosing the effect and its values, a power
// (fade) and a colour that commands animate, drawn in light batches with the
// frame's lights. Depends on the scene core, the effect cache and material
// templates, and the EMD cache and animation controller of model/.
#pragma once

#include <cstdint>
#include <vector>

#include "model/emd_cache.h"
#include "render/effect_cache.h"
#include "render/material.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class AnimController;
class PanelControls;
struct AnimEventParams;

// One sub-material: which template (technique) draws a part of the model, its
// draw layer, alpha reference and parameter values.
struct ModelSubMaterial {
  char technique[64] = "Single";
  int drawLevel = 0;      // 0..18: the RenderQueue layer of the model
  float AlphaRef = 0.1f;  // 0..1
  Material* material = nullptr;  // owned; null when no template was found
};

// One draw of the mesh, as the node hands it to the mesh.
struct ModelDraw {
  EffectRef effect;
  const char* technique = "";
  bool onlyMaterial = false;
  int material = 0;
};

class Model : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position, turn and scale.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kAllParts); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts); }

  Model() = default;
  ~Model() override;
  // Clones get their own materials and no controller of the source.
  Model(const Model& other);
  Model& operator=(const Model& other);

  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;
  void Update(float seconds, int tag) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void Release() override;
  // Draws the node into the post-processing depth mask (layer -24).
  virtual int RenderDepthMask(int unused, int order);

  // [SECTION] Editor panel "IDD_EMD": the file names, the template and
  // sub-material combos, the draw level and alpha reference of the shown
  // sub-material, and the size, rotation and position buttons.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  // Fills the combos and values from the node (ShowPanel calls it).
  void RefreshPanel();
  // The file buttons: the model file or the animation graph chosen with the
  // panel's dialog and loaded; the shown sub-material saved as a ".mtl"
  // template named after the chosen file (a shipped template's name is
  // refused with a message), which it then names. True when the node changed.
  bool LoadModelWithDialog(PanelControls& panel);
  bool LoadAnimGraphWithDialog(PanelControls& panel);
  bool SaveMaterialWithDialog(PanelControls& panel);
  // The mesh's textures released and read again from their files.
  void ReloadTextures();
  // The shown sub-material takes a new material from the named template, and
  // the node the template's "Color"; false when there is no such template.
  bool ChooseTemplate(const char* name);
  // The buttons: sx becomes the mesh's own box height, the rotation the
  // identity, the position the centre of the mesh's own box.
  void ResetToMeshSize();
  void ResetRotation();
  void ResetToMeshCentre();
  // The render entry follows the first sub-material's draw level.
  void SetDrawLevel(int sub, int level);

  // [SECTION] Locators of the mesh, placed with the node's size, rotation and
  // position (things attached to a model follow them).
  int FindLocator(const char* name) const;  // any letter case; -1 when none
  int LocatorCount() const;
  const char* LocatorName(int index) const;  // null for an index out of range
  // False (out untouched) for an index out of range.
  bool LocatorWorldMatrix(int index, Matrix4& out) override;

  // [SECTION] Model file and animation
  // Loads the mesh by name and folder; without one the placeholder sphere stays.
  void SetModelFile(const char* fileName, const char* folder);
  // Creates a controller for the graph (or drops it for an empty name).
  void SetAnimGraph(const char* name, const char* folder);
  AnimController* Controller() const { return controller_; }
  // The mesh drawn: the model file once loaded, else the placeholder sphere.
  const EmdRef& Mesh() const { return mesh_; }
  // Rebuilds the sub-material list to the wanted count.
  void CompleteSubMaterials();
  // Recomputes the world matrix and box from size, rotation and position.
  void UpdateTransform();

  // Where draws go: the mesh (null) or an observer that takes them instead
  // (tests watch what the node draws through it).
  using DrawObserver = void (*)(const Model& model, const ModelDraw& draw, void* context);
  static void ObserveDraws(DrawObserver observer, void* context);

  // [SECTION] Fields
  char fileName[128] = {};
  char path[128] = "Data/Meshes/";
  char animGraphName[128] = {};
  char animGraphPath[128] = {};
  bool UseSubMaterial = false;
  std::vector<ModelSubMaterial> subMaterials;
  int shownSubMaterial = 0;  // the editor's current sub-material
  // Top-level "Techique", "AlphaRef", "drawLevel" of older files.
  bool hasLegacyMaterial = false;
  char legacyTechnique[64] = "Single";
  float legacyAlphaRef = 0.1f;
  int legacyDrawLevel = 0;

  float color[3] = {1, 1, 1};
  float savedColor[3] = {1, 1, 1};
  float targetColor[3] = {1, 1, 1};
  float colorSpeed[3] = {1, 1, 1};
  float power = 1, savedPower = 1, targetPower = 1, powerSpeed = 1;

  Float3 worldBox[8];
  Matrix4 world = kIdentityMatrix;
  float halfExtents[3] = {0.5f, 0.5f, 0.5f};

 private:
  void ClearSubMaterials();
  ModelSubMaterial MakeSubMaterial(const char* technique, float alphaRef, int drawLevel) const;
  void DeleteController();
  void ConnectController();
  void Draw();
  void DrawSubMaterial(int index, EmdMesh& mesh, const ModelSubMaterial& sub);
  // opaque: the pixels come out opaque, so the technique's "_Opaque" twin
  // (without blending) is drawn where the effect has one.
  void DrawMesh(const EffectRef& effect, const char* technique, int material, bool opaque);
  void MoveRenderEntry(int order);
  // Gives the shared mesh this node's instance transform.
  void PlaceMesh(EmdMesh& mesh) const;
  static void OnAnimEvent(void* target, const AnimEventParams& params);

  EmdRef mesh_;
  Float4x4 centring_ = kIdentity4x4;
  Float3 meshScale_{1, 1, 1};
  AnimController* controller_ = nullptr;
};
