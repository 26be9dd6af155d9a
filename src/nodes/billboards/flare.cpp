// The "Flare" node type: descriptor and property set, fades and commands,
// the occlusion measure and the glow with its ghosts in screen space.
#include "nodes/billboards/flare.h"

#include <cmath>

#include "base/approach.h"
#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "model/model_folders.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// The four properties a scene file and the panel carry for a Flare, each tied to its member and
// all in the group "Properties".
constexpr FieldTable kFlareFields{
    Field{kPropertyColour, "color", "Properties", &Flare::color},
    Field{kPropertyFloat, "pow", "Properties", &Flare::pow},
    Field{kPropertyFloat, "SizeMin", "Properties", &Flare::SizeMin},
    Field{kPropertyFloat, "SizeMax", "Properties", &Flare::SizeMax},
};

// One property set, built on the first call and shared by every Flare.
PropertySet& Properties() {
  static FieldPropertySet<Flare, kFlareFields> properties;
  return properties;
}

// Texture files by slot; a ghost's texture field picks a slot. Slots 2 and 3 name the same file,
// but each slot still gets its own entry in Init.
constexpr const char* kFlareTextures[kFlareTextureCount] = {"corona.tga", "coronacircle.tga", "coronaringa.tga",
                                                            "coronaringa.tga"};
constexpr float kDegrees = 180.0f / 3.14159265358979f;

