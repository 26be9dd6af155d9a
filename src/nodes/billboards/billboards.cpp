// The "BillBoards" node type: descriptor and property set, the list in the
// scene file, flicker, fades, the editor's list operations and drawing.
//
// [SECTION] Type and lifecycle   [SECTION] XML   [SECTION] Flicker
// [SECTION] Update and commands   [SECTION] Editing   [SECTION] Drawing
#include "nodes/billboards/billboards.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/approach.h"
#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "nodes/billboards/texture_chooser.h"
#include "nodes/particles/particle_motion.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// LoadTexture's folder for every billboard texture, whatever folder the panel's chooser returned.
constexpr const char* kBillboardTextureFolder = "Data/Textures/";

// Each row ties a member to a property name and the group it is shown under; Properties builds the
// node's property set from these rows.
constexpr FieldTable kBillBoardFields{
    Field{kPropertyFlag, "UseFog", "Texture", &BillBoards::UseFog},
    Field{kPropertyFloat, "fog_distance", "Texture", &BillBoards::fog_distance},
    Field{kPropertyFloat, "fog_begin", "Texture", &BillBoards::fog_begin},
    Field{kPropertyFlag, "Enable", "Flicker", &BillBoards::Enable},
    Field{kPropertyFlag, "Async", "Flicker", &BillBoards::Async},
    Field{kPropertyFloat, "Start_pow", "Flicker", &BillBoards::Start_pow},
    Field{kPropertyFloat, "Flick_time", "Flicker", &BillBoards::Flick_time},
    Field{kPropertyFloat, "Flick_from", "Flicker", &BillBoards::Flick_from},
    Field{kPropertyFloat, "Delay_in_from", "Flicker", &BillBoards::Delay_in_from},
    Field{kPropertyFloat, "Flick_to", "Flicker", &BillBoards::Flick_to},
    Field{kPropertyFloat, "Delay_in_to", "Flicker", &BillBoards::Delay_in_to},
};

PropertySet& Properties() {
  static FieldPropertySet<BillBoards, kBillBoardFields> properties;
  return properties;
}

// The lit vertex the buffer holds (FormatLit).
struct BillBoardVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};
// Three position floats, three normal floats, a 4-byte colour and two texture floats come to 36
// bytes; the vertex buffer's stride depends on this layout.
static_assert(sizeof(BillBoardVertex) == 36);

// The two triangles of one quad, each corner as {x, y, u, v}: x and y in -1..1 are scaled by half
// the size, u runs 0 to 1 from left to right and v is 1 at the bottom and 0 at the top.
constexpr float kCorners[6][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1},
                                  {1, 1, 1, 0},   {1, -1, 1, 1}, {-1, 1, 0, 0}};
constexpr float kToRadians = 3.14159265358979f / 180.0f;

// Treats (x, y, z) as a row vector times the upper 3x3 of r, so the translation row is ignored and
// only the node's turn is applied.
Float3 RotateByNode(const Matrix4& r, float x, float y, float z) {
  return {x * r.m[0][0] + y * r.m[1][0] + z * r.m[2][0], x * r.m[0][1] + y * r.m[1][1] + z * r.m[2][1],
          x * r.m[0][2] + y * r.m[1][2] + z * r.m[2][2]};
}

}  // namespace

// [SECTION] Type and lifecycle

