// The demo's Music, SFX and timer nodes as scene-file text.
#include "demo_sound.h"

#include <cstdio>

namespace {

std::string Value(const char* element, const std::string& value, int level = 5) {
  return std::string(size_t(level) * 2, ' ') + "<" + element + " val=\"" + value + "\"></" + element + ">\n";
}
std::string Number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%f", double(v));
  return buffer;
}
std::string Open(const char* type, const std::string& name, const char* folder, bool active) {
  return "      <Node>\n" + Value("Name", name, 4) + Value("TreePath", folder, 4) + "        <Type val=\"" + type +
         "\">\n</Type>\n        <Properties>\n" + Value("ActiveOnStartUp", active ? "1" : "0") +
         Value("ShowOnStartUp", "1");
}
std::string Close(const std::string& modifiers = "") { return "        </Properties>\n" + modifiers + "      </Node>\n"; }
std::string File(const char* property, const char* file) {
  return Value((std::string(property) + "_filname").c_str(), file) +
         Value((std::string(property) + "_path").c_str(), "Data/Sound/");
}

struct Effect {
  const char* name;
  const char* folder;
  const char* file;
  float x, y, z;
  float distance, fall, volume;
  bool looped, active;
};

std::string EffectNode(const Effect& e, const std::string& modifiers = "") {
  return Open("SFX", e.name, e.folder, e.active) + Value("x", Number(e.x)) + Value("y", Number(e.y)) +
         Value("z", Number(e.z)) + File("SFX", e.file) + Value("SND3D", "1") + Value("Distance", Number(e.distance)) +
         Value("DistToFall", Number(e.fall)) + Value("Looped", e.looped ? "1" : "0") +
         Value("Volume", Number(e.volume)) + Close(modifiers);
}

}  // namespace

std::string DemoSoundNodes(const std::string& bird) {
  std::string text = Open("Music", "Music", "Scenery", true) + File("Start", "music_start.ogg") +
                     File("Loop", "music_loop.ogg") + Value("Volume", Number(80)) + Value("FadeTime", Number(3)) +
                     Close();

  // Surf where the rocks meet the sea: on the south-west and the east shore.
  const Effect surf[] = {
      {"SurfWest", "Scenery", "waves.ogg", -40, 0.5f, -34, 70, 25, 70, true, true},
      {"SurfEast", "Scenery", "waves.ogg", 47, 0.5f, 11, 70, 25, 70, true, true},
  };
  for (int i = 0; i < kDemoSurfPlaces && i < 2; ++i) text += EffectNode(surf[i]);

  // The call goes with the bird: an Attach with no offset keeps the effect at the bird's place.
  const Effect call{"BirdCall", "Creatures", "bird.ogg", 0, 0, 0, 60, 15, 90, false, false};
  std::string attach = "        <GFX>\n          <Type val=\"Attach\">\n</Type>\n          <Properties>\n" +
                       Value("AttachName", bird, 6) + Value("LocatorIndex", "-1", 6) + Value("AttachSize", "0", 6) +
                       "          </Properties>\n        </GFX>\n";
  text += EffectNode(call, attach);
  // It calls every six and a half seconds: activated, it plays once; deactivated after the
  // call, it is ready for the next.
  text += Open("DualTriger", "BirdCalls", "Timers", true) + Value("cmd1_name", "Activate") +
          Value("cmd2_name", "Deactivate") + Value("delay1", Number(1.5f)) + Value("delay2", Number(5)) +
          Value("CycleWork", "1") + "          <command>\n" + Value("Node", "BirdCall", 6) + "          </command>\n" +
          Value("SendBothCmd", "0") + Close();
  return text;
}
