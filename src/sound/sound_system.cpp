// SoundSystem over AudioOutput: the index lists, the read-from-pack switch, the global volumes
// and the silent state without a device.
#include "sound/sound_system.h"

#include <cstring>

#include "base/fixed_text.h"
#include "log/log.h"

SoundSystem& TheSoundSystem() {
  // Never destroyed: nodes of a scene that outlives it in static storage still free their
  // sounds when that scene goes at exit. Free closes the device at the end of a run.
  static SoundSystem* system = new SoundSystem;
  return *system;
}

// Calling Init again while enabled does nothing. On failure the system stays disabled, and every
// call that checks enabled_ becomes a no-op or returns -1. systemVolume_ is the device gain as a
// rounded percent (gain 0.8 gives 80). The applied gain is volumePercent_ x systemVolume_ / 10000:
// 50 and 80 give 0.4.
bool SoundSystem::Init(AudioTarget target, int rate) {
  if (enabled_) return true;
  if (!output_.Open(target, rate)) {
    TheLog().Write("Sound: no audio device, running silent");
    return false;
  }
  enabled_ = true;
  systemVolume_ = int(output_.MasterGain() * 100.f + 0.5f);
  output_.SetMasterGain(float(volumePercent_ * systemVolume_) * 0.0001f);
  output_.SetStreamVolume(streamVolume_);
  output_.SetSampleVolume(sampleVolume_);
  output_.SetRollOff(1.0f);
  return true;
}

// Puts back the gain read at Init (80 gives 0.8) before closing. Emptying the lists makes every
// index held by a node out of range, so LiveSample and LiveStream return null for it.
void SoundSystem::Free() {
  if (!enabled_) return;
  output_.SetMasterGain(float(systemVolume_) * 0.01f);
  output_.Close();
  samples_.clear();
  streams_.clear();
  enabled_ = false;
}

// The percent is stored even while disabled, so a later Init applies it.
void SoundSystem::SetMasterVolume(int percent) {
  volumePercent_ = percent;
  if (enabled_) output_.SetMasterGain(float(systemVolume_ * percent) * 0.0001f);
}
void SoundSystem::SetStreamVolume(int percent) {
  streamVolume_ = percent;
  if (enabled_) output_.SetStreamVolume(percent);
}
void SoundSystem::SetSampleVolume(int percent) {
  sampleVolume_ = percent;
  if (enabled_) output_.SetSampleVolume(percent);
}

void SoundSystem::ReadFromPack(PackView pack) {
  readFromPack_ = true;
  pack_ = pack;
}

// Reading from the pack, a name the pack lacks gives found false, and the load returns -1 with no
// entry.
bool SoundSystem::ReadSound(const char* name, std::vector<uint8_t>& out, bool& found) const {
  if (readFromPack_) {
    found = MediaPack::Extract(name, pack_, out);
    return found;
  }
  found = true;  // a file missing from the disk still takes an entry, one that did not load
  return LoadMediaFile(false, name, out);
}

// Null when disabled, out of range, or freed or never decoded; every sample operation goes through
// this, so a stale or -1 index is a no-op.
SoundSystem::SampleEntry* SoundSystem::LiveSample(int index) {
  if (!enabled_ || index < 0 || index >= int(samples_.size()) || !samples_[size_t(index)].loaded) return nullptr;
  return &samples_[size_t(index)];
}
SoundSystem::StreamEntry* SoundSystem::LiveStream(int index) {
  if (!enabled_ || index < 0 || index >= int(streams_.size()) || !streams_[size_t(index)].loaded) return nullptr;
  return &streams_[size_t(index)];
}

// [SECTION] Samples

int SoundSystem::LoadSample(const char* name, uint32_t flags) {
  // Entries are never removed, so an index stays valid as an identity for the life of the lists.
  // An entry that failed to decode is still appended with loaded false, and its index turns later
  // calls into no-ops.
  if (!enabled_ || name == nullptr) return -1;
  std::vector<uint8_t> bytes;
  bool found = false;
  bool read = ReadSound(name, bytes, found);
  if (!found) return -1;
  SampleEntry entry;
  // Decoded here; the file's bytes go when this returns.
  if (read) entry.sample = output_.SampleLoad(bytes.data(), bytes.size(), flags);
  entry.loaded = entry.sample != 0;
  CopyText(entry.name, readFromPack_ ? "Sample" : name);
  samples_.push_back(entry);
  return int(samples_.size()) - 1;
}

// While the sample's channel is still active this does nothing, so a repeated call does not
// restart it. The loop flag is set after play starts.
void SoundSystem::PlaySample(int index, bool loop) {
  SampleEntry* e = LiveSample(index);
  if (e == nullptr || output_.ChannelIsActive(e->channel)) return;
  e->channel = output_.SampleGetChannel(e->sample);
  output_.ChannelPlay(e->channel, true);
  output_.ChannelSetFlags(e->channel, loop ? kSoundLoop : 0);
}

void SoundSystem::StopSample(int index) {
  SampleEntry* e = LiveSample(index);
  if (e != nullptr && output_.ChannelIsActive(e->channel)) output_.ChannelStop(e->channel);
}

// Starts from the sample's current defaults and replaces only in-range values, so -1 keeps one.
// SFX passes (-1, 0, -1), which sets the volume to 0 and nothing else.
void SoundSystem::SetSampleDefaults(int index, int frequency, int volume, int pan) {
  SampleEntry* e = LiveSample(index);
  int f = 0, v = 0, p = 0;
  if (e == nullptr || !output_.SampleGetDefaults(e->sample, f, v, p)) return;
  if (frequency >= 100 && frequency <= 100000) f = frequency;
  if (volume >= 0 && volume <= 100) v = volume;
  if (pan >= -100 && pan <= 100) p = pan;
  output_.SampleSetDefaults(e->sample, f, v, p);
}