const NodeTypeInfo& BillBoards::Type() {
  static const NodeType<BillBoards> type({.typeName = "BillBoards",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "BillBoards",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "BillBoards_GUI.txt",
                                     .dialogName = "IDD_BillBoards",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void BillBoards::Init() {
  // The sort key and the render slot are the same value.
  sortKey = 11;
  RegisterRender(11);
  // The texture is asked for once its name is known (see Render).
}

void BillBoards::Release() { UnregisterRender(); }

void BillBoards::LoadResources() {
  // Rates have to be derived from the flicker settings before StartFlicker seeds values that
  // StepFlicker then moves.
  ComputeFlicker();
  StartFlicker();
}

void BillBoards::LoadTexture(const char* fileName) {
  textureRequested_ = true;
  // The copy is skipped when the argument is TexName's own storage, which is what Render and
  // LoadProperties pass.
  if (fileName != TexName) CopyText(TexName, fileName);
  texture = Services().textures.Load(TexName, kBillboardTextureFolder, true);
}

void BillBoards::RecreateBuffer() {
  // The buffer holds the list; a slot of at least one quad keeps the handle valid.
  const int wanted = list.empty() ? 1 : int(list.size());
  // Six vertices per billboard, so 3 billboards take 18 vertices and an empty list takes 6;
  // capacity counts billboards, not vertices.
  Services().geometry.CreateVertexBuffer(vertexBuffer_.handle, FormatLit, uint32_t(wanted * 6));
  vertexBuffer_.capacity = wanted;
}

// [SECTION] XML

void BillBoards::SaveProperties(XmlWriter& writer) {
  // Only each billboard's position, size and power are written; its flicker state is rebuilt when
  // play starts.
  writer.WriteFlag(5, "bLockYAxis", bLockYAxis);
  writer.WriteFlag(5, "bUseAlpha", bUseAlpha);
  writer.WriteText(5, "TexName", TexName);
  writer.WriteFloat(5, "init_overall_power", init_overall_power);
  for (const BillBoard& b : list) {
    writer.WriteLine(5, "<BillBoard>\n");
    writer.WriteFloat(6, "x", b.x);
    writer.WriteFloat(6, "y", b.y);
    writer.WriteFloat(6, "z", b.z);
    writer.WriteFloat(6, "size", b.size);
    writer.WriteFloat(6, "power", b.power);
    writer.WriteLine(5, "</BillBoard>\n");
  }
}

void BillBoards::LoadProperties(const TiXmlElement& properties) {
  ReadFlag(properties, "bLockYAxis", bLockYAxis);
  ReadFlag(properties, "bUseAlpha", bUseAlpha);
  ReadText(properties, "TexName", TexName);
  ReadFloat(properties, "init_overall_power", init_overall_power);
  // The old list is dropped first, so a file with no BillBoard elements leaves the node empty.
  list.clear();
  for (const TiXmlElement* e = properties.FirstChildElement("BillBoard"); e != nullptr;
       e = e->NextSiblingElement("BillBoard")) {
    BillBoard b;
    b.x = b.y = b.z = b.size = b.power = 0;  // missing numbers read as 0
    ReadFloat(*e, "x", b.x);
    ReadFloat(*e, "y", b.y);
    ReadFloat(*e, "z", b.z);
    ReadFloat(*e, "size", b.size);
    ReadFloat(*e, "power", b.power);
    list.push_back(b);
  }
  // The buffer has to match the new count, and the texture named by the file is requested at once.
  RecreateBuffer();
  LoadTexture(TexName);
}

// [SECTION] Flicker

void BillBoards::ComputeFlicker() {
  // Flick_time is seconds per unit of flicker value: with Flick_time 0.5 the rate is 2 units a
  // second, and anything at or below 0.01 gives 100. The direction is the sign of Flick_to minus
  // Flick_from, for example +1 going from 0.2 to 1.
  flickerRate = Flick_time > 0.01f ? 1.0f / Flick_time : 100.0f;
  flickerDirection = Flick_to > Flick_from ? 1.0f : (Flick_to < Flick_from ? -1.0f : 0.0f);
}

void BillBoards::StartFlicker() {
  // In sync mode only the first billboard is seeded, because Update copies its state to the rest
  // every step.
  if (list.empty()) return;
  if (!Async) {
    list[0].flickerValue = Start_pow;
    list[0].flickerState = 0;
    return;
  }
  for (BillBoard& b : list) {
    // Async billboards start at a random value between the limits and in a random phase; 3.99
    // keeps int() within 0..3, and a waiting phase gets a random part of its delay.
    b.flickerValue = Flick_to + RandomUnit() * (Flick_from - Flick_to);
    b.flickerState = int(RandomUnit() * 3.99f);
    if (b.flickerState == 1) b.flickerTimer = RandomUnit() * Delay_in_from;
    if (b.flickerState == 3) b.flickerTimer = RandomUnit() * Delay_in_to;
  }
}

void BillBoards::StepFlicker(BillBoard& b, float seconds) const {
  // "Passing" a limit is judged in the direction of travel; without one
  // (equal limits) the cycle never leaves its rise.
  auto passed = [this](float value, float limit, float sign) {
    return sign > 0 ? value >= limit : (sign < 0 ? value <= limit : false);
  };
  // Four phases: 0 moves toward Flick_to, 1 waits Delay_in_from, 2 moves back toward Flick_from, 3
  // waits Delay_in_to. For example, with from 0, to 1 and rate 2, steps of 0.1 s add 0.2 each, so
  // the fifth step reaches 1, clamps there and enters phase 1.
  switch (b.flickerState) {
    case 0:
      b.flickerValue += seconds * flickerRate * flickerDirection;
      if (passed(b.flickerValue, Flick_to, flickerDirection)) {
        b.flickerValue = Flick_to;
        b.flickerState = 1;
        b.flickerTimer = Delay_in_from;
      }
      break;
    case 1:
      b.flickerTimer -= seconds;
      if (b.flickerTimer < 0) b.flickerState = 2;
      break;
    case 2:
      b.flickerValue -= seconds * flickerRate * flickerDirection;
      // The return is judged against the opposite sign, so a value going down from Flick_to stops
      // at Flick_from.
      if (passed(b.flickerValue, Flick_from, -flickerDirection)) {
        b.flickerValue = Flick_from;
        b.flickerState = 3;
        b.flickerTimer = Delay_in_to;
      }
      break;
    case 3:
      b.flickerTimer -= seconds;
      if (b.flickerTimer < 0) b.flickerState = 0;
      break;
    default:
      break;
  }
}

// [SECTION] Update and commands

void BillBoards::Update(float seconds, int tag) {
  // The base update runs first. Power only approaches its target during play, so outside play it
  // stays where the panel set it.
  SceneNode::Update(seconds, tag);
  const float step = SafeStep(seconds);
  if (ScenePlaying()) power = Approach(power, targetPower, powerRate * step);
  if (!Enable || list.empty()) return;
  if (Async) {
    for (BillBoard& b : list) StepFlicker(b, step);
    return;
  }
  StepFlicker(list[0], step);
  // Sync mode steps the first billboard once and copies its whole state, so all of them flicker in
  // step.
  for (size_t i = 1; i < list.size(); ++i) {
    list[i].flickerState = list[0].flickerState;
    list[i].flickerValue = list[0].flickerValue;
    list[i].flickerTimer = list[0].flickerTimer;
  }
}

void BillBoards::HandleCommand(const char* command, int count, const CommandParams& params) {
  // Each command does nothing when it has too few parameters, keeping the current target and rate.
  const int given = GivenParameterCount(params, count);
  auto number = [&](int i) { return ParseFloatText(params.p[i]); };
  auto rateFor = [](float seconds) { return seconds > 0 ? 1.0f / seconds : 1.0f; };
  if (EqualsNoCase(command, "appear") || EqualsNoCase(command, "vanish")) {
    if (given < 1) return;
    targetPower = EqualsNoCase(command, "appear") ? 1.0f : 0.0f;
    // The parameter is the fade length in seconds: "appear 2" sets a target of 1 at a rate of 0.5
    // per second, and zero or negative seconds give a rate of 1.
    powerRate = rateFor(number(0));
  } else if (EqualsNoCase(command, "setPower")) {
    if (given < 2) return;
    targetPower = number(0);
    // The two parameters are the target power and the time to reach it; ApproachRate derives the
    // rate from the current power.
    powerRate = ApproachRate(targetPower, power, number(1));
  } else {
    SceneNode::HandleCommand(command, count, params);
  }
}

void BillBoards::OnPlayStart() {
  // Each play starts at the saved overall power, already at its target, with the flicker
  // restarted.
  powerRate = 1;
  power = targetPower = init_overall_power;
  StartFlicker();
}

void BillBoards::OnPlayStop() {
  power = init_overall_power;
  // Stopping restores the saved power and makes the node visible again.
  SetVisible(true);
}

// [SECTION] Editing

Float3 BillBoards::PointInFront(const Float3& eye, float yawDegrees, float pitchDegrees) {
  // A point 7 units from the eye along the view's yaw and pitch: yaw 0, pitch 0 gives eye plus (7,
  // 0, 0), and yaw 90 gives eye plus (0, 0, 7).
  const float yaw = yawDegrees * kToRadians, pitch = pitchDegrees * kToRadians;
  return {eye.x + 7 * std::cos(pitch) * std::cos(yaw), eye.y + 7 * std::sin(pitch),
          eye.z + 7 * std::cos(pitch) * std::sin(yaw)};
}

void BillBoards::Add(const Float3& worldPoint) {
  // The world point becomes node-local by subtracting the node position and then undoing its turn;
  // a turn that cannot be inverted is treated as none.
  Float4x4 inverse;
  if (!MatrixInverse(rotation, inverse)) inverse = kIdentity4x4;
  const Float3 local = RotateByNode(inverse, worldPoint.x - position[0], worldPoint.y - position[1],
                                    worldPoint.z - position[2]);
  BillBoard b;
  b.x = local.x, b.y = local.y, b.z = local.z;
  list.push_back(b);
  RecreateBuffer();
  // The new billboard becomes the selection, and flicker restarts so that it gets a state.
  selectedIndex = int(list.size()) - 1;
  StartFlicker();
}

void BillBoards::Delete() {
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) return;
  list.erase(list.begin() + selectedIndex);
  // After a deletion nothing is selected, since the old index may now name another billboard.
  selectedIndex = -1;
  RecreateBuffer();
}

void BillBoards::Duplicate() {
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) return;
  // The copy is a value copy taken before push_back, which may move the list's storage; it goes to
  // the end and becomes the selection.
  const BillBoard copy = list[size_t(selectedIndex)];
  list.push_back(copy);
  RecreateBuffer();
  selectedIndex = int(list.size()) - 1;
  StartFlicker();
}

int BillBoards::PickAt(float mouseX, float mouseY) const {
  // Each centre is projected by this matrix; only points in front (w > 0) are kept, and among the
  // billboards under the mouse the one with the smallest w, the nearest, wins. A w of 500000 or
  // more is never picked.
  const Float4x4& m = Services().device.GetWorldViewProj();
  int best = -1;
  float bestW = 500000;
  for (size_t i = 0; i < list.size(); ++i) {
    const BillBoard& b = list[i];
    const Float3 local = RotateByNode(rotation, b.x, b.y, b.z);
    const float x = local.x + position[0], y = local.y + position[1], z = local.z + position[2];
    const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    const float w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    if (!(w > 0) || !(w < bestW)) continue;
    // The square of the billboard's size around its centre, on the screen.
    const float left = ((cx - b.size) / w + 1) / 2, right = ((cx + b.size) / w + 1) / 2;
    const float top = (1 - (cy + b.size) / w) / 2, bottom = (1 - (cy - b.size) / w) / 2;
    if (mouseX >= left && mouseX <= right && mouseY >= top && mouseY <= bottom) best = int(i), bestW = w;
  }
  return best;
}

void BillBoards::ApplySelectedToAll() {
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) return;
  const BillBoard& source = list[size_t(selectedIndex)];
  // Only size and power are copied; every position stays where it is.
  for (BillBoard& b : list) b.size = source.size, b.power = source.power;
}

