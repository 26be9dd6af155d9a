// The "PtL Flare" modifier type: descriptor, its values in the scene file,
// the occlusion measure and the glow quad.
#include "nodes/billboards/ptl_flare.h"

#include <tinyxml.h>

#include <string>

#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "model/model_folders.h"
#include "nodes/billboards/texture_chooser.h"
#include "render/render_device.h"
#include "scene/panel_controls.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"
#include "scene/type_registry.h"

namespace {

// The FormatLit layout: position, normal, ARGB colour and texture coordinates. The static_assert
// pins it at 36 bytes.
struct GlowVertex {  // FormatLit
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(GlowVertex) == 36);

// The two triangles' corners as x, y in -1..1, then u, v. v is 1 at y = -1, so the texture's top
// lies toward +y.
constexpr float kCorners[6][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1},
                                  {1, 1, 1, 0},   {1, -1, 1, 1}, {-1, 1, 0, 0}};

}  // namespace

// The second argument lists the node types the modifier attaches to.
const GfxTypeInfo& PtLFlare::Type() {
  static const GfxType<PtLFlare> type({.typeName = "PtL Flare",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "GFX_PL_Flare_GUI.txt",
                                     .dialogName = "IDD_PL_Flare"},
                                   {"PointLight"});
  return type;
}

void PtLFlare::Attach(SceneNode& node) {
  // Release checks owner before releasing the queries, so a modifier that was never attached only
  // unregisters.
  owner = &node;
  SceneServices& services = Services();
  occlusion.Create(services.device);
  RegisterRender(12);
  services.geometry.CreateVertexBuffer(vertexBuffer_, FormatLit, 6);
  // The texture is asked for once its name is known (see Render).
  occluder_ = services.meshes.Load("Sphere.emd", kEditorMeshFolder, true);
}

void PtLFlare::Release() {
  if (owner != nullptr) occlusion.Release(Services().device);
  UnregisterRender();
}

// fileName may be TexName itself (from LoadProperties or Render), so the copy is skipped when the
// two are the same buffer. The flag stops Render from loading again.
void PtLFlare::LoadTexture(const char* fileName) {
  textureRequested_ = true;
  if (fileName != TexName) CopyText(TexName, fileName);
  texture = Services().textures.Load(TexName, "Data/Textures/", true);
}

void PtLFlare::SaveProperties(XmlWriter& writer) {
  writer.WriteTextTwoLines(5, "TexName", TexName);
  writer.WriteFloat(5, "Size", Size);
}

void PtLFlare::LoadProperties(const TiXmlElement& properties) {
  // Only a name in the file loads the texture here; otherwise Render's first draw loads the
  // default name.
  if (ReadText(properties, "TexName", TexName)) LoadTexture(TexName);
  ReadFloat(properties, "Size", Size);
}

