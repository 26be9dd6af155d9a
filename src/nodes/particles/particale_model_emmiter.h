// The "ParticaleModelEmmiter" node type: the emitters' spawning and flight,
// drawing for every live particle the scene's "Model" node whose Name equals
// ModelName (case-sensitive) at the particle, or a yellow helper sphere when
// no such model exists. "ParticaleModelBoxEmmiter" derives from it. Depends
// on the scene core, the NodeIndex and the render device.
#pragma once

#include <string>
#include <vector>

#include "nodes/light/light_marker.h"
#include "nodes/particles/particle_motion.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class ParticaleModelEmmiter : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // The gizmo moves it: position, turn and scale.
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kAllParts); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts); }

  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;
  // The editor's panel: the eleven sliders from the fields (the spawn count
  // up to 40, the cone limits up to 180 degrees) and the combo of the
  // scene's "Model" names; ReadPanel takes what the person moved or chose.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  // Refills the model combo from NodeIndex "Model", selecting ModelName.
  void FillModelCombo();

  // The model drawn per particle: the first "Model" whose Name is ModelName
  // exactly; null when none is.
  SceneNode* FindModel() const;
  // Alpha of a helper sphere: a triangle over the particle's life.
  static float MarkerAlpha(const ModelParticle& p);

  // [SECTION] Editor sliders: the panel's eleven sliders, in the order of
  // the panel table, and the conversions between their integer positions
  // and the fields (the cone, life and speed limits keep min <= max).
  static constexpr int kSliderCount = 11;
  static const char* SliderName(int index, bool box);  // "IDPRMD_..." or "IDPRMDB_..."
  static const char* ComboName(bool box) { return box ? "IDPRMDB_MDName" : "IDPRMD_MDName"; }
  int SliderPosition(int index) const;
  void SetFromSlider(int index, int value);

  // [SECTION] Fields (the XML element names)
  float TimeToSpawn = 0.75f;
  int NumPerSpawn = 5;
  float InitSize = 0.55f;
  float FinalSize = 0.75f;
  float MinSpeed = 2.0f;
  float MaxSpeed = 3.0f;
  float MinTimeLife = 0.75f;
  float MaxTimeLife = 1.25f;
  float SpawnMinConus = 0.0f;
  float SpawnMaxConus = 180.0f;
  float Gravity = 0.0f;
  char ModelName[256] = {};

  ModelParticle particles[kParticlePoolSize];
  int aliveCount = 0;
  float spawnTimer = 0;

 protected:
  virtual bool SpawnsInBox() const { return false; }
  void SpawnBatch();

  LightMarker helper_;
  // The combo's rows as last filled: the name a chosen row stands for.
  std::vector<std::string> comboNames_;
};
