// The "DualTriger" node type: walks a list of targets and sends each a first
// and a second command with two delays (or, in the send-both mode, the pair
// to neighbouring targets at once), optionally forever. Its commands and
// delays are PropertySet values; the targets and the mode its own XML.
#pragma once

#include <vector>

#include "scene/property_set.h"
#include "scene/scene_node.h"

struct CommandTarget {
  char name[kCommandTargetSize] = {};
};

class DualTriger : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }

  void Init() override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Update(float seconds, int tag) override;
  // Activating restarts from the first target unless it works in cycles.
  void SetActive(bool value) override;
  void OnPlayStart() override;
  void Release() override;
  void ListCommandTargets(std::vector<const char*>& out) const override;
  // The editor's panel "IDD_DualTriger": the send-both toggle and the list of
  // targets with the selected one's name (commands and delays are rollouts).
  void ShowPanel(bool show) override;
  void ReadPanel() override;
  void CommitPanel() override;
  void RefreshList();

  // Sends what is due now and sets the next countdown.
  void Fire();

  char cmd1Name[kPropertyTextSize] = {};
  char cmd1Params[kCommandParamCount][kPropertyTextSize] = {};
  char cmd2Name[kPropertyTextSize] = {};
  char cmd2Params[kCommandParamCount][kPropertyTextSize] = {};
  float delay1 = 1.0f;
  float delay2 = 1.0f;
  bool cycleWork = true;
  CommandParams params1;  // cut copies of the parameter texts, made at play start
  CommandParams params2;
  std::vector<CommandTarget> targets;
  int selectedTarget = -1;  // the editor's list selection
  float countdown = 0;
  int targetIndex = 0;
  int phase = 0;  // 0: the first command is due, 1: the second
  bool sendBoth = true;
};