void SoundSystem::SetSampleAttributes(int index, int frequency, int volume, int pan) {
  if (SampleEntry* e = LiveSample(index)) output_.ChannelSetAttributes(e->channel, frequency, volume, pan);
}

void SoundSystem::SetSample3DAttributes(int index, float min, float max, int innerAngle, int outerAngle,
                                        int outerVolume) {
  if (SampleEntry* e = LiveSample(index))
    output_.ChannelSet3DAttributes(e->channel, min, max, innerAngle, outerAngle, outerVolume);
}

// A null position or velocity is stored as zeros.
void SoundSystem::SetSample3DPosition(int index, const float position[3], const float velocity[3]) {
  SampleEntry* e = LiveSample(index);
  if (e == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    e->position[i] = position != nullptr ? position[i] : 0.f;
    e->velocity[i] = velocity != nullptr ? velocity[i] : 0.f;
  }
  output_.ChannelSet3DPosition(e->channel, e->position, e->velocity);
}

// The entry stays in the list marked unloaded. Resetting the caller's index to -1 makes a second
// FreeSample a no-op.
void SoundSystem::FreeSample(int& index) {
  SampleEntry* e = LiveSample(index);
  if (e == nullptr) return;
  output_.SampleFree(e->sample);
  e->loaded = false;
  e->sample = e->channel = 0;
  index = -1;
}

// [SECTION] Streams

int SoundSystem::LoadStream(const char* name, uint32_t flags) {
  if (!enabled_ || name == nullptr) return -1;
  std::vector<uint8_t> bytes;
  bool found = false;
  bool read = ReadSound(name, bytes, found);
  if (!found) return -1;
  StreamEntry entry;
  // The stream keeps the block and decodes from it while it plays.
  if (read) entry.stream = output_.StreamCreate(std::move(bytes), flags);
  entry.loaded = entry.stream != 0;
  CopyText(entry.name, readFromPack_ ? "Stream" : name);
  streams_.push_back(entry);
  return int(streams_.size()) - 1;
}

// The stream handle serves as its own channel. There is no active-channel check, unlike
// PlaySample.
void SoundSystem::PlayStream(int index, bool loop) {
  StreamEntry* e = LiveStream(index);
  if (e == nullptr) return;
  output_.ChannelPlay(e->stream, true);
  output_.ChannelSetFlags(e->stream, loop ? kSoundLoop : 0);
}

void SoundSystem::StopStream(int index) {
  if (StreamEntry* e = LiveStream(index)) output_.ChannelStop(e->stream);
}

void SoundSystem::SetStreamAttributes(int index, int frequency, int volume, int pan) {
  if (StreamEntry* e = LiveStream(index)) output_.ChannelSetAttributes(e->stream, frequency, volume, pan);
}

// The C-style callback and its user pointer are wrapped in a lambda. A dead stream or a null
// callback registers nothing.
void SoundSystem::OnStreamEnd(int index, StreamEndCallback callback, void* user) {
  StreamEntry* e = LiveStream(index);
  if (e == nullptr || callback == nullptr) return;
  output_.ChannelOnEnd(e->stream, [callback, user] { callback(user); });
}

void SoundSystem::FreeStream(int& index) {
  StreamEntry* e = LiveStream(index);
  if (e == nullptr) return;
  output_.StreamFree(e->stream);
  e->loaded = false;
  e->stream = 0;
  index = -1;
}

void SoundSystem::Update() {
  if (enabled_) output_.Update();
}

// [SECTION] Inspection

const char* SoundSystem::SampleName(int i) const {
  // An out-of-range index gives an empty name rather than null.
  return i >= 0 && i < int(samples_.size()) ? samples_[size_t(i)].name : "";
}
const char* SoundSystem::StreamName(int i) const {
  return i >= 0 && i < int(streams_.size()) ? streams_[size_t(i)].name : "";
}
// Unlike LiveSample, this returns freed entries too and ignores enabled_, so the queries below
// check loaded and enabled_ themselves.
const SoundSystem::SampleEntry* SoundSystem::Sample(int i) const {
  return i >= 0 && i < int(samples_.size()) ? &samples_[size_t(i)] : nullptr;
}
const SoundSystem::StreamEntry* SoundSystem::Stream(int i) const {
  return i >= 0 && i < int(streams_.size()) ? &streams_[size_t(i)] : nullptr;
}
bool SoundSystem::SamplePlaying(int index) const {
  const SampleEntry* e = Sample(index);
  return enabled_ && e != nullptr && e->loaded && output_.ChannelIsActive(e->channel);
}
bool SoundSystem::StreamPlaying(int index) const {
  const StreamEntry* e = Stream(index);
  return enabled_ && e != nullptr && e->loaded && output_.ChannelIsActive(e->stream);
}
// The channel's current volume, or -1 when disabled, freed, out of range, or when the device query
// fails.
float SoundSystem::SampleVolume(int index) const {
  const SampleEntry* e = Sample(index);
  int f = 0, p = 0;
  float v = -1;
  if (enabled_ && e != nullptr && e->loaded && output_.ChannelGetAttributes(e->channel, f, v, p)) return v;
  return -1;
}
float SoundSystem::StreamVolume(int index) const {
  const StreamEntry* e = Stream(index);
  int f = 0, p = 0;
  float v = -1;
  if (enabled_ && e != nullptr && e->loaded && output_.ChannelGetAttributes(e->stream, f, v, p)) return v;
  return -1;
}
