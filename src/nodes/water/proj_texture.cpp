// The "ProjTexture" modifier type: descriptor, its values in scene files and
// the decal drawing with the "Ocean" effect's projection techniques.
#include "nodes/water/proj_texture.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/fixed_text.h"
#include "base/quaternion.h"
#include "nodes/billboards/texture_chooser.h"
#include "nodes/water/ocean.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"
#include "scene/type_registry.h"

namespace {

// "use_secondLayer" stands twice: files carry it at both places.
constexpr FieldTable kProjTextureFields{
    Field{kPropertyText, "first_layer_name", &ProjTexture::first_layer_name},
    Field{kPropertyText, "first_layer_path", &ProjTexture::first_layer_path},
    Field{kPropertyText, "second_layer_name", &ProjTexture::second_layer_name},
    Field{kPropertyText, "second_layer_path", &ProjTexture::second_layer_path},
    Field{kPropertyFlag, "use_secondLayer", &ProjTexture::use_secondLayer},
    Field{kPropertyFloat, "x", &ProjTexture::x},
    Field{kPropertyFloat, "z", &ProjTexture::z},
    Field{kPropertyFloat, "size", &ProjTexture::size},
    Field{kPropertyFloat, "angle", &ProjTexture::angle},
    Field{kPropertyFloat, "sec_layer_tile", &ProjTexture::sec_layer_tile},
    Field{kPropertyFlag, "use_secondLayer", &ProjTexture::use_secondLayer},
};

}  // namespace

const GfxTypeInfo& ProjTexture::Type() {
  static const GfxType<ProjTexture> type({.typeName = "ProjTexture",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_OceanProj_GUI.txt",
                                     .dialogName = "IDD_OceanProj"},
                                   {"Ocean"});
  return type;
}

// Stores the owner and registers on render layer 11 even without a scene. Only with a scene does
// it centre the decal under the camera, at the eye's x and z, and load the textures. Without a
// scene, x and z keep their defaults until properties are loaded.
void ProjTexture::Attach(SceneNode& node) {
  owner = &node;
  RegisterRender(11);
  if (owner->GetScene() == nullptr) return;
  Float3 eye, at, up;
  Services().device.GetCamera(eye, at, up);
  x = eye.x, z = eye.z;
  LoadTextures();
}

// Both layers are loaded even when use_secondLayer is off, so switching the second layer on in the
// panel needs no reload. Without an owner in a scene nothing is loaded and the old references
// stay.
void ProjTexture::LoadTextures() {
  if (owner == nullptr || owner->GetScene() == nullptr) return;
  TextureCache& textures = Services().textures;
  firstLayer = textures.Load(first_layer_name, first_layer_path, true);
  secondLayer = textures.Load(second_layer_name, second_layer_path, true);
}

void ProjTexture::SaveProperties(XmlWriter& writer) { kProjTextureFields.Save(writer, 6, *this); }

// The table must fill the names and folders before LoadTextures reads them; the reverse order
// would load the previous files.
void ProjTexture::LoadProperties(const TiXmlElement& properties) {
  kProjTextureFields.Load(properties, *this);
  LoadTextures();
}

// patchesDrawn is cleared first, so every early return reports zero patches. Drawing needs an
// Ocean owner on its shader path and a loaded "Ocean" effect.
int ProjTexture::Render(int, int) {
  patchesDrawn = 0;
  auto* ocean = dynamic_cast<Ocean*>(owner);
  if (ocean == nullptr || !ocean->shaderPath) return 0;
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  EffectCache& effects = services.effects;
  EffectRef effect = effects.Find("Ocean");
  if (effect.index < 0) return 0;
  effects.SetFloat(effect, "proj_x", x);
  effects.SetFloat(effect, "proj_z", z);
  effects.SetFloat(effect, "proj_size", size);
  effects.SetFloat(effect, "proj_angle", angle);
  effects.SetFloat(effect, "proj_tile", sec_layer_tile);
  services.textures.BindOrWhite(0, firstLayer.index);
  // Stage 5: the effect reads stage 1 as the ocean's environment cube.
  if (use_secondLayer) services.textures.BindOrWhite(5, secondLayer.index);
  services.geometry.Select(0, ocean->vertexBuffer);
  services.geometry.SetIndices(ocean->indexBuffer);
  // Border addressing keeps the decal from repeating outside its square: coordinates beyond 0 to 1
  // read the border colour instead of wrapping. The loop after the draw puts back the wrap mode
  // that other drawing expects.
  for (uint32_t stage : {0u, 5u}) {
    device.SetSamplerState(stage, kSampAddressU, kTaddBorder);
    device.SetSamplerState(stage, kSampAddressV, kTaddBorder);
  }
  // View times projection is formed once, outside the pass and patch loops; each patch then only
  // prepends its own placement.
  const Float4x4 viewProj = MatrixMultiply(device.GetView(), device.GetProjection());
  effects.Begin(effect, use_secondLayer ? "OceanProj2Layer" : "OceanProj");
  while (effects.NextPass(effect)) {
    // The four offset pairs (-128, -128), (-128, 0), (0, -128) and (0, 0) give the four patches
    // around the origin.
    for (float a : {-128.f, 0.f})
      for (float b : {-128.f, 0.f}) {
        // The owner's patch matrix without its viewer-following tile origin.
        const Float4x4 place = ocean->PatchMatrix(a, b, -64, -64);
        effects.SetMatrix(effect, "loc_matrix", place.Data());
        effects.SetMatrix(effect, "view_proj_matrix", MatrixMultiply(place, viewProj).Data());
        effects.CommitChanges(effect);
        device.DrawIndexedPrimitive(kPrimTriangleList, 0, kWavePoints * kWavePoints, 0, 2048);
        // Counts every draw in every pass, so one pass gives 4 and two passes would give 8.
        ++patchesDrawn;
      }
    effects.EndPass(effect);
  }
  effects.End(effect);
  for (uint32_t stage : {0u, 5u}) {
    device.SetSamplerState(stage, kSampAddressU, kTaddWrap);
    device.SetSamplerState(stage, kSampAddressV, kTaddWrap);
    // Both stages are unbound, stage 5 included even when the second layer was never bound.
    services.textures.Bind(int(stage), -1);
  }
  return 0;
}

