// Property rollouts: the rows built from a PropertySet (names, places,
// heights, value widgets by kind), the values shown for the bound node, and
// edits made in the widgets reaching that node (Enter in a box, a check box
// click, a file chosen or cancelled, the colour picker), also through the
// particle emitter's real set; changes made elsewhere reach the widgets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/saver_settings.h"
#include "base/fixed_text.h"
#include "gui/gui_manager.h"
#include "gui/property_rollouts.h"
#include "gui_driver.h"
#include "nodes/all_types.h"
#include "nodes/particles/particale_emmiter.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// A set that only declares (names and groups), for the layout cases.
class DeclaredSet : public PropertySet {
 public:
  // Holds (kind, group) pairs that Declare turns into properties.
  explicit DeclaredSet(std::vector<std::pair<int, const char*>> entries) : entries_(std::move(entries)) {}
  // Names the entries "p0", "p1" and so on, in the order given.
  void Declare() override {
    int i = 0;
    for (const auto& [kind, group] : entries_) {
      std::string name = "p" + std::to_string(i++);
      AddProperty(PropertyKind(kind), name.c_str(), group);
    }
  }
  // No fields are bound; the counter just moves on past this set's entries.
  int BindFields(int counter) override { return counter + Count(); }

 private:
  std::vector<std::pair<int, const char*>> entries_;
};

// A node with one value of every kind, counting its resource loads.
class RolloutNode : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  // Counts every call, so tests can see how often an edit loads resources again.
  void LoadResources() override { ++loads; }

  bool flag = false;
  int count = 0;
  float power = 0;
  char label[kPropertyTextSize] = {};
  ColourValue colour;
  FileValue texture;
  int loads = 0;
};

// Each Field gives a kind, a name, a group and the member it reads and writes: three in "Main" and
// three in "Look".
constexpr FieldTable kRolloutNodeFields{
    Field{kPropertyFlag, "flag", "Main", &RolloutNode::flag},
    Field{kPropertyInt, "count", "Main", &RolloutNode::count},
    Field{kPropertyFloat, "power", "Main", &RolloutNode::power},
    Field{kPropertyText, "label", "Look", &RolloutNode::label},
    Field{kPropertyColour, "colour", "Look", &RolloutNode::colour},
    Field{kPropertyFile, "texture", "Look", &RolloutNode::texture},
};
FieldPropertySet<RolloutNode, kRolloutNodeFields> rolloutNodeSet;

// A function-local static, built on the first call and tied to rolloutNodeSet from then on.
const NodeTypeInfo& RolloutNode::Type() {
  static const NodeType<RolloutNode> type({.typeName = "RolloutNode",
                                           .className = "GeomObj",
                                           .panelGroup = "Test",
                                           .buttonCaption = "RolloutNode",
                                           .guiFile = "RolloutNode_GUI.txt",
                                           .dialogName = "IDD_RolloutNode",
                                           .canCopy = true,
                                           .rendersWhenPlaying = true,
                                           .hasPosition = true,
                                           .hasScale = false,
                                           .hasRotation = false},
                                          &rolloutNodeSet);
  return type;
}

// Records BeforeChange calls and answers the file chooser.
class TestHooks : public RolloutHooks {
 public:
  // Records the file shown when asked; if choose is false it leaves the outputs as they were and
  // returns false.
  bool ChooseFile(const FileValue& current, std::string& name, std::string& folder) override {
    asked.push_back(current.file);
    if (!choose) return false;
    name = "rock.png";
    folder = "Data/Textures/Rocks/";
    return true;
  }
  // Records which entry is about to change and the node that owns the set at that moment.
  void BeforeChange(PropertySet& set, int entry) override {
    before.push_back(entry);
    beforeValueOwner = set.Owner();
  }
  bool choose = true;
  std::vector<std::string> asked;
  std::vector<int> before;
  SceneNode* beforeValueOwner = nullptr;
};

