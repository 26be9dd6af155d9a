// Scene files: reading with TinyXML (through the safe parser) and writing
// with our line writer, in the fixed layout: header, view, folders, then the
// object and controller lists as Node records with their GFX records.
//
// [SECTION] Loading
// [SECTION] Saving
#include <tinyxml.h>

#include <cstring>

#include "platform/file_io.h"
#include "base/fixed_text.h"
#include "scene/property_set.h"
#include "scene/scene.h"
#include "scene/type_registry.h"
#include "base/xml_document.h"
#include "base/xml_values.h"

// [SECTION] Loading

int Scene::LoadScene(const char* path, SceneLoadReport* report) {
  SceneLoadReport local;
  // The local report lets callers pass null and still use the same reporting code.
  if (report == nullptr) report = &local;
  std::vector<uint8_t> bytes;
  std::string error;
  // A null path is reported as an unreadable file.
  if (path == nullptr || !ReadWholeFile(path, bytes, &error)) {
    report->result = kSceneCannotOpen;
    // This falls back to a generic reason when ReadWholeFile gave none.
    report->error = error.empty() ? "cannot read the file" : error;
    return kSceneCannotOpen;
  }
  int result = LoadSceneFromText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), report);
  // The folder and file name change only after a successful load.
  if (result == kSceneLoaded) RememberFileName(path);
  return result;
}

int Scene::LoadSceneFromText(const char* text, size_t size, SceneLoadReport* report) {
  SceneLoadReport local;
  if (report == nullptr) report = &local;
  TiXmlDocument document;
  std::string error;
  if (!ParseXmlText(document, text, size, &error)) {
    report->result = kSceneParseError;
    report->error = error;
    return kSceneParseError;
  }
  const TiXmlElement* root = document.RootElement();
  // The root name comparison is case-sensitive, unlike node-name lookups.
  if (root == nullptr || std::strcmp(root->Value(), "Scene") != 0) {
    report->result = kSceneNoRoot;
    report->error = root == nullptr ? "the file holds no element"
                                    : std::string("the root element is \"") + root->Value() + "\", not \"Scene\"";
    return kSceneNoRoot;
  }
  // ReadSceneElement always returns kSceneLoaded. Skipped nodes or modifiers show up only in
  // report->issues.
  report->result = ReadSceneElement(*root, report);
  return report->result;
}

int Scene::ReadSceneElement(const TiXmlElement& root, SceneLoadReport* report) {
  int total = 0;
  // Without NumofNodes, total stays 0 and ReportProgress reports 0. The save writes nodes plus
  // modifiers here, matching ReadNode and ReadGfx, which each advance progress by one.
  ReadInt(root, "NumofNodes", total);
  ReadFloat(root, "xc", view_.xc);
  ReadFloat(root, "yc", view_.yc);
  ReadFloat(root, "zc", view_.zc);
  ReadFloat(root, "alpha", view_.alpha);
  ReadFloat(root, "betta", view_.betta);
  ReadInt(root, "folder_index", folderIndex);

  // Folders are appended to any already in the scene, not replaced.
  if (const TiXmlElement* list = root.FirstChildElement("sceneFolders")) {
    for (const TiXmlElement* e = list->FirstChildElement("Folder"); e != nullptr; e = e->NextSiblingElement("Folder")) {
      SceneFolder folder;
      ReadText(*e, "path", folder.path);
      ReadInt(*e, "state", folder.open);
      folders.push_back(folder);
    }
  }

  // The hook is started, updated and drawn once so it can show before the first node is read.
  if (loadProgressHook != nullptr) {
    loadProgressHook->OnPlayStart();
    loadProgressHook->Update(0, 0);
    loadProgressHook->Render(0, 0);
  }
  int progress = 0;
  // A node joins the list of the section it was read from, whatever its class.
  const std::pair<const char*, std::vector<SceneNode*>*> sections[] = {{"SceneObjects", &objects_},
                                                                       {"SceneControllers", &controllers_}};
  for (const auto& [sectionName, list] : sections) {
    const TiXmlElement* section = root.FirstChildElement(sectionName);
    if (section == nullptr) continue;
    for (const TiXmlElement* e = section->FirstChildElement("Node"); e != nullptr; e = e->NextSiblingElement("Node")) {
      // A node of unknown type gives null and is left out, but it still counts toward progress.
      if (SceneNode* node = ReadNode(*e, report, progress, total)) list->push_back(node);
      // This is reported after each node and its modifiers.
      ReportProgress(progress, total);
    }
  }
  if (loadProgressHook != nullptr) loadProgressHook->OnPlayStop();

  // Every node computes its derived state before the first frame.
  Update(0);
  return kSceneLoaded;
}

