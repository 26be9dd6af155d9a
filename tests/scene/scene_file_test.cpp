// Scene files: the layout byte for byte, round trips, what the reader skips,
// folders, the view, property sets, failures and saving over a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/temp_folder.h"
#include "nodes/all_types.h"
#include "probe_types.h"
#include "nodes/logic/dual_triger.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/logic/triger.h"

namespace {

// These are the exact bytes the writer must produce. The header values and each Type line put
// their closing tag on the next line at column 0, while other tags close on the same line. Text
// values escape &, < and " but leave > as it is. Commands write all five parameters, even empty
// ones. Controllers get their own section after the objects.
const char kLayout[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "  <Scene>\n"
    "    <NumofNodes val=\"4\">\n"
    "</NumofNodes>\n"
    "    <xc val=\"1.500000\">\n"
    "</xc>\n"
    "    <yc val=\"2.000000\">\n"
    "</yc>\n"
    "    <zc val=\"-3.000000\">\n"
    "</zc>\n"
    "    <alpha val=\"12.750000\">\n"
    "</alpha>\n"
    "    <betta val=\"-10.000000\">\n"
    "</betta>\n"
    "    <folder_index val=\"2\"></folder_index>\n"
    "    <sceneFolders>\n"
    "      <Folder>\n"
    "        <path val=\"Lights\"></path>\n"
    "        <state val=\"1\"></state>\n"
    "      </Folder>\n"
    "      <Folder>\n"
    "        <path val=\"Logic/Timers\"></path>\n"
    "        <state val=\"0\"></state>\n"
    "      </Folder>\n"
    "    </sceneFolders>\n"
    "    <SceneObjects>\n"
    "      <Node>\n"
    "        <Name val=\"Rock &quot;1&quot;\"></Name>\n"
    "        <TreePath val=\"Lights\"></TreePath>\n"
    "        <Type val=\"Probe\">\n"
    "</Type>\n"
    "        <Properties>\n"
    "          <ActiveOnStartUp val=\"1\"></ActiveOnStartUp>\n"
    "          <ShowOnStartUp val=\"0\"></ShowOnStartUp>\n"
    "          <x val=\"1.000000\"></x>\n"
    "          <y val=\"2.000000\"></y>\n"
    "          <z val=\"3.000000\"></z>\n"
    "          <sx val=\"2.000000\"></sx>\n"
    "          <sy val=\"2.000000\"></sy>\n"
    "          <sz val=\"2.000000\"></sz>\n"
    "          <Mat_Rotate>\n"
    "            <m11 val=\"1.000000\"></m11>\n"
    "            <m12 val=\"0.000000\"></m12>\n"
    "            <m13 val=\"0.000000\"></m13>\n"
    "            <m21 val=\"0.000000\"></m21>\n"
    "            <m22 val=\"1.000000\"></m22>\n"
    "            <m23 val=\"0.000000\"></m23>\n"
    "            <m31 val=\"0.000000\"></m31>\n"
    "            <m32 val=\"0.000000\"></m32>\n"
    "            <m33 val=\"1.000000\"></m33>\n"
    "            <m41 val=\"0.000000\"></m41>\n"
    "            <m42 val=\"0.000000\"></m42>\n"
    "            <m43 val=\"0.000000\"></m43>\n"
    "          </Mat_Rotate>\n"
    "          <Enable val=\"1\"></Enable>\n"
    "          <power val=\"0.500000\"></power>\n"
    "          <color_R val=\"1.000000\"></color_R>\n"
    "          <color_G val=\"0.500000\"></color_G>\n"
    "          <color_B val=\"0.250000\"></color_B>\n"
    "          <color_A val=\"1.000000\"></color_A>\n"
    "          <Texture_filname val=\"rock.jpg\"></Texture_filname>\n"
    "          <Texture_path val=\"Data/Textures/\"></Texture_path>\n"
    "          <count val=\"3\"></count>\n"
    "          <label val=\"a&amp;b &lt;c>\"></label>\n"
    "        </Properties>\n"
    "        <GFX>\n"
    "          <Type val=\"ProbeGfx\">\n"
    "</Type>\n"
    "          <Properties>\n"
    "            <Strength val=\"0.250000\"></Strength>\n"
    "          </Properties>\n"
    "        </GFX>\n"
    "      </Node>\n"
    "      <Node>\n"
    "        <Name val=\"T1\"></Name>\n"
    "        <TreePath val=\"Logic/Timers\"></TreePath>\n"
    "        <Type val=\"Triger\">\n"
    "</Type>\n"
    "        <Properties>\n"
    "          <ActiveOnStartUp val=\"1\"></ActiveOnStartUp>\n"
    "          <ShowOnStartUp val=\"1\"></ShowOnStartUp>\n"
    "          <TimeToSend val=\"2.000000\"></TimeToSend>\n"
    "          <command>\n"
    "            <Node val=\"Rock &quot;1&quot;\"></Node>\n"
    "            <command val=\"Hide\"></command>\n"
    "            <p1 val=\"1\"></p1>\n"
    "            <p2 val=\"\"></p2>\n"
    "            <p3 val=\"\"></p3>\n"
    "            <p4 val=\"\"></p4>\n"
    "            <p5 val=\"x\"></p5>\n"
    "          </command>\n"
    "          <IsRND val=\"0\"></IsRND>\n"
    "        </Properties>\n"
    "      </Node>\n"
    "    </SceneObjects>\n"
    "    <SceneControllers>\n"
    "      <Node>\n"
    "        <Name val=\"Director\"></Name>\n"
    "        <TreePath val=\"\"></TreePath>\n"
    "        <Type val=\"SaverController\">\n"
    "</Type>\n"
    "        <Properties>\n"
    "          <ActiveOnStartUp val=\"1\"></ActiveOnStartUp>\n"
    "          <ShowOnStartUp val=\"1\"></ShowOnStartUp>\n"
    "        </Properties>\n"
    "      </Node>\n"
    "    </SceneControllers>\n"
    "  </Scene>\n";

// Builds in memory the scene that kLayout describes. The timers folder keeps its default open
// state, which the layout writes as 0. The texture filter is set only to show that it is left out
// of the file.
void BuildLayoutScene(Scene& scene) {
  scene.View() = {1.5f, 2, -3, 12.75f, -10};
  scene.folderIndex = 2;
  SceneFolder lights, timers;
  std::strcpy(lights.path, "Lights");
  lights.open = 1;
  std::strcpy(timers.path, "Logic/Timers");
  scene.folders = {lights, timers};

  auto* rock = static_cast<ProbeNode*>(scene.CreateNode("Probe"));
  rock->SetName("Rock \"1\"");
  rock->SetTreePath("Lights");
  rock->showOnStartUp = false;
  rock->SetPosition(1, 2, 3);
  rock->Scale(1, 0, 0);
  rock->enable = true;
  rock->power = 0.5f;
  rock->color = {1, 0.5f, 0.25f, 1};
  std::strcpy(rock->texture.file, "rock.jpg");
  std::strcpy(rock->texture.folder, "Data/Textures/");
  std::strcpy(rock->texture.filter, "*.jpg");  // not stored
  rock->count = 3;
  std::strcpy(rock->label, "a&b <c>");
  // The modifier is attached and pushed onto the node before AddNode, so the node enters the scene
  // already carrying it.
  auto* gfx = static_cast<ProbeGfx*>(scene.Registry().CreateGfx("ProbeGfx"));
  gfx->Attach(*rock);
  gfx->strength = 0.25f;
  rock->modifiers.push_back(gfx);
  scene.AddNode(rock);

  auto* t1 = static_cast<Triger*>(scene.CreateNode("Triger"));
  t1->SetName("T1");
  t1->SetTreePath("Logic/Timers");
  t1->timeToSend = 2;
  // Only p[0] and p[4] are filled; p[1] to p[3] stay empty and are written as val="".
  CommandRecord hide;
  std::strcpy(hide.target, "Rock \"1\"");
  std::strcpy(hide.command, "Hide");
  std::strcpy(hide.params.p[0], "1");
  std::strcpy(hide.params.p[4], "x");
  t1->commands.push_back(hide);
  scene.AddNode(t1);

  // A SaverController is saved under SceneControllers, not SceneObjects, as the layout shows.
  SceneNode* director = scene.CreateNode("SaverController");
  director->SetName("Director");
  scene.AddNode(director);
}

// Loads `text`, expects success, and returns the scene saved back to text, so a round trip
// compares two strings.
std::string Load(Scene& scene, const std::string& text, SceneLoadReport* report = nullptr) {
  EXPECT_EQ(scene.LoadSceneFromText(text.data(), text.size(), report), kSceneLoaded);
  return scene.SaveSceneToText();
}

TEST(SceneFile, LayoutByteForByte) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  BuildLayoutScene(scene);
  EXPECT_EQ(scene.SaveSceneToText(), kLayout);
}

// Loading the layout and saving it again gives the same bytes. The report counts three nodes
// (Rock, T1, Director) and one modifier, with no issues. Escaped names, the five-float view and
// folder open states all survive the trip.
TEST(SceneFile, LayoutReadsBackToTheSameValuesAndBytes) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  SceneLoadReport report;
  EXPECT_EQ(Load(scene, kLayout, &report), kLayout);
  EXPECT_TRUE(report.issues.empty());
  EXPECT_EQ(report.nodesRead, 3);
  EXPECT_EQ(report.gfxRead, 1);
  EXPECT_EQ(scene.View().alpha, 12.75f);
  EXPECT_EQ(scene.View().zc, -3);
  ASSERT_EQ(scene.ObjectCount(), 2);
  ASSERT_EQ(scene.ControllerCount(), 1);
  auto* rock = static_cast<ProbeNode*>(scene.ObjectAt(0));
  EXPECT_STREQ(rock->GetName(), "Rock \"1\"");
  EXPECT_FALSE(rock->showOnStartUp);
  EXPECT_EQ(rock->scale[2], 2);
  EXPECT_EQ(rock->color.b, 0.25f);
  EXPECT_STREQ(rock->texture.folder, "Data/Textures/");
  EXPECT_STREQ(rock->label, "a&b <c>");
  ASSERT_EQ(rock->modifiers.size(), 1u);
  EXPECT_EQ(rock->modifiers[0]->owner, rock);
  EXPECT_EQ(static_cast<ProbeGfx*>(rock->modifiers[0])->strength, 0.25f);
  auto* t1 = static_cast<Triger*>(scene.ObjectAt(1));
  ASSERT_EQ(t1->commands.size(), 1u);
  EXPECT_STREQ(t1->commands[0].target, "Rock \"1\"");
  EXPECT_STREQ(t1->commands[0].params.p[4], "x");
  ASSERT_EQ(scene.folders.size(), 2u);
  EXPECT_STREQ(scene.folders[1].path, "Logic/Timers");
  EXPECT_EQ(scene.folders[0].open, 1);
  EXPECT_EQ(scene.folders[1].open, 0);
  EXPECT_EQ(scene.folderIndex, 2);
}