// [SECTION] Drawing

uint32_t BillBoards::VertexColour(const BillBoard& b) const {
  // The grey level is the billboard's power times the node's power, scaled to a byte, for example
  // 1 × 0.5 × 255 = 127.5. With flicker on, only alpha is further scaled by the flicker value; the
  // colour is ARGB with the grey in all three channels.
  const float l = b.power * power * 255;
  const uint32_t level = ChannelByte(l);
  const uint32_t alpha = Enable ? ChannelByte(l * b.flickerValue) : level;
  return alpha << 24 | level << 16 | level << 8 | level;
}

Float4x4 BillBoards::Orientation() const {
  // Returns a rotation whose rows 0 and 1 span the quad and whose row 2 is its normal, taken from
  // the inverse of a view that has no translation, so each quad faces the camera.
  Float4x4 look = kIdentity4x4, out = kIdentity4x4;
  if (bLockYAxis) {
    float yaw = 0;
    // With the Y axis locked, only the scene view's yaw is used, so the quads turn about the
    // vertical axis and stay upright.
    if (const Scene* scene = GetScene()) yaw = scene->View().alpha * kToRadians;
    MatrixLookAtLH({0, 0, 0}, {std::cos(yaw), 0, std::sin(yaw)}, {0, 1, 0}, look);
  } else {
    look = Services().device.GetView();
    look.m[3][0] = look.m[3][1] = look.m[3][2] = 0;
  }
  if (!MatrixInverse(look, out)) out = kIdentity4x4;
  return out;
}

