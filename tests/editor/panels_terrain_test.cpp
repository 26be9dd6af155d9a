// The terrain family's editor halves on their real GUI files: the terrain's
// panel (texture list, brushes and tools, grid edits, fog) both ways, its
// strokes driven by made-up mouse events, and the editor's undo of an edit
// made through the panel and of a stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "fake_panel_dialogs.h"
#include "gui/gui_panel_controls.h"
#include "nodes/all_types.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/global_shadow.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terra_hide.h"
#include "nodes/terrain/terrain.h"
#include "render/render_device.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "base/quaternion.h"
#include "scene/transform_gizmo.h"

namespace {

constexpr int kLeft = 1;  // the buttons bit of the left mouse button

// One brush per size 1, 3: weight 1, paint flag 1 everywhere.
void GiveBrushes(Terrain& t) {
  t.brushes.clear();
  for (int n : {1, 3}) {
    TerrainBrush b;
    b.size = n, b.half = n / 2;
    b.elements.assign(size_t(n * n), {1, 1.f});
    t.brushes.push_back(b);
  }
  t.brushIndex = 0;
}

class TerrainPanel : public ::testing::Test {
 protected:
  TerrainPanel() {
    gui.Init("", "");
    gui.CreateWindow("IDW_Host", 0, 0, 300, 700);
    GuiDescriptionResult loaded = LoadRolloutCollectorFile(
        gui, GuiDataPath(KETRA_EDITOR_DATA_DIR, "Data\\Editor\\Node GUI\\Terra_GUI.txt"), "IDW_Host");
    EXPECT_TRUE(loaded.ok) << loaded.error;
    offline.services.panels = &controls;
    controls.SetDialogs(dialogs);
    scene.Initialise();
    terrain = static_cast<Terrain*>(scene.CreateNode("Terrain"));
    scene.AddNode(terrain);
    GiveBrushes(*terrain);
  }

  // The frame's event on a control, then the node's panel reading.
  void Event(const char* name, int code) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    Widget* w = gui.FindWidget(name);
    ASSERT_NE(w, nullptr) << name;
    gui.Notify(w, code);
    terrain->ReadPanel();
  }
  std::vector<std::string> ListItems(const char* name) {
    std::vector<std::string> out;
    for (int i = 0; i < gui.GetItemCount(name); ++i) out.push_back(gui.GetItem(name, i));
    return out;
  }

  GuiManager gui{nullptr, nullptr};
  GuiPanelControls controls{gui};
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  Terrain* terrain = nullptr;
  FakePanelDialogs dialogs;
  std::string& chosen = dialogs.answer;            // the file the fake chooser answers; "" cancels
  std::vector<std::string>& asked = dialogs.asked;  // "subfolder|title" per question
  uint32_t timeMs = 10000;
};

TEST_F(TerrainPanel, ShowsTheNodeAfterALoad) {
  scene.Clear();
  const std::string text = R"(<Scene><SceneObjects><Node><Name val="t"/><Type val="Terrain"/><Properties>
      <Material><TexName val="grass.jpg"/></Material><Material><TexName val="rock.jpg"/></Material>
      <sizeX val="64.5"/><sizeZ val="32"/><NumX val="9"/><NumZ val="5"/>
      <fgR1 val="0.25"/><fgG1 val="1"/><fgB1 val="0.004"/><fgDistance val="123.4567"/><isFogged val="0"/>
      </Properties></Node></SceneObjects></Scene>)";
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 1);
  terrain = static_cast<Terrain*>(scene.ObjectAt(0));
  terrain->ShowPanel(true);
  EXPECT_EQ(ListItems("IDTR_TexList"), (std::vector<std::string>{"grass.jpg", "rock.jpg"}));
  EXPECT_EQ(gui.GetSelected("IDTR_TexList"), 0);  // the load selects index 1
  EXPECT_STREQ(gui.GetText("IDTR_Load"), "grass.jpg");
  EXPECT_EQ(ListItems("IDTR_BrushSz"), (std::vector<std::string>{"1x1", "3x3", "5x5", "7x7"}));
  struct Box {
    const char* control;
    const char* text;
  };
  for (const Box& b : {Box{"IDNE_ClX", "9"}, Box{"IDNE_ClZ", "5"}, Box{"IDNE_SzX", "64.50"},
                       Box{"IDNE_SzZ", "32.00"}, Box{"IDTR_fgDist", "123.457"}})
    EXPECT_STREQ(gui.GetText(b.control), b.text) << b.control;
  EXPECT_EQ(gui.GetState("IDTR_fgEnable"), 0);
  // Sliders: component x 100, rounded.
  EXPECT_EQ(gui.GetValue("IDTR_FGR"), 25);
  EXPECT_EQ(gui.GetValue("IDTR_FGG"), 100);
  EXPECT_EQ(gui.GetValue("IDTR_FGB"), 0);
  for (const char* tool : {"IDTR_Up", "IDTR_Dn", "IDTR_Paint"}) EXPECT_EQ(gui.GetState(tool), 0) << tool;

  // Nothing listed: no selection, the image and Load say so.
  scene.Clear();
  terrain = static_cast<Terrain*>(scene.CreateNode("Terrain"));
  scene.AddNode(terrain);
  terrain->ShowPanel(true);
  EXPECT_EQ(gui.GetItemCount("IDTR_TexList"), 0);
  EXPECT_STREQ(gui.GetText("IDTR_Tex"), "none");
  EXPECT_STREQ(gui.GetText("IDTR_Load"), "Not Loaded");
}

