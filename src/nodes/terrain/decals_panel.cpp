// The decals modifier's editor half: its panel "IDD_TerraDecals" (the decal
// list, add, delete, copy, texture, alpha), picking a decal by its centre in
// the view, and the gizmo that moves, turns and sizes the selected decal.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/quaternion.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/terrain.h"
#include "render/render_device.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"

namespace {

// Event codes passed to IsEvent for the slider and the list.
constexpr int kValueChanged = 8, kSelectionChanged = 9;
// The backslash path is the one handed to the file chooser. Loading uses kDecalTextureFolder.
constexpr char kDecalSubfolder[] = "\\Data\\Textures\\Decals\\";
// Radians to degrees; dividing by it turns degrees into radians.
constexpr float kDegrees = 57.29578f;

PanelControls* PanelsOf(const GfxModifier& gfx) {
  // Panels are reached through the scene's services, so there are none without a scene.
  return gfx.OwnerScene() != nullptr ? gfx.Services().panels : nullptr;
}

// p through m as a row vector with w = 1: (x, y, w) of the clip coordinates.
void ClipOf(const Float3& p, const Float4x4& m, float& x, float& y, float& w) {
  // This is the row-vector convention: translation sits in row 3 and w comes from column 3.
  x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
}

// True only when selectedDecal indexes an existing decal.
bool DecalSelected(const Decals& d) { return d.selectedDecal >= 0 && d.selectedDecal < int32_t(d.decals.size()); }

}  // namespace

void Decals::PlaceManipulator() {
  if (manipulator == nullptr) return;
  Terrain* ground = Ground();
  if (!selected || !DecalSelected(*this) || ground == nullptr) {
    manipulator->enabled = false;
    return;
  }
  const Decal& d = decals[size_t(selectedDecal)];
  // The gizmo stands half a unit above the surface at the decal's centre, in world space.
  const Float3 at = TransformCoord({d.x, ground->HeightAt(d.x, d.z) + 0.5f, d.z}, ground->WorldMatrix());
  manipulator->enabled = true;
  manipulator->position[0] = at.x, manipulator->position[1] = at.y, manipulator->position[2] = at.z;
  // All three scale axes get dx. ApplyManipulator writes scale[0] back to both dx and dz.
  for (float& s : manipulator->scale) s = d.dx;
  // The angle is negated here; ApplyManipulator reads it back from the gizmo's x axis.
  manipulator->rotation = MatrixRotationY(-d.angle / kDegrees);
}

void Decals::ApplyManipulator() {
  Terrain* ground = Ground();
  if (manipulator == nullptr || !manipulator->enabled || !selected || !DecalSelected(*this) || ground == nullptr) return;
  Float4x4 toNode;
  // Nothing is applied when the terrain's world matrix has no inverse.
  if (!MatrixInverse(ground->WorldMatrix(), toNode)) return;
  const Float3 p = TransformCoord({manipulator->position[0], manipulator->position[1], manipulator->position[2]}, toNode);
  // The gizmo's x axis gives the turn, read back into 0..360.
  const float vx = manipulator->rotation.m[0][0], vz = manipulator->rotation.m[0][2];
  // atan gives -90..90, and the two corrections place it in its quadrant. For example, vx -1, vz 0
  // gives 0 + 180 = 180; vx 1, vz -1 gives -45 + 360 = 315; vx 0, vz 1 gives 90.
  float angle = vx != 0 ? std::atan(vz / vx) * kDegrees : (vz >= 0 ? 90.f : 270.f);
  if (vx < 0) angle += 180;
  if (vx > 0 && vz < 0) angle += 360;
  Decal& d = decals[size_t(selectedDecal)];
  // The centre is kept within the terrain's extent in node space.
  const float x = std::clamp(p.x, -ground->sizeX / 2, ground->sizeX / 2);
  const float z = std::clamp(p.z, -ground->sizeZ / 2, ground->sizeZ / 2);
  const float size = manipulator->scale[0];
  // The editor calls this at every mouse event: a gizmo at rest rebuilds nothing.
  if (x == d.x && z == d.z && std::fabs(angle - d.angle) < 1e-3f && size == d.dx && size == d.dz) return;
  // y is taken from the gizmo, but BuildDecal replaces it with HeightAt.
  d.x = x, d.y = p.y, d.z = z, d.angle = angle, d.dx = d.dz = size;
  BuildDecal(size_t(selectedDecal));
}

void Decals::ShowPanel(bool show) {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr || !show) return;
  // A range of 100 matches the alpha × 100 that CommitPanel and ReadPanel use.
  panel->SetRange("IDTDC_Alpha", 100);
  RefreshPanel();
}

void Decals::RefreshPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  panel->ClearItems("IDTDC_TexList");
  for (const Decal& d : decals) panel->AddItem("IDTDC_TexList", d.texName);
  // A stale index is cleared before the list shows it.
  if (!DecalSelected(*this)) selectedDecal = -1;
  panel->SetSelected("IDTDC_TexList", selectedDecal);
  // A null name stands for "no decal selected", and the texts below fall back on it.
  const char* name = selectedDecal >= 0 ? decals[size_t(selectedDecal)].texName : nullptr;
  panel->SetText("IDTDC_Tex", name != nullptr ? name : "none");
  panel->SetImage("IDTDC_Tex", name != nullptr ? decals[size_t(selectedDecal)].texture : TextureRef());
  panel->SetText("IDTDC_Load", name != nullptr ? name : "Not Loaded");
  CommitPanel();  // the alpha of the decal now selected
}

