// The editor's own GUI description files as the build stages them: every
// file loads without a fault or a skipped word, holds the controls the
// editor's code addresses by name (with the kinds it treats them as), every
// control name is used once, controls lie inside their parents, every node
// and modifier type has its file with its dialog, and the property rows of
// every type with a PropertySet show and take its values.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "gui/property_rollouts.h"
#include "gui_driver.h"
#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {
// Root folder of the staged editor data, fixed at build time. GuiDataPath joins it with the
// backslashed data names used below.
const std::string kRoot = KETRA_EDITOR_DATA_DIR;

// One control a dialog's code addresses: its widget name, and the kind that Widget::TypeName must
// return for it, compared as a string.
struct Control {
  const char* name;
  const char* kind;  // the widget kind's type name
};

// The window files and the controls each must hold.
struct WindowFile {
  // Data name of the description file, with backslashes, resolved under kRoot by GuiDataPath.
  const char* file;
  // Name of the top-level widget the file builds; ExpectControls searches for controls only inside
  // it.
  const char* dialog;
  // Every control the dialog must hold, each with its kind.
  std::vector<Control> controls;
};

// Built once and returned by reference. Callers that want to add to the list copy it first.
const std::vector<WindowFile>& WindowFiles() {
  static const std::vector<WindowFile> files = {
      {"Data\\Editor\\ControlPanel.txt", "IDD_ControlPanel",
       {{"IDCP_TypePanel", "TabSheetCntrl"}, {"IDCP_CopyNode", "Button"},   {"IDCP_DelNode", "Button"},
        {"IDCP_Move", "Button"},             {"IDCP_Rotate", "Button"},     {"IDCP_Scale", "Button"},
        {"IDCP_HidePanel", "Button"},        {"IDCP_Additional", "Button"}, {"IDCP_New", "Button"},
        {"IDCP_Load", "Button"},             {"IDCP_Save", "Button"},       {"IDCP_SaveAs", "Button"},
        {"IDCP_NodeList", "Button"},         {"IDCP_Start", "Button"},      {"IDCP_Export", "Button"},
        {"IDCP_ExportData", "Button"},       {"IDCP_Quit", "Button"}}},
      {"Data\\Editor\\NodeEditor.txt", "IDD_NODEED",
       {{"IDNE_Panel", "Panel"},          {"IDNE_RCL", "Panel"},           {"IDNE_NodeED", "Panel"},
        {"IDNE_NLIST", "TreeList"},       {"IDNE_NAME", "EditBox"},        {"IDNE_Active", "CheckBox"},
        {"IDNE_Show", "CheckBox"},        {"IDNE_GFXSel", "ComboBox"},     {"IDNE_GFXLIST", "ListBox"},
        {"IDNE_GFXDel", "Button"},        {"IDNE_NewFolder", "Button"},    {"IDNE_RenameFolder", "Button"},
        {"IDNE_DeleteFolder", "Button"}}},
  };
  return files;
}

// The three transform dialogs: prefix, dialog.
std::vector<WindowFile> TransformFiles() {
  // Built fresh on each call. Only the name strings are kept in the static vector below.
  std::vector<WindowFile> files;
  // Each row holds the file, the dialog, and the prefix that every control name in that dialog
  // begins with.
  const char* table[3][3] = {{"Data\\Editor\\NodeMove.txt", "IDD_NODEMOVE", "IDNDM_"},
                             {"Data\\Editor\\NodeRotate.txt", "IDD_NODEROTATE", "IDNDR_"},
                             {"Data\\Editor\\NodeScale.txt", "IDD_NODESCALE", "IDNDS_"}};
  // The Control entries keep raw pointers into these strings. The reserve stops pushes from moving
  // earlier strings while the total stays within 64. Each call adds 24 strings (3 dialogs × 8
  // roles).
  static std::vector<std::string> names;  // keeps the c_str()s alive
  names.reserve(64);
  for (auto& row : table) {
    WindowFile file{row[0], row[1], {}};
    // Example: row "IDNDM_" with role "Ok" gives "IDNDM_Ok", a Button. Role "pX" gives "IDNDM_pX",
    // an EditBox. The test looks only at the first letter and is case-sensitive, so the lower-case
    // "oX" roles stay EditBoxes.
    for (const char* role : {"pX", "pY", "pZ", "oX", "oY", "oZ", "Ok", "Cancel"}) {
      names.push_back(std::string(row[2]) + role);
      file.controls.push_back({names.back().c_str(), role[0] == 'O' || role[0] == 'C' ? "Button" : "EditBox"});
    }
    // The copy carries the pointers into `names`, so the strings must outlive the returned vector.
    // They do, because `names` is static.
    files.push_back(file);
  }
  return files;
}

