// The grass modifier's editor half: its panel "IDD_TerraGrass" (layers, the
// brush density, the selected layer's texture and blade sizes) and the
// density painted where the pointer presses on the terrain.
#include <cstdio>
#include <string>

#include "base/xml_values.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terrain.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/transform_gizmo.h"

namespace {

// IsEvent compares a control's event against these codes, so Enter in a size edit, a slider move
// and a new list pick are told apart.
constexpr int kEnter = 5, kValueChanged = 8, kSelectionChanged = 9;
// The brush slider's range, set each time the panel is shown; the slider's value is written as the
// density of each painted point.
constexpr int kBrushRange = 40;
// How far along the pick ray a quad may lie and still be picked; PickQuad keeps the nearest hit
// closer than this.
constexpr float kPickDistance = 5000;
// Only the file chooser gets this folder, with backslashes; a chosen name is loaded from
// kGrassTextureFolder instead.
constexpr char kGrassSubfolder[] = "\\Data\\Textures\\Grass\\";

// Ties an edit control to a float member of GrassLayer, so showing, committing and the Enter check
// all walk the same table of four and stay in step.
struct SizeEdit {
  const char* control;
  float GrassLayer::*value;
};
constexpr SizeEdit kSizeEdits[4] = {{"IDTG_MinHgt", &GrassLayer::MinHgt},
                                    {"IDTG_MaxHgt", &GrassLayer::MaxHgt},
                                    {"IDTG_MinWd", &GrassLayer::MinWd},
                                    {"IDTG_MaxWd", &GrassLayer::MaxWd}};

// Panel controls are reached only while the modifier belongs to a scene; every panel method here
// returns early on null.
PanelControls* PanelsOf(const GfxModifier& gfx) {
  return gfx.OwnerScene() != nullptr ? gfx.Services().panels : nullptr;
}

}  // namespace

void Grass::PlaceManipulator() {
  if (manipulator != nullptr) manipulator->enabled = false;
}

void Grass::ShowPanel(bool show) {
  PanelControls* panel = PanelsOf(*this);
  // Hiding the panel does nothing; showing it sets the slider first, then the list and the edits.
  if (panel == nullptr || !show) return;
  panel->SetRange("IDTG_Brush", kBrushRange);
  panel->SetValue("IDTG_Brush", brushValue);
  RefreshLayerList();
}

void Grass::RefreshLayerList() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  panel->ClearItems("IDTG_TexList");
  // Rows are added in layer order, so row i is layer i; ReadPanel relies on this when it maps a
  // picked row back to a layer.
  for (const GrassLayer& layer : layers) panel->AddItem("IDTG_TexList", layer.texName);
  // A selection past the end, as after a reload with fewer layers, is dropped to -1 before it
  // reaches the list.
  if (selectedLayer >= int32_t(layers.size())) selectedLayer = -1;
  panel->SetSelected("IDTG_TexList", selectedLayer);
  const GrassLayer* layer = selectedLayer >= 0 ? &layers[size_t(selectedLayer)] : nullptr;
  panel->SetText("IDTG_Tex", layer != nullptr ? layer->texName : "none");
  panel->SetImage("IDTG_Tex", layer != nullptr ? layer->texture : TextureRef());
  panel->SetText("IDTG_Load", layer != nullptr ? layer->texName : "Not Loaded");
  for (const SizeEdit& e : kSizeEdits) {
    char text[32] = "";
    // Three decimals, so a height of 1.5 shows as "1.500"; with no layer selected all four edits
    // are emptied.
    if (layer != nullptr) std::snprintf(text, sizeof(text), "%4.3f", double(layer->*e.value));
    panel->SetText(e.control, text);
  }
  // The "IDTG_ED" state mirrors inputCaptured, which HandleMouse sets while the pointer is over
  // the terrain with a layer selected.
  panel->SetState("IDTG_ED", inputCaptured ? 1 : 0);
}

void Grass::CommitPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  panel->SetState("IDTG_ED", inputCaptured ? 1 : 0);
  if (selectedLayer < 0 || selectedLayer >= int32_t(layers.size())) return;
  GrassLayer& layer = layers[size_t(selectedLayer)];
  // All four edits are parsed and stored, even if only one changed; the blades are not rebuilt
  // here, ReadPanel calls BuildLayer afterwards.
  for (const SizeEdit& e : kSizeEdits) layer.*e.value = ParseFloatText(panel->GetText(e.control));
}

