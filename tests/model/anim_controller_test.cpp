// AnimController playback over small clips in a pack: looping, events once
// per pass, end-of-node links through logic nodes, commands, blending, reset,
// vertex animation, and the graph and sequence stores on pack and disk.
#include <gtest/gtest.h>
#include <unistd.h>  // chdir, getcwd

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "../support/temp_folder.h"
#include "anim_test_files.h"
#include "media/archive_writer.h"
#include "model/anim_controller.h"
#include "base/c_random.h"

using namespace anim_test;

namespace {

struct EventLog {
  std::vector<std::string> lines;  // "p1/p2"
};

void Record(void* target, const AnimEventParams& params) {
  static_cast<EventLog*>(target)->lines.push_back(std::string(params.p[0]) + "/" + params.p[1]);
}

size_t Count(const EventLog& log, const std::string& line) {
  return size_t(std::count(log.lines.begin(), log.lines.end(), line));
}

// The y-axis angle (degrees) and translation of a rotation-translation matrix.
float YDegrees(const Float4x4& m) { return std::atan2(-m.m[0][2], m.m[0][0]) * 180.f / kPi; }

class AnimControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ArchiveWriter writer;
    Add(writer, "turn0.esa", WriteEsa(TurningEsa(1000, 500, {0.f}, {0.f})));
    Add(writer, "turn90.esa", WriteEsa(TurningEsa(1000, 500, {90.f}, {90.f}, 10.f, 10.f)));
    Add(writer, "sweep.esa", WriteEsa(TurningEsa(1000, 250, {0.f, 0.f}, {90.f, 180.f}, 0.f, 4.f)));
    Add(writer, "short.esa", WriteEsa(TurningEsa(100, 50, {0.f}, {0.f})));
    Add(writer, "flag.efa", WriteEfa(MovingEfa(1000, 500, {"Flag"}, 2, 0.f, 2.f)));
    pack_ = writer.Finish();
    store_.fromPack = true;
    store_.SetPack({pack_.data(), pack_.size()});
  }

  static void Add(ArchiveWriter& writer, const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(writer.AddFile(std::string("Data\\Anims\\") + name, bytes.data(), bytes.size(), 0));
  }

  // A graph over the pack's clips: sequence 0 turn0, 1 turn90, 2 sweep, 3 short, 4 flag.
  static AnimGraph Graph(std::vector<AnimNode> nodes, const char* start = "") {
    AnimGraph graph;
    CopyText(graph.startNode, start);
    graph.nodes = std::move(nodes);
    for (const char* name : {"turn0.esa", "turn90.esa", "sweep.esa", "short.esa", "flag.efa"})
      graph.sequences.push_back(SequenceFile("\\Data\\Anims\\", name));
    return graph;
  }

  // Loads and puts the start node at time 0 (a looped start is random otherwise).
  void Load(AnimController& controller, const AnimGraph& graph) {
    ASSERT_TRUE(controller.LoadGraph(graph, store_));
    controller.SetNode(controller.StartNode(), 0.f);
  }

  std::vector<uint8_t> pack_;
  AnimSequenceStore store_;
};

// [SECTION] Time and events

TEST_F(AnimControllerTest, LoopedNodeAfterTwoAndAHalfSecondsIsHalfwayWithEventsOncePerPass) {
  AnimNode loop = Node("Loop", 0, true);
  loop.events = {Event(0.5f, "command", "Lamp", "Hide"), Event(0.2f, "command", "Door", "Open")};
  AnimController controller;
  Load(controller, Graph({loop}));
  EventLog log;
  controller.AddEventSink(&log, Record, "command");

  controller.Update(2.5f);
  EXPECT_EQ(controller.CurrentNode(), 0);
  EXPECT_EQ(controller.CurrentTimeMs(), 500);
  // Passes 1 and 2 fired both events; the third pass is at 500 ms: past 0.2, not past 0.5.
  EXPECT_EQ(Count(log, "Lamp/Hide"), 2u);
  EXPECT_EQ(Count(log, "Door/Open"), 3u);
  controller.Update(0.1f);
  EXPECT_EQ(Count(log, "Lamp/Hide"), 3u);
  EXPECT_EQ(Count(log, "Door/Open"), 3u);
}