namespace {

void AddIssue(SceneLoadReport* report, SceneLoadIssue::Kind kind, const TiXmlElement& element,
              const char* typeName, const char* nodeName, const char* nodeType) {
  // element.Row() is the node's line in the file. Null strings become empty so the report never
  // holds a null.
  report->issues.push_back({kind, element.Row(), typeName != nullptr ? typeName : "",
                            nodeName != nullptr ? nodeName : "", nodeType != nullptr ? nodeType : ""});
}

}  // namespace

SceneNode* Scene::ReadNode(const TiXmlElement& element, SceneLoadReport* report, int& progress, int total) {
  // Progress and the count rise before the type check, so skipped nodes still advance them.
  ++progress;
  ++report->nodesRead;
  const char* typeName = ValueText(element, "Type");
  const NodeTypeInfo* type = registry_->FindNodeType(typeName);
  if (type == nullptr) {
    AddIssue(report, SceneLoadIssue::kUnknownNodeType, element, typeName, ValueText(element, "Name"), nullptr);
    return nullptr;
  }
  SceneNode* node = type->Create(*this);
  char text[kNodeNameSize] = {};
  if (ReadText(element, "Name", text)) node->SetName(text);
  // The buffer is cleared so the TreePath read starts from an empty buffer.
  text[0] = '\0';
  if (ReadText(element, "TreePath", text)) node->SetTreePath(text);

  if (const TiXmlElement* properties = element.FirstChildElement("Properties")) {
    // The read order is start-up flags, the transform parts the type has, PropertySet values, the
    // type's own properties, and resources last, once every property is known.
    ReadFlag(*properties, "ActiveOnStartUp", node->activeOnStartUp);
    ReadFlag(*properties, "ShowOnStartUp", node->showOnStartUp);
    if (type->HasPosition()) {
      ReadFloat(*properties, "x", node->position[0]);
      ReadFloat(*properties, "y", node->position[1]);
      ReadFloat(*properties, "z", node->position[2]);
    }
    if (type->HasScale()) {
      ReadFloat(*properties, "sx", node->scale[0]);
      ReadFloat(*properties, "sy", node->scale[1]);
      ReadFloat(*properties, "sz", node->scale[2]);
    }
    if (type->HasRotation()) ReadMatrix4x3(*properties, "Mat_Rotate", node->rotation);
    if (PropertySet* set = type->PropertySetOf()) {
      set->DeclareOnce();
      // The set is bound to this node before LoadValues so the values land in it.
      set->Bind(node);
      set->BindAll();
      set->LoadValues(*properties);
    }
    node->LoadProperties(*properties);
    node->LoadResources();
  } else {
    // A node without Properties is kept with its defaults, its resources are not loaded, and an
    // issue is recorded.
    AddIssue(report, SceneLoadIssue::kNodeWithoutProperties, element, type->TypeName(), node->GetName(),
             type->TypeName());
  }
  node->transformDirty = 2;

  // Modifiers are read after the node's properties and resources.
  for (const TiXmlElement* e = element.FirstChildElement("GFX"); e != nullptr; e = e->NextSiblingElement("GFX")) {
    ReadGfx(*node, *e, report, progress, total);
    ReportProgress(progress, total);
  }
  return node;
}

