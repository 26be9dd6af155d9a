// The "CameraTrack" node type: a camera flight along a smooth path, played
// by the SaverController as one shot; its field of view and the triggers
// activated when the flight starts and ends.
#pragma once

#include <vector>

#include "nodes/camera/path_node.h"
#include "scene/viewpoint.h"

class CameraTrack : public PathNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;
  // "FOV", "cStartTriger", "cEndTriger", then the path.
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  // The trigger names it activates, for checking scenes.
  void ListCommandTargets(std::vector<const char*>& out) const override;
  // The editor's panel "IDD_CameraTrack": the path's point controls, then
  // the field of view and the two trigger names.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  // The test flight flies the editor's view along the path.
  void Update(float seconds, int tag) override;
  // The path's points and controls, except during a test flight: the view
  // then shows what the saver would, not the spheres it flies through.
  int Render(int unused, int order) override { return testFlight_ ? 0 : PathNode::Render(unused, order); }
  // A flight in the editor ends when play starts or the node goes.
  void OnPlayStart() override { EndTestFlight(); }

  // [SECTION] Test flight ("IDCT_Tst"): the view flies the path from its
  // first point as the saver would, with the track's field of view, until
  // the button is pressed again, the panel closes or the flight reaches the
  // path's end (a looped path's after one round); then the view and the
  // editor's projection come back.
  // Nothing on a path of fewer than two points.
  void StartTestFlight();
  void EndTestFlight();
  void EndPreview() override { EndTestFlight(); }
  bool TestFlying() const { return testFlight_; }

  float fov = 75;
  char startTriger[kNodeNameSize] = {};
  char endTriger[kNodeNameSize] = {};

 protected:
  const PathPanelNames& PanelNames() const override;

 private:
  bool testFlight_ = false;
  TrackCursor flight_;
  Viewpoint viewBeforeFlight_;
};
