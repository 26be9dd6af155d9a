// The "ParticaleModelEmmiter" node type: descriptor, XML, spawning and
// flight, the editor sliders' conversions and drawing a model per particle.
#include "nodes/particles/particale_model_emmiter.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/node_index.h"
#include "scene/panel_controls.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Same nine XML names as the texture emitter's rotation.
constexpr const char* kRotationNames[3][3] = {{"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}};

// The values after the rotation, in the order they are written.
constexpr FieldTable kModelEmitterFields{
    Field{kPropertyFloat, "TimeToSpawn", &ParticaleModelEmmiter::TimeToSpawn},
    Field{kPropertyInt, "NumPerSpawn", &ParticaleModelEmmiter::NumPerSpawn},
    Field{kPropertyFloat, "SpawnMinConus", &ParticaleModelEmmiter::SpawnMinConus},
    Field{kPropertyFloat, "SpawnMaxConus", &ParticaleModelEmmiter::SpawnMaxConus},
    Field{kPropertyFloat, "InitSize", &ParticaleModelEmmiter::InitSize},
    Field{kPropertyFloat, "FinalSize", &ParticaleModelEmmiter::FinalSize},
    Field{kPropertyFloat, "MinSpeed", &ParticaleModelEmmiter::MinSpeed},
    Field{kPropertyFloat, "MaxSpeed", &ParticaleModelEmmiter::MaxSpeed},
    Field{kPropertyFloat, "MinTimeLife", &ParticaleModelEmmiter::MinTimeLife},
    Field{kPropertyFloat, "MaxTimeLife", &ParticaleModelEmmiter::MaxTimeLife},
    Field{kPropertyFloat, "Gravity", &ParticaleModelEmmiter::Gravity},
    Field{kPropertyText, "ModelName", &ParticaleModelEmmiter::ModelName},
};

}  // namespace

const NodeTypeInfo& ParticaleModelEmmiter::Type() {
  // Built once on the first call, with no property set. The values travel through SaveProperties,
  // LoadProperties and the editor sliders.
  static const NodeType<ParticaleModelEmmiter> type({.typeName = "ParticaleModelEmmiter",
                                     .className = "GeomObj",
                                     .panelGroup = "Particals",
                                     .buttonCaption = "EMD Point",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "ParticaleModelEmmiter_GUI.txt",
                                     .dialogName = "IDD_ParticaleModelEmmiter",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false});
  return type;
}

void ParticaleModelEmmiter::Init() {
  // Shares the "ParticaleEmmiter" index with the texture emitters but makes no vertex buffer or
  // texture, since each particle borrows a model node.
  helper_.Load(*this, "arrow.EMD");
  transformDirty = 2;
  sortKey = 12;
  RegisterRender(12);
  AddToIndex("ParticaleEmmiter");
}

void ParticaleModelEmmiter::Release() {
  UnregisterRender();
  RemoveFromIndex("ParticaleEmmiter");
}

void ParticaleModelEmmiter::SaveProperties(XmlWriter& writer) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) writer.WriteFloatTwoLines(5, kRotationNames[r][c], rotation.m[r][c]);
  // Rotation first, then the field table at the same indent. LoadProperties reads them back in the
  // same way.
  kModelEmitterFields.Save(writer, 5, *this);
}

void ParticaleModelEmmiter::LoadProperties(const TiXmlElement& properties) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ReadFloat(properties, kRotationNames[r][c], rotation.m[r][c]);
  kModelEmitterFields.Load(properties, *this);
}

void ParticaleModelEmmiter::SpawnBatch() {
  const bool box = SpawnsInBox();
  for (int i = 0; i < NumPerSpawn; ++i) {
    ModelParticle* p = FreeParticle(particles);
    if (p == nullptr) return;
    p->speed = RandomBetween(MinSpeed, MaxSpeed);
    p->life = RandomBetween(MinTimeLife, MaxTimeLife);
    Float3 d = SpawnDirection(SpawnMinConus, SpawnMaxConus, rotation);
    p->dx = d.x, p->dy = d.y, p->dz = d.z;
    p->x = position[0], p->y = position[1], p->z = position[2];
    if (box) {
      p->x += RandomUnit() * scale[0] - scale[0] / 2;
      p->y += RandomUnit() * scale[1] - scale[1] / 2;
      p->z += RandomUnit() * scale[2] - scale[2] / 2;
    }
    // No current size or spin is set here; the model is drawn as it is.
    p->initSize = InitSize, p->finalSize = FinalSize;
    p->maxAlpha = 255, p->fadeStart = -1;
    p->age = 0;
    p->alive = true;
    ++aliveCount;
  }
}

void ParticaleModelEmmiter::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  const float step = SafeStep(seconds);
  // Unlike the texture emitter, there is no fTime clock and no fading here.
  if (transformDirty > 0 && SpawnsInBox()) BoxBoundsFromScale(scale, bounds);
  auto fly = [this](float h) { FlyParticles(particles, aliveCount, h, Gravity); };
  // While playing, an inactive node only flies its existing particles and restarts its spawn
  // timer.
  if (!IsActive() && ScenePlaying()) {
    spawnTimer = 0;
    fly(step);
    return;
  }
  RunSpawnSchedule(spawnTimer, step, TimeToSpawn, [this] { SpawnBatch(); }, fly);
}

