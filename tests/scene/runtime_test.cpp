// The scene runtime: render layers and the post-processing slot, visibility
// rules, NodeIndex ordering, the Update walk, play start and stop, clearing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/all_types.h"
#include "probe_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

using Lines = std::vector<std::string>;

// Creates the node through the scene's type registry by type name, so the cast holds only while
// "Probe" is registered as a ProbeNode type. The node is named before AddNode and returned
// unregistered, so each test chooses its own render layers.
ProbeNode* NewProbe(Scene& scene, const char* name) {
  auto* node = static_cast<ProbeNode*>(scene.CreateNode("Probe"));
  node->SetName(name);
  scene.AddNode(node);
  return node;
}

// The post-processing stage callback ignores its context pointer and only appends "post" to the
// shared probe log. The position of "post" among the "render" lines therefore shows where in the
// frame the queue ran the stage.
void LogStage(void*) { ProbeLog().push_back("post"); }

class Runtime : public ::testing::Test {
 protected:
  // This initialiser overrides the member's default one below, so fixture scenes use ProbeRegistry
  // rather than ProgramTypes. The log is cleared last so that output from Initialise and from
  // setting the stage never reaches a test's first expectation.
  Runtime() : scene(ProbeRegistry(), offline) {
    scene.Initialise();
    scene.Queue().SetPostProcessStage(LogStage, nullptr);
    ProbeLog().clear();
  }
  // Clears the shared log before one Render(true) call and returns a copy of it, so each result
  // holds exactly one frame.
  Lines Frame() {
    ProbeLog().clear();
    scene.Render(true);
    return ProbeLog();
  }
  // Registers the node's own Render on the layer keyed by `order`. The layer number appears in
  // each "render" log line.
  void On(SceneNode* node, int order) { scene.Queue().Register(node, &SceneNode::Render, order); }

  // Declared before `scene` because members are built in declaration order and `scene` is
  // constructed from it.
  DevicelessServices offline;
  // This default initialiser is used only by constructors that do not name `scene`; the fixture
  // constructor above replaces it.
  Scene scene{ProgramTypes(), offline};
};

// Registration order is scrambled on purpose. The draw order follows the layer key (-10, 0, 11),
// and the stage runs before layer 25, which is the only layer above 24.
TEST_F(Runtime, LayersDrawInAscendingOrderWithOnePostProcessStage) {
  ProbeNode* a = NewProbe(scene, "a");
  ProbeNode* b = NewProbe(scene, "b");
  On(a, 11);
  On(b, -10);
  On(b, 25);
  On(a, 0);
  EXPECT_EQ(Frame(), (Lines{"render b -10", "render a 0", "render a 11", "post", "render b 25"}));
}

// Layer 24 still draws before the stage, so the stage comes last when nothing is above 24. The
// second scene is never initialised and has no layers, yet one Render still calls the stage
// exactly once.
TEST_F(Runtime, PostProcessRunsAfterTheLastLayerWhenNoneIsAbove24) {
  ProbeNode* a = NewProbe(scene, "a");
  On(a, 24);
  On(a, 12);
  EXPECT_EQ(Frame(), (Lines{"render a 12", "render a 24", "post"}));
  DevicelessServices emptyOffline;
  Scene empty{ProgramTypes(), emptyOffline};
  empty.Queue().SetPostProcessStage(LogStage, nullptr);
  ProbeLog().clear();
  empty.Render(true);
  EXPECT_EQ(ProbeLog(), Lines{"post"});
}

// Messages is added before the light. The layer list still comes out sorted by key, and Messages'
// layer lands after the stage.
TEST_F(Runtime, MessagesLayerComesAfterThePostProcessStage) {
  // The real types: Messages registers on 25, a point light on -10.
  SceneNode* messages = scene.CreateNode("Messages");
  SceneNode* light = scene.CreateNode("PointLight");
  scene.AddNode(messages);
  scene.AddNode(light);
  std::vector<int> orders;
  // LayerAt walks the layers in ascending key order, not in the order the nodes were added.
  for (int i = 0; i < scene.Queue().LayerCount(); ++i) orders.push_back(scene.Queue().LayerAt(i).order);
  EXPECT_EQ(orders, (std::vector<int>{-10, 25}));
  EXPECT_EQ(Frame(), Lines{"post"});  // bare types draw nothing yet; the stage still runs once
}