// An empty scene still writes NumofNodes 0 and every section, open and closed. `again` is never
// initialised, yet it reads and rewrites that text unchanged.
TEST(SceneFile, EmptyScene) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  std::string text = scene.SaveSceneToText();
  EXPECT_NE(text.find("    <NumofNodes val=\"0\">\n</NumofNodes>\n"), std::string::npos);
  EXPECT_NE(text.find("    <SceneObjects>\n    </SceneObjects>\n    <SceneControllers>\n    </SceneControllers>\n"),
            std::string::npos);
  EXPECT_NE(text.find("    <sceneFolders>\n    </sceneFolders>\n"), std::string::npos);
  DevicelessServices againOffline;
  Scene again{ProgramTypes(), againOffline};
  EXPECT_EQ(Load(again, text), text);
}

TEST(SceneFile, SkipsUnknownTypesAndDisallowedModifiers) {
  const char* text = R"(<Scene>
  <SceneObjects>
    <Node><Name val="m"/><Type val="Model"/><Properties/>
      <GFX><Type val="Decals"/><Properties/></GFX>
      <GFX><Type val="Attach"/><Properties/></GFX>
    </Node>
    <Node><Name val="ghost"/><Type val="Spaceship"/><Properties/>
      <GFX><Type val="Attach"/><Properties/></GFX>
    </Node>
    <Node><Name val="t"/><Type val="Terrain"/><Properties/>
      <GFX><Type val="Decals"/><Properties/></GFX>
      <GFX><Type val="NoSuchGfx"/></GFX>
    </Node>
    <Node><Name val="low"/><Type val="model"/></Node>
    <Node><Name val="bare"/><Type val="Triger"/><GFX><Type val="Track"/></GFX></Node>
  </SceneObjects>
</Scene>)";
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  SceneLoadReport report;
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text), &report), kSceneLoaded);
  // Only m, t and bare survive. m keeps Attach but loses Decals, t keeps Decals, and bare keeps no
  // modifier.
  ASSERT_EQ(scene.ObjectCount(), 3);
  EXPECT_STREQ(scene.ObjectAt(0)->GetName(), "m");
  ASSERT_EQ(scene.ObjectAt(0)->modifiers.size(), 1u);
  EXPECT_STREQ(scene.ObjectAt(0)->modifiers[0]->GetTypeInfo().TypeName(), "Attach");
  EXPECT_STREQ(scene.ObjectAt(1)->GetName(), "t");
  ASSERT_EQ(scene.ObjectAt(1)->modifiers.size(), 1u);
  EXPECT_STREQ(scene.ObjectAt(1)->modifiers[0]->GetTypeInfo().TypeName(), "Decals");
  EXPECT_STREQ(scene.ObjectAt(2)->GetName(), "bare");
  EXPECT_TRUE(scene.ObjectAt(2)->modifiers.empty());

  struct Want {
    SceneLoadIssue::Kind kind;
    const char* type;
    const char* node;
    int line;
  } want[] = {
      {SceneLoadIssue::kGfxNotAllowed, "Decals", "m", 4},
      {SceneLoadIssue::kUnknownNodeType, "Spaceship", "ghost", 7},
      {SceneLoadIssue::kUnknownGfxType, "NoSuchGfx", "t", 12},
      {SceneLoadIssue::kUnknownNodeType, "model", "low", 14},
      {SceneLoadIssue::kNodeWithoutProperties, "Triger", "bare", 15},
      {SceneLoadIssue::kGfxNotAllowed, "Track", "bare", 15},
  };
  ASSERT_EQ(report.issues.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(report.issues[i].kind, want[i].kind) << i;
    EXPECT_EQ(report.issues[i].typeName, want[i].type) << i;
    EXPECT_EQ(report.issues[i].nodeName, want[i].node) << i;
    EXPECT_EQ(report.issues[i].line, want[i].line) << i;
  }
  EXPECT_EQ(report.nodesRead, 5);
  EXPECT_EQ(report.gfxRead, 5);  // the unknown node's modifier is skipped with it
}

