// PathNode: what the "CameraTrack" and "Track" node types share: a
// CameraPath, the node's own walking state, Start and Advance on a caller's
// cursor, the path's XML and the editor's drawing of target points.
#pragma once

#include "nodes/camera/camera_path.h"
#include "scene/scene_node.h"

class PathNode : public SceneNode {
 public:
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  int Render(int unused, int order) override;

  int PointCount() const { return path.PointCount(); }
  // Both walk the node's walking state, which is left as the caller's cursor:
  // several followers may share one path, each bringing its own cursor.
  void Start(TrackCursor& cursor, int point);
  void Advance(TrackCursor& cursor, float seconds);

  CameraPath path;
  TrackCursor walk;  // the walking state
};