TEST_F(AnimControllerTest, EventFiresOncePerPassAfterItsTime) {
  AnimNode loop = Node("Loop", 0, true);
  loop.events = {Event(0.5f, "command", "Lamp", "Hide"), Event(0.3f, "sound", "Bell", "Play")};
  AnimController controller;
  Load(controller, Graph({loop}));
  EventLog log, other, second;
  controller.AddEventSink(&log, Record, "COMMAND");  // sink names ignore case
  controller.AddEventSink(&second, Record, "command");  // a second sink of that name is refused
  controller.AddEventSink(&other, Record, "elsewhere");

  // Fires for the first time only once the time is past 0.5 s.
  const struct {
    int step;
    size_t fired;
  } expected[] = {{5, 0}, {6, 1}, {10, 1}, {11, 1}, {15, 1}, {16, 2}, {30, 3}};
  int step = 0;
  for (const auto& e : expected) {
    for (; step < e.step; ++step) controller.Update(0.1f);
    EXPECT_EQ(log.lines.size(), e.fired) << "after " << step << " steps of 0.1 s";
  }
  EXPECT_EQ(log.lines[0], "Lamp/Hide");
  EXPECT_TRUE(second.lines.empty());
  EXPECT_TRUE(other.lines.empty());  // "sound" has no sink here
}

TEST_F(AnimControllerTest, ShortFramesAddUpToWholeMilliseconds) {
  AnimController controller;
  Load(controller, Graph({Node("Loop", 0, false)}));
  // 1/60 s is 16.67 ms: dropping the fraction each frame would lose 40 ms a second.
  for (int i = 0; i < 60; ++i) controller.Update(1.f / 60.f);
  EXPECT_NEAR(controller.CurrentTimeMs(), 1000, 1);
  for (float bad : {-1.f, std::nanf(""), 0.f}) controller.Update(bad);
  EXPECT_NEAR(controller.CurrentTimeMs(), 1000, 1);
}

TEST_F(AnimControllerTest, ResetStartsALoopedStartNodeAtARandomTime) {
  AnimController controller;
  ASSERT_TRUE(controller.LoadGraph(Graph({Node("Loop", 2, true), Node("Once", 2, false)}), store_));
  std::set<int> times;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::srand(seed);
    int expected = int(CRand() / kCRandMax * 1000);
    std::srand(seed);
    controller.Reset();
    EXPECT_EQ(controller.CurrentTimeMs(), expected);
    EXPECT_EQ(controller.CurrentNode(), 0);
    EXPECT_FALSE(controller.Started());
    times.insert(controller.CurrentTimeMs());
  }
  EXPECT_GT(times.size(), 1u);

  AnimController once;
  ASSERT_TRUE(once.LoadGraph(Graph({Node("Once", 2, false), Node("Loop", 2, true)}), store_));
  once.Update(0.3f);
  once.Reset();
  EXPECT_EQ(once.CurrentTimeMs(), 0);  // not looped: from the start
}

// [SECTION] Links

TEST_F(AnimControllerTest, DefLinkThroughARandomLogicNodeReachesEachOfItsThreeTargets) {
  AnimNode logic = Node("Pick", -1, false, {Link("", "B"), Link("", "C"), Link("", "D")});
  logic.logicNode = true;
  logic.rndLinkMove = true;
  AnimController controller;
  Load(controller, Graph({Node("A", 3, false, {Link("", "Pick")}), logic, Node("B", 0, true), Node("C", 0, true),
                          Node("D", 0, true)}));
  std::set<int> reached;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::srand(seed);
    controller.SetNode(0, 0.f);
    controller.Update(0.15f);  // past the 100 ms of A
    int node = controller.CurrentNode();
    ASSERT_GE(node, 2);  // never stops on A or on the logic node
    reached.insert(node);
    EXPECT_EQ(controller.CurrentTimeMs(), 0);
  }
  EXPECT_EQ(reached, (std::set<int>{2, 3, 4}));

  // Without RNDLinkMove the logic node always takes its first link.
  AnimController first;
  logic.rndLinkMove = false;
  Load(first, Graph({Node("A", 3, false, {Link("", "Pick")}), logic, Node("B", 0, true), Node("C", 0, true),
                     Node("D", 0, true)}));
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::srand(seed);
    first.SetNode(0, 0.f);
    first.Update(0.15f);
    EXPECT_EQ(first.CurrentNode(), 2);
  }
}