// Without a Properties element the node is still created, and its fields keep the constructor's
// values (power 1, active on start-up).
TEST(SceneFile, ANodeWithoutPropertiesKeepsItsDefaults) {
  const char* text = R"(<Scene><SceneObjects>
    <Node><Name val="p"/><Type val="Probe"/></Node>
  </SceneObjects></Scene>)";
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text)), kSceneLoaded);
  auto* probe = static_cast<ProbeNode*>(scene.ObjectAt(0));
  EXPECT_EQ(probe->power, 1.0f);
  EXPECT_TRUE(probe->activeOnStartUp);
}

// The section a node is read from decides its list, even when its type would normally be saved in
// the other section.
TEST(SceneFile, NodesStayInTheSectionTheyWereReadFrom) {
  const char* text = R"(<Scene>
  <SceneControllers><Node><Name val="t"/><Type val="Triger"/><Properties/></Node></SceneControllers>
  <SceneObjects><Node><Name val="c"/><Type val="SaverController"/><Properties/></Node></SceneObjects>
</Scene>)";
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text)), kSceneLoaded);
  ASSERT_EQ(scene.ObjectCount(), 1);
  ASSERT_EQ(scene.ControllerCount(), 1);
  EXPECT_STREQ(scene.ObjectAt(0)->GetName(), "c");
  EXPECT_STREQ(scene.ControllerAt(0)->GetName(), "t");
}