class RolloutTest : public ::testing::Test {
 protected:
  // Loads the test skin, then makes a host window and a rollout collector "IDD_Test" 260 wide for
  // the rollouts to go into.
  RolloutTest() {
    gui.Init((std::string(KETRA_TEST_DATA) + "/gui/test_skin.xml").c_str(), KETRA_TEST_DATA "/gui/");
    gui.CreateWindow("IDW_Host", 0, 0, 600, 700);
    gui.CreateRolloutCollector("IDW_Host", "IDD_Test", 0, 0, 260, 600);
  }
  GuiManager gui{nullptr, nullptr};
  GuiDriver drive{gui};
};

TEST_F(RolloutTest, TwoGroupsBuildTwoRolloutsWithNumberedRowsByKind) {
  DeclaredSet set({{kPropertyFlag, "Look"},
                   {kPropertyInt, "Look"},
                   {kPropertyFloat, "Motion"},
                   {kPropertyText, "Motion"},
                   {kPropertyColour, "Motion"}});
  set.DeclareOnce();
  // One rollout for each run of entries in the same group: "Look", then "Motion".
  EXPECT_EQ(BuildRollouts(gui, set, "IDD_Test"), 2);

  // Rollouts are named after the dialog plus the index of their group's first entry, here 0 and 2.
  Widget* first = gui.FindWidget("rollout_IDD_Test0");
  Widget* second = gui.FindWidget("rollout_IDD_Test2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetParent(), gui.FindWidget("IDD_Test"));
  EXPECT_STREQ(first->TypeName(), "RollOut");
  EXPECT_STREQ(first->GetText(), "Look");
  EXPECT_STREQ(second->GetText(), "Motion");
  // 24 for each row plus 24: two rows give 72, three give 96.
  EXPECT_EQ(gui.GetHeight("rollout_IDD_Test0"), 72);
  EXPECT_EQ(gui.GetHeight("rollout_IDD_Test2"), 96);

  // Widgets 0..9: even labels, odd value widgets, row by row.
  struct Row {
    const char* label;
    const char* value;
    Widget* rollout;
    float y;
    const char* kind;
    int style;
    const char* text;
  };
  // Per kind: a flag gets a CheckBox, an int an EditBox of style 5, a float style 2, text style 0,
  // and a colour a Static.
  const Row rows[] = {
      {"rollout_widget_IDD_Test0", "rollout_widget_IDD_Test1", first, 0, "CheckBox", 0, ""},
      {"rollout_widget_IDD_Test2", "rollout_widget_IDD_Test3", first, 24, "EditBox", 5, "0"},
      {"rollout_widget_IDD_Test4", "rollout_widget_IDD_Test5", second, 0, "EditBox", 2, "0"},
      {"rollout_widget_IDD_Test6", "rollout_widget_IDD_Test7", second, 24, "EditBox", 0, "0"},
      {"rollout_widget_IDD_Test8", "rollout_widget_IDD_Test9", second, 48, "Static", 0, ""},
  };
  for (int i = 0; i < 5; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.value);
    Widget* label = gui.FindWidget(row.label);
    Widget* value = gui.FindWidget(row.value);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(label->GetParent(), row.rollout);
    EXPECT_EQ(value->GetParent(), row.rollout);
    EXPECT_STREQ(label->TypeName(), "Static");
    EXPECT_STREQ(label->GetText(), ("p" + std::to_string(i)).c_str());
    // Labels stand at x 5, 2 below the top of their row; value widgets at x 100, 95 wide.
    EXPECT_EQ(label->GetX(), 5);
    EXPECT_EQ(label->GetY(), row.y + 2);
    EXPECT_EQ(value->GetX(), 100);
    EXPECT_EQ(value->GetY(), row.y);
    EXPECT_EQ(value->GetWidth(), 95);
    EXPECT_STREQ(value->TypeName(), row.kind);
    EXPECT_EQ(value->GetStyle(), row.style);
    EXPECT_STREQ(value->GetText(), row.text);
    // Each entry remembers the name of its value widget, for later reads and writes.
    EXPECT_STREQ(set.Entry(i).widgetName, row.value);
  }
  EXPECT_TRUE(gui.IsImageMode("rollout_widget_IDD_Test9"));  // the colour swatch
  // Five rows make the ten widgets 0 to 9 and no more.
  EXPECT_EQ(gui.FindWidget("rollout_widget_IDD_Test10"), nullptr);
}

