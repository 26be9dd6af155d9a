// The "Triger" node type: after a delay, sends its list of commands (or one
// of them at random) to nodes by name or folder. Activated at play start or
// by an "Activate" command; fires once per activation.
#pragma once

#include <vector>

#include "scene/scene_node.h"

// One command as a trigger stores it: target node or folder, command, p1..p5.
struct CommandRecord {
  char target[kCommandTargetSize] = {};
  char command[kCommandNameSize] = {};
  CommandParams params;
};

class Triger : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }

  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Update(float seconds, int tag) override;
  // Activating starts a new countdown of timeToSend.
  void SetActive(bool value) override;
  void Release() override;
  void ListCommandTargets(std::vector<const char*>& out) const override;
  // The editor's panel "IDD_Triger": the delay, the random switch, the list
  // of commands and the selected command's target, name and parameters.
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  void RefreshList();

  // Sends every command in order, or with isRandom one drawn at random that
  // differs from the previous draw whenever there are two or more.
  void Fire();

  std::vector<CommandRecord> commands;
  float timeToSend = 0;
  float countdown = 0;
  bool isRandom = false;
  int lastRandom = -1;
  int selectedCommand = -1;  // the editor's list selection
};
