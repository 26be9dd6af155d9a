// The type panels' file and colour buttons through the editor, the dialogs
// answered by a fake: the model's model, graph and material files, the
// messages' pictures and the terrain's fog colour picker. Each change is one
// undo step that gives back the scene's text; a cancelled dialog changes
// nothing and records nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_panel_dialogs.h"
#include "gui/dialogs.h"
#include "nodes/billboards/billboards.h"
#include "nodes/billboards/ptl_flare.h"
#include "nodes/model/model.h"
#include "nodes/overlay/messages.h"
#include "nodes/terrain/decals.h"
#include "nodes/terrain/grass.h"
#include "nodes/terrain/terrain.h"
#include "nodes/water/sky_box.h"
#include "panels_fixture.h"
#include "platform/file_io.h"
#include "render/effect_cache.h"

namespace {

class DialogButtons : public TypePanelsTest {
 protected:
  void SetUp() override {
    TypePanelsTest::SetUp();
    controls.SetDialogs(dialogs);
    // An adapter with vertex shaders: models keep the templates they name.
    DisplayFacts facts;
    facts.description = "test";
    facts.modes = {{1024, 768, 32}};
    services.device.EnumerateAdapters({facts});
    for (const char* name : {"Single", "Phong"}) {
      std::vector<uint8_t> text;
      ASSERT_TRUE(ReadWholeFile(std::string(KETRA_DATA_DIR "/Data/Shaders/EMD/") + name + ".emt", text, nullptr));
      services.services.effects.Templates().Load(reinterpret_cast<const char*>(text.data()), text.size(),
                                                 std::string(name) + ".emt", "Data\\Shaders\\EMD\\", false);
    }
  }
  // The frame as the shell runs it: the widgets' update (the event raised
  // in it), the keys' update (the open dialog polled), then the panels.
  void Frame(const char* control = nullptr, int code = 0) {
    InputState none;
    gui.Update(none, true, timeMs += 40);
    if (control != nullptr) {
      Widget* w = gui.FindWidget(control);
      ASSERT_NE(w, nullptr) << control;
      gui.Notify(w, code);
    }
    gui.UpdateKeys(none);
    editor->HandlePanelEvents();
  }
  std::string Text() { return scene.SaveSceneToText(); }
  // Undo gives back before, redo after.
  void ExpectOneStep(const std::string& before, const std::string& after) {
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(Text(), before);
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(Text(), after);
  }

