// The "ParticaleEmmiter" node type: descriptor and property set, spawning
// and flight, fades and commands, the vertex buffer and the drawing through
// "Particals".
//
// [SECTION] Type and lifecycle   [SECTION] XML   [SECTION] Update and commands
// [SECTION] Drawing
#include "nodes/particles/particale_emmiter.h"
#include "nodes/particles/particale_box_emmiter.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

#include "base/approach.h"
#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Used when TexName carries no folder, and set as the folder of every new node.
constexpr const char* kParticleTextureFolder = "Data/Textures/";
// XML names of the nine rotation entries, row by row: m11 is row 0, column 0.
constexpr const char* kRotationNames[3][3] = {{"m11", "m12", "m13"}, {"m21", "m22", "m23"}, {"m31", "m32", "m33"}};

// Groups the fields into the panel's "Texture", "Gravity", "Spawn properties" and "Rotation"
// sections; the box type builds its own set over this same table.
constexpr FieldTable kEmitterFields{
    Field{kPropertyFile, "TexName", "Texture", &ParticaleEmmiter::TexName},
    Field{kPropertyColour, "Color", "Texture", &ParticaleEmmiter::Color},
    Field{kPropertyFloat, "Power", "Texture", &ParticaleEmmiter::Power},
    Field{kPropertyFlag, "UseAlpha", "Texture", &ParticaleEmmiter::UseAlpha},
    Field{kPropertyFlag, "UseFog", "Texture", &ParticaleEmmiter::UseFog},
    Field{kPropertyFloat, "fog_distance", "Texture", &ParticaleEmmiter::fog_distance},
    Field{kPropertyFloat, "fog_begin", "Texture", &ParticaleEmmiter::fog_begin},
    Field{kPropertyFloat, "Gravity", "Gravity", &ParticaleEmmiter::Gravity},
    Field{kPropertyFloat, "TimeToSpawn", "Spawn properties", &ParticaleEmmiter::TimeToSpawn},
    Field{kPropertyInt, "NumPerSpawn", "Spawn properties", &ParticaleEmmiter::NumPerSpawn},
    Field{kPropertyFloat, "SpawnMinConus", "Spawn properties", &ParticaleEmmiter::SpawnMinConus},
    Field{kPropertyFloat, "SpawnMaxConus", "Spawn properties", &ParticaleEmmiter::SpawnMaxConus},
    Field{kPropertyFloat, "WhenBlend", "Spawn properties", &ParticaleEmmiter::WhenBlend},
    Field{kPropertyFloat, "InitSize", "Spawn properties", &ParticaleEmmiter::InitSize},
    Field{kPropertyFloat, "FinalSize", "Spawn properties", &ParticaleEmmiter::FinalSize},
    Field{kPropertyFloat, "MinSpeed", "Spawn properties", &ParticaleEmmiter::MinSpeed},
    Field{kPropertyFloat, "MaxSpeed", "Spawn properties", &ParticaleEmmiter::MaxSpeed},
    Field{kPropertyFloat, "MinTimeLife", "Spawn properties", &ParticaleEmmiter::MinTimeLife},
    Field{kPropertyFloat, "MaxTimeLife", "Spawn properties", &ParticaleEmmiter::MaxTimeLife},
    Field{kPropertyFloat, "MinRotSpeed", "Rotation", &ParticaleEmmiter::MinRotSpeed},
    Field{kPropertyFloat, "MaxRotSpeed", "Rotation", &ParticaleEmmiter::MaxRotSpeed},
};

// ParticaleEmmiter declares no Properties of its own, so Type below binds to this set.
PropertySet& Properties() {
  static FieldPropertySet<ParticaleEmmiter, kEmitterFields> properties;
  return properties;
}

// The six corners of a quad (two triangles): x, y, u, v.
constexpr float kCorners[6][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1},
                                  {1, 1, 1, 0},   {1, -1, 1, 1}, {-1, 1, 0, 0}};

}  // namespace

