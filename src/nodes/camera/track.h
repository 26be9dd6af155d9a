// The "Track" node type: a path that other nodes follow through their Track
// modifier. Adds nothing to the shared path node but its type.
#pragma once

#include "nodes/camera/path_node.h"

class Track : public PathNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void Release() override;

 protected:
  // The panel "IDD_Track": the path's point controls without target points.
  const PathPanelNames& PanelNames() const override;
};
