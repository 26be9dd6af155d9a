// The "DOF" node type: descriptor, fields and its effect declaration.
#include "nodes/screen/dof.h"

#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The only stored field is the power, under lowercase names, as in Glow.
constexpr FieldTable kDofFields{
    Field{kPropertyFloat, "power", "properties", &PowerFadeNode::power},
};

PropertySet& Properties() {
  static FieldPropertySet<DOF, kDofFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& DOF::Type() {
  static const NodeType<DOF> type({.typeName = "DOF",
                                     .className = "GeomObj",
                                     .panelGroup = "PostProcess",
                                     .buttonCaption = "DOF",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "PostEff_DOF_GUI.txt",
                                     .dialogName = "IDD_PostEff_DOF",
                                     .canCopy = false,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

// All three power values start equal, at 0.85.
DOF::DOF() { power = targetPower = savedPower = 0.85f; }

void DOF::Init() {
  PostProcessChain& chain = Services().post;
  chain.RegisterEffect("DOF");
  // The effect gets three "DOF" passes. AddPass and AddParam name no effect, and they come
  // straight after RegisterEffect.
  for (int i = 0; i < 3; ++i) chain.AddPass("DOF");
  chain.AddParam("fPower", power);
  chain.EnableEffect("DOF", true);
  // The depth mask is switched on together with the effect.
  chain.SetDepthMask(true);
}

void DOF::Update(float seconds, int tag) {
  // The base class updates the power first, so the chain receives this frame's value.
  PowerFadeNode::Update(seconds, tag);
  Services().post.SetParam("DOF", "fPower", power);
}

void DOF::SetActive(bool value) {
  PostProcessChain& chain = Services().post;
  // In the editor the effect and the depth mask stay on, whatever value is, and active is left
  // unchanged.
  if (!ScenePlaying()) {
    chain.EnableEffect("DOF", true);
    chain.SetDepthMask(true);
    return;
  }
  // While playing, active, the effect and the depth mask all follow value.
  active = value;
  chain.EnableEffect("DOF", value);
  chain.SetDepthMask(value);
}

// Nothing reads the depth mask without the effect: it is not drawn either.
void DOF::Release() {
  Services().post.EnableEffect("DOF", false);
  Services().post.SetDepthMask(false);
}
