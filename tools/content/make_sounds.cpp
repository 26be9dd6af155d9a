/*
 * Synthesises the demo's sounds as float stereo buffers and encodes each one to Ogg Vorbis. The
 * generators add voices into a Sound at a start time, gain and pan, and AddChords and MusicStart
 * combine them into the two music parts. WriteDemoSounds builds each sound and hands it to
 * WriteOgg. WriteOgg clamps the samples, feeds libvorbis in chunks and writes the collected pages
 * in one call to WriteFileAtomically.
 */
#include "make_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <vorbis/vorbisenc.h>

#include "platform/file_io.h"

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265f;

// Interleaved stereo samples in -1..1.
struct Sound {
  std::vector<float> left, right;
  // Lengths truncate to whole frames, so 1.2 s gives 52920 frames; both channels always have the
  // same length.
  explicit Sound(float seconds) : left(size_t(seconds * kRate)), right(size_t(seconds * kRate)) {}
  size_t Frames() const { return left.size(); }
};

// A linear congruential generator; state has no default and must be seeded, as in Random{7}.
struct Random {
  uint32_t state;
  float Next() {  // -1..1
    state = state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 give 0 up to just under 2, so the result lies in -1 up to
    // just under 1.
    return float(state >> 8) / float(1u << 23) - 1.f;
  }
};

// Equal temperament around A4: 0 gives 440 Hz, -12 gives 220 Hz, and 3 gives about 523 Hz.
float NoteHz(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

// A soft pad voice: a few detuned harmonics under a slow attack and release,
// written into the sound from start for length seconds. With wrap, samples
// past the end continue at the beginning, so a loop has no seam.
void AddPad(Sound& sound, float start, float length, float hz, float gain, float pan, bool wrap) {
  const float attack = length * 0.35f, release = length * 0.45f;
  const size_t frames = size_t(length * kRate), first = size_t(start * kRate);
  for (size_t i = 0; i < frames; ++i) {
    float t = float(i) / kRate;
    float envelope = std::min({1.f, t / attack, (length - t) / release});
    float v = 0;
    for (int h = 1; h <= 4; ++h)
      v += std::sin(2 * kPi * hz * float(h) * t * (1 + 0.0015f * float(h))) / float(h * h);
    v *= envelope * envelope * gain;
    size_t at = first + i;
    if (at >= sound.Frames()) {
      if (!wrap) break;
      // For example, the last chord starts at 11 s and lasts 6 s, so its final second folds onto
      // the start of the 16 s loop.
      at %= sound.Frames();
    }
    // pan runs from -1 to 1; a pan of 0 feeds both channels equally, and a pan of 0.3 gives 0.7 to
    // the left and 1.3 to the right.
    sound.left[at] += v * (1 - pan);
    sound.right[at] += v * (1 + pan);
  }
}

// A bell: inharmonic partials with an exponential decay.
void AddBell(Sound& sound, float start, float hz, float gain, float pan, bool wrap) {
  const float ratios[] = {1.f, 2.76f, 5.4f, 8.93f}, weights[] = {1.f, 0.5f, 0.25f, 0.12f};
  // Every bell lasts 3 s, whatever its pitch.
  const size_t frames = size_t(3.f * kRate), first = size_t(start * kRate);
  for (size_t i = 0; i < frames; ++i) {
    float t = float(i) / kRate, v = 0;
    for (int p = 0; p < 4; ++p) v += std::sin(2 * kPi * hz * ratios[p] * t) * weights[p] * std::exp(-t * (1.5f + p));
    // A 2.5 ms ramp (1/400 s) keeps the onset from clicking; partial p decays at a rate of 1.5 + p
    // per second.
    v *= gain * std::min(1.f, t * 400);
    size_t at = first + i;
    if (at >= sound.Frames()) {
      if (!wrap) break;
      at %= sound.Frames();
    }
    sound.left[at] += v * (1 - pan);
    sound.right[at] += v * (1 + pan);
  }
}

// Four chords of four seconds (Am, F, C, G), with a bell melody over them.
void AddChords(Sound& sound, float offset, bool wrap, float gain) {
  const int chords[4][3] = {{-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}};
  const int melody[] = {3, 7, 10, 7, 5, 3, 0, 3};
  for (int c = 0; c < 4; ++c)
    for (int n = 0; n < 3; ++n)
      AddPad(sound, offset + float(c) * 4 - 1, 6, NoteHz(chords[c][n]), 0.09f * gain, (n - 1) * 0.3f, wrap);
  // Eight bells, one every 2 s, pitched 3 semitones above the melody value and panned alternately;
  // the last starts at 14.5 s and with wrap its tail folds onto the loop's start.
  for (int m = 0; m < 8; ++m) AddBell(sound, offset + float(m) * 2 + 0.5f, NoteHz(melody[m] + 3), 0.05f * gain, (m % 2 ? 0.4f : -0.4f), wrap);
}

Sound MusicStart() {
  Sound sound(8);
  // The first half of the progression, fading in; it leads into the loop.
  const int chords[2][3] = {{-12, -9, -5}, {-16, -12, -9}};
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < 3; ++n) AddPad(sound, float(c) * 4, 5, NoteHz(chords[c][n]), 0.09f * (0.5f + 0.25f * c), (n - 1) * 0.3f, false);
  AddBell(sound, 2.5f, NoteHz(6), 0.04f, 0.3f, false);
  AddBell(sound, 5.5f, NoteHz(10), 0.05f, -0.3f, false);
  return sound;
}