// The controls each type dialog's code addresses.
const std::map<std::string, std::vector<Control>>& TypeControls() {
  // Keyed by dialog name. The second test looks each type's dialog up in a copy of this map, so a
  // dialog that no type registers leaves `checked` smaller than `expected`.
  static const std::map<std::string, std::vector<Control>> controls = {
      {"IDD_EMD",
       {{"ID_EMD_EMD", "Static"},      {"ID_EMD_ESA", "Static"},     {"ID_EMD_EMDLoad", "Button"},
        {"ID_EMD_ESALoad", "Button"},  {"ID_EMD_ESADel", "Button"},  {"ID_EMD_ReloadTex", "Button"},
        {"ID_EMD_SaveMtl", "Button"},  {"ID_EMD_OrgSize", "Button"}, {"ID_EMD_ResetRot", "Button"},
        {"ID_EMD_OrgPos", "Button"},   {"IDEMD_AlphaRef", "Slider"}, {"ID_EMD_Th", "ComboBox"},
        {"ID_EMD_MT", "ComboBox"},     {"ID_EMD_DL", "ComboBox"},    {"IDEMD_USESUBM", "CheckBox"}}},
      {"IDD_BillBoards",
       {{"IDBBS_Tex", "Static"},     {"IDBBS_Load", "Button"},   {"IDBBS_Sz", "EditBox"},
        {"IDBBS_Power", "EditBox"},  {"IDBBS_UseAlpha", "Button"}, {"IDBBS_YLocked", "Button"},
        {"IDBBS_Apply", "Button"},   {"IDBBS_Add", "Button"},    {"IDBBS_Del", "Button"},
        {"IDBBS_Prev", "Button"},    {"IDBBS_Next", "Button"},   {"IDBBS_Alpha", "Slider"}}},
      {"IDD_PL_Flare", {{"IDPLF_Tex", "Static"}, {"IDPLF_Load", "Button"}, {"IDPLF_Size", "Slider"}}},
      {"IDD_SkyBox", {{"IDSB_Sides", "ComboBox"}, {"IDSB_Tex", "Static"}, {"IDSB_Load", "Button"}}},
      {"IDD_OceanProj",
       {{"IDD_OcPrjTex", "Button"}, {"IDD_OcPrjTex2", "Button"}, {"IDD_OcPrjU2", "Button"},
        {"IDD_OcPrjTile", "EditBox"}}},
      {"IDD_Terra",
       {{"IDTR_TexList", "ListBox"}, {"IDTR_Tex", "Static"},      {"IDTR_Add", "Button"},
        {"IDTR_Load", "Button"},     {"IDTR_Del", "Button"},      {"IDTR_BrushSz", "ComboBox"},
        {"IDTR_Up", "Button"},       {"IDTR_Dn", "Button"},       {"IDTR_Paint", "Button"},
        {"IDNE_ClX", "EditBox"},     {"IDNE_ClZ", "EditBox"},     {"IDNE_SzX", "EditBox"},
        {"IDNE_SzZ", "EditBox"},     {"IDTR_ReBuild", "Button"},  {"IDTR_FGR", "Slider"},
        {"IDTR_FGG", "Slider"},      {"IDTR_FGB", "Slider"},      {"IDTR_FGCLR", "Static"},
        {"IDTR_fgEnable", "CheckBox"}, {"IDTR_fgDist", "EditBox"}}},
      {"IDD_TerraDecals",
       {{"IDTDC_TexList", "ListBox"}, {"IDTDC_Tex", "Static"}, {"IDTDC_Load", "Button"},
        {"IDTDC_ED", "Button"},       {"IDTDC_Alpha", "Slider"}, {"IDTDC_Add", "Button"},
        {"IDTDC_Del", "Button"},      {"IDTDC_Copy", "Button"}}},
      {"IDD_TerraGrass",
       {{"IDTG_Brush", "Slider"},     {"IDTG_TexList", "ListBox"}, {"IDTG_Tex", "Static"},
        {"IDTG_Load", "Button"},      {"IDTG_MinHgt", "EditBox"}, {"IDTG_MaxHgt", "EditBox"},
        {"IDTG_MinWd", "EditBox"},    {"IDTG_MaxWd", "EditBox"},  {"IDTG_ED", "Button"},
        {"IDTG_Add", "Button"},       {"IDTG_Del", "Button"}}},
      {"IDD_CameraTrack",
       {{"IDCT_Add", "Button"},        {"IDCT_Del", "Button"},         {"IDCT_Loop", "Button"},
        {"IDCT_UseTPt", "Button"},     {"IDCT_AutoTangent", "Button"}, {"IDCT_UseRotation", "Button"},
        {"IDCT_Apply2All", "Button"},  {"IDCT_Tst", "Button"},         {"IDCT_ESP", "EditBox"},
        {"IDCT_EFZ", "EditBox"},       {"IDCT_ERSP", "EditBox"},       {"IDCT_EFOV", "EditBox"},
        {"IDCT_ESTRG", "EditBox"},     {"IDCT_EETRG", "EditBox"}}},
      {"IDD_Track",
       {{"IDTRK_Add", "Button"}, {"IDTRK_Del", "Button"}, {"IDTRK_Loop", "Button"},
        {"IDTRK_AutoTangent", "Button"}, {"IDTRK_UseRotation", "Button"}, {"IDTRK_ESP", "EditBox"}}},
      {"IDD_Triger",
       {{"IDTRG_Delay", "EditBox"}, {"IDTRG_RND", "CheckBox"}, {"IDTRG_CList", "ListBox"},
        {"IDTRG_Node", "EditBox"},  {"IDTRG_Cmd", "EditBox"},  {"IDTRG_P1", "EditBox"},
        {"IDTRG_P2", "EditBox"},    {"IDTRG_P3", "EditBox"},   {"IDTRG_P4", "EditBox"},
        {"IDTRG_P5", "EditBox"},    {"IDTRG_Add", "Button"},   {"IDTRG_Del", "Button"}}},
      {"IDD_DualTriger",
       {{"IDDTRG_SendBoth", "Button"}, {"IDDTRG_CList", "ListBox"}, {"IDDTRG_Node", "EditBox"},
        {"IDDTRG_Add", "Button"},      {"IDdTRG_Del", "Button"}}},
      {"IDD_GFXTrack",
       {{"IDGFTRName", "ComboBox"}, {"IDGFTRTrg", "EditBox"},  {"IDGFTR_CList", "ListBox"},
        {"IDGFTR_Node", "EditBox"}, {"IDGFTR_Add", "Button"},  {"IDGFTR_Del", "Button"},
        {"IDGFTR_Tst", "Button"},   {"IDGFTRRot", "Slider"}}},
      {"IDD_GFXAttach",
       {{"IDGFAttName", "ComboBox"}, {"IDGFAttLoc", "ComboBox"}, {"IDGFAttAttachSize", "Button"},
        {"IDGFAttResetOffset", "Button"}}},
      {"IDD_Messages",
       {{"IDMSG_MList", "ListBox"}, {"IDMSG_Add", "Button"}, {"IDMSG_Del", "Button"}, {"IDMSG_Tx", "Button"},
        {"IDMSG_X", "EditBox"},     {"IDMSG_Y", "EditBox"},  {"IDMSG_Wdth", "EditBox"}, {"IDMSG_Hgt", "EditBox"}}},
  };
  return controls;
}

