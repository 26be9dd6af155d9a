// The type registry: the fixed order and facts of every type, look-ups by
// exact name, modifier compatibility, capacity limits and cloning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "nodes/all_types.h"
#include "probe_types.h"
#include "nodes/logic/dual_triger.h"
#include "scene/property_set.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/logic/triger.h"
#include "scene/type_registry.h"

namespace {

// One row of expected facts per node type. The five flags map in order to CanCopy,
// RendersWhenPlaying, HasPosition, HasScale and HasRotation.
struct NodeFacts {
  const char* typeName;
  const char* className;
  const char* panelGroup;
  const char* buttonCaption;
  const char* guiFile;
  const char* dialogName;
  bool copy, play, pos, scale, rot;
};

// 31 rows in registration order, since row i is compared with NodeTypeAt(i). GUI file names omit
// the folder, which the test prepends.
const NodeFacts kNodeFacts[] = {
    {"Model", "GeomObj", "Geometry", "Model", "Model_GUI.txt", "IDD_EMD", 1, 1, 1, 1, 0},
    {"BillBoards", "GeomObj", "Geometry", "BillBoards", "BillBoards_GUI.txt", "IDD_BillBoards", 1, 1, 1, 0, 0},
    {"Flare", "GeomObj", "Geometry", "Flare", "Flare_GUI.txt", "IDD_Flare", 1, 1, 1, 0, 0},
    {"ParticaleBoxEmmiter", "GeomObj", "Particals", "Box", "ParticaleBoxEmmiter_GUI.txt", "IDD_ParticaleBoxEmmiter", 1, 1, 1, 1, 0},
    {"ParticaleEmmiter", "GeomObj", "Particals", "Point", "ParticaleEmmiter_GUI.txt", "IDD_ParticaleEmmiter", 1, 1, 1, 0, 0},
    {"ParticaleModelBoxEmmiter", "GeomObj", "Particals", "EMD Box", "ParticaleModelBoxEmmiter_GUI.txt", "IDD_ParticaleModelBoxEmmiter", 1, 1, 1, 1, 0},
    {"ParticaleModelEmmiter", "GeomObj", "Particals", "EMD Point", "ParticaleModelEmmiter_GUI.txt", "IDD_ParticaleModelEmmiter", 1, 1, 1, 0, 0},
    {"Terrain", "GeomObj", "Geometry", "Terrain", "Terra_GUI.txt", "IDD_Terra", 1, 1, 1, 1, 1},
    {"FlatOcean", "GeomObj", "Enviroment", "FlatOcean", "FlatOcean_GUI.txt", "IDD_FlatOcean", 0, 1, 0, 0, 0},
    {"Ocean", "GeomObj", "Enviroment", "Ocean", "Ocean_GUI.txt", "IDD_Ocean", 0, 1, 0, 0, 0},
    {"SkyBox", "GeomObj", "Enviroment", "SkyBox", "SkyBox_GUI.txt", "IDD_SkyBox", 1, 1, 0, 0, 1},
    {"Sun", "GeomObj", "Enviroment", "Sun", "Sun_GUI.txt", "IDD_Sun", 1, 1, 1, 0, 0},
    {"AmbientLight", "GeomObj", "Lighting", "Ambient", "AmbientLight_GUI.txt", "IDD_AmbientLight", 0, 1, 1, 0, 0},
    {"DirectionLight", "GeomObj", "Lighting", "Direction", "DirectionLight_GUI.txt", "IDD_DirectionLight", 1, 1, 1, 0, 1},
    {"PointLight", "GeomObj", "Lighting", "Point", "PointLight_GUI.txt", "IDD_PointLight", 1, 1, 1, 0, 0},
    {"Back2D", "GeomObj", "PostProcess", "Back2D", "Back2D_GUI.txt", "IDD_Back2D", 0, 1, 0, 0, 0},
    {"Fade", "GeomObj", "PostProcess", "Fade", "Fade_GUI.txt", "IDD_Fade", 0, 1, 0, 0, 0},
    {"Glow", "GeomObj", "PostProcess", "Glow", "PostEff_Glow_GUI.txt", "IDD_PostEff_Glow", 0, 0, 0, 0, 0},
    {"DOF", "GeomObj", "PostProcess", "DOF", "PostEff_DOF_GUI.txt", "IDD_PostEff_DOF", 0, 0, 0, 0, 0},
    {"StaticCamera", "GeomObj", "Cameras", "StaticCamera", "StaticCamera_GUI.txt", "IDD_StaticCamera", 1, 0, 1, 0, 1},
    {"CameraTrack", "GeomObj", "Cameras", "TrackCam", "CameraTrack_GUI.txt", "IDD_CameraTrack", 1, 0, 0, 0, 0},
    {"AnimatedCamera", "GeomObj", "Cameras", "AnimatedCamera", "AnimatedCamera_GUI.txt", "IDD_AnimatedCamera", 1, 0, 0, 0, 0},
    {"Track", "GeomObj", "Track", "Track", "Track_GUI.txt", "IDD_Track", 1, 0, 0, 0, 0},
    {"Triger", "GeomObj", "Logic", "Triger", "Triger_GUI.txt", "IDD_Triger", 1, 0, 0, 0, 0},
    {"DualTriger", "GeomObj", "Logic", "DualTriger", "DualTriger_GUI.txt", "IDD_DualTriger", 1, 0, 0, 0, 0},
    {"Music", "GeomObj", "Sound", "Music", "Music_GUI.txt", "IDD_Music", 1, 0, 0, 0, 0},
    {"SFX", "GeomObj", "Sound", "SFX", "Sound_GUI.txt", "IDD_Sound", 1, 0, 1, 0, 0},
    {"Clock3D", "GeomObj", "Screen Saver", "Clock3D", "Clock3D_GUI.txt", "IDD_Clock3D", 0, 1, 1, 0, 1},
    {"SaverController", "SceneController", "Screen Saver", "Controller", "SaverController_GUI.txt", "IDD_SaverController", 0, 1, 0, 0, 0},
    {"Messages", "GeomObj", "Screen Saver", "Messages", "Messages_GUI.txt", "IDD_Messages", 0, 1, 0, 0, 0},
    {"X Day", "GeomObj", "Screen Saver", "X Day", "XDay_GUI.txt", "IDD_XDay", 0, 1, 0, 0, 0},
};

struct GfxFacts {
  const char* typeName;
  const char* guiFile;
  const char* dialogName;
  std::vector<std::string> appliesTo;
};

const std::vector<std::string> kEmitters = {"ParticaleEmmiter", "ParticaleBoxEmmiter", "ParticaleModelEmmiter",
                                            "ParticaleModelBoxEmmiter"};

// Nine rows in registration order. Each appliesTo list is in the order AppliesTo(k) returns.
const GfxFacts kGfxFacts[] = {
    {"Decals", "GFX_TerraDecals_GUI.txt", "IDD_TerraDecals", {"Terrain"}},
    {"Grass", "GFX_TerraGrass_GUI.txt", "IDD_TerraGrass", {"Terrain"}},
    {"GlobalShadow", "GFX_TerraGlShadow_GUI.txt", "IDD_TGlShadow", {"Terrain"}},
    {"TerraHide", "GFX_TerraHide_GUI.txt", "IDD_TerraHide", {"Terrain"}},
    {"ProjTexture", "GFX_OceanProj_GUI.txt", "IDD_OceanProj", {"Ocean"}},
    {"Reflection", "GFX_Reflection_GUI.txt", "IDD_Reflection",
     {"Model", "Terrain", "ParticaleEmmiter", "ParticaleBoxEmmiter", "ParticaleModelEmmiter", "ParticaleModelBoxEmmiter",
      "BillBoards"}},
    {"PtL Flare", "GFX_PL_Flare_GUI.txt", "IDD_PL_Flare", {"PointLight"}},
    {"Track", "GFX_Track_GUI.txt", "IDD_GFXTrack",
     {"Model", "PointLight", "ParticaleEmmiter", "ParticaleBoxEmmiter", "ParticaleModelEmmiter", "ParticaleModelBoxEmmiter",
      "SFX", "BillBoards", "Clock3D", "Flare"}},
    {"Attach", "GFX_Attach_GUI.txt", "IDD_GFXAttach",
     {"Model", "PointLight", "ParticaleEmmiter", "ParticaleBoxEmmiter", "ParticaleModelEmmiter", "ParticaleModelBoxEmmiter",
      "SFX", "BillBoards", "StaticCamera", "Clock3D", "Flare"}},
};

// The backslash folder the registry puts in front of every GUI file name.
const std::string kGuiFolder = "Data\\Editor\\Node GUI\\";

// Beyond the facts, FindNodeType must return the very same object as NodeTypeAt, and an index just
// past either end yields null.
TEST(TypeRegistry, NodeTypesInFixedOrderWithTheirFacts) {
  const TypeRegistry& registry = ProgramTypes();
  ASSERT_EQ(registry.NodeTypeCount(), 31);
  for (int i = 0; i < 31; ++i) {
    const NodeFacts& want = kNodeFacts[i];
    const NodeTypeInfo* type = registry.NodeTypeAt(i);
    ASSERT_NE(type, nullptr);
    SCOPED_TRACE(want.typeName);
    EXPECT_STREQ(type->TypeName(), want.typeName);
    EXPECT_STREQ(type->ClassName(), want.className);
    EXPECT_STREQ(type->PanelGroup(), want.panelGroup);
    EXPECT_STREQ(type->ButtonCaption(), want.buttonCaption);
    EXPECT_EQ(type->GuiFile(), kGuiFolder + want.guiFile);
    EXPECT_STREQ(type->DialogName(), want.dialogName);
    EXPECT_EQ(type->CanCopy(), want.copy);
    EXPECT_EQ(type->RendersWhenPlaying(), want.play);
    EXPECT_EQ(type->HasPosition(), want.pos);
    EXPECT_EQ(type->HasScale(), want.scale);
    EXPECT_EQ(type->HasRotation(), want.rot);
    EXPECT_EQ(registry.FindNodeType(want.typeName), type);
  }
  EXPECT_EQ(registry.NodeTypeAt(31), nullptr);
  EXPECT_EQ(registry.NodeTypeAt(-1), nullptr);
}

// No modifier allows several copies on one node. AppliesTo one past the last entry returns null.
TEST(TypeRegistry, ModifierTypesInFixedOrderWithTheirAllowedNodes) {
  const TypeRegistry& registry = ProgramTypes();
  ASSERT_EQ(registry.GfxTypeCount(), 9);
  for (int i = 0; i < 9; ++i) {
    const GfxFacts& want = kGfxFacts[i];
    const GfxTypeInfo* type = registry.GfxTypeAt(i);
    ASSERT_NE(type, nullptr);
    SCOPED_TRACE(want.typeName);
    EXPECT_STREQ(type->TypeName(), want.typeName);
    EXPECT_EQ(type->GuiFile(), kGuiFolder + want.guiFile);
    EXPECT_STREQ(type->DialogName(), want.dialogName);
    EXPECT_FALSE(type->AllowsSeveral());
    ASSERT_EQ(type->AppliesToCount(), int(want.appliesTo.size()));
    for (int k = 0; k < type->AppliesToCount(); ++k) EXPECT_EQ(type->AppliesTo(k), want.appliesTo[size_t(k)]);
    EXPECT_EQ(type->AppliesTo(type->AppliesToCount()), nullptr);
  }
  EXPECT_STREQ(registry.GfxTypeAt(8)->TypeName(), "Attach");
  EXPECT_EQ(registry.GfxTypeAt(-1), nullptr);
  EXPECT_EQ(registry.GfxTypeAt(9), nullptr);
}

// Look-ups fail on different case, a trailing space, a misspelling or an empty name. CreateNode
// follows the same rule, and a created node reports the exact requested name.
TEST(TypeRegistry, LookUpsAreExactAndCaseSensitive) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  const TypeRegistry& registry = ProgramTypes();
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"Model", true}, {"model", false}, {"MODEL", false}, {"Model ", false}, {"X Day", true},
               {"x day", false}, {"Triger", true}, {"Trigger", false}, {"Loader", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry.FindNodeType(c.name) != nullptr, c.found);
    SceneNode* node = registry.CreateNode(scene, c.name);
    EXPECT_EQ(node != nullptr, c.found);
    if (node != nullptr) {
      EXPECT_STREQ(node->GetTypeInfo().TypeName(), c.name);
      // Also undoes the index and render-layer registrations that creation made.
      ReleaseAndDeleteNode(node);
    }
  }
  EXPECT_EQ(registry.FindNodeType(nullptr), nullptr);
  // Modifier names are matched case-sensitively as well. The created modifier is attached to
  // nothing, so a plain delete frees it.
  EXPECT_EQ(registry.CreateGfx("track"), nullptr);
  GfxModifier* track = registry.CreateGfx("Track");
  ASSERT_NE(track, nullptr);
  EXPECT_STREQ(track->GetTypeInfo().TypeName(), "Track");
  delete track;
}