// A second registration of the same node and method on layer 11 is ignored. Each Unregister call
// then takes out one entry, the lowest-keyed first, while the emptied layers stay counted.
TEST_F(Runtime, RegistrationIsOncePerLayer) {
  ProbeNode* a = NewProbe(scene, "a");
  On(a, 11);
  On(a, 11);
  On(a, 12);
  EXPECT_EQ(Frame(), (Lines{"render a 11", "render a 12", "post"}));
  scene.Queue().Unregister(a, &SceneNode::Render);  // the first matching entry only
  EXPECT_EQ(Frame(), (Lines{"render a 12", "post"}));
  scene.Queue().Unregister(a, &SceneNode::Render);
  EXPECT_EQ(Frame(), Lines{"post"});
  EXPECT_EQ(scene.Queue().LayerCount(), 2);  // emptied layers stay
}

// The modifier is registered on layer 12, so it draws between layers 0 and 20. Within layer 0, a
// draws before b because a was registered first.
TEST_F(Runtime, HiddenNodesAndTheirModifiersAreSkipped) {
  ProbeNode* a = NewProbe(scene, "a");
  ProbeNode* b = NewProbe(scene, "b");
  GfxModifier* gfx = scene.Registry().CreateGfx("ProbeGfx");
  gfx->Attach(*a);
  a->modifiers.push_back(gfx);
  scene.Queue().Register(gfx, &GfxModifier::Render, 12);
  On(a, 0);
  On(a, 20);
  On(b, 0);
  EXPECT_EQ(Frame(), (Lines{"render a 0", "render b 0", "render gfx of a 12", "render a 20", "post"}));
  // Hiding the node removes both its own entries and its modifier's entries from the frame.
  a->SetVisible(false);
  EXPECT_EQ(Frame(), (Lines{"render b 0", "post"}));
  a->SetVisible(true);
  a->renderSuppressed = true;  // suppresses the node's own entries, not its modifiers'
  EXPECT_EQ(Frame(), (Lines{"render b 0", "render gfx of a 12", "post"}));
}

// The same registration draws in editing, disappears after StartPlaying, and returns after
// StopPlaying. The skip therefore depends on the play state, not on a change to the queue.
TEST_F(Runtime, TypesThatDoNotRenderWhenPlayingAreSkippedOnlyWhilePlaying) {
  // ProbeAid is drawn only as an editor aid, like a camera marker.
  auto* aid = static_cast<ProbeNode*>(scene.CreateNode("ProbeAid"));
  aid->SetName("aid");
  scene.AddNode(aid);
  ProbeNode* a = NewProbe(scene, "a");
  On(aid, 20);
  On(a, 0);
  EXPECT_EQ(Frame(), (Lines{"render a 0", "render aid 20", "post"}));
  scene.StartPlaying();
  EXPECT_EQ(Frame(), (Lines{"render a 0", "post"}));
  scene.StopPlaying();
  EXPECT_EQ(Frame(), (Lines{"render a 0", "render aid 20", "post"}));
}

// Render never draws the depth-mask layer; only DrawDepthMask does. The log line "render a -24"
// shows that kDepthMaskLayer is layer -24 here. DrawDepthMask skips hidden nodes just as Render
// does.
TEST_F(Runtime, DepthMaskLayerIsLeftToThePostProcessStage) {
  ProbeNode* a = NewProbe(scene, "a");
  On(a, kDepthMaskLayer);
  On(a, 0);
  EXPECT_EQ(Frame(), (Lines{"render a 0", "post"}));
  ProbeLog().clear();
  scene.Queue().DrawDepthMask(false);
  EXPECT_EQ(ProbeLog(), Lines{"render a -24"});
  a->SetVisible(false);
  ProbeLog().clear();
  scene.Queue().DrawDepthMask(false);
  EXPECT_TRUE(ProbeLog().empty());
}

