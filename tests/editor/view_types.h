// Test-only node types for the editor's view tests: "Block", an object that
// takes and gives the gizmo's values like most drawn types and counts the
// mouse events it gets, and "BlockController", a controller that counts them
// too; a registry of the two, and a camera set on a device by eye and target.
#pragma once

#include "render/render_device.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"
#include "scene/type_registry.h"

class Block : public SceneNode {
 public:
  static const NodeTypeInfo& Type() {
    static const NodeType<Block> type({.typeName = "Block",
                                       .className = "GeomObj",
                                       .panelGroup = "Test",
                                       .buttonCaption = "Block",
                                       .guiFile = "Block_GUI.txt",
                                       .dialogName = "IDD_Block",
                                       .canCopy = true,
                                       .rendersWhenPlaying = true,
                                       .hasPosition = true,
                                       .hasScale = true,
                                       .hasRotation = true});
    return type;
  }
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void ApplyManipulator() override { TakeFromGizmo(*this, TransformGizmo::kAllParts); }
  void PlaceManipulator() override { GiveToGizmo(*this, TransformGizmo::kAllParts); }
  void HandleMouse(float, float, int, int, int, int, int) override {
    ++mouseEvents;
    inputCaptured = captureMouse;
  }
  int mouseEvents = 0;
  bool captureMouse = false;
};

class BlockController : public SceneNode {
 public:
  static const NodeTypeInfo& Type() {
    static const NodeType<BlockController> type({.typeName = "BlockController",
                                                 .className = "SceneController",
                                                 .panelGroup = "Test",
                                                 .buttonCaption = "BlockController",
                                                 .guiFile = "BlockController_GUI.txt",
                                                 .dialogName = "IDD_BlockController",
                                                 .canCopy = false,
                                                 .rendersWhenPlaying = true,
                                                 .hasPosition = false,
                                                 .hasScale = false,
                                                 .hasRotation = false});
    return type;
  }
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void HandleMouse(float, float, int, int, int, int, int) override { ++mouseEvents; }
  int mouseEvents = 0;
};

inline const TypeRegistry& BlockRegistry() {
  static TypeRegistry registry = [] {
    TypeRegistry r;
    r.AddNodeType(Block::Type());
    r.AddNodeType(BlockController::Type());
    return r;
  }();
  return registry;
}

// A left-handed view from eye to target (y up) and a 90-degree perspective
// (near 0.1, far 1000) on the device, as the editor's frame sets them.
inline void SetCamera(RenderDevice& device, Float3 eye, Float3 target) {
  device.LookAt(eye, target, {0, 1, 0});
  device.SetPerspective(90.0f, 0.1f, 1000.0f);
}
