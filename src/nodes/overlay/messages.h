// The "Messages" node type: pictures shown one at a time over the scene
// (layer 25), each chosen at random, faded in, held and faded out, with a
// pause between them. The list comes from the scene file's "message"
// elements; a malformed list is reported once and leaves the node idle.
#pragma once

#include <vector>

#include "nodes/overlay/overlay_quad.h"
#include "render/texture_cache.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

struct MessageRecord {
  float x = 200, y = 200, w = 100, h = 100;  // pixels of the 1024 x 768 frame
  char txt_name[256] = {};
  char txt_path[256] = {};
  TextureRef picture;
};

class Messages : public SceneNode {
 public:
  // A screen layer has no place in the world: the gizmo is off while it is selected.
  void PlaceManipulator() override { SwitchGizmoOff(*this); }
  // More records than this make a list malformed.
  static constexpr int kMaxMessages = 256;

  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;
  void Update(float seconds, int tag) override;
  void OnPlayStart() override;
  void Release() override;
  // The editor's panel "IDD_Messages": the list of records, add and delete,
  // and the selected record's place and size in pixels.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  void RefreshList();

  float FideTime = 1.5f;
  float ShowTime = 3;
  float DelayToShow = 3;
  std::vector<MessageRecord> messages;

  // Runtime.
  int current = -1;
  int phase = 0;  // 0 waiting, 1 fading in, 2 showing, 3 fading out
  float timer = 0;
  float alpha = 0;
  bool idle = false;  // the list was malformed: nothing is shown
  int selectedInEditor = -1;

 private:
  int RandomIndex() const;
  OverlayQuad quad_;
};