TEST_F(TerrainPanel, FogValuesReachTheNodeWithTheirConversions) {
  terrain->ShowPanel(true);
  struct Case {
    const char* slider;
    int value;
    int component;
    float expected;
  };
  for (const Case& c : {Case{"IDTR_FGR", 40, 0, 0.4f}, Case{"IDTR_FGG", 0, 1, 0.f}, Case{"IDTR_FGB", 100, 2, 1.f}}) {
    gui.SetValue(c.slider, c.value);
    Event(c.slider, kEventValueChanged);
    EXPECT_FLOAT_EQ(terrain->fogColour[c.component], c.expected) << c.slider;
  }
  struct Text {
    const char* typed;
    float expected;
  };
  for (const Text& t : {Text{"450.5", 450.5f}, Text{"far", 0.f}, Text{"-3", -3.f}}) {
    gui.SetText("IDTR_fgDist", t.typed);
    Event("IDTR_fgDist", kEventEnter);
    EXPECT_FLOAT_EQ(terrain->fogDistance, t.expected) << t.typed;
  }
  // Typing without Enter changes nothing.
  gui.SetText("IDTR_fgDist", "7");
  Event("IDTR_fgDist", kEventValueChanged);
  EXPECT_FLOAT_EQ(terrain->fogDistance, -3.f);

  gui.SetState("IDTR_fgEnable", 0);
  Event("IDTR_fgEnable", kEventLeftUp);
  EXPECT_FALSE(terrain->fogEnabled);
  gui.SetState("IDTR_fgEnable", 1);
  Event("IDTR_fgEnable", kEventLeftUp);
  EXPECT_TRUE(terrain->fogEnabled);
}

TEST_F(TerrainPanel, RebuildMakesTheGridOnlyFromFourUsableValues) {
  terrain->ShowPanel(true);
  terrain->Cell(2, 3).height = 4;
  struct Case {
    const char *clX, *clZ, *szX, *szZ;
    int numX, numZ;
    float sizeX;
  };
  const Case cases[] = {
      {"30", "20", "200", "100.5", 30, 20, 200},     // made; the height at (2, 3) is kept
      {"0", "20", "50", "50", 30, 20, 200},          // a zero: nothing changes
      {"12", "x", "50", "50", 30, 20, 200},          // unparsable counts as 0
      {"12", "12", "50", "", 30, 20, 200},           // an empty size too
      {"-4", "12", "50", "50", 30, 20, 200},         // refused by the grid's own check
      {"100000", "100000", "50", "50", 30, 20, 200}, // too many points
      {"1", "7", "10", "10", 1, 7, 10},              // one column: a grid without quads
  };
  for (const Case& c : cases) {
    gui.SetText("IDNE_ClX", c.clX);
    gui.SetText("IDNE_ClZ", c.clZ);
    gui.SetText("IDNE_SzX", c.szX);
    gui.SetText("IDNE_SzZ", c.szZ);
    Event("IDTR_ReBuild", kEventLeftUp);
    EXPECT_EQ(terrain->NumX, c.numX) << c.clX << " " << c.clZ << " " << c.szX << " " << c.szZ;
    EXPECT_EQ(terrain->NumZ, c.numZ);
    EXPECT_FLOAT_EQ(terrain->sizeX, c.sizeX);
    // The edits are rewritten with what the node holds.
    EXPECT_EQ(std::string(gui.GetText("IDNE_ClX")), std::to_string(c.numX));
    if (c.numX == 30) {
      EXPECT_FLOAT_EQ(terrain->Cell(2, 3).height, 4);
    }
  }
  EXPECT_STREQ(gui.GetText("IDNE_SzZ"), "10.00");
}