// One property set per type is rebound to each node in turn. Values set for a must not leak into
// b, and fields a node's entry omits keep their defaults, such as a's color_G of 1. Reading
// Texture_filname alone leaves the texture folder empty.
TEST(SceneFile, PropertySetValuesBindToEachNode) {
  const char* text = R"(<Scene><SceneObjects>
    <Node><Name val="a"/><Type val="Probe"/><Properties><power val="0.1"/><count val="1"/>
      <Texture_filname val="a.jpg"/></Properties></Node>
    <Node><Name val="b"/><Type val="Probe"/><Properties><power val="0.2"/><count val="2"/>
      <color_G val="0"/></Properties></Node>
  </SceneObjects></Scene>)";
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text)), kSceneLoaded);
  auto* a = static_cast<ProbeNode*>(scene.ObjectAt(0));
  auto* b = static_cast<ProbeNode*>(scene.ObjectAt(1));
  EXPECT_EQ(a->power, 0.1f);
  EXPECT_EQ(a->count, 1);
  EXPECT_EQ(b->power, 0.2f);
  EXPECT_EQ(b->count, 2);
  EXPECT_STREQ(a->texture.file, "a.jpg");
  EXPECT_STREQ(a->texture.folder, "");  // only the file name was stored
  EXPECT_EQ(a->color.g, 1);
  EXPECT_EQ(b->color.g, 0);
}

