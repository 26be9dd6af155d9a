// The "SaverController" node type's descriptor and registrations.
#include "scene/saver_controller.h"

#include "scene/type_registry.h"

const NodeTypeInfo& SaverController::Type() {
  // A function-local static, built on the first call and shared afterwards. rendersWhenPlaying
  // lets DrawEntry draw it during play, and the three false has-flags make scene reading and
  // writing skip position, scale and rotation.
  static const NodeType<SaverController> type({.typeName = "SaverController",
                                               .className = "SceneController",
                                               .panelGroup = "Screen Saver",
                                               .buttonCaption = "Controller",
                                               .guiFile = KETRA_NODE_GUI_FOLDER "SaverController_GUI.txt",
                                               .dialogName = "IDD_SaverController",
                                               .canCopy = false,
                                               .rendersWhenPlaying = true,
                                               .hasPosition = false,
                                               .hasScale = false,
                                               .hasRotation = false});
  return type;
}

void SaverController::Init() {
  sortKey = 23;
  // Layer 23 is below kPostProcessAfterLayer, so this entry draws before the post-processing stage
  // runs.
  RegisterRender(23);
}

// This undoes the registration from Init so the queue holds no entry for a released node.
void SaverController::Release() { UnregisterRender(); }