TEST_F(TerrainPanel, TheTextureListAddsLoadsSelectsAndDeletes) {
  terrain->ShowPanel(true);
  // A cancelled dialog adds nothing.
  Event("IDTR_Add", kEventLeftUp);
  EXPECT_EQ(terrain->TextureCount(), 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "\\Data\\Textures\\Terra\\|Select Texture");
  for (const char* file : {"grass.jpg", "rock.jpg", "sand.jpg"}) {
    chosen = file;
    Event("IDTR_Add", kEventEnter);
  }
  EXPECT_EQ(ListItems("IDTR_TexList"), (std::vector<std::string>{"grass.jpg", "rock.jpg", "sand.jpg"}));
  EXPECT_EQ(terrain->selectedTexture, 3);
  EXPECT_EQ(gui.GetSelected("IDTR_TexList"), 2);
  EXPECT_STREQ(gui.GetText("IDTR_Tex"), "sand.jpg");

  gui.SetSelected("IDTR_TexList", 0);
  Event("IDTR_TexList", kEventSelectionChanged);
  EXPECT_EQ(terrain->selectedTexture, 1);
  EXPECT_STREQ(gui.GetText("IDTR_Load"), "grass.jpg");
  chosen = "moss.jpg";
  Event("IDTR_Load", kEventLeftUp);
  EXPECT_STREQ(terrain->textures[1].fileName, "moss.jpg");
  EXPECT_EQ(ListItems("IDTR_TexList"), (std::vector<std::string>{"moss.jpg", "rock.jpg", "sand.jpg"}));

  // Delete the second listed texture: points of index 3 move down to 2.
  terrain->Cell(0, 0).textureIndex = 3;
  gui.SetSelected("IDTR_TexList", 1);
  Event("IDTR_TexList", kEventSelectionChanged);
  Event("IDTR_Del", kEventLeftUp);
  EXPECT_EQ(ListItems("IDTR_TexList"), (std::vector<std::string>{"moss.jpg", "sand.jpg"}));
  EXPECT_EQ(terrain->Cell(0, 0).textureIndex, 2);
  EXPECT_EQ(terrain->selectedTexture, 1);

  // Load without a selection asks nothing.
  gui.SetSelected("IDTR_TexList", -1);
  Event("IDTR_TexList", kEventSelectionChanged);
  EXPECT_EQ(terrain->selectedTexture, -1);
  const size_t questions = asked.size();
  Event("IDTR_Load", kEventLeftUp);
  EXPECT_EQ(asked.size(), questions);
  EXPECT_STREQ(gui.GetText("IDTR_Tex"), "none");
}

TEST_F(TerrainPanel, ToolButtonsToggleOneToolAtATime) {
  terrain->ShowPanel(true);
  struct Step {
    const char* button;
    int toolMode;
  };
  for (const Step& s : {Step{"IDTR_Up", 0}, Step{"IDTR_Paint", 2}, Step{"IDTR_Dn", 1}, Step{"IDTR_Dn", -1}}) {
    Event(s.button, kEventLeftUp);
    EXPECT_EQ(terrain->toolMode, s.toolMode) << s.button;
    EXPECT_EQ(terrain->inputCaptured, s.toolMode != -1);
    // Exactly the active tool shows pressed.
    EXPECT_EQ(gui.GetState("IDTR_Up"), s.toolMode == 0 ? 1 : 0);
    EXPECT_EQ(gui.GetState("IDTR_Dn"), s.toolMode == 1 ? 1 : 0);
    EXPECT_EQ(gui.GetState("IDTR_Paint"), s.toolMode == 2 ? 1 : 0);
  }
  gui.SetSelected("IDTR_BrushSz", 1);
  Event("IDTR_BrushSz", kEventDropDownChosen);
  EXPECT_EQ(terrain->brushIndex, 1);
  // Leaving the panel turns the tool off.
  Event("IDTR_Up", kEventLeftUp);
  terrain->ShowPanel(false);
  EXPECT_EQ(terrain->toolMode, -1);
}

TEST_F(TerrainPanel, TheStagedBrushFileGivesTheFourSizesOfTheCombo) {
  std::ifstream in(std::string(KETRA_EDITOR_DATA_DIR) + "/Data/Editor/Brushes.txt");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  ASSERT_TRUE(terrain->ParseBrushes(bytes.data(), bytes.size()));
  ASSERT_EQ(terrain->brushes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const TerrainBrush& b = terrain->brushes[size_t(i)];
    EXPECT_EQ(b.size, 2 * i + 1);
    const TerrainBrushElement& middle = b.elements[size_t(b.half + b.size * b.half)];
    EXPECT_EQ(middle.weight, 1.f) << b.size;
    EXPECT_EQ(middle.paintFlag, 1) << b.size;
    for (const TerrainBrushElement& e : b.elements) EXPECT_TRUE(e.weight >= 0 && e.weight <= 1) << b.size;
  }
}

