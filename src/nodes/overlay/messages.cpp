// The "Messages" node type's descriptor and registrations.
#include "nodes/overlay/messages.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Messages::Type() {
  static const NodeType<Messages> type({.typeName = "Messages",
                                     .className = "GeomObj",
                                     .panelGroup = "Screen Saver",
                                     .buttonCaption = "Messages",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Messages_GUI.txt",
                                     .dialogName = "IDD_Messages",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Messages::Init() {
  RegisterRender(25);
}

void Messages::Release() {
  UnregisterRender();
}