TEST_F(AnimControllerTest, EndOfNodeFollowsDefLinkBlendingOnlyAfterTheFirstTransition) {
  AnimNode a = Node("A", 3, false, {Link("", "B", 0.3f)});
  AnimNode b = Node("B", 3, false, {Link("", "C", 0.4f)});
  AnimNode c = Node("C", 3, false, {Link("back", "A", 0.6f), Link("", "End", 0.7f)});
  c.defLink = 1;
  AnimNode end = Node("End", 3, false);  // no links: plays on
  AnimController controller;
  Load(controller, Graph({a, b, c, end}));
  controller.Reset();
  EXPECT_FALSE(controller.Started());

  controller.Update(0.15f);  // A ends: the first transition after a reset is not blended
  EXPECT_EQ(controller.CurrentNode(), 1);
  EXPECT_TRUE(controller.Started());
  EXPECT_FLOAT_EQ(controller.BlendTime(), 0.f);
  EXPECT_EQ(controller.PreviousNode(), 0);

  controller.Update(0.15f);  // B ends: C is entered with C's own DefLink blend time
  EXPECT_EQ(controller.CurrentNode(), 2);
  EXPECT_FLOAT_EQ(controller.BlendTime(), 0.7f);

  controller.Update(0.15f);  // C ends: End has no links, so no blending
  EXPECT_EQ(controller.CurrentNode(), 3);
  EXPECT_FLOAT_EQ(controller.BlendTime(), 0.f);

  controller.Update(0.25f);  // End has nowhere to go: it plays on within its length
  EXPECT_EQ(controller.CurrentNode(), 3);
  EXPECT_EQ(controller.CurrentTimeMs(), 50);

  controller.Reset();  // a reset makes the next transition unblended again
  controller.Update(0.15f);
  controller.Update(0.15f);
  EXPECT_EQ(controller.CurrentNode(), 2);
  EXPECT_FLOAT_EQ(controller.BlendTime(), 0.7f);
}

TEST_F(AnimControllerTest, FollowLinkTakesNamedLinksAlsoThroughLogicNodes) {
  AnimNode logic = Node("Moves", -1, false, {Link("run", "Run", 0.25f), Link("jump", "Jump", 0.5f)});
  logic.logicNode = true;
  AnimController controller;
  Load(controller, Graph({Node("Idle", 0, true, {Link("Walk", "Walk", 0.4f), Link("more", "Moves")}),
                          Node("Walk", 1, true), Node("Run", 1, true), Node("Jump", 1, true), logic}));
  controller.Update(0.3f);

  // Unknown commands: false, and nothing changes.
  for (const char* command : {"fly", "", "Walkk", "Moves"}) {
    EXPECT_FALSE(controller.FollowLink(command)) << command;
    EXPECT_EQ(controller.CurrentNode(), 0);
    EXPECT_EQ(controller.CurrentTimeMs(), 300);
    EXPECT_FLOAT_EQ(controller.BlendRemaining(), 0.f);
  }
  EXPECT_FALSE(controller.FollowLink(nullptr));

  EXPECT_TRUE(controller.FollowLink("JUMP"));  // a link of the logic node Idle leads to
  EXPECT_EQ(controller.CurrentNode(), 3);
  EXPECT_EQ(controller.CurrentTimeMs(), 0);
  EXPECT_FLOAT_EQ(controller.BlendTime(), 0.5f);

  controller.SetNode(0, 0.f);
  EXPECT_TRUE(controller.FollowLink("walk"));  // command names ignore case
  EXPECT_EQ(controller.CurrentNode(), 1);
  EXPECT_FLOAT_EQ(controller.BlendTime(), 0.4f);
  EXPECT_FALSE(controller.FollowLink("walk"));  // Walk has no links

  // A link into a logic node does not stop there: it goes on by the logic node's first link.
  controller.SetNode(0, 0.f);
  EXPECT_TRUE(controller.FollowLink("more"));
  EXPECT_EQ(controller.CurrentNode(), 2);
  EXPECT_FLOAT_EQ(controller.BlendTime(), kDefaultBlendTime);
}

