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

  // [SECTION] Editor panel "IDD_GFXTrack": the track combo, the end trigger,
  // the turn slider (0..100 for 0..360 degrees), the actions list with the
  // selected action's trigger, and the test run.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  void RefreshList();
  // A left press picks the track handle nearest the pointer: the selected
  // action takes its point (handle / 3; -1 for the first handle).
  void HandleMouse(float x, float y, int px, int py, int input1, int input2, int input3) override;
  // The owner's scene's Track node of that name, or null.
  Track* FindTrack(const char* name) const;

  // The editor's test run: moves like play (the scene not playing lets it
  // advance) and ends with the owner back in place and turned as before.
  void StartTestRun();
  void EndTestRun();
  void EndPreview() override { EndTestRun(); }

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

 private:
  bool leftWasDown_ = false;
};
