// The "Triger" node type: countdown, firing, and its XML ("TimeToSend", the
// "command" records, "IsRND").
#include "nodes/logic/triger.h"

#include <tinyxml.h>

#include <cstdio>

#include "base/c_random.h"
#include "base/fixed_text.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "base/xml_values.h"

// Registers the node type once, on the first call, through a function-local static. A trigger has
// no position, scale or rotation handles and is not rendered while the scene plays.
const NodeTypeInfo& Triger::Type() {
  static const NodeType<Triger> type({.typeName = "Triger",
                                      .className = "GeomObj",
                                      .panelGroup = "Logic",
                                      .buttonCaption = "Triger",
                                      .guiFile = KETRA_NODE_GUI_FOLDER "Triger_GUI.txt",
                                      .dialogName = "IDD_Triger",
                                      .canCopy = true,
                                      .rendersWhenPlaying = false,
                                      .hasPosition = false,
                                      .hasScale = false,
                                      .hasRotation = false});
  return type;
}

// The trigger starts active when play begins. The index name must match the one that Release
// removes.
void Triger::Init() {
  activeOnStartUp = true;
  AddToIndex("Triger");
}

void Triger::Release() { RemoveFromIndex("Triger"); }

// Only activation restarts the countdown. Deactivating keeps whatever time remains, so a trigger
// that is deactivated mid-wait and then reactivated starts again from the full timeToSend.
void Triger::SetActive(bool value) {
  SceneNode::SetActive(value);
  if (value) countdown = timeToSend;
}

void Triger::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (!IsActive() || !ScenePlaying()) return;
  countdown -= seconds;
  if (countdown < 0) {
    countdown = 0;
    SetActive(false);  // before firing, so a command may activate it again
    Fire();
  }
}

namespace {

void Send(Scene* scene, const CommandRecord& record) {
  // The scene delivers it; a copy keeps the record safe from edits by the receiver.
  CommandRecord copy = record;
  // Without a scene the command is dropped.
  if (scene != nullptr) scene->SendCommand(copy.target, copy.command, copy.params);
}

// Maps a draw onto 0..count-1. The factor 0.999 keeps a draw equal to kCRandMax below count: with
// count 3 it gives int(2.997), which is 2.
int DrawIndex(int count) { return int(double(CRand()) / kCRandMax * count * 0.999); }

}  // namespace

void Triger::Fire() {
  int count = int(commands.size());
  if (isRandom) {
    if (count == 0) return;
    int index = DrawIndex(count);
    // With one command the draw is always 0 and lastRandom is left unchanged. With two or more, it
    // redraws until the index differs from the last one sent, so the same command is never sent
    // twice in a row.
    if (count >= 2) {
      while (index == lastRandom) index = DrawIndex(count);
      lastRandom = index;
    }
    Send(GetScene(), commands[size_t(index)]);
    return;
  }
  // Sends the records in list order, each one copied by Send.
  for (size_t i = 0; i < commands.size(); ++i) Send(GetScene(), commands[i]);
}

// Appends pointers into the records' own arrays. They stay valid only while commands is not
// changed.
void Triger::ListCommandTargets(std::vector<const char*>& out) const {
  for (const CommandRecord& record : commands) out.push_back(record.target);
}

namespace {
// Save and load share these names, so the element names written are the ones read back.
const char* const kParamNames[kCommandParamCount] = {"p1", "p2", "p3", "p4", "p5"};
}

// The write order is the delay, then one command element per record holding Node, command and
// p1..p5, then the random flag. Levels 5 and 6 are nesting depths.
void Triger::SaveProperties(XmlWriter& writer) {
  writer.WriteFloat(5, "TimeToSend", timeToSend);
  for (const CommandRecord& record : commands) {
    writer.WriteLine(5, "<command>\n");
    writer.WriteText(6, "Node", record.target);
    writer.WriteText(6, "command", record.command);
    for (int i = 0; i < kCommandParamCount; ++i) writer.WriteText(6, kParamNames[i], record.params.p[i]);
    writer.WriteLine(5, "</command>\n");
  }
  writer.WriteFlag(5, "IsRND", isRandom);
}

