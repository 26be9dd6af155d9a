// ".eap" animation graphs: reading with TinyXML (parsed from memory through
// ketra_xml) and writing in the scene files' element syntax. The value
// helpers follow scene/xml_values (which lives in the scene library, above
// this one): "val" attributes, "%f" floats and integers that ignore the locale.
#include "model/anim_graph.h"

#include <tinyxml.h>

#include <charconv>  // locale-independent number text
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/fixed_text.h"
#include "base/xml_document.h"

namespace {

// [SECTION] Values

const char* ValueOf(const TiXmlElement& parent, const char* name) {
  const TiXmlElement* child = parent.FirstChildElement(name);
  return child != nullptr ? child->Attribute("val") : nullptr;
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  return text;
}

void ReadIntValue(const TiXmlElement& parent, const char* name, int& value) {
  const char* text = ValueOf(parent, name);
  if (text == nullptr) return;
  text = SkipBlanks(text);
  if (*text == '+') ++text;
  long long parsed = 0;
  auto result = std::from_chars(text, text + std::strlen(text), parsed);
  if (result.ec == std::errc::result_out_of_range) parsed = *text == '-' ? INT_MIN : INT_MAX;
  else if (result.ec != std::errc()) parsed = 0;
  value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : int(parsed);
}

void ReadFlagValue(const TiXmlElement& parent, const char* name, bool& value) {
  if (ValueOf(parent, name) == nullptr) return;
  int number = 0;
  ReadIntValue(parent, name, number);
  value = number != 0;
}

void ReadFloatValue(const TiXmlElement& parent, const char* name, float& value) {
  const char* text = ValueOf(parent, name);
  if (text == nullptr) return;
  text = SkipBlanks(text);
  if (*text == '+') ++text;
  float parsed = 0.f;
  auto result = std::from_chars(text, text + std::strlen(text), parsed);
  value = result.ec == std::errc() ? parsed : 0.f;
}

template <size_t N>
void ReadTextValue(const TiXmlElement& parent, const char* name, char (&value)[N]) {
  const char* text = ValueOf(parent, name);
  if (text != nullptr) CopyText(value, text);
}

std::string FloatText(float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  return std::string(buffer, result.ptr);
}

std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else if (c < 0x20) out += "&#" + std::to_string(unsigned(c)) + ";";
    else out += char(c);
  }
  return out;
}

// [SECTION] Writing

class GraphWriter {
 public:
  void Open(int level, const char* name) { Line(level, "<" + std::string(name) + ">"); }
  void Close(int level, const char* name) { Line(level, "</" + std::string(name) + ">"); }
  void Text(int level, const char* name, const char* text) { Value(level, name, Escaped(text)); }
  void Int(int level, const char* name, int value) { Value(level, name, std::to_string(value)); }
  void Float(int level, const char* name, float value) { Value(level, name, FloatText(value)); }
  std::string& Out() { return text_; }

 private:
  void Line(int level, const std::string& line) {
    text_.append(size_t(2 * level), ' ');
    text_ += line;
    text_ += '\n';
  }
  void Value(int level, const char* name, const std::string& value) {
    Line(level, "<" + std::string(name) + " val=\"" + value + "\"></" + name + ">");
  }
  std::string text_;
};

}  // namespace

// [SECTION] Reading