TEST_F(AnimControllerTest, StartNodeByNameElseTheFirst) {
  struct Case {
    const char* start;
    int node;
  };
  for (const Case& c : {Case{"walk", 1}, Case{"WALK", 1}, Case{"Idle", 0}, Case{"Nowhere", 0}, Case{"", 0}}) {
    AnimController controller;
    ASSERT_TRUE(controller.LoadGraph(Graph({Node("Idle", 0, false), Node("Walk", 1, false)}, c.start), store_));
    EXPECT_EQ(controller.StartNode(), c.node) << c.start;
    EXPECT_EQ(controller.CurrentNode(), c.node) << c.start;
  }
}

// [SECTION] Bones

TEST_F(AnimControllerTest, SkeletonComesFromTheFirstSkeletalClipAndSkinsAgainstTheBind) {
  AnimController controller;
  AnimGraph graph = Graph({Node("Sweep", 1, false)});
  // An EFA first: the first skeletal clip (two bones) still gives the bones,
  // and a later one with fewer does not change them.
  graph.sequences = {SequenceFile("\\Data\\Anims\\", "flag.efa"), SequenceFile("\\Data\\Anims\\", "sweep.esa"),
                     SequenceFile("\\Data\\Anims\\", "turn0.esa")};
  Load(controller, graph);
  ASSERT_EQ(controller.BoneCount(), 2);
  EXPECT_STREQ(controller.Bone(1).name, "Bone1");

  // Bone 1 binds at (0, 1, 0) turned 90 degrees about y.
  Float4x4 bind = MatrixRotationTranslation(YRotation(90.f), Float3{0, 1, 0});
  Float4x4 inverse;
  ASSERT_TRUE(MatrixInverse(bind, inverse));
  controller.SetBoneBind(1, bind, inverse);
  controller.SetBoneBind(7, bind, inverse);  // out of range: ignored

  controller.Update(0.5f);  // sweep: bone 1 at 90 degrees, x 2
  controller.ComputeBones();
  Float4x4 sampled = controller.SampledMatrix(1);
  EXPECT_NEAR(YDegrees(sampled), 90.f, 1e-3f);
  EXPECT_NEAR(sampled.m[3][0], 2.f, 1e-5f);
  EXPECT_NEAR(sampled.m[3][1], 1.f, 1e-5f);
  // The bind pose point (0, 1, 0) moves by the skinning matrix to where the
  // sampled pose puts it: x 2.
  Float3 moved = TransformCoord(Float3{0, 1, 0}, controller.SkinningMatrix(1));
  EXPECT_NEAR(moved.x, 2.f, 1e-5f);
  EXPECT_NEAR(moved.y, 1.f, 1e-5f);
  EXPECT_NEAR(moved.z, 0.f, 1e-5f);
  const Float4x4 expected = MatrixMultiply(inverse, sampled);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(controller.SkinningMatrix(1).m[r][c], expected.m[r][c]);
}

