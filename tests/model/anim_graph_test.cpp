// ".eap" graphs: the reader on hand-written files, writer/reader round trips,
// the starter graph of the import tool, and the describer.
#include <gtest/gtest.h>

#include <cstring>

#include "anim_test_files.h"
#include "model/anim_graph.h"
#include "model/anim_info.h"

using namespace anim_test;

namespace {

// A graph as the editor saves it, with an editor-only counter and layout.
const char* const kWalkGraph = R"(<?xml version="1.0" ?>
<AnimGraph>
  <StartNode val="walk"></StartNode>
  <counter val="3"></counter>
  <AnimNode>
    <Name val="Idle"></Name>
    <DefLink val="-1"></DefLink>
    <StartFrame val="-1"></StartFrame>
    <EndFrame val="-1"></EndFrame>
    <AnimSequence val="0"></AnimSequence>
    <Looped val="1"></Looped>
    <LogicNode val="0"></LogicNode>
    <RNDLinkMove val="0"></RNDLinkMove>
    <x val="10.000000"></x>
    <y val="20.000000"></y>
    <AnimLink>
      <command val="go"></command>
      <AnimNode val="Walk"></AnimNode>
    </AnimLink>
    <AnimLink>
      <command val="choose"></command>
      <AnimNode val="Choice"></AnimNode>
      <BlendTime val="0.5"></BlendTime>
    </AnimLink>
    <Event>
      <command val="command"></command>
      <time val="0.5"></time>
      <p1 val="Lamp"></p1>
      <p2 val="Hide"></p2>
      <p7 val="seventh"></p7>
    </Event>
  </AnimNode>
  <AnimNode>
    <Name val="Walk"></Name>
    <DefLink val="-1"></DefLink>
    <StartFrame val="5"></StartFrame>
    <EndFrame val="25"></EndFrame>
    <AnimSequence val="1"></AnimSequence>
    <Looped val="0"></Looped>
  </AnimNode>
  <AnimNode>
    <Name val="Choice"></Name>
    <LogicNode val="1"></LogicNode>
    <RNDLinkMove val="1"></RNDLinkMove>
    <AnimLink>
      <command val="a"></command>
      <AnimNode val="Idle"></AnimNode>
      <BlendTime val="0"></BlendTime>
    </AnimLink>
  </AnimNode>
  <AnimSequence>
    <Path val="\Data\Anims\"></Path>
    <Name val="idle.ESA"></Name>
  </AnimSequence>
  <AnimSequence>
    <Path val="Data/Anims/"></Path>
    <Name val="walk.esa"></Name>
  </AnimSequence>
</AnimGraph>
)";

}  // namespace

TEST(AnimGraphFile, ReadsNodesLinksEventsAndSequences) {
  std::vector<uint8_t> bytes = Bytes(kWalkGraph);
  AnimGraph graph;
  std::string error;
  ASSERT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), graph, &error)) << error;
  // The start node is stored as written, here in lower case, even though the node is named "Walk";
  // matching it to a node happens only in the describer.
  EXPECT_STREQ(graph.startNode, "walk");
  ASSERT_EQ(graph.nodes.size(), 3u);

  const AnimNode& idle = graph.nodes[0];
  EXPECT_STREQ(idle.name, "Idle");
  EXPECT_EQ(idle.defLink, 0);  // -1 with links becomes 0
  EXPECT_TRUE(idle.looped);
  EXPECT_FALSE(idle.logicNode);
  // The index refers to graph.sequences, so 0 is idle.ESA.
  EXPECT_EQ(idle.sequence, 0);
  ASSERT_EQ(idle.links.size(), 2u);
  EXPECT_STREQ(idle.links[0].command, "go");
  EXPECT_STREQ(idle.links[0].target, "Walk");
  EXPECT_FLOAT_EQ(idle.links[0].blendTime, 0.2f);  // no BlendTime element
  EXPECT_FLOAT_EQ(idle.links[1].blendTime, 0.5f);
  ASSERT_EQ(idle.events.size(), 1u);
  // The event's command element is read into sink.
  EXPECT_STREQ(idle.events[0].sink, "command");
  EXPECT_FLOAT_EQ(idle.events[0].time, 0.5f);
  // The elements p1 to p7 fill p[0] to p[6]; the absent p3 reads as an empty string.
  EXPECT_STREQ(idle.events[0].params.p[0], "Lamp");
  EXPECT_STREQ(idle.events[0].params.p[1], "Hide");
  EXPECT_STREQ(idle.events[0].params.p[2], "");
  EXPECT_STREQ(idle.events[0].params.p[6], "seventh");

  const AnimNode& walk = graph.nodes[1];
  EXPECT_EQ(walk.defLink, -1);  // no links: stays -1
  EXPECT_EQ(walk.startFrame, 5);
  EXPECT_EQ(walk.endFrame, 25);
  EXPECT_FALSE(walk.looped);

  const AnimNode& choice = graph.nodes[2];
  EXPECT_TRUE(choice.logicNode);
  EXPECT_TRUE(choice.rndLinkMove);
  EXPECT_EQ(choice.sequence, -1);  // absent
  // Choice has a link but no DefLink element, and it still ends up with 0, as Idle does with its
  // explicit -1.
  EXPECT_EQ(choice.defLink, 0);
  EXPECT_FLOAT_EQ(choice.links[0].blendTime, 0.f);

  ASSERT_EQ(graph.sequences.size(), 2u);
  // Backslashes in paths are kept literally, with no separator conversion.
  EXPECT_STREQ(graph.sequences[0].path, "\\Data\\Anims\\");
  EXPECT_STREQ(graph.sequences[0].name, "idle.ESA");
  EXPECT_STREQ(graph.sequences[1].name, "walk.esa");
}

