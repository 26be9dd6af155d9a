// ketra3d-scene: checks and resaves scene files for scene authors, without a
// display. "check" loads a scene and reports its nodes, modifiers, folders and
// view, and one warning per element the loader skipped or target it cannot
// reach; "resave" loads and saves (the round trip); "members" checks that a
// pack folder holds every file its scene names.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nodes/all_types.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/scene_members.h"
#include "scene/type_registry.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ketra3d-scene check FILE\n"
               "       ketra3d-scene resave IN OUT\n"
               "       ketra3d-scene members FOLDER [SCENE]\n");
  return 2;
}

// Codes not listed here, other than success, read "cannot load".
const char* LoadFailure(int result) {
  switch (result) {
    case kSceneCannotOpen: return "cannot open";
    case kSceneParseError: return "not well-formed XML";
    case kSceneNoRoot: return "not a scene file";
  }
  return "cannot load";
}

std::string Where(int line) { return line > 0 ? "line " + std::to_string(line) + ": " : ""; }

// One line per skipped element, naming its type.
void PrintIssues(FILE* out, const SceneLoadReport& report) {
  for (const SceneLoadIssue& issue : report.issues) {
    std::string where = Where(issue.line);
    const char* type = issue.typeName.c_str();
    const char* node = issue.nodeName.c_str();
    // Only the kinds listed here print anything; there is no default case.
    switch (issue.kind) {
      case SceneLoadIssue::kUnknownNodeType:
        std::fprintf(out, "warning: %sunknown node type \"%s\": node \"%s\" skipped with its modifiers\n",
                     where.c_str(), type, node);
        break;
      case SceneLoadIssue::kUnknownGfxType:
        std::fprintf(out, "warning: %sunknown modifier type \"%s\": skipped on node \"%s\" (%s)\n", where.c_str(),
                     type, node, issue.nodeType.c_str());
        break;
      case SceneLoadIssue::kGfxNotAllowed:
        std::fprintf(out, "warning: %smodifier type \"%s\" is not allowed on %s: skipped on node \"%s\"\n",
                     where.c_str(), type, issue.nodeType.c_str(), node);
        break;
      case SceneLoadIssue::kNodeWithoutProperties:
        std::fprintf(out, "warning: %snode \"%s\" (%s) has no \"Properties\": its properties were skipped\n",
                     where.c_str(), node, type);
        break;
      case SceneLoadIssue::kGfxWithoutProperties:
        std::fprintf(out,
                     "warning: %smodifier \"%s\" on node \"%s\" has no \"Properties\": its properties were skipped\n",
                     where.c_str(), type, node);
        break;
    }
  }
}

// Command targets that reach nothing: a name no node bears and no folder path.
void PrintUnreachableTargets(FILE* out, const Scene& scene) {
  std::vector<const char*> targets;
  // Pass 0 walks the objects and pass 1 the controllers.
  for (int list = 0; list < 2; ++list) {
    int count = list == 0 ? scene.ObjectCount() : scene.ControllerCount();
    for (int i = 0; i < count; ++i) {
      const SceneNode* node = list == 0 ? scene.ObjectAt(i) : scene.ControllerAt(i);
      // The list is cleared for each node, so every node is checked against its own targets only.
      targets.clear();
      node->ListCommandTargets(targets);
      for (const char* target : targets) {
        // An empty target is reported on its own and never passed to CommandTargetExists.
        if (target[0] == '\0')
          std::fprintf(out, "warning: node \"%s\" (%s) has a command without a target\n", node->GetName(),
                       node->GetTypeInfo().TypeName());
        else if (!scene.CommandTargetExists(target))
          std::fprintf(out, "warning: node \"%s\" (%s) sends to \"%s\", which names no node and no folder\n",
                       node->GetName(), node->GetTypeInfo().TypeName(), target);
      }
    }
  }
}

