// AnimController playback (graph loading, time, events, links, blending,
// bone matrices) and the graph and sequence stores.
// [SECTION] Graph loading
// [SECTION] Playback
// [SECTION] Bones and vertices
// [SECTION] Stores
#include "model/anim_controller.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

#include "base/quaternion.h"
#include "base/c_random.h"
#include "base/fixed_text.h"

namespace {

// A single update spanning more passes of a looped node than this skips the
// surplus whole passes instead of replaying their events one by one.
constexpr int kMaxPassesPerUpdate = 64;

}  // namespace

// [SECTION] Graph loading

void AnimController::ClearGraph() {
  sequences_.clear();
  nodes_.clear();
  linkTargets_.clear();
  startNode_ = currentNode_ = previousNode_ = -1;
  timeMs_ = previousTimeMs_ = 0;
  timeFractionMs_ = 0.f;
  blendTime_ = blendRemaining_ = 0.f;
  started_ = false;
}

bool AnimController::LoadGraph(const uint8_t* bytes, size_t size, AnimSequenceStore& store) {
  AnimGraph graph;
  if (!ReadAnimGraph(bytes, size, graph)) {
    ClearGraph();
    return false;
  }
  return LoadGraph(graph, store);
}

bool AnimController::LoadGraph(const AnimGraph& graph, AnimSequenceStore& store) {
  ClearGraph();
  nodes_ = graph.nodes;
  for (const AnimSequenceFile& file : graph.sequences) {
    std::unique_ptr<AnimSequence> sequence = MakeAnimSequence(file.name);
    if (sequence == nullptr) continue;  // neither ESA nor EFA
    if (bones_.empty() && dynamic_cast<EsaSequence*>(sequence.get()) != nullptr) {
      // The first skeletal clip gives a controller its skeleton.
      std::vector<uint8_t> bytes;
      std::vector<std::string> names;
      if (store.Read(file.name, file.path, bytes) && ReadEsaBoneNames(bytes.data(), bytes.size(), names)) {
        bones_.assign(names.size(), AnimBoneState{});
        for (size_t i = 0; i < names.size(); ++i) CopyText(bones_[i].name, names[i].c_str());
      }
    }
    store.Load(*sequence, file.name, file.path);
    sequences_.push_back(std::move(sequence));
  }
  linkTargets_.resize(nodes_.size());
  for (size_t n = 0; n < nodes_.size(); ++n) {
    for (const AnimLink& link : nodes_[n].links) linkTargets_[n].push_back(FindNode(link.target));
  }
  startNode_ = nodes_.empty() ? -1 : std::max(FindNode(graph.startNode), 0);
  Reset();
  return true;
}

int AnimController::AddSequence(std::unique_ptr<AnimSequence> sequence) {
  sequences_.push_back(std::move(sequence));
  return int(sequences_.size()) - 1;
}

int AnimController::FindNode(const char* name) const {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (EqualsNoCase(nodes_[i].name, name)) return int(i);
  return -1;
}

int AnimController::LinkTarget(int node, size_t link) const {
  if (node < 0 || size_t(node) >= linkTargets_.size() || link >= linkTargets_[size_t(node)].size()) return -1;
  return linkTargets_[size_t(node)][link];
}

const AnimSequence* AnimController::Sequence(int index) const {
  if (index < 0 || size_t(index) >= sequences_.size()) return nullptr;
  return sequences_[size_t(index)].get();
}

const AnimSequence* AnimController::CurrentSequence() const {
  if (currentNode_ < 0) return nullptr;
  return Sequence(nodes_[size_t(currentNode_)].sequence);
}

// [SECTION] Playback

void AnimController::AddEventSink(void* target, AnimEventFunction function, const char* name) {
  if (name == nullptr) return;
  for (const AnimEventSink& sink : sinks_)
    if (EqualsNoCase(sink.name, name)) return;
  AnimEventSink sink;
  CopyText(sink.name, name);
  sink.target = target;
  sink.function = function;
  sinks_.push_back(sink);
}

void AnimController::SetNode(int node, float blendTime) {
  if (node < 0 || size_t(node) >= nodes_.size()) return;
  previousNode_ = currentNode_;
  previousTimeMs_ = timeMs_;
  blendTime_ = blendRemaining_ = std::isfinite(blendTime) ? std::max(blendTime, 0.f) : 0.f;
  currentNode_ = node;
  timeMs_ = 0;
  timeFractionMs_ = 0.f;
  for (AnimBoneState& bone : bones_) bone.previous = bone.skinning;
  ClearFired();
}

void AnimController::ClearFired() {
  if (currentNode_ < 0) return;
  for (AnimEvent& event : nodes_[size_t(currentNode_)].events) event.fired = false;
}

