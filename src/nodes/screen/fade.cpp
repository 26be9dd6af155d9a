// The "Fade" node type: descriptor, fields and its full-screen draw.
#include "nodes/screen/fade.h"

#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Four stored fields. Power reaches PowerFadeNode's member through the base class.
constexpr FieldTable kFadeFields{
    Field{kPropertyFile, "Texture", "Properties", &Fade::Texture},
    Field{kPropertyColour, "Color", "Properties", &Fade::Color},
    Field{kPropertyFlag, "UseAlpha", "Properties", &Fade::UseAlpha},
    Field{kPropertyFloat, "Power", "Properties", &PowerFadeNode::power},
};

PropertySet& Properties() {
  static FieldPropertySet<Fade, kFadeFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& Fade::Type() {
  static const NodeType<Fade> type({.typeName = "Fade",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "Fade",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Fade_GUI.txt",
                                     .dialogName = "IDD_Fade",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void Fade::Init() {
  // Drawing order 22, above Back2D's -14, so Fade draws over it.
  RegisterRender(22);
}

void Fade::LoadResources() {
  // The texture loads only when a file is named. Fade has no desktop source, unlike Back2D.
  if (Texture.file[0] != '\0') texture = Services().textures.Load(Texture.file, Texture.folder, true);
}

int Fade::Render(int, int) {
  // With UseAlpha, kBlendInvSrcAlpha covers the image by the picture's alpha, the blend Back2D
  // always uses. Without it, kBlendOne adds the picture to the image.
  DrawFullScreen(texture.index, Color, UseAlpha ? kBlendInvSrcAlpha : kBlendOne);
  return 0;
}

void Fade::Release() {
  // This undoes Init's RegisterRender.
  UnregisterRender();
}