// [SECTION] Strokes

class TerrainStrokes : public TerrainPanel {
 protected:
  TerrainStrokes() {
    // Looking straight down on the grid: the view's middle hits quad (8, 8) of the 18 x 18 grid.
    RenderDevice& device = offline.device;
    device.SetViewport(0, 0, 800, 600);
    device.SetPerspective(60, 0.1f, 500);
    device.LookAt({0, 50, 0}, {0, 0, 0}, {0, 0, 1});
  }
  void Mouse(float x, float y, int buttons) { terrain->HandleMouse(x, y, 0, 0, 0, 0, buttons); }
  float MaxHeight() const {
    float top = -1e30f;
    for (const TerrainCell& cell : terrain->cells) top = std::max(top, cell.height);
    return top;
  }
};

TEST_F(TerrainStrokes, RaiseLowerAndPaintFollowThePointer) {
  // No tool: the mouse does nothing and leaves the view's picking alone.
  Mouse(0.5f, 0.5f, kLeft);
  terrain->Update(1, 0);
  EXPECT_FALSE(terrain->strokeActive);
  EXPECT_FALSE(terrain->inputCaptured);
  EXPECT_EQ(MaxHeight(), 0);
  Mouse(0.5f, 0.5f, 0);

  terrain->toolMode = 0;
  Mouse(0.5f, 0.5f, 0);  // hovering picks, no stroke
  EXPECT_TRUE(terrain->inputCaptured);
  ASSERT_EQ(terrain->selection.size(), 1u);
  const int c = terrain->selection[0].column, r = terrain->selection[0].row;
  terrain->Update(1, 0);
  EXPECT_EQ(MaxHeight(), 0);
  Mouse(0.5f, 0.5f, kLeft);  // the press starts it
  EXPECT_TRUE(terrain->strokeActive);
  terrain->Update(0.5f, 0);
  terrain->Update(0.5f, 0);
  EXPECT_FLOAT_EQ(terrain->Cell(c, r).height, 1.25f);  // one second at weight 1
  // Raise keeps the points it began on while the pointer moves.
  Mouse(0.2f, 0.2f, kLeft);
  terrain->Update(1, 0);
  EXPECT_FLOAT_EQ(terrain->Cell(c, r).height, 2.5f);
  Mouse(0.2f, 0.2f, 0);  // released: over
  EXPECT_FALSE(terrain->strokeActive);
  terrain->Update(1, 0);
  EXPECT_FLOAT_EQ(terrain->Cell(c, r).height, 2.5f);

  // A button held since before the tool came on starts nothing; a new press does.
  terrain->toolMode = -1;
  Mouse(0.5f, 0.5f, kLeft);
  terrain->toolMode = 1;
  Mouse(0.5f, 0.5f, kLeft);
  EXPECT_FALSE(terrain->strokeActive);
  Mouse(0.5f, 0.5f, 0);
  Mouse(0.5f, 0.5f, kLeft);
  terrain->Update(2, 0);
  EXPECT_FLOAT_EQ(terrain->Cell(c, r).height, 0);
  Mouse(0.5f, 0.5f, 0);

  // Paint follows the pointer: both points under the stroke take the texture.
  terrain->AddTexture("grass.jpg");
  terrain->AddTexture("rock.jpg");
  terrain->toolMode = 2;
  Mouse(0.5f, 0.5f, 0);
  Mouse(0.5f, 0.5f, kLeft);
  terrain->Update(0.02f, 0);
  Mouse(0.3f, 0.5f, kLeft);
  ASSERT_EQ(terrain->selection.size(), 1u);
  const int c2 = terrain->selection[0].column, r2 = terrain->selection[0].row;
  EXPECT_NE(c2, c);
  terrain->Update(0.02f, 0);
  Mouse(0.3f, 0.5f, 0);
  EXPECT_EQ(terrain->Cell(c, r).textureIndex, 2);
  EXPECT_EQ(terrain->Cell(c2, r2).textureIndex, 2);
  EXPECT_EQ(terrain->Cell(0, 0).textureIndex, 1);
}