// Clamps each value to 0..255 and truncates it: Argb(255, 300, -4, 127.9) gives 0xFFFF007F.
// Callers pass values already scaled by 255.
uint32_t Argb(float a, float r, float g, float b) {
  auto byte = [](float v) -> uint32_t { return v <= 0 ? 0u : (v >= 255 ? 255u : uint32_t(v)); };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

const NodeTypeInfo& Flare::Type() {
  static const NodeType<Flare> type({.typeName = "Flare",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "Flare",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Flare_GUI.txt",
                                     .dialogName = "IDD_Flare",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void Flare::Init() {
  SceneServices& services = Services();
  occlusion.Create(services.device);
  sortKey = 20;
  RegisterRender(20);
  // The editor's helper is also the occluder the queries count, so the
  // saver's pack carries it.
  mesh_ = services.meshes.Load(HelperMesh(), kEditorMeshFolder, true);
  // The four screen vertices are refilled for the main glow and again for each ghost.
  services.geometry.CreateVertexBuffer(quad_.handle, FormatScreen, 4);
  // Each flare its own entries (not shared), as the ghosts' textures are.
  for (int i = 0; i < kFlareTextureCount; ++i) textures[i] = services.textures.Load(kFlareTextures[i], "Data/Textures/Sun/", false);
  // Release takes the node out of the same index again.
  AddToIndex("Sun");
}

void Flare::Release() {
  occlusion.Release(Services().device);
  UnregisterRender();
  RemoveFromIndex("Sun");
}

// [SECTION] Fades and commands

void Flare::Update(float seconds, int tag) {
  // The base update always runs; the fades move only while the scene plays, so editing never
  // changes the authored values.
  SceneNode::Update(seconds, tag);
  if (!ScenePlaying()) return;
  // A negative, zero, NaN or infinite step becomes 0, which holds every value where it is for this
  // update.
  const float step = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
  // Indices 0..2 of target and rate pair with R, G and B, and index 3 pairs with pow.
  color.r = Approach(color.r, target[0], rate[0] * step);
  color.g = Approach(color.g, target[1], rate[1] * step);
  color.b = Approach(color.b, target[2], rate[2] * step);
  pow = Approach(pow, target[3], rate[3] * step);
}

void Flare::HandleCommand(const char* command, int count, const CommandParams& params) {
  // Each branch below returns unchanged when too few parameters are given.
  const int given = GivenParameterCount(params, count);
  auto number = [&](int i) { return ParseFloatText(params.p[i]); };
  if (EqualsNoCase(command, "appear") || EqualsNoCase(command, "vanish")) {
    if (given < 1) return;
    // "appear" fades pow to 1 and "vanish" to 0. Parameter 0 is the time, turned into a rate from
    // the current pow.
    target[3] = EqualsNoCase(command, "appear") ? 1.0f : 0.0f;
    rate[3] = ApproachRate(target[3], pow, number(0));
  } else if (EqualsNoCase(command, "setPower")) {
    if (given < 2) return;
    // Parameter 0 is the target power and parameter 1 the time.
    target[3] = number(0);
    rate[3] = ApproachRate(target[3], pow, number(1));
  } else if (EqualsNoCase(command, "setColor")) {
    // The channels come as 0..255 and are divided by 255, so 255, 128, 0 gives 1, about 0.502 and
    // 0. Parameter 3 is the one time for all three.
    if (given < 4) return;
    const float current[3] = {color.r, color.g, color.b};
    for (int i = 0; i < 3; ++i) {
      target[i] = number(i) / 255.0f;
      rate[i] = ApproachRate(target[i], current[i], number(3));
    }
  } else {
    // Any other command goes to the base node.
    SceneNode::HandleCommand(command, count, params);
  }
}

void Flare::OnPlayStart() {
  // Keeps the authored colour and power for OnPlayStop. It then points every target at the current
  // value, so nothing fades until a command comes.
  savedColor = color;
  savedPow = pow;
  target[0] = color.r, target[1] = color.g, target[2] = color.b, target[3] = pow;
  for (float& r : rate) r = 1;
}

void Flare::OnPlayStop() {
  // Puts the authored values back and aims the targets at them, so no leftover fade resumes at the
  // next play start.
  color = savedColor;
  pow = savedPow;
  target[0] = color.r, target[1] = color.g, target[2] = color.b, target[3] = pow;
}

// [SECTION] Drawing

void Flare::LightPoint(Float3& world, Float4x4& view) const {
  world = {position[0], position[1], position[2]};
  view = Services().device.GetView();
}

float Flare::GlowSize(float angle) const {
  // Below fadeAngle the size grows linearly toward the centre. With the defaults, angle 11 gives
  // 0.35 + 11/22 × 0.75 = 0.725 and angle 0 gives 1.1; at 22 degrees or more it is SizeMin.
  return angle < fadeAngle ? SizeMin + (fadeAngle - angle) / fadeAngle * SizeMax : SizeMin;
}

int Flare::Render(int, int) {
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  // Cleared first, so every early return leaves it false.
  drawnLastFrame = false;
  EmdMesh* mesh = services.meshes.Mesh(mesh_);
  const bool meshReady = mesh != nullptr && mesh->Loaded();
  Scene* scene = GetScene();
  // The helper sphere is drawn only in the editor, when the node is selected or all helpers are
  // shown.
  if (meshReady && scene != nullptr && !scene->IsPlaying() && (selected || scene->showAllHelpers)) {
    mesh->SetScale(1, 1, 1);
    mesh->SetRotation(rotation);
    mesh->SetPosition(position[0], position[1], position[2]);
    mesh->UpdateWorld();
    mesh->RenderFixed();
  }
  if (!device.HasDevice()) return 0;

  Float3 light;
  Float4x4 view;
  LightPoint(light, view);
  const Float4x4 worldView = MatrixMultiply(device.GetWorld(), view);
  const Float3 v = TransformCoord(light, worldView);
  if (!(v.z > 0)) return 0;  // behind the camera
  // The angle off the view axis is atan(off-axis distance / depth). For v = (3, 4, 5) that is
  // atan(1) = 45 degrees, beyond maxAngle, so nothing is drawn. A NaN fails the >= 0 test.
  currentAngle = std::atan(std::sqrt(v.x * v.x + v.y * v.y) / v.z) * kDegrees;
  if (!(currentAngle >= 0) || currentAngle > maxAngle) return 0;

  // How much of the occluder the scene hides, from the previous frame's pair.
  if (meshReady && occlusion.Available()) {
    // The occluder is placed at the light, unrotated and scaled by OccluderScale. The counts read
    // here belong to the previous frame, so the dimming lags one frame. The mask 0xF writes all
    // four channels again.
    const float s = OccluderScale();
    mesh->SetScale(s, s, s);
    mesh->SetRotation(kIdentity4x4);
    mesh->SetPosition(light.x, light.y, light.z);
    mesh->UpdateWorld();
    occlusion.Measure(device, [&] { mesh->RenderFixed(); }, 0xF);
  }
  // With 300 of 1200 pixels visible and pow 1, k is 0.25. Without counted pixels (no queries, or
  // none drawn yet) k is pow.
  const float k = occlusion.totalPixels > 0 ? pow * float(occlusion.visiblePixels) / float(occlusion.totalPixels) : pow;
  lastIntensity = k;
  drawnLastFrame = true;

  // The light's place on the screen, 0..1 from the top left.
  const Float4x4 viewProj = MatrixMultiply(worldView, device.GetProjection());
  // The light is taken as a row vector through the flat matrix, giving clip x, y and w.
  const float* m = &viewProj.m[0][0];
  const float cx = light.x * m[0] + light.y * m[4] + light.z * m[8] + m[12];
  const float cy = light.x * m[1] + light.y * m[5] + light.z * m[9] + m[13];
  const float cw = light.x * m[3] + light.y * m[7] + light.z * m[11] + m[15];
  // A w of zero, a negative w or a NaN w stops before the divide.
  if (!(cw > 0)) return 0;
  // Converts to 0..1 from the top left with y flipped: clip (0, 0) maps to (0.5, 0.5) and (1, 1)
  // maps to (1, 0).
  const float sx = (cx / cw + 1) / 2, sy = (1 - cy / cw) / 2;

  GeometryBuffers& geometry = services.geometry;
  GpuDevice& d = *device.Device();
  // With the depth test off, the glow and ghosts lie over the scene. The end of Render restores
  // these states.
  d.SetRenderState(kRsZEnable, 0);
  d.SetRenderState(kRsAlphaBlendEnable, 1);
  d.SetRenderState(kRsAlphaTestEnable, 0);
  d.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  d.SetRenderState(kRsDestBlend, kBlendOne);  // glows add light
  device.ResetFirstStage();
  auto drawQuad = [&](float x, float y, float size, uint32_t colour, int textureIndex) {
    // The quad is 0.75 × size wide and size tall, centred on (x, y). Size 1 at (0.5, 0.5) spans x
    // 0.125..0.875 and y 0..1.
    geometry.SetQuad(quad_.handle, x - size * 0.375f, y - size * 0.5f, size * 0.75f, size, colour, 0, 0, 1, 1, 0.75f);
    services.textures.BindOrWhite(0, textureIndex);
    geometry.Select(0, quad_.handle);
    device.DrawPrimitive(kPrimTriangleStrip, 0, 2);
  };
  // The main glow uses color × k as bytes and the texture in slot 0.
  drawQuad(sx, sy, GlowSize(currentAngle), Argb(color.a * k * 255, color.r * k * 255, color.g * k * 255, color.b * k * 255),
           textures[0].index);

  // Ghosts on the line from the light through the screen's centre.
  const float dx = sx - 0.5f, dy = sy - 0.5f;
  // The direction from the centre to the light in degrees, 0..360; a zero dx picks 90 or 270. For
  // dx = -0.2 and dy = 0.2, atan gives -45 and adding 180 gives 135.
  float angle = dx != 0 ? std::atan(dy / dx) * kDegrees : (dy >= 0 ? 90.0f : 270.0f);
  if (dx < 0) angle += 180;
  else if (dx > 0 && dy < 0) angle += 360;
  const float dist = std::sqrt(dx * dx + dy * dy);
  // Only the alpha follows k; each ghost's RGB is its own element bytes, untouched by k or color.
  const uint32_t alpha = Argb(k * 255, 0, 0, 0) & 0xFF000000u;
  for (const FlareElement& e : elements) {
    // Since cos × dist equals dx, ex = 0.5 - dx × distance. Distance 1 mirrors the light through
    // the centre, and a negative distance keeps the ghost on the light's side.
    const float ex = 0.5f - std::cos(angle / kDegrees) * dist * e.distance;
    const float ey = 0.5f - std::sin(angle / kDegrees) * dist * e.distance;
    const uint32_t colour = alpha | uint32_t(e.r & 0xFF) << 16 | uint32_t(e.g & 0xFF) << 8 | uint32_t(e.b & 0xFF);
    // A texture index outside 0..3 is passed as -1 to BindOrWhite.
    const int t = e.texture >= 0 && e.texture < kFlareTextureCount ? textures[e.texture].index : -1;
    drawQuad(ex, ey, e.size, colour, t);
  }

  // Undoes the states set above: no texture, blending back to inverse source alpha and off, depth
  // test on.
  d.SetTexture(0, nullptr);
  d.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  d.SetRenderState(kRsAlphaBlendEnable, 0);
  d.SetRenderState(kRsZEnable, 1);
  return 0;
}