// Playing starts and stops with an empty pool.
void ParticaleModelEmmiter::OnPlayStart() { KillParticles(particles, aliveCount); }

void ParticaleModelEmmiter::OnPlayStop() { KillParticles(particles, aliveCount); }

// Returns the first node in the scene's "Model" index whose name matches ModelName exactly, case
// included. Returns null when there is no scene, no index entry or no match.
SceneNode* ParticaleModelEmmiter::FindModel() const {
  Scene* scene = GetScene();
  if (scene == nullptr) return nullptr;
  const std::vector<SceneNode*>* models = scene->Index().Find("Model");
  if (models == nullptr) return nullptr;
  for (SceneNode* node : *models)
    if (std::strcmp(node->GetName(), ModelName) == 0) return node;
  return nullptr;
}

// A triangle over the life: up to maxAlpha at half life, then back down. With life 2 and maxAlpha
// 255, ages 0.5 and 1.5 both give 127.5; a life of 0 or less gives 0.
float ParticaleModelEmmiter::MarkerAlpha(const ModelParticle& p) {
  const float half = p.life / 2;
  if (half <= 0) return 0;
  return p.age < half ? p.maxAlpha * p.age / half : p.maxAlpha * (p.life - p.age) / half;
}

int ParticaleModelEmmiter::Render(int, int) {
  Scene* scene = GetScene();
  RenderDevice& device = Services().device;
  if (scene != nullptr && !scene->IsPlaying() && (selected || scene->showAllHelpers)) {
    helper_.Draw(*this);
    if (selected && device.HasDevice())
      device.DrawAngleHelper({position[0], position[1], position[2]}, 2.0f, 0x5500FFFF, 180 - SpawnMaxConus,
                             180 - SpawnMinConus, rotation);
  }
  // With no particles alive, FindModel is not run.
  if (aliveCount <= 0) return 0;
  SceneNode* model = FindModel();
  // Without the named model, each live particle shows as a yellow helper sphere of radius 0.2,
  // faded by MarkerAlpha.
  if (model == nullptr) {
    if (!device.HasDevice()) return 0;
    for (const ModelParticle& p : particles) {
      if (!p.alive) continue;
      const uint32_t alpha = ChannelByte(MarkerAlpha(p));
      device.DrawHelperSphere(p.x, p.y, p.z, 0.2f, alpha << 24 | 0xFFFF00u);
    }
    return 0;
  }
  // The model is moved to each particle and rendered there, then put back. Its own position must
  // be saved first, or it would be left at the last particle.
  const float home[3] = {model->position[0], model->position[1], model->position[2]};
  for (const ModelParticle& p : particles) {
    if (!p.alive) continue;
    model->SetPosition(p.x, p.y, p.z);
    model->Update(0, kSceneUpdateTag);
    model->Render(0, 0);
  }
  model->SetPosition(home[0], home[1], home[2]);
  // Updated again after moving back, so the model's own drawing sees its home place.
  model->Update(0, kSceneUpdateTag);
  return 0;
}

// [SECTION] Editor sliders

const char* ParticaleModelEmmiter::SliderName(int index, bool box) {
  // Dialog control names for the point and box panels, in slider index order; SliderPosition and
  // SetFromSlider use the same indices.
  static const char* const kPoint[kSliderCount] = {
      "IDPRMD_TMSP_SL",  "IDPRMD_SPNM_SL", "IDPRMD_MINCONE_SL", "IDPRMD_MAXCONE_SL",
      "IDPRMD_ISZ_SL",   "IDPRMD_FSZ_SL",  "IDPRMD_MnSP_SL",    "IDPRMD_MxSP_SL",
      "IDPRMD_MnLf_SL",  "IDPRMD_MxLf_SL", "IDPRMD_GRAV_SL"};
  static const char* const kBox[kSliderCount] = {
      "IDPRMDB_TMSP_SL", "IDPRMDB_SPNM_SL", "IDPRMDB_MINCONE_SL", "IDPRMDB_MAXCONE_SL",
      "IDPRMDB_ISZ_SL",  "IDPRMDB_FSZ_SL",  "IDPRMDB_MnSP_SL",    "IDPRMDB_MxSP_SL",
      "IDPRMDB_MnLf_SL", "IDPRMDB_MxLf_SL", "IDPRMDB_GRAV_SL"};
  // An unknown index gives an empty name.
  if (index < 0 || index >= kSliderCount) return "";
  return box ? kBox[index] : kPoint[index];
}