// The two particle model emitter dialogs share one set of roles and differ only in prefix. For
// example, "IDPRMD_" gives "IDPRMD_MDName" as a ComboBox and "IDPRMD_GRAV_SL" as a Slider. The
// static store grows by 12 strings per call, under the same 64-string reserve rule as
// TransformFiles.
std::vector<Control> ModelEmitterControls(const std::string& prefix) {
  static std::vector<std::string> names;
  names.reserve(64);
  std::vector<Control> out;
  for (const char* role : {"MDName", "TMSP_SL", "SPNM_SL", "MINCONE_SL", "MAXCONE_SL", "ISZ_SL", "FSZ_SL", "MnSP_SL",
                           "MxSP_SL", "MnLf_SL", "MxLf_SL", "GRAV_SL"}) {
    names.push_back(prefix + role);
    out.push_back({names.back().c_str(), std::string(role) == "MDName" ? "ComboBox" : "Slider"});
  }
  return out;
}

// Looks the dialog up across the whole GUI, then each control only within that dialog's subtree. A
// control of the right name elsewhere therefore does not count. ASSERT_NE returns from this helper
// only, so the calling test goes on to the next dialog.
void ExpectControls(GuiManager& gui, const char* dialog, const std::vector<Control>& controls) {
  Widget* root = gui.FindWidget(dialog);
  ASSERT_NE(root, nullptr) << dialog;
  for (const Control& c : controls) {
    Widget* widget = root->FindWidget(c.name);
    ASSERT_NE(widget, nullptr) << dialog << " lacks " << c.name;
    EXPECT_STREQ(widget->TypeName(), c.kind) << c.name;
  }
}