TEST_F(AnimControllerTest, LinkBlendsTheSkeletonBySlerpOverTheBlendTime) {
  AnimController controller;
  Load(controller, Graph({Node("Zero", 0, true, {Link("go", "Ninety", 0.2f)}), Node("Ninety", 1, true)}));
  controller.ComputeBones();
  EXPECT_NEAR(YDegrees(controller.SkinningMatrix(0)), 0.f, 1e-4f);

  ASSERT_TRUE(controller.FollowLink("go"));
  EXPECT_FLOAT_EQ(controller.BlendRemaining(), 0.2f);
  struct Step {
    float seconds;
    float degrees;  // slerp from 0 to 90 by the blended fraction
    float x;        // 0 to 10 linearly
  };
  const Step steps[] = {{0.f, 0.f, 0.f}, {0.05f, 22.5f, 2.5f}, {0.05f, 45.f, 5.f}, {0.05f, 67.5f, 7.5f},
                        {0.1f, 90.f, 10.f}, {0.1f, 90.f, 10.f}};
  for (const Step& s : steps) {
    controller.Update(s.seconds);
    controller.ComputeBones();
    const Float4x4& m = controller.SkinningMatrix(0);
    EXPECT_NEAR(YDegrees(m), s.degrees, 1e-3f) << controller.BlendRemaining();
    EXPECT_NEAR(m.m[3][0], s.x, 1e-4f);
    // Blending rebuilds the rotation from a quaternion: the axes stay unit length.
    EXPECT_NEAR(m.m[0][0] * m.m[0][0] + m.m[0][2] * m.m[0][2], 1.f, 1e-5f);
  }
}

TEST_F(AnimControllerTest, WithoutGraphOrClipTheBonesStayInTheBindPose) {
  AnimController controller;
  std::vector<uint8_t> broken = Bytes("<AnimGraph><AnimNode>");
  EXPECT_FALSE(controller.LoadGraph(broken.data(), broken.size(), store_));
  EXPECT_TRUE(controller.Nodes().empty());
  EXPECT_EQ(controller.CurrentNode(), -1);
  controller.SetBoneCount(2);
  Float4x4 bind = MatrixTranslation(1, 2, 3);
  Float4x4 inverse = MatrixTranslation(-1, -2, -3);
  controller.SetBoneBind(0, bind, inverse);
  controller.Update(1.f);
  EXPECT_FALSE(controller.FollowLink("go"));
  controller.Reset();
  controller.ComputeBones();
  for (int b = 0; b < 2; ++b)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(controller.SkinningMatrix(b).m[r][c], kIdentity4x4.m[r][c]);
  EXPECT_EQ(controller.SampledMatrix(0).m[3][2], 3.f);
  EXPECT_EQ(controller.ObjectIndex("Flag"), -1);

  // A graph whose clip is missing from the pack, or a node with no clip at all.
  AnimGraph graph = Graph({Node("Gone", 5, false), Node("None", -1, true)});
  graph.sequences.push_back(SequenceFile("\\Data\\Anims\\", "missing.esa"));
  graph.sequences.push_back(SequenceFile("\\Data\\Anims\\", "notes.txt"));  // skipped: not ESA or EFA
  ASSERT_TRUE(controller.LoadGraph(graph, store_));
  EXPECT_EQ(controller.SequenceCount(), 6);
  EXPECT_FALSE(controller.Sequence(5)->IsLoaded());
  controller.Update(0.5f);
  controller.ComputeBones();
  EXPECT_EQ(controller.SkinningMatrix(0).m[3][0], 0.f);
  controller.SetNode(1, 0.f);
  controller.Update(0.5f);  // a looped node without a clip: no endless loop
  EXPECT_EQ(controller.CurrentNode(), 1);
}

// [SECTION] Vertices

TEST_F(AnimControllerTest, VertexAnimationForwardsToTheCurrentClip) {
  AnimController controller;
  Load(controller, Graph({Node("Wave", 4, true, {Link("still", "Still", 0.f)}), Node("Still", 0, true)}));
  EXPECT_EQ(controller.BoneCount(), 1);  // from turn0.esa
  EXPECT_EQ(controller.ObjectIndex("flag"), 0);
  EXPECT_EQ(controller.ObjectIndex("Pole"), -1);
  controller.Update(0.25f);
  Float3 p = controller.VertexPosition(0, 1);
  EXPECT_NEAR(p.x, 0.5f, 1e-5f);
  EXPECT_NEAR(p.y, 1.f, 1e-5f);
  EXPECT_NEAR(controller.VertexNormal(0, 0, 1).z, 1.f, 1e-5f);
  ASSERT_TRUE(controller.FollowLink("still"));
  EXPECT_EQ(controller.ObjectIndex("flag"), -1);  // the skeletal clip animates no vertices
  EXPECT_EQ(controller.VertexPosition(0, 1).x, 0.f);
}