  FakePanelDialogs dialogs;
};

const std::string kEmdFolder = KETRA_TEST_DATA "/emd/";

TEST_F(DialogButtons, TheModelFileIsChosenLoadedAndUndone) {
  auto* model = static_cast<Model*>(Make("Model", "<UseSubMaterial val=\"1\"/>"));
  ASSERT_NE(model, nullptr);
  const std::string before = Text();
  const int states = editor->History().StateCount();

  // Cancelled, and a file that does not load: nothing changes, no step.
  for (const char* answer : {"", "missing.emd"}) {
    dialogs.answer = answer, dialogs.answerFolder = kEmdFolder;
    Frame("ID_EMD_EMDLoad", kEventLeftUp);
    EXPECT_EQ(Text(), before) << answer;
    EXPECT_EQ(editor->History().StateCount(), states) << answer;
  }
  EXPECT_EQ(dialogs.requests[0], "open|\\Data\\|Select Model|*.emd|emd");

  dialogs.answer = "cube_0305.emd";
  Frame("ID_EMD_EMDLoad", kEventLeftUp);
  EXPECT_STREQ(model->fileName, "cube_0305.emd");
  EXPECT_EQ(std::string(model->path), kEmdFolder);
  ASSERT_TRUE(services.services.meshes.Loaded(model->Mesh()));
  // With sub-materials, one per material of the new mesh.
  const int materials = services.services.meshes.Mesh(model->Mesh())->GetMaterialCount();
  EXPECT_GT(materials, 1);
  EXPECT_EQ(int(model->subMaterials.size()), materials);
  EXPECT_EQ(gui.GetItemCount("ID_EMD_MT"), materials);
  EXPECT_STREQ(gui.GetText("ID_EMD_EMD"), "cube_0305.emd");
  EXPECT_EQ(editor->History().StateCount(), states + 1);
  ExpectOneStep(before, Text());
}

TEST_F(DialogButtons, TheAnimationGraphIsChosenAndDeleted) {
  auto* model = static_cast<Model*>(
      Make("Model", ("<FileName val=\"cube_0305.emd\"/><Path val=\"" + kEmdFolder + "\"/>").c_str()));
  ASSERT_NE(model, nullptr);
  const std::string before = Text();
  dialogs.answer = "walk.eap", dialogs.answerFolder = "Data/Models/";
  Frame("ID_EMD_ESALoad", kEventLeftUp);
  EXPECT_EQ(dialogs.requests.back(), "open||Select Model|*.eap|");
  EXPECT_STREQ(model->animGraphName, "walk.eap");
  EXPECT_STREQ(model->animGraphPath, "Data/Models/");
  EXPECT_NE(model->Controller(), nullptr);
  EXPECT_STREQ(gui.GetText("ID_EMD_ESA"), "walk.eap");
  const std::string loaded = Text();
  ExpectOneStep(before, loaded);

  model = static_cast<Model*>(editor->SelectedNode());
  Frame("ID_EMD_ESADel", kEventLeftUp);
  EXPECT_STREQ(model->animGraphName, "");
  EXPECT_EQ(model->Controller(), nullptr);
  ExpectOneStep(loaded, Text());
}

TEST_F(DialogButtons, SaveMaterialWritesATemplateOrRefusesAShippedName) {
  auto* model = static_cast<Model*>(Make("Model"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(model->ChooseTemplate("Phong"));
  editor->CommitEdit();
  ASSERT_STREQ(model->subMaterials[0].technique, "Phong");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ketra_save_material_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  dialogs.answerFolder = folder.string() + "/";
  MaterialTemplateList& templates = services.services.effects.Templates();
  const size_t shipped = templates.Count();

  // A shipped template's name (any letter case), and a cancel: refused, nothing written.
  const std::string before = Text();
  for (const char* answer : {"phong.mtl", ""}) {
    dialogs.answer = answer;
    Frame("ID_EMD_SaveMtl", kEventLeftUp);
    EXPECT_EQ(Text(), before) << answer;
    EXPECT_EQ(templates.Count(), shipped) << answer;
  }
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Erorroe|Can't use this name"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(dialogs.requests[0], "save|\\Data\\Shaders\\EMD\\|Save material to file|*.mtl|mtl");

  dialogs.answer = "shiny.mtl";
  Frame("ID_EMD_SaveMtl", kEventLeftUp);
  ASSERT_EQ(templates.Count(), shipped + 1);
  const MaterialTemplate* saved = templates.Find("shiny");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->savedMaterial, 1);
  EXPECT_STREQ(saved->technique, "Phong");  // the effect stays the same
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadWholeFile((folder / "shiny.mtl").string(), file, nullptr));
  EXPECT_EQ(std::string(file.begin(), file.end()).rfind("[material]\ntechnique = Phong\n", 0), 0u);
  // The sub-material names the saved template, which the combo shows chosen.
  model = static_cast<Model*>(editor->SelectedNode());
  EXPECT_STREQ(model->subMaterials[0].technique, "shiny");
  const int chosen = gui.GetSelected("ID_EMD_Th");
  ASSERT_GE(chosen, 0);
  EXPECT_STREQ(gui.GetItem("ID_EMD_Th", chosen), "shiny");
  ExpectOneStep(before, Text());
  // Saved again under the same name: overwritten, no second template.
  Frame("ID_EMD_SaveMtl", kEventLeftUp);
  EXPECT_EQ(templates.Count(), shipped + 1);
  std::filesystem::remove_all(folder);
}

TEST_F(DialogButtons, AMessagesPictureIsChosenForTheSelectedRecord) {
  auto* node = static_cast<Messages*>(Make("Messages",
                                           "<message><x val=\"10\"/><y val=\"20\"/><w val=\"30\"/><h val=\"40\"/>"
                                           "<txt_name val=\"a.png\"/><txt_path val=\"Data/\"/></message>"));
  ASSERT_NE(node, nullptr);
  dialogs.answer = "b.png", dialogs.answerFolder = "Data/Pictures/";
  // No record selected: the dialog is not even opened.
  Frame("IDMSG_Tx", kEventLeftUp);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_STREQ(node->messages[0].txt_name, "a.png");

  gui.SetSelected("IDMSG_MList", 0);
  Frame("IDMSG_MList", kEventSelectionChanged);
  const std::string before = Text();
  Frame("IDMSG_Tx", kEventLeftUp);
  EXPECT_EQ(dialogs.requests.back(), "open|\\Data\\|Open File|*.*|");
  node = static_cast<Messages*>(editor->SelectedNode());
  EXPECT_STREQ(node->messages[0].txt_name, "b.png");
  EXPECT_STREQ(node->messages[0].txt_path, "Data/Pictures/");
  EXPECT_FLOAT_EQ(node->messages[0].x, 10);  // the rest of the record stays
  ExpectOneStep(before, Text());

  // A name the record cannot hold whole is refused.
  dialogs.answer = std::string(300, 'n') + ".png";
  Frame("IDMSG_Tx", kEventLeftUp);
  node = static_cast<Messages*>(editor->SelectedNode());
  EXPECT_STREQ(node->messages[0].txt_name, "b.png");
}

// Each picture control shows the texture its panel's file button loaded:
// the control's image is the node's own reference to it.
TEST_F(DialogButtons, PictureControlsShowTheChosenTexture) {
  struct Case {
    const char* node;      // the node type made and selected
    const char* modifier;  // a modifier added to it, or null
    std::vector<const char*> before;  // buttons pressed first, no dialog answered
    const char* button;
    const char* picture;
    const char* file;
    // The node's (or modifier's) reference to the loaded texture.
    TextureRef (*texture)(SceneNode& node, GfxModifier* gfx);
  };
  const Case cases[] = {
      {"BillBoards", nullptr, {}, "IDBBS_Load", "IDBBS_Tex", "lamp.png",
       [](SceneNode& n, GfxModifier*) { return static_cast<BillBoards&>(n).texture; }},
      {"SkyBox", nullptr, {}, "IDSB_Load", "IDSB_Tex", "up.jpg",
       [](SceneNode& n, GfxModifier*) { return static_cast<SkyBox&>(n).sides[static_cast<SkyBox&>(n).currentSide]; }},
      {"PointLight", "PtL Flare", {}, "IDPLF_Load", "IDPLF_Tex", "glow.png",
       [](SceneNode&, GfxModifier* g) { return static_cast<PtLFlare*>(g)->texture; }},
      {"Terrain", nullptr, {}, "IDTR_Add", "IDTR_Tex", "rock.jpg",
       [](SceneNode& n, GfxModifier*) {
         Terrain& t = static_cast<Terrain&>(n);
         return t.textures[size_t(t.selectedTexture)].texture;
       }},
      {"Terrain", "Grass", {}, "IDTG_Add", "IDTG_Tex", "blades.png",
       [](SceneNode&, GfxModifier* g) {
         Grass* grass = static_cast<Grass*>(g);
         return grass->layers[size_t(grass->selectedLayer)].texture;
       }},
      {"Terrain", "Decals", {"IDTDC_Add"}, "IDTDC_Load", "IDTDC_Tex", "tracks.png",
       [](SceneNode&, GfxModifier* g) {
         Decals* decals = static_cast<Decals*>(g);
         return decals->decals[size_t(decals->selectedDecal)].texture;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SceneNode* node = editor->CreateNodeFromType(c.node);
    ASSERT_NE(node, nullptr);
    GfxModifier* gfx = c.modifier != nullptr ? editor->AddModifier(c.modifier) : nullptr;
    if (c.modifier != nullptr) {
      ASSERT_NE(gfx, nullptr);
    }
    dialogs.answer = "";
    for (const char* press : c.before) Frame(press, kEventLeftUp);
    dialogs.answer = c.file, dialogs.answerFolder = "";
    Frame(c.button, kEventLeftUp);
    node = editor->SelectedNode();
    gfx = c.modifier != nullptr ? node->modifiers.back() : nullptr;
    const TextureRef texture = c.texture(*node, gfx);
    EXPECT_STREQ(texture.name, c.file);
    EXPECT_GE(texture.index, 0);
    const TextureRef shown = gui.GetImage(c.picture);
    EXPECT_EQ(shown.index, texture.index);
    EXPECT_STREQ(shown.name, c.file);
  }
}

// The shown sub-material's parameters in the rollout under the model panel:
// one row per template parameter, edited with Enter or the colour picker,
// each edit one undo step.
TEST_F(DialogButtons, TheMaterialRolloutEditsTheShownSubMaterial) {
  auto* model = static_cast<Model*>(Make("Model"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(model->ChooseTemplate("Phong"));
  editor->CommitEdit();
  model->RefreshPanel();
  const char* rollout = "rolloutmtl_Phong";
  ASSERT_NE(gui.FindWidget(rollout), nullptr);
  EXPECT_TRUE(gui.IsVisible(rollout));
  EXPECT_STREQ(gui.GetText(rollout), "Material properties");
  EXPECT_FLOAT_EQ(gui.GetHeight(rollout), 5 * 24);  // four parameters and a row
  // The Phong template: Color, ambient_pow, specular_pow, specular_k.
  struct Row {
    int param;
    const char* label;
    const char* shown;  // an edit box's text, "" for a swatch
  };
  for (const Row& r : {Row{0, "Color", ""}, Row{1, "ambient_pow", "0.2000"}, Row{3, "specular_k", "32.0000"}}) {
    SCOPED_TRACE(r.label);
    char label[128], value[128];
    std::snprintf(label, sizeof label, "rollout_widgetmtl_%s%i", rollout, 2 * r.param);
    std::snprintf(value, sizeof value, "rolloutmtl_widget_%s%i", rollout, 2 * r.param + 1);
    EXPECT_STREQ(gui.GetText(label), r.label);
    ASSERT_NE(gui.FindWidget(value), nullptr);
    if (r.shown[0] != '\0') {
      EXPECT_STREQ(gui.GetText(value), r.shown);
    }
  }
  // The Single template's rollout stays hidden (or unbuilt) while Phong's shows.
  EXPECT_FALSE(gui.IsVisible("rolloutmtl_Single"));

  // Enter in a box: the value reaches the material; text that is no number gives 0.
  struct Edit {
    const char* typed;
    float value;
    const char* shown;
  };
  const char* box = "rolloutmtl_widget_rolloutmtl_Phong3";  // ambient_pow
  for (const Edit& e : {Edit{"0.75", 0.75f, "0.7500"}, Edit{"dim", 0, "0.0000"}}) {
    SCOPED_TRACE(e.typed);
    const std::string before = Text();
    gui.SetText(box, e.typed);
    Frame(box, kEventEnter);
    model = static_cast<Model*>(editor->SelectedNode());
    float ambient = -1;
    ASSERT_TRUE(model->subMaterials[0].material->GetFloat("ambient_pow", ambient));
    EXPECT_FLOAT_EQ(ambient, e.value);
    EXPECT_STREQ(gui.GetText(box), e.shown);
    ExpectOneStep(before, Text());
  }

  // A double click on the colour swatch: the picker edits the colour; Ok ends one step.
  const std::string before = Text();
  const int states = editor->History().StateCount();
  const char* swatch = "rolloutmtl_widget_rolloutmtl_Phong1";
  Frame(swatch, kEventDoubleClick);
  ASSERT_EQ(gui.ModalState(), 1);
  auto* picker = static_cast<ColorPickerWindow*>(gui.FindWidget("IDD_ColorPicker"));
  picker->R = 0.5f, picker->G = 0.25f, picker->B = 0;
  Frame("IDD_CPKR_PALLETE", kEventLeftUp);
  EXPECT_EQ(editor->History().StateCount(), states);
  float shown[4];
  gui.GetColor(swatch, shown[0], shown[1], shown[2], shown[3]);
  EXPECT_FLOAT_EQ(shown[1], 0.25f);
  Frame("IDD_CPKR_OK", kEventLeftUp);
  model = static_cast<Model*>(editor->SelectedNode());
  float r = 0, g = 0, b = 0, a = 0;
  ASSERT_TRUE(model->subMaterials[0].material->GetColor("Color", r, g, b, a));
  EXPECT_FLOAT_EQ(r, 0.5f);
  EXPECT_FLOAT_EQ(b, 0);
  EXPECT_EQ(editor->History().StateCount(), states + 1);
  ExpectOneStep(before, Text());

  // Another template chosen: its rollout shows, Phong's hides.
  gui.SetSelected("ID_EMD_Th", 0);
  ASSERT_STREQ(gui.GetItem("ID_EMD_Th", 0), "Single");
  Frame("ID_EMD_Th", kEventDropDownChosen);
  EXPECT_TRUE(gui.IsVisible("rolloutmtl_Single"));
  EXPECT_FALSE(gui.IsVisible(rollout));
}

class FogPicker : public DialogButtons {
 protected:
  Terrain* Selected() { return static_cast<Terrain*>(editor->SelectedNode()); }
  ColorPickerWindow* Picker() { return static_cast<ColorPickerWindow*>(gui.FindWidget("IDD_ColorPicker")); }
};

TEST_F(FogPicker, ADoubleClickOnTheSwatchOpensThePickerAndItsSessionIsOneStep) {
  ASSERT_NE(Make("Terrain", "<fgR1 val=\"0.25\"/><fgG1 val=\"0.5\"/><fgB1 val=\"1\"/>"), nullptr);
  const std::string before = Text();
  const int states = editor->History().StateCount();
  Frame("IDTR_FGCLR", kEventDoubleClick);
  ASSERT_EQ(gui.ModalState(), 1);
  ASSERT_NE(Picker(), nullptr);
  EXPECT_FLOAT_EQ(Picker()->G, 0.5f);  // opened on the fog colour

  // Two drags in the picker: the colour, the sliders and the swatch follow
  // every frame, and no step is recorded while the picker is open.
  struct Drag {
    float r, g, b;
    int sliders[3];
  };
  for (const Drag& d : {Drag{1, 0, 0, {100, 0, 0}}, Drag{0.2f, 0.4f, 0.6f, {20, 40, 60}}}) {
    Picker()->R = d.r, Picker()->G = d.g, Picker()->B = d.b;
    Frame("IDD_CPKR_PALLETE", kEventLeftUp);
    EXPECT_FLOAT_EQ(Selected()->fogColour[0], d.r);
    EXPECT_FLOAT_EQ(Selected()->fogColour[2], d.b);
    EXPECT_EQ(gui.GetValue("IDTR_FGR"), d.sliders[0]);
    EXPECT_EQ(gui.GetValue("IDTR_FGG"), d.sliders[1]);
    EXPECT_EQ(gui.GetValue("IDTR_FGB"), d.sliders[2]);
    float swatch[4];
    gui.GetColor("IDTR_FGCLR", swatch[0], swatch[1], swatch[2], swatch[3]);
    EXPECT_FLOAT_EQ(swatch[1], d.g);
    EXPECT_EQ(editor->History().StateCount(), states);
  }
  Frame("IDD_CPKR_OK", kEventLeftUp);
  EXPECT_EQ(gui.ModalState(), 0);
  EXPECT_FLOAT_EQ(Selected()->fogColour[1], 0.4f);
  EXPECT_EQ(editor->History().StateCount(), states + 1);
  ExpectOneStep(before, Text());

  // Cancel puts the colour back and records nothing.
  const std::string kept = Text();
  Frame("IDTR_FGCLR", kEventDoubleClick);
  Picker()->R = 0.9f;
  Frame();
  EXPECT_FLOAT_EQ(Selected()->fogColour[0], 0.9f);
  Frame("IDD_CPKR_CANCEL", kEventLeftUp);
  EXPECT_EQ(gui.ModalState(), 0);
  EXPECT_FLOAT_EQ(Selected()->fogColour[0], 0.2f);
  EXPECT_EQ(gui.GetValue("IDTR_FGR"), 20);
  EXPECT_EQ(Text(), kept);
  EXPECT_EQ(editor->History().StateCount(), states + 1);
}

}  // namespace
