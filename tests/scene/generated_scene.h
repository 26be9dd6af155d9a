// A generated scene of many nodes of most types, with modifiers, folders and
// triggers that keep firing (each re-activates itself), for the frame-walk
// allocation test and the scene benchmark. Header-only.
#pragma once

#include <cstdio>
#include <string>

#include "nodes/all_types.h"
#include "nodes/logic/dual_triger.h"
#include "base/fixed_text.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/logic/triger.h"
#include "scene/type_registry.h"

// The text of a scene file with nodeCount nodes (and their modifiers).
inline std::string GeneratedSceneText(int nodeCount) {
  // One row per node to generate: the type to create and up to two modifier types to attach to it.
  // A null slot is skipped in the loop below.
  struct Kind {
    const char* type;
    const char* gfx[2];
  };
  // There are 16 kinds, and node i takes kKinds[i % 16], so every block of 16 repeats the same
  // pattern. For example, node 0 is "Model_0", node 5 is "Flare_5" and node 7 is "Messages_7".
  // Those are exactly the names the triggers and dual triggers below aim at through (i / 16) * 16
  // plus 0, 5 or 7.
  static const Kind kKinds[] = {
      {"Model", {"Reflection", "Track"}}, {"Terrain", {"Decals", "Grass"}}, {"PointLight", {"PtL Flare", nullptr}},
      {"ParticaleEmmiter", {"Attach", nullptr}}, {"BillBoards", {"Reflection", nullptr}}, {"Flare", {nullptr, nullptr}},
      {"SFX", {"Track", nullptr}}, {"Messages", {nullptr, nullptr}}, {"StaticCamera", {"Attach", nullptr}},
      {"CameraTrack", {nullptr, nullptr}}, {"Triger", {nullptr, nullptr}}, {"DualTriger", {nullptr, nullptr}},
      {"Model", {nullptr, nullptr}}, {"Triger", {nullptr, nullptr}}, {"Fade", {nullptr, nullptr}},
      {"Music", {nullptr, nullptr}},
  };
  // A scratch scene with no device. It is used only to build the nodes and serialise them; it is
  // destroyed when the text is returned.
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  // Eight folders, Group0 to Group7. Every other one starts open (g % 2), and node i goes into
  // Group(i % 8).
  for (int g = 0; g < 8; ++g) {
    SceneFolder folder;
    std::snprintf(folder.path, sizeof(folder.path), "Group%d", g);
    folder.open = g % 2;
    scene.folders.push_back(folder);
  }
  for (int i = 0; i < nodeCount; ++i) {
    const Kind& kind = kKinds[size_t(i) % std::size(kKinds)];
    SceneNode* node = scene.CreateNode(kind.type);
    char text[64];
    std::snprintf(text, sizeof(text), "%s_%d", kind.type, i);
    node->SetName(text);
    std::snprintf(text, sizeof(text), "Group%d", i % 8);
    node->SetTreePath(text);
    // Coprime moduli spread the nodes out. For example, i = 40 gives (3, 3.5, -17).
    node->SetPosition(float(i % 37), float(i % 11) * 0.5f, -float(i % 23));
    for (const char* gfxType : kind.gfx) {
      if (gfxType == nullptr) continue;
      GfxModifier* gfx = CreateGfx(gfxType);
      gfx->Attach(*node);
      node->modifiers.push_back(gfx);
    }
    // Each trigger fires after 0.05 + (i % 7) * 0.1 seconds; node 10 gives 0.35. It sends two
    // commands: Show (even i) or Hide (odd i) to its block's Model, then Activate to itself, so it
    // fires again and again while the scene plays.
    if (auto* triger = dynamic_cast<Triger*>(node)) {
      triger->timeToSend = 0.05f + float(i % 7) * 0.1f;
      CommandRecord show, again;
      std::snprintf(show.target, sizeof(show.target), "Model_%d", (i / 16) * 16);
      std::snprintf(show.command, sizeof(show.command), i % 2 ? "Hide" : "Show");
      // Copies the name set above, so this must come after SetName.
      CopyText(again.target, triger->GetName());
      std::snprintf(again.command, sizeof(again.command), "Activate");
      triger->commands = {show, again};
      triger->isRandom = i % 3 == 0;
    } else if (auto* dual = dynamic_cast<DualTriger*>(node)) {
      std::snprintf(dual->cmd1Name, sizeof(dual->cmd1Name), "Hide");
      std::snprintf(dual->cmd2Name, sizeof(dual->cmd2Name), "Show");
      dual->delay1 = 0.2f;
      dual->delay2 = 0.1f;
      dual->targets.resize(3);
      std::snprintf(dual->targets[0].name, sizeof(dual->targets[0].name), "Flare_%d", (i / 16) * 16 + 5);
      std::snprintf(dual->targets[1].name, sizeof(dual->targets[1].name), "Group%d", i % 8);
      std::snprintf(dual->targets[2].name, sizeof(dual->targets[2].name), "Messages_%d", (i / 16) * 16 + 7);
      dual->sendBoth = i % 2 == 0;
    }
    scene.AddNode(node);
  }
  // One SaverController is added after all the generated nodes.
  scene.AddNode(scene.CreateNode("SaverController"));
  return scene.SaveSceneToText();
}