Sound MusicLoop() {
  Sound sound(16);
  AddChords(sound, 0, true, 1);
  return sound;
}

Sound Waves() {  // surf: noise through a slowly opening low-pass
  Sound sound(4);
  Random random{7};
  float lowLeft = 0, lowRight = 0;
  for (size_t i = 0; i < sound.Frames(); ++i) {
    // swell is 0 at both ends of the 4 s buffer, so the sound starts and ends silent.
    float t = float(i) / kRate, swell = std::sin(kPi * t / 4);
    float cutoff = 0.02f + 0.08f * swell;
    // One-pole low-pass filters with a cutoff of 0.02 to 0.10; each Next call advances the state,
    // so the two channels get different noise.
    lowLeft += (random.Next() - lowLeft) * cutoff;
    lowRight += (random.Next() - lowRight) * cutoff;
    sound.left[i] = lowLeft * swell * 1.6f;
    sound.right[i] = lowRight * swell * 1.6f;
  }
  return sound;
}

Sound Bird() {  // three quick rising chirps
  Sound sound(1.2f);
  for (int chirp = 0; chirp < 3; ++chirp) {
    float phase = 0;
    // The chirps start at 0.05, 0.35 and 0.65 s and each lasts 0.16 s, so the last one ends at
    // 0.81 s, inside the 1.2 s buffer.
    size_t first = size_t((0.05f + chirp * 0.3f) * kRate), frames = size_t(0.16f * kRate);
    for (size_t i = 0; i < frames; ++i) {
      float t = float(i) / float(frames);
      // The phase is accumulated because the frequency sweeps from 2600 to 4400 Hz with a wobble,
      // and accumulating keeps the waveform continuous.
      phase += 2 * kPi * (2600 + 1800 * t + 300 * std::sin(t * 40)) / kRate;
      float v = std::sin(phase) * std::sin(kPi * t) * 0.35f;
      sound.left[first + i] += v;
      sound.right[first + i] += v * 0.8f;
    }
  }
  return sound;
}

Sound Chime() {
  Sound sound(3);
  AddBell(sound, 0, NoteHz(15), 0.3f, 0, false);
  return sound;
}

bool WriteOgg(const std::string& path, const Sound& sound) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, kRate, 0.2f) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "ketra3d-content");
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x4B334453);  // fixed serial: the same bytes on every build
  std::vector<uint8_t> file;
  auto writePage = [&](const ogg_page& page) {
    file.insert(file.end(), page.header, page.header + page.header_len);
    file.insert(file.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

  auto drain = [&]() {
    ogg_packet packet;
    // Takes every block the encoder has ready and turns it into packets, then writes out each page
    // as it fills.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) writePage(page);
      }
    }
  };
  const size_t chunk = 4096;
  for (size_t at = 0; at < sound.Frames(); at += chunk) {
    size_t count = std::min(chunk, sound.Frames() - at);
    float** buffer = vorbis_analysis_buffer(&dsp, int(count));
    for (size_t i = 0; i < count; ++i) {
      // Clamped because the summed voices can go past -1..1.
      buffer[0][i] = std::clamp(sound.left[at + i], -1.f, 1.f);
      buffer[1][i] = std::clamp(sound.right[at + i], -1.f, 1.f);
    }
    vorbis_analysis_wrote(&dsp, int(count));
    drain();
  }
  // Writing zero frames marks the end of the stream, so the drain and the flush that follow emit
  // the last packets and the last partial page.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  std::string error;
  if (WriteFileAtomically(path, file.data(), file.size(), 0644, &error)) return true;
  std::fprintf(stderr, "ketra3d-content: cannot write %s (%s)\n", path.c_str(), error.c_str());
  return false;
}

}  // namespace

bool WriteDemoSounds(const std::string& dataFolder) {
  const std::string folder = dataFolder + "/Sound/";
  bool ok = WriteOgg(folder + "music_start.ogg", MusicStart());
  // Each call comes before && ok, so every file is still written after an earlier failure, and the
  // result is false if any write failed.
  ok = WriteOgg(folder + "music_loop.ogg", MusicLoop()) && ok;
  ok = WriteOgg(folder + "waves.ogg", Waves()) && ok;
  ok = WriteOgg(folder + "bird.ogg", Bird()) && ok;
  ok = WriteOgg(folder + "chime.ogg", Chime()) && ok;
  return ok;
}