// Widgets a kind makes for itself carry their owner's name (list and column
// scroll bars); they are not the file's.
bool OwnPart(const Widget* w) {
  // A child named exactly like its parent is treated as a part the parent's kind made for itself.
  // Such a child is left out of the name count and the bounds check. The root, which has no
  // parent, never matches.
  return w->GetParent() != nullptr && std::string(w->GetName()) == w->GetParent()->GetName();
}

// Walks the whole tree and counts each non-empty name. Unnamed widgets and own parts are skipped,
// so any count above 1 means two described controls share a name.
void CollectNames(const Widget* w, std::map<std::string, int>& names) {
  if (w->GetName()[0] != '\0' && !OwnPart(w)) ++names[w->GetName()];
  for (int i = 0; i < w->GetChildCount(); ++i) CollectNames(w->ChildAt(i), names);
}

// Every control lies inside its parent's client area, except what a kind
// places itself (tab sheets, a column's rollouts and scroll bars).
void ExpectInsideParents(const Widget* w) {
  // Recurses into every child. Only the bounds check is skipped when the parent's kind places its
  // children itself.
  for (int i = 0; i < w->GetChildCount(); ++i) {
    const Widget* c = w->ChildAt(i);
    // The kind tested is the parent's. A child of a RollOutCl, TabSheetCntrl or BaseWidget is
    // exempt, while its own children are checked against it.
    std::string kind = w->TypeName();
    bool placedByKind = OwnPart(c) || kind == "RollOutCl" || kind == "TabSheetCntrl" || kind == "BaseWidget";
    if (!placedByKind) {
      // The client area is the size minus the insets. Example: a parent 200 wide with insets 4 and
      // 4 gives 192, so a child at x 10 that is 185 wide ends at 195 and fails.
      float clientW = w->GetWidth() - w->InsetLeft() - w->InsetRight();
      float clientH = w->GetHeight() - w->InsetTop() - w->InsetBottom();
      EXPECT_GE(c->GetX(), 0) << c->GetName();
      EXPECT_GE(c->GetY(), 0) << c->GetName();
      EXPECT_LE(c->GetX() + c->GetWidth(), clientW) << c->GetName() << " in " << w->GetName();
      EXPECT_LE(c->GetY() + c->GetHeight(), clientH) << c->GetName() << " in " << w->GetName();
    }
    ExpectInsideParents(c);
  }
}