int ParticaleModelEmmiter::SliderPosition(int index) const {
  switch (index) {  // truncated toward zero, as the sliders take integers
    // Inverse of SetFromSlider, truncated toward zero. For example, Gravity 1.5 gives 7, and 7
    // maps back to 1.4, so reading a slider can shift a value loaded from file.
    case 0: return int((TimeToSpawn - 0.1f) * 20);
    case 1: return NumPerSpawn - 1;
    case 2: return int(SpawnMinConus);
    case 3: return int(SpawnMaxConus);
    case 4: return int((InitSize - 0.1f) * 4);
    case 5: return int((FinalSize - 0.1f) * 4);
    // 6.6666665 is about 1/0.15, undoing case 6 of SetFromSlider. MinSpeed 2 gives 12, which maps
    // back to 1.9.
    case 6: return int((MinSpeed - 0.1f) * 6.6666665f);
    case 7: return int((MaxSpeed - 0.1f) * 6.6666665f);
    case 8: return int((MinTimeLife - 0.1f) * 10);
    case 9: return int((MaxTimeLife - 0.1f) * 10);
    case 10: return int(Gravity * 5);
    default: return 0;
  }
}

void ParticaleModelEmmiter::SetFromSlider(int index, int value) {
  const float v = float(value);
  switch (index) {
    case 0: TimeToSpawn = v * 0.05f + 0.1f; break;
    case 1: NumPerSpawn = value + 1; break;
    // Each lower limit is held at its upper partner and the reverse, so the minimum never exceeds
    // the maximum.
    case 2: SpawnMinConus = v > SpawnMaxConus ? SpawnMaxConus : v; break;
    case 3: SpawnMaxConus = v < SpawnMinConus ? SpawnMinConus : v; break;
    case 4: InitSize = v * 0.25f + 0.1f; break;
    case 5: FinalSize = v * 0.25f + 0.1f; break;
    case 6: MinSpeed = v * 0.15f + 0.1f; break;
    case 7: MaxSpeed = v * 0.15f + 0.1f; break;
    // For example, slider 20 gives 2.1; with MaxTimeLife 1.25 the minimum stays at 1.25.
    case 8: MinTimeLife = v * 0.1f + 0.1f > MaxTimeLife ? MaxTimeLife : v * 0.1f + 0.1f; break;
    case 9: MaxTimeLife = v * 0.1f + 0.1f < MinTimeLife ? MinTimeLife : v * 0.1f + 0.1f; break;
    case 10: Gravity = v * 0.2f; break;
    default: break;
  }
}

// [SECTION] Editor panel

namespace {
// Without a scene there is no panel, and every panel method returns at once.
PanelControls* PanelOf(const SceneNode& node) {
  return node.GetScene() != nullptr ? node.Services().panels : nullptr;
}
}  // namespace

void ParticaleModelEmmiter::ShowPanel(bool show) {
  PanelControls* panel = PanelOf(*this);
  // Hiding the panel needs no work.
  if (panel == nullptr || !show) return;
  const bool box = SpawnsInBox();
  // Only three sliders get ranges here: 40 steps for the batch count, which means up to 41 per
  // spawn, and 180 degrees for each cone limit.
  panel->SetRange(SliderName(1, box), 40);
  panel->SetRange(SliderName(2, box), 180);
  panel->SetRange(SliderName(3, box), 180);
  for (int i = 0; i < kSliderCount; ++i) panel->SetValue(SliderName(i, box), SliderPosition(i));
  FillModelCombo();
}

void ParticaleModelEmmiter::FillModelCombo() {
  PanelControls* panel = PanelOf(*this);
  if (panel == nullptr) return;
  const char* combo = ComboName(SpawnsInBox());
  // Clearing both together keeps comboNames_ row for row with the combo's items.
  panel->ClearItems(combo);
  comboNames_.clear();
  int chosen = -1, row = 0;
  // PanelOf already returned null without a scene, so GetScene is non-null here.
  if (const std::vector<SceneNode*>* models = GetScene()->Index().Find("Model"))
    for (SceneNode* node : *models) {
      panel->AddItem(combo, node->GetName());
      comboNames_.emplace_back(node->GetName());
      // Selects the first model whose name matches, or -1 when none does.
      if (chosen < 0 && std::strcmp(node->GetName(), ModelName) == 0) chosen = row;
      ++row;
    }
  panel->SetSelected(combo, chosen);
}

void ParticaleModelEmmiter::ReadPanel() {
  PanelControls* panel = PanelOf(*this);
  if (panel == nullptr) return;
  const bool box = SpawnsInBox();
  for (int i = 0; i < kSliderCount; ++i) {
    const char* slider = SliderName(i, box);
    // Only sliders reporting event code 8 are read.
    if (!panel->IsEvent(slider, 8)) continue;
    SetFromSlider(i, panel->GetValue(slider));
    // A limit held at its partner shows where it stays.
    panel->SetValue(slider, SliderPosition(i));
  }
  const char* combo = ComboName(box);
  if (panel->IsEvent(combo, 9) || panel->IsEvent(combo, 10)) {
    // The rows are the names filled in when the panel was shown.
    const int row = panel->GetSelected(combo);
    // The row indexes names saved by FillModelCombo. A row out of range clears ModelName.
    CopyText(ModelName, row >= 0 && row < int(comboNames_.size()) ? comboNames_[size_t(row)].c_str() : "");
  }
}
