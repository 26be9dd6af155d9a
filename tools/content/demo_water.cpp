// The demo's sky box and sea, and which scenery the sea mirrors.
#include "demo_water.h"

#include <cstdio>

namespace {

// The scenery mirrored in the sea: each adds its draw to the reflection
// pass, so this list (with the reflection target's size, see
// nodes/water/planar_reflection.h) is what to shorten when frames run long.
// The island mirrors its shore; the tower, the rocks and the trees stand
// on it against the sky.
const char* const kMirrored[] = {"Island", "Lighthouse", "Rock1", "Rock2", "Rock3", "Rock4", "Rock5", "Pine1",
                                 "Pine2",  "Pine3",      "Pine4", "Pine5", "Oak1",  "Oak2",  "Oak3"};

const char* const kReflectionGfx =
    "        <GFX>\n          <Type val=\"Reflection\">\n</Type>\n          <Properties>\n"
    "          </Properties>\n        </GFX>\n";

std::string Value(const char* element, const std::string& value, int level = 5) {
  return std::string(size_t(level) * 2, ' ') + "<" + element + " val=\"" + value + "\"></" + element + ">\n";
}

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", double(v));
  return text;
}

std::string Open(const char* type, const char* name) {
  return std::string("      <Node>\n        <Name val=\"") + name + "\"></Name>\n        <TreePath val=\"Scenery\">"
         "</TreePath>\n        <Type val=\"" + type + "\">\n</Type>\n        <Properties>\n" +
         Value("ActiveOnStartUp", "1") + Value("ShowOnStartUp", "1");
}

const char* const kClose = "        </Properties>\n      </Node>\n";

// The sky box: the faces ketra3d-content-media paints from the demo's sky,
// in side order (front, back, right, left, up, down).
std::string SkyBox() {
  std::string text = Open("SkyBox", "Sky") + "          <Mat_Rotate>\n";
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      text += Value(("m" + std::to_string(r + 1) + std::to_string(c + 1)).c_str(), Number(r == c ? 1.f : 0.f), 6);
  text += "          </Mat_Rotate>\n" + Value("power", Number(1));
  for (const char* side : {"ft", "bk", "rt", "lf", "up", "dn"})
    text += std::string("          <Side val=\"sky_") + side + ".png\">\n</Side>\n";
  return text + kClose;
}

// The sea at y = 0, where the island's sand meets the water: a deep
// blue-green, reflecting the sky and the marked scenery, slow small waves.
std::string Sea() {
  std::string text = Open("FlatOcean", "Sea");
  text += Value("Cubemap_filname", "cubemap.dds") + Value("Cubemap_path", "Data/Textures/");
  const float colour[4] = {0.06f, 0.22f, 0.28f, 1};
  const char* suffix[4] = {"R", "G", "B", "A"};
  for (int i = 0; i < 4; ++i) text += Value((std::string("Water_color_") + suffix[i]).c_str(), Number(colour[i]));
  text += Value("Transparency", "0") + Value("Power", Number(1)) + Value("freshnelK", Number(1)) +
          Value("bump_scale", Number(0.6f)) + Value("bump_speed", Number(1.27f)) + Value("Falloff", Number(0.607f)) +
          Value("Octaves", "8");
  return text + kClose;
}

}  // namespace

std::string WithSkyAndSea(const std::string& objects) {
  std::string out = objects;
  for (const char* name : kMirrored) {
    size_t at = out.find(std::string("<Name val=\"") + name + "\"></Name>");
    if (at == std::string::npos) continue;
    size_t end = out.find("      </Node>\n", at);
    if (end != std::string::npos) out.insert(end, kReflectionGfx);
  }
  return out + SkyBox() + Sea();
}
