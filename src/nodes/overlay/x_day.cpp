// The "X Day" node type's descriptor and registrations.
#include "nodes/overlay/x_day.h"

#include "scene/type_registry.h"

const NodeTypeInfo& XDay::Type() {
  static const NodeType<XDay> type({.typeName = "X Day",
                                     .className = "GeomObj",
                                     .panelGroup = "Screen Saver",
                                     .buttonCaption = "X Day",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "XDay_GUI.txt",
                                     .dialogName = "IDD_XDay",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void XDay::Init() {
  RegisterRender(25);
}

void XDay::Release() {
  UnregisterRender();
}
