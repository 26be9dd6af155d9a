#include "make_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "base/vector_math.h"
#include "demo_particles.h"
#include "demo_screen.h"
#include "demo_sound.h"
#include "demo_terrain.h"
#include "demo_water.h"
#include "model/emd_data.h"
#include "platform/file_io.h"

namespace {

constexpr float kPi = 3.14159265f;
// Toward the sun; the same direction the sky texture's sun glow was painted in.
constexpr Float3 kSunDirection = {0.55f, 0.32f, 0.77f};
// The rock that sinks and rises with the tide (it fades out and in).
constexpr const char* kTideRock = "Rock3";

struct Box {
  Float3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  float Height() const { return max.y - min.y; }
};

struct Mesh {
  Box box;
  std::vector<Float3> triangles;  // three corners each
};

bool ReadMesh(const std::string& path, Mesh& mesh, std::string& error) {
  EmdFile file;
  if (!ReadEmdFile(path.c_str(), file, error)) {
    error = path + ": " + error;
    return false;
  }
  for (const EmdObject& object : file.objects) {
    for (const EmdVertex& v : object.vertices) {
      mesh.box.min = {std::min(mesh.box.min.x, v.position.x), std::min(mesh.box.min.y, v.position.y),
                      std::min(mesh.box.min.z, v.position.z)};
      mesh.box.max = {std::max(mesh.box.max.x, v.position.x), std::max(mesh.box.max.y, v.position.y),
                      std::max(mesh.box.max.z, v.position.z)};
    }
    for (const EmdFaceGroup& group : object.faceGroups)
      for (int32_t index : group.vertexIndices) mesh.triangles.push_back(object.vertices[size_t(index)].position);
  }
  return true;
}

// The island's surface height under (x, z): the highest triangle there, or
// -10 off the island.
float GroundHeight(const Mesh& island, float x, float z) {
  float best = -10.f;
  for (size_t t = 0; t + 2 < island.triangles.size(); t += 3) {
    const Float3 &a = island.triangles[t], &b = island.triangles[t + 1], &c = island.triangles[t + 2];
    float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::abs(d) < 1e-9f) continue;
    float wa = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    float wb = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    float wc = 1 - wa - wb;
    if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
    best = std::max(best, wa * a.y + wb * b.y + wc * c.y);
  }
  return best;
}

// A rotation whose third row is `forward` (the direction node types take
// from their rotation), turned about it so that the second row points up.
struct Basis {
  Float3 x, y, z;
};
Basis LookBasis(Float3 forward) {
  Float3 z = Normalized(forward);
  Float3 x = Normalized(Cross({0, 1, 0}, z));
  return {x, Cross(z, x), z};
}

// [SECTION] XML of the scene file, in the element syntax the loader reads.

class SceneText {
 public:
  void Open(const char* type, const std::string& name, const std::string& folder) {
    text_ += "      <Node>\n        <Name val=\"" + name + "\"></Name>\n        <TreePath val=\"" + folder +
             "\"></TreePath>\n        <Type val=\"" + type + "\">\n</Type>\n        <Properties>\n";
  }
  void Close(const std::string& modifiers = "") { text_ += "        </Properties>\n" + modifiers + "      </Node>\n"; }
  void Value(const std::string& element, const std::string& value, int level = 5) {
    text_ += std::string(size_t(level) * 2, ' ') + "<" + element + " val=\"" + value + "\"></" + element + ">\n";
  }
  void Value(const std::string& element, float value, int level = 5) { Value(element, Number(value), level); }
  void Raw(const std::string& text) { text_ += text; }
  void Position(const Float3& p) {
    Value("x", p.x);
    Value("y", p.y);
    Value("z", p.z);
  }
  void Scale(float s) {
    Value("sx", s);
    Value("sy", s);
    Value("sz", s);
  }
  void Rotation(const Basis& b) {  // "Mat_Rotate": the node types that keep a rotation
    const float rows[4][3] = {{b.x.x, b.x.y, b.x.z}, {b.y.x, b.y.y, b.y.z}, {b.z.x, b.z.y, b.z.z}, {0, 0, 0}};
    text_ += "          <Mat_Rotate>\n";
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) Value("m" + std::to_string(r + 1) + std::to_string(c + 1), rows[r][c], 6);
    text_ += "          </Mat_Rotate>\n";
  }
  std::string& Text() { return text_; }
  static std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%f", double(v));
    return buffer;
  }

 private:
  std::string text_;
};