// RenderNodeNow draws only the given node's entries, in layer order, and leaves out the depth-mask
// layer and node b. With true, the modifier on layer 11 slots in between layers 0 and 12. A hidden
// node draws nothing, even with its modifiers requested.
TEST_F(Runtime, RenderNodeNowDrawsOneNodeAndOptionallyItsModifiers) {
  ProbeNode* a = NewProbe(scene, "a");
  ProbeNode* b = NewProbe(scene, "b");
  GfxModifier* gfx = scene.Registry().CreateGfx("ProbeGfx");
  gfx->Attach(*a);
  a->modifiers.push_back(gfx);
  scene.Queue().Register(gfx, &GfxModifier::Render, 11);
  On(a, kDepthMaskLayer);
  On(a, 0);
  On(b, 0);
  On(a, 12);
  ProbeLog().clear();
  scene.RenderNodeNow(a, false);
  EXPECT_EQ(ProbeLog(), (Lines{"render a 0", "render a 12"}));
  ProbeLog().clear();
  scene.RenderNodeNow(a, true);
  EXPECT_EQ(ProbeLog(), (Lines{"render a 0", "render gfx of a 11", "render a 12"}));
  a->SetVisible(false);
  ProbeLog().clear();
  scene.RenderNodeNow(a, true);
  EXPECT_TRUE(ProbeLog().empty());
}