void Grass::ReadPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  // Taken once, before any button is handled, so it describes the selection as the call began.
  const bool selected = selectedLayer >= 0 && selectedLayer < int32_t(layers.size());
  std::string file;
  // AddLayer already remakes the layers; the list is refreshed so the new row shows.
  if (panel->Pressed("IDTG_Add") && ChooseTerrainTexture(*panel, kGrassSubfolder, "Select Texture", file)) {
    AddLayer(file.c_str());
    RefreshLayerList();
  }
  if (selected && panel->Pressed("IDTG_Load") && ChooseTerrainTexture(*panel, kGrassSubfolder, "SelectTexture", file)) {
    GrassLayer& layer = layers[size_t(selectedLayer)];
    // snprintf cuts the name to texName's 128 bytes and always terminates it.
    std::snprintf(layer.texName, sizeof layer.texName, "%s", file.c_str());
    // Only the picture changes here; BuildLayer is not called, so the blades keep their places and
    // sizes.
    layer.texture = Services().textures.Load(layer.texName, kGrassTextureFolder, true);
    RefreshLayerList();
  }
  if (selected && panel->Pressed("IDTG_Del")) {
    // Erasing shifts the later layers down one row, so the selection is cleared and the remaining
    // layers remade.
    layers.erase(layers.begin() + selectedLayer);
    selectedLayer = -1;
    RemakeLayers();
    RefreshLayerList();
  }
  if (panel->IsEvent("IDTG_TexList", kSelectionChanged)) {
    const int row = panel->GetSelected("IDTG_TexList");
    // A row outside the layers, such as -1 when the list has no pick, becomes -1.
    selectedLayer = row >= 0 && row < int(layers.size()) ? row : -1;
    RefreshLayerList();
    PlaceManipulator();
  }
  if (panel->IsEvent("IDTG_Brush", kValueChanged)) brushValue = panel->GetValue("IDTG_Brush");
  bool entered = false;
  // Enter in any one of the four edits commits all four; the search stops at the first edit that
  // reports it.
  for (const SizeEdit& e : kSizeEdits) entered = entered || panel->IsEvent(e.control, kEnter);
  if (entered && selectedLayer >= 0 && selectedLayer < int32_t(layers.size())) {
    CommitPanel();
    BuildLayer(selectedLayer);
  }
}

void Grass::HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
  (void)px, (void)py, (void)input1, (void)input2;
  // Only bit 0 of input3 is read, as the left button; a press is its rising edge, so holding the
  // button paints once.
  const bool left = (input3 & 1) != 0;
  const bool pressed = left && !leftWasDown_;
  // Stored before any early return, so an edge is seen once even while the modifier is not
  // selected.
  leftWasDown_ = left;
  Terrain* ground = Ground();
  if (!selected || ground == nullptr) return;
  // Reset on every event, so the marker disappears when the pointer leaves the terrain.
  pickedColumn = pickedRow = -1;
  int c = 0, r = 0;
  if (ground->PickQuad(x, y, true, kPickDistance, c, r)) pickedColumn = c, pickedRow = r;
  if (selectedLayer < 0 || selectedLayer >= int32_t(layers.size()) || pickedColumn < 0) return;
  inputCaptured = true;  // a press here paints grass; it picks no node
  if (!pressed) return;
  // A grid remade since the layers were sized: bring them to it before painting.
  if (layers[size_t(selectedLayer)].densityX != ground->NumX || layers[size_t(selectedLayer)].densityZ != ground->NumZ)
    RemakeLayers();
  GrassLayer& layer = layers[size_t(selectedLayer)];
  // Density is stored row by row with densityX entries per row: column 3 of row 2 on a 10-wide
  // layer is index 23.
  const size_t at = size_t(pickedRow) * size_t(layer.densityX) + size_t(pickedColumn);
  if (pickedColumn >= layer.densityX || pickedRow >= layer.densityZ || at >= layer.density.size()) return;
  layer.density[at] = brushValue;
  // Only the painted layer is rebuilt; the others keep their blades.
  BuildLayer(selectedLayer);
}