struct Placement {
  const char* name;
  const char* file;
  float x, z;
  float height;    // the model's height in world units
  float yaw;       // degrees about the vertical axis
  float sink = 0;  // how far it stands in the ground
};

class DemoScene {
 public:
  DemoScene(const std::map<std::string, Mesh>& meshes) : meshes_(meshes) {}

  // The ground's height under (x, z); the island mesh's until the scene sets its terrain's.
  std::function<float(float, float)> ground;

  // A model with its box standing on the ground at (x, z).
  void Model(const Placement& p, const char* technique = "Phong", const std::string& folder = "Scenery",
             const std::string& extra = "", const std::string& modifiers = "") {
    float ground = this->ground ? this->ground(p.x, p.z) : GroundHeight(meshes_.at("island.EMD"), p.x, p.z);
    if (ground < 1.f) std::fprintf(stderr, "ketra3d-content-scene: note: %s stands at height %.2f\n", p.name, double(ground));
    ModelAt(p.name, p.file, {p.x, ground - p.sink + p.height / 2, p.z}, p.height, p.yaw, technique, folder, extra,
            modifiers);
  }

  // A model whose box centre is at `centre`, `height` units tall.
  void ModelAt(const std::string& name, const char* file, const Float3& centre, float height, float yaw,
               const char* technique, const std::string& folder, const std::string& extra = "",
               const std::string& modifiers = "") {
    float c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    text_.Open("Model", name, folder);
    text_.Value("ActiveOnStartUp", "1");
    text_.Value("ShowOnStartUp", "1");
    text_.Position(centre);
    text_.Scale(height);
    const float m[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) text_.Value("m" + std::to_string(r + 1) + std::to_string(k + 1), m[r][k]);
    text_.Value("FileName", file);
    text_.Value("Path", "Data/Meshes/");
    text_.Raw(extra);
    text_.Raw("          <material>\n");
    text_.Value("drawLevel", "0", 6);
    text_.Value("AlphaRef", "0.1", 6);
    text_.Value("Techique", technique, 6);
    if (std::string(technique) == "Phong" || std::string(technique) == "PhongSolid") {
      // Grass, bark and rock hardly shine; painted stone a little. The
      // template's parameters are read by position: Color, ambient_pow,
      // specular_pow, specular_k.
      float shine = std::string(file) == "lighthouse.EMD" ? 0.25f : 0.05f;
      auto param = [&](const char* name, const char* type, const std::string& values) {
        text_.Raw(std::string("              <param>\n                <Name val=\"") + name +
                  "\"></Name>\n                <Type val=\"" + type + "\"></Type>\n" + values +
                  "              </param>\n");
      };
      auto value = [](const char* element, float v) {
        return std::string("                <") + element + " val=\"" + SceneText::Number(v) + "\"></" + element +
               ">\n";
      };
      text_.Raw("            <Material>\n              <num_params val=\"4\"></num_params>\n");
      param("Color", "color", value("R", 1) + value("G", 1) + value("B", 1) + value("A", 1));
      param("ambient_pow", "float", value("float", 0.15f));
      param("specular_pow", "float", value("float", shine));
      param("specular_k", "float", value("float", 24));
      text_.Raw("            </Material>\n");
    }
    text_.Raw("          </material>\n");
    text_.Close(modifiers);
  }

  SceneText& Text() { return text_; }
  const Mesh& MeshOf(const char* file) const { return meshes_.at(file); }

 private:
  const std::map<std::string, Mesh>& meshes_;
  SceneText text_;
};

// One path point of a camera track or a track (its two following controls
// are placed by the path itself: autoGenTangent).
struct PathPoint {
  Float3 position;
  float speed = 1;
  float freeze = 0;
  bool useTarget = false;
  Float3 target{};
  float rotSpeed = 0.3f;
};

