// The "Ocean" node type: descriptor, properties, fades and commands, the
// per-frame patch and its drawing with the "Ocean" effect.
#include "nodes/water/ocean.h"

#include <algorithm>
#include <cmath>

#include "base/approach.h"
#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "render/geometry_buffers.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Four panel groups: textures, colours, wave properties and fog. Only the fog flag, colour and
// distances stay out of the fades.
constexpr FieldTable kOceanFields{
    Field{kPropertyFile, "Cubemap", "Textures", &Ocean::Cubemap},
    Field{kPropertyFile, "foam", "Textures", &Ocean::foam},
    Field{kPropertyColour, "Water_color", "Colors", &Ocean::Water_color},
    Field{kPropertyColour, "Env_color", "Colors", &Ocean::Env_color},
    Field{kPropertyFloat, "Height", "Wave properties", &Ocean::Height},
    Field{kPropertyFloat, "scale", "Wave properties", &Ocean::scale},
    Field{kPropertyFloat, "Chopy", "Wave properties", &Ocean::Chopy},
    Field{kPropertyFloat, "deltaX", "Wave properties", &Ocean::deltaX},
    Field{kPropertyFloat, "deltaZ", "Wave properties", &Ocean::deltaZ},
    Field{kPropertyFloat, "OffsetY", "Wave properties", &Ocean::OffsetY},
    Field{kPropertyFloat, "refPow", "Wave properties", &Ocean::refPow},
    Field{kPropertyFloat, "penaPow", "Wave properties", &Ocean::penaPow},
    Field{kPropertyFlag, "UseFog", "Fog", &Ocean::UseFog},
    Field{kPropertyColour, "fog_color", "Fog", &Ocean::fog_color},
    Field{kPropertyFloat, "fog_distance", "Fog", &Ocean::fog_distance},
    Field{kPropertyFloat, "fog_begin", "Fog", &Ocean::fog_begin},
};

// One property set shared by every Ocean node, built on the first call.
PropertySet& Properties() {
  static FieldPropertySet<Ocean, kOceanFields> properties;
  return properties;
}

constexpr float kDegrees = 0.017453292f;
// Faded values by index: the three wave values, the drift, the reflection
// powers, then the colours.
enum FadeIndex { kHeight = 0, kScale, kChopy, kDeltaX, kDeltaZ, kRefPow, kPenaPow, kWater = 7, kEnv = 10 };

// Only one period of 128 is added or taken away, so a value beyond -128 or 256 stays out of range
// for that frame. Example: -3 becomes 125, 130 becomes 2.
float Wrap128(float v) {
  if (v < 0) return v + 128;
  if (v > 128) return v - 128;
  return v;
}

}  // namespace