// Only leaves the render list; the texture references stay as they are.
void ProjTexture::Release() { UnregisterRender(); }

// [SECTION] Editor panel

void ProjTexture::ShowPanel(bool show) {
  // The panel is used only while the owner is in a scene; ShowPanel(false) does nothing.
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  panel->SetText("IDD_OcPrjTex", first_layer_name);
  panel->SetText("IDD_OcPrjTex2", second_layer_name);
  panel->SetStyle("IDD_OcPrjU2", 2);
  panel->SetState("IDD_OcPrjU2", use_secondLayer ? 1 : 0);
  char tile[32];
  // The tiling is shown with two decimals, so 1 reads as "1.00".
  std::snprintf(tile, sizeof(tile), "%4.2f", double(sec_layer_tile));
  panel->SetText("IDD_OcPrjTile", tile);
}

void ProjTexture::ReadPanel() {
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (panel->Pressed("IDD_OcPrjU2")) {
    use_secondLayer = !use_secondLayer;
    panel->SetState("IDD_OcPrjU2", use_secondLayer ? 1 : 0);
  }
  // A layer's button: the chosen file with its own folder.
  struct Layer {
    const char* button;
    char* name;
    char* path;
  };
  // Both layer buttons take the same path. A button that was not pressed, or a chooser that was
  // cancelled, skips to the next layer.
  for (const Layer& layer : {Layer{"IDD_OcPrjTex", first_layer_name, first_layer_path},
                             Layer{"IDD_OcPrjTex2", second_layer_name, second_layer_path}}) {
    std::string file, folder;
    if (!panel->Pressed(layer.button) || !ChooseEffectsTexture(*panel, "Data", "Open File", "", file, folder)) continue;
    // All four text buffers are 256 chars, so the first layer's size bounds either layer's name
    // and folder; they must stay equal in size.
    CopyTextTo(layer.name, sizeof(first_layer_name), file.c_str());
    CopyTextTo(layer.path, sizeof(first_layer_path), folder.c_str());
    // Reloads both layers and then refreshes the panel, so the button shows the new file name.
    LoadTextures();
    ShowPanel(true);
  }
  if (panel->IsEvent("IDD_OcPrjTile", 5)) {
    // A text without a number tiles once.
    sec_layer_tile = 1;
    // sscanf leaves the value alone when no number is read, so the 1 set above stays. A text such
    // as "2.5x" reads as 2.5.
    std::sscanf(panel->GetText("IDD_OcPrjTile"), "%f", &sec_layer_tile);
  }
}

// [SECTION] Editor gizmo

void ProjTexture::PlaceManipulator() {
  // Without a gizmo nothing happens. The gizmo height is the Ocean's OffsetY plus half a unit, or
  // just half a unit for any other owner.
  TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr) return;
  const auto* ocean = dynamic_cast<const Ocean*>(owner);
  gizmo->enabled = true;
  gizmo->position[0] = x;
  gizmo->position[1] = (ocean != nullptr ? ocean->OffsetY : 0) + 0.5f;
  gizmo->position[2] = z;
  for (float& s : gizmo->scale) s = size;
  // The turn is recorded so ApplyManipulator can tell a real turn from an untouched gizmo.
  gizmo->rotation = placedTurn_ = MatrixRotationY(-angle);
}

// Only x and z are taken from the position, so the gizmo's height is ignored; the size comes from
// the x scale alone.
void ProjTexture::ApplyManipulator() {
  const TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr || !gizmo->enabled) return;
  x = gizmo->position[0];
  z = gizmo->position[2];
  size = gizmo->scale[0];
  bool turned = false;
  // An exact element-by-element comparison: any change at all counts as a turn, and an unchanged
  // matrix never rewrites the angle through atan2 rounding.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) turned |= gizmo->rotation.m[r][c] != placedTurn_.m[r][c];
  if (!turned) return;
  // The direction of the gizmo's own x axis across the water, 0 to 2 pi.
  const float dx = gizmo->rotation.m[0][0], dz = gizmo->rotation.m[0][2];
  if (dx == 0 && dz == 0) return;  // turned upright: no direction across
  float a = std::atan2(dz, dx);
  // Negative results move into 0 to 2 pi; for example, -pi/2 becomes about 4.712.
  if (a < 0) a += 6.2831853f;
  angle = a;
  // The new turn becomes the reference, so a later Apply without further turning keeps this angle.
  placedTurn_ = gizmo->rotation;
}
