// The "FlatOcean" node type: descriptor, properties, the plane mesh, the
// bump map's animation and the drawing with the "FlatOcean" effect.
#include "nodes/water/flat_ocean.h"

#include <cmath>
#include <vector>

#include "base/fixed_text.h"
#include "render/geometry_buffers.h"
#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Each entry ties a panel name, its kind and its group to one FlatOcean member; the property set
// below is built from this table, so adding an entry here is enough to show and save a new member.
constexpr FieldTable kFlatOceanFields{
    Field{kPropertyFile, "Cubemap", "Properties", &FlatOcean::Cubemap},
    Field{kPropertyColour, "Water_color", "Properties", &FlatOcean::Water_color},
    Field{kPropertyFlag, "Transparency", "Properties", &FlatOcean::Transparency},
    Field{kPropertyFloat, "Power", "Properties", &FlatOcean::Power},
    Field{kPropertyFloat, "freshnelK", "Properties", &FlatOcean::freshnelK},
    Field{kPropertyFloat, "bump_scale", "Properties", &FlatOcean::bump_scale},
    Field{kPropertyFloat, "bump_speed", "Properties", &FlatOcean::bump_speed},
    Field{kPropertyFloat, "Falloff", "Properties", &FlatOcean::Falloff},
    Field{kPropertyInt, "Octaves", "Properties", &FlatOcean::Octaves},
};

// A function-local static, so every FlatOcean node shares one property set, built on the first
// call.
PropertySet& Properties() {
  static FieldPropertySet<FlatOcean, kFlatOceanFields> properties;
  return properties;
}

// Degrees to radians, used only to build the fixed sun direction in Render.
constexpr float kDegrees = 0.017453292f;

}  // namespace

// The descriptor is built once on first use; canCopy false matches kCloneable, and with no
// position, scale or rotation the editor gives the node no transform.
const NodeTypeInfo& FlatOcean::Type() {
  static const NodeType<FlatOcean> type({.typeName = "FlatOcean",
                                     .className = "GeomObj",
                                     .panelGroup = "Enviroment",
                                     .buttonCaption = "FlatOcean",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "FlatOcean_GUI.txt",
                                     .dialogName = "IDD_FlatOcean",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

// The origin moves only in whole steps of 512, and trunc rounds toward zero, so the step holding
// zero spans -512 to 512. Example: cameraX 1300 gives trunc(2.54) = 2, so 1024 - 3584 = -2560, and
// the 7680-unit mesh reaches 5120; cameraX -1300 gives -1024 - 3584 = -4608.
void FlatOcean::PlaneOrigin(float cameraX, float cameraZ, float& x, float& z) {
  x = std::trunc(cameraX / 512) * 512 - 3584;
  z = std::trunc(cameraZ / 512) * 512 - 3584;
}

void FlatOcean::Init() {
  // The sort key and the render registration use the same order, 11.
  sortKey = 11;
  gizmoShown = false;
  RegisterRender(11);
  // Default cubemap name; LoadResources loads whatever Cubemap holds at that time.
  CopyText(Cubemap.file, "cubemap.dds");
  CopyText(Cubemap.folder, "Data/Textures/");
  SceneServices& services = Services();
  // Fixed at Init: every later choice between the effect and the foam-only draw reads this flag.
  shaderPath = services.device.SupportsVertexShader(2, 0);
  reflection.Create(services);

  GeometryBuffers& geometry = services.geometry;
  // A 5 x 5 grid at 1920 units (7680 across) at y = 0 with the normal straight up. UVs repeat
  // every vertex by tile: 3.375 on the shader path, 18.5625 without.
  geometry.CreateVertexBuffer(vertexBuffer, FormatLit, 25);
  // A failed lock leaves the buffer unfilled rather than writing through null.
  if (auto* out = static_cast<LitVertex*>(geometry.Lock(vertexBuffer))) {
    const float tile = shaderPath ? 75 * 0.045f : 412.5f * 0.045f;
    const uint32_t colour = shaderPath ? 0xFFFFFFFFu : 0xFFAAAAFFu;
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i)
        out[j * 5 + i] = {float(i) * 1920, 0, float(j) * 1920, 0, 1, 0, colour, float(i) * tile, float(j) * tile};
    geometry.Unlock(vertexBuffer);
  }
  // 96 indices: 16 cells, two triangles each, three indices per triangle.
  geometry.CreateIndexBuffer(indexBuffer, 96);
  if (auto* out = static_cast<uint16_t*>(geometry.LockIndices(indexBuffer))) {
    int n = 0;
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) {
        // b is the cell's first corner in the row-major 5-wide grid; b + 1 is its right neighbour,
        // b + 5 the one below, b + 6 the diagonal. Example: row 1, column 2 gives b = 7, so
        // triangles 7, 8, 13 and 7, 13, 12.
        uint16_t b = uint16_t(5 * row + column);
        for (uint16_t index : {b, uint16_t(b + 1), uint16_t(b + 6), b, uint16_t(b + 6), uint16_t(b + 5)})
          out[n++] = index;
      }
    geometry.UnlockIndices(indexBuffer);
  }
  // Loaded on both paths, but only the path without shaders binds it.
  foam = services.textures.Load("Water.ifl", "Data/Textures/Water2/", true);
  if (shaderPath) {
    fresnel = services.textures.Load("fresnel_water_linear.bmp", "Data/Textures/", true);
    // The generator exists only on the shader path; Update and Render test bump before using it.
    bump = std::make_unique<WaterBumpGenerator>();
    bump->Create(services);
  }
}

void FlatOcean::LoadResources() {
  // Called again after a property change, so a new Cubemap file takes effect without Init.
  if (shaderPath) cube = Services().textures.Load(Cubemap.file, Cubemap.folder, true);
}

void FlatOcean::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  // Without shaders there is no generator and nothing to animate.
  if (!bump) return;
  // The properties are copied in every frame, so edits show on the next Update.
  bump->falloff = Falloff;
  bump->step = bump_speed;
  bump->octaves = Octaves;
  bump->Step(seconds);
  bump->Regenerate(Services());
}