int PtLFlare::Render(int, int) {
  if (owner == nullptr || !owner->IsVisible()) return 0;
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  if (!device.HasDevice()) return 0;
  if (!textureRequested_) LoadTexture(TexName);
  const float* p = owner->position;

  // Without queries or a loaded mesh, the glow stays at full strength.
  visibility = 1;
  EmdMesh* mesh = services.meshes.Mesh(occluder_);
  if (occlusion.Available() && mesh != nullptr && mesh->Loaded()) {
    mesh->SetScale(1, 1, 1);
    mesh->SetRotation(kIdentity4x4);
    mesh->SetPosition(p[0], p[1], p[2]);
    mesh->UpdateWorld();
    // Red, green and blue written again afterwards, not alpha.
    occlusion.Measure(device, [&] { mesh->RenderFixed(); }, 0x7);
    // The fraction comes from the previous frame's pair: 150 of 600 pixels gives 0.25.
    if (occlusion.totalPixels > 0) visibility = float(occlusion.visiblePixels) / float(occlusion.totalPixels);
  }

  Float4x4 view = device.GetView(), orientation;
  // With the translation zeroed, the inverse is the camera's rotation alone, which turns the quad
  // to face the camera. A singular view falls back to no turn.
  view.m[3][0] = view.m[3][1] = view.m[3][2] = 0;
  if (!MatrixInverse(view, orientation)) orientation = kIdentity4x4;
  // The corners span -1..1, so scaling by Size/2 makes each edge Size: Size 4 gives a 4-unit
  // square.
  const Float4x4 m = MatrixMultiply(MatrixScaling(Size / 2, Size / 2, 1), orientation);
  // Visibility 0.25 becomes 63, and 0x3F3F3F3F is used for alpha and all three colours.
  const uint32_t level = uint32_t(visibility * 255) & 0xFF;
  const uint32_t colour = level << 24 | level << 16 | level << 8 | level;
  auto* out = static_cast<GlowVertex*>(services.geometry.Lock(vertexBuffer_));
  if (out == nullptr) return 0;
  for (int k = 0; k < 6; ++k) {
    const float cx = kCorners[k][0], cy = kCorners[k][1];
    // The corners are placed in world coordinates along the orientation's first two rows around
    // the owner's position, which is why the world is set to identity before drawing. The third
    // row is the normal.
    out[k] = {cx * m.m[0][0] + cy * m.m[1][0] + p[0], cx * m.m[0][1] + cy * m.m[1][1] + p[1],
              cx * m.m[0][2] + cy * m.m[1][2] + p[2], m.m[2][0], m.m[2][1], m.m[2][2], colour,
              kCorners[k][2], kCorners[k][3]};
  }
  services.geometry.Unlock(vertexBuffer_);

  // Lighting and culling are restored from these saved values; the other states go back to fixed
  // values afterwards.
  uint32_t lighting = 0, cull = kCullCcw;
  device.GetRenderState(kRsLighting, &lighting);
  device.GetRenderState(kRsCullMode, &cull);
  device.SetRenderState(kRsLighting, 0);
  device.SetRenderState(kRsZWriteEnable, 0);
  device.SetRenderState(kRsAlphaBlendEnable, 1);
  device.SetRenderState(kRsAlphaTestEnable, 0);
  device.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  device.SetRenderState(kRsDestBlend, kBlendOne);  // a glow adds light
  // With culling off, the quad shows whichever way its winding faces.
  device.SetRenderState(kRsCullMode, kCullNone);
  device.ResetFirstStage();
  device.SetWorld(kIdentity4x4);
  services.textures.BindOrWhite(0, texture.index);
  services.geometry.Select(0, vertexBuffer_);
  device.DrawPrimitive(kPrimTriangleList, 0, 2);
  device.SetTexture(0, nullptr);
  device.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  device.SetRenderState(kRsCullMode, cull);
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetRenderState(kRsLighting, lighting);
  return 0;
}

// [SECTION] Editor panel

void PtLFlare::PlaceManipulator() {
  // The modifier offers no gizmo; any gizmo it held is disabled and dropped.
  if (manipulator != nullptr) manipulator->enabled = false;
  manipulator = nullptr;
}

void PtLFlare::ShowPanel(bool show) {
  // The panel is filled only when showing it and when the owner has a scene.
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  panel->SetText("IDPLF_Load", TexName);
  panel->SetImage("IDPLF_Tex", texture);
  panel->SetValue("IDPLF_Size", SizeToSlider(Size));
}

void PtLFlare::ReadPanel() {
  PanelControls* panel = OwnerScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (panel->IsEvent("IDPLF_Size", 8)) Size = SliderToSize(panel->GetValue("IDPLF_Size"));
  std::string file, folder;
  // A chosen file is loaded at once, and the button's text and image are refreshed to match.
  if (panel->Pressed("IDPLF_Load") &&
      ChooseEffectsTexture(*panel, "Data/Textures", "SelectTexture", "*.*", file, folder)) {
    LoadTexture(file.c_str());
    panel->SetText("IDPLF_Load", TexName);
    panel->SetImage("IDPLF_Tex", texture);
  }
}
