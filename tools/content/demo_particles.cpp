// The demo's glows and particles as scene-file nodes, and the occluder meshes
// they need in the pack.
#include "demo_particles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "model/emd_markers.h"

namespace {

// Always six decimals, e.g. 0.85f prints as 0.850000, so every number in the scene text has one
// form.
std::string Number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%f", double(v));
  return buffer;
}

// Builds the XML text of scene nodes in one string: Open starts a node and its Properties, Value,
// Position, Rotation and Raw add to them, and Close ends the node; calls must stay in that order,
// since nothing checks the nesting.
class NodeText {
 public:
  void Open(const char* type, const std::string& name, const std::string& folder, bool active = true) {
    text_ += "      <Node>\n        <Name val=\"" + name + "\"></Name>\n        <TreePath val=\"" + folder +
             "\"></TreePath>\n        <Type val=\"" + type + "\">\n</Type>\n        <Properties>\n";
    // Every node opens with these two flags, before its own values.
    Value("ActiveOnStartUp", active ? "1" : "0");
    Value("ShowOnStartUp", "1");
  }
  // Two spaces per level: the default 5 gives ten, the depth of a Properties child, and 6 is used
  // inside a BillBoard.
  void Value(const std::string& element, const std::string& value, int level = 5) {
    text_ += std::string(size_t(level) * 2, ' ') + "<" + element + " val=\"" + value + "\"></" + element + ">\n";
  }
  void Value(const std::string& element, float value, int level = 5) { Value(element, Number(value), level); }
  void Position(const Float3& p) {
    Value("x", p.x);
    Value("y", p.y);
    Value("z", p.z);
  }
  // The m11..m33 rows of a rotation whose +Y axis is up.
  void Rotation(const Float3& up) {
    const Float3 y = Normalized(up);
    // x is perpendicular to up and to +Z, and z completes the frame; for up (0,1,0) this gives x
    // (1,0,0) and z (0,0,1), the identity.
    const Float3 x = Normalized(Cross(y, {0, 0, 1}), {1, 0, 0});
    const Float3 z = Cross(x, y);
    const Float3 rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
      const float v[3] = {rows[r].x, rows[r].y, rows[r].z};
      for (int c = 0; c < 3; ++c)
        text_ += "          <m" + std::to_string(r + 1) + std::to_string(c + 1) + " val=\"" + Number(v[c]) +
                 "\">\n</m" + std::to_string(r + 1) + std::to_string(c + 1) + ">\n";
    }
  }
  void Raw(const std::string& text) { text_ += text; }
  // modifiers goes after Properties but inside the Node, which is how the lamp carries its glow.
  void Close(const std::string& modifiers = "") { text_ += "        </Properties>\n" + modifiers + "      </Node>\n"; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

// Returns the sun, lamp, spray and glint nodes, concatenated in that order.
std::string DemoGlowNodes(const Float3& lighthouseBase, const Float3& sunDirection, const Float3& sprayAt) {
  NodeText t;
  // The sun where the sky paints it, warm, with its ghosts.
  t.Open("Sun", "SunFlare", "Lights");
  t.Position({0, 100, 0});
  t.Value("sun_color_R", 1.0f);
  t.Value("sun_color_G", 0.85f);
  t.Value("sun_color_B", 0.6f);
  t.Value("sun_color_A", 1.0f);
  t.Value("sun_pow", 0.8f);
  t.Value("Sun_SizeMin", 0.25f);
  t.Value("Sun_SizeMax", 0.45f);
  t.Rotation(sunDirection);
  t.Value("R", 0.2f);
  t.Value("G", 0.2f);
  t.Value("B", 0.2f);
  t.Close();

  // The lighthouse lamp: a point light that stays inactive (it would cost
  // every model a lighting pass), carrying the occlusion-dimmed glow.
  const std::string glow =
      "        <GFX>\n          <Type val=\"PtL Flare\">\n</Type>\n          <Properties>\n"
      "          <TexName val=\"particle.png\">\n</TexName>\n"
      "          <Size val=\"" + Number(5.0f) + "\"></Size>\n          </Properties>\n        </GFX>\n";
  t.Open("PointLight", "LighthouseLamp", "Lights", false);
  t.Position({lighthouseBase.x, lighthouseBase.y + 16.4f, lighthouseBase.z});
  t.Value("color_R", 1.0f);
  t.Value("color_G", 0.9f);
  t.Value("color_B", 0.6f);
  t.Value("color_A", 1.0f);
  t.Value("radius", 20.0f);
  t.Value("power", 1.0f);
  t.Value("Fickering", "0");
  t.Value("Flick_time", 0.5f);
  t.Value("Flick_delta", 0.5f);
  t.Close(glow);

  // Spray thrown up where the waves meet the tide rock.
  t.Open("ParticaleBoxEmmiter", "Spray", "Scenery");
  t.Position(sprayAt);
  t.Value("sx", 3.0f);
  t.Value("sy", 0.3f);
  t.Value("sz", 3.0f);
  t.Value("TexName_filname", "particle.png");
  t.Value("TexName_path", "Data/Textures/");
  t.Value("Color_R", 0.85f);
  t.Value("Color_G", 0.92f);
  t.Value("Color_B", 1.0f);
  t.Value("Color_A", 1.0f);
  t.Value("Power", 0.7f);
  t.Value("UseAlpha", "0");
  t.Value("UseFog", "0");
  t.Value("fog_distance", 50.0f);
  t.Value("fog_begin", 25.0f);
  t.Value("Gravity", 1.4f);
  t.Value("TimeToSpawn", 0.1f);
  // An integer, written through to_string so that it has no decimals.
  t.Value("NumPerSpawn", std::to_string(kDemoSprayPerBatch));
  t.Value("SpawnMinConus", 0.0f);
  t.Value("SpawnMaxConus", 35.0f);
  t.Value("WhenBlend", 0.8f);
  t.Value("InitSize", 0.4f);
  t.Value("FinalSize", 1.1f);
  t.Value("MinSpeed", 1.8f);
  t.Value("MaxSpeed", 3.0f);
  t.Value("MinTimeLife", 0.9f);
  t.Value("MaxTimeLife", 1.5f);
  t.Value("MinRotSpeed", -1.0f);
  t.Value("MaxRotSpeed", 1.0f);
  // With up (0,1,0) the rotation is the identity, so the emitter stays upright.
  t.Rotation({0, 1, 0});
  t.Close();

  // Glints of the sun on the sea toward it, flickering each at its own pace.
  t.Open("BillBoards", "Glints", "Scenery");
  t.Position({0, 0.15f, 0});
  t.Value("UseFog", "0");
  t.Value("fog_distance", 50.0f);
  t.Value("fog_begin", 25.0f);
  t.Value("Enable", "1");
  t.Value("Async", "1");
  t.Value("Start_pow", 0.0f);
  t.Value("Flick_time", 0.35f);
  t.Value("Flick_from", 0.0f);
  t.Value("Delay_in_from", 0.1f);
  t.Value("Flick_to", 1.0f);
  t.Value("Delay_in_to", 0.6f);
  t.Value("bLockYAxis", "0");
  t.Value("bUseAlpha", "0");
  t.Value("TexName", "particle.png");
  t.Value("init_overall_power", 0.9f);
  // The sun's direction flattened onto the sea; side is that direction turned a quarter turn in
  // the XZ plane.
  const Float3 toSun = Normalized({sunDirection.x, 0, sunDirection.z});
  const Float3 side{-toSun.z, 0, toSun.x};
  for (int i = 0; i < kDemoGlintCount; ++i) {
    // Out at sea on the sun's side, spread across the view toward it.
    const float along = 62.0f + 7.0f * float(i % 3);
    const float across = -30.0f + 60.0f * float(i) / float(kDemoGlintCount > 1 ? kDemoGlintCount - 1 : 1);
    t.Raw("          <BillBoard>\n");
    // Level 6 indents the values one step deeper, inside BillBoard.
    t.Value("x", toSun.x * along + side.x * across, 6);
    t.Value("y", 0.0f, 6);
    t.Value("z", toSun.z * along + side.z * across, 6);
    t.Value("size", 1.0f + 0.3f * float(i % 3), 6);
    t.Value("power", 0.8f, 6);
    t.Raw("          </BillBoard>\n");
  }
  t.Close();
  return t.Text();
}

bool WriteGlowOccluders(const std::string& contentFolder, std::string& error) {
  // The occluders go in the editor meshes folder of the content tree.
  const std::string folder = contentFolder + "/Data/Editor/Meshes/";
  std::error_code code;
  // The error_code overload reports failure instead of throwing; a folder that already exists is
  // not an error.
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = folder + ": " + code.message();
    return false;
  }
  for (const char* name : {"Sphere.EMD", "arrow.EMD"}) {
    EmdFile file;
    // The sphere and arrow markers are built and written in turn, stopping at the first one that
    // fails.
    if (!MakeEmdMarker(name, file) || !WriteEmdFile(file, (folder + name).c_str(), error)) return false;
  }
  return true;
}