// Captions fit their controls in the skin's font: a cut caption leaves a
// control nobody can read.
void ExpectCaptionsFit(GuiManager& gui, const Widget* w) {
  // Only Buttons, CheckBoxes and Statics with a non-empty caption are measured. Every other kind
  // is just recursed through.
  std::string kind = w->TypeName();
  const char* text = w->GetText();
  if (text[0] != '\0' && (kind == "Button" || kind == "CheckBox" || kind == "Static")) {
    // The skin's text offsets: 2 for a Static, 8 for a Button; a CheckBox's
    // box is 14 wide with 4 before its caption.
    float margin = kind == "CheckBox" ? 20 : kind == "Static" ? 4 : w->IsCentered() ? 6 : 10;
    // Measured with the renderer's current text size, so the fit depends on the skin loaded in
    // SetUp.
    float needed = gui.Renderer().TextWidth(text, gui.Renderer().TextSize()) + margin;
    EXPECT_LE(needed, w->GetWidth()) << w->GetName() << " \"" << text << "\"";
  }
  for (int i = 0; i < w->GetChildCount(); ++i) ExpectCaptionsFit(gui, w->ChildAt(i));
}

// Each test gets a new manager with no device and no texture source. SetUp loads the editor's skin
// and fixes a 1024 × 768 viewport before any file is read.
class EditorGuiFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here stops the test before any file is loaded, because every check below depends
    // on the skin.
    ASSERT_TRUE(gui.Init(GuiDataPath(kRoot, "Data\\GUI\\skin.xml").c_str(), (kRoot + "/").c_str()));
    gui.Renderer().SetViewportSize(1024, 768);
  }
  // Turns a refusal and each warning into a test failure, but does not stop. Later files still
  // load, and the caller gets the result.
  GuiDescriptionResult LoadWindow(const char* file) {
    GuiDescriptionResult result = LoadWindowFile(gui, GuiDataPath(kRoot, file));
    EXPECT_TRUE(result.ok) << result.error;
    for (const std::string& warning : result.warnings) ADD_FAILURE() << warning;
    return result;
  }
  // Declared before `drive`, which is built from it. Members are constructed in declaration order,
  // so swapping the two lines would hand the driver a manager not yet constructed.
  GuiManager gui{nullptr, nullptr};
  GuiDriver drive{gui};
};

TEST_F(EditorGuiFiles, TheWindowFilesHoldTheirControlsInsideTheirWindows) {
  // A copy, because WindowFiles returns a const reference to its static list.
  std::vector<WindowFile> files = WindowFiles();
  for (const WindowFile& f : TransformFiles()) files.push_back(f);
  for (const WindowFile& f : files) {
    SCOPED_TRACE(f.file);
    LoadWindow(f.file);
    Widget* dialog = gui.FindWidget(f.dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->TypeName(), "Window");
    // A top-level window is a direct child of the manager itself.
    EXPECT_EQ(dialog->GetParent(), &gui);
    EXPECT_FALSE(dialog->IsVisible());  // the editor shows them
    ExpectControls(gui, f.dialog, f.controls);
    ExpectInsideParents(dialog);
    // Only the window's children are measured, not the window's own title caption.
    for (int i = 0; i < dialog->GetChildCount(); ++i) ExpectCaptionsFit(gui, dialog->ChildAt(i));
    // Every window fits the 1024 x 768 layout frame.
    EXPECT_LE(dialog->GetX() + dialog->GetWidth(), 1024) << f.dialog;
    EXPECT_LE(dialog->GetY() + dialog->GetHeight(), 768) << f.dialog;
  }
  // The mode buttons show which mode is on: they are toggles.
  for (const char* mode : {"IDCP_Move", "IDCP_Rotate", "IDCP_Scale"}) EXPECT_EQ(gui.GetStyle(mode), 2) << mode;
  // Type dialogs go under the node editor's "IDNE_NodeED", over "IDNE_RCL".
  EXPECT_EQ(gui.FindWidget("IDNE_NodeED")->GetParent(), gui.FindWidget("IDNE_RCL")->GetParent());
}

