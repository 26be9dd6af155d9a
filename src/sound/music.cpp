// The "Music" node type's descriptor and registrations.
#include "sound/music.h"

#include "scene/type_registry.h"

const NodeTypeInfo& Music::Type() {
  static const NodeType<Music> type({.typeName = "Music",
                                     .className = "GeomObj",
                                     .panelGroup = "Sound",
                                     .buttonCaption = "Music",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Music_GUI.txt",
                                     .dialogName = "IDD_Music",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void Music::Init() {
  AddToIndex("SFX");
}

void Music::Release() {
  RemoveFromIndex("SFX");
}
