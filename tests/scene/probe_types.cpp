// Test-only probe types (see probe_types.h).
#include "probe_types.h"

#include <tinyxml.h>

#include "base/xml_values.h"
#include "nodes/all_types.h"
#include "scene/field_table.h"

// A function-local static shared by every probe type and every test in the program. Tests clear it
// before making their checks.
std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

namespace {

void Log(const std::string& line) { ProbeLog().push_back(line); }

// "command NODE COMMAND P1 COUNT"
void LogCommand(const char* node, const char* command, int count, const CommandParams& params) {
  // A null command prints as "(null)". p[0] is printed as it stands, so an empty parameter leaves
  // two spaces before the count.
  Log("command " + std::string(node) + " " + (command ? command : "(null)") + " " + params.p[0] + " " +
      std::to_string(count));
}

// The base declaration, and the Probe's own that extends it: the inherited
// entries come first.
constexpr FieldTable kProbeBaseFields{
    Field{kPropertyFlag, "Enable", "Main", &ProbeNode::enable},
    Field{kPropertyFloat, "power", "Main", &ProbeNode::power},
};
// The resulting table lists Enable and power first, then the four Look entries. Together they
// cover the flag, float, colour, file, int and text kinds, each bound to a ProbeNode member
// pointer.
constexpr auto kProbeFields = ExtendFields(kProbeBaseFields,
                                           Field{kPropertyColour, "color", "Look", &ProbeNode::color},
                                           Field{kPropertyFile, "Texture", "Look", &ProbeNode::texture},
                                           Field{kPropertyInt, "count", "Look", &ProbeNode::count},
                                           Field{kPropertyText, "label", "Look", &ProbeNode::label});

// Built on first use. Only the Probe type is given this property set; ProbeAid's type is built
// without one.
PropertySet& Properties() {
  static FieldPropertySet<ProbeNode, kProbeFields> properties;
  return properties;
}

}  // namespace

// Built once and reused. The Probe is drawn while playing and carries position, scale and
// rotation.
const NodeTypeInfo& ProbeNode::Type() {
  static const NodeType<ProbeNode> type({.typeName = "Probe",
                                         .className = "GeomObj",
                                         .panelGroup = "Test",
                                         .buttonCaption = "Probe",
                                         .guiFile = "Probe_GUI.txt",
                                         .dialogName = "IDD_Probe",
                                         .canCopy = true,
                                         .rendersWhenPlaying = true,
                                         .hasPosition = true,
                                         .hasScale = true,
                                         .hasRotation = true},
                                        &Properties());
  return type;
}

// Logs the render order it was given so tests can check the drawing sequence.
int ProbeNode::Render(int, int order) {
  Log("render " + std::string(name) + " " + std::to_string(order));
  return 0;
}

// Calls the base first so the transform counter still counts down, then counts its updates and
// keeps the last time step.
void ProbeNode::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  ++updates;
  lastSeconds = seconds;
}

// Logs before the base handles the command, so even ignored commands appear. The command line also
// precedes any "gfx stop" or "gfx start" lines that ResetGFX produces.
void ProbeNode::HandleCommand(const char* command, int count, const CommandParams& params) {
  LogCommand(name, command, count, params);
  SceneNode::HandleCommand(command, count, params);
}

void ProbeNode::OnPlayStart() { Log("start " + std::string(name)); }
void ProbeNode::OnPlayStop() { Log("stop " + std::string(name)); }

// Same members as Probe, but not drawn while playing and with no scale or rotation.
const NodeTypeInfo& ProbeAid::Type() {
  static const NodeType<ProbeAid> type({.typeName = "ProbeAid",
                                        .className = "GeomObj",
                                        .panelGroup = "Test",
                                        .buttonCaption = "ProbeAid",
                                        .guiFile = "ProbeAid_GUI.txt",
                                        .dialogName = "IDD_ProbeAid",
                                        .canCopy = true,
                                        .rendersWhenPlaying = false,
                                        .hasPosition = true,
                                        .hasScale = false,
                                        .hasRotation = false});
  return type;
}

// Classed "SceneController", not copyable, with no position, scale or rotation.
const NodeTypeInfo& ProbeController::Type() {
  static const NodeType<ProbeController> type({.typeName = "ProbeController",
                                               .className = "SceneController",
                                               .panelGroup = "Test",
                                               .buttonCaption = "ProbeController",
                                               .guiFile = "ProbeController_GUI.txt",
                                               .dialogName = "IDD_ProbeController",
                                               .canCopy = false,
                                               .rendersWhenPlaying = true,
                                               .hasPosition = false,
                                               .hasScale = false,
                                               .hasRotation = false});
  return type;
}

// Logs exactly as the Probe does, so the delivery tests see where controllers fall in the order.
void ProbeController::HandleCommand(const char* command, int count, const CommandParams& params) {
  LogCommand(name, command, count, params);
  SceneNode::HandleCommand(command, count, params);
}

// The second list names the node types this modifier may be attached to.
const GfxTypeInfo& ProbeGfx::Type() {
  static const GfxType<ProbeGfx> type(
      {.typeName = "ProbeGfx", .guiFile = "ProbeGfx_GUI.txt", .dialogName = "IDD_ProbeGfx"},
                                      {"Probe", "Model"});
  return type;
}

// Only records the owner. Render and the play hooks dereference owner, so Attach must be called
// before any of them.
void ProbeGfx::Attach(SceneNode& node) { owner = &node; }

// Save and load use the same key, so a saved Strength reads back into strength.
void ProbeGfx::SaveProperties(XmlWriter& writer) { writer.WriteFloat(6, "Strength", strength); }

void ProbeGfx::LoadProperties(const TiXmlElement& properties) { ReadFloat(properties, "Strength", strength); }

void ProbeGfx::Update(float, int) { ++updates; }

int ProbeGfx::Render(int, int order) {
  Log("render gfx of " + std::string(owner->name) + " " + std::to_string(order));
  return 0;
}

void ProbeGfx::OnPlayStart() { Log("gfx start " + std::string(owner->name)); }
void ProbeGfx::OnPlayStop() { Log("gfx stop " + std::string(owner->name)); }

// Built once, in a lambda, into a static. The built-in types are added first, so their indices
// match ProgramTypes(), and the probe types follow.
const TypeRegistry& ProbeRegistry() {
  static TypeRegistry registry = [] {
    TypeRegistry r;
    RegisterBuiltinTypes(r);
    r.AddNodeType(ProbeNode::Type());
    r.AddNodeType(ProbeAid::Type());
    r.AddNodeType(ProbeController::Type());
    r.AddGfxType(ProbeGfx::Type());
    return r;
  }();
  return registry;
}