void Decals::CommitPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  // Shows whether inputCaptured is set.
  panel->SetState("IDTDC_ED", inputCaptured ? 1 : 0);
  // Alpha becomes a rounded percentage: 0.456 gives 45.6 + 0.5 = 46.1, which becomes 46.
  if (DecalSelected(*this)) panel->SetValue("IDTDC_Alpha", int(decals[size_t(selectedDecal)].alpha * 100 + 0.5f));
}

void Decals::ReadPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  if (panel->Pressed("IDTDC_Add")) {
    inputCaptured = true;
    // The new decal is 1 by 1 at the terrain's centre, with alpha 1 and a placeholder name. It
    // becomes the selection.
    AddDecal(0, 0, 1, 1, 0, 1, "Not_Loaded");
    selectedDecal = int32_t(decals.size()) - 1;
    PlaceManipulator();
    RefreshPanel();
  }
  if (panel->Pressed("IDTDC_Del") && DecalSelected(*this)) {
    // Its buffer's slot stays with the geometry buffers, as at Release.
    decals.erase(decals.begin() + selectedDecal);
    selectedDecal = -1;
    PlaceManipulator();
    RefreshPanel();
  }
  if (panel->Pressed("IDTDC_Copy") && DecalSelected(*this)) {
    // Copied by value, because AddDecal's push_back may reallocate decals and leave a reference
    // dangling.
    const Decal source = decals[size_t(selectedDecal)];
    // The copy starts at alpha 1.
    AddDecal(source.x, source.z, source.dx, source.dz, source.angle, 1, source.texName);
    selectedDecal = int32_t(decals.size()) - 1;
    RefreshPanel();
  }
  std::string file;
  if (panel->Pressed("IDTDC_Load") && DecalSelected(*this)) {
    if (ChooseTerrainTexture(*panel, kDecalSubfolder, "Select Texture", file)) {
      Decal& d = decals[size_t(selectedDecal)];
      // The chosen name is cut to the 127 characters texName holds.
      std::snprintf(d.texName, sizeof d.texName, "%s", file.c_str());
      d.texture = Services().textures.Load(d.texName, kDecalTextureFolder, true);
      RefreshPanel();
    }
  }
  if (panel->IsEvent("IDTDC_TexList", kSelectionChanged)) {
    // Whatever index the list reports, RefreshPanel clears one that is out of range.
    selectedDecal = panel->GetSelected("IDTDC_TexList");
    RefreshPanel();
    PlaceManipulator();
  }
  if (panel->IsEvent("IDTDC_Alpha", kValueChanged) && DecalSelected(*this)) {
    // The percentage goes back to 0..1. BuildDecal bakes alpha into the vertex colour, so the mesh
    // must be rebuilt.
    decals[size_t(selectedDecal)].alpha = float(panel->GetValue("IDTDC_Alpha")) * 0.01f;
    BuildDecal(size_t(selectedDecal));
  }
}

void Decals::HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
  (void)px, (void)py, (void)input1, (void)input2;
  Terrain* ground = Ground();
  // Only bit 0 of input3 (the left button) counts, and only while the modifier is selected.
  if ((input3 & 1) == 0 || !selected || ground == nullptr) return;
  // A press on the gizmo, or during its drag, belongs to the gizmo.
  if (manipulator != nullptr && manipulator->enabled && (manipulator->dragging || manipulator->HoveredAxis() >= 0)) return;
  const RenderDevice& device = Services().device;
  const Float4x4 viewProjection = MatrixMultiply(device.GetView(), device.GetProjection());
  const Matrix4 world = ground->WorldMatrix();
  // The selection is cleared first, so a press that hits nothing leaves none selected. When hits
  // overlap, the last decal in the list wins.
  selectedDecal = -1;
  for (size_t i = 0; i < decals.size(); ++i) {
    const Decal& d = decals[i];
    const Float3 centre = TransformCoord({d.x, ground->HeightAt(d.x, d.z), d.z}, world);
    float cx, cy, w;
    ClipOf(centre, viewProjection, cx, cy, w);
    if (w <= 0) continue;  // behind the camera
    // r, a quarter of the diagonal, is added in clip space before the divide by w, so the hit box
    // shrinks with distance.
    const float r = std::sqrt(d.dx * d.dx + d.dz * d.dz) * 0.25f;
    // Normalised x runs -1..1 and becomes 0..1; y is flipped so 0 is the top. For example, cx / w
    // = 0 gives 0.5.
    const float left = ((cx - r) / w + 1) / 2, right = ((cx + r) / w + 1) / 2;
    const float top = (1 - (cy + r) / w) / 2, bottom = (1 - (cy - r) / w) / 2;
    if (x > left && x < right && y > top && y < bottom) selectedDecal = int32_t(i);
  }
  if (selectedDecal >= 0) {
    inputCaptured = true;  // the press took a decal, not a node
    RefreshPanel();
    PlaceManipulator();
  }
}
