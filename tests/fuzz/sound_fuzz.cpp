// Fuzz target: a sound member's bytes as the sound system takes them: decoded whole (as a
// sample, in stereo and mixed for 3D) and as a stream played a few chunks on a loopback device,
// looping. Damaged WAV, Ogg or anything else must not crash or read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio_output.h"

// libsndfile 1.2.0 leaves libvorbis's header state behind when an Ogg file
// fails to open (once per damaged file, inside the library): leak reports
// would stop every run on the first damaged Ogg, so this target checks
// memory errors only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PcmSound pcm;
  if (DecodeSound(data, size, false, pcm) && (pcm.channels < 1 || pcm.Frames() == 0)) __builtin_trap();
  DecodeSound(data, size, true, pcm);

  static AudioOutput output;
  static bool open = output.Open(AudioTarget::kLoopback, 22050);
  if (!open) return 0;
  AudioHandle stream = output.StreamCreate(std::vector<uint8_t>(data, data + size), kAudioLoop);
  if (stream != 0) {
    std::vector<float> mix(2 * 2048);
    output.ChannelPlay(stream, true);
    for (int i = 0; i < 4; ++i) {
      output.RenderLoopback(mix.data(), 2048);
      output.Update();
    }
    output.StreamFree(stream);
  }
  return 0;
}