// DeclareOnce runs twice and still leaves six entries. The names, kinds and groups are checked by
// position, with "Main" first and "Look" for the last entry.
TEST(SceneFile, PropertySetDeclarationOrderAndInheritance) {
  PropertySet* set = ProbeNode::Type().PropertySetOf();
  set->DeclareOnce();
  set->DeclareOnce();  // a second scene initialisation adds nothing
  ASSERT_EQ(set->Count(), 6);
  const char* names[] = {"Enable", "power", "color", "Texture", "count", "label"};
  const int kinds[] = {kPropertyFlag, kPropertyFloat, kPropertyColour, kPropertyFile, kPropertyInt, kPropertyText};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(set->Entry(i).name, names[i]);
    EXPECT_EQ(set->Entry(i).kind, kinds[i]);
  }
  EXPECT_STREQ(set->Entry(0).group, "Main");
  EXPECT_STREQ(set->Entry(5).group, "Look");

  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  // Bind names the node and BindAll resolves every entry's value pointer into it. `label` is an
  // array, so its entry points at the array's first character.
  ProbeNode* node = static_cast<ProbeNode*>(scene.CreateNode("Probe"));
  set->Bind(node);
  set->BindAll();
  EXPECT_TRUE(set->AllBound());
  EXPECT_EQ(set->Entry(1).value, &node->power);  // the inherited entries bind first
  EXPECT_EQ(set->Entry(2).value, &node->color);
  EXPECT_EQ(set->Entry(5).value, node->label);
  // Binding to another node forgets the first one's fields.
  set->Bind(nullptr);
  set->BindAll();
  EXPECT_EQ(set->Entry(1).value, nullptr);
  // The node was never added to the scene, so the test releases and deletes it itself.
  ReleaseAndDeleteNode(node);
}