// The exit status is 1 only when loading fails; warnings about skipped elements or unreachable
// targets still exit 0.
int Check(const char* path) {
  DevicelessServices offline;  // checking and resaving draw nothing
  Scene scene{ProgramTypes(), offline};
  // Initialise runs before LoadScene, as it does in Resave.
  scene.Initialise();
  SceneLoadReport report;
  int result = scene.LoadScene(path, &report);
  if (result != kSceneLoaded) {
    std::fprintf(stderr, "ketra3d-scene: %s: %s: %s\n", path, LoadFailure(result), report.error.c_str());
    return 1;
  }
  const TypeRegistry& registry = scene.Registry();
  // Counts are indexed by registry position. A node is matched to a type by the address of its
  // type info, and types with a count of zero are not printed.
  std::vector<int> nodeCounts(size_t(registry.NodeTypeCount()), 0);
  std::vector<int> gfxCounts(size_t(registry.GfxTypeCount()), 0);
  int modifiers = 0;
  auto count = [&](const SceneNode* node) {
    for (int t = 0; t < registry.NodeTypeCount(); ++t)
      if (registry.NodeTypeAt(t) == &node->GetTypeInfo()) ++nodeCounts[size_t(t)];
    for (const GfxModifier* gfx : node->modifiers) {
      ++modifiers;
      for (int t = 0; t < registry.GfxTypeCount(); ++t)
        if (registry.GfxTypeAt(t) == &gfx->GetTypeInfo()) ++gfxCounts[size_t(t)];
    }
  };
  for (int i = 0; i < scene.ObjectCount(); ++i) count(scene.ObjectAt(i));
  for (int i = 0; i < scene.ControllerCount(); ++i) count(scene.ControllerAt(i));

  int nodes = scene.ObjectCount() + scene.ControllerCount();
  std::printf("%s: %d nodes (%d objects, %d controllers), %d modifiers\n", path, nodes, scene.ObjectCount(),
              scene.ControllerCount(), modifiers);
  std::printf("nodes by type:\n");
  for (int t = 0; t < registry.NodeTypeCount(); ++t)
    if (nodeCounts[size_t(t)] > 0) std::printf("  %-26s %d\n", registry.NodeTypeAt(t)->TypeName(), nodeCounts[size_t(t)]);
  std::printf("modifiers by type:\n");
  for (int t = 0; t < registry.GfxTypeCount(); ++t)
    if (gfxCounts[size_t(t)] > 0) std::printf("  %-26s %d\n", registry.GfxTypeAt(t)->TypeName(), gfxCounts[size_t(t)]);
  std::printf("folders (%zu):\n", scene.folders.size());
  for (const SceneFolder& folder : scene.folders)
    std::printf("  %s (%s)\n", folder.path, folder.open != 0 ? "open" : "closed");
  const Viewpoint& view = scene.View();
  std::printf("view: xc %f  yc %f  zc %f  alpha %f  betta %f\n", double(view.xc), double(view.yc), double(view.zc),
              double(view.alpha), double(view.betta));
  std::fflush(stdout);
  PrintIssues(stdout, report);
  PrintUnreachableTargets(stdout, scene);
  return 0;
}

// The exit status is 1 when loading fails or when SaveScene returns nonzero; skipped elements only
// produce warnings.
int Resave(const char* in, const char* out) {
  DevicelessServices offline;  // checking and resaving draw nothing
  Scene scene{ProgramTypes(), offline};
  scene.Initialise();
  SceneLoadReport report;
  int result = scene.LoadScene(in, &report);
  if (result != kSceneLoaded) {
    std::fprintf(stderr, "ketra3d-scene: %s: %s: %s\n", in, LoadFailure(result), report.error.c_str());
    return 1;
  }
  // What the loader skipped is lost in the new file: say so.
  PrintIssues(stderr, report);
  std::string error;
  if (scene.SaveScene(out, &error) != 0) {
    std::fprintf(stderr, "ketra3d-scene: cannot write %s: %s\n", out, error.c_str());
    return 1;
  }
  return 0;
}

// Lists the files the scene in FOLDER names (default Data/Scene.xml), each
// marked present or missing under FOLDER; any missing one fails the run.
int Members(const char* folder, const char* sceneName) {
  // Present files go to stdout and missing ones to stderr, each with the file that needs it. A
  // failure to read the scene stops the run before any file is checked.
  std::vector<SceneMember> members;
  std::string error;
  if (!CollectSceneMembers(folder, sceneName, members, error)) {
    std::fprintf(stderr, "ketra3d-scene: %s/%s: %s\n", folder, sceneName, error.c_str());
    return 1;
  }
  int missing = 0;
  for (const SceneMember& member : members) {
    if (member.found) {
      std::printf("ok       %s\n", member.name.c_str());
      continue;
    }
    ++missing;
    // When the scene accepts another file in place of this one, the message names both.
    std::string also = member.alternative.empty() ? "" : " or " + member.alternative;
    std::fprintf(stderr, "ketra3d-scene: missing %s%s (needed by %s)\n", member.name.c_str(), also.c_str(),
                 member.neededBy.c_str());
  }
  std::printf("%zu members, %d missing\n", members.size(), missing);
  return missing == 0 ? 0 : 1;
}

}  // namespace

// The argument count and the command word choose the action together: members takes an optional
// SCENE, defaulting to "Data/Scene.xml", and any other combination prints usage and exits 2.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "resave") == 0) return Resave(argv[2], argv[3]);
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "members") == 0)
    return Members(argv[2], argc == 4 ? argv[3] : "Data/Scene.xml");
  return Usage();
}