TEST_F(RolloutTest, GroupsThatComeBackGetRolloutsOfTheirOwnAndEveryEntryOneRow) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> entries;
    std::vector<const char*> rollouts;      // names, in order
    std::vector<const char*> widgetNames;   // per entry
  };
  // Widget numbers count rows actually built, so an entry without a group takes no number and the
  // next row starts at 0 and 1.
  const Case cases[] = {
      {"A, B, A",
       {{kPropertyFloat, "A"}, {kPropertyFloat, "B"}, {kPropertyFloat, "A"}},
       {"rollout_IDD_Test0", "rollout_IDD_Test1", "rollout_IDD_Test2"},
       {"rollout_widget_IDD_Test1", "rollout_widget_IDD_Test3", "rollout_widget_IDD_Test5"}},
      {"entries without a group get no row",
       {{kPropertyFloat, ""}, {kPropertyFloat, "A"}, {kPropertyFloat, ""}, {kPropertyFloat, "A"}},
       {"rollout_IDD_Test1", "rollout_IDD_Test3"},
       {"", "rollout_widget_IDD_Test1", "", "rollout_widget_IDD_Test3"}},
      {"group names compare with letter case",
       {{kPropertyFlag, "Main"}, {kPropertyFlag, "main"}},
       {"rollout_IDD_Test0", "rollout_IDD_Test1"},
       {"rollout_widget_IDD_Test1", "rollout_widget_IDD_Test3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh manager for each case, so the names start numbering from 0 again.
    GuiManager fresh{nullptr, nullptr};
    fresh.Init("", "");
    fresh.CreateWindow("IDW_Host", 0, 0, 600, 700);
    fresh.CreateRolloutCollector("IDW_Host", "IDD_Test", 0, 0, 260, 600);
    DeclaredSet set(c.entries);
    set.DeclareOnce();
    EXPECT_EQ(BuildRollouts(fresh, set, "IDD_Test"), int(c.rollouts.size()));
    Widget* collector = fresh.FindWidget("IDD_Test");
    std::vector<std::string> built;
    for (int i = 0; i < collector->GetChildCount(); ++i) {
      if (std::string(collector->ChildAt(i)->TypeName()) == "RollOut") built.push_back(collector->ChildAt(i)->GetName());
    }
    EXPECT_EQ(built, std::vector<std::string>(c.rollouts.begin(), c.rollouts.end()));
    for (int i = 0; i < set.Count(); ++i) {
      EXPECT_STREQ(set.Entry(i).widgetName, c.widgetNames[size_t(i)]) << i;
      // One row per rollout entry: its height holds exactly its rows.
    }
    // Each rollout here holds one row: 24 + 24 = 48.
    for (const char* name : c.rollouts) EXPECT_EQ(fresh.GetHeight(name), 48) << name;
  }
}

TEST_F(RolloutTest, AnEmptyDialogNameBuildsNothing) {
  DeclaredSet set({{kPropertyFlag, "Look"}});
  set.DeclareOnce();
  Widget* collector = gui.FindWidget("IDD_Test");
  int children = collector->GetChildCount();
  EXPECT_EQ(BuildRollouts(gui, set, ""), 0);
  EXPECT_EQ(BuildRollouts(gui, set, "IDD_Missing"), 0);  // no such dialog: nothing made
  EXPECT_EQ(collector->GetChildCount(), children);
  EXPECT_EQ(gui.FindWidget("rollout_IDD_Missing0"), nullptr);
}

class BoundRolloutTest : public RolloutTest {
 protected:
  BoundRolloutTest() {
    scene.Initialise();
    // The global set is declared, its rollouts are built in their own collector, and then two
    // nodes are made from its type.
    rolloutNodeSet.DeclareOnce();
    gui.CreateRolloutCollector("IDW_Host", "IDD_RolloutNode", 300, 0, 260, 600);
    BuildRollouts(gui, rolloutNodeSet, "IDD_RolloutNode");
    // Made through the type without being added to the scene, so the fixture deletes both itself.
    node = static_cast<RolloutNode*>(RolloutNode::Type().Create(scene));
    other = static_cast<RolloutNode*>(RolloutNode::Type().Create(scene));
    Bind(node);
  }
  ~BoundRolloutTest() override {
    delete node;
    delete other;
  }
  // Points the set at a node, binds every field to it, then writes its values into the widgets.
  void Bind(RolloutNode* n) {
    rolloutNodeSet.Bind(n);
    rolloutNodeSet.BindAll();
    ShowValues(gui, rolloutNodeSet);
  }
  const char* W(int entry) { return rolloutNodeSet.Entry(entry).widgetName; }
  // Types text into an entry's box and presses Enter, as a person would.
  RolloutEdit Enter(int entry, const char* text) {
    // The box is focused and cleared first, so the typed text replaces what was shown.
    gui.SetFocus(W(entry), true);
    gui.SetText(W(entry), "");
    drive.Type(text);
    drive.Key(kKeyEnter);
    return ReadWidgets(gui, rolloutNodeSet, &hooks);
  }
  RolloutEdit Event(int entry, int code) {
    // A frame is run before the notification so that ReadWidgets reads this event rather than an
    // earlier one.
    drive.Frame();
    gui.Notify(gui.FindWidget(W(entry)), code);
    return ReadWidgets(gui, rolloutNodeSet, &hooks);
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  RolloutNode* node = nullptr;
  RolloutNode* other = nullptr;
  TestHooks hooks;
};

TEST_F(BoundRolloutTest, ValuesShowInTheirFormats) {
  struct Case {
    float power;
    const char* shown;
  };
  // Floats show with four decimals, rounded: 12.345678 becomes "12.3457".
  for (Case c : {Case{0.5f, "0.5000"}, Case{12.345678f, "12.3457"}, Case{-3, "-3.0000"}}) {
    node->power = c.power;
    ShowValues(gui, rolloutNodeSet);
    EXPECT_STREQ(gui.GetText(W(2)), c.shown);
  }
  node->flag = true;
  node->count = -42;
  CopyText(node->label, "Lighthouse lamp");
  node->colour = {0.25f, 0.5f, 0.75f, 1};
  CopyText(node->texture.file, "sand.jpg");
  ShowValues(gui, rolloutNodeSet);
  EXPECT_EQ(gui.GetState(W(0)), 1);
  EXPECT_STREQ(gui.GetText(W(1)), "-42");
  EXPECT_STREQ(gui.GetText(W(3)), "Lighthouse lamp");
  float r, g, b, a;
  gui.GetColor(W(4), r, g, b, a);
  EXPECT_EQ(r, 0.25f);
  EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(b, 0.75f);
  EXPECT_STREQ(gui.GetText(W(5)), "sand.jpg");
}

TEST_F(BoundRolloutTest, EnterInABoxStoresTheTypedValueInTheBoundNodeOnly) {
  struct Case {
    int entry;
    const char* typed;
    const char* shownAfter;
  };
  const Case cases[] = {
      {2, "", "0.0000"}, {2, "2.5", "2.5000"}, {2, "-0.125", "-0.1250"},
      {1, "", "0"},      {1, "17", "17"},      {3, "New name", "New name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int loads = node->loads;
    hooks.before.clear();
    RolloutEdit edit = Enter(c.entry, c.typed);
    EXPECT_EQ(edit.entry, c.entry);
    EXPECT_TRUE(edit.changed);
    // Each edit calls BeforeChange once with its entry, on the bound node, and loads resources
    // once.
    EXPECT_EQ(hooks.before, std::vector<int>{c.entry});
    EXPECT_EQ(hooks.beforeValueOwner, node);
    EXPECT_EQ(node->loads, loads + 1);
    EXPECT_STREQ(gui.GetText(W(c.entry)), c.shownAfter);
  }
  EXPECT_EQ(node->power, -0.125f);
  EXPECT_EQ(node->count, 17);
  EXPECT_STREQ(node->label, "New name");
  // A text that only starts with a number (pasted) keeps the number.
  gui.SetText(W(1), "12abc");
  Event(1, kEventEnter);
  EXPECT_EQ(node->count, 12);
  EXPECT_STREQ(gui.GetText(W(1)), "12");
  // The unbound node is never touched: no value and no load.
  EXPECT_EQ(other->power, 0);
  EXPECT_EQ(other->loads, 0);

  // Bound to the other node, the boxes show and edit its values.
  Bind(other);
  EXPECT_STREQ(gui.GetText(W(2)), "0.0000");
  Enter(2, "7");
  EXPECT_EQ(other->power, 7);
  EXPECT_EQ(node->power, -0.125f);
}

TEST_F(BoundRolloutTest, TextValuesAreShownAndTakenAsTheyAreNotAsCaptionKeys) {
  TextTable table;
  // Captions would use the table for "$OK$"; values are shown and stored without it.
  table.Set(TextId::Ok, "Fine");
  gui.SetTextTable(&table);
  CopyText(node->label, "Press $OK$");
  CopyText(node->texture.file, "$OK$.png");
  ShowValues(gui, rolloutNodeSet);
  EXPECT_STREQ(gui.GetText(W(3)), "Press $OK$");
  EXPECT_STREQ(gui.GetText(W(5)), "$OK$.png");
  // Enter stores the box's text unchanged, and the box keeps showing it.
  Event(3, kEventEnter);
  EXPECT_STREQ(node->label, "Press $OK$");
  SyncValues(gui, rolloutNodeSet);
  EXPECT_STREQ(gui.GetText(W(3)), "Press $OK$");
  gui.SetTextTable(nullptr);
}

TEST_F(BoundRolloutTest, ClicksSetFlagsAndChooseFilesAndADoubleClickOpensThePicker) {
  // The check box toggles itself and reports the click.
  gui.SetState(W(0), 1);
  RolloutEdit edit = Event(0, kEventLeftUp);
  EXPECT_TRUE(edit.changed);
  EXPECT_TRUE(node->flag);
  EXPECT_EQ(node->loads, 1);

  // A file chosen: name and folder stored, caption shows the name.
  CopyText(node->texture.file, "sand.jpg");
  CopyText(node->texture.folder, "Data/Textures/");
  edit = Event(5, kEventLeftUp);
  EXPECT_TRUE(edit.changed);
  // The chooser is asked with the current file, "sand.jpg".
  EXPECT_EQ(hooks.asked, std::vector<std::string>{"sand.jpg"});
  EXPECT_STREQ(node->texture.file, "rock.png");
  EXPECT_STREQ(node->texture.folder, "Data/Textures/Rocks/");
  EXPECT_STREQ(gui.GetText(W(5)), "rock.png");
  // Cancelled: nothing changes, the caption is written again.
  hooks.choose = false;
  gui.SetText(W(5), "stale");
  hooks.before.clear();
  edit = Event(5, kEventLeftUp);
  EXPECT_FALSE(edit.changed);
  EXPECT_TRUE(hooks.before.empty());
  EXPECT_STREQ(node->texture.file, "rock.png");
  EXPECT_STREQ(gui.GetText(W(5)), "rock.png");

  // The swatch follows the colour every frame, whoever changed it.
  node->colour = {0, 1, 0, 1};
  drive.Frame();
  ReadWidgets(gui, rolloutNodeSet, &hooks);
  float r, g, b, a;
  gui.GetColor(W(4), r, g, b, a);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(r, 0);

  // A double click on the swatch opens the picker on the node's colour,
  // which it then edits live: the swatch keeps showing the node's value.
  node->colour = {1, 0, 0, 1};
  edit = Event(4, kEventDoubleClick);
  EXPECT_TRUE(edit.pickerOpened);
  // ModalState 1 while the picker is open.
  EXPECT_EQ(gui.ModalState(), 1);
  // Opening the picker already counts as a change to the colour entry, 4.
  EXPECT_EQ(hooks.before.back(), 4);
  drive.Frame();
  ReadWidgets(gui, rolloutNodeSet, &hooks);
  gui.GetColor(W(4), r, g, b, a);
  EXPECT_EQ(r, node->colour.r);
  EXPECT_EQ(g, node->colour.g);
  EXPECT_EQ(b, node->colour.b);

  // Events of other widgets, or of the right widget with another code, change nothing.
  drive.Frame();
  edit = ReadWidgets(gui, rolloutNodeSet, &hooks);
  // With no event this frame ReadWidgets returns entry -1.
  EXPECT_EQ(edit.entry, -1);
  // A LeftUp on the float box is no edit.
  EXPECT_FALSE(Event(2, kEventLeftUp).changed);
}

TEST_F(BoundRolloutTest, ChangesMadeElsewhereReachTheWidgetsButNotABoxBeingEdited) {
  node->power = 3;
  node->flag = true;
  SyncValues(gui, rolloutNodeSet);
  EXPECT_STREQ(gui.GetText(W(2)), "3.0000");
  EXPECT_EQ(gui.GetState(W(0)), 1);
  // The user is typing in the count box: it keeps the typed text.
  gui.SetFocus(W(1), true);
  gui.SetText(W(1), "12");
  node->count = 5;
  node->power = 4;
  SyncValues(gui, rolloutNodeSet);
  EXPECT_STREQ(gui.GetText(W(1)), "12");
  // The other boxes still pick up the new values.
  EXPECT_STREQ(gui.GetText(W(2)), "4.0000");
}

// The particle emitter's own set: every kind it declares shows and edits.
TEST_F(BoundRolloutTest, TheParticleEmitterSetBindsShowsAndTakesEdits) {
  PropertySet* set = ParticaleEmmiter::Type().PropertySetOf();
  ASSERT_NE(set, nullptr);
  gui.CreateRolloutCollector("IDW_Host", "IDD_ParticaleEmmiter", 0, 0, 260, 600);
  EXPECT_EQ(BuildRollouts(gui, *set, "IDD_ParticaleEmmiter"), 4);  // Texture, Gravity, Spawn, Rotation
  auto* emitter = static_cast<ParticaleEmmiter*>(scene.CreateNode("ParticaleEmmiter"));
  ASSERT_NE(emitter, nullptr);
  scene.AddNode(emitter);
  set->Bind(emitter);
  set->BindAll();
  // After BindAll every entry of the emitter's set has a field to read and write.
  ASSERT_TRUE(set->AllBound());
  ShowValues(gui, *set);
  // Looks an entry up by its name, -1 if the set has none.
  auto find = [&](const char* name) {
    for (int i = 0; i < set->Count(); ++i) {
      if (std::string(set->Entry(i).name) == name) return i;
    }
    return -1;
  };
  EXPECT_STREQ(gui.GetText(set->Entry(find("TexName")).widgetName), "particle.jpg");
  EXPECT_STREQ(gui.GetText(set->Entry(find("NumPerSpawn")).widgetName), "5");
  EXPECT_EQ(gui.GetState(set->Entry(find("UseAlpha")).widgetName), emitter->UseAlpha ? 1 : 0);

  const char* gravity = set->Entry(find("Gravity")).widgetName;
  gui.SetFocus(gravity, true);
  gui.SetText(gravity, "");
  drive.Type("-9.81");
  drive.Key(kKeyEnter);
  EXPECT_TRUE(ReadWidgets(gui, *set, &hooks).changed);
  EXPECT_FLOAT_EQ(emitter->Gravity, -9.81f);
  // The stored value comes back in the float format: "-9.8100".
  EXPECT_STREQ(gui.GetText(gravity), "-9.8100");
}

}  // namespace
