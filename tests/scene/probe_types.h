// Test-only node and modifier types that log what the scene does to them
// (commands, renders, updates, play start and stop), a PropertySet with every
// kind and an inherited declaration, and a registry holding the program's
// types followed by these.
#pragma once

#include <string>
#include <vector>

#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/type_registry.h"

// Lines such as "command Rock Hide 1" or "render Rock 11", in order.
std::vector<std::string>& ProbeLog();

// "Probe": position, scale and rotation, drawn while playing, a PropertySet.
class ProbeNode : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  int Render(int unused, int order) override;
  void Update(float seconds, int tag) override;
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
  void OnPlayStart() override;
  void OnPlayStop() override;

  bool enable = false;
  float power = 1.0f;
  ColourValue color;
  FileValue texture;
  int count = 0;
  char label[kPropertyTextSize] = {};
  int updates = 0;
  float lastSeconds = -1;
  std::vector<int> list;  // copied element by element by Clone
};

// "ProbeAid": a Probe that is not drawn while playing (an editor aid).
class ProbeAid : public ProbeNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
};

// "ProbeController": class "SceneController".
class ProbeController : public SceneNode {
 public:
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void HandleCommand(const char* command, int count, const CommandParams& params) override;
};

// "ProbeGfx": allowed on Probe and Model; writes "Strength" at level 6.
class ProbeGfx : public GfxModifier {
 public:
  static const GfxTypeInfo& Type();
  const GfxTypeInfo& GetTypeInfo() const override { return Type(); }
  void Attach(SceneNode& node) override;
  void SaveProperties(XmlWriter& writer) override;
  void LoadProperties(const TiXmlElement& properties) override;
  void Update(float seconds, int tag) override;
  int Render(int unused, int order) override;
  void OnPlayStart() override;
  void OnPlayStop() override;

  float strength = 0;
  int updates = 0;
};

// The program's registry followed by Probe, ProbeAid, ProbeController and ProbeGfx.
const TypeRegistry& ProbeRegistry();
