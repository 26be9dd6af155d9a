// The "Model" node type: descriptor, mesh and animation graph, sub-materials,
// XML, transform, fades and commands, drawing in light batches, locators.
//
// [SECTION] Type and lifecycle   [SECTION] Mesh and animation   [SECTION] Sub-materials
// [SECTION] XML   [SECTION] Transform   [SECTION] Update and commands
// [SECTION] Drawing   [SECTION] Locators
#include "nodes/model/model.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/approach.h"
#include "model/anim_controller.h"
#include "model/model_folders.h"
#include "render/render_device.h"
#include "render/texture_cache.h"
#include "base/fixed_text.h"
#include "scene/field_table.h"
#include "scene/panel_controls.h"
#include "scene/render_queue.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "base/xml_values.h"

namespace {

// Used when the device cannot run the model effects, or when a wanted template or effect is not
// found.
constexpr const char* kFallbackTechnique = "Single";
constexpr const char* kPlaceholderMesh = "Sphere.EMD";
// A model whose power is below this value is not drawn at all.
constexpr float kMinDrawnPower = 0.05f;

// One observer shared by every Model. While it is set, DrawMesh passes each draw to it instead of
// rendering.
Model::DrawObserver gObserver = nullptr;
void* gObserverContext = nullptr;

// Effects that take no vertex programs of version 2 cannot run our model
// effects' skinning; such devices draw everything with the unlit one.
bool DeviceRunsModelEffects(const RenderDevice& device) { return device.SupportsVertexShader(2, 0); }

}  // namespace

// [SECTION] Type and lifecycle

const NodeTypeInfo& Model::Type() {
  // The model has position and scale handles but no rotation handle; its rotation matrix comes
  // from XML or from ResetRotation.
  static const NodeType<Model> type({.typeName = "Model",
                                     .className = "GeomObj",
                                     .panelGroup = "Geometry",
                                     .buttonCaption = "Model",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Model_GUI.txt",
                                     .dialogName = "IDD_EMD",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = true,
                                     .hasRotation = false});
  return type;
}

// Releases every sub-material's material, then deletes the controller, which also detaches it from
// the mesh if the mesh still holds it.
Model::~Model() {
  ClearSubMaterials();
  DeleteController();
}

// The base is copied, then operator= copies the rest, including new materials and a new
// controller.
Model::Model(const Model& other) : SceneNode(other) { *this = other; }

Model& Model::operator=(const Model& other) {
  // The guard is required: without it, ClearSubMaterials would empty the very list the loop below
  // copies from.
  if (this == &other) return *this;
  SceneNode::operator=(other);
  CopyText(fileName, other.fileName);
  CopyText(path, other.path);
  UseSubMaterial = other.UseSubMaterial;
  shownSubMaterial = other.shownSubMaterial;
  hasLegacyMaterial = other.hasLegacyMaterial;
  CopyText(legacyTechnique, other.legacyTechnique);
  legacyAlphaRef = other.legacyAlphaRef;
  legacyDrawLevel = other.legacyDrawLevel;
  for (int i = 0; i < 3; ++i) {
    color[i] = other.color[i], savedColor[i] = other.savedColor[i];
    targetColor[i] = other.targetColor[i], colorSpeed[i] = other.colorSpeed[i];
  }
  power = other.power, savedPower = other.savedPower, targetPower = other.targetPower;
  powerSpeed = other.powerSpeed;
  for (int i = 0; i < 8; ++i) worldBox[i] = other.worldBox[i];
  world = other.world;
  for (int i = 0; i < 3; ++i) halfExtents[i] = other.halfExtents[i];
  mesh_ = other.mesh_;
  centring_ = other.centring_;
  meshScale_ = other.meshScale_;

  // Materials and the controller are the node's own: the copy gets new ones
  // with the same values.
  ClearSubMaterials();
  // Each copy is built from the same template as its source, then takes the source's values. It
  // owns its material, which ClearSubMaterials releases later.
  for (const ModelSubMaterial& source : other.subMaterials) {
    ModelSubMaterial sub = MakeSubMaterial(source.technique, source.AlphaRef, source.drawLevel);
    if (sub.material != nullptr && source.material != nullptr) sub.material->CopyValuesFrom(*source.material);
    subMaterials.push_back(sub);
  }
  // This gets a controller only when a graph is named and the mesh is loaded (see SetAnimGraph).
  SetAnimGraph(other.animGraphName, other.animGraphPath);
  // The render order follows the first sub-material's draw level, or 0 when the list is empty.
  MoveRenderEntry(subMaterials.empty() ? 0 : subMaterials[0].drawLevel);
  return *this;
}

void Model::Init() {
  // The main pass registers at order 0 until a sub-material's draw level moves it. The depth-mask
  // pass registers on its own layer.
  RegisterRender(0);
  RegisterRenderEntry(static_cast<NodeRenderEntry>(&Model::RenderDepthMask), kDepthMaskLayer);
  AddToIndex("Model");
  // The editor's marker: quiet, since a saver's pack carries no editor meshes.
  mesh_ = Services().meshes.Load(kPlaceholderMesh, kEditorMeshFolder, true);
  // Ensures at least one sub-material, so the panel and the loaders can index element 0.
  CompleteSubMaterials();
}