void AnimController::Reset() {
  if (startNode_ < 0) return;
  SetNode(startNode_, 0.f);
  const AnimSequence* sequence = CurrentSequence();
  if (nodes_[size_t(startNode_)].looped && sequence != nullptr)
    timeMs_ = int(CRand() / kCRandMax * sequence->GetLength());
  started_ = false;
}

void AnimController::FireEvents() {
  const int node = currentNode_;
  for (AnimEvent& event : nodes_[size_t(node)].events) {
    if (event.fired || !(event.time * 1000.f < float(timeMs_))) continue;
    event.fired = true;  // before the call: a sink may come back into the controller
    for (const AnimEventSink& sink : sinks_)
      if (EqualsNoCase(sink.name, event.sink) && sink.function != nullptr) sink.function(sink.target, event.params);
    if (currentNode_ != node) return;  // a sink took a link: the old node's events are over
  }
}

int AnimController::PassLogicNodes(int node) const {
  // Logic nodes continue at once; a chain of them is followed, but never
  // longer than the graph (a cycle of logic nodes stops where it is).
  for (size_t step = 0; step < nodes_.size(); ++step) {
    const AnimNode& n = nodes_[size_t(node)];
    if (!n.logicNode || n.links.empty()) return node;
    size_t count = n.links.size();
    size_t link = n.rndLinkMove ? size_t(CRand() / kCRandMax * double(count) * 0.999) : 0;
    int target = LinkTarget(node, std::min(link, count - 1));
    if (target < 0) return node;
    node = target;
  }
  return node;
}

void AnimController::EndOfNode(int length) {
  AnimNode& node = nodes_[size_t(currentNode_)];
  if (length <= 0) {
    // A node without a clip has nothing to play: it ends at once.
    timeMs_ = 0;
    if (node.looped) {
      ClearFired();
      return;
    }
  } else if (node.looped) {
    if (timeMs_ / length > kMaxPassesPerUpdate) timeMs_ = length + timeMs_ % length;
    // Each pass through the node fires its events once.
    const int current = currentNode_;
    while (timeMs_ > length && currentNode_ == current) {
      timeMs_ -= length;
      ClearFired();
      FireEvents();
    }
    return;
  } else {
    int rest = timeMs_ % length;
    timeMs_ = rest == 0 ? length : rest;
  }
  if (node.defLink < 0) return;  // no way on: the node plays on
  int target = LinkTarget(currentNode_, size_t(node.defLink));
  if (target < 0) return;
  int next = PassLogicNodes(target);
  float blend = 0.f;
  if (started_) {
    const AnimNode& n = nodes_[size_t(next)];
    if (n.defLink >= 0 && size_t(n.defLink) < n.links.size()) blend = n.links[size_t(n.defLink)].blendTime;
  }
  started_ = true;
  SetNode(next, blend);
}

void AnimController::Update(float seconds) {
  if (currentNode_ < 0) return;
  if (!(seconds > 0.f)) seconds = 0.f;  // negative and NaN frames do not move time
  blendRemaining_ = std::max(blendRemaining_ - seconds, 0.f);
  // Whole milliseconds go to the time; the rest is kept for the next frame.
  double total = double(seconds) * 1000.0 + timeFractionMs_;
  double whole = std::floor(total);
  timeFractionMs_ = float(total - whole);
  double time = std::min(double(timeMs_) + whole, double(INT_MAX / 2));
  timeMs_ = int(time);
  FireEvents();
  const AnimSequence* sequence = CurrentSequence();
  int length = sequence != nullptr ? sequence->GetLength() : 0;
  if (timeMs_ > length) EndOfNode(length);
}

bool AnimController::FollowLink(const char* command) {
  if (currentNode_ < 0 || command == nullptr) return false;
  const AnimNode& node = nodes_[size_t(currentNode_)];
  for (size_t i = 0; i < node.links.size(); ++i) {
    int target = LinkTarget(currentNode_, i);
    if (target >= 0 && EqualsNoCase(node.links[i].command, command)) {
      SetNode(PassLogicNodes(target), node.links[i].blendTime);
      return true;
    }
  }
  // The links of the logic nodes this node leads to answer too.
  for (size_t i = 0; i < node.links.size(); ++i) {
    int logic = LinkTarget(currentNode_, i);
    if (logic < 0 || !nodes_[size_t(logic)].logicNode) continue;
    const AnimNode& choice = nodes_[size_t(logic)];
    for (size_t j = 0; j < choice.links.size(); ++j) {
      int target = LinkTarget(logic, j);
      if (target >= 0 && EqualsNoCase(choice.links[j].command, command)) {
        SetNode(PassLogicNodes(target), choice.links[j].blendTime);
        return true;
      }
    }
  }
  return false;
}

// [SECTION] Bones and vertices

void AnimController::SetBoneCount(int count) { bones_.resize(size_t(std::max(count, 0))); }

