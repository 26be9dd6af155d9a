// The "SaverController" node type, the only controller: plays the scene's
// camera tracks and static cameras as a shuffled sequence of shots. Not
// built yet: it carries its type's facts and registrations; its shots, fades
// and camera work come with the controller and attachment types.
#pragma once

#include "scene/scene_node.h"

class SaverController : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;

  // One controller per scene: its descriptor creates no copies.
  static constexpr bool kCloneable = false;
};
