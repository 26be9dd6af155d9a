// The "SkyBox" node type: descriptor, properties, the box's vertices, the
// power fade and its commands, and the drawing with the "SkyBox" effect.
#include "nodes/water/sky_box.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "base/approach.h"
#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "nodes/billboards/texture_chooser.h"
#include "render/geometry_buffers.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// SetSide always loads from this backslash folder, while the editor's chooser opens
// "Data/Textures/SkyBox".
constexpr const char* kSkyBoxFolder = "Data\\Textures\\SkyBox\\";

constexpr FieldTable kSkyBoxFields{
    Field{kPropertyFloat, "power", "Properties", &SkyBox::power},
};

PropertySet& Properties() {
  static FieldPropertySet<SkyBox, kSkyBoxFields> properties;
  return properties;
}

}  // namespace

const char* const SkyBox::kSideNames[kSkyBoxSides] = {"Front Side", "Back Side", "Right Side",
                                                       "Left Side",  "Up Side",   "Down Side"};
// Maps side order onto buffer faces. Side 2, "Right Side", starts at vertex 18, the fourth face in
// buffer order, and "Left Side" starts at 12, the third.
const int SkyBox::kFirstVertex[kSkyBoxSides] = {0, 6, 18, 12, 24, 30};

// Front, back, left, right, up, down: the order of the faces in the buffer
// (not the order of the sides).
const float SkyBox::kVertices[36][5] = {
    {-1000, -750, 1000, 1, 1},  {-1000, 750, 1000, 1, 0},   {1000, 750, 1000, 0, 0},
    {1000, 750, 1000, 0, 0},    {1000, -750, 1000, 0, 1},   {-1000, -750, 1000, 1, 1},
    {-1000, 750, -1000, 0, 0},  {-1000, -750, -1000, 0, 1}, {1000, 750, -1000, 1, 0},
    {1000, -750, -1000, 1, 1},  {1000, 750, -1000, 1, 0},   {-1000, -750, -1000, 0, 1},
    {-1000, -750, -1000, 1, 1}, {-1000, 750, -1000, 1, 0},  {-1000, 750, 1000, 0, 0},
    {-1000, 750, 1000, 0, 0},   {-1000, -750, 1000, 0, 1},  {-1000, -750, -1000, 1, 1},
    {1000, 750, -1000, 0, 0},   {1000, -750, -1000, 0, 1},  {1000, 750, 1000, 1, 0},
    {1000, 750, 1000, 1, 0},    {1000, -750, -1000, 0, 1},  {1000, -750, 1000, 1, 1},
    {-1000, 750, -1000, 0, 0},  {1000, 750, -1000, 0, 1},   {1000, 750, 1000, 1, 1},
    {1000, 750, 1000, 1, 1},    {-1000, 750, 1000, 1, 0},   {-1000, 750, -1000, 0, 0},
    {1000, -750, -1000, 1, 1},  {-1000, -750, -1000, 0, 1}, {1000, -750, 1000, 1, 0},
    {1000, -750, 1000, 1, 0},   {-1000, -750, -1000, 0, 1}, {-1000, -750, 1000, 0, 0},
};

const NodeTypeInfo& SkyBox::Type() {
  static const NodeType<SkyBox> type({.typeName = "SkyBox",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "SkyBox",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "SkyBox_GUI.txt",
                                     .dialogName = "IDD_SkyBox",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = true},
                                    &Properties());
  return type;
}

