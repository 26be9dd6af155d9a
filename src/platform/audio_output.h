// Audio output for the sound system: samples decoded whole at load, streams decoded in small
// chunks while they play, channels with volume, pan and 3D direction, global stream and sample
// volumes and an end-of-stream notification. Built on OpenAL Soft (output, mixing, 3D) and
// libsndfile (decoding WAV, Ogg Vorbis, FLAC and MP3 from memory); no other layer includes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A decoded sound: interleaved 16-bit frames.
struct PcmSound {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // frames x channels
  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// Decodes a whole file held in memory; mono mixes the channels down to one (what 3D positioning
// needs). False, with out empty, for anything libsndfile cannot read or that holds no frames.
bool DecodeSound(const uint8_t* data, size_t size, bool mono, PcmSound& out);

// Channel flags, as the sound system passes them through.
constexpr uint32_t kAudioLoop = 4;  // repeat at the end
constexpr uint32_t kAudio3D = 8;    // positioned: mono, direction and cone

// Handles are non-zero; 0 is "none". Samples, channels and streams share one numbering, so a
// stream's handle is also its channel's.
using AudioHandle = uint32_t;

// Where the mix goes.
enum class AudioTarget {
  kDefaultDevice,  // the system's output (or OpenAL's file writer when its configuration says so)
  kLoopback,       // rendered into memory by RenderLoopback, for tests
};

class AudioOutput {
 public:
  // Streams keep this many chunks of this many frames queued: about 0.37 s at 44.1 kHz, and the
  // most one Update decodes.
  static constexpr int kStreamChunks = 4;
  static constexpr int kStreamChunkFrames = 4096;

  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device and its context; false (and closed) without one. Loopback renders
  // interleaved stereo 32-bit float at rate.
  bool Open(AudioTarget target, int rate = 44100);
  void Close();  // frees everything
  bool IsOpen() const;
  // Mixes frames of interleaved stereo float into out (loopback only; silence otherwise).
  void RenderLoopback(float* out, int frames);

  // [SECTION] Global volumes
  void SetMasterGain(float gain);   // 0..1, the listener's gain
  float MasterGain() const;
  void SetStreamVolume(int percent);  // 0..100, multiplies every stream channel's volume
  void SetSampleVolume(int percent);  // 0..100, multiplies every sample channel's volume
  // Attenuation by distance past min (roll-off) for 3D channels.
  void SetRollOff(float factor);

  // [SECTION] Samples: decoded at load; one channel at a time.
  AudioHandle SampleLoad(const uint8_t* data, size_t size, uint32_t flags);
  void SampleFree(AudioHandle sample);
  void SampleStop(AudioHandle sample);
  // Defaults for channels made later: frequency in Hz, volume 0..100, pan -100..100.
  bool SampleGetDefaults(AudioHandle sample, int& frequency, int& volume, int& pan) const;
  bool SampleSetDefaults(AudioHandle sample, int frequency, int volume, int pan);
  // A channel for the sample with its defaults (the sample's earlier channel is stopped and gone).
  AudioHandle SampleGetChannel(AudioHandle sample);

  // [SECTION] Streams: decoded while playing from block, which they keep.
  AudioHandle StreamCreate(std::vector<uint8_t> block, uint32_t flags);
  void StreamFree(AudioHandle stream);

  // [SECTION] Channels (a sample's channel or a stream)
  bool ChannelPlay(AudioHandle channel, bool restart);
  void ChannelStop(AudioHandle channel);
  bool ChannelIsActive(AudioHandle channel) const;  // playing (a stream also while refilling)
  void ChannelSetFlags(AudioHandle channel, uint32_t flags);  // only kAudioLoop changes
  // -1 leaves a value: frequency in Hz (100..100000), volume 0..100, pan -100..100.
  void ChannelSetAttributes(AudioHandle channel, int frequency, int volume, int pan);
  bool ChannelGetAttributes(AudioHandle channel, int& frequency, float& volume, int& pan) const;
  // Distances below min are at full volume, beyond max no quieter; angles in degrees (-1 keeps).
  void ChannelSet3DAttributes(AudioHandle channel, float min, float max, int inner, int outer, int outerVolume);
  // Position relative to the listener in the program's camera space (x right, y up, z ahead).
  void ChannelSet3DPosition(AudioHandle channel, const float position[3], const float velocity[3]);
  // Calls fn once when a stream that does not loop has played its last frame. The call comes
  // from Update, on the thread that calls Update.
  void ChannelOnEnd(AudioHandle stream, std::function<void()> fn);

  // Refills the queues of playing streams (at most kStreamChunks chunks each) and delivers the
  // end notifications that came due. Called once a frame.
  void Update();

  // Bytes held for a stream: its block and its queued chunks (for tests of the bound).
  size_t StreamMemory(AudioHandle stream) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