// A DualTriger writes both commands' names and five parameters, then delay1 (default 1.0), delay2
// and CycleWork. Next comes one command element per target, holding only Node, and SendBothCmd
// comes last, after the targets. The text must also read back and save unchanged.
TEST(SceneFile, DualTrigerPropertiesComeBeforeItsTargets) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  auto* dual = static_cast<DualTriger*>(scene.CreateNode("DualTriger"));
  dual->SetName("d");
  std::strcpy(dual->cmd1Name, "appear");
  std::strcpy(dual->cmd1Params[0], "2.5");
  std::strcpy(dual->cmd2Params[4], "z");
  dual->delay2 = 0.5f;
  dual->cycleWork = false;
  dual->sendBoth = false;
  dual->targets.resize(2);
  std::strcpy(dual->targets[0].name, "A");
  std::strcpy(dual->targets[1].name, "B");
  scene.AddNode(dual);
  std::string text = scene.SaveSceneToText();
  const char* want =
      "          <cmd1_name val=\"appear\"></cmd1_name>\n"
      "          <cmd1_p1 val=\"2.5\"></cmd1_p1>\n"
      "          <cmd1_p2 val=\"\"></cmd1_p2>\n"
      "          <cmd1_p3 val=\"\"></cmd1_p3>\n"
      "          <cmd1_p4 val=\"\"></cmd1_p4>\n"
      "          <cmd1_p5 val=\"\"></cmd1_p5>\n"
      "          <cmd2_name val=\"\"></cmd2_name>\n"
      "          <cmd2_p1 val=\"\"></cmd2_p1>\n"
      "          <cmd2_p2 val=\"\"></cmd2_p2>\n"
      "          <cmd2_p3 val=\"\"></cmd2_p3>\n"
      "          <cmd2_p4 val=\"\"></cmd2_p4>\n"
      "          <cmd2_p5 val=\"z\"></cmd2_p5>\n"
      "          <delay1 val=\"1.000000\"></delay1>\n"
      "          <delay2 val=\"0.500000\"></delay2>\n"
      "          <CycleWork val=\"0\"></CycleWork>\n"
      "          <command>\n"
      "            <Node val=\"A\"></Node>\n"
      "          </command>\n"
      "          <command>\n"
      "            <Node val=\"B\"></Node>\n"
      "          </command>\n"
      "          <SendBothCmd val=\"0\"></SendBothCmd>\n"
      "        </Properties>\n";
  EXPECT_NE(text.find(want), std::string::npos) << text;

  DevicelessServices againOffline;
  Scene again{ProgramTypes(), againOffline};
  again.Initialise();
  EXPECT_EQ(Load(again, text), text);
  auto* read = static_cast<DualTriger*>(again.ObjectAt(0));
  EXPECT_STREQ(read->cmd1Params[0], "2.5");
  EXPECT_FALSE(read->cycleWork);
  EXPECT_FALSE(read->sendBoth);
  ASSERT_EQ(read->targets.size(), 2u);
  EXPECT_STREQ(read->targets[1].name, "B");
}

// A node marked hiddenFromScene is left out of the saved text entirely, so its name never appears.
TEST(SceneFile, HiddenNodesAreNotWritten) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  BuildLayoutScene(scene);
  scene.ObjectAt(1)->hiddenFromScene = true;
  std::string text = scene.SaveSceneToText();
  EXPECT_EQ(text.find("T1"), std::string::npos);
}

// Overlong texts load without failing and are cut to 255 characters for the name and tree path, 63
// for a command target, 31 for a command and its parameters, and 511 for a folder path.
TEST(SceneFile, LongTextsAreCutAtTheirFields) {
  std::string longName(600, 'n');
  std::string text = "<Scene><SceneObjects><Node><Name val=\"" + longName + "\"/><TreePath val=\"" + longName +
                     "\"/><Type val=\"Triger\"/><Properties><command><Node val=\"" + longName +
                     "\"/><command val=\"" + longName + "\"/><p3 val=\"" + longName +
                     "\"/></command></Properties></Node></SceneObjects>"
                     "<sceneFolders><Folder><path val=\"" + std::string(900, 'f') + "\"/></Folder></sceneFolders></Scene>";
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  auto* t = static_cast<Triger*>(scene.ObjectAt(0));
  EXPECT_EQ(std::strlen(t->GetName()), 255u);
  EXPECT_EQ(std::strlen(t->GetTreePath()), 255u);
  EXPECT_EQ(std::strlen(t->commands[0].target), 63u);
  EXPECT_EQ(std::strlen(t->commands[0].command), 31u);
  EXPECT_EQ(std::strlen(t->commands[0].params.p[2]), 31u);
  EXPECT_EQ(std::strlen(scene.folders[0].path), 511u);
}

// Empty or unclosed text is a parse error. A wrong root name, including "scene" in lower case, or
// a lone declaration means no root. Each failure sets the report's result and error, and the
// scene's saved text must not change.
TEST(SceneFile, FailuresLeaveTheSceneUnchanged) {
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"", kSceneParseError},
      {"<Scene><SceneObjects>", kSceneParseError},
      {"<Scenery></Scenery>", kSceneNoRoot},
      {"<scene></scene>", kSceneNoRoot},
      {"<?xml version=\"1.0\"?>", kSceneNoRoot},
  };
  for (const Case& c : cases) {
    DevicelessServices offline;
    Scene scene(ProbeRegistry(), offline);
    scene.Initialise();
    BuildLayoutScene(scene);
    std::string before = scene.SaveSceneToText();
    SceneLoadReport report;
    EXPECT_EQ(scene.LoadSceneFromText(c.text, std::strlen(c.text), &report), c.result) << c.text;
    EXPECT_EQ(report.result, c.result);
    EXPECT_FALSE(report.error.empty()) << c.text;
    EXPECT_EQ(scene.SaveSceneToText(), before) << c.text;
  }
}