// The node draws and sorts at -13. The box is 2000 units wide and deep and 1500 tall, and its 36
// vertices are filled once here.
void SkyBox::Init() {
  sortKey = -13;
  gizmoShown = false;
  RegisterRender(-13);
  AddToIndex("SkyBox");
  power = targetPower = startPower = 1.0f;
  powerRate = 1.0f;
  transformDirty = 2;
  GeometryBuffers& geometry = Services().geometry;
  geometry.CreateVertexBuffer(vertexBuffer, FormatLit, 36);
  // If the lock fails, the buffer is left unfilled.
  if (auto* out = static_cast<LitVertex*>(geometry.Lock(vertexBuffer))) {
    for (int i = 0; i < 36; ++i) {
      const float* v = kVertices[i];
      // Inward normals: each face's normal points back toward the centre.
      float nx = 0, ny = 0, nz = 0;
      // The face index follows buffer order. Face 2 lies at x = -1000, so nx = 1 points inward;
      // face 4 lies at y = 750, so ny = -1.
      int face = i / 6;
      if (face == 0) nz = -1;
      if (face == 1) nz = 1;
      if (face == 2) nx = 1;
      if (face == 3) nx = -1;
      if (face == 4) ny = -1;
      if (face == 5) ny = 1;
      out[i] = {v[0], v[1], v[2], nx, ny, nz, 0xFFFFFFFFu, v[3], v[4]};
    }
    geometry.Unlock(vertexBuffer);
  }
}

void SkyBox::SetSide(int side, const char* file) {
  if (side < 0 || side >= kSkyBoxSides || file == nullptr) return;
  CopyText(sideFiles[side], file);
  sides[side] = Services().textures.Load(sideFiles[side], kSkyBoxFolder, true);
}

// All six sides are written in side order, empty names included, so LoadProperties can read them
// back by position.
void SkyBox::SaveProperties(XmlWriter& writer) {
  for (const auto& file : sideFiles) writer.WriteTextTwoLines(5, "Side", file);
}

// Side elements are matched to sides by position. Only the first six count; fewer leave the
// remaining sides unchanged. A Side without "val" gets an empty name.
void SkyBox::LoadProperties(const TiXmlElement& properties) {
  int side = 0;
  for (const TiXmlElement* e = properties.FirstChildElement("Side"); e != nullptr && side < kSkyBoxSides;
       e = e->NextSiblingElement("Side"), ++side) {
    const char* value = e->Attribute("val");
    SetSide(side, value != nullptr ? value : "");
  }
}

// Only a power of exactly 1 uses the opaque technique; 0.999 already blends.
const char* SkyBox::Technique() const { return power == 1.0f ? "SkyBox" : "SkyBoxBlend"; }

// Nothing is drawn unless at least one side is loaded. Both early returns come before any device
// state is touched.
int SkyBox::Render(int, int) {
  bool anySide = false;
  for (const TextureRef& side : sides) anySide = anySide || side.index >= 0;
  if (!anySide) return 0;
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  EffectCache& effects = services.effects;
  EffectRef effect = effects.Find("SkyBox");
  if (effect.index < 0) return 0;

  // The box stays centred on the viewer: the view without its translation.
  const Float4x4 savedView = device.GetView();
  Float4x4 view = savedView;
  // Zeroing row 3 removes the view's translation, so the box follows the camera while still
  // turning with it.
  view.m[3][0] = view.m[3][1] = view.m[3][2] = 0;
  // The world matrix is the node's rotation, so turning the gizmo turns the sky.
  device.SetWorld(rotation);
  device.SetView(view);
  // Clamping stops each face from sampling the opposite edge of its texture, which would show at
  // the seams.
  device.SetSamplerState(0, kSampAddressU, kTaddClamp);
  device.SetSamplerState(0, kSampAddressV, kTaddClamp);

  // Read after SetWorld and SetView, so it holds the rotation and the translation-free view.
  effects.SetMatrix(effect, "mWorldViewProj", device.GetWorldViewProj().Data());
  // The alpha is the power, which the blend technique uses to fade the box.
  const float colour[4] = {1, 1, 1, power};
  effects.SetVector(effect, "Color", colour);
  services.geometry.Select(0, vertexBuffer);
  effects.Begin(effect, Technique());
  while (effects.NextPass(effect)) {
    for (int side = 0; side < kSkyBoxSides; ++side) {
      // Each side draws its two triangles starting at kFirstVertex; a side that is not loaded is
      // bound as -1.
      services.textures.Bind(0, sides[side].index);
      device.DrawPrimitive(kPrimTriangleList, uint32_t(kFirstVertex[side]), 2);
    }
    effects.EndPass(effect);
  }
  effects.End(effect);
  services.textures.Bind(0, -1);
  // The pass neither tests nor writes depth; what follows expects both.
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsZFunc, kCmpLessEqual);

  device.SetSamplerState(0, kSampAddressU, kTaddWrap);
  device.SetSamplerState(0, kSampAddressV, kTaddWrap);
  device.SetView(savedView);
  // The world matrix is reset to identity, not to what it was before.
  device.SetWorld(kIdentity4x4);
  return 0;
}