bool ReadAnimGraph(const uint8_t* bytes, size_t size, AnimGraph& out, std::string* error) {
  out = AnimGraph{};
  TiXmlDocument document;
  if (bytes == nullptr || !ParseXmlText(document, reinterpret_cast<const char*>(bytes), size, error)) {
    if (bytes == nullptr && error != nullptr) *error = "no data";
    return false;
  }
  const TiXmlElement* root = document.FirstChildElement("AnimGraph");
  if (root == nullptr) {
    if (error != nullptr) *error = "no AnimGraph element";
    return false;
  }
  AnimGraph graph;
  ReadTextValue(*root, "StartNode", graph.startNode);
  for (const TiXmlElement* e = root->FirstChildElement("AnimNode"); e != nullptr; e = e->NextSiblingElement("AnimNode")) {
    AnimNode node;
    ReadTextValue(*e, "Name", node.name);
    ReadIntValue(*e, "DefLink", node.defLink);
    ReadIntValue(*e, "StartFrame", node.startFrame);
    ReadIntValue(*e, "EndFrame", node.endFrame);
    ReadIntValue(*e, "AnimSequence", node.sequence);
    ReadFlagValue(*e, "Looped", node.looped);
    ReadFlagValue(*e, "LogicNode", node.logicNode);
    ReadFlagValue(*e, "RNDLinkMove", node.rndLinkMove);
    ReadFloatValue(*e, "x", node.x);
    ReadFloatValue(*e, "y", node.y);
    for (const TiXmlElement* l = e->FirstChildElement("AnimLink"); l != nullptr; l = l->NextSiblingElement("AnimLink")) {
      AnimLink link;
      ReadTextValue(*l, "command", link.command);
      ReadTextValue(*l, "AnimNode", link.target);
      ReadFloatValue(*l, "BlendTime", link.blendTime);
      node.links.push_back(link);
    }
    for (const TiXmlElement* v = e->FirstChildElement("Event"); v != nullptr; v = v->NextSiblingElement("Event")) {
      AnimEvent event;
      ReadTextValue(*v, "command", event.sink);
      ReadFloatValue(*v, "time", event.time);
      for (int p = 0; p < kAnimEventParamCount; ++p) {
        char name[4] = {'p', char('1' + p), '\0', '\0'};
        ReadTextValue(*v, name, event.params.p[p]);
      }
      node.events.push_back(event);
    }
    if (node.defLink == -1 && !node.links.empty()) node.defLink = 0;
    graph.nodes.push_back(std::move(node));
  }
  for (const TiXmlElement* s = root->FirstChildElement("AnimSequence"); s != nullptr;
       s = s->NextSiblingElement("AnimSequence")) {
    AnimSequenceFile file;
    ReadTextValue(*s, "Path", file.path);
    ReadTextValue(*s, "Name", file.name);
    graph.sequences.push_back(file);
  }
  out = std::move(graph);
  return true;
}

std::string WriteAnimGraph(const AnimGraph& graph) {
  GraphWriter w;
  w.Open(0, "AnimGraph");
  w.Text(1, "StartNode", graph.startNode);
  w.Int(1, "counter", int(graph.nodes.size()));
  for (const AnimNode& node : graph.nodes) {
    w.Open(1, "AnimNode");
    w.Text(2, "Name", node.name);
    w.Int(2, "DefLink", node.defLink);
    w.Int(2, "StartFrame", node.startFrame);
    w.Int(2, "EndFrame", node.endFrame);
    w.Int(2, "AnimSequence", node.sequence);
    w.Int(2, "Looped", node.looped ? 1 : 0);
    w.Int(2, "LogicNode", node.logicNode ? 1 : 0);
    w.Int(2, "RNDLinkMove", node.rndLinkMove ? 1 : 0);
    w.Float(2, "x", node.x);
    w.Float(2, "y", node.y);
    for (const AnimLink& link : node.links) {
      w.Open(2, "AnimLink");
      w.Text(3, "command", link.command);
      w.Text(3, "AnimNode", link.target);
      w.Float(3, "BlendTime", link.blendTime);
      w.Close(2, "AnimLink");
    }
    for (const AnimEvent& event : node.events) {
      w.Open(2, "Event");
      w.Text(3, "command", event.sink);
      w.Float(3, "time", event.time);
      for (int p = 0; p < kAnimEventParamCount; ++p) {
        char name[4] = {'p', char('1' + p), '\0', '\0'};
        w.Text(3, name, event.params.p[p]);
      }
      w.Close(2, "Event");
    }
    w.Close(1, "AnimNode");
  }
  for (const AnimSequenceFile& file : graph.sequences) {
    w.Open(1, "AnimSequence");
    w.Text(2, "Path", file.path);
    w.Text(2, "Name", file.name);
    w.Close(1, "AnimSequence");
  }
  w.Close(0, "AnimGraph");
  return std::move(w.Out());
}

AnimGraph MakeStarterGraph(const std::vector<AnimSequenceFile>& sequences) {
  AnimGraph graph;
  for (size_t i = 0; i < sequences.size(); ++i) {
    AnimNode node;
    std::string name = sequences[i].name;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    CopyText(node.name, name.c_str());
    node.sequence = int(i);
    node.looped = true;
    node.x = float(i) * 150.f;  // one column per node in the editor's view
    graph.nodes.push_back(node);
    graph.sequences.push_back(sequences[i]);
  }
  if (!graph.nodes.empty()) CopyText(graph.startNode, graph.nodes[0].name);
  return graph;
}