void Scene::ReadGfx(SceneNode& node, const TiXmlElement& element, SceneLoadReport* report, int& progress,
                    int total) {
  (void)total;
  ++progress;
  ++report->gfxRead;
  const char* typeName = ValueText(element, "Type");
  const char* nodeType = node.GetTypeInfo().TypeName();
  if (!registry_->GfxAllowedOn(nodeType, typeName)) {
    // A failed pair check is split into two cases: a type the registry knows but this node type
    // does not allow, and a type unknown altogether.
    bool known = registry_->FindGfxType(typeName) != nullptr;
    AddIssue(report, known ? SceneLoadIssue::kGfxNotAllowed : SceneLoadIssue::kUnknownGfxType, element, typeName,
             node.GetName(), nodeType);
    return;
  }
  GfxModifier* gfx = registry_->CreateGfx(typeName);
  // The modifier is attached before its properties load and joins modifiers only after that.
  gfx->Attach(node);
  if (const TiXmlElement* properties = element.FirstChildElement("Properties"))
    gfx->LoadProperties(*properties);
  else
    AddIssue(report, SceneLoadIssue::kGfxWithoutProperties, element, typeName, node.GetName(), nodeType);
  node.modifiers.push_back(gfx);
}

void Scene::ReportProgress(int count, int total) {
  if (loadProgressHook == nullptr) return;
  // The total > 0 guard avoids dividing by zero. For example, count 3 of total 12 gives 0.25.
  loadProgressHook->Update(total > 0 ? float(count) / float(total) : 0.0f, 0);
  loadProgressHook->Render(0, 0);
}

void Scene::RememberFileName(const char* path) {
  std::string text = path;
  // Both separators are accepted. For example, "scenes/forest.xml" gives folder "scenes/" and name
  // "forest.xml"; a path with no separator gives an empty folder and the whole path as the name.
  size_t slash = text.find_last_of("/\\");
  sceneFolder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  sceneFileName = slash == std::string::npos ? text : text.substr(slash + 1);
}

// [SECTION] Saving