TEST(AnimGraphFile, WriterAndReaderRoundTrip) {
  AnimGraph graph;
  // The ampersand, quotes and angle brackets test the writer's escaping of attribute values, and
  // the same text is reused as the first node's name.
  CopyText(graph.startNode, "Run & \"jump\" <fast>");
  graph.nodes.push_back(Node("Run & \"jump\" <fast>", 0, true, {Link("stop", "Stand", 0.35f)}));
  graph.nodes.push_back(Node("Stand", 1, false));
  // Links with empty commands must survive the round trip.
  graph.nodes.push_back(Node("Pick", -1, false, {Link("", "Run & \"jump\" <fast>", 0.f), Link("", "Stand", 1.25f)}));
  graph.nodes[2].logicNode = true;
  graph.nodes[2].rndLinkMove = true;
  // Sets a non-zero default link, so the round trip checks more than the 0 or -1 that the reader
  // can substitute.
  graph.nodes[2].defLink = 1;
  graph.nodes[1].startFrame = 3;
  graph.nodes[1].endFrame = 9;
  graph.nodes[0].events.push_back(Event(0.25f, "command", "Door", "Open"));
  // A tab inside a parameter must come back unchanged.
  CopyText(graph.nodes[0].events[0].params.p[6], "tab\there");
  graph.sequences.push_back(SequenceFile("\\Data\\Anims\\", "run.esa"));
  graph.sequences.push_back(SequenceFile("Data/Anims/", "stand.efa"));

  std::string text = WriteAnimGraph(graph);
  // Element syntax: the value in "val", two spaces per level.
  EXPECT_NE(text.find("  <StartNode val=\"Run &amp; &quot;jump&quot; &lt;fast>\"></StartNode>\n"), std::string::npos);
  EXPECT_NE(text.find("\n    <Looped val=\"1\"></Looped>\n"), std::string::npos);
  // Blend times are written with six decimals, so 0.35 appears as 0.350000.
  EXPECT_NE(text.find("\n      <BlendTime val=\"0.350000\"></BlendTime>\n"), std::string::npos);

  std::vector<uint8_t> bytes = Bytes(text);
  AnimGraph read;
  std::string error;
  ASSERT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), read, &error)) << error;
  EXPECT_STREQ(read.startNode, graph.startNode);
  ASSERT_EQ(read.nodes.size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    const AnimNode& a = graph.nodes[n];
    const AnimNode& b = read.nodes[n];
    SCOPED_TRACE(a.name);
    EXPECT_STREQ(b.name, a.name);
    EXPECT_EQ(b.defLink, a.defLink);
    EXPECT_EQ(b.startFrame, a.startFrame);
    EXPECT_EQ(b.endFrame, a.endFrame);
    EXPECT_EQ(b.sequence, a.sequence);
    EXPECT_EQ(b.looped, a.looped);
    EXPECT_EQ(b.logicNode, a.logicNode);
    EXPECT_EQ(b.rndLinkMove, a.rndLinkMove);
    ASSERT_EQ(b.links.size(), a.links.size());
    for (size_t l = 0; l < a.links.size(); ++l) {
      EXPECT_STREQ(b.links[l].command, a.links[l].command);
      EXPECT_STREQ(b.links[l].target, a.links[l].target);
      EXPECT_FLOAT_EQ(b.links[l].blendTime, a.links[l].blendTime);
    }
    // Events are compared only by count here; node 0's event contents are checked after the loop.
    ASSERT_EQ(b.events.size(), a.events.size());
  }
  EXPECT_STREQ(read.nodes[0].events[0].sink, "command");
  EXPECT_FLOAT_EQ(read.nodes[0].events[0].time, 0.25f);
  EXPECT_STREQ(read.nodes[0].events[0].params.p[1], "Open");
  EXPECT_STREQ(read.nodes[0].events[0].params.p[6], "tab\there");
  ASSERT_EQ(read.sequences.size(), 2u);
  EXPECT_STREQ(read.sequences[0].path, "\\Data\\Anims\\");
  EXPECT_STREQ(read.sequences[1].name, "stand.efa");
  // Writing what was read gives the same text.
  EXPECT_EQ(WriteAnimGraph(read), text);
}