int FlatOcean::Render(int, int) {
  SceneServices& services = Services();
  RenderDevice& device = services.device;
  Float3 eye, at, up;
  // Only the eye is used: the plane follows it, and the effect gets it as the view position.
  device.GetCamera(eye, at, up);
  float ox = 0, oz = 0;
  PlaneOrigin(eye.x, eye.z, ox, oz);
  const Float4x4 place = MatrixTranslation(ox, 0, oz);
  services.geometry.Select(0, vertexBuffer);
  services.geometry.SetIndices(indexBuffer);

  // Foam-only path: the world matrix is set just for this draw and reset to identity so later
  // nodes are not moved by the plane's offset.
  if (!shaderPath) {
    services.textures.Bind(0, foam.index);
    device.SetWorld(place);
    device.DrawIndexedPrimitive(kPrimTriangleList, 0, 25, 0, 32);
    device.SetWorld(kIdentity4x4);
    services.textures.Bind(0, -1);
    return 0;
  }
  EffectCache& effects = services.effects;
  EffectRef effect = effects.Find("FlatOcean");
  // With no "FlatOcean" effect loaded nothing is drawn.
  if (effect.index < 0) return 0;
  if (Scene* scene = GetScene()) {
    // The water colour packed as 0x00RRGGBB with a zero alpha byte; Water_color.r 0.07 gives
    // lround(17.85) = 18 in bits 16 to 23.
    const uint32_t clear = (uint32_t(std::lround(Water_color.r * 255)) << 16) |
                           (uint32_t(std::lround(Water_color.g * 255)) << 8) | uint32_t(std::lround(Water_color.b * 255));
    // Mirrored at y = 0 and clipped a little below it at -0.1.
    reflection.Draw(*scene, 0.f, -0.1f, clear);
    // The reflection pass draws other nodes, which select their own buffers, so the plane's
    // buffers are selected again.
    services.geometry.Select(0, vertexBuffer);
    services.geometry.SetIndices(indexBuffer);
  }

  const float viewPosition[4] = {eye.x, eye.y, eye.z, 1};
  // A unit vector 5 degrees above the horizon, turned 20 degrees from +z toward +x; its y is sin 5
  // and its horizontal part has length cos 5.
  const float sun[4] = {std::cos(5 * kDegrees) * std::sin(20 * kDegrees), std::sin(5 * kDegrees),
                        std::cos(5 * kDegrees) * std::cos(20 * kDegrees), 0};
  const float colour[4] = {Water_color.r, Water_color.g, Water_color.b, 1};
  effects.SetVector(effect, "view_position", viewPosition);
  effects.SetVector(effect, "sun_vec", sun);
  effects.SetVector(effect, "waterColor", colour);
  effects.SetFloat(effect, "power", Power);
  effects.SetFloat(effect, "freshnelK", freshnelK);
  effects.SetFloat(effect, "bump_scale", bump_scale);
  effects.SetMatrix(effect, "loc_matrix", place.Data());
  // Row vectors, so place comes first: world, then view, then projection.
  const Float4x4 viewProj = MatrixMultiply(place, MatrixMultiply(device.GetView(), device.GetProjection()));
  effects.SetMatrix(effect, "view_proj_matrix", viewProj.Data());
  // Stage 0 is the bump normal map, stage 1 the cube, stage 2 the reflection; the loop at the end
  // clears all three.
  services.textures.Bind(0, bump ? bump->NormalMap() : -1);
  services.textures.Bind(1, cube.index);
  services.textures.Bind(2, reflection.Target());
  // Under a sky box the reflection pass mirrors the sky, so the mirror is
  // whole and the cube need not be read.
  const std::vector<SceneNode*>* skies = GetScene() != nullptr ? GetScene()->Index().Find("SkyBox") : nullptr;
  const bool underSky = skies != nullptr && !skies->empty();
  // Four techniques: the sky box and Transparency each pick one of two.
  effects.Begin(effect, underSky ? (Transparency ? "FlatOceanSkyBlend" : "FlatOceanSky")
                                 : (Transparency ? "FlatOceanBlend" : "FlatOcean"));
  // Each pass draws the 25 vertices as 32 triangles.
  while (effects.NextPass(effect)) {
    device.DrawIndexedPrimitive(kPrimTriangleList, 0, 25, 0, 32);
    effects.EndPass(effect);
  }
  effects.End(effect);
  for (int stage = 0; stage < 3; ++stage) services.textures.Bind(stage, -1);
  return 0;
}

void FlatOcean::Release() {
  // Unregistered first, so the node is not drawn after its surfaces are gone.
  UnregisterRender();
  reflection.Release();
  if (bump) bump->Release();
}