// Creating a Model runs its Init, which adds the node to the scene's "Model" index and to render
// layers 0 and -24. Releasing the node empties all three, though the lists themselves remain.
TEST(TypeRegistry, CreateRunsInit) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  SceneNode* model = scene.CreateNode("Model");
  ASSERT_NE(model, nullptr);
  // Init put the model into its NodeIndex list and its render layers.
  const std::vector<SceneNode*>* models = scene.Index().Find("Model");
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->size(), 1u);
  EXPECT_EQ(scene.Queue().FindLayer(0)->entries.size(), 1u);
  EXPECT_EQ(scene.Queue().FindLayer(-24)->entries.size(), 1u);
  SceneNode* triger = scene.CreateNode("Triger");
  // Set to start active, yet still inactive before playing begins.
  EXPECT_TRUE(triger->activeOnStartUp);
  EXPECT_FALSE(triger->IsActive());
  ReleaseAndDeleteNode(model);
  ReleaseAndDeleteNode(triger);
  EXPECT_TRUE(scene.Index().Find("Model")->empty());
  EXPECT_TRUE(scene.Queue().FindLayer(0)->entries.empty());
  EXPECT_TRUE(scene.Queue().FindLayer(-24)->entries.empty());
}

// Both names are matched case-sensitively against the modifier's applies-to list. For example,
// ProjTexture lists Ocean but not FlatOcean. A null on either side, or an unknown name, gives
// false.
TEST(TypeRegistry, GfxAllowedOn) {
  const TypeRegistry& registry = ProgramTypes();
  struct Case {
    const char* node;
    const char* gfx;
    bool allowed;
  } cases[] = {
      {"Terrain", "Decals", true},       {"Model", "Decals", false},        {"Model", "NoSuchGfx", false},
      {"SFX", "Track", true},            {"StaticCamera", "Attach", true},  {"StaticCamera", "Track", false},
      {"PointLight", "PtL Flare", true}, {"PointLight", "PtL flare", false}, {"terrain", "Decals", false},
      {"Ocean", "ProjTexture", true},    {"FlatOcean", "ProjTexture", false}, {"BillBoards", "Reflection", true},
      {"Flare", "Track", true},          {"Flare", "Reflection", false},    {"Clock3D", "Attach", true},
      {"NoSuchNode", "Attach", false},   {"Model", nullptr, false},         {nullptr, "Attach", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node ? c.node : "null") + " / " + (c.gfx ? c.gfx : "null"));
    EXPECT_EQ(registry.GfxAllowedOn(c.node, c.gfx), c.allowed);
  }
}

