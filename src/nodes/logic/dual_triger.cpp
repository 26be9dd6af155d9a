// The "DualTriger" node type: its PropertySet, play start, countdown and
// firing in the alternating and send-both modes, and its XML ("command"
// records holding "Node", then "SendBothCmd").
#include "nodes/logic/dual_triger.h"

#include <tinyxml.h>

#include "base/fixed_text.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "base/xml_values.h"

namespace {

// Each row binds a property key and caption group to a member; an ElementField row targets one row
// of a two-dimensional parameter array, so "cmd1_p3" edits cmd1Params[2].
constexpr FieldTable kDualTrigerFields{
    Field{kPropertyText, "cmd1_name", "Command 1", &DualTriger::cmd1Name},
    ElementField{kPropertyText, "cmd1_p1", "Command 1", &DualTriger::cmd1Params, 0},
    ElementField{kPropertyText, "cmd1_p2", "Command 1", &DualTriger::cmd1Params, 1},
    ElementField{kPropertyText, "cmd1_p3", "Command 1", &DualTriger::cmd1Params, 2},
    ElementField{kPropertyText, "cmd1_p4", "Command 1", &DualTriger::cmd1Params, 3},
    ElementField{kPropertyText, "cmd1_p5", "Command 1", &DualTriger::cmd1Params, 4},
    Field{kPropertyText, "cmd2_name", "Command 2", &DualTriger::cmd2Name},
    ElementField{kPropertyText, "cmd2_p1", "Command 2", &DualTriger::cmd2Params, 0},
    ElementField{kPropertyText, "cmd2_p2", "Command 2", &DualTriger::cmd2Params, 1},
    ElementField{kPropertyText, "cmd2_p3", "Command 2", &DualTriger::cmd2Params, 2},
    ElementField{kPropertyText, "cmd2_p4", "Command 2", &DualTriger::cmd2Params, 3},
    ElementField{kPropertyText, "cmd2_p5", "Command 2", &DualTriger::cmd2Params, 4},
    Field{kPropertyFloat, "delay1", "Delay", &DualTriger::delay1},
    Field{kPropertyFloat, "delay2", "Delay", &DualTriger::delay2},
    Field{kPropertyFlag, "CycleWork", "Work", &DualTriger::cycleWork},
};

// Built on first call and then shared by every DualTriger node, since the table describes the type
// and not an instance.
PropertySet& Properties() {
  static FieldPropertySet<DualTriger, kDualTrigerFields> properties;
  return properties;
}

}  // namespace

const NodeTypeInfo& DualTriger::Type() {
  // The function-local static builds the descriptor once; copies are allowed, and the node has no
  // position, scale or rotation to edit.
  static const NodeType<DualTriger> type({.typeName = "DualTriger",
                                          .className = "GeomObj",
                                          .panelGroup = "Logic",
                                          .buttonCaption = "DualTriger",
                                          .guiFile = KETRA_NODE_GUI_FOLDER "DualTriger_GUI.txt",
                                          .dialogName = "IDD_DualTriger",
                                          .canCopy = true,
                                          .rendersWhenPlaying = false,
                                          .hasPosition = false,
                                          .hasScale = false,
                                          .hasRotation = false},
                                         &Properties());
  return type;
}

// [SECTION] Play

void DualTriger::Init() {
  // Nodes start active, so countdown runs from the first frame of play unless something
  // deactivates them.
  activeOnStartUp = true;
  // Listed under "Triger" in the scene index until Release removes it; Init and Release must stay
  // paired.
  AddToIndex("Triger");
}

void DualTriger::Release() { RemoveFromIndex("Triger"); }

void DualTriger::OnPlayStart() {
  // A play always starts at the first target with the first command due after delay1 seconds.
  countdown = delay1;
  targetIndex = 0;
  phase = 0;
  // The parameter texts are copied once here, so edits made to cmd1Params or cmd2Params while
  // playing are not sent until the next play start; the command names are read live in Fire.
  for (int i = 0; i < kCommandParamCount; ++i) {
    CopyText(params1.p[i], cmd1Params[i]);
    CopyText(params2.p[i], cmd2Params[i]);
  }
}

void DualTriger::SetActive(bool value) {
  SceneNode::SetActive(value);
  // In cycle mode, reactivation resumes at the current target and phase; otherwise it restarts.
  // Fire passes false here, which never resets.
  if (value && !cycleWork) {
    countdown = delay1;
    targetIndex = 0;
    phase = 0;
  }
}

void DualTriger::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  // Inactive nodes and editing time leave the countdown frozen.
  if (!IsActive() || !ScenePlaying()) return;
  countdown -= seconds;
  // Fires only once the countdown goes below zero; any overshoot is dropped, so with countdown
  // 0.05 and a 0.1 s frame the next delay starts whole, not 0.05 shorter.
  if (countdown < 0) {
    // If Fire returns early (no targets, no scene) the countdown stays at 0 and Fire is retried
    // every frame.
    countdown = 0;
    Fire();
  }
}