TEST_F(TerrainStrokes, ABrushAtTheGridsBorderKeepsToTheGrid) {
  terrain->brushIndex = 1;  // 3 x 3
  terrain->toolMode = 0;
  // A 2 x 2 grid seen from above fills the view's middle: its only quad is (0, 0).
  ASSERT_TRUE(terrain->MakeGrid(10, 10, 2, 2));
  Mouse(0.5f, 0.5f, 0);
  Mouse(0.5f, 0.5f, kLeft);
  ASSERT_EQ(terrain->selection.size(), 4u);  // of the nine brush points, the four that exist
  terrain->Update(1, 0);
  for (const TerrainCell& cell : terrain->cells) EXPECT_FLOAT_EQ(cell.height, 1.25f);
  // Missing the grid selects nothing and changes nothing.
  Mouse(0.5f, 0.5f, 0);
  Mouse(0.01f, 0.01f, 0);
  EXPECT_TRUE(terrain->selection.empty());
}

// [SECTION] Grass

class GrassPanel : public TerrainStrokes {
 protected:
  GrassPanel() {
    GuiDescriptionResult loaded = LoadRolloutCollectorFile(
        gui, GuiDataPath(KETRA_EDITOR_DATA_DIR, "Data\\Editor\\Node GUI\\GFX_TerraGrass_GUI.txt"), "IDW_Host");
    EXPECT_TRUE(loaded.ok) << loaded.error;
    grass = static_cast<Grass*>(scene.Registry().CreateGfx("Grass"));
    grass->Attach(*terrain);
    terrain->modifiers.push_back(grass);
    grass->SetSelected(true);
  }
  void GrassEvent(const char* name, int code) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    Widget* w = gui.FindWidget(name);
    ASSERT_NE(w, nullptr) << name;
    gui.Notify(w, code);
    grass->ReadPanel();
  }
  void GrassMouse(float x, float y, int buttons) { grass->HandleMouse(x, y, 0, 0, 0, 0, buttons); }

  Grass* grass = nullptr;
};

TEST_F(GrassPanel, LayersAreAddedSelectedEditedAndDeletedThroughThePanel) {
  grass->ShowPanel(true);
  EXPECT_EQ(gui.GetValue("IDTG_Brush"), 5);
  EXPECT_STREQ(gui.GetText("IDTG_Tex"), "none");
  EXPECT_STREQ(gui.GetText("IDTG_Load"), "Not Loaded");
  EXPECT_STREQ(gui.GetText("IDTG_MinHgt"), "");

  GrassEvent("IDTG_Add", kEventLeftUp);  // cancelled
  EXPECT_TRUE(grass->layers.empty());
  for (const char* file : {"tall.png", "short.png"}) {
    chosen = file;
    GrassEvent("IDTG_Add", kEventLeftUp);
  }
  EXPECT_EQ(asked.back(), "\\Data\\Textures\\Grass\\|Select Texture");
  EXPECT_EQ(ListItems("IDTG_TexList"), (std::vector<std::string>{"tall.png", "short.png"}));
  EXPECT_EQ(grass->selectedLayer, 1);
  EXPECT_EQ(grass->layers[1].density.size(), size_t(18 * 18));
  EXPECT_STREQ(gui.GetText("IDTG_MaxHgt"), "1.500");

  gui.SetSelected("IDTG_TexList", 0);
  GrassEvent("IDTG_TexList", kEventSelectionChanged);
  EXPECT_EQ(grass->selectedLayer, 0);
  chosen = "dry.png";
  GrassEvent("IDTG_Load", kEventEnter);
  EXPECT_EQ(asked.back(), "\\Data\\Textures\\Grass\\|SelectTexture");
  EXPECT_STREQ(grass->layers[0].texName, "dry.png");

  // Sizes: read with Enter in any of the four; text that is no number gives 0.
  struct Edit {
    const char* control;
    const char* text;
  };
  for (const Edit& e : {Edit{"IDTG_MinHgt", "0.5"}, Edit{"IDTG_MaxHgt", "2.25"}, Edit{"IDTG_MinWd", "wide"},
                        Edit{"IDTG_MaxWd", "3"}})
    gui.SetText(e.control, e.text);
  GrassEvent("IDTG_MaxWd", kEventEnter);
  const GrassLayer& layer = grass->layers[0];
  EXPECT_FLOAT_EQ(layer.MinHgt, 0.5f);
  EXPECT_FLOAT_EQ(layer.MaxHgt, 2.25f);
  EXPECT_FLOAT_EQ(layer.MinWd, 0.f);
  EXPECT_FLOAT_EQ(layer.MaxWd, 3.f);
  EXPECT_FLOAT_EQ(grass->layers[1].MaxWd, 1.f);  // the other layer keeps its own

  gui.SetValue("IDTG_Brush", 17);
  GrassEvent("IDTG_Brush", kEventValueChanged);
  EXPECT_EQ(grass->brushValue, 17);

  GrassEvent("IDTG_Del", kEventLeftUp);
  EXPECT_EQ(ListItems("IDTG_TexList"), (std::vector<std::string>{"short.png"}));
  EXPECT_EQ(grass->selectedLayer, -1);
  EXPECT_STREQ(gui.GetText("IDTG_MinHgt"), "");
  GrassEvent("IDTG_Del", kEventLeftUp);  // nothing selected: nothing deleted
  EXPECT_EQ(grass->layers.size(), 1u);
}

