// The "Triger" node type: countdown, firing, and its XML ("TimeToSend", the
// "command" records, "IsRND").
#include "nodes/logic/triger.h"

#include <tinyxml.h>

#include "base/c_random.h"
#include "scene/scene.h"
#include "scene/type_registry.h"
#include "base/xml_values.h"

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

void Triger::Init() {
  activeOnStartUp = true;
  AddToIndex("Triger");
}

void Triger::Release() { RemoveFromIndex("Triger"); }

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
  if (scene != nullptr) scene->SendCommand(copy.target, copy.command, copy.params);
}

int DrawIndex(int count) { return int(double(CRand()) / kCRandMax * count * 0.999); }

}  // namespace

void Triger::Fire() {
  int count = int(commands.size());
  if (isRandom) {
    if (count == 0) return;
    int index = DrawIndex(count);
    if (count >= 2) {
      while (index == lastRandom) index = DrawIndex(count);
      lastRandom = index;
    }
    Send(GetScene(), commands[size_t(index)]);
    return;
  }
  for (size_t i = 0; i < commands.size(); ++i) Send(GetScene(), commands[i]);
}

void Triger::ListCommandTargets(std::vector<const char*>& out) const {
  for (const CommandRecord& record : commands) out.push_back(record.target);
}

namespace {
const char* const kParamNames[kCommandParamCount] = {"p1", "p2", "p3", "p4", "p5"};
}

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