void DualTriger::Fire() {
  int count = int(targets.size());
  if (count == 0) return;
  if (targetIndex >= count) targetIndex = 0;  // the editor may have shortened the list
  Scene* scene = GetScene();
  if (scene == nullptr) return;
  // Copies: a receiver must not be able to change what is being sent.
  CommandTarget first = targets[size_t(targetIndex)];
  // Send-both with three targets sends the pairs (A,B), (B,C), (C,A), delay1 apart; with one
  // target it falls back to alternating.
  if (sendBoth && count >= 2) {
    // The second target wraps: with count 3 and targetIndex 2 it is targets[0].
    CommandTarget second = targets[size_t(targetIndex == count - 1 ? 0 : targetIndex + 1)];
    scene->SendCommand(first.name, cmd1Name, params1);
    scene->SendCommand(second.name, cmd2Name, params2);
  } else {
    // Alternating with targets A,B: A gets cmd1, delay2 later A gets cmd2, delay1 later B gets
    // cmd1, and so on.
    scene->SendCommand(first.name, phase == 0 ? cmd1Name : cmd2Name, phase == 0 ? params1 : params2);
    phase = 1 - phase;
    // Phase 1 means the same target still owes its second command, so the index must not advance
    // yet.
    if (phase == 1) {
      countdown = delay2;
      return;
    }
  }
  countdown = delay1;
  // After the last target the walk wraps; without cycleWork the node deactivates, so one pass
  // sends each target its pair once.
  if (++targetIndex >= count) {
    targetIndex = 0;
    if (!cycleWork) SetActive(false);
  }
}

void DualTriger::ListCommandTargets(std::vector<const char*>& out) const {
  for (const CommandTarget& target : targets) out.push_back(target.name);
}

// [SECTION] XML

void DualTriger::SaveProperties(XmlWriter& writer) {
  // Only targets and the send-both flag are written here; commands, delays and CycleWork go
  // through the PropertySet.
  for (const CommandTarget& target : targets) {
    writer.WriteLine(5, "<command>\n");
    writer.WriteText(6, "Node", target.name);
    writer.WriteLine(5, "</command>\n");
  }
  writer.WriteFlag(5, "SendBothCmd", sendBoth);
}

void DualTriger::LoadProperties(const TiXmlElement& properties) {
  // Loading replaces the whole list; each "command" element adds one target, even one without a
  // "Node" child, whose name then stays zero-filled.
  targets.clear();
  for (const TiXmlElement* e = properties.FirstChildElement("command"); e != nullptr;
       e = e->NextSiblingElement("command")) {
    CommandTarget target;
    ReadText(*e, "Node", target.name);
    targets.push_back(target);
  }
  ReadFlag(properties, "SendBothCmd", sendBoth);
}

// [SECTION] Editor panel

void DualTriger::ShowPanel(bool show) {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  panel->SetStyle("IDDTRG_SendBoth", 2);
  panel->SetState("IDDTRG_SendBoth", sendBoth ? 1 : 0);
  RefreshList();
}

void DualTriger::RefreshList() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  panel->ClearItems("IDDTRG_CList");
  // Unnamed targets still get a row so list positions match targets indices.
  for (const CommandTarget& target : targets) panel->AddItem("IDDTRG_CList", target.name[0] != '\0' ? target.name : "Not set");
  // A selection past the end (after a delete or load) is dropped rather than indexing out of
  // range.
  if (selectedTarget >= int(targets.size())) selectedTarget = -1;
  panel->SetSelected("IDDTRG_CList", selectedTarget);
  panel->SetText("IDDTRG_Node", selectedTarget >= 0 ? targets[size_t(selectedTarget)].name : "");
}

void DualTriger::ReadPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  // The toggle button has switched its own state; the node follows it.
  if (panel->Pressed("IDDTRG_SendBoth")) sendBoth = panel->GetState("IDDTRG_SendBoth") != 0;
  if (panel->Pressed("IDDTRG_Add")) {
    // CommitPanel must run before selectedTarget moves, or the edit box text would be written into
    // the new entry.
    CommitPanel();  // what was typed for the previous selection is kept
    targets.emplace_back();
    selectedTarget = int(targets.size()) - 1;
    RefreshList();
  }
  if (panel->Pressed("IDdTRG_Del") && selectedTarget >= 0 && selectedTarget < int(targets.size())) {
    // Deleting drops the selection without committing, so the edit box text is discarded with the
    // entry.
    targets.erase(targets.begin() + selectedTarget);
    selectedTarget = -1;
    RefreshList();
  }
  if (panel->IsEvent("IDDTRG_CList", 9)) {
    // Commits the name for the old selection, then reads the new one.
    CommitPanel();
    selectedTarget = panel->GetSelected("IDDTRG_CList");
    RefreshList();
  }
  if (panel->IsEvent("IDDTRG_Node", 5)) {
    CommitPanel();
    RefreshList();
  }
}

void DualTriger::CommitPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  // The edit box text only goes into a target when the selection is valid; with none selected it
  // is ignored.
  if (selectedTarget >= 0 && selectedTarget < int(targets.size())) {
    CopyText(targets[size_t(selectedTarget)].name, panel->GetText("IDDTRG_Node"));
  }
  // Re-syncs the toggle with sendBoth in case the control and the node disagree.
  panel->SetState("IDDTRG_SendBoth", sendBoth ? 1 : 0);
}
