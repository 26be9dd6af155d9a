// DescribeEsa, DescribeEfa, DescribeAnimGraph (anim_info.h).
#include "model/anim_info.h"

#include <cstdio>

#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "base/fixed_text.h"

namespace {

void Line(std::string& out, const char* key, long long value) {
  out += key;
  out += ": ";
  out += std::to_string(value);
  out += '\n';
}

void Line(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += ": ";
  out += value;
  out += '\n';
}

std::string Hex4(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

}  // namespace

// If ReadEsa fails, out is left untouched and error holds the reader's reason; out is cleared and
// filled only after a successful read. The version line prints kEsaVersion, which the read has
// already required the file to match exactly.
bool DescribeEsa(const uint8_t* bytes, size_t size, std::string& out, std::string& error) {
  EsaData data;
  if (!ReadEsa(bytes, size, data, &error)) return false;
  out.clear();
  Line(out, "format", std::string("ESA"));
  Line(out, "version", Hex4(kEsaVersion));
  Line(out, "length_ms", data.lengthMs);
  Line(out, "key_step_ms", data.keyStepMs);
  Line(out, "bones", (long long)data.bones.size());
  return true;
}

// Works like DescribeEsa, but counts objects instead of bones and prints kEfaVersion, which
// ReadEfa requires the file to carry.
bool DescribeEfa(const uint8_t* bytes, size_t size, std::string& out, std::string& error) {
  EfaData data;
  if (!ReadEfa(bytes, size, data, &error)) return false;
  out.clear();
  Line(out, "format", std::string("EFA"));
  Line(out, "version", Hex4(kEfaVersion));
  Line(out, "length_ms", data.lengthMs);
  Line(out, "key_step_ms", data.keyStepMs);
  Line(out, "objects", (long long)data.objects.size());
  return true;
}

bool DescribeAnimGraph(const uint8_t* bytes, size_t size, std::string& out, std::string& error) {
  AnimGraph graph;
  if (!ReadAnimGraph(bytes, size, graph, &error)) return false;
  // Totals the links and events over every node.
  size_t links = 0, events = 0;
  for (const AnimNode& node : graph.nodes) {
    links += node.links.size();
    events += node.events.size();
  }
  std::string start = "none";
  // Picks the first node whose name equals startNode ignoring case, else the first node. For
  // example, nodes "Idle" and "Walk" with startNode "walk" give "Walk"; an empty graph keeps
  // "none".
  if (!graph.nodes.empty()) {
    start = graph.nodes[0].name;
    for (const AnimNode& node : graph.nodes)
      if (EqualsNoCase(node.name, graph.startNode)) {
        start = node.name;
        break;
      }
  }
  out.clear();
  Line(out, "format", std::string("animation graph"));
  Line(out, "nodes", (long long)graph.nodes.size());
  Line(out, "links", (long long)links);
  Line(out, "events", (long long)events);
  Line(out, "sequences", (long long)graph.sequences.size());
  Line(out, "start", start);
  return true;
}