namespace {

void WriteScene(XmlWriter& writer, const Scene& scene, const std::vector<SceneFolder>& folders, int folderIndex,
                void (*writeNode)(XmlWriter&, SceneNode&)) {
  int count = 0;
  // Each node counts once plus once per modifier. For example, objects with 1 and 0 modifiers and
  // one bare controller give 2 + 1 + 1 = 4.
  for (int i = 0; i < scene.ObjectCount(); ++i) count += 1 + int(scene.ObjectAt(i)->modifiers.size());
  for (int i = 0; i < scene.ControllerCount(); ++i) count += 1 + int(scene.ControllerAt(i)->modifiers.size());

  // The layout below is the one ReadSceneElement reads: view, folders, then the object and
  // controller sections.
  writer.WriteLine(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  writer.WriteLine(1, "<Scene>\n");
  writer.WriteIntTwoLines(2, "NumofNodes", count);
  const Viewpoint& view = scene.View();
  writer.WriteFloatTwoLines(2, "xc", view.xc);
  writer.WriteFloatTwoLines(2, "yc", view.yc);
  writer.WriteFloatTwoLines(2, "zc", view.zc);
  writer.WriteFloatTwoLines(2, "alpha", view.alpha);
  writer.WriteFloatTwoLines(2, "betta", view.betta);
  writer.WriteInt(2, "folder_index", folderIndex);
  writer.WriteLine(2, "<sceneFolders>\n");
  for (const SceneFolder& folder : folders) {
    writer.WriteLine(3, "<Folder>\n");
    writer.WriteText(4, "path", folder.path);
    writer.WriteInt(4, "state", folder.open);
    writer.WriteLine(3, "</Folder>\n");
  }
  writer.WriteLine(2, "</sceneFolders>\n");
  writer.WriteLine(2, "<SceneObjects>\n");
  for (int i = 0; i < scene.ObjectCount(); ++i)
    if (!scene.ObjectAt(i)->hiddenFromScene) writeNode(writer, *scene.ObjectAt(i));
  writer.WriteLine(2, "</SceneObjects>\n");
  writer.WriteLine(2, "<SceneControllers>\n");
  for (int i = 0; i < scene.ControllerCount(); ++i)
    if (!scene.ControllerAt(i)->hiddenFromScene) writeNode(writer, *scene.ControllerAt(i));
  writer.WriteLine(2, "</SceneControllers>\n");
  writer.WriteLine(1, "</Scene>\n");
}

void WriteNodeRecord(XmlWriter& writer, SceneNode& node) {
  const NodeTypeInfo& type = node.GetTypeInfo();
  writer.WriteLine(3, "<Node>\n");
  writer.WriteText(4, "Name", node.GetName());
  writer.WriteText(4, "TreePath", node.GetTreePath());
  // The type goes out as a "Type" element, the one ReadNode looks up with ValueText.
  writer.WriteLine(4, "<Type val=\"%s\">\n</Type>\n", type.TypeName());
  writer.WriteLine(4, "<Properties>\n");
  // The fields follow the same order and the same has-flags as ReadNode's reading.
  writer.WriteFlag(5, "ActiveOnStartUp", node.activeOnStartUp);
  writer.WriteFlag(5, "ShowOnStartUp", node.showOnStartUp);
  if (type.HasPosition()) {
    writer.WriteFloat(5, "x", node.position[0]);
    writer.WriteFloat(5, "y", node.position[1]);
    writer.WriteFloat(5, "z", node.position[2]);
  }
  if (type.HasScale()) {
    writer.WriteFloat(5, "sx", node.scale[0]);
    writer.WriteFloat(5, "sy", node.scale[1]);
    writer.WriteFloat(5, "sz", node.scale[2]);
  }
  if (type.HasRotation()) writer.WriteMatrix4x3(5, "Mat_Rotate", node.rotation);
  if (PropertySet* set = type.PropertySetOf()) {
    set->DeclareOnce();
    // The set is bound to this node before SaveValues so it writes this node's values.
    set->Bind(&node);
    set->BindAll();
    set->SaveValues(writer, 5);
  }
  node.SaveProperties(writer);
  writer.WriteLine(4, "</Properties>\n");
  // Each modifier becomes a GFX record after the node's Properties, which is where ReadNode looks
  // for them.
  for (GfxModifier* gfx : node.modifiers) {
    writer.WriteLine(4, "<GFX>\n");
    writer.WriteLine(5, "<Type val=\"%s\">\n</Type>\n", gfx->GetTypeInfo().TypeName());
    writer.WriteLine(5, "<Properties>\n");
    gfx->SaveProperties(writer);
    writer.WriteLine(5, "</Properties>\n");
    writer.WriteLine(4, "</GFX>\n");
  }
  writer.WriteLine(3, "</Node>\n");
}

}  // namespace

int Scene::SaveScene(const char* path, std::string* error) {
  // A null path fails without setting error.
  if (path == nullptr) return 1;
  XmlWriter writer;
  WriteScene(writer, *this, folders, folderIndex, WriteNodeRecord);
  // A temporary file renamed over the old one only after a complete write.
  if (!WriteFileAtomically(path, writer.Text().data(), writer.Text().size(), 0644, error)) return 1;
  // The name is remembered only after the file was fully written.
  RememberFileName(path);
  return 0;
}

std::string Scene::SaveSceneToText() {
  XmlWriter writer;
  // The same text as SaveScene writes, with no file involved.
  WriteScene(writer, *this, folders, folderIndex, WriteNodeRecord);
  return writer.Text();
}
