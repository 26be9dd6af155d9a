// SoundSystem: the program's one audio facade. Samples (effects) and streams (music) are
// addressed by small indices, -1 for none; indices are never reused. Without an audio device
// the system stays disabled: every load returns -1 and every other call does nothing, so the
// saver runs silent. Built on the platform's AudioOutput.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/media_pack.h"
#include "platform/audio_output.h"

constexpr int kSoundNameSize = 128;
constexpr uint32_t kSoundLoop = kAudioLoop;  // flags of LoadSample and LoadStream
constexpr uint32_t kSound3D = kAudio3D;

// Called when a stream that does not loop has ended, with the value given to OnStreamEnd. It
// runs on the main thread, inside Update.
using StreamEndCallback = void (*)(void* user);

class SoundSystem {
 public:
  struct SampleEntry {
    AudioHandle sample = 0;
    char name[kSoundNameSize] = {};
    bool loaded = false;
    AudioHandle channel = 0;  // 0 until first played
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
  };
  struct StreamEntry {
    AudioHandle stream = 0;
    char name[kSoundNameSize] = {};
    bool loaded = false;
  };

  // Opens the output; false leaves the system disabled for good (one line in the log). The
  // volumes set before are applied once it is enabled.
  bool Init(AudioTarget target = AudioTarget::kDefaultDevice, int rate = 44100);
  // Restores the master volume and frees every sample, stream and the device.
  void Free();
  bool Enabled() const { return enabled_; }

  // [SECTION] Volumes, 0..100
  void SetMasterVolume(int percent);
  void SetStreamVolume(int percent);
  void SetSampleVolume(int percent);
  int MasterVolume() const { return volumePercent_; }

  // Where loads read: the pack's members (names as the pack matches them) or files on the disk.
  void ReadFromPack(PackView pack);
  void ReadFromDisk() { readFromPack_ = false; }

  // [SECTION] Samples
  int LoadSample(const char* name, uint32_t flags);
  void PlaySample(int index, bool loop);  // not restarted while it still plays
  void StopSample(int index);
  void SetSampleDefaults(int index, int frequency, int volume, int pan);
  void SetSampleAttributes(int index, int frequency, int volume, int pan);
  void SetSample3DAttributes(int index, float min, float max, int innerAngle, int outerAngle, int outerVolume);
  void SetSample3DPosition(int index, const float position[3], const float velocity[3]);
  void FreeSample(int& index);

  // [SECTION] Streams
  int LoadStream(const char* name, uint32_t flags);
  void PlayStream(int index, bool loop);
  void StopStream(int index);
  void SetStreamAttributes(int index, int frequency, int volume, int pan);
  void OnStreamEnd(int index, StreamEndCallback callback, void* user);
  void FreeStream(int& index);

  // Feeds the playing streams and delivers their end notifications; once a frame.
  void Update();

  // [SECTION] Inspection (the export lists the sounds; tests read the state)
  int SampleCount() const { return int(samples_.size()); }
  int StreamCount() const { return int(streams_.size()); }
  const char* SampleName(int i) const;
  const char* StreamName(int i) const;
  const SampleEntry* Sample(int i) const;
  const StreamEntry* Stream(int i) const;
  // Whether the sample's channel or the stream is playing.
  bool SamplePlaying(int index) const;
  bool StreamPlaying(int index) const;
  // The volume last set on the sample's channel or the stream (0..100), -1 for none.
  float SampleVolume(int index) const;
  float StreamVolume(int index) const;

  AudioOutput& Output() { return output_; }

 private:
  SampleEntry* LiveSample(int index);
  StreamEntry* LiveStream(int index);
  // The file's bytes; false when a pack member is missing (nothing is appended then).
  bool ReadSound(const char* name, std::vector<uint8_t>& out, bool& found) const;

  AudioOutput output_;
  bool enabled_ = false;
  bool readFromPack_ = false;
  PackView pack_;
  int volumePercent_ = 100;
  int systemVolume_ = 100;  // the output's own level when opened, as a percentage
  int streamVolume_ = 100;
  int sampleVolume_ = 100;
  std::vector<SampleEntry> samples_;
  std::vector<StreamEntry> streams_;
};

// The program's one sound system.
SoundSystem& TheSoundSystem();