const NodeTypeInfo& Ocean::Type() {
  static const NodeType<Ocean> type({.typeName = "Ocean",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "Ocean",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Ocean_GUI.txt",
                                     .dialogName = "IDD_Ocean",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

// Returns references, so fades write straight into the members. Alpha is never faded; every index
// that no case matches, 12 included, falls to Env_color.b.
float& Ocean::Faded(int i) {
  switch (i) {
    case kHeight: return Height;
    case kScale: return scale;
    case kChopy: return Chopy;
    case kDeltaX: return deltaX;
    case kDeltaZ: return deltaZ;
    case kRefPow: return refPow;
    case kPenaPow: return penaPow;
    case kWater: return Water_color.r;
    case kWater + 1: return Water_color.g;
    case kWater + 2: return Water_color.b;
    case kEnv: return Env_color.r;
    case kEnv + 1: return Env_color.g;
    default: return Env_color.b;
  }
}

void Ocean::Init() {
  // Order 0, the same key RegisterRender gets.
  sortKey = 0;
  gizmoShown = false;
  RegisterRender(0);
  CopyText(Cubemap.file, "cubemap.dds");
  CopyText(Cubemap.folder, "Data/Textures/");
  CopyText(foam.file, "water.ifl");
  CopyText(foam.folder, "Data/Textures/Water2/");
  // Targets and saved values start at the current values with rate 1, so nothing moves until a
  // fade command.
  for (int i = 0; i < kOceanFades; ++i) targets[i] = saved[i] = Faded(i), rates[i] = 1;
  // Generate runs once here; Compute then needs it before the first frame.
  waves.Generate();
  SceneServices& services = Services();
  shaderPath = services.device.SupportsVertexShader(2, 0);
  reflection.Create(services);
  services.geometry.CreateVertexBuffer(vertexBuffer, FormatLit, kWavePoints * kWavePoints);
  // 6144 indices are 1024 cells times six; the +33 and +34 offsets show a row width of 33.
  // Example: the first cell gives 0, 1, 34 and 0, 34, 33.
  services.geometry.CreateIndexBuffer(indexBuffer, 6144);
  if (auto* out = static_cast<uint16_t*>(services.geometry.LockIndices(indexBuffer))) {
    int n = 0;
    for (int i = 0; i < kWaveN; ++i)
      for (int j = 0; j < kWaveN; ++j) {
        uint16_t b = uint16_t(kWavePoints * i + j);
        for (uint16_t index : {b, uint16_t(b + 1), uint16_t(b + 34), b, uint16_t(b + 34), uint16_t(b + 33)})
          out[n++] = index;
      }
    services.geometry.UnlockIndices(indexBuffer);
  }
  // Loaded here and again in LoadResources, so a new foam file takes effect there.
  foamTexture = services.textures.Load(foam.file, foam.folder, true);
  if (shaderPath) {
    bumpTexture = services.textures.Load("oceanBump.tga", "Data/Textures/", true);
    fresnel = services.textures.Load("fresnel_water_linear.bmp", "Data/Textures/", true);
    bump = std::make_unique<WaterBumpGenerator>();
    bump->Create(services);
  }
  // The buffer is filled once at time 0, so a Render before the first Update has geometry.
  waves.Compute(time, Chopy);
  FillVertices();
}

void Ocean::LoadResources() {
  SceneServices& services = Services();
  foamTexture = services.textures.Load(foam.file, foam.folder, true);
  if (shaderPath) cube = services.textures.Load(Cubemap.file, Cubemap.folder, true);
}

void Ocean::FillVertices() {
  GeometryBuffers& geometry = Services().geometry;
  auto* out = static_cast<LitVertex*>(geometry.Lock(vertexBuffer));
  // A failed lock leaves last frame's vertices in place.
  if (out == nullptr) return;
  const uint32_t colour = shaderPath ? 0xFFFFFFFFu : 0xFFAAAAFFu;
  // Over 32 cells the UVs reach 3.0 on the shader path and 30.0 without.
  const float uvStep = shaderPath ? 0.09375f : 0.9375f;
  // Indices wrap modulo kWaveN, so at the last column i + 1 reads column 0 and the slope matches
  // the next patch.
  auto height = [&](int i, int j) { return waves.heights[(i % kWaveN) + kWaveN * (j % kWaveN)]; };
  for (int j = 0; j < kWavePoints; ++j)
    for (int i = 0; i < kWavePoints; ++i) {
      float p[3];
      waves.Point(i, j, p);
      // The normal is (sx, 6, sz) normalised. Example: Height 0.25 and a height step of 0.5 give
      // sx = -0.5, length 6.02, normal about (-0.083, 0.997, 0).
      const float sx = -4 * Height * (height(i + 1, j) - height(i, j));
      const float sz = -4 * Height * (height(i, j + 1) - height(i, j));
      const float length = std::sqrt(sx * sx + 36 + sz * sz);
      out[j * kWavePoints + i] = {p[0], p[1] * Height, p[2], sx / length, 6 / length, sz / length,
                                  colour, float(i) * uvStep, float(j) * uvStep};
    }
  geometry.Unlock(vertexBuffer);
}

void Ocean::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (bump) {
    bump->Step(seconds);
    bump->Regenerate(Services());
  }
  if (ScenePlaying())
    for (int i = 0; i < kOceanFades; ++i) Faded(i) = Approach(Faded(i), targets[i], rates[i] * seconds);
  // The drift wraps at 128, one patch width, so a jump of a whole patch looks the same.
  offX = Wrap128(offX + seconds * deltaX);
  offZ = Wrap128(offZ + seconds * deltaZ);
  // A double, so small frame steps are not lost as the sum grows.
  time += double(seconds);
  waves.Compute(time, Chopy);
  FillVertices();
}

// Translation is in patch units times scale; OffsetY is not scaled. Example: a = -896, offX = 10,
// tx = -64, scale 1 give x = -950.
Float4x4 Ocean::PatchMatrix(float a, float b, float tx, float tz) const {
  Float4x4 m = MatrixScaling(scale, scale, scale);
  m.m[3][0] = (a + offX + tx) * scale;
  m.m[3][1] = OffsetY;
  m.m[3][2] = (b + offZ + tz) * scale;
  return m;
}

int Ocean::Render(int, int) {
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  Float3 eye, at, up;
  device.GetCamera(eye, at, up);
  // Example: eye.x 300 gives trunc(2.34) = 2, so 256 - 64 = 192.
  const float tx = TileOrigin(eye.x), tz = TileOrigin(eye.z);
  patchesDrawn = 0;
  EffectCache& effects = services.effects;
  // The path without shaders keeps a default ref and never uses it.
  EffectRef effect = shaderPath ? effects.Find("Ocean") : EffectRef();
  if (shaderPath && effect.index < 0) return 0;
  if (shaderPath) {
    // Plane and clip both at OffsetY, cleared to opaque black. The buffers are selected after this
    // pass, so it cannot leave other nodes' buffers bound.
    if (Scene* scene = GetScene()) reflection.Draw(*scene, OffsetY, OffsetY, 0xFF000000u);
    const float viewPosition[4] = {eye.x, eye.y, eye.z, 1};
    const float sun[4] = {std::cos(5 * kDegrees) * std::sin(70 * kDegrees), std::sin(5 * kDegrees),
                          std::cos(5 * kDegrees) * std::cos(70 * kDegrees), 0};
    const float water[4] = {Water_color.r, Water_color.g, Water_color.b, 1};
    const float env[4] = {Env_color.r, Env_color.g, Env_color.b, 1};
    const float fog[4] = {fog_color.r, fog_color.g, fog_color.b, 1};
    effects.SetVector(effect, "view_position", viewPosition);
    effects.SetVector(effect, "sun_vec", sun);
    effects.SetVector(effect, "waterColor", water);
    effects.SetVector(effect, "waterColor2", env);
    effects.SetFloat(effect, "refPow", refPow);
    effects.SetFloat(effect, "penaPow", penaPow);
    effects.SetVector(effect, "fog_color", fog);
    effects.SetFloat(effect, "fog_dist", fog_distance);
    effects.SetFloat(effect, "fog_begin", fog_begin);
    effects.SetMatrix(effect, "mView", device.GetView().Data());
    services.textures.Bind(0, bump ? bump->NormalMap() : -1);
    services.textures.Bind(1, cube.index);
    services.textures.Bind(2, reflection.Target());
    // Foam goes on stage 3, with white in its place when it is missing.
    services.textures.BindOrWhite(3, foamTexture.index);
  } else {
    services.textures.Bind(0, foamTexture.index);
  }
  services.geometry.Select(0, vertexBuffer);
  services.geometry.SetIndices(indexBuffer);
  // Without the patch matrix; each patch puts its own place in front.
  const Float4x4 viewProj = MatrixMultiply(device.GetView(), device.GetProjection());
  // The waves stay within a few units of the plane; the box test leaves
  // out the patches no part of which is in view.
  const float reach = 8 * std::max(Height, 0.f) * 16 + 2;
  auto drawPatches = [&]() {
    // 14 values of a and 14 of b: at most 196 patches.
    for (float a = -896; a <= 768; a += 128)
      for (float b = -896; b <= 768; b += 128) {
        const Float4x4 place = PatchMatrix(a, b, tx, tz);
        const float x0 = place.m[3][0], z0 = place.m[3][2], x1 = x0 + 132 * scale, z1 = z0 + 132 * scale;
        const Float3 corners[8] = {{x0, OffsetY - reach, z0}, {x1, OffsetY - reach, z0}, {x0, OffsetY - reach, z1},
                                   {x1, OffsetY - reach, z1}, {x0, OffsetY + reach, z0}, {x1, OffsetY + reach, z0},
                                   {x0, OffsetY + reach, z1}, {x1, OffsetY + reach, z1}};
        // On the shader path this runs once per pass, so patchesDrawn counts draws over every
        // pass.
        if (!device.IsBoxVisible(corners)) continue;
        ++patchesDrawn;
        if (shaderPath) {
          effects.SetMatrix(effect, "loc_matrix", place.Data());
          effects.SetMatrix(effect, "view_proj_matrix", MatrixMultiply(place, viewProj).Data());
          // The matrices change inside a pass, so they must be committed before each draw.
          effects.CommitChanges(effect);
        } else {
          device.SetWorld(place);
        }
        device.DrawIndexedPrimitive(kPrimTriangleList, 0, kWavePoints * kWavePoints, 0, 2048);
      }
  };
  if (shaderPath) {
    effects.Begin(effect, UseFog ? "OceanFogged" : "Ocean");
    while (effects.NextPass(effect)) {
      drawPatches();
      effects.EndPass(effect);
    }
    effects.End(effect);
  } else {
    drawPatches();
    // The last patch's world matrix would otherwise stay on the device.
    device.SetWorld(kIdentity4x4);
  }
  for (int stage = 0; stage < 4; ++stage) services.textures.Bind(stage, -1);
  return 0;
}

void Ocean::OnPlayStart() {
  // Snapshot at play start, with targets equal to the values so nothing fades yet; alphas are
  // saved apart because they are not faded.
  for (int i = 0; i < kOceanFades; ++i) saved[i] = targets[i] = Faded(i), rates[i] = 1;
  savedAlpha[0] = Water_color.a, savedAlpha[1] = Env_color.a;
}

void Ocean::OnPlayStop() {
  // Restores values and targets, so fades started during play never reach the edited scene.
  for (int i = 0; i < kOceanFades; ++i) Faded(i) = targets[i] = saved[i];
  Water_color.a = savedAlpha[0], Env_color.a = savedAlpha[1];
}

void Ocean::SetFade(int first, int count, const float* values, float seconds) {
  for (int i = 0; i < count; ++i) {
    // Callers keep first + count within 14.
    targets[first + i] = values[i];
    rates[first + i] = ApproachRate(values[i], Faded(first + i), seconds);
  }
}

void Ocean::HandleCommand(const char* command, int count, const CommandParams& params) {
  const int given = GivenParameterCount(params, count);
  float p[kCommandParamCount];
  // Every slot is parsed; each command reads only its own and first checks the count given.
  for (int i = 0; i < kCommandParamCount; ++i) p[i] = ParseFloatText(params.p[i]);
  if (EqualsNoCase(command, "setDir")) {
    // p0 to deltaX, p1 to deltaZ, over p2 seconds.
    if (given >= 3) SetFade(kDeltaX, 2, p, p[2]);
  } else if (EqualsNoCase(command, "setWave")) {
    // Height, scale and Chopy, over p3 seconds.
    if (given >= 4) SetFade(kHeight, 3, p, p[3]);
  } else if (EqualsNoCase(command, "setRefl")) {
    if (given < 3) return;
    const float powers[2] = {p[1], p[0]};  // refPow comes before penaPow in the fades
    SetFade(kRefPow, 2, powers, p[2]);
  } else if (EqualsNoCase(command, "setWtColor") || EqualsNoCase(command, "setEnvColor")) {
    if (given < 4) return;
    // Colours come as 0 to 255; 128 becomes 0.502.
    const float colour[3] = {p[0] / 255, p[1] / 255, p[2] / 255};
    SetFade(EqualsNoCase(command, "setWtColor") ? kWater : kEnv, 3, colour, p[3]);
  } else {
    // Commands this type does not know go to the base node.
    SceneNode::HandleCommand(command, count, params);
  }
}

void Ocean::Release() {
  // Unregistered first, so the node is not drawn after its surfaces are gone.
  UnregisterRender();
  reflection.Release();
  if (bump) bump->Release();
}