TEST_F(GrassPanel, APressPaintsThePickedPointOfTheSelectedLayer) {
  ASSERT_TRUE(terrain->MakeGrid(20, 20, 18, 18));  // fills the view's middle only
  grass->AddLayer("tall.png");
  grass->brushValue = 3;
  GrassMouse(0.5f, 0.5f, 0);  // hovering picks only
  ASSERT_GE(grass->pickedColumn, 0);
  const size_t at = size_t(grass->pickedRow) * 18 + size_t(grass->pickedColumn);
  EXPECT_EQ(grass->layers[0].density[at], 0);
  EXPECT_TRUE(grass->inputCaptured);
  GrassMouse(0.5f, 0.5f, kLeft);
  EXPECT_EQ(grass->layers[0].density[at], 3);
  EXPECT_EQ(grass->layers[0].chunks[0].triangleCount, 12);  // 3 blades of two crossed quads
  // Holding the button paints nothing more.
  grass->brushValue = 9;
  GrassMouse(0.5f, 0.5f, kLeft);
  EXPECT_EQ(grass->layers[0].density[at], 3);
  // Off the terrain: nothing picked.
  GrassMouse(0.01f, 0.01f, 0);
  EXPECT_EQ(grass->pickedColumn, -1);
  // A grid remade larger since: the layer is brought to it before the paint.
  ASSERT_TRUE(terrain->MakeGrid(20, 20, 20, 20));
  GrassMouse(0.5f, 0.5f, 0);
  GrassMouse(0.5f, 0.5f, kLeft);
  EXPECT_EQ(grass->layers[0].density.size(), size_t(20 * 20));
  EXPECT_EQ(grass->layers[0].density[size_t(grass->pickedRow) * 20 + size_t(grass->pickedColumn)], 9);
  // Not selected: the mouse is not the modifier's.
  grass->SetSelected(false);
  grass->inputCaptured = false;
  grass->brushValue = 1;
  GrassMouse(0.5f, 0.5f, 0);
  GrassMouse(0.5f, 0.5f, kLeft);
  EXPECT_FALSE(grass->inputCaptured);
  EXPECT_EQ(grass->layers[0].density[size_t(grass->pickedRow) * 20 + size_t(grass->pickedColumn)], 9);
}

// [SECTION] Decals

class DecalsPanel : public TerrainStrokes {
 protected:
  DecalsPanel() {
    GuiDescriptionResult loaded = LoadRolloutCollectorFile(
        gui, GuiDataPath(KETRA_EDITOR_DATA_DIR, "Data\\Editor\\Node GUI\\GFX_TerraDecals_GUI.txt"), "IDW_Host");
    EXPECT_TRUE(loaded.ok) << loaded.error;
    decals = static_cast<Decals*>(scene.Registry().CreateGfx("Decals"));
    decals->Attach(*terrain);
    terrain->modifiers.push_back(decals);
    decals->SetSelected(true);
    decals->SetManipulator(&gizmo);
  }
  void DecalEvent(const char* name, int code) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    Widget* w = gui.FindWidget(name);
    ASSERT_NE(w, nullptr) << name;
    gui.Notify(w, code);
    decals->ReadPanel();
  }

  TransformGizmo gizmo;
  Decals* decals = nullptr;
};