// Triger has no property set; DualTriger has one.
TEST(TypeRegistry, PropertySetsOfBuiltTypes) {
  const TypeRegistry& registry = ProgramTypes();
  EXPECT_EQ(registry.FindNodeType("Triger")->PropertySetOf(), nullptr);
  EXPECT_NE(registry.FindNodeType("DualTriger")->PropertySetOf(), nullptr);
}

// Adding the same type again is accepted until kCapacity entries, and one more is refused. An
// applies-to list keeps at most kMaxAppliesTo names out of 25 offered, and each name is cut to one
// less than its slot size.
TEST(TypeRegistry, CapacityLimits) {
  TypeRegistry registry;
  for (int i = 0; i < TypeRegistry::kCapacity; ++i) EXPECT_TRUE(registry.AddNodeType(ProbeNode::Type()));
  EXPECT_FALSE(registry.AddNodeType(ProbeNode::Type()));
  EXPECT_EQ(registry.NodeTypeCount(), TypeRegistry::kCapacity);

  GfxType<ProbeGfx> wide({.typeName = "Wide", .guiFile = "", .dialogName = ""}, {});
  for (int i = 0; i < 25; ++i) wide.AddAppliesTo(("Node" + std::to_string(i)).c_str());
  EXPECT_EQ(wide.AppliesToCount(), kMaxAppliesTo);
  // Names are cut to 63 characters rather than written past the slot.
  std::string longName(100, 'n');
  GfxType<ProbeGfx> cut({.typeName = "Cut", .guiFile = "", .dialogName = ""}, {longName.c_str()});
  EXPECT_EQ(std::strlen(cut.AppliesTo(0)), size_t(kAppliesToNameSize - 1));
}