const char* BillBoards::TechniqueName() const {
  // Fog and the alpha flag together choose among four techniques.
  if (UseFog) return bUseAlpha ? "BillBoardFoggedAlpha" : "BillBoardFoggedBlend";
  return bUseAlpha ? "BillBoardAlpha" : "BillBoardBlend";
}

int BillBoards::Render(int, int) {
  // An empty list draws nothing and returns before the texture is even requested.
  if (list.empty()) return 0;
  if (!textureRequested_) LoadTexture(TexName);
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  if (!device.HasDevice()) return 0;
  // The buffer grows here when the list has outgrown it, so a list built without RecreateBuffer is
  // still drawn whole.
  if (vertexBuffer_.capacity < int(list.size())) RecreateBuffer();
  const EffectRef effect = services.effects.Find("BillBoards");
  if (effect.index < 0) return 0;

  // The vertices are rebuilt on the CPU every frame in world space, each quad centred on the
  // billboard's turned position.
  const Float4x4 orientation = Orientation();
  auto* out = static_cast<BillBoardVertex*>(services.geometry.Lock(vertexBuffer_.handle));
  if (out == nullptr) return 0;
  for (const BillBoard& b : list) {
    const Float3 local = RotateByNode(rotation, b.x, b.y, b.z);
    const Float3 centre{local.x + position[0], local.y + position[1], local.z + position[2]};
    // Half the size as the scale makes the -1..1 corners span exactly the billboard's size.
    const Float4x4 m = MatrixMultiply(MatrixScaling(b.size / 2, b.size / 2, 1), orientation);
    const uint32_t colour = VertexColour(b);
    for (int k = 0; k < 6; ++k) {
      const float cx = kCorners[k][0], cy = kCorners[k][1];
      BillBoardVertex& v = *out++;
      v.x = cx * m.m[0][0] + cy * m.m[1][0] + centre.x;
      v.y = cx * m.m[0][1] + cy * m.m[1][1] + centre.y;
      v.z = cx * m.m[0][2] + cy * m.m[1][2] + centre.z;
      v.nx = m.m[2][0], v.ny = m.m[2][1], v.nz = m.m[2][2];
      v.colour = colour;
      v.u = kCorners[k][2], v.v = kCorners[k][3];
    }
  }
  services.geometry.Unlock(vertexBuffer_.handle);

  EffectCache& effects = services.effects;
  services.geometry.Select(0, vertexBuffer_.handle);
  services.textures.BindOrWhite(0, texture.index);
  effects.SetMatrix(effect, "matWorldViewProj", device.GetWorldViewProj().Data());
  // The corners are placed in the world already: fog measures their depth
  // with the view itself.
  effects.SetMatrix(effect, "mView", device.GetView().Data());
  effects.SetFloat(effect, "fog_dist", fog_distance);
  effects.SetFloat(effect, "fog_begin", fog_begin);
  effects.Begin(effect, TechniqueName());
  while (effects.NextPass(effect)) {
    // Two triangles per billboard, matching the six vertices written for each.
    device.DrawPrimitive(kPrimTriangleList, 0, uint32_t(2 * list.size()));
    effects.EndPass(effect);
  }
  effects.End(effect);
  // The effect may leave depth writes off, blending on and a texture bound; these are put back for
  // whatever draws next.
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetTexture(0, nullptr);
  return 0;
}

