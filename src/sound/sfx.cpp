// The "SFX" node type: descriptor, properties, loading and the per-frame direction and distance
// attenuation of 3D effects.
#include "sound/sfx.h"

#include <cmath>
#include <string>

#include "render/render_device.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"
#include "sound/sound_system.h"

namespace {

constexpr FieldTable kSfxFields{
    Field{kPropertyFile, "SFX", "Properties", &SFX::SFXFile},
    Field{kPropertyFlag, "SND3D", "Properties", &SFX::SND3D},
    Field{kPropertyFloat, "Distance", "Properties", &SFX::Distance},
    Field{kPropertyFloat, "DistToFall", "Properties", &SFX::DistToFall},
    Field{kPropertyFlag, "Looped", "Properties", &SFX::Looped},
    Field{kPropertyFloat, "Volume", "Properties", &SFX::Volume},
};

PropertySet& Properties() {
  static FieldPropertySet<SFX, kSfxFields> properties;
  return properties;
}

std::string PathOf(const FileValue& file) { return std::string(file.folder) + file.file; }

}  // namespace

const NodeTypeInfo& SFX::Type() {
  static const NodeType<SFX> type({.typeName = "SFX",
                                     .className = "GeomObj",
                                     .panelGroup = "Sound",
                                     .buttonCaption = "SFX",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Sound_GUI.txt",
                                     .dialogName = "IDD_Sound",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = true,
                                     .hasScale = false,
                                     .hasRotation = false},
                                  &Properties());
  return type;
}

void SFX::Init() {
  RegisterRender(0);
  AddToIndex("SFX");
}

void SFX::LoadResources() {
  // Only a test load: the sample is made again at play start.
  SoundSystem& sound = TheSoundSystem();
  int index = sound.LoadSample(PathOf(SFXFile).c_str(), 0);
  sound.StopSample(index);
  sound.FreeSample(index);
}

void SFX::OnPlayStart() {
  SoundSystem& sound = TheSoundSystem();
  int volume = 0;  // a 3D effect is silent until its first frame places it
  if (SND3D) {
    sample = sound.LoadSample(PathOf(SFXFile).c_str(), kSound3D);
  } else {
    sample = sound.LoadSample(PathOf(SFXFile).c_str(), 0);
    volume = int(Volume);
  }
  sound.SetSampleDefaults(sample, -1, volume, -1);
}

void SFX::SetActive(bool value) {
  SceneNode::SetActive(value);
  if (value)
    TheSoundSystem().PlaySample(sample, Looped);
  else
    TheSoundSystem().StopSample(sample);
}

float SFX::DistanceFactor(float d) const {
  if (d <= DistToFall) return 1;
  if (d > Distance) return 0;
  return (Distance - d) / (Distance - DistToFall);
}

void SFX::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (!ScenePlaying() || !SND3D || sample < 0) return;
  Float3 p = TransformCoord({position[0], position[1], position[2]}, Services().device.GetView());
  float d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  // Only the direction goes to the output, at distance 1: the attenuation is ours. At the
  // camera itself there is no direction; the sound is heard centred, in both ears alike.
  float direction[3] = {0, 0, 0};
  if (d > 0) direction[0] = p.x / d, direction[1] = p.y / d, direction[2] = p.z / d;
  const float still[3] = {0, 0, 0};
  SoundSystem& sound = TheSoundSystem();
  sound.SetSample3DPosition(sample, direction, still);
  sound.SetSample3DAttributes(sample, 100, 100, -1, -1, 0);
  sound.SetSampleAttributes(sample, -1, int(DistanceFactor(d) * Volume), -1);
}

int SFX::Render(int, int) {
  RenderDevice& device = Services().device;
  if (!selected || ScenePlaying() || !device.HasDevice()) return 0;
  // Where it can be heard: one circle of radius Distance in each axis plane.
  const Float3 centre{position[0], position[1], position[2]};
  for (int axis = 0; axis < 3; ++axis) device.DrawRotationCircle(centre, Distance, axis, 0x0FFFFF00, 0x0FFFFF00, false);
  return 0;
}

void SFX::OnPlayStop() {
  SoundSystem& sound = TheSoundSystem();
  sound.StopSample(sample);
  sound.FreeSample(sample);
  sample = -1;
}

void SFX::Release() {
  TheSoundSystem().FreeSample(sample);
  UnregisterRender();
  RemoveFromIndex("SFX");
}