TEST_F(DecalsPanel, DecalsAreAddedCopiedRetexturedFadedAndDeleted) {
  decals->ShowPanel(true);
  EXPECT_STREQ(gui.GetText("IDTDC_Tex"), "none");
  EXPECT_STREQ(gui.GetText("IDTDC_Load"), "Not Loaded");
  gizmo.enabled = true;
  decals->PlaceManipulator();
  EXPECT_FALSE(gizmo.enabled);  // nothing to hold

  DecalEvent("IDTDC_Add", kEventLeftUp);
  ASSERT_EQ(decals->decals.size(), 1u);
  const Decal& made = decals->decals[0];
  EXPECT_EQ(made.dx, 1);
  EXPECT_EQ(made.dz, 1);
  EXPECT_EQ(made.alpha, 1);
  EXPECT_STREQ(made.texName, "Not_Loaded");
  EXPECT_EQ(decals->selectedDecal, 0);
  EXPECT_TRUE(gizmo.enabled);
  EXPECT_EQ(gui.GetValue("IDTDC_Alpha"), 100);

  chosen = "tracks.png";
  DecalEvent("IDTDC_Load", kEventLeftUp);
  EXPECT_EQ(asked.back(), "\\Data\\Textures\\Decals\\|Select Texture");
  EXPECT_STREQ(decals->decals[0].texName, "tracks.png");
  EXPECT_STREQ(gui.GetText("IDTDC_Load"), "tracks.png");

  gui.SetValue("IDTDC_Alpha", 35);
  DecalEvent("IDTDC_Alpha", kEventValueChanged);
  EXPECT_FLOAT_EQ(decals->decals[0].alpha, 0.35f);

  decals->decals[0].x = 3, decals->decals[0].angle = 45;
  DecalEvent("IDTDC_Copy", kEventLeftUp);
  ASSERT_EQ(decals->decals.size(), 2u);
  const Decal& copy = decals->decals[1];
  EXPECT_EQ(copy.x, 3);
  EXPECT_EQ(copy.angle, 45);
  EXPECT_EQ(copy.alpha, 1);  // a copy starts opaque
  EXPECT_STREQ(copy.texName, "tracks.png");
  EXPECT_EQ(decals->selectedDecal, 1);
  EXPECT_EQ(ListItems("IDTDC_TexList"), (std::vector<std::string>{"tracks.png", "tracks.png"}));

  gui.SetSelected("IDTDC_TexList", 0);
  DecalEvent("IDTDC_TexList", kEventSelectionChanged);
  EXPECT_EQ(gui.GetValue("IDTDC_Alpha"), 35);  // the selected decal's own
  DecalEvent("IDTDC_Del", kEventLeftUp);
  ASSERT_EQ(decals->decals.size(), 1u);
  EXPECT_FLOAT_EQ(decals->decals[0].alpha, 1);
  EXPECT_EQ(decals->selectedDecal, -1);
  EXPECT_FALSE(gizmo.enabled);
  // Without a selection Delete, Copy and Load do nothing.
  const size_t questions = asked.size();
  for (const char* button : {"IDTDC_Del", "IDTDC_Copy", "IDTDC_Load"}) DecalEvent(button, kEventLeftUp);
  EXPECT_EQ(decals->decals.size(), 1u);
  EXPECT_EQ(asked.size(), questions);
}

TEST_F(DecalsPanel, TheGizmoMovesTurnsAndSizesTheSelectedDecal) {
  decals->AddDecal(2, -3, 4, 4, 0, 1, "a.png");
  decals->selectedDecal = 0;
  decals->PlaceManipulator();
  EXPECT_TRUE(gizmo.enabled);
  EXPECT_FLOAT_EQ(gizmo.position[0], 2);
  EXPECT_FLOAT_EQ(gizmo.position[1], 0.5f);  // half a unit over the flat ground
  EXPECT_FLOAT_EQ(gizmo.position[2], -3);
  EXPECT_FLOAT_EQ(gizmo.scale[0], 4);

  // Turns read back into 0..360 from the gizmo's x axis.
  for (float angle : {0.f, 30.f, 90.f, 135.f, 200.f, 300.f}) {
    gizmo.rotation = MatrixRotationY(-angle / 57.29578f);
    decals->ApplyManipulator();
    EXPECT_NEAR(decals->decals[0].angle, angle, 0.01f) << angle;
    // Placing again gives the gizmo the same turn.
    decals->PlaceManipulator();
    EXPECT_NEAR(gizmo.rotation.m[0][2], std::sin(angle / 57.29578f), 1e-5f) << angle;
  }
  // Dragged past the terrain's edge: the centre stays on the border.
  gizmo.position[0] = 500, gizmo.position[2] = -75;
  gizmo.scale[0] = gizmo.scale[1] = gizmo.scale[2] = 2.5f;
  decals->ApplyManipulator();
  EXPECT_FLOAT_EQ(decals->decals[0].x, 60);
  EXPECT_FLOAT_EQ(decals->decals[0].z, -60);
  EXPECT_FLOAT_EQ(decals->decals[0].dx, 2.5f);
  EXPECT_FLOAT_EQ(decals->decals[0].dz, 2.5f);
  // Not selected: the gizmo is not the modifier's.
  decals->SetSelected(false);
  gizmo.position[0] = 0;
  decals->ApplyManipulator();
  EXPECT_FLOAT_EQ(decals->decals[0].x, 60);
}