// [SECTION] Editor panel and view

namespace {
PanelControls* PanelOf(const SceneNode& node) {
  // There is no panel for a node outside a scene, and every panel function returns early in that
  // case.
  return node.GetScene() != nullptr ? node.Services().panels : nullptr;
}
void ShowNumber(PanelControls& panel, const char* box, float value) {
  char text[32];
  // Three decimals, so 1.5 shows as "1.500".
  std::snprintf(text, sizeof(text), "%4.3f", double(value));
  panel.SetText(box, text);
}
// A box's number as "%f" reads it; the value unchanged when there is none.
void ReadNumber(PanelControls& panel, const char* box, float& value) {
  float read;
  if (std::sscanf(panel.GetText(box), "%f", &read) == 1) value = read;
}
}  // namespace

void BillBoards::ShowPanel(bool show) {
  PanelControls* panel = PanelOf(*this);
  // Hiding the panel changes nothing; showing it fills every control from the node.
  if (panel == nullptr || !show) return;
  panel->SetText("IDBBS_Load", TexName);
  panel->SetImage("IDBBS_Tex", texture);
  panel->SetStyle("IDBBS_Sz", 4);
  panel->SetStyle("IDBBS_Power", 4);
  panel->SetStyle("IDBBS_UseAlpha", 2);
  panel->SetStyle("IDBBS_YLocked", 2);
  panel->SetState("IDBBS_UseAlpha", bUseAlpha ? 1 : 0);
  panel->SetState("IDBBS_YLocked", bLockYAxis ? 1 : 0);
  // The slider is in percent: a power of 0.75 shows as 75.
  panel->SetValue("IDBBS_Alpha", int(init_overall_power * 100));
  ShowSelected();
}

