// AnimController: plays an animation graph for one model. It owns the graph's
// sequences, keeps a bone state per skeleton bone, advances time, fires
// timed events into registered sinks, follows links on commands and at the
// end of a node, blends between poses, and hands EmdMesh the skinning
// palette and the animated vertex positions.
// AnimGraphStore / AnimSequenceStore read graph and sequence files from the
// media pack (the saver) or the disk (the editor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_pack.h"
#include "model/anim_graph.h"
#include "model/anim_sequence.h"
#include "base/vector_math.h"

// Receives a fired event's p1..p7; target is the object given at registration.
using AnimEventFunction = void (*)(void* target, const AnimEventParams& params);

struct AnimBoneState {
  char name[kAnimBoneNameSize] = {};
  Float4x4 bind = kIdentity4x4;
  Float4x4 inverseBind = kIdentity4x4;
  Float4x4 sampled = kIdentity4x4;   // the pose matrix in model space
  Float4x4 skinning = kIdentity4x4;  // inverse bind x sampled (blended)
  Float4x4 previous = kIdentity4x4;  // skinning matrix when the current node was entered
};

struct AnimEventSink {
  char name[kAnimSinkNameSize] = {};
  void* target = nullptr;
  AnimEventFunction function = nullptr;
};

class AnimSequenceStore;

class AnimController {
 public:
  AnimController() = default;
  AnimController(const AnimController&) = delete;
  AnimController& operator=(const AnimController&) = delete;

  // Parses a graph file's bytes, loads its sequences through store and
  // resets. False leaves the controller without nodes: the model then stays
  // in its bind pose.
  bool LoadGraph(const uint8_t* bytes, size_t size, AnimSequenceStore& store);
  // The same from a graph already in memory.
  bool LoadGraph(const AnimGraph& graph, AnimSequenceStore& store);
  // Adds a sequence (for graphs built in code); returns its index.
  int AddSequence(std::unique_ptr<AnimSequence> sequence);

  // Advances the current node by seconds: events, end of node, blending.
  void Update(float seconds);
  // Fills every bone's sampled and skinning matrices for the current pose.
  void ComputeBones();
  // Takes the current node's link with this command (also through the logic
  // nodes it links to). False, with nothing changed, when none matches.
  bool FollowLink(const char* command);
  // Back to the start node; a looped start node starts at a random time.
  void Reset();
  // Registers a sink unless one of that name (ignoring case) exists.
  void AddEventSink(void* target, AnimEventFunction function, const char* name);

  // [SECTION] Skeleton, for EmdMesh.
  int BoneCount() const { return int(bones_.size()); }
  // Sets the skeleton's size (bones get identity matrices); LoadGraph sets it
  // from the first ESA sequence when the controller has no bones yet.
  void SetBoneCount(int count);
  void SetBoneBind(int bone, const Float4x4& bind, const Float4x4& inverseBind);
  const AnimBoneState& Bone(int bone) const { return bones_[size_t(bone)]; }
  const Float4x4& SkinningMatrix(int bone) const { return bones_[size_t(bone)].skinning; }
  const Float4x4& SampledMatrix(int bone) const { return bones_[size_t(bone)].sampled; }

  // [SECTION] Vertex animation (EFA), forwarded to the current sequence.
  int ObjectIndex(const char* objectName) const;              // -1 when not animated
  Float3 VertexPosition(int object, int vertex) const;        // (0, 0, 0) when none
  Float3 VertexNormal(int object, int vertex, int normal) const;

  // [SECTION] State, for the editor and tests.
  const std::vector<AnimNode>& Nodes() const { return nodes_; }
  int StartNode() const { return startNode_; }
  int CurrentNode() const { return currentNode_; }
  int CurrentTimeMs() const { return timeMs_; }
  int PreviousNode() const { return previousNode_; }
  float BlendTime() const { return blendTime_; }
  float BlendRemaining() const { return blendRemaining_; }
  bool Started() const { return started_; }
  int SequenceCount() const { return int(sequences_.size()); }
  const AnimSequence* Sequence(int index) const;
  const AnimSequence* CurrentSequence() const;
  int FindNode(const char* name) const;  // ignoring case; -1 if none

  // Enters a node (blendTime seconds of blending from the current pose).
  void SetNode(int node, float blendTime);

 private:
  void FireEvents();
  void ClearFired();
  void EndOfNode(int length);
  int PassLogicNodes(int node) const;
  int LinkTarget(int node, size_t link) const;
  void ClearGraph();

  std::vector<AnimBoneState> bones_;
  std::vector<AnimEventSink> sinks_;
  std::vector<std::unique_ptr<AnimSequence>> sequences_;
  std::vector<AnimNode> nodes_;
  std::vector<std::vector<int>> linkTargets_;  // per node, per link: the target node (-1 unknown)
  int startNode_ = -1;
  int currentNode_ = -1;
  int timeMs_ = 0;
  float timeFractionMs_ = 0.f;  // sub-millisecond rest of the frames, so short frames add up
  int previousNode_ = -1;
  int previousTimeMs_ = 0;
  float blendTime_ = 0.f;
  float blendRemaining_ = 0.f;
  bool started_ = false;
};

// Reads graphs and remembers which controller loaded which (name, folder).
class AnimGraphStore {
 public:
  // Graphs read their sequences through sequences, which outlives the store.
  explicit AnimGraphStore(AnimSequenceStore& sequences) : sequences_(sequences) {}

  // Reads folder + name and loads it into controller. False when the file is
  // missing or the graph does not parse.
  bool Load(const char* name, const char* folder, AnimController& controller);
  // Drops the entries of a controller that is being deleted.
  void Forget(const AnimController& controller);

  bool fromPack = false;
  void SetPack(PackView pack) {
    pack_ = pack;
    packSet_ = true;
  }

  struct Entry {
    char name[kAnimPathSize] = {};
    char folder[kAnimPathSize] = {};
    const AnimController* controller = nullptr;
  };
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  AnimSequenceStore& sequences_;
  std::vector<Entry> entries_;
  PackView pack_;
  bool packSet_ = false;
};

// Reads sequence files: from the pack the member folder + name (one leading
// separator of the folder removed), from the disk the same path under the
// working folder.
class AnimSequenceStore {
 public:
  bool Load(AnimSequence& sequence, const char* name, const char* folder);
  // The file's bytes (false when missing).
  bool Read(const char* name, const char* folder, std::vector<uint8_t>& out) const;

  bool fromPack = false;
  void SetPack(PackView pack) {
    pack_ = pack;
    packSet_ = true;
  }

 private:
  PackView pack_;
  bool packSet_ = false;
};