// The box type has the same properties, in a set of its own.
PropertySet& ParticaleBoxEmmiter::Properties() {
  // A separate static from the point type's set, bound to ParticaleBoxEmmiter, so each type reads
  // and writes its own node class.
  static FieldPropertySet<ParticaleBoxEmmiter, kEmitterFields> properties;
  return properties;
}

// [SECTION] Type and lifecycle

const NodeTypeInfo& ParticaleEmmiter::Type() {
  // Built once on the first call. The point type has no scale; only the box type turns it on.
  static const NodeType<ParticaleEmmiter> type({.typeName = "ParticaleEmmiter",
                                     .className = "GeomObj",
                                     .panelGroup = "Particals",
                                     .buttonCaption = "Point",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "ParticaleEmmiter_GUI.txt",
                                     .dialogName = "IDD_ParticaleEmmiter",
                                     .canCopy = true,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void ParticaleEmmiter::Init() {
  // Defaults for a new node. Values from a scene file, read after Init, replace them.
  CopyText(TexName.file, "particle.jpg");
  CopyText(TexName.folder, kParticleTextureFolder);
  CopyText(TexName.filter, "*.*");
  helper_.Load(*this, "arrow.EMD");
  // While this is above zero, Update recomputes the box types' bounds from the scale, so a fresh
  // node gets bounds without first being moved.
  transformDirty = 2;
  sortKey = 12;
  RegisterRender(12);
  // Registered under the same index name as the model emitters, and removed in Release.
  AddToIndex("ParticaleEmmiter");
  // Room for six vertices per pool slot: the most FillVertexBuffer writes, when every particle
  // becomes a quad.
  Services().geometry.CreateVertexBuffer(vertexBuffer_.handle, FormatParticle, kParticlePoolSize * 6);
  // The texture is asked for once its name is known: after the scene file's
  // values, or at the first drawing of a node made in the editor (a saver's
  // pack need not carry the default).
}

void ParticaleEmmiter::LoadResources() { LoadTexture(); }

void ParticaleEmmiter::LoadTexture() {
  // Set before loading, even if the load fails, so Render does not ask again every frame.
  textureRequested_ = true;
  // An empty folder falls back to the default texture folder.
  const char* folder = TexName.folder[0] != '\0' ? TexName.folder : kParticleTextureFolder;
  texture = Services().textures.Load(TexName.file, folder, true);
}

void ParticaleEmmiter::Release() {
  UnregisterRender();
  RemoveFromIndex("ParticaleEmmiter");
}

// [SECTION] XML

void ParticaleEmmiter::SaveProperties(XmlWriter& writer) {
  // Only the rotation matrix is written here, nine values by the names in kRotationNames;
  // LoadProperties reads the same nine names.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) writer.WriteFloatTwoLines(5, kRotationNames[r][c], rotation.m[r][c]);
}

void ParticaleEmmiter::LoadProperties(const TiXmlElement& properties) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ReadFloat(properties, kRotationNames[r][c], rotation.m[r][c]);
}

// [SECTION] Update and commands

void ParticaleEmmiter::SpawnBatch() {
  // Asked once per batch. For the point type it is false and particles start exactly at the node.
  const bool box = SpawnsInBox();
  // A NumPerSpawn of zero or less spawns nothing.
  for (int i = 0; i < NumPerSpawn; ++i) {
    Particle* p = FreeParticle(particles);
    if (p == nullptr) return;  // pool full: the rest of the batch is skipped
    p->speed = RandomBetween(MinSpeed, MaxSpeed);
    p->life = RandomBetween(MinTimeLife, MaxTimeLife);
    // Picks a direction whose angle lies between the two cone limits, measured around the node's
    // rotation.
    Float3 d = SpawnDirection(SpawnMinConus, SpawnMaxConus, rotation);
    p->dx = d.x, p->dy = d.y, p->dz = d.z;
    p->x = position[0], p->y = position[1], p->z = position[2];
    if (box) {
      // Shifts the start by a random amount centred on the node. With scale[0] = 4, a unit value
      // of 0.25 gives 1 - 2 = -1, and 0.75 gives +1.
      p->x += RandomUnit() * scale[0] - scale[0] / 2;
      p->y += RandomUnit() * scale[1] - scale[1] / 2;
      p->z += RandomUnit() * scale[2] - scale[2] / 2;
    }
    p->initSize = InitSize, p->finalSize = FinalSize, p->size = InitSize;
    // fadeStart -1 and maxAlpha 255 start every particle unfaded.
    p->maxAlpha = 255, p->fadeStart = -1;
    p->age = 0;
    p->rotationSpeed = RandomBetween(MinRotSpeed, MaxRotSpeed);
    p->alive = true;
    // Kept in step with the alive flags; FillVertexBuffer and the fly step rely on it.
    ++aliveCount;
  }
}

void ParticaleEmmiter::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  const float step = SafeStep(seconds);
  // Box types refresh their bounds while the transform is marked dirty.
  if (transformDirty > 0 && SpawnsInBox()) BoxBoundsFromScale(scale, bounds);
  // Accumulates for the effect's fTime, including while paused in the editor.
  time += step;
  const bool playing = ScenePlaying();
  auto fly = [this](float h) { FlyParticles(particles, aliveCount, h, Gravity); };
  // While playing, an inactive node stops spawning and resets its timer, but particles already out
  // keep flying and dying. In the editor, the schedule always runs.
  if (!IsActive() && playing) {
    spawnTimer = 0;
    fly(step);
  } else {
    // Spawns a batch each time the timer passes TimeToSpawn and flies the particles through the
    // step.
    RunSpawnSchedule(spawnTimer, step, TimeToSpawn, [this] { SpawnBatch(); }, fly);
  }
  if (playing) {
    // Fades run only while playing, each channel moving toward its target at its own rate per
    // second.
    Power = Approach(Power, targetPower, powerRate * step);
    Color.r = Approach(Color.r, targetColor[0], colorRate[0] * step);
    Color.g = Approach(Color.g, targetColor[1], colorRate[1] * step);
    Color.b = Approach(Color.b, targetColor[2], colorRate[2] * step);
  }
}

void ParticaleEmmiter::HandleCommand(const char* command, int count, const CommandParams& params) {
  // Commands whose required parameters are missing return without changing anything.
  const int given = GivenParameterCount(params, count);
  auto number = [&](int i) { return ParseFloatText(params.p[i]); };
  // appear and vanish take one parameter, the fade time in seconds, and target Power 1 or 0.
  if (EqualsNoCase(command, "appear") || EqualsNoCase(command, "vanish")) {
    if (given < 1) return;
    targetPower = EqualsNoCase(command, "appear") ? 1.0f : 0.0f;
    // The rate is derived from the distance left and the time, so the fade ends on time from
    // wherever Power is now.
    powerRate = ApproachRate(targetPower, Power, number(0));
  } else if (EqualsNoCase(command, "setPower")) {
    if (given < 2) return;
    targetPower = number(0);
    powerRate = ApproachRate(targetPower, Power, number(1));
  } else if (EqualsNoCase(command, "setColor")) {
    // setColor takes r, g and b on a 0..255 scale, then seconds. For example, 255 128 0 targets 1,
    // about 0.502, and 0.
    if (given < 4) return;
    const float seconds = number(3);
    const float current[3] = {Color.r, Color.g, Color.b};
    for (int i = 0; i < 3; ++i) {
      targetColor[i] = number(i) / 255.0f;
      colorRate[i] = ApproachRate(targetColor[i], current[i], seconds);
    }
  } else {
    SceneNode::HandleCommand(command, count, params);
  }
}

void ParticaleEmmiter::OnPlayStart() {
  // Clears leftovers from the editor and saves Power and Color, which OnPlayStop restores. Targets
  // equal the current values, so nothing fades until a command arrives.
  KillParticles(particles, aliveCount);
  savedPower = targetPower = Power;
  savedColor = Color;
  targetColor[0] = Color.r, targetColor[1] = Color.g, targetColor[2] = Color.b;
  powerRate = 1;
  colorRate[0] = colorRate[1] = colorRate[2] = 1;
}

void ParticaleEmmiter::OnPlayStop() {
  // Undoes every fade made while playing, so the editor shows the saved values again.
  KillParticles(particles, aliveCount);
  Power = targetPower = savedPower;
  Color = savedColor;
  targetColor[0] = Color.r, targetColor[1] = Color.g, targetColor[2] = Color.b;
}

// [SECTION] Drawing

uint32_t ParticaleEmmiter::ParticleColour(const Particle& p) const {
  // Power scales the particle's age-based alpha, so vanish fades every particle at once.
  const float alpha = ParticleAlpha(p, WhenBlend) * Power;
  const uint32_t a = ChannelByte(alpha);
  uint32_t r, g, b;
  // With alpha blending, the colour stays full and the fade lives in the A byte. With additive
  // blending, the RGB bytes are scaled instead: alpha 128 with Color.r 0.5 gives r = 64.
  if (UseAlpha) {
    r = ChannelByte(Color.r * 255), g = ChannelByte(Color.g * 255), b = ChannelByte(Color.b * 255);
  } else {
    // Additive: the colour carries the fade.
    r = ChannelByte(alpha * Color.r), g = ChannelByte(alpha * Color.g), b = ChannelByte(alpha * Color.b);
  }
  // Packed as ARGB, alpha in the top byte.
  return a << 24 | r << 16 | g << 8 | b;
}

void ParticaleEmmiter::FillVertexBuffer() {
  // Reset first so that an early return leaves Draw with nothing to draw.
  visibleCount = pointCount = 0;
  if (aliveCount <= 0) return;
  GeometryBuffers& geometry = Services().geometry;
  auto* out = static_cast<ParticleVertex*>(geometry.Lock(vertexBuffer_.handle));
  // A failed lock leaves both counts at zero.
  if (out == nullptr) return;
  const PointSpriteView view = SpriteView();
  // Points fill the buffer from its start, one vertex each; the quads, six
  // vertices each, follow them. Both keep pool order: blending by alpha
  // composes overlapping particles in the order they are drawn.
  uint16_t quads[kParticlePoolSize];
  int quadCount = 0;
  for (int i = 0; i < kParticlePoolSize; ++i) {
    Particle& p = particles[i];
    if (!p.alive) continue;
    // Size is interpolated by age over life; a zero life keeps InitSize. For example, sizes 0.55
    // to 0.75 at age 0.5 of life 1 give 0.65.
    p.size = p.initSize + (p.finalSize - p.initSize) * (p.life > 0 ? p.age / p.life : 0.0f);
    const float turnScale = p.rotationSpeed != 0 ? kTurningSpriteScale : 1.0f;
    const float pointWidth = view.PointWidth(p.x, p.y, p.z, p.size, turnScale);
    // A positive point width means the sprite shows whole on screen; otherwise the particle is
    // drawn as a quad.
    if (pointWidth > 0) {
      out[pointCount++] = {pointWidth, view.SpriteScaleX(turnScale), view.SpriteScaleY(turnScale), p.x, p.y, p.z,
                           ParticleColour(p), 0, 0, p.rotationSpeed, p.size * 0.5f};
    } else {
      quads[quadCount++] = uint16_t(i);
    }
  }
  // Quads start right after the last point, so Draw's triangle pass begins at vertex pointCount.
  ParticleVertex* v = out + pointCount;
  for (int q = 0; q < quadCount; ++q, v += 6) {
    const Particle& p = particles[quads[q]];
    const uint32_t colour = ParticleColour(p);
    for (int k = 0; k < 6; ++k) {
      // Every corner carries the same centre, colour, spin and half size; only the template offset
      // and texture coordinates differ.
      v[k] = {kCorners[k][0], kCorners[k][1], 0, p.x, p.y, p.z, colour, kCorners[k][2], kCorners[k][3],
              p.rotationSpeed, p.size * 0.5f};
    }
  }
  visibleCount = pointCount + quadCount;
  // Reached only when the lock succeeded.
  geometry.Unlock(vertexBuffer_.handle);
}

PointSpriteView ParticaleEmmiter::SpriteView() {
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  // Without a device, or without the fogged or plain point technique the flags select, returns a
  // default view.
  if (!device.HasDevice()) return {};
  const EffectRef effect = services.effects.Find("Particals");
  if (!services.effects.TechniqueBuilt(effect, PointTechniqueName())) return {};
  const GpuViewport viewport = device.GetViewport();
  return PointSpriteView(device.GetWorldViewProj(), device.GetProjection(), float(viewport.width),
                         float(viewport.height), device.MaxPointSize());
}

const char* ParticaleEmmiter::TechniqueName() const {
  // UseFog and UseAlpha select one of four quad techniques; PointTechniqueName mirrors them with a
  // Points suffix.
  if (UseFog) return UseAlpha ? "ParticaleAlphaFogged" : "ParticaleBlendFogged";
  return UseAlpha ? "ParticaleAlpha" : "ParticaleBlend";
}

const char* ParticaleEmmiter::PointTechniqueName() const {
  if (UseFog) return UseAlpha ? "ParticaleAlphaFoggedPoints" : "ParticaleBlendFoggedPoints";
  return UseAlpha ? "ParticaleAlphaPoints" : "ParticaleBlendPoints";
}

int ParticaleEmmiter::Render(int, int) {
  Scene* scene = GetScene();
  // Helpers show only outside play, when selected or when the scene shows all helpers. The angle
  // helper is drawn with 180 minus each cone limit.
  if (scene != nullptr && !scene->IsPlaying() && (selected || scene->showAllHelpers)) {
    helper_.Draw(*this);
    RenderDevice& device = Services().device;
    if (selected && device.HasDevice())
      device.DrawAngleHelper({position[0], position[1], position[2]}, 2.0f, 0x5500FFFF, 180 - SpawnMaxConus,
                             180 - SpawnMinConus, rotation);
  }
  // Nodes made in the editor never get LoadResources, so the texture is fetched at the first
  // drawing.
  if (!textureRequested_) LoadTexture();
  FillVertexBuffer();
  Draw();
  return 0;
}

void ParticaleEmmiter::Draw() {
  // Nothing was written this frame, so no effect state is touched.
  if (visibleCount == 0) return;
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  EffectCache& effects = services.effects;
  const EffectRef effect = effects.Find("Particals");
  // Without the "Particals" effect, nothing is drawn and the render states below are not reset.
  if (effect.index < 0) return;
  services.geometry.Select(0, vertexBuffer_.handle);
  services.textures.BindOrWhite(0, texture.index);
  Float4x4 rot = device.GetViewInverse();
  // Clears the translation entries, leaving only the camera's turn for facing the sprites.
  rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0;
  effects.SetMatrix(effect, "matWorldViewProj", device.GetWorldViewProj().Data());
  effects.SetMatrix(effect, "mRot", rot.Data());
  // Both emitter types give the effect their view: the fogged techniques
  // measure depth with it.
  effects.SetMatrix(effect, "mView", device.GetView().Data());
  effects.SetFloat(effect, "fTime", time);
  effects.SetFloat(effect, "fog_dist", fog_distance);
  effects.SetFloat(effect, "fog_begin", fog_begin);
  const int quadCount = visibleCount - pointCount;
  if (pointCount > 0) {
    effects.Begin(effect, PointTechniqueName());
    while (effects.NextPass(effect)) {
      device.DrawPrimitive(kPrimPointList, 0, uint32_t(pointCount));
      effects.EndPass(effect);
    }
    effects.End(effect);
  }
  if (quadCount > 0) {
    effects.Begin(effect, TechniqueName());
    while (effects.NextPass(effect)) {
      // Two triangles per quad. For example, with 3 points and 2 quads, 4 triangles are drawn from
      // vertex 3 over 12 vertices.
      device.DrawPrimitive(kPrimTriangleList, uint32_t(pointCount), uint32_t(2 * quadCount));
      effects.EndPass(effect);
    }
    effects.End(effect);
  }
  // The passes leave blending on and depth writes off; later layers expect neither.
  device.SetRenderState(kRsZWriteEnable, 1);
  device.SetRenderState(kRsAlphaBlendEnable, 0);
  device.SetTexture(0, nullptr);
}