TEST_F(EditorGuiFiles, EveryTypeHasItsFileWithItsDialogAndControlsAndEveryNameIsUsedOnce) {
  // The window files go in first. "IDNE_NodeED", the parent every type file loads under, comes
  // from NodeEditor.txt, and the name count below must see every file at once.
  for (const WindowFile& f : WindowFiles()) LoadWindow(f.file);
  for (const WindowFile& f : TransformFiles()) LoadWindow(f.file);
  // A copy, so the two emitter entries can be added without touching the shared static map.
  std::map<std::string, std::vector<Control>> expected = TypeControls();
  expected["IDD_ParticaleModelEmmiter"] = ModelEmitterControls("IDPRMD_");
  expected["IDD_ParticaleModelBoxEmmiter"] = ModelEmitterControls("IDPRMDB_");

  const TypeRegistry& types = ProgramTypes();
  std::vector<std::pair<const char*, const char*>> files;  // GUI file, dialog
  for (int i = 0; i < types.NodeTypeCount(); ++i) files.push_back({types.NodeTypeAt(i)->GuiFile(), types.NodeTypeAt(i)->DialogName()});
  for (int i = 0; i < types.GfxTypeCount(); ++i) files.push_back({types.GfxTypeAt(i)->GuiFile(), types.GfxTypeAt(i)->DialogName()});
  // The registry must hold 40 node and modifier types in all. This is the same number the third
  // test expects LoadTypePanels to load.
  ASSERT_EQ(files.size(), 40u);
  std::set<std::string> checked;
  for (const auto& [file, dialog] : files) {
    SCOPED_TRACE(file);
    // Each type's file loads as a rollout collector under "IDNE_NodeED". If NodeEditor.txt had not
    // loaded, the entries would build nothing and the dialog lookup would fail.
    GuiDescriptionResult result = LoadRolloutCollectorFile(gui, GuiDataPath(kRoot, file), "IDNE_NodeED");
    ASSERT_TRUE(result.ok) << result.error;
    for (const std::string& warning : result.warnings) ADD_FAILURE() << warning;
    Widget* widget = gui.FindWidget(dialog);
    ASSERT_NE(widget, nullptr) << dialog;
    EXPECT_STREQ(widget->TypeName(), "RollOutCl");
    EXPECT_STREQ(widget->GetParent()->GetName(), "IDNE_NodeED");
    EXPECT_FALSE(widget->IsVisible());  // shown when a node of the type is selected
    ExpectInsideParents(widget);
    for (int i = 0; i < widget->GetChildCount(); ++i) ExpectCaptionsFit(gui, widget->ChildAt(i));
    // Only dialogs listed in `expected` get a control check. The rest are checked only for kind,
    // parent, visibility, bounds and captions.
    auto it = expected.find(dialog);
    if (it != expected.end()) {
      ExpectControls(gui, dialog, it->second);
      checked.insert(dialog);
    }
  }
  // `checked` is a set, so a dialog shared by two types counts once. Any listed dialog that no
  // type registers leaves the sizes unequal.
  EXPECT_EQ(checked.size(), expected.size());

  std::map<std::string, int> names;
  // Counted from the manager down after every window and type file has loaded, so a name reused in
  // two different files is caught too.
  CollectNames(&gui, names);
  for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name << " is used " << count << " times";
}

