// The "Glow" node type: descriptor, fields and its effect declaration.
#include "nodes/screen/glow.h"

#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Two of Glow's own members plus the base's power, all stored under lowercase "properties".
constexpr FieldTable kGlowFields{
    Field{kPropertyFloat, "Luminance", "properties", &Glow::Luminance},
    Field{kPropertyFloat, "WhiteCutoff", "properties", &Glow::WhiteCutoff},
    Field{kPropertyFloat, "power", "properties", &PowerFadeNode::power},
};

PropertySet& Properties() {
  static FieldPropertySet<Glow, kGlowFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& Glow::Type() {
  static const NodeType<Glow> type({.typeName = "Glow",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "Glow",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "PostEff_Glow_GUI.txt",
                                     .dialogName = "IDD_PostEff_Glow",
                                     .canCopy = false,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

// All three power values start equal, at 0.25.
Glow::Glow() { power = targetPower = savedPower = 0.25f; }

void Glow::Init() {
  PostProcessChain& chain = Services().post;
  chain.RegisterEffect("Glow");
  // Seven passes, added in this order: a down filter, the glow, four bloom passes and the screen
  // pass.
  for (const char* pass : {"DownFilter", "Glow", "Bloom", "Bloom", "Bloom", "Bloom", "Screen"}) chain.AddPass(pass);
  // Each parameter starts at the field's value at Init. Update sends the current value every
  // frame.
  chain.AddParam("fLuminance", Luminance);
  chain.AddParam("fWhiteCutoff", WhiteCutoff);
  chain.AddParam("fPower", power);
  // The effect is enabled at once. Unlike DOF, Glow leaves the depth mask alone.
  chain.EnableEffect("Glow", true);
}

void Glow::Update(float seconds, int tag) {
  // The base class updates the power first, so fPower carries this frame's value.
  PowerFadeNode::Update(seconds, tag);
  PostProcessChain& chain = Services().post;
  // Luminance and WhiteCutoff are sent every frame as well, so a changed field reaches the effect
  // at the next Update.
  chain.SetParam("Glow", "fLuminance", Luminance);
  chain.SetParam("Glow", "fWhiteCutoff", WhiteCutoff);
  chain.SetParam("Glow", "fPower", power);
}

// In the editor the effect always shows; while playing it follows the node.
void Glow::SetActive(bool value) {
  if (!ScenePlaying()) {
    Services().post.EnableEffect("Glow", true);
    return;
  }
  // active changes only while playing; in the editor it keeps its value.
  active = value;
  Services().post.EnableEffect("Glow", value);
}

// This disables only the effect; the depth mask is not touched, unlike DOF's Release.
void Glow::Release() { Services().post.EnableEffect("Glow", false); }
