// ".eap" animation graphs: reading with TinyXML (parsed from memory through
// base/xml_document) and writing in the scene files' element syntax, with the
// value readers and the XmlWriter of base/xml_values ("val" attributes, "%f"
// floats, numbers that ignore the locale).
#include "model/anim_graph.h"

#include <tinyxml.h>

#include "base/fixed_text.h"
#include "base/xml_document.h"
#include "base/xml_values.h"

// [SECTION] Reading

bool ReadAnimGraph(const uint8_t* bytes, size_t size, AnimGraph& out, std::string* error) {
  // out is emptied first, so every failure below leaves the caller with an empty graph rather than
  // its old contents.
  out = AnimGraph{};
  TiXmlDocument document;
  // With null bytes the parser is never called, and the message is set just below; a parse failure
  // leaves the message to ParseXmlText.
  if (bytes == nullptr || !ParseXmlText(document, reinterpret_cast<const char*>(bytes), size, error)) {
    if (bytes == nullptr && error != nullptr) *error = "no data";
    return false;
  }
  const TiXmlElement* root = document.FirstChildElement("AnimGraph");
  if (root == nullptr) {
    if (error != nullptr) *error = "no AnimGraph element";
    return false;
  }
  // The graph is filled in a local copy and only moved into out once the whole document has been
  // read.
  AnimGraph graph;
  ReadText(*root, "StartNode", graph.startNode);
  for (const TiXmlElement* e = root->FirstChildElement("AnimNode"); e != nullptr; e = e->NextSiblingElement("AnimNode")) {
    AnimNode node;
    ReadText(*e, "Name", node.name);
    ReadInt(*e, "DefLink", node.defLink);
    ReadInt(*e, "StartFrame", node.startFrame);
    ReadInt(*e, "EndFrame", node.endFrame);
    ReadInt(*e, "AnimSequence", node.sequence);
    ReadFlag(*e, "Looped", node.looped);
    ReadFlag(*e, "LogicNode", node.logicNode);
    ReadFlag(*e, "RNDLinkMove", node.rndLinkMove);
    ReadFloat(*e, "x", node.x);
    ReadFloat(*e, "y", node.y);
    for (const TiXmlElement* l = e->FirstChildElement("AnimLink"); l != nullptr; l = l->NextSiblingElement("AnimLink")) {
      AnimLink link;
      ReadText(*l, "command", link.command);
      ReadText(*l, "AnimNode", link.target);
      ReadFloat(*l, "BlendTime", link.blendTime);
      node.links.push_back(link);
    }
    for (const TiXmlElement* v = e->FirstChildElement("Event"); v != nullptr; v = v->NextSiblingElement("Event")) {
      AnimEvent event;
      ReadText(*v, "command", event.sink);
      ReadFloat(*v, "time", event.time);
      // Each pass builds the element name "p" plus one digit: p = 0 reads "p1", p = 2 reads "p3";
      // the fourth char stays a spare terminator.
      for (int p = 0; p < kAnimEventParamCount; ++p) {
        char name[4] = {'p', char('1' + p), '\0', '\0'};
        ReadText(*v, name, event.params.p[p]);
      }
      node.events.push_back(event);
    }
    // A DefLink of -1 on a node that has links becomes the first link, so
    // AnimController::EndOfNode moves on along link 0; a node with no links keeps -1 and plays on.
    if (node.defLink == -1 && !node.links.empty()) node.defLink = 0;
    graph.nodes.push_back(std::move(node));
  }
  // Sequences are collected in document order, which is the order the nodes' AnimSequence index
  // refers to.
  for (const TiXmlElement* s = root->FirstChildElement("AnimSequence"); s != nullptr;
       s = s->NextSiblingElement("AnimSequence")) {
    AnimSequenceFile file;
    ReadText(*s, "Path", file.path);
    ReadText(*s, "Name", file.name);
    graph.sequences.push_back(file);
  }
  out = std::move(graph);
  return true;
}

std::string WriteAnimGraph(const AnimGraph& graph) {
  XmlWriter w;
  // Elements are written with the same names and in the same order that ReadAnimGraph reads them;
  // the first argument is the indent level.
  w.WriteLine(0, "<AnimGraph>\n");
  w.WriteText(1, "StartNode", graph.startNode);
  // The node count is only written; on reading, the nodes come from the AnimNode elements
  // themselves.
  w.WriteInt(1, "counter", int(graph.nodes.size()));
  for (const AnimNode& node : graph.nodes) {
    w.WriteLine(1, "<AnimNode>\n");
    w.WriteText(2, "Name", node.name);
    w.WriteInt(2, "DefLink", node.defLink);
    w.WriteInt(2, "StartFrame", node.startFrame);
    w.WriteInt(2, "EndFrame", node.endFrame);
    w.WriteInt(2, "AnimSequence", node.sequence);
    w.WriteFlag(2, "Looped", node.looped);
    w.WriteFlag(2, "LogicNode", node.logicNode);
    w.WriteFlag(2, "RNDLinkMove", node.rndLinkMove);
    w.WriteFloat(2, "x", node.x);
    w.WriteFloat(2, "y", node.y);
    for (const AnimLink& link : node.links) {
      w.WriteLine(2, "<AnimLink>\n");
      w.WriteText(3, "command", link.command);
      w.WriteText(3, "AnimNode", link.target);
      w.WriteFloat(3, "BlendTime", link.blendTime);
      w.WriteLine(2, "</AnimLink>\n");
    }
    for (const AnimEvent& event : node.events) {
      w.WriteLine(2, "<Event>\n");
      w.WriteText(3, "command", event.sink);
      w.WriteFloat(3, "time", event.time);
      for (int p = 0; p < kAnimEventParamCount; ++p) {
        // Same "p1", "p2", … names as in reading, so written events read back with their
        // parameters in place.
        char name[4] = {'p', char('1' + p), '\0', '\0'};
        w.WriteText(3, name, event.params.p[p]);
      }
      w.WriteLine(2, "</Event>\n");
    }
    w.WriteLine(1, "</AnimNode>\n");
  }
  for (const AnimSequenceFile& file : graph.sequences) {
    w.WriteLine(1, "<AnimSequence>\n");
    w.WriteText(2, "Path", file.path);
    w.WriteText(2, "Name", file.name);
    w.WriteLine(1, "</AnimSequence>\n");
  }
  w.WriteLine(0, "</AnimGraph>\n");
  return w.Text();
}

AnimGraph MakeStarterGraph(const std::vector<AnimSequenceFile>& sequences) {
  AnimGraph graph;
  for (size_t i = 0; i < sequences.size(); ++i) {
    AnimNode node;
    std::string name = sequences[i].name;
    // The extension is stripped from the node name ("walk.esa" becomes "walk"); dot > 0 keeps a
    // name like ".esa" whole instead of leaving it empty.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    CopyText(node.name, name.c_str());
    // Node i plays sequence i, since both lists are filled in the same loop and order.
    node.sequence = int(i);
    // Nodes have no links, so looping keeps each one playing its clip instead of stopping at its
    // end.
    node.looped = true;
    node.x = float(i) * 150.f;  // one column per node in the editor's view
    graph.nodes.push_back(node);
    graph.sequences.push_back(sequences[i]);
  }
  // The first node starts the graph; with no sequences the graph stays empty and has no start node
  // name.
  if (!graph.nodes.empty()) CopyText(graph.startNode, graph.nodes[0].name);
  return graph;
}