// Undoes the registrations made in Init, entry for entry.
void Model::Release() {
  UnregisterRender();
  UnregisterRenderEntry(static_cast<NodeRenderEntry>(&Model::RenderDepthMask));
  RemoveFromIndex("Model");
}

// Passing a null observer restores normal rendering.
void Model::ObserveDraws(DrawObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}

// The order can only be changed by unregistering and registering again.
void Model::MoveRenderEntry(int order) {
  UnregisterRender();
  RegisterRender(order);
}

// [SECTION] Mesh and animation

void Model::SetModelFile(const char* name, const char* folder) {
  CopyText(fileName, name);
  // A null or empty folder means the meshes' folder.
  CopyText(path, folder != nullptr && folder[0] != '\0' ? folder : kMeshFolder);
  // An empty name keeps the current mesh, which is the placeholder on a new node.
  if (fileName[0] != '\0') {
    EmdRef ref = Services().meshes.Load(fileName, path);
    // A file that does not load leaves the placeholder in place (the cache warned).
    if (Services().meshes.Loaded(ref)) mesh_ = ref;
  }
  // An existing controller is handed to the new mesh.
  if (controller_ != nullptr) Services().meshes.SetAnimationController(mesh_, controller_);
  // With UseSubMaterial, the new mesh's material count can add sub-materials. The list is never
  // shortened here.
  CompleteSubMaterials();
  // Makes the next Update, or the next LocatorWorldMatrix call, rebuild the transform.
  transformDirty = 2;
}

void Model::DeleteController() {
  if (controller_ == nullptr) return;
  Services().animGraphs.Forget(*controller_);
  // The mesh is shared, so it is detached only when it holds this node's controller, never another
  // node's.
  if (EmdMesh* mesh = Services().meshes.Mesh(mesh_); mesh != nullptr && mesh->GetAnimationController() == controller_)
    mesh->SetAnimationController(nullptr);
  delete controller_;
  controller_ = nullptr;
}

// Any old controller is removed first. The name and folder are stored even when no controller is
// built, so LoadModelWithDialog can build it later once a mesh loads.
void Model::SetAnimGraph(const char* name, const char* folder) {
  DeleteController();
  CopyText(animGraphName, name);
  CopyText(animGraphPath, folder);
  if (animGraphName[0] == '\0' || !Services().meshes.Loaded(mesh_)) return;
  controller_ = new AnimController();
  // Graph events tagged "command" reach OnAnimEvent, with this node as the target.
  controller_->AddEventSink(this, &Model::OnAnimEvent, "command");
  Services().animGraphs.Load(animGraphName, animGraphPath, *controller_);
  // Hands the controller the skeleton's bind matrices; detached again after each draw.
  Services().meshes.SetAnimationController(mesh_, controller_);
  Services().meshes.SetAnimationController(mesh_, nullptr);
}

void Model::OnAnimEvent(void* target, const AnimEventParams& params) {
  // Graph events become commands of the model's scene while it plays: target
  // p1, command p2, parameters p3..p7.
  const Model& model = *static_cast<const Model*>(target);
  // Outside play, graph events send nothing.
  if (!model.ScenePlaying()) return;
  CommandParams command;
  // Copies five parameters, taken from event slots 2 to 6.
  for (int i = 0; i < kCommandParamCount; ++i) CopyText(command.p[i], params.p[i + 2]);
  char targetName[kCommandTargetSize] = {};
  char commandName[kCommandNameSize] = {};
  CopyText(targetName, params.p[0]);
  CopyText(commandName, params.p[1]);
  model.SendSceneCommand(targetName, commandName, command);
}

// [SECTION] Sub-materials

ModelSubMaterial Model::MakeSubMaterial(const char* technique, float alphaRef, int drawLevel) const {
  ModelSubMaterial sub;
  // On a device without vertex programs of version 2, the stored technique is the fallback,
  // whatever was asked for.
  CopyText(sub.technique, DeviceRunsModelEffects(Services().device) ? technique : kFallbackTechnique);
  sub.AlphaRef = alphaRef;
  sub.drawLevel = drawLevel;
  MaterialTemplateList& templates = Services().effects.Templates();
  sub.material = templates.FindTemplate(sub.technique);
  // The template lookup falls back to "Single". If even that is missing, material stays null,
  // which every user checks.
  if (sub.material == nullptr) sub.material = templates.FindTemplate(kFallbackTechnique);
  return sub;
}

void Model::ClearSubMaterials() {
  for (ModelSubMaterial& sub : subMaterials)
    if (sub.material != nullptr) sub.material->Release();
  subMaterials.clear();
}

void Model::CompleteSubMaterials() {
  // Only one sub-material is wanted, unless UseSubMaterial is on and the mesh has materials.
  // Example: with a three-material mesh and a list of one, two are appended. The list never
  // shrinks; with UseSubMaterial off, the extra entries stay in the list and only the first is
  // drawn.
  int wanted = 1;
  if (UseSubMaterial) {
    const EmdMesh* mesh = Services().meshes.Mesh(mesh_);
    wanted = mesh != nullptr && mesh->GetMaterialCount() > 0 ? mesh->GetMaterialCount() : 1;
  }
  while (int(subMaterials.size()) < wanted) {
    // New entries copy the single material found in an older file, or else use Single with
    // AlphaRef 0.1 at level 0.
    if (hasLegacyMaterial)
      subMaterials.push_back(MakeSubMaterial(legacyTechnique, legacyAlphaRef, legacyDrawLevel));
    else
      subMaterials.push_back(MakeSubMaterial(kFallbackTechnique, 0.1f, 0));
  }
  // Keeps the panel's index inside the list.
  if (shownSubMaterial < 0 || shownSubMaterial >= int(subMaterials.size())) shownSubMaterial = 0;
}

