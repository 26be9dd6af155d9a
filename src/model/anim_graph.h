// Animation graphs (".eap" files): the plain records of a graph's nodes,
// links, events and sequence list, the reader (TinyXML through ketra_xml)
// and the writer (the scene files' element syntax: one element per value,
// the value in its "val" attribute, two spaces of indentation per level).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kAnimNodeNameSize = 64;   // node names, link commands and targets
constexpr size_t kAnimSinkNameSize = 32;   // event sink names
constexpr size_t kAnimParamSize = 32;      // event parameters p1..p7
constexpr int kAnimEventParamCount = 7;
constexpr size_t kAnimPathSize = 256;      // sequence folders and file names
constexpr float kDefaultBlendTime = 0.2f;  // seconds, when a link names none

struct AnimLink {
  char command[kAnimNodeNameSize] = {};  // the "Link" command that takes this link
  char target[kAnimNodeNameSize] = {};   // target node name
  float blendTime = kDefaultBlendTime;   // seconds
};

struct AnimEventParams {
  char p[kAnimEventParamCount][kAnimParamSize] = {};
};

struct AnimEvent {
  float time = 0.f;                      // seconds into the node
  char sink[kAnimSinkNameSize] = {};     // written as "command": the sink that receives it
  AnimEventParams params;
  bool fired = false;  // playback state: set once per pass through the node; not written
};

struct AnimNode {
  char name[kAnimNodeNameSize] = {};
  int defLink = -1;        // link taken when the sequence ends; -1 none
  int startFrame = -1;     // kept, not used in playback
  int endFrame = -1;
  int sequence = -1;       // index into AnimGraph::sequences
  bool looped = false;
  bool logicNode = false;  // a choice node: entering it continues to one of its links
  bool rndLinkMove = false;  // a logic node picks a random link, else its first
  float x = 0.f, y = 0.f;  // editor layout, written only
  std::vector<AnimLink> links;
  std::vector<AnimEvent> events;
};

struct AnimSequenceFile {
  char path[kAnimPathSize] = {};  // folder, may start with a separator
  char name[kAnimPathSize] = {};  // file name; its extension picks the kind
};

struct AnimGraph {
  char startNode[kAnimNodeNameSize] = {};
  std::vector<AnimNode> nodes;
  std::vector<AnimSequenceFile> sequences;
};

// Parses an ".eap" text held in memory. A node whose DefLink is -1 but that
// has links gets DefLink 0. False (graph empty, error set) when the text is
// not XML or has no "AnimGraph" element.
bool ReadAnimGraph(const uint8_t* bytes, size_t size, AnimGraph& out, std::string* error = nullptr);

// The ".eap" text of a graph.
std::string WriteAnimGraph(const AnimGraph& graph);

// A starter graph: one looped node per sequence file, no links, starting in
// the first. Node names are the file names without their extension.
AnimGraph MakeStarterGraph(const std::vector<AnimSequenceFile>& sequences);
