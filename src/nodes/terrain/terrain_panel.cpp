// The terrain's editor half: its panel "IDD_Terra" (texture list, brush size,
// the Up / Down / Paint tools, the grid edits and the fog) and the strokes the
// pointer makes with a tool on.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/xml_values.h"
#include "nodes/terrain/terrain.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// The toolkit's event codes as PanelControls passes them.
constexpr int kClick = 2, kEnter = 5, kValueChanged = 8, kSelectionChanged = 9, kDropDownChosen = 10,
              kDoubleClick = 11;

constexpr const char* kToolButtons[3] = {"IDTR_Up", "IDTR_Dn", "IDTR_Paint"};
constexpr const char* kFogSliders[3] = {"IDTR_FGR", "IDTR_FGG", "IDTR_FGB"};
constexpr const char* kBrushNames[4] = {"1x1", "3x3", "5x5", "7x7"};
constexpr char kTextureSubfolder[] = "\\Data\\Textures\\Terra\\";

PanelControls* PanelsOf(const SceneNode& node) {
  return node.GetScene() != nullptr ? node.Services().panels : nullptr;
}

}  // namespace

bool ChooseTerrainTexture(PanelControls& panel, const char* subfolder, const char* title, std::string& name) {
  FileRequest request;
  request.title = title;
  request.startSubfolder = subfolder;
  request.filter = "*.*";
  std::string folder;
  return panel.ChooseFile(request, name, folder);
}

void Terrain::ShowPanel(bool show) {
  PanelControls* panel = PanelsOf(*this);
  if (!show) {
    // A tool left on would keep drawing markers and take strokes unseen.
    toolMode = -1;
    strokeActive = false;
    return;
  }
  if (panel == nullptr) return;
  RefreshTextureList();
  WriteGridEdits();
  char text[32];
  std::snprintf(text, sizeof(text), "%4.3f", double(fogDistance));
  panel->SetText("IDTR_fgDist", text);
  panel->SetState("IDTR_fgEnable", fogEnabled ? 1 : 0);
  panel->ClearItems("IDTR_BrushSz");
  for (const char* name : kBrushNames) panel->AddItem("IDTR_BrushSz", name);
  panel->SetSelected("IDTR_BrushSz", brushIndex);
  for (const char* slider : kFogSliders) panel->SetRange(slider, 100);
  panel->SetImage("IDTR_FGCLR", TextureRef());  // no picture: the control shows its colour
  CommitPanel();
}

void Terrain::WriteGridEdits() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  char text[32];
  std::snprintf(text, sizeof(text), "%i", NumX);
  panel->SetText("IDNE_ClX", text);
  std::snprintf(text, sizeof(text), "%i", NumZ);
  panel->SetText("IDNE_ClZ", text);
  std::snprintf(text, sizeof(text), "%4.2f", double(sizeX));
  panel->SetText("IDNE_SzX", text);
  std::snprintf(text, sizeof(text), "%4.2f", double(sizeZ));
  panel->SetText("IDNE_SzZ", text);
}

void Terrain::RefreshTextureList() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  panel->ClearItems("IDTR_TexList");
  for (size_t i = 1; i < textures.size(); ++i) panel->AddItem("IDTR_TexList", textures[i].fileName);
  const bool selected = selectedTexture >= 1 && selectedTexture < TextureCount();
  panel->SetSelected("IDTR_TexList", selected ? selectedTexture - 1 : -1);
  const char* name = selected ? textures[size_t(selectedTexture)].fileName : nullptr;
  panel->SetText("IDTR_Tex", name != nullptr ? name : "none");
  panel->SetImage("IDTR_Tex", selected ? textures[size_t(selectedTexture)].texture : TextureRef());
  panel->SetText("IDTR_Load", name != nullptr ? name : "Not Loaded");
}

void Terrain::CommitPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  for (int i = 0; i < 3; ++i) panel->SetState(kToolButtons[i], toolMode == i ? 1 : 0);
  for (int i = 0; i < 3; ++i) panel->SetValue(kFogSliders[i], int(fogColour[i] * 100 + 0.5f));
  panel->SetColour("IDTR_FGCLR", fogColour[0], fogColour[1], fogColour[2], 1);
}