// [SECTION] XML

namespace {

// The plain values, written after the rotation and before the sub-materials.
constexpr FieldTable kModelFields{
    Field{kPropertyText, "FileName", &Model::fileName},
    Field{kPropertyText, "Path", &Model::path},
    Field{kPropertyText, "AnimGraphName", &Model::animGraphName},
    Field{kPropertyText, "AnimGraphPath", &Model::animGraphPath},
    Field{kPropertyFlag, "UseSubMaterial", &Model::UseSubMaterial},
};

}  // namespace

// Writes the rotation as m11..m33, then the table's fields, then one material element per
// sub-material with its level, AlphaRef, technique and the material's own values.
void Model::SaveProperties(XmlWriter& writer) {
  static const char* const kRotationNames[3][3] = {
      {"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}};
  constexpr int kLevel = 5;  // inside the node's "Properties"
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) writer.WriteFloat(kLevel, kRotationNames[r][c], rotation.m[r][c]);
  kModelFields.Save(writer, kLevel, *this);
  for (const ModelSubMaterial& sub : subMaterials) {
    writer.WriteLine(kLevel, "<material>\n");
    writer.WriteInt(kLevel + 1, "drawLevel", sub.drawLevel);
    writer.WriteFloat(kLevel + 1, "AlphaRef", sub.AlphaRef);
    // The element name "Techique" must match the one LoadProperties reads back.
    writer.WriteText(kLevel + 1, "Techique", sub.technique);
    if (sub.material != nullptr) WriteXml(*sub.material, writer, kLevel + 1);
    writer.WriteLine(kLevel, "</material>\n");
  }
}

void Model::LoadProperties(const TiXmlElement& properties) {
  static const char* const kRotationNames[3][3] = {
      {"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ReadFloat(properties, kRotationNames[r][c], rotation.m[r][c]);

  // Missing elements keep the type's defaults: no model, no graph, the folder "Data/Meshes/".
  kModelFields.Load(properties, *this);
  // The mesh must be loaded before SetAnimGraph runs, because SetAnimGraph builds no controller
  // without a loaded mesh.
  SetModelFile(fileName, path);
  SetAnimGraph(animGraphName, animGraphPath);

  // Older files keep one material's values directly in the properties; they
  // count only when all three are there.
  char technique[64] = {};
  float alphaRef = 0.1f;
  int drawLevel = 0;
  bool hasTechnique = ReadText(properties, "Techique", technique);
  bool hasAlphaRef = ReadFloat(properties, "AlphaRef", alphaRef);
  bool hasDrawLevel = ReadInt(properties, "drawLevel", drawLevel);
  // Once these are found, CompleteSubMaterials uses them for every entry it has to add.
  if (hasTechnique && hasAlphaRef && hasDrawLevel) {
    hasLegacyMaterial = true;
    CopyText(legacyTechnique, technique);
    legacyAlphaRef = alphaRef;
    legacyDrawLevel = drawLevel;
  }

  // The sub-materials built by SetModelFile above are replaced by the saved ones.
  ClearSubMaterials();
  for (const TiXmlElement* e = properties.FirstChildElement("material"); e != nullptr;
       e = e->NextSiblingElement("material")) {
    int level = 0;
    float subAlphaRef = 0.1f;
    // Matches the fallback template name, so a missing element gives the fallback material.
    char subTechnique[64] = "Single";
    ReadInt(*e, "drawLevel", level);
    ReadText(*e, "Techique", subTechnique);
    ReadFloat(*e, "AlphaRef", subAlphaRef);
    // A level outside the layers the editor offers would put the model among
    // the screen layers; keep it to 0..18.
    level = level < 0 ? 0 : (level > 18 ? 18 : level);
    // Checks the template that will actually be built, after the device fallback. If it is absent,
    // MakeSubMaterial falls back to Single and the saved values are skipped.
    const char* shown = DeviceRunsModelEffects(Services().device) ? subTechnique : kFallbackTechnique;
    bool known = Services().effects.Templates().Find(shown);
    ModelSubMaterial sub = MakeSubMaterial(subTechnique, subAlphaRef, level);
    // Values saved for another template would land on the wrong parameters.
    if (known && sub.material != nullptr)
      if (const TiXmlElement* values = e->FirstChildElement("Material")) ReadXml(*sub.material, *values);
    subMaterials.push_back(sub);
  }
  // Guarantees at least one entry, so element 0 is valid on the next line. Example: a file with no
  // material elements but all three older values gets one sub-material built from them.
  CompleteSubMaterials();
  MoveRenderEntry(subMaterials[0].drawLevel);
  transformDirty = 2;
}

// [SECTION] Transform

void Model::UpdateTransform() {
  // With a mesh, the mesh derives the world matrix from scale[0] as its height, the rotation and
  // the position. The centring and scale it returns are cached for PlaceMesh.
  EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  Float3 half{0.5f, 0.5f, 0.5f};
  if (mesh != nullptr) {
    mesh->SetHeight(scale[0]);
    mesh->SetRotation(rotation);
    mesh->SetPosition(position[0], position[1], position[2]);
    mesh->UpdateWorld();
    world = mesh->GetWorld();
    centring_ = mesh->GetCentring();
    meshScale_ = mesh->GetScale();
    half = mesh->GetHalfExtents();
  } else {
    world = rotation;
    world.m[3][0] = position[0], world.m[3][1] = position[1], world.m[3][2] = position[2];
  }
  halfExtents[0] = half.x, halfExtents[1] = half.y, halfExtents[2] = half.z;
  // The eight corners of the box around the origin, turned and moved to the position.
  Float4x4 placement = rotation;
  // Clearing the last column and setting the translation makes the rotation an affine placement.
  placement.m[0][3] = placement.m[1][3] = placement.m[2][3] = 0;
  placement.m[3][0] = position[0], placement.m[3][1] = position[1], placement.m[3][2] = position[2];
  placement.m[3][3] = 1;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the sign per axis. Example: i = 5 (binary 101) gives (+x, -y, +z).
    Float3 corner{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    worldBox[i] = TransformCoord(corner, placement);
  }
}

// The mesh is shared, so each use gives it this node's cached placement rather than recomputing
// it.
void Model::PlaceMesh(EmdMesh& mesh) const {
  mesh.SetScale(meshScale_.x, meshScale_.y, meshScale_.z);
  mesh.SetRotation(rotation);
  mesh.SetPosition(position[0], position[1], position[2]);
  mesh.SetCentring(centring_);
  mesh.SetWorld(world);
}

// [SECTION] Update and commands

void Model::Update(float seconds, int tag) {
  // The transform is rebuilt before the base update and before any draw, so both see the current
  // placement.
  if (transformDirty > 0) UpdateTransform();
  SceneNode::Update(seconds, tag);
  // Colour and power move toward their targets only in play. The controller runs in the editor
  // too.
  if (ScenePlaying()) {
    for (int i = 0; i < 3; ++i) color[i] = Approach(color[i], targetColor[i], colorSpeed[i] * seconds);
    power = Approach(power, targetPower, powerSpeed * seconds);
  }
  if (controller_ != nullptr) controller_->Update(seconds);
}

void Model::OnPlayStart() {
  if (controller_ != nullptr) controller_->Reset();
  // Saves the values OnPlayStop restores. Because the targets equal the current values, nothing
  // moves until a command sets new targets.
  for (int i = 0; i < 3; ++i) savedColor[i] = targetColor[i] = color[i], colorSpeed[i] = 1;
  savedPower = targetPower = power;
  powerSpeed = 1;
}

void Model::OnPlayStop() {
  // Restores the values from before play, shows the model again and rewinds the animation.
  for (int i = 0; i < 3; ++i) color[i] = targetColor[i] = savedColor[i];
  power = targetPower = savedPower;
  SetVisible(true);
  if (controller_ != nullptr) controller_->Reset();
}

void Model::HandleCommand(const char* command, int count, const CommandParams& params) {
  // A command with too few parameters is ignored. Example: "setColor 255 128 0 2" aims at (1,
  // about 0.502, 0) over 2 seconds, and "appear 1.5" aims at power 1 over 1.5 seconds.
  const int given = GivenParameterCount(params, count);
  auto number = [&](int i) { return ParseFloatText(params.p[i]); };
  if (EqualsNoCase(command, "appear") || EqualsNoCase(command, "vanish")) {
    if (given < 1) return;
    targetPower = EqualsNoCase(command, "appear") ? 1.0f : 0.0f;
    powerSpeed = ApproachRate(targetPower, power, number(0));
  } else if (EqualsNoCase(command, "setPower")) {
    if (given < 2) return;
    targetPower = number(0);
    powerSpeed = ApproachRate(targetPower, power, number(1));
  } else if (EqualsNoCase(command, "setColor")) {
    if (given < 4) return;
    float time = number(3);
    for (int i = 0; i < 3; ++i) {
      targetColor[i] = number(i) / 255.0f;
      colorSpeed[i] = ApproachRate(targetColor[i], color[i], time);
    }
  } else if (EqualsNoCase(command, "Link")) {
    if (given < 1) return;
    if (controller_ != nullptr) controller_->FollowLink(params.p[0]);
  } else {
    // Unknown commands go to the base node.
    SceneNode::HandleCommand(command, count, params);
  }
}

// [SECTION] Drawing

int Model::Render(int, int) {
  Draw();
  return 0;
}

// The depth mask takes the same drawing as the main pass.
int Model::RenderDepthMask(int, int) {
  Draw();
  return 0;
}

void Model::Draw() {
  RenderDevice& device = Services().device;
  // worldBox comes from the unposed half extents, so with a controller the box test is skipped.
  if (controller_ == nullptr && !device.IsBoxVisible(worldBox)) return;
  if (power < kMinDrawnPower) return;
  EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  if (mesh == nullptr || !mesh->Loaded()) return;

  // Each sub-material sets its own alpha reference below.
  mesh->SetAlphaRef(100);
  PlaceMesh(*mesh);
  mesh->SetAnimationController(controller_);
  // With UseSubMaterial, every entry is drawn. Otherwise only the first is drawn, or none if the
  // list is empty.
  int count = UseSubMaterial ? int(subMaterials.size()) : (subMaterials.empty() ? 0 : 1);
  for (int i = 0; i < count; ++i) DrawSubMaterial(i, *mesh, subMaterials[size_t(i)]);
  // Resets the shared mesh's state, so the next node that draws it starts clean.
  mesh->SetBlend(false);
  mesh->SetAlphaOverride(false);
  mesh->SetAnimationController(nullptr);
}

void Model::DrawSubMaterial(int index, EmdMesh& mesh, const ModelSubMaterial& sub) {
  RenderDevice& device = Services().device;
  EffectCache& effects = Services().effects;
  // Example: AlphaRef 0.1 becomes 25, because 25.5 is truncated. Negative values are sent as 0.
  int alphaRef = int(sub.AlphaRef * 255);
  mesh.SetAlphaRef(uint32_t(alphaRef < 0 ? 0 : alphaRef));
  // Below full power, the mesh blends, so the fade shows through the alpha set in model_color.
  if (power < 1) {
    mesh.SetBlend(true);
    mesh.SetAlphaOverride(true);
  }

  const char* technique = sub.material != nullptr ? sub.material->TechniqueName() : kFallbackTechnique;
  EffectRef effect = effects.Find(technique);
  // A technique with no loaded effect, or a device that cannot run model effects, uses the
  // fallback effect.
  if (effect.index < 0 || !DeviceRunsModelEffects(Services().device)) effect = effects.Find(kFallbackTechnique);

  // The camera of the frame.
  Viewpoint view;
  if (Scene* scene = GetScene()) view = scene->View();
  const float viewPosition[4] = {view.xc, view.yc, view.zc, 1};
  const float pitch = view.betta * kDegreesToRadians, yaw = view.alpha * kDegreesToRadians;
  // The direction is built from pitch and yaw. Example: pitch 0 and yaw 0 give (-1, 0, 0).
  const float viewDir[4] = {-std::cos(pitch) * std::cos(yaw), -std::sin(pitch), -std::cos(pitch) * std::sin(yaw), 1};
  effects.SetVector(effect, "view_position", viewPosition);
  effects.SetVector(effect, "view_dir", viewDir);
  // The device world is set only long enough to read the combined matrix, then restored to
  // identity.
  device.SetWorld(world);
  effects.SetMatrix(effect, "matWorldViewProj", device.GetWorldViewProj().Data());
  effects.SetMatrix(effect, "mRot", rotation.Data());
  effects.SetMatrix(effect, "mWorld", world.Data());
  effects.SetMatrix(effect, "mView", device.GetView().Data());
  effects.SetMatrix(effect, "mInvView", device.GetViewInverse().Data());
  device.SetWorld(kIdentity4x4);
  // Our model effects take the node's colour and power, and test alpha themselves.
  const float modelColor[4] = {color[0], color[1], color[2], power < 1 ? power : 1};
  effects.SetVector(effect, "model_color", modelColor);
  effects.SetFloat(effect, "alpha_ref", float(alphaRef < 0 ? 0 : alphaRef) / 255.0f);

  if (sub.material != nullptr) sub.material->Apply(effects);

  // Pixels that come out opaque anyway may skip blending (the first pass's
  // "_Opaque" technique, where the effect has one).
  float r = 0, g = 0, b = 0, a = 0;
  const bool opaque = power >= 1 && sub.material != nullptr && sub.material->GetColor("Color", r, g, b, a) &&
                      a >= 1 && mesh.DiffuseMapsOpaque(UseSubMaterial, index);

  // Without dynamic lights there is a single "RenderEMD" pass. With them, and with no lights at
  // all, this sub-material draws nothing.
  if (sub.material == nullptr || !sub.material->supportDL) {
    DrawMesh(effect, "RenderEMD", index, opaque);
    return;
  }
  LightRecord ambient = device.GetAmbient();
  const float ambientColor[4] = {ambient.r, ambient.g, ambient.b, 1};
  effects.SetVector(effect, "ambient", ambientColor);

  char name[64];
  bool drawn = false;
  float colours[4 * kMaxLightsPerKind], vectors[4 * kMaxLightsPerKind];
  const int perDirPass = sub.material->NumDrPerPass;
  const int directional = device.GetDirectionalLightCount();
  // Lights go in batches of NumDrPerPass. Only the first pass writes; later ones use the "_Add"
  // techniques. Example: 5 directional lights at 2 per pass give RenderEMD_Dir2,
  // RenderEMD_Dir2_Add and RenderEMD_Dir1_Add.
  for (int first = 0; perDirPass > 0 && first < directional; first += perDirPass) {
    int n = directional - first < perDirPass ? directional - first : perDirPass;
    for (int k = 0; k < n; ++k) {
      LightRecord l = device.GetDirectionalLight(first + k);
      float* c = colours + 4 * k;
      float* v = vectors + 4 * k;
      c[0] = l.r, c[1] = l.g, c[2] = l.b, c[3] = l.a;
      v[0] = l.dx, v[1] = l.dy, v[2] = l.dz, v[3] = 0;
    }
    effects.SetVectorArray(effect, "dir_color", colours, n);
    effects.SetVectorArray(effect, "dir_dir", vectors, n);
    std::snprintf(name, sizeof name, drawn ? "RenderEMD_Dir%i_Add" : "RenderEMD_Dir%i", n);
    DrawMesh(effect, name, index, opaque && !drawn);
    drawn = true;
  }
  const int perPointPass = sub.material->NumPtPerPass;
  const int points = device.GetPointLightCount();
  // Point lights follow the directional passes. If any directional pass ran, they start straight
  // away with "_Add". The radius travels in the fourth component.
  for (int first = 0; perPointPass > 0 && first < points; first += perPointPass) {
    int n = points - first < perPointPass ? points - first : perPointPass;
    for (int k = 0; k < n; ++k) {
      const LightRecord& l = device.GetPointLight(first + k);
      float* c = colours + 4 * k;
      float* v = vectors + 4 * k;
      c[0] = l.r, c[1] = l.g, c[2] = l.b, c[3] = l.a;
      v[0] = l.x, v[1] = l.y, v[2] = l.z, v[3] = l.radius;
    }
    effects.SetVectorArray(effect, "pt_color", colours, n);
    effects.SetVectorArray(effect, "pt_pos", vectors, n);
    std::snprintf(name, sizeof name, drawn ? "RenderEMD_Point%i_Add" : "RenderEMD_Point%i", n);
    DrawMesh(effect, name, index, opaque && !drawn);
    drawn = true;
  }
}

void Model::DrawMesh(const EffectRef& effect, const char* technique, int material, bool opaque) {
  char opaqueName[80];
  EffectCache& effects = Services().effects;
  // The "_Opaque" variant is used only when the effect index is valid and the effect defines that
  // technique. Example: RenderEMD_Dir2 becomes RenderEMD_Dir2_Opaque.
  if (opaque && effect.index >= 0 && effect.index < effects.Count()) {
    std::snprintf(opaqueName, sizeof opaqueName, "%s_Opaque", technique);
    if (effects.Entry(effect.index).source.FindTechnique(opaqueName) >= 0) technique = opaqueName;
  }
  ModelDraw draw{effect, technique, UseSubMaterial, material};
  if (gObserver != nullptr) {
    gObserver(*this, draw, gObserverContext);
    return;
  }
  Services().meshes.Render(mesh_, effect, technique, UseSubMaterial, material);
}

// [SECTION] Locators

int Model::FindLocator(const char* name) const {
  const EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  // Returns -1 when there is no mesh or no name.
  return mesh != nullptr && name != nullptr ? mesh->FindLocator(name) : -1;
}

int Model::LocatorCount() const {
  const EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  return mesh != nullptr ? mesh->GetLocatorCount() : 0;
}

const char* Model::LocatorName(int index) const {
  const EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  if (mesh == nullptr || index < 0 || index >= mesh->GetLocatorCount()) return nullptr;
  return mesh->Locator(index).name;
}

bool Model::LocatorWorldMatrix(int index, Matrix4& out) {
  EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  if (mesh == nullptr || index < 0 || index >= mesh->GetLocatorCount()) return false;
  // Brings the placement up to date before the mesh is asked.
  if (transformDirty > 0) UpdateTransform();
  // The mesh is shared: give it this node's placement and pose for the question.
  PlaceMesh(*mesh);
  // The controller is attached only for this question, so the answer includes the current pose.
  mesh->SetAnimationController(controller_);
  out = mesh->GetLocatorMatrix(index);
  mesh->SetAnimationController(nullptr);
  return true;
}

// [SECTION] Editor panel

namespace {
// The list entry index equals the draw level, so entry "1 - Geometry" is level 0.
constexpr int kDrawLevels = 19;     // draw levels 0..18; 0..9 geometry, 10..18 blended
constexpr int kAlphaRefSteps = 100;  // the slider's 0..100 is AlphaRef x 100
// The toolkit's event codes.
constexpr int kValueChanged = 8, kSelectionChanged = 9, kDropDownChosen = 10;
}  // namespace

void Model::ShowPanel(bool show) {
  if (show) RefreshPanel();
}

void Model::RefreshPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  // Runs first, so shownSubMaterial indexes a valid entry.
  CompleteSubMaterials();
  const ModelSubMaterial& sub = subMaterials[size_t(shownSubMaterial)];
  panel->SetText("ID_EMD_EMD", fileName);
  panel->SetText("ID_EMD_ESA", animGraphName);
  panel->SetState("IDEMD_USESUBM", UseSubMaterial ? 1 : 0);

  MaterialTemplateList& templates = Services().effects.Templates();
  panel->ClearItems("ID_EMD_Th");
  int chosen = -1;
  for (size_t i = 0; i < templates.Count(); ++i) {
    panel->AddItem("ID_EMD_Th", templates.At(i).name);
    // If the stored technique matches no template, nothing is selected (-1).
    if (EqualsNoCase(templates.At(i).name, sub.technique)) chosen = int(i);
  }
  panel->SetSelected("ID_EMD_Th", chosen);

  panel->ClearItems("ID_EMD_MT");
  // The sub-material list is filled only with UseSubMaterial, numbered from 1.
  if (UseSubMaterial) {
    char number[16];
    for (size_t i = 0; i < subMaterials.size(); ++i) {
      std::snprintf(number, sizeof(number), "%i", int(i) + 1);
      panel->AddItem("ID_EMD_MT", number);
    }
    panel->SetSelected("ID_EMD_MT", shownSubMaterial);
  }

  panel->ClearItems("ID_EMD_DL");
  char entry[32];
  for (int i = 1; i <= kDrawLevels; ++i) {
    std::snprintf(entry, sizeof(entry), i <= 10 ? "%i - Geometry" : "%i - Blended", i);
    panel->AddItem("ID_EMD_DL", entry);
  }
  // The entry index equals the level, so the level is selected directly.
  panel->SetSelected("ID_EMD_DL", sub.drawLevel);

  panel->SetRange("IDEMD_AlphaRef", kAlphaRefSteps);
  // Example: AlphaRef 0.1 sets the slider to 10. Reading back, a slider value of 37 gives 0.37.
  panel->SetValue("IDEMD_AlphaRef", int(std::lround(sub.AlphaRef * kAlphaRefSteps)));
  panel->ShowMaterial("IDD_EMD", sub.material);
}

void Model::ReadPanel() {
  PanelControls* panel = GetScene() != nullptr ? Services().panels : nullptr;
  if (panel == nullptr) return;
  CompleteSubMaterials();
  ModelSubMaterial& sub = subMaterials[size_t(shownSubMaterial)];
  bool refresh = false;
  if (panel->Pressed("ID_EMD_OrgSize")) ResetToMeshSize();
  if (panel->Pressed("ID_EMD_ResetRot")) ResetRotation();
  if (panel->Pressed("ID_EMD_OrgPos")) ResetToMeshCentre();
  if (panel->Pressed("ID_EMD_ESADel")) {
    SetAnimGraph("", "");
    refresh = true;
  }
  // The shown sub-material's values are edited in its material rollout.
  if (sub.material != nullptr) panel->ReadMaterial(*sub.material);
  if (panel->IsEvent("IDEMD_AlphaRef", kValueChanged))
    sub.AlphaRef = float(std::clamp(panel->GetValue("IDEMD_AlphaRef"), 0, kAlphaRefSteps)) * 0.01f;
  if (panel->IsEvent("ID_EMD_DL", kDropDownChosen) || panel->IsEvent("ID_EMD_DL", kSelectionChanged)) {
    int level = panel->GetSelected("ID_EMD_DL");
    // The level is applied to the shown sub-material. The render order still follows only
    // sub-material 0.
    if (level >= 0 && level < kDrawLevels) SetDrawLevel(shownSubMaterial, level);
  }
  if (panel->IsEvent("IDEMD_USESUBM", 2)) {
    UseSubMaterial = panel->GetState("IDEMD_USESUBM") != 0;
    // Turning it off shows the first entry again. Extra entries stay in the list.
    if (!UseSubMaterial) shownSubMaterial = 0;
    CompleteSubMaterials();
    refresh = true;
  }
  if (panel->IsEvent("ID_EMD_MT", kDropDownChosen) || panel->IsEvent("ID_EMD_MT", kSelectionChanged)) {
    int index = panel->GetSelected("ID_EMD_MT");
    if (UseSubMaterial && index >= 0 && index < int(subMaterials.size())) shownSubMaterial = index;
    refresh = true;
  }
  if (panel->IsEvent("ID_EMD_Th", kDropDownChosen) || panel->IsEvent("ID_EMD_Th", kSelectionChanged)) {
    MaterialTemplateList& templates = Services().effects.Templates();
    int index = panel->GetSelected("ID_EMD_Th");
    if (index >= 0 && size_t(index) < templates.Count()) ChooseTemplate(templates.At(size_t(index)).name);
    refresh = true;
  }
  // Last: a new model file may rebuild the sub-material list under sub.
  if (panel->Pressed("ID_EMD_EMDLoad")) refresh = LoadModelWithDialog(*panel) || refresh;
  if (panel->Pressed("ID_EMD_ESALoad")) refresh = LoadAnimGraphWithDialog(*panel) || refresh;
  if (panel->Pressed("ID_EMD_ReloadTex")) ReloadTextures();
  if (panel->Pressed("ID_EMD_SaveMtl")) refresh = SaveMaterialWithDialog(*panel) || refresh;
  if (refresh) RefreshPanel();
}

bool Model::LoadModelWithDialog(PanelControls& panel) {
  FileRequest request;
  request.title = "Select Model";
  request.startSubfolder = "\\Data\\";
  request.filter = "*.emd";
  request.defaultExtension = "emd";
  std::string name, folder;
  if (!panel.ChooseFile(request, name, folder)) return false;
  // A file directly in the working folder: an empty folder would mean the meshes' folder.
  if (folder.empty()) folder = "./";
  // Names that would not fit the fixed arrays are rejected.
  if (name.size() >= sizeof(fileName) || folder.size() >= sizeof(path)) return false;
  // A file that does not load changes nothing: the name would no longer say what is drawn.
  if (!Services().meshes.Loaded(Services().meshes.Load(name.c_str(), folder.c_str()))) return false;
  SetModelFile(name.c_str(), folder.c_str());
  // A graph named earlier, when no mesh was loaded and so no controller was built, is built now.
  if (animGraphName[0] != '\0' && controller_ == nullptr) SetAnimGraph(animGraphName, animGraphPath);
  return true;
}

bool Model::LoadAnimGraphWithDialog(PanelControls& panel) {
  FileRequest request;
  request.title = "Select Model";
  request.filter = "*.eap";
  std::string name, folder;
  if (!panel.ChooseFile(request, name, folder)) return false;
  if (name.size() >= sizeof(animGraphName) || folder.size() >= sizeof(animGraphPath)) return false;
  SetAnimGraph(name.c_str(), folder.c_str());
  return true;
}

void Model::ReloadTextures() {
  EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  if (mesh == nullptr) return;
  TextureCache& textures = Services().textures;
  for (int m = 0; m < mesh->GetMaterialCount(); ++m) {
    const EmdMeshMaterial& material = mesh->Material(m);
    for (int t = 0; t < material.textureCount; ++t) {
      // Unloaded, the entry keeps its place: the load fills the same index again.
      const TextureEntry* entry = textures.Unload(material.textures[t].index);
      if (entry == nullptr) continue;
      // The name and folder are copied because the reload refills the same entry they point into.
      const std::string name = entry->name, folder = entry->folder;
      textures.Load(name.c_str(), folder.c_str(), true);
    }
  }
}

bool Model::SaveMaterialWithDialog(PanelControls& panel) {
  CompleteSubMaterials();
  ModelSubMaterial& sub = subMaterials[size_t(shownSubMaterial)];
  if (sub.material == nullptr) return false;
  FileRequest request;
  request.title = "Save material to file";
  request.startSubfolder = "\\Data\\Shaders\\EMD\\";
  request.filter = "*.mtl";
  request.defaultExtension = "mtl";
  std::string name, folder;
  if (!panel.ChooseSaveFile(request, name, folder)) return false;
  // The template is named after the file, without its extension.
  const size_t dot = name.rfind('.');
  // Only the last extension is cut. Example: "a.b.mtl" gives "a.b", while ".mtl", whose dot is at
  // 0, is kept whole.
  const std::string templateName = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  if (templateName.empty() || templateName.size() >= sizeof(sub.technique)) {
    panel.ShowMessage("Can't use this name", "Erorroe");
    return false;
  }
  MaterialTemplateList& templates = Services().effects.Templates();
  // A result of 2 is treated as a refused name, and nothing is written.
  if (templates.SaveAsTemplate(*sub.material, templateName.c_str()) == 2) {
    panel.ShowMessage("Can't use this name", "Erorroe");
    return false;
  }
  std::string error;
  const std::string file = folder + templateName + ".mtl";
  // A failed write is only reported. The sub-material still takes the new name below, and the
  // method still returns true.
  if (!WriteMaterialFile(*sub.material, file, &error)) {
    panel.ShowMessage(("Can't write " + file + ": " + error).c_str(), "Erorroe");
  }
  // The sub-material now names the saved template, which holds its values.
  CopyText(sub.technique, templateName.c_str());
  return true;
}

bool Model::ChooseTemplate(const char* name) {
  CompleteSubMaterials();
  // An unknown name changes nothing.
  Material* material = Services().effects.Templates().FindTemplate(name);
  if (material == nullptr) return false;
  ModelSubMaterial& sub = subMaterials[size_t(shownSubMaterial)];
  if (sub.material != nullptr) sub.material->Release();
  sub.material = material;
  CopyText(sub.technique, name);
  float a = 1;
  // The template's "Color" becomes the node's colour. Its alpha is read but dropped.
  material->GetColor("Color", color[0], color[1], color[2], a);
  return true;
}

void Model::ResetToMeshSize() {
  const EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  if (mesh == nullptr) return;
  const float* box = mesh->GetBox();
  // Uses the difference of the y components of the box's two corners (the same corners
  // ResetToMeshCentre averages). UpdateTransform passes scale[0] to the mesh as its height.
  scale[0] = box[1] - box[4];
  transformDirty = 2;
  UpdateTransform();
  PlaceManipulator();
}

void Model::ResetRotation() {
  rotation = kIdentityMatrix;
  transformDirty = 2;
  UpdateTransform();
  PlaceManipulator();
}

void Model::ResetToMeshCentre() {
  const EmdMesh* mesh = Services().meshes.Mesh(mesh_);
  if (mesh == nullptr) return;
  const float* box = mesh->GetBox();
  // Puts the node at the centre of the mesh's box.
  SetPosition((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
  transformDirty = 2;
  UpdateTransform();
  PlaceManipulator();
}

void Model::SetDrawLevel(int sub, int level) {
  if (sub < 0 || sub >= int(subMaterials.size())) return;
  subMaterials[size_t(sub)].drawLevel = std::clamp(level, 0, kDrawLevels - 1);
  // Only sub-material 0 decides the render order. Example: setting sub-material 2 to level 12
  // stores 12 but leaves the render entry at sub-material 0's level.
  MoveRenderEntry(subMaterials[0].drawLevel);
}
