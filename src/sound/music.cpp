// The "Music" node type: descriptor, properties, stream loading, the fade and the hand-over from
// the start piece to the loop.
#include "sound/music.h"

#include <cmath>
#include <string>

#include "base/approach.h"
#include "scene/field_table.h"
#include "scene/type_registry.h"
#include "sound/sound_system.h"

namespace {

constexpr FieldTable kMusicFields{
    Field{kPropertyFile, "Start", "Properties", &Music::Start},
    Field{kPropertyFile, "Loop", "Properties", &Music::Loop},
    Field{kPropertyFloat, "Volume", "Properties", &Music::Volume},
    Field{kPropertyFloat, "FadeTime", "Properties", &Music::FadeTime},
};

PropertySet& Properties() {
  static FieldPropertySet<Music, kMusicFields> properties;
  return properties;
}

std::string PathOf(const FileValue& file) { return std::string(file.folder) + file.file; }

}  // namespace

const NodeTypeInfo& Music::Type() {
  static const NodeType<Music> type({.typeName = "Music",
                                     .className = "GeomObj",
                                     .panelGroup = "Sound",
                                     .buttonCaption = "Music",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "Music_GUI.txt",
                                     .dialogName = "IDD_Music",
                                     .canCopy = true,
                                     .rendersWhenPlaying = false,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void Music::Init() {
  AddToIndex("SFX");
}

void Music::LoadStreams() {
  SoundSystem& sound = TheSoundSystem();
  if (Start.file[0] != '\0') startStream = sound.LoadStream(PathOf(Start).c_str(), 0);
  if (Loop.file[0] != '\0') loopStream = sound.LoadStream(PathOf(Loop).c_str(), kSoundLoop);
}

void Music::FreeStreams() {
  SoundSystem& sound = TheSoundSystem();
  sound.FreeStream(startStream);
  sound.FreeStream(loopStream);
  startStream = loopStream = -1;
}

void Music::LoadResources() { LoadStreams(); }

void Music::OnPlayStart() {
  targetVolume = Volume;
  FadeTime = std::fabs(FadeTime);
  if (FadeTime < 0.05f) FadeTime = 0.05f;
  selector = 0;
  currentVolume = 0;
  // Fresh streams for every play: the ones loaded before are freed rather than left behind, and
  // the new ones start silent so the fade begins at 0 from the first frame.
  FreeStreams();
  LoadStreams();
  SoundSystem& sound = TheSoundSystem();
  sound.SetStreamAttributes(startStream, -1, 0, -1);
  sound.SetStreamAttributes(loopStream, -1, 0, -1);
}

void Music::SetActive(bool value) {
  SceneNode::SetActive(value);
  SoundSystem& sound = TheSoundSystem();
  if (!value) {
    targetVolume = 0;  // fades out; the stream runs on silently
    return;
  }
  targetVolume = Volume;
  if (Start.file[0] != '\0') {
    selector = 0;
    sound.PlayStream(startStream, false);
    sound.OnStreamEnd(startStream, &Music::HandOver, this);
  } else {
    selector = 1;
    sound.PlayStream(loopStream, true);
  }
}

void Music::HandOver(void* music) {
  auto* self = static_cast<Music*>(music);
  SoundSystem& sound = TheSoundSystem();
  self->selector = 1;
  sound.SetStreamAttributes(self->loopStream, -1, int(self->currentVolume), -1);
  sound.PlayStream(self->loopStream, true);
}

void Music::Update(float seconds, int tag) {
  SceneNode::Update(seconds, tag);
  if (!ScenePlaying()) return;
  // FadeTime is at least 0.05 once playing; a rate from an unplayed value is guarded anyway.
  float rate = FadeTime > 0 ? 100.f / FadeTime : 2000.f;
  currentVolume = Approach(currentVolume, targetVolume, rate * seconds);
  TheSoundSystem().SetStreamAttributes(selector == 0 ? startStream : loopStream, -1, int(currentVolume), -1);
}

void Music::OnPlayStop() {
  SoundSystem& sound = TheSoundSystem();
  sound.StopStream(startStream);
  sound.StopStream(loopStream);
  FadeTime = std::fabs(FadeTime);
  currentVolume = Volume;
  FreeStreams();
}

void Music::Release() {
  FreeStreams();
  RemoveFromIndex("SFX");
}