TEST_F(DecalsPanel, AClickOnADecalsCentreSelectsIt) {
  decals->AddDecal(0, 0, 4, 4, 0, 1, "a.png");
  decals->AddDecal(15, 0, 4, 4, 0, 1, "b.png");
  decals->ShowPanel(true);
  struct Case {
    float x, y;
    int buttons;
    int selected;
  };
  const Case cases[] = {
      {0.5f, 0.5f, 0, -1},       // no button: nothing happens
      {0.5f, 0.5f, kLeft, 0},    // the first decal's middle
      {0.2f, 0.5f, kLeft, -1},   // off both
  };
  for (const Case& c : cases) {
    decals->selectedDecal = -1;
    decals->HandleMouse(c.x, c.y, 0, 0, 0, 0, c.buttons);
    EXPECT_EQ(decals->selectedDecal, c.selected) << c.x << "," << c.y;
  }
  decals->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, kLeft);
  EXPECT_EQ(gui.GetSelected("IDTDC_TexList"), 0);
  EXPECT_TRUE(gizmo.enabled);
  // The second decal, 15 units along +x: left of the middle, looking down with +z up the screen.
  bool found = false;
  for (float x = 0.05f; x < 0.95f && !found; x += 0.01f) {
    decals->HandleMouse(x, 0.5f, 0, 0, 0, 0, kLeft);
    found = decals->selectedDecal == 1;
  }
  EXPECT_TRUE(found);
  // A gizmo being dragged keeps the selection.
  gizmo.dragging = true;
  decals->HandleMouse(0.5f, 0.5f, 0, 0, 0, 0, kLeft);
  EXPECT_EQ(decals->selectedDecal, 1);
}

TEST_F(DecalsPanel, ModifiersWithNothingToPlaceHideTheGizmo) {
  for (const char* type : {"GlobalShadow", "TerraHide", "Grass"}) {
    GfxModifier* gfx = scene.Registry().CreateGfx(type);
    gfx->Attach(*terrain);
    terrain->modifiers.push_back(gfx);
    gfx->SetManipulator(&gizmo);
    gizmo.enabled = true;
    gfx->ShowPanel(true);
    gfx->PlaceManipulator();
    EXPECT_FALSE(gizmo.enabled) << type;
  }
}

// [SECTION] Undo

class TerrainUndo : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    GuiDescriptionResult loaded = LoadRolloutCollectorFile(
        gui, GuiDataPath(KETRA_EDITOR_DATA_DIR, "Data\\Editor\\Node GUI\\Terra_GUI.txt"), "IDNE_NodeED");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    services.services.panels = &controls;
    RenderDevice& device = services.device;
    device.SetViewport(0, 0, 800, 600);
    device.SetPerspective(60, 0.1f, 500);
    device.LookAt({0, 50, 0}, {0, 0, 0}, {0, 0, 1});
  }
  void TearDown() override { services.services.panels = nullptr; }
  Terrain* Selected() { return static_cast<Terrain*>(editor->SelectedNode()); }
  float Top() {
    float top = 0;
    for (const TerrainCell& cell : Selected()->cells) top = std::max(top, cell.height);
    return top;
  }
  // One mouse event of the view at the middle, the left button as given.
  void ViewMouse(bool left) {
    InputState input;
    input.pointerX = 0.35f;  // off the gizmo at the terrain's middle
    input.pointerY = 0.6f;
    input.buttons[0] = left;
    editor->HandleEditorMouse(input, 0, 0);
  }

  GuiPanelControls controls{gui};
};

TEST_F(TerrainUndo, PanelEditsAndStrokesAreUndoneOneAtATime) {
  ASSERT_NE(Create("Terrain"), nullptr);
  GiveBrushes(*Selected());
  gui.SetValue("IDTR_FGR", 10);
  Fire("IDTR_FGR", kEventValueChanged);
  gui.SetText("IDTR_fgDist", "77");
  Fire("IDTR_fgDist", kEventEnter);
  EXPECT_FLOAT_EQ(Selected()->fogDistance, 77);

  Click("IDTR_Up");
  ASSERT_EQ(Selected()->toolMode, 0);
  ViewMouse(false);
  ViewMouse(true);
  Selected()->Update(1, 0);
  ViewMouse(false);  // the stroke's end is one step
  EXPECT_FLOAT_EQ(Top(), 1.25f);
  const std::string raised = Text();

  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Top(), 0);
  EXPECT_FLOAT_EQ(Selected()->fogDistance, 77);
  ASSERT_TRUE(editor->Undo());
  EXPECT_FLOAT_EQ(Selected()->fogDistance, 300);
  ASSERT_TRUE(editor->Redo());
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Text(), raised);
}

}  // namespace