void BillBoards::ShowSelected() {
  PanelControls* panel = PanelOf(*this);
  if (panel == nullptr) return;
  // With no valid selection the boxes are emptied rather than showing stale numbers.
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) {
    panel->SetText("IDBBS_Sz", "");
    panel->SetText("IDBBS_Power", "");
    return;
  }
  ShowNumber(*panel, "IDBBS_Sz", list[size_t(selectedIndex)].size);
  ShowNumber(*panel, "IDBBS_Power", list[size_t(selectedIndex)].power);
}

void BillBoards::ReadPanel() {
  PanelControls* panel = PanelOf(*this);
  if (panel == nullptr) return;
  // Taken once at the start, so the Apply and Del checks use the selection the event began with.
  const bool hasSelection = selectedIndex >= 0 && selectedIndex < int(list.size());
  std::string file, folder;
  if (panel->Pressed("IDBBS_Load") &&
      ChooseEffectsTexture(*panel, "Data/Textures", "SelectTexture", "*.*", file, folder)) {
    // Only the file name is kept; the folder the chooser returned is dropped.
    LoadTexture(file.c_str());  // always from the billboards' folder
    panel->SetText("IDBBS_Load", TexName);
    panel->SetImage("IDBBS_Tex", texture);
  }
  // Edits to either box are written to the selected billboard straight away.
  if (panel->IsEvent("IDBBS_Sz", 5) || panel->IsEvent("IDBBS_Power", 5)) CommitPanel();
  if (panel->Pressed("IDBBS_Apply") && hasSelection) {
    CommitPanel();  // what the boxes show is what goes to all
    ApplySelectedToAll();
  }
  if (panel->Pressed("IDBBS_Add") && GetScene() != nullptr) {
    const Viewpoint& view = GetScene()->View();
    Add(PointInFront({view.xc, view.yc, view.zc}, view.alpha, view.betta));
    PlaceManipulator();
    ShowSelected();
  }
  if (panel->Pressed("IDBBS_Del") && hasSelection) {
    Delete();
    PlaceManipulator();
    ShowSelected();
  }
  // The toggles have switched themselves; the node follows and they show it.
  if (panel->Pressed("IDBBS_YLocked")) {
    bLockYAxis = !bLockYAxis;
    panel->SetState("IDBBS_YLocked", bLockYAxis ? 1 : 0);
  }
  if (panel->Pressed("IDBBS_UseAlpha")) {
    bUseAlpha = !bUseAlpha;
    panel->SetState("IDBBS_UseAlpha", bUseAlpha ? 1 : 0);
  }
  const int count = int(list.size());
  const bool prev = panel->Pressed("IDBBS_Prev"), next = panel->Pressed("IDBBS_Next");
  if ((prev || next) && count > 0) {
    // Selection wraps around: with 3 billboards, Next from 2 or from no selection goes to 0, and
    // Prev from 0 or from no selection goes to 2.
    if (next) selectedIndex = selectedIndex < 0 || selectedIndex + 1 >= count ? 0 : selectedIndex + 1;
    if (prev) selectedIndex = selectedIndex <= 0 ? count - 1 : selectedIndex - 1;
    PlaceManipulator();
    ShowSelected();
  }
  if (panel->IsEvent("IDBBS_Alpha", 8)) {
    // Percent to fraction: a slider value of 40 gives a power of 0.4.
    init_overall_power = float(panel->GetValue("IDBBS_Alpha")) * 0.01f;
    // Outside play the view shows the power a play would start with.
    if (!ScenePlaying()) power = targetPower = init_overall_power;
  }
}

