// The "Model" node type: an EMD mesh with skeletal animation. Not built yet: it carries its type's
// facts and registrations; its fields, properties and drawing come with the model node.
#pragma once

#include "scene/scene_node.h"

class Model : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
  // Draws the node into the post-processing depth mask (layer -24).
  virtual int RenderDepthMask(int unused, int order) { (void)unused; (void)order; return 0; }

  // Locators of the mesh, placed with the node's size, rotation and position
  // (things attached to a model follow them).
  int FindLocator(const char* name) const;  // any letter case; -1 when none
  int LocatorCount() const;
  const char* LocatorName(int index) const;  // null for an index out of range
  // False (out untouched) for an index out of range.
  bool LocatorWorldMatrix(int index, Matrix4& out);
};