std::string PathXml(const std::vector<PathPoint>& points, bool looped) {
  SceneText t;
  t.Value("offset_x", "0.000000");
  t.Value("offset_y", "0.000000");
  t.Value("offset_z", "0.000000");
  t.Value("Loped", looped ? "1" : "0");
  auto handle = [&](const PathPoint& p) {
    t.Raw("          <Point>\n");
    t.Value("x", p.position.x, 6);
    t.Value("y", p.position.y, 6);
    t.Value("z", p.position.z, 6);
    t.Value("qx", "0", 6);
    t.Value("qy", "0", 6);
    t.Value("qz", "0", 6);
    t.Value("qw", "1", 6);
    t.Value("UseTPoint", p.useTarget ? "1" : "0", 6);
    if (p.useTarget) {
      t.Value("tx", p.target.x, 6);
      t.Value("ty", p.target.y, 6);
      t.Value("tz", p.target.z, 6);
    }
    t.Value("Speed", p.speed, 6);
    t.Value("FreezeTime", p.freeze, 6);
    t.Value("RotSpeed", p.rotSpeed, 6);
    t.Value("autoGenTangent", "1", 6);
    t.Value("useRotation", "0", 6);
    t.Raw("          </Point>\n");
  };
  // Point k, then the two controls of segment k (placeholders at the point
  // until the tangents are computed); a looped path closes on point 0.
  for (size_t k = 0; k < points.size(); ++k) {
    handle(points[k]);
    bool last = k + 1 == points.size();
    if (!last || looped) {
      handle(points[k]);
      handle(last ? points[0] : points[k + 1]);
    }
  }
  if (looped) handle(points[0]);
  return t.Text();
}

void CameraTrack(SceneText& t, const std::string& name, float fov, const std::vector<PathPoint>& points) {
  t.Open("CameraTrack", name, "Cameras");
  t.Value("ActiveOnStartUp", "1");
  t.Value("ShowOnStartUp", "1");
  t.Value("FOV", fov);
  t.Value("cStartTriger", "");
  t.Value("cEndTriger", "");
  t.Raw(PathXml(points, false));
  t.Close();
}

void StaticCamera(SceneText& t, const std::string& name, const Float3& eye, const Float3& at, float seconds,
                  float fov, float drift) {
  t.Open("StaticCamera", name, "Cameras");
  t.Value("ActiveOnStartUp", "1");
  t.Value("ShowOnStartUp", "1");
  t.Position(eye);
  t.Rotation(LookBasis({at.x - eye.x, at.y - eye.y, at.z - eye.z}));
  t.Value("time", seconds);
  t.Value("FOV", fov);
  t.Value("Animate", drift > 0 ? "1" : "0");
  t.Value("AnimSpeed", "0.4");
  t.Value("AnimRange", drift);
  t.Value("Str_Triger", "");
  t.Value("End_Triger", "");
  t.Close();
}

// A DualTriger sending command 1 then, after delay 2, command 2 to one
// target, over and over.
void Alternate(SceneText& t, const std::string& name, const std::string& target, const std::string& command1,
               const std::string& p1a, float delay1, const std::string& command2, const std::string& p1b,
               float delay2) {
  t.Open("DualTriger", name, "Timers");
  t.Value("ActiveOnStartUp", "1");
  t.Value("ShowOnStartUp", "1");
  t.Value("cmd1_name", command1);
  t.Value("cmd1_p1", p1a);
  t.Value("cmd2_name", command2);
  t.Value("cmd2_p1", p1b);
  t.Value("delay1", delay1);
  t.Value("delay2", delay2);
  t.Value("CycleWork", "1");
  t.Raw("          <command>\n");
  t.Value("Node", target, 6);
  t.Raw("          </command>\n");
  t.Value("SendBothCmd", "0");
  t.Close();
}

}  // namespace