void BillBoards::CommitPanel() {
  PanelControls* panel = PanelOf(*this);
  if (panel == nullptr) return;
  // A box that does not parse as a number leaves that field unchanged, and the slider is rewritten
  // from the stored power.
  if (!ScenePlaying()) power = init_overall_power;
  if (selectedIndex >= 0 && selectedIndex < int(list.size())) {
    BillBoard& b = list[size_t(selectedIndex)];
    ReadNumber(*panel, "IDBBS_Sz", b.size);
    ReadNumber(*panel, "IDBBS_Power", b.power);
  }
  panel->SetValue("IDBBS_Alpha", int(init_overall_power * 100));
}

void BillBoards::PlaceManipulator() {
  // With no billboard selected, the gizmo moves and turns the whole node.
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) {
    GiveToGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart);
    return;
  }
  TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr) return;
  const BillBoard& b = list[size_t(selectedIndex)];
  const Float3 local = RotateByNode(rotation, b.x, b.y, b.z);
  // The gizmo sits on the selected billboard's world position without any rotation, and placedAt_
  // records where it was put so that ApplyManipulator can tell whether it has moved.
  placedAt_[0] = local.x + position[0], placedAt_[1] = local.y + position[1], placedAt_[2] = local.z + position[2];
  gizmo->enabled = true;
  for (int i = 0; i < 3; ++i) gizmo->position[i] = placedAt_[i];
  gizmo->rotation = kIdentityMatrix;
}

void BillBoards::ApplyManipulator() {
  // This reverses PlaceManipulator: without a selection the node takes the gizmo's transform, and
  // with one the gizmo's world position is mapped back into node space the way Add does.
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) {
    TakeFromGizmo(*this, TransformGizmo::kPositionPart | TransformGizmo::kRotationPart);
    return;
  }
  const TransformGizmo* gizmo = manipulator;
  if (gizmo == nullptr || !gizmo->enabled) return;
  // A gizmo where it was put leaves the billboard exactly as it is (the
  // round trip through the node's turn would nudge it at every event).
  if (gizmo->position[0] == placedAt_[0] && gizmo->position[1] == placedAt_[1] && gizmo->position[2] == placedAt_[2])
    return;
  Float4x4 inverse;
  if (!MatrixInverse(rotation, inverse)) inverse = kIdentity4x4;
  const Float3 local = RotateByNode(inverse, gizmo->position[0] - position[0], gizmo->position[1] - position[1],
                                    gizmo->position[2] - position[2]);
  BillBoard& b = list[size_t(selectedIndex)];
  b.x = local.x, b.y = local.y, b.z = local.z;
  for (int i = 0; i < 3; ++i) placedAt_[i] = gizmo->position[i];
}

bool BillBoards::CanDragCopy() const {
  // With no selection the editor copies the whole node; with one, the node refuses and leaves a
  // flag for HandleMouse.
  if (selectedIndex < 0 || selectedIndex >= int(list.size())) return true;
  // The editor asks only as a Shift drag would copy: the copy is the
  // billboard's, made by HandleMouse in this same mouse event.
  dragCopyAsked_ = true;
  return false;
}

void BillBoards::HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
  (void)px, (void)py, (void)input1, (void)input2;
  // Bit 1 of input3 is the left button, and a press counts only on the event where it goes down.
  const bool left = (input3 & 1) != 0;
  const bool pressed = left && !leftWasDown_;
  leftWasDown_ = left;
  const bool dragging = manipulator != nullptr && manipulator->dragging;
  // Resetting when no drag is in progress lets each new Shift drag make exactly one copy.
  if (!dragging) duplicating = false;
  if (dragCopyAsked_) {
    dragCopyAsked_ = false;
    if (dragging && !duplicating && selectedIndex >= 0) {
      duplicating = true;
      Duplicate();
      PlaceManipulator();
      ShowSelected();
    }
  }
  // Picking happens only on a fresh press that is not part of a drag; a hit selects that
  // billboard, moves the gizmo onto it and marks the input as taken.
  if (!pressed || dragging || list.empty()) return;
  const int picked = PickAt(x, y);
  if (picked < 0) return;
  selectedIndex = picked;
  PlaceManipulator();
  ShowSelected();
  inputCaptured = true;
}