void AnimController::SetBoneBind(int bone, const Float4x4& bind, const Float4x4& inverseBind) {
  if (bone < 0 || size_t(bone) >= bones_.size()) return;
  bones_[size_t(bone)].bind = bind;
  bones_[size_t(bone)].inverseBind = inverseBind;
}

void AnimController::ComputeBones() {
  const AnimSequence* sequence = CurrentSequence();
  const EsaSequence* skeletal = dynamic_cast<const EsaSequence*>(sequence);
  int tracks = skeletal != nullptr && skeletal->IsLoaded() ? skeletal->TrackCount() : 0;
  bool blending = blendRemaining_ > 0.f && blendTime_ > 0.f;
  float f = blending ? blendRemaining_ / blendTime_ : 0.f;
  for (size_t i = 0; i < bones_.size(); ++i) {
    AnimBoneState& bone = bones_[i];
    if (int(i) < tracks) {
      bone.sampled = skeletal->SampleBone(float(timeMs_), int(i));
      bone.skinning = MatrixMultiply(bone.inverseBind, bone.sampled);
    } else {
      // Nothing animates this bone: it stays in its bind pose.
      bone.sampled = bone.bind;
      bone.skinning = kIdentity4x4;
    }
    if (blending) {
      Float3 scale, newTranslation, oldTranslation;
      Quaternion newRotation, oldRotation;
      MatrixDecompose(bone.skinning, scale, newRotation, newTranslation);
      MatrixDecompose(bone.previous, scale, oldRotation, oldTranslation);
      Quaternion rotation = QuaternionSlerp(newRotation, oldRotation, f);
      Float3 translation{newTranslation.x + (oldTranslation.x - newTranslation.x) * f,
                         newTranslation.y + (oldTranslation.y - newTranslation.y) * f,
                         newTranslation.z + (oldTranslation.z - newTranslation.z) * f};
      bone.skinning = MatrixRotationTranslation(rotation, translation);
    }
  }
}

int AnimController::ObjectIndex(const char* objectName) const {
  const AnimSequence* sequence = CurrentSequence();
  return sequence != nullptr ? sequence->FindObject(objectName) : -1;
}

Float3 AnimController::VertexPosition(int object, int vertex) const {
  const AnimSequence* sequence = CurrentSequence();
  return sequence != nullptr ? sequence->SampleVertex(float(timeMs_), object, vertex) : Float3{};
}

Float3 AnimController::VertexNormal(int object, int vertex, int normal) const {
  const AnimSequence* sequence = CurrentSequence();
  return sequence != nullptr ? sequence->SampleNormal(float(timeMs_), object, vertex, normal) : Float3{0, 1, 0};
}

// [SECTION] Stores

namespace {

// A folder and name joined, one leading separator of the folder dropped (the
// files name folders from the root of the data).
std::string JoinPath(const char* folder, const char* name) {
  std::string path = folder != nullptr ? folder : "";
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) path.erase(0, 1);
  path += name != nullptr ? name : "";
  return path;
}

// Paths from data files stay inside the working folder on disk.
bool StaysInside(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool ReadFrom(bool fromPack, bool packSet, PackView pack, const std::string& path, std::vector<uint8_t>& out) {
  out.clear();
  if (fromPack) return MediaPack::Extract(path.c_str(), packSet ? pack : GetPackView(), out);
  if (!StaysInside(path)) return false;
  return LoadMediaFile(false, path, out);
}

}  // namespace

bool AnimSequenceStore::Read(const char* name, const char* folder, std::vector<uint8_t>& out) const {
  return ReadFrom(fromPack, packSet_, pack_, JoinPath(folder, name), out);
}

bool AnimSequenceStore::Load(AnimSequence& sequence, const char* name, const char* folder) {
  std::vector<uint8_t> bytes;
  if (!Read(name, folder, bytes)) return false;
  return sequence.Load(name, folder, bytes.data(), bytes.size());
}

bool AnimGraphStore::Load(const char* name, const char* folder, AnimController& controller) {
  std::vector<uint8_t> bytes;
  // The graph is parsed straight from the bytes read; no temporary file.
  if (!ReadFrom(fromPack, packSet_, pack_, JoinPath(folder, name), bytes)) return false;
  bool loaded = controller.LoadGraph(bytes.data(), bytes.size(), sequences_);
  Entry entry;
  CopyText(entry.name, name);
  CopyText(entry.folder, folder);
  entry.controller = &controller;
  bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return std::strcmp(e.name, entry.name) == 0 && std::strcmp(e.folder, entry.folder) == 0;
  });
  if (!known) entries_.push_back(entry);
  return loaded;
}

void AnimGraphStore::Forget(const AnimController& controller) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.controller == &controller; }),
                 entries_.end());
}