// The type panels as the editor loads them, and the rows of every type with
// a PropertySet bound to a fresh node of that type.
TEST_F(EditorGuiFiles, EveryPropertyRowShowsAndTakesItsNodesValue) {
  // Loaded first so that "IDNE_NodeED" exists for LoadTypePanels to put the type dialogs under.
  LoadWindow("Data\\Editor\\NodeEditor.txt");
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  TypePanelsResult panels = LoadTypePanels(gui, ProgramTypes(), kRoot);
  for (const std::string& problem : panels.problems) ADD_FAILURE() << problem;
  // Must match the 40 registry entries counted in the previous test.
  EXPECT_EQ(panels.filesLoaded, 40);
  EXPECT_GT(panels.rolloutsBuilt, 20);

  const TypeRegistry& types = ProgramTypes();
  int typesWithRows = 0;
  for (int t = 0; t < types.NodeTypeCount(); ++t) {
    const NodeTypeInfo* type = types.NodeTypeAt(t);
    // Only node types are walked here, and only those with a PropertySet.
    PropertySet* set = type->PropertySetOf();
    if (set == nullptr) continue;
    SCOPED_TRACE(type->TypeName());
    ++typesWithRows;
    // A fresh node has its type's starting values. The node goes into the scene before the set is
    // bound to it.
    SceneNode* node = scene.CreateNode(type->TypeName());
    ASSERT_NE(node, nullptr);
    scene.AddNode(node);
    set->Bind(node);
    set->BindAll();
    // Writes the bound node's values into the widgets. The switch below reads them back as text.
    ShowValues(gui, *set);
    Widget* dialog = gui.FindWidget(type->DialogName());
    for (int i = 0; i < set->Count(); ++i) {
      const PropertyEntry& entry = set->Entry(i);
      if (entry.group[0] == '\0') continue;  // kept in scene files only
      SCOPED_TRACE(entry.name);
      Widget* widget = gui.FindWidget(entry.widgetName);
      ASSERT_NE(widget, nullptr);
      // The row sits in a rollout of the type's own dialog.
      ASSERT_NE(widget->GetParent(), nullptr);
      // Row, then its rollout, then the type's dialog. A row placed directly in the dialog or two
      // levels down fails.
      EXPECT_EQ(widget->GetParent()->GetParent(), dialog);
      char shown[kPropertyTextSize];
      switch (entry.kind) {
        case kPropertyInt: std::snprintf(shown, sizeof(shown), "%i", *static_cast<int*>(entry.value)); break;
        // Floats show with four decimals, so a value of 1.0f must read "1.0000".
        case kPropertyFloat: std::snprintf(shown, sizeof(shown), "%4.4f", double(*static_cast<float*>(entry.value))); break;
        // A flag is compared by the widget's state, 1 or 0. `continue` skips the text comparison
        // after the switch.
        case kPropertyFlag: EXPECT_EQ(widget->GetState(), *static_cast<bool*>(entry.value) ? 1 : 0); continue;
        case kPropertyFile: std::snprintf(shown, sizeof(shown), "%s", static_cast<FileValue*>(entry.value)->file); break;
        // Other property kinds are not compared.
        default: continue;
      }
      EXPECT_STREQ(widget->GetText(), shown);
      if (entry.kind == kPropertyFloat) {
        // A value typed into the row reaches the node.
        gui.SetFocus(entry.widgetName, true);
        gui.SetText(entry.widgetName, "");
        drive.Type("2.5");
        drive.Key(kKeyEnter);
        // ReadWidgets must report the change and store it. 2.5 is exactly representable as a
        // float, so the exact comparison holds.
        EXPECT_TRUE(ReadWidgets(gui, *set).changed);
        EXPECT_EQ(*static_cast<float*>(entry.value), 2.5f);
      }
    }
  }
  // The count guards against most types losing their PropertySet, which would leave the loop above
  // with little to check.
  EXPECT_GT(typesWithRows, 20);
}

}  // namespace