TEST(AnimGraphFile, NumbersReadAsInSceneFiles) {
  // The graph's values follow the scene files' rules: leading blanks and a
  // sign are allowed, reading stops at the first character that is not part
  // of the number, text that is no number reads as 0, any non-zero integer
  // is a true flag.
  const char* const text = R"(<AnimGraph>
  <AnimNode>
    <DefLink val=" 2"></DefLink>
    <StartFrame val="+7"></StartFrame>
    <EndFrame val="12abc"></EndFrame>
    <AnimSequence val="x1"></AnimSequence>
    <Looped val="2"></Looped>
    <LogicNode val="yes"></LogicNode>
    <RNDLinkMove val="-1"></RNDLinkMove>
    <x val="  1.5e1"></x>
    <y val="abc"></y>
    <AnimLink><BlendTime val="0.25s"></BlendTime></AnimLink>
    <Event><time val="-.5"></time></Event>
  </AnimNode>
</AnimGraph>)";
  std::vector<uint8_t> bytes = Bytes(text);
  AnimGraph graph;
  std::string error;
  ASSERT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), graph, &error)) << error;
  ASSERT_EQ(graph.nodes.size(), 1u);
  const AnimNode& node = graph.nodes[0];
  // The leading blank is skipped, so " 2" reads as 2.
  EXPECT_EQ(node.defLink, 2);
  EXPECT_EQ(node.startFrame, 7);
  // Reading stops at the letters, so "12abc" gives 12.
  EXPECT_EQ(node.endFrame, 12);
  // "x1" does not start with a number, so it reads as 0.
  EXPECT_EQ(node.sequence, 0);
  EXPECT_TRUE(node.looped);
  // "yes" reads as 0 and is therefore false, while "-1" below is non-zero and is therefore true.
  EXPECT_FALSE(node.logicNode);
  EXPECT_TRUE(node.rndLinkMove);
  // The exponent is honoured: "  1.5e1" gives 15.
  EXPECT_FLOAT_EQ(node.x, 15.f);
  EXPECT_FLOAT_EQ(node.y, 0.f);
  ASSERT_EQ(node.links.size(), 1u);
  // The trailing "s" is ignored, so "0.25s" gives 0.25.
  EXPECT_FLOAT_EQ(node.links[0].blendTime, 0.25f);
  ASSERT_EQ(node.events.size(), 1u);
  // "-.5" with no leading digit still reads as -0.5.
  EXPECT_FLOAT_EQ(node.events[0].time, -0.5f);
}

