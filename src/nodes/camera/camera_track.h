// The "CameraTrack" node type: a camera flight along a smooth path, played
// by the SaverController as one shot; its field of view and the triggers
// activated when the flight starts and ends.
#pragma once

#include <vector>

#include "nodes/camera/path_node.h"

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

  float fov = 75;
  char startTriger[kNodeNameSize] = {};
  char endTriger[kNodeNameSize] = {};

 protected:
  const PathPanelNames& PanelNames() const override;
};
