// The "Back2D" node type: descriptor, fields and its full-screen draw.
#include "nodes/screen/back2d.h"

#include <cstring>

#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The four stored fields of a Back2D. Power is a member of PowerFadeNode, not of Back2D, so the
// table reaches it through the base class.
constexpr FieldTable kBack2DFields{
    Field{kPropertyFile, "Texture", "Properties", &Back2D::Texture},
    Field{kPropertyColour, "Color", "Properties", &Back2D::Color},
    Field{kPropertyFlag, "UseDesktop", "Properties", &Back2D::UseDesktop},
    Field{kPropertyFloat, "Power", "Properties", &PowerFadeNode::power},
};

// A function-local static, so every Back2D node shares one property set, built on the first call.
PropertySet& Properties() {
  static FieldPropertySet<Back2D, kBack2DFields> properties;
  return properties;
}

}  // namespace

// The node covers the whole screen, so it has no position, scale or rotation. It cannot be copied,
// and it is drawn while the scene plays.
const NodeTypeInfo& Back2D::Type() {
  static const NodeType<Back2D> type({.typeName = "Back2D",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "Back2D",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Back2D_GUI.txt",
                                     .dialogName = "IDD_Back2D",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void Back2D::Init() {
  // Drawing order -14, below Fade's 22, so this picture lies under what Fade draws.
  RegisterRender(-14);
}

// The desktop picture captured at start-up is one texture however many
// Back2D nodes show it.
void Back2D::LoadResources() {
  TextureCache& textures = Services().textures;
  // The texture loads only when a file is named; an empty name leaves `texture` as it was.
  if (Texture.file[0] != '\0') texture = textures.Load(Texture.file, Texture.folder, true);
  // The method returns at once when the desktop is not wanted, or when an earlier call already
  // found or captured it (index 0 or above).
  if (!UseDesktop || desktop.index >= 0) return;
  // This looks for a loaded cache entry named "Screen" and keeps only its index.
  for (int i = 0; i < textures.Count(); ++i)
    if (textures.IsLoaded(i) && std::strcmp(textures.Entry(i).name, "Screen") == 0) {
      desktop.index = i;
      return;
    }
  // The desktop is captured only when no "Screen" entry exists yet.
  desktop = textures.LoadDesktop();
}

int Back2D::Render(int, int) {
  // UseDesktop picks the desktop's index over the node's own texture. The blend is always
  // kBlendInvSrcAlpha, whichever is shown.
  DrawFullScreen(UseDesktop ? desktop.index : texture.index, Color, kBlendInvSrcAlpha);
  return 0;
}

void Back2D::Release() {
  // This undoes Init's RegisterRender.
  UnregisterRender();
}