// Keys {5, 1, 5, 0} must come out as n3(0), n1(1), n0(5), n2(5). Equal keys keep insertion order,
// so n0 stays ahead of n2.
TEST_F(Runtime, NodeIndexKeepsSortKeyOrder) {
  NodeIndex index;
  ProbeNode* nodes[4];
  int keys[] = {5, 1, 5, 0};
  for (int i = 0; i < 4; ++i) {
    nodes[i] = NewProbe(scene, ("n" + std::to_string(i)).c_str());
    nodes[i]->sortKey = keys[i];
    index.Add(nodes[i], "List");
  }
  // Adding a node that is already in the list leaves the list unchanged; the expected list below
  // has four entries, not five.
  index.Add(nodes[1], "List");  // already there
  const std::vector<SceneNode*>* list = index.Find("List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*list, (std::vector<SceneNode*>{nodes[3], nodes[1], nodes[0], nodes[2]}));
  EXPECT_EQ(index.Find("list"), nullptr);  // names compare exactly
  index.Remove(nodes[0], "List");
  EXPECT_EQ(*index.Find("List"), (std::vector<SceneNode*>{nodes[3], nodes[1], nodes[2]}));
  // Copied first because each Remove changes the list that Find returns, which would upset a loop
  // over it directly.
  std::vector<SceneNode*> all = *index.Find("List");
  for (SceneNode* n : all) index.Remove(n, "List");
  ASSERT_NE(index.Find("List"), nullptr);  // the list stays, empty
  EXPECT_TRUE(index.Find("List")->empty());
}

// Two updates of 0.25 s each. A node with updating disabled is skipped, but its modifier is still
// updated both times.
TEST_F(Runtime, UpdateWalksControllersThenObjectsAndAlwaysTheModifiers) {
  ProbeNode* a = NewProbe(scene, "a");
  ProbeNode* paused = NewProbe(scene, "paused");
  auto* gfx = static_cast<ProbeGfx*>(scene.Registry().CreateGfx("ProbeGfx"));
  gfx->Attach(*paused);
  paused->modifiers.push_back(gfx);
  paused->SetUpdateEnabled(false);
  scene.Update(0.25f);
  scene.Update(0.25f);
  EXPECT_EQ(a->updates, 2);
  EXPECT_EQ(a->lastSeconds, 0.25f);
  EXPECT_EQ(paused->updates, 0);
  EXPECT_EQ(gfx->updates, 2);
}

// Play start calls each node's start and then its modifiers' start, in list order. It applies
// ShowOnStartUp and ActiveOnStartUp. Play stop runs the matching stops, makes hidden nodes visible
// again, leaves nodes inactive and puts back the view saved at start.
TEST_F(Runtime, PlayStartAndStop) {
  ProbeNode* shown = NewProbe(scene, "shown");
  ProbeNode* hidden = NewProbe(scene, "hidden");
  hidden->showOnStartUp = false;
  hidden->activeOnStartUp = false;
  auto* gfx = static_cast<ProbeGfx*>(scene.Registry().CreateGfx("ProbeGfx"));
  gfx->Attach(*hidden);
  hidden->modifiers.push_back(gfx);
  // The fields in brace order are xc, yc, zc, alpha, betta, so xc is 1 and betta is 5.
  scene.View() = {1, 2, 3, 4, 5};
  ProbeLog().clear();
  scene.StartPlaying();
  EXPECT_TRUE(scene.IsPlaying());
  EXPECT_EQ(ProbeLog(), (Lines{"start shown", "start hidden", "gfx start hidden"}));
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_TRUE(shown->IsActive());
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_FALSE(hidden->IsActive());

  scene.View() = {9, 9, 9, 9, 9};  // a camera moved the view while playing
  ProbeLog().clear();
  scene.StopPlaying();
  EXPECT_FALSE(scene.IsPlaying());
  EXPECT_EQ(ProbeLog(), (Lines{"stop shown", "stop hidden", "gfx stop hidden"}));
  EXPECT_TRUE(hidden->IsVisible());
  EXPECT_FALSE(shown->IsActive());
  EXPECT_EQ(scene.View().xc, 1);
  EXPECT_EQ(scene.View().betta, 5);
}

// The model and its Reflection modifier put one entry into the "ReflectedGeometry" index list.
// After Clear, every index list is still found but empty, and every layer remains with no entries.
TEST_F(Runtime, ClearReleasesEverything) {
  SceneNode* model = scene.CreateNode("Model");
  scene.AddNode(model);
  GfxModifier* reflection = scene.Registry().CreateGfx("Reflection");
  reflection->Attach(*model);
  model->modifiers.push_back(reflection);
  // "Triger" is the registered type name and must be spelled as it stands.
  scene.AddNode(scene.CreateNode("Triger"));
  scene.AddNode(scene.CreateNode("SaverController"));
  SceneFolder folder;
  scene.folders.push_back(folder);
  EXPECT_EQ(scene.Index().Find("ReflectedGeometry")->size(), 1u);
  scene.Clear();
  EXPECT_EQ(scene.ObjectCount(), 0);
  EXPECT_EQ(scene.ControllerCount(), 0);
  EXPECT_TRUE(scene.folders.empty());
  EXPECT_TRUE(scene.Index().Find("Model")->empty());
  EXPECT_TRUE(scene.Index().Find("Triger")->empty());
  EXPECT_TRUE(scene.Index().Find("ReflectedGeometry")->empty());
  for (int i = 0; i < scene.Queue().LayerCount(); ++i) EXPECT_TRUE(scene.Queue().LayerAt(i).entries.empty());
}

// The file's lamp trigger has TimeToSend 0.5 and targets "lamp" in lower case. It still hides the
// node named "Lamp" in the older scene, and only that one.
TEST_F(Runtime, NodesBelongToTheSceneTheyWereCreatedFor) {
  // A newer scene exists while the older one loads: what the file's nodes
  // and modifiers register lands in the older one, whose play state and
  // nodes their commands see.
  DevicelessServices newerOffline;
  Scene newer(ProbeRegistry(), newerOffline);
  newer.Initialise();
  SceneNode* newerLamp = newer.CreateNode("Probe");
  newerLamp->SetName("Lamp");
  newer.AddNode(newerLamp);
  const char kText[] = R"(<Scene><SceneObjects>
    <Node><Name val="Lamp"></Name><Type val="Probe"></Type><Properties></Properties></Node>
    <Node><Name val="Note"></Name><Type val="Messages"></Type><Properties></Properties></Node>
    <Node><Name val="Land"></Name><Type val="Terrain"></Type><Properties></Properties>
      <GFX><Type val="Decals"></Type><Properties></Properties></GFX></Node>
    <Node><Name val="T"></Name><Type val="Triger"></Type><Properties>
      <TimeToSend val="0.500000"></TimeToSend>
      <command><Node val="lamp"></Node><command val="Hide"></command></command>
    </Properties></Node>
  </SceneObjects></Scene>)";
  ASSERT_EQ(scene.LoadSceneFromText(kText, sizeof kText - 1), kSceneLoaded);

  std::vector<int> orders;
  for (int i = 0; i < scene.Queue().LayerCount(); ++i) orders.push_back(scene.Queue().LayerAt(i).order);
  // The newer scene stays with no layers and no "Triger" index list. Only the scene the text was
  // loaded into collects the registrations.
  EXPECT_EQ(orders, (std::vector<int>{kDepthMaskLayer, 0, 11, 25}));  // terrain, decals, messages
  EXPECT_EQ(newer.Queue().LayerCount(), 0);
  ASSERT_NE(scene.Index().Find("Triger"), nullptr);
  EXPECT_EQ(scene.Index().Find("Triger")->size(), 1u);
  EXPECT_EQ(newer.Index().Find("Triger"), nullptr);

  // Only the older scene's play start lets its trigger count down.
  newer.StartPlaying();
  // One second passes 0.5 s, yet the lamp stays shown: starting play on the newer scene does not
  // start this scene's trigger.
  scene.Update(1);
  SceneNode* lamp = scene.FindNodeByName("Lamp");
  EXPECT_TRUE(lamp->IsVisible());
  scene.StartPlaying();
  scene.Update(1);
  EXPECT_FALSE(lamp->IsVisible());
  EXPECT_TRUE(newerLamp->IsVisible());

  // Deleting a node releases it from its own scene, whichever is newer.
  scene.DeleteNode(scene.FindNodeByName("Note"));
  EXPECT_TRUE(scene.Queue().FindLayer(25)->entries.empty());
}

