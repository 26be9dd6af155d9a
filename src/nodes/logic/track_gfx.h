// The "Track" modifier type: moves its node along a Track node's path with a
// cursor of its own, turns it with the path (plus "Rotate" degrees), and
// activates trigger nodes when the path's keys or its end are passed.
#pragma once

#include <vector>

#include "nodes/camera/camera_path.h"
#include "scene/scene_node.h"

class Track;

constexpr int kTrackNameSize = 128;

struct TrackAction {
  int index = -1;  // the path point (key) that activates triger; -1 none
  char triger[kTrackNameSize] = {};
};

class TrackGfx : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Attach(SceneNode& node) override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void OnPlayStart() override;
  void OnPlayStop() override;
  void Release() override;

  // The editor's test run: moves like play (the scene not playing lets it
  // advance) and ends with the owner back in place and turned as before.
  void StartTestRun();
  void EndTestRun();

  char trackName[kTrackNameSize] = {};
  char trigerName[kTrackNameSize] = {};
  std::vector<TrackAction> actions;
  float rotate = 0;  // degrees about the vertical axis
  Track* track = nullptr;
  bool moving = false;
  TrackCursor cursor;
  float savedPosition[3] = {0, 0, 0};
  Matrix4 savedRotation = kIdentityMatrix;  // of the owner when a test run started
  int selectedAction = -1;  // the editor's list selection
};