// Only yc is present in the header, so the other view values and folderIndex keep the values set
// before the load. This works on a scene that was never initialised.
TEST(SceneFile, MissingHeaderValuesKeepTheCurrentOnes) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.View() = {1, 2, 3, 4, 5};
  scene.folderIndex = 9;
  const char* text = "<Scene><yc val=\"7\"/><NumofNodes val=\"0\"/></Scene>";
  ASSERT_EQ(scene.LoadSceneFromText(text, std::strlen(text)), kSceneLoaded);
  EXPECT_EQ(scene.View().xc, 1);
  EXPECT_EQ(scene.View().yc, 7);
  EXPECT_EQ(scene.View().betta, 5);
  EXPECT_EQ(scene.folderIndex, 9);
}

// Loading appends rather than replaces: two loads of the two-object layout give 4 objects and 4
// folders.
TEST(SceneFile, LoadingAddsToTheLists) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  std::string text = kLayout;
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  EXPECT_EQ(scene.ObjectCount(), 4);
  EXPECT_EQ(scene.folders.size(), 4u);
}

// After the load, each node and modifier has received exactly one Update of 0 seconds, and the
// probe's transform is marked dirty once, before any frame is drawn.
TEST(SceneFile, LoadRunsOneUpdateOfNothingBeforeTheFirstFrame) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  std::string text = kLayout;
  ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  auto* rock = static_cast<ProbeNode*>(scene.ObjectAt(0));
  EXPECT_EQ(rock->updates, 1);
  EXPECT_EQ(rock->lastSeconds, 0);
  EXPECT_EQ(rock->transformDirty, 1);
  EXPECT_EQ(static_cast<ProbeGfx*>(rock->modifiers[0])->updates, 1);
}

// The fixture gives each test its own temporary folder, created in SetUp and removed in TearDown.
class SceneFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("ketra-scene-test-");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveFolder(folder_); }
  std::string folder_;
};

// The existing file is longer than the new text. Reading back exactly kLayout shows the old bytes
// were replaced entirely. Saving also records the file name and the folder, which ends in a slash.
TEST_F(SceneFileOnDisk, SaveAndLoadAFile) {
  std::string path = folder_ + "/scene.xml";
  {
    std::ofstream old(path);
    old << "an older, longer file that must be replaced entirely " << std::string(10000, 'x');
  }
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  scene.Initialise();
  BuildLayoutScene(scene);
  std::string error;
  ASSERT_EQ(scene.SaveScene(path.c_str(), &error), 0) << error;
  EXPECT_EQ(scene.sceneFileName, "scene.xml");
  EXPECT_EQ(scene.sceneFolder, folder_ + "/");
  std::stringstream written;
  written << std::ifstream(path).rdbuf();
  EXPECT_EQ(written.str(), kLayout);
  // Only the scene file is left in the folder: no temporary file stays behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) (void)entry, ++files;
  EXPECT_EQ(files, 1);

  DevicelessServices againOffline;
  Scene again(ProbeRegistry(), againOffline);
  again.Initialise();
  ASSERT_EQ(again.LoadScene(path.c_str()), kSceneLoaded);
  EXPECT_EQ(again.SaveSceneToText(), kLayout);
}

// LoadScene reports kSceneCannotOpen for a missing file and for a folder path. SaveScene into a
// folder that does not exist returns non-zero and fills in the error text.
TEST_F(SceneFileOnDisk, FailuresToOpenOrSave) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  SceneLoadReport report;
  EXPECT_EQ(scene.LoadScene((folder_ + "/missing.xml").c_str(), &report), kSceneCannotOpen);
  EXPECT_FALSE(report.error.empty());
  EXPECT_EQ(scene.LoadScene(folder_.c_str()), kSceneCannotOpen);  // a folder
  std::string error;
  EXPECT_NE(scene.SaveScene((folder_ + "/no/such/folder/scene.xml").c_str(), &error), 0);
  EXPECT_FALSE(error.empty());
}

}  // namespace