bool WriteDemoScene(const std::string& contentFolder, std::string& error) {
  std::map<std::string, Mesh> meshes;
  for (const char* file : {"island.EMD", "rock1.EMD", "rock2.EMD", "rock3.EMD", "tree_broad.EMD", "tree_pine.EMD",
                           "lighthouse.EMD", "skydome.EMD", "creature.EMD"})
    if (!ReadMesh(contentFolder + "/Data/Meshes/" + file, meshes[file], error)) return false;

  DemoScene scene(meshes);
  SceneText& t = scene.Text();
  const Mesh& island = meshes.at("island.EMD");
  // The island is a Terrain with the mesh's heights; everything stands on it by its HeightAt.
  DemoTerrain terrain([&island](float x, float z) { return GroundHeight(island, x, z); });
  scene.ground = [&terrain](float x, float z) { return terrain.HeightAt(x, z); };
  const Float3 lighthouse = {34.f, terrain.HeightAt(34.f, 22.f), 22.f};

  // The island as built, then everything on it. Surfaces only ever seen
  // from the front take PhongSolid, which culls the faces turned away (the
  // far sides of the hills alone cost a software renderer a tenth of a
  // frame); the pines' open cones, the bird's wings and the rock that fades
  // (whose far side shows through) keep the double-sided Phong.
  terrain.AddEarth(lighthouse.x, lighthouse.z, 14.f, 20.f);
  terrain.AddEarth(-14.f, 16.f, 9.f, 60.f);
  t.Raw(terrain.NodeXml());
  scene.Model({"Lighthouse", "lighthouse.EMD", lighthouse.x, lighthouse.z, 16.f, 0, 0.3f}, "PhongSolid");
  const Placement trees[] = {
      {"Pine1", "tree_pine.EMD", -16, 12, 9.f, 0, 0.2f},   {"Pine2", "tree_pine.EMD", -22, 18, 7.5f, 40, 0.2f},
      {"Pine3", "tree_pine.EMD", -10, 22, 8.f, 80, 0.2f},  {"Pine4", "tree_pine.EMD", -26, 6, 6.5f, 120, 0.2f},
      {"Pine5", "tree_pine.EMD", -4, 30, 7.f, 200, 0.2f},  {"Oak1", "tree_broad.EMD", 10, -12, 8.f, 30, 0.2f},
      {"Oak2", "tree_broad.EMD", 18, -4, 6.5f, 150, 0.2f}, {"Oak3", "tree_broad.EMD", 4, -22, 7.f, 260, 0.2f},
  };
  for (const Placement& p : trees) scene.Model(p, std::string(p.file) == "tree_pine.EMD" ? "Phong" : "PhongSolid");
  const Placement rocks[] = {
      {"Rock1", "rock1.EMD", -42, -30, 3.f, 10, 0.6f}, {"Rock2", "rock2.EMD", -36, -38, 2.2f, 70, 0.5f},
      {"Rock3", "rock3.EMD", 46, 10, 2.5f, 0, 0.4f},   {"Rock4", "rock1.EMD", 20, 42, 2.f, 200, 0.4f},
      {"Rock5", "rock2.EMD", -50, 20, 2.6f, 300, 0.6f},
  };
  for (const Placement& p : rocks)
    scene.Model(p, std::string(p.name) == kTideRock ? "Phong" : "PhongSolid", "Scenery/Rocks");

  // The bird circles the lighthouse on a track; its graph switches between
  // gliding and flapping when the timers below send it "Link" commands.
  std::vector<PathPoint> circle;
  for (int i = 0; i < 6; ++i) {
    float a = float(i) / 6 * 2 * kPi;
    circle.push_back({{lighthouse.x + 14 * std::cos(a), lighthouse.y + 22 + 2 * std::sin(3 * a), lighthouse.z + 14 * std::sin(a)}, 0.5f});
  }
  t.Open("Track", "BirdPath", "Creatures");
  t.Value("ActiveOnStartUp", "1");
  t.Value("ShowOnStartUp", "1");
  t.Raw(PathXml(circle, true));
  t.Close();
  std::string trackGfx =
      "        <GFX>\n          <Type val=\"Track\">\n</Type>\n          <Properties>\n"
      "            <TrackName val=\"BirdPath\">\n</TrackName>\n            <TrigerName val=\"\">\n</TrigerName>\n"
      "            <Rotate val=\"0.000000\"></Rotate>\n          </Properties>\n        </GFX>\n";
  scene.ModelAt("Bird", "creature.EMD", circle[0].position, 1.2f, 0, "Phong", "Creatures",
                "          <AnimGraphName val=\"creature.eap\"></AnimGraphName>\n"
                "          <AnimGraphPath val=\"Data/Anim/\"></AnimGraphPath>\n",
                trackGfx);
  // The flap clip's event activates this node on every down-stroke.
  t.Open("Triger", "bird_flap", "Creatures");
  t.Value("ActiveOnStartUp", "0");
  t.Value("ShowOnStartUp", "1");
  t.Value("TimeToSend", "0.000000");
  t.Value("IsRND", "0");
  t.Close();

  t.Raw(DemoSoundNodes("Bird"));  // music, surf and the bird's call

  // Lights: the sun (shining away from where the sky paints it) and a cool
  // ambient. No point light: each adds a pass over every model, which a
  // software renderer cannot afford at full frame rate.
  t.Open("AmbientLight", "Ambient", "Lights");
  t.Value("ActiveOnStartUp", "1");
  t.Value("ShowOnStartUp", "1");
  t.Value("color_R", "0.32");
  t.Value("color_G", "0.36");
  t.Value("color_B", "0.44");
  t.Value("color_A", "1");
  t.Close();
  t.Open("DirectionLight", "Sun", "Lights");
  t.Value("ActiveOnStartUp", "1");
  t.Value("ShowOnStartUp", "1");
  t.Position({60, 60, 80});
  t.Rotation(LookBasis(kSunDirection));
  t.Value("color_R", "1");
  t.Value("color_G", "0.93");
  t.Value("color_B", "0.8");
  t.Value("power", "1.1");
  t.Close();

  // Timers: the bird's flight changes, and a rock sinks and rises with the tide.
  Alternate(t, "BirdMoods", "Bird", "Link", "flap", 5.f, "Link", "glide", 3.5f);
  Alternate(t, "Tide", kTideRock, "vanish", "2", 9.f, "appear", "2", 6.f);

  // Cameras: three flights and two still views, played in shuffled order.
  // Over the hill; the last stretch passes the lighthouse at some 30 units,
  // turning to keep it in view.
  const Float3 tower = {lighthouse.x, lighthouse.y + 8, lighthouse.z};
  CameraTrack(t, "Flyover", 70.f,
              {{{-62, 26, -30}, 0.9f}, {{-24, 22, -6}, 0.9f}, {{0, 21, 4}, 0.8f, 0, true, tower},
               {{30, 24, -10}, 0.8f}});
  CameraTrack(t, "Shore", 65.f,
              {{{-56, 4, -40}, 0.7f, 0, true, lighthouse}, {{-20, 3.5f, -56}, 0.7f, 0, true, lighthouse},
               {{22, 4.5f, -50}, 0.7f, 0, true, lighthouse}, {{52, 6, -22}, 0.7f, 0, true, lighthouse}});
  // Round the lighthouse from the sea side, never closer than 20 units.
  CameraTrack(t, "Lighthouse", 60.f,
              {{{62, 12, 48}, 0.6f, 0, true, tower},
               {{58, 15, 14}, 0.6f, 1.5f, true, tower},
               {{42, 18, -6}, 0.6f, 0, true, tower}});
  StaticCamera(t, "HillView", {-44, 16, -46}, {lighthouse.x, lighthouse.y + 8, lighthouse.z}, 7.f, 60.f, 3.f);
  StaticCamera(t, "BirdWatch", {lighthouse.x - 24, lighthouse.y + 6, lighthouse.z - 22},
               {lighthouse.x, lighthouse.y + 20, lighthouse.z}, 6.f, 70.f, 1.f);

  t.Raw(DemoScreenNodes());
  // The sky box and the sea, mirroring the scenery (demo_water.cpp).
  std::string objects = WithSkyAndSea(t.Text());
  objects += DemoGlowNodes(lighthouse, kSunDirection, {46.f, 0.3f, 10.f});
  if (!WriteGlowOccluders(contentFolder, error)) return false;
  SceneText controllers;
  controllers.Open("SaverController", "Director", "");
  controllers.Value("ActiveOnStartUp", "1");
  controllers.Value("ShowOnStartUp", "1");
  controllers.Close();

  // The editor's folders, one per family of nodes.
  std::string folders = "    <folder_index val=\"0\"></folder_index>\n    <sceneFolders>\n";
  for (const char* folder : {"Scenery", "Scenery/Rocks", "Creatures", "Lights", "Timers", "Cameras", "Screen"})
    folders += std::string("      <Folder>\n        <path val=\"") + folder +
               "\"></path>\n        <state val=\"1\"></state>\n      </Folder>\n";
  folders += "    </sceneFolders>\n";
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n  <Scene>\n"
      "    <xc val=\"-44.000000\"></xc>\n    <yc val=\"16.000000\"></yc>\n    <zc val=\"-46.000000\"></zc>\n"
      "    <alpha val=\"45.000000\"></alpha>\n    <betta val=\"-5.000000\"></betta>\n" +
      folders + "    <SceneObjects>\n" +
      objects + "    </SceneObjects>\n    <SceneControllers>\n" + controllers.Text() +
      "    </SceneControllers>\n  </Scene>\n";
  const std::string path = contentFolder + "/Data/Scene.xml";
  std::string detail;
  if (WriteFileAtomically(path, text.data(), text.size(), 0644, &detail)) return true;
  error = path + ": cannot write (" + detail + ")";
  return false;
}