// Clone copies the name, position, fields and vector contents; pushing onto the copy's vector
// leaves the source with 3. It resets transformDirty to 2 although the source had 0. It creates
// new modifiers owned by the copy, and ProbeGfx strength starts again at 0.
TEST(TypeRegistry, CloneCopiesFieldsAndModifiers) {
  DevicelessServices offline;
  Scene scene(ProbeRegistry(), offline);
  auto* source = static_cast<ProbeNode*>(scene.CreateNode("Probe"));
  source->SetName("Rock");
  source->SetPosition(1, 2, 3);
  source->power = 0.25f;
  source->list = {4, 5, 6};
  source->transformDirty = 0;
  auto* gfx = static_cast<ProbeGfx*>(ProbeRegistry().CreateGfx("ProbeGfx"));
  gfx->Attach(*source);
  gfx->strength = 7;
  source->modifiers.push_back(gfx);

  auto* copy = static_cast<ProbeNode*>(source->GetTypeInfo().Clone(*source));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "Rock");
  EXPECT_EQ(copy->position[1], 2);
  EXPECT_EQ(copy->power, 0.25f);
  EXPECT_EQ(copy->list, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(copy->transformDirty, 2);
  ASSERT_EQ(copy->modifiers.size(), 1u);
  EXPECT_NE(copy->modifiers[0], gfx);
  EXPECT_EQ(copy->modifiers[0]->owner, copy);
  // Only the attachment modifier copies its data; the others start fresh.
  EXPECT_EQ(static_cast<ProbeGfx*>(copy->modifiers[0])->strength, 0);
  copy->list.push_back(7);
  EXPECT_EQ(source->list.size(), 3u);
  ReleaseAndDeleteNode(copy);
  ReleaseAndDeleteNode(source);
}

// The copy keeps the timer and both commands. Cloning also runs Init, so the index then holds two
// triggers.
TEST(TypeRegistry, CloneOfATrigerKeepsItsCommands) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  auto* source = static_cast<Triger*>(scene.CreateNode("Triger"));
  source->timeToSend = 3;
  source->commands.resize(2);
  std::strcpy(source->commands[1].target, "Door");
  auto* copy = static_cast<Triger*>(Triger::Type().Clone(*source));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->timeToSend, 3);
  ASSERT_EQ(copy->commands.size(), 2u);
  EXPECT_STREQ(copy->commands[1].target, "Door");
  // Both are registered as triggers.
  EXPECT_EQ(scene.Index().Find("Triger")->size(), 2u);
  ReleaseAndDeleteNode(copy);
  ReleaseAndDeleteNode(source);
}

// Clone returns null for the SaverController type, which reports itself as a controller.
TEST(TypeRegistry, SaverControllerIsNotCloned) {
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  SceneNode* controller = scene.CreateNode("SaverController");
  EXPECT_EQ(controller->GetTypeInfo().Clone(*controller), nullptr);
  EXPECT_TRUE(controller->GetTypeInfo().IsController());
  ReleaseAndDeleteNode(controller);
}

}  // namespace