void Triger::LoadProperties(const TiXmlElement& properties) {
  ReadFloat(properties, "TimeToSend", timeToSend);
  // The list is cleared first, so loading replaces the commands rather than appending to them.
  commands.clear();
  for (const TiXmlElement* e = properties.FirstChildElement("command"); e != nullptr;
       e = e->NextSiblingElement("command")) {
    CommandRecord record;
    ReadText(*e, "Node", record.target);
    ReadText(*e, "command", record.command);
    for (int i = 0; i < kCommandParamCount; ++i) ReadText(*e, kParamNames[i], record.params.p[i]);
    commands.push_back(record);
  }
  ReadFlag(properties, "IsRND", isRandom);
}

// [SECTION] Editor panel

namespace {
constexpr const char* kParamBoxes[kCommandParamCount] = {"IDTRG_P1", "IDTRG_P2", "IDTRG_P3", "IDTRG_P4", "IDTRG_P5"};
}  // namespace

// Hiding does nothing. Showing fills the delay box with three decimals (0.5 shows as "0.500"),
// sets the random box and rebuilds the list.
void Triger::ShowPanel(bool show) {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || !show) return;
  char delay[32];
  std::snprintf(delay, sizeof(delay), "%4.3f", double(timeToSend));
  panel->SetText("IDTRG_Delay", delay);
  panel->SetStyle("IDTRG_Delay", 4);
  panel->SetState("IDTRG_RND", isRandom ? 1 : 0);
  RefreshList();
}

void Triger::RefreshList() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  panel->ClearItems("IDTRG_CList");
  for (const CommandRecord& record : commands) {
    // A record without a target shows "Not set", so its entry can still be seen and selected.
    panel->AddItem("IDTRG_CList", record.target[0] != '\0' ? record.target : "Not set");
  }
  // A selection beyond the list, such as one left after a load shortened it, is dropped. With no
  // selection, every box is emptied.
  if (selectedCommand >= int(commands.size())) selectedCommand = -1;
  panel->SetSelected("IDTRG_CList", selectedCommand);
  const CommandRecord* selected = selectedCommand >= 0 ? &commands[size_t(selectedCommand)] : nullptr;
  panel->SetText("IDTRG_Node", selected != nullptr ? selected->target : "");
  panel->SetText("IDTRG_Cmd", selected != nullptr ? selected->command : "");
  for (int i = 0; i < kCommandParamCount; ++i) panel->SetText(kParamBoxes[i], selected != nullptr ? selected->params.p[i] : "");
}

void Triger::ReadPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (panel->Pressed("IDTRG_Add")) {
    CommitPanel();  // what was typed for the previous selection is kept
    commands.emplace_back();
    // The new empty record becomes the selection, so the boxes cleared by RefreshList now edit it.
    selectedCommand = int(commands.size()) - 1;
    RefreshList();
  }
  // Delete needs a valid selection and does not commit first, so whatever was typed for the
  // deleted record goes with it. The selection is then cleared.
  if (panel->Pressed("IDTRG_Del") && selectedCommand >= 0 && selectedCommand < int(commands.size())) {
    commands.erase(commands.begin() + selectedCommand);
    selectedCommand = -1;
    RefreshList();
  }
  // CommitPanel runs before selectedCommand changes, so the boxes are written into the record that
  // was shown, not into the newly chosen one.
  if (panel->IsEvent("IDTRG_CList", 9)) {
    CommitPanel();
    selectedCommand = panel->GetSelected("IDTRG_CList");
    RefreshList();
  }
  // The check box has toggled itself; the node follows it.
  if (panel->IsEvent("IDTRG_RND", 2)) isRandom = panel->GetState("IDTRG_RND") != 0;
  // Enter in a box applies the boxes at once (the list shows a new target).
  bool entered = panel->IsEvent("IDTRG_Delay", 5) || panel->IsEvent("IDTRG_Node", 5) || panel->IsEvent("IDTRG_Cmd", 5);
  for (const char* box : kParamBoxes) entered = entered || panel->IsEvent(box, 5);
  if (entered) {
    CommitPanel();
    RefreshList();
  }
}

// Copies the boxes into the selected record only when the selection is valid. The delay box is
// reparsed into timeToSend every time, even with nothing selected.
void Triger::CommitPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  if (selectedCommand >= 0 && selectedCommand < int(commands.size())) {
    CommandRecord& record = commands[size_t(selectedCommand)];
    CopyText(record.target, panel->GetText("IDTRG_Node"));
    CopyText(record.command, panel->GetText("IDTRG_Cmd"));
    for (int i = 0; i < kCommandParamCount; ++i) CopyText(record.params.p[i], panel->GetText(kParamBoxes[i]));
  }
  timeToSend = ParseFloatText(panel->GetText("IDTRG_Delay"));
}