void SkyBox::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  // The fade advances only while playing, stepping power toward targetPower by powerRate times
  // seconds.
  if (ScenePlaying()) power = Approach(power, targetPower, powerRate * seconds);
}

// The power at play start is kept so OnPlayStop can restore it; fades made during play do not
// outlast it.
void SkyBox::OnPlayStart() {
  startPower = targetPower = power;
  powerRate = 1.0f;
}

void SkyBox::OnPlayStop() { power = targetPower = startPower; }

// Command names are compared without case. "appear" and "vanish" need one parameter and "setPower"
// needs two; with fewer, the command is ignored. Any other name goes to SceneNode.
void SkyBox::HandleCommand(const char* command, int count, const CommandParams& params) {
  const int given = GivenParameterCount(params, count);
  auto number = [&](int i) { return ParseFloatText(params.p[i]); };
  if (EqualsNoCase(command, "appear") || EqualsNoCase(command, "vanish")) {
    if (given < 1) return;
    targetPower = EqualsNoCase(command, "appear") ? 1.0f : 0.0f;
    // The target is 1 for "appear" and 0 for "vanish"; the rate comes from the target, the current
    // power and the parameter.
    powerRate = ApproachRate(targetPower, power, number(0));
  } else if (EqualsNoCase(command, "setPower")) {
    if (given < 2) return;
    targetPower = number(0);
    powerRate = ApproachRate(targetPower, power, number(1));
  } else {
    SceneNode::HandleCommand(command, count, params);
  }
}

void SkyBox::Release() {
  UnregisterRender();
  RemoveFromIndex("SkyBox");
}

// [SECTION] Editor panel

void SkyBox::ShowPanel(bool show) {
  // The combo is refilled each time, and an out-of-range currentSide falls back to side 0 before
  // it is selected.
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  panel->ClearItems("IDSB_Sides");
  for (const char* name : kSideNames) panel->AddItem("IDSB_Sides", name);
  if (currentSide < 0 || currentSide >= kSkyBoxSides) currentSide = 0;
  panel->SetSelected("IDSB_Sides", currentSide);
  ShowCurrentSide();
}

void SkyBox::ShowCurrentSide() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || currentSide < 0 || currentSide >= kSkyBoxSides) return;
  // An empty file name shows "Not Loaded" on the button.
  panel->SetText("IDSB_Load", sideFiles[currentSide][0] != '\0' ? sideFiles[currentSide] : "Not Loaded");
  panel->SetImage("IDSB_Tex", sides[currentSide]);
}

void SkyBox::ReadPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (panel->IsEvent("IDSB_Sides", 9)) {
    const int side = panel->GetSelected("IDSB_Sides");
    // A combo with nothing chosen keeps the side it had.
    if (side >= 0 && side < kSkyBoxSides) currentSide = side;
    ShowCurrentSide();
  }
  // Only the file name is kept; the folder the chooser returns is not used.
  std::string file, folder;
  if (panel->Pressed("IDSB_Load") && currentSide >= 0 && currentSide < kSkyBoxSides &&
      ChooseEffectsTexture(*panel, "Data/Textures/SkyBox", "Select Texture", "*.*", file, folder)) {
    SetSide(currentSide, file.c_str());  // always from the sky box folder
    ShowCurrentSide();
  }
}