void Terrain::ReadPanel() {
  PanelControls* panel = PanelsOf(*this);
  if (panel == nullptr) return;
  if (panel->IsEvent("IDTR_TexList", kSelectionChanged)) {
    const int row = panel->GetSelected("IDTR_TexList");
    selectedTexture = row >= 0 && row + 1 < TextureCount() ? row + 1 : -1;
    RefreshTextureList();
  }
  std::string file;
  if (panel->Pressed("IDTR_Add") && ChooseTerrainTexture(*panel, kTextureSubfolder, "Select Texture", file)) {
    AddTexture(file.c_str());  // refused past the last layer: the list shows it unchanged
    RefreshTextureList();
  }
  if (panel->Pressed("IDTR_Load") && selectedTexture >= 1 &&
      ChooseTerrainTexture(*panel, kTextureSubfolder, "Select Texture", file)) {
    ReplaceSelectedTexture(file.c_str());
    RebuildGeometry();
    RefreshTextureList();
  }
  if (panel->Pressed("IDTR_Del")) {
    DeleteTexture();
    RebuildGeometry();
    RefreshTextureList();
  }
  if (panel->IsEvent("IDTR_BrushSz", kDropDownChosen) || panel->IsEvent("IDTR_BrushSz", kSelectionChanged)) {
    const int chosen = panel->GetSelected("IDTR_BrushSz");
    if (chosen >= 0) brushIndex = chosen;
  }
  for (int i = 0; i < 3; ++i)
    if (panel->Pressed(kToolButtons[i])) {
      toolMode = toolMode == i ? -1 : i;
      inputCaptured = toolMode != -1;
      strokeActive = false;
      CommitPanel();
    }
  if (panel->Pressed("IDTR_ReBuild")) {
    const int numX = std::atoi(panel->GetText("IDNE_ClX")), numZ = std::atoi(panel->GetText("IDNE_ClZ"));
    const float sx = ParseFloatText(panel->GetText("IDNE_SzX")), sz = ParseFloatText(panel->GetText("IDNE_SzZ"));
    // MakeGrid refuses what it cannot make (negative, too many points) and changes nothing.
    if (numX != 0 && numZ != 0 && sx != 0 && sz != 0 && MakeGrid(sx, sz, numX, numZ)) transformDirty = 2;
    WriteGridEdits();
  }
  for (int i = 0; i < 3; ++i)
    if (panel->IsEvent(kFogSliders[i], kValueChanged)) fogColour[i] = float(panel->GetValue(kFogSliders[i])) * 0.01f;
  // The check box has toggled itself; the node follows it.
  // The picker writes the colour every frame while it is open; the
  // sliders and the swatch follow it.
  if (panel->IsEvent("IDTR_FGCLR", kDoubleClick))
    panel->ChooseColour(&fogColour[0], &fogColour[1], &fogColour[2], nullptr);
  if (panel->ColourPickerOpen() || panel->Pressed("IDD_CPKR_OK") || panel->Pressed("IDD_CPKR_CANCEL")) CommitPanel();
  panel->SetColour("IDTR_FGCLR", fogColour[0], fogColour[1], fogColour[2], 1);
  if (panel->IsEvent("IDTR_fgEnable", kClick)) fogEnabled = panel->GetState("IDTR_fgEnable") != 0;
  if (panel->IsEvent("IDTR_fgDist", kEnter)) fogDistance = ParseFloatText(panel->GetText("IDTR_fgDist"));
}

void Terrain::HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) {
  (void)px, (void)py, (void)input1, (void)input2;
  const bool left = (input3 & 1) != 0;
  const bool pressed = left && !leftWasDown_;
  leftWasDown_ = left;
  if (toolMode == -1) {
    strokeActive = false;
    return;
  }
  inputCaptured = true;  // the view's own picking stays off while a tool is on
  if (strokeActive) {
    // Paint follows the pointer; Raise and Lower keep the points the stroke began on.
    if (toolMode == 2) PickPoints(x, y);
    if (!left) strokeActive = false;
    return;
  }
  PickPoints(x, y);
  if (pressed) strokeActive = true;
}