// [SECTION] Stores

TEST_F(AnimControllerTest, GraphStoreLoadsGraphAndClipsFromThePackAndRemembersEachPairOnce) {
  AnimGraph graph = Graph({Node("Sweep", 2, true)});
  std::string text = WriteAnimGraph(graph);
  ArchiveWriter writer;
  ASSERT_TRUE(writer.AddFile("Data\\Models\\robot.eap", reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0));
  std::vector<uint8_t> graphPack = writer.Finish();

  // Graphs read their clips through the sequence store they were given.
  AnimSequenceStore sequences;
  sequences.fromPack = true;
  sequences.SetPack({pack_.data(), pack_.size()});
  AnimGraphStore graphs(sequences);
  graphs.fromPack = true;
  graphs.SetPack({graphPack.data(), graphPack.size()});

  AnimController first, second, missing;
  EXPECT_TRUE(graphs.Load("robot.eap", "Data/Models/", first));
  EXPECT_TRUE(graphs.Load("ROBOT.EAP", "data\\models\\", second));  // pack names ignore case and separators
  EXPECT_FALSE(graphs.Load("gone.eap", "Data/Models/", missing));
  ASSERT_EQ(first.Nodes().size(), 1u);
  EXPECT_EQ(first.BoneCount(), 1);  // turn0.esa comes first
  EXPECT_TRUE(first.Sequence(2)->IsLoaded());
  EXPECT_TRUE(second.Sequence(2)->IsLoaded());
  EXPECT_TRUE(missing.Nodes().empty());

  EXPECT_TRUE(graphs.Load("robot.eap", "Data/Models/", second));  // the same pair again
  ASSERT_EQ(graphs.Entries().size(), 2u);
  EXPECT_EQ(graphs.Entries()[0].controller, &first);
  graphs.Forget(first);
  ASSERT_EQ(graphs.Entries().size(), 1u);
  EXPECT_EQ(graphs.Entries()[0].controller, &second);
}

TEST_F(AnimControllerTest, SequenceStoreReadsFromDiskInsideTheWorkingFolderOnly) {
  namespace fs = std::filesystem;
  TempFolder temp("ketra_anim_");
  ASSERT_FALSE(temp.path.empty());
  fs::path root = temp.path;
  fs::create_directories(root / "work" / "Data" / "Anims");
  std::vector<uint8_t> esa = WriteEsa(TurningEsa(400, 200, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}));
  for (const fs::path& p : {root / "work" / "Data" / "Anims" / "three.esa", root / "outside.esa"})
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(esa.data()), std::streamsize(esa.size()));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir((root / "work").c_str()), 0);

  AnimSequenceStore disk;
  struct Case {
    const char* folder;
    const char* name;
    bool loads;
  };
  const Case cases[] = {
      {"\\Data\\Anims\\", "three.esa", true}, {"Data/Anims/", "three.esa", true},  {"/Data/Anims/", "three.esa", true},
      {"Data\\Anims\\", "gone.esa", false},   {"..\\", "outside.esa", false},       {"Data/../../", "outside.esa", false},
      {"//", "outside.esa", false},
  };
  for (const Case& c : cases) {
    EsaSequence sequence;
    EXPECT_EQ(disk.Load(sequence, c.name, c.folder), c.loads) << c.folder << c.name;
    EXPECT_EQ(sequence.IsLoaded(), c.loads) << c.folder << c.name;
    if (c.loads) {
      EXPECT_EQ(sequence.TrackCount(), 3);
    }
  }
  ASSERT_EQ(chdir(previous), 0);
  fs::remove_all(root);
}

}  // namespace
