// The "Attach" modifier type: pins its node to another node (a model,
// optionally one of the model's locators, a camera track or a camera) with
// an offset, optionally following the target's size.
#pragma once

#include <vector>

#include "base/matrix.h"
#include "scene/scene_node.h"

constexpr int kAttachNameSize = 128;

class AttachGfx : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Attach(SceneNode& node) override;
  void Update(float seconds, int tag) override;
  void Release() override;

  // The first "Model", "CameraTrack" or "StaticCamera" node named exactly
  // attachName that is not the owner (whose name counts in any letter case).
  void FindTarget();
  // The target's rotation and position, or the chosen locator of a model target.
  Matrix4 TargetMatrix() const;
  // Sets the offset so that the owner stays where it is under the current target.
  void KeepOwnerInPlace();

  // [SECTION] Editor: the gizmo stands on the owner and moves the offset; the
  // panel "IDD_GFXAttach" chooses the target and its locator, follows the
  // target's size or not, and resets the offset.
  void ApplyManipulator() override;
  void PlaceManipulator() override;
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  // H resets the offset, as the panel's reset button does.
  void HandleKeys(const InputState& input) override;
  void ResetOffset();
  // The nodes the target combo lists: every Model, CameraTrack and
  // StaticCamera but the owner, in that order.
  std::vector<SceneNode*> Candidates() const;

  char attachName[kAttachNameSize] = {};
  int locatorIndex = -1;
  Matrix4 offset = kIdentityMatrix;
  bool attachSize = true;
  SceneNode* target = nullptr;
  bool targetIsModel = false;
  float sizeRatio[3] = {1, 1, 1};  // owner scale / target scale per axis

 private:
  void MeasureSizeRatio();
  void FillLocators();
};