TEST(AnimGraphFile, StarterGraphHasOneLoopedNodePerSequence) {
  // The third entry has an empty path and a name with no extension.
  AnimGraph graph = MakeStarterGraph(
      {SequenceFile("Data/Anims/", "idle.esa"), SequenceFile("Data/Anims/", "walk.cycle.esa"), SequenceFile("", "x")});
  ASSERT_EQ(graph.nodes.size(), 3u);
  // The start node is the first node's name with the extension removed: "idle.esa" becomes "idle".
  EXPECT_STREQ(graph.startNode, "idle");
  // Only the last extension is removed: "walk.cycle.esa" becomes "walk.cycle".
  EXPECT_STREQ(graph.nodes[1].name, "walk.cycle");
  EXPECT_STREQ(graph.nodes[2].name, "x");
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(graph.nodes[i].looped);
    EXPECT_EQ(graph.nodes[i].sequence, int(i));
    EXPECT_TRUE(graph.nodes[i].links.empty());
    // A starter node has no links, so its default link stays -1.
    EXPECT_EQ(graph.nodes[i].defLink, -1);
  }
  std::vector<uint8_t> bytes = Bytes(WriteAnimGraph(graph));
  std::string out, error;
  ASSERT_TRUE(DescribeAnimGraph(bytes.data(), bytes.size(), out, error)) << error;
  EXPECT_EQ(out, "format: animation graph\nnodes: 3\nlinks: 0\nevents: 0\nsequences: 3\nstart: idle\n");
}

TEST(AnimGraphFile, DescriberCountsAndResolvesTheStartNode) {
  std::vector<uint8_t> bytes = Bytes(kWalkGraph);
  std::string out, error;
  ASSERT_TRUE(DescribeAnimGraph(bytes.data(), bytes.size(), out, error)) << error;
  // Links total 3 (Idle 2, Choice 1). The stored start "walk" resolves to the node "Walk", so the
  // match ignores case.
  EXPECT_EQ(out, "format: animation graph\nnodes: 3\nlinks: 3\nevents: 1\nsequences: 2\nstart: Walk\n");

  std::string unknownStart = kWalkGraph;
  // 10 is the length of val="walk", so only the start node's value is replaced.
  unknownStart.replace(unknownStart.find("val=\"walk\""), 10, "val=\"Fly\"");
  bytes = Bytes(unknownStart);
  ASSERT_TRUE(DescribeAnimGraph(bytes.data(), bytes.size(), out, error));
  // A start node that names no node falls back to the first node, Idle.
  EXPECT_NE(out.find("start: Idle\n"), std::string::npos);
}

TEST(AnimGraphFile, BrokenTextsFail) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not XML", "esa\x01\x02 binary"},
      {"unclosed element", "<AnimGraph><AnimNode><Name val=\"a\"></Name>"},
      {"another root", "<Scene><AnimNode></AnimNode></Scene>"},
      {"nesting deeper than any file", std::string(100000, '<')},
      {"deep but well-formed", [] {
         std::string s = "<AnimGraph>";
         for (int i = 0; i < 5000; ++i) s += "<a>";
         for (int i = 0; i < 5000; ++i) s += "</a>";
         return s + "</AnimGraph>";
       }()},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Bytes(c.text);
    AnimGraph graph;
    // Stale output is seeded first, so the checks below prove that a failed read clears it.
    CopyText(graph.startNode, "stale");
    graph.nodes.push_back(AnimNode{});
    std::string error;
    EXPECT_FALSE(ReadAnimGraph(bytes.data(), bytes.size(), graph, &error)) << c.what;
    EXPECT_TRUE(graph.nodes.empty()) << c.what;
    EXPECT_STREQ(graph.startNode, "") << c.what;
    // Every failure must also report a non-empty error.
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // Long names are cut to their fields, never past them.
  std::string longName(500, 'n');
  std::vector<uint8_t> bytes =
      Bytes("<AnimGraph><AnimNode><Name val=\"" + longName + "\"></Name></AnimNode></AnimGraph>");
  AnimGraph graph;
  ASSERT_TRUE(ReadAnimGraph(bytes.data(), bytes.size(), graph));
  // The 500-character name is cut to kAnimNodeNameSize - 1 characters, leaving room for the
  // terminator.
  EXPECT_EQ(std::strlen(graph.nodes[0].name), kAnimNodeNameSize - 1);
}
