// The "Messages" node type: descriptor, fields, the message list in scene
// files (checked as it is read), the fade cycle and drawing.
#include "nodes/overlay/messages.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/c_random.h"
#include "base/xml_values.h"
#include "log/log.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// All three are in seconds. Update subtracts frame time from DelayToShow and ShowTime and divides
// by FideTime.
constexpr FieldTable kMessagesFields{
    Field{kPropertyFloat, "FideTime", "Properties", &Messages::FideTime},
    Field{kPropertyFloat, "ShowTime", "Properties", &Messages::ShowTime},
    Field{kPropertyFloat, "DelayToShow", "Properties", &Messages::DelayToShow},
};

PropertySet& Properties() {
  static FieldPropertySet<Messages, kMessagesFields> properties;
  return properties;
}

// A value element that is present must hold a finite number and nothing
// else; a missing one keeps the default.
bool ReadNumber(const TiXmlElement& parent, const char* name, float& value) {
  const char* text = ValueText(parent, name);
  if (text == nullptr) return true;
  char* end = nullptr;
  // Trailing blanks are skipped. "12.5 " is accepted; "12px", an empty text (end stays at text)
  // and "inf" or "nan" are refused.
  float v = std::strtof(text, &end);
  while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
  if (end == text || end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A text that is present must fit its field without being cut.
bool ReadBoundedText(const TiXmlElement& parent, const char* name, char (&out)[256]) {
  const char* text = ValueText(parent, name);
  if (text == nullptr) return true;
  // The field keeps a terminator, so at most 255 characters fit. A 256-character name is refused
  // rather than cut.
  if (std::strlen(text) >= sizeof out) return false;
  std::strcpy(out, text);
  return true;
}

}  // namespace

const NodeTypeInfo& Messages::Type() {
  static const NodeType<Messages> type({.typeName = "Messages",
                                     .className = "GeomObj",
                                     .panelGroup = "Screen Saver",
                                     .buttonCaption = "Messages",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Messages_GUI.txt",
                                     .dialogName = "IDD_Messages",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void Messages::Init() {
  // Layer 25 places the overlay over the scene. Release unregisters the same entry.
  RegisterRender(25);
}

void Messages::Release() {
  UnregisterRender();
}

// [SECTION] Scene files

void Messages::SaveProperties(XmlWriter& writer) {
  // Only the name and path of the picture are written. The texture is loaded again from them when
  // the file is read.
  for (const MessageRecord& m : messages) {
    writer.WriteLine(5, "<message>\n");
    writer.WriteText(6, "txt_name", m.txt_name);
    writer.WriteText(6, "txt_path", m.txt_path);
    writer.WriteFloat(6, "x", m.x);
    writer.WriteFloat(6, "y", m.y);
    writer.WriteFloat(6, "w", m.w);
    writer.WriteFloat(6, "h", m.h);
    writer.WriteLine(5, "</message>\n");
  }
}

void Messages::LoadProperties(const TiXmlElement& properties) {
  // Idle is cleared on every load, so a valid list read after a malformed one shows again.
  messages.clear();
  idle = false;
  int index = 0;
  for (const TiXmlElement* e = properties.FirstChildElement("message"); e != nullptr;
       e = e->NextSiblingElement("message"), ++index) {
    // The element at index 256 is the first one over the limit. Reading stops there and the
    // records before it are kept.
    if (index >= kMaxMessages) {
      TheLog().Write("Messages \"%s\": more than %d messages; the node stays idle.", GetName(), kMaxMessages);
      idle = true;
      break;
    }
    MessageRecord record;
    const char* problem = nullptr;
    if (!ReadBoundedText(*e, "txt_name", record.txt_name) || !ReadBoundedText(*e, "txt_path", record.txt_path))
      problem = "a picture name longer than 255 characters";
    else if (record.txt_name[0] == '\0')
      problem = "no picture";
    else if (!ReadNumber(*e, "x", record.x) || !ReadNumber(*e, "y", record.y) || !ReadNumber(*e, "w", record.w) ||
             !ReadNumber(*e, "h", record.h))
      problem = "a place or size that is not a number";
    else if (record.w <= 0 || record.h <= 0)
      problem = "a size that is not positive";
    // A bad record is still stored so the editor lists it, but it gets no texture and the whole
    // node goes idle.
    if (problem != nullptr) {
      TheLog().Write("Messages \"%s\": message %d has %s; the node stays idle.", GetName(), index, problem);
      idle = true;
    } else if (GetScene() != nullptr) {
      record.picture = Services().textures.Load(record.txt_name, record.txt_path, true);
    }
    messages.push_back(record);
  }
}

// [SECTION] Play

int Messages::RandomIndex() const {
  if (messages.empty()) return -1;
  // The ratio is scaled by the count and by 0.99. With 4 records a ratio of 1 gives 3.96, which
  // becomes index 3. The check below clamps anything that still reaches the count. An empty list
  // gives -1, and Render then draws nothing.
  int i = int(CRand() / kCRandMax * double(messages.size()) * 0.99);
  return i < int(messages.size()) ? i : int(messages.size()) - 1;
}

void Messages::OnPlayStart() {
  current = RandomIndex();
  phase = 0;
  // Play starts with a full DelayToShow pause at alpha 0 before the first fade in.
  timer = DelayToShow;
  alpha = 0;
}

void Messages::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (!ScenePlaying() || idle) return;
  // A fade time of 0 (or less) fades at once.
  float fade = FideTime > 0 ? seconds / FideTime : 2.0f;
  switch (phase) {
    case 0:
      timer -= seconds;
      if (timer < 0) timer = 1, phase = 1;
      break;
    case 1:
      timer -= fade;
      alpha = 1 - timer;
      // Alpha is clamped to 1 on overshoot, and the leftover negative time is dropped rather than
      // carried into the show time.
      if (timer < 0) alpha = 1, timer = ShowTime, phase = 2;
      break;
    case 2:
      timer -= seconds;
      if (timer < 0) timer = 1, phase = 3;
      break;
    default:
      timer -= fade;
      alpha = timer;
      // A new record is drawn at random at the end of each fade out. It can be the same one again.
      if (timer < 0) alpha = 0, current = RandomIndex(), timer = DelayToShow, phase = 0;
      break;
  }
}

int Messages::Render(int, int) {
  if (idle) return 0;
  bool playing = ScenePlaying();
  // In the editor the selected record is shown fully opaque; during play the current record is
  // shown with its fade.
  int shown = playing ? current : selectedInEditor;
  if (shown < 0 || shown >= int(messages.size())) return 0;
  float a = playing ? alpha : 1.0f;
  if (a <= 0) return 0;
  const MessageRecord& m = messages[size_t(shown)];
  SceneServices& services = Services();
  OverlayQuad::Begin(services);
  // Pixel values of the 1024 x 768 frame become viewport fractions, so x = 200 gives about 0.195.
  quad_.Draw(services, m.picture.index, m.x / 1024, m.y / 768, m.w / 1024, m.h / 768, a);
  OverlayQuad::End(services);
  return 0;
}

// [SECTION] Editor panel

namespace {
// Each edit box is paired with a pointer to the member it shows, so one loop fills or reads all
// four.
struct RecordBox {
  const char* name;
  float MessageRecord::*value;
};
constexpr RecordBox kRecordBoxes[] = {
    {"IDMSG_X", &MessageRecord::x}, {"IDMSG_Y", &MessageRecord::y},
    {"IDMSG_Wdth", &MessageRecord::w}, {"IDMSG_Hgt", &MessageRecord::h}};
}  // namespace

void Messages::ShowPanel(bool show) {
  if (show) RefreshList();
}

void Messages::RefreshList() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  panel->ClearItems("IDMSG_MList");
  char text[32];
  for (size_t i = 0; i < messages.size(); ++i) {
    std::snprintf(text, sizeof(text), "%i", int(i));
    panel->AddItem("IDMSG_MList", text);
  }
  // A selection past the end of the list, for example after a load, is dropped to none.
  if (selectedInEditor >= int(messages.size())) selectedInEditor = -1;
  panel->SetSelected("IDMSG_MList", selectedInEditor);
  const MessageRecord* record = selectedInEditor >= 0 ? &messages[size_t(selectedInEditor)] : nullptr;
  for (const RecordBox& box : kRecordBoxes) {
    text[0] = '\0';
    // When nothing is selected, the four boxes are emptied.
    if (record != nullptr) std::snprintf(text, sizeof(text), "%4.3f", double(record->*box.value));
    panel->SetText(box.name, text);
  }
}

void Messages::ReadPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  // Add is capped at the load limit, so a list saved from the editor stays readable.
  if (panel->Pressed("IDMSG_Add") && int(messages.size()) < kMaxMessages) {
    CommitPanel();  // what was typed for the previous record is kept
    messages.emplace_back();
    selectedInEditor = int(messages.size()) - 1;
    RefreshList();
  }
  if (panel->Pressed("IDMSG_Del") && selectedInEditor >= 0 && selectedInEditor < int(messages.size())) {
    messages.erase(messages.begin() + selectedInEditor);
    selectedInEditor = -1;
    RefreshList();
  }
  // The old record takes what was typed before the selection moves to the new one.
  if (panel->IsEvent("IDMSG_MList", 9)) {
    CommitPanel();
    selectedInEditor = panel->GetSelected("IDMSG_MList");
    RefreshList();
  }
  std::string name, folder;
  if (panel->Pressed("IDMSG_Tx") && selectedInEditor >= 0 && selectedInEditor < int(messages.size())) {
    FileRequest request;
    request.startSubfolder = "\\Data\\";
    request.filter = "*.*";
    // A name or folder the record cannot hold whole would name another file: refused.
    if (panel->ChooseFile(request, name, folder) && name.size() < sizeof(MessageRecord::txt_name) &&
        folder.size() < sizeof(MessageRecord::txt_path)) {
      CommitPanel();
      MessageRecord& record = messages[size_t(selectedInEditor)];
      std::snprintf(record.txt_name, sizeof record.txt_name, "%s", name.c_str());
      std::snprintf(record.txt_path, sizeof record.txt_path, "%s", folder.c_str());
      record.picture = Services().textures.Load(record.txt_name, record.txt_path, true);
      RefreshList();
    }
  }
  bool entered = false;
  // An event on any of the four boxes commits all four.
  for (const RecordBox& box : kRecordBoxes) entered = entered || panel->IsEvent(box.name, 5);
  if (entered) {
    CommitPanel();
    RefreshList();
  }
}

void Messages::CommitPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr || selectedInEditor < 0 || selectedInEditor >= int(messages.size())) return;
  MessageRecord& record = messages[size_t(selectedInEditor)];
  // Every box is read into the selected record, including boxes the user did not edit.
  for (const RecordBox& box : kRecordBoxes) record.*box.value = ParseFloatText(panel->GetText(box.name));
}