// Each scene's model asks only the mesh cache of the services that scene was built with. Adding a
// model to b raises b's count to 1 and leaves a's count at 1.
TEST(SceneServices, NodesLoadThroughTheirOwnScenesServices) {
  // Two scenes with services of their own share no cache entries: a model
  // asks only its scene's mesh cache (for the editor's placeholder, in Init).
  DevicelessServices first, second;
  Scene a{ProgramTypes(), first};
  Scene b{ProgramTypes(), second};
  SceneNode* model = a.CreateNode("Model");
  a.AddNode(model);
  EXPECT_EQ(&model->Services(), &first.services);
  EXPECT_EQ(first.services.meshes.Count(), 1);
  EXPECT_EQ(second.services.meshes.Count(), 0);
  b.AddNode(b.CreateNode("Model"));
  EXPECT_EQ(second.services.meshes.Count(), 1);
  EXPECT_EQ(first.services.meshes.Count(), 1);
}

// Deleting the selected node resets the selection to null and drops its layer-0 entry, so the next
// frame shows only the stage.
TEST_F(Runtime, DeleteNodeForgetsTheSelection) {
  ProbeNode* a = NewProbe(scene, "a");
  On(a, 0);
  scene.selectedNode = a;
  scene.DeleteNode(a);
  EXPECT_EQ(scene.selectedNode, nullptr);
  EXPECT_EQ(scene.ObjectCount(), 0);
  EXPECT_EQ(Frame(), Lines{"post"});  // no dangling entry is drawn
}

}  // namespace
