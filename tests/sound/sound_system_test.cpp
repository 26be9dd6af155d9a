// The SoundSystem on OpenAL Soft's loopback device: decoding of the formats it reads (and of
// damaged files), samples and streams heard in the mix, looping and the end-of-stream
// notification, the global volumes, pan and 3D direction, the bounded memory of a stream, and
// the silent state after a failed initialisation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/file_io.h"
#include "loopback.h"
#include "sound/sound_system.h"

namespace {

// Before any OpenAL call of this process: the default device finds no backend, as on a machine
// without a sound card. The loopback device needs none.
const bool kNoBackend = setenv("ALSOFT_DRIVERS", "no-such-backend", 1) == 0;

std::vector<uint8_t> ReadFixture(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

// [SECTION] Decoding

TEST(DecodeSound, FormatsAndDamagedFiles) {
  struct Case {
    std::string path;
    bool mono;
    bool ok;
    int channels, rate;
    size_t frames;  // 0: not checked
  };
  const Case cases[] = {
      {SoundFixture("tone_a.wav"), false, true, 1, 22050, 5512},
      {SoundFixture("stereo_left.wav"), false, true, 2, 22050, 4410},
      {SoundFixture("stereo_left.wav"), true, true, 1, 22050, 4410},  // mixed down for 3D
      {SoundFixture("float_tone.wav"), false, true, 1, 22050, 4410},
      {SoundFixture("truncated.wav"), false, true, 1, 22050, 0},  // what is there
      {SoundFixture("no_frames.wav"), false, false, 0, 0, 0},
      {SoundFixture("not_sound.wav"), false, false, 0, 0, 0},
      {KETRA_CONTENT_SOUND "/waves.ogg", false, true, 2, 44100, 0},  // Ogg Vorbis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.mono ? " mono" : ""));
    std::vector<uint8_t> bytes = ReadFixture(c.path);
    PcmSound pcm;
    ASSERT_EQ(DecodeSound(bytes.data(), bytes.size(), c.mono, pcm), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(pcm.samples.empty());
      continue;
    }
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, c.rate);
    if (c.frames != 0) {
      EXPECT_EQ(pcm.Frames(), c.frames);
    }
    EXPECT_GT(pcm.Frames(), 0u);
  }
}

TEST(DecodeSound, KeepsTheSamplesAndMixesSidesDown) {
  std::vector<uint8_t> bytes = ReadFixture(SoundFixture("stereo_left.wav"));
  PcmSound stereo, mono;
  ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), false, stereo));
  ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), true, mono));
  // The fixture's fifth frame: 0.5 sin(2 pi 660 x 5 / 22050) on the left, nothing on the right.
  const int left = int(std::lround(0.5 * std::sin(2 * M_PI * 660 * 5 / 22050) * 32767));
  EXPECT_NEAR(stereo.samples[10], left, 1);
  EXPECT_EQ(stereo.samples[11], 0);
  EXPECT_NEAR(mono.samples[5], left / 2, 1);
  // Float samples keep their level: 0.5 is half the 16-bit range, not scaled to the file's peak.
  std::vector<uint8_t> floats = ReadFixture(SoundFixture("float_tone.wav"));
  PcmSound fromFloat;
  ASSERT_TRUE(DecodeSound(floats.data(), floats.size(), false, fromFloat));
  EXPECT_NEAR(fromFloat.samples[5], left, 2);
  // Truncated bytes of a valid file decode to fewer frames, never more.
  std::vector<uint8_t> a = ReadFixture(SoundFixture("tone_a.wav"));
  for (size_t keep : {size_t(0), size_t(12), size_t(44), size_t(45), a.size() / 2}) {
    PcmSound part;
    bool ok = DecodeSound(a.data(), keep, false, part);
    EXPECT_LE(part.Frames(), (keep > 44 ? keep - 44 : 0) / 2) << keep;
    if (!ok) {
      EXPECT_TRUE(part.samples.empty());
    }
  }
}

// [SECTION] The silent state

TEST(SilentSound, EveryCallIsHarmlessWithoutADevice) {
  ASSERT_TRUE(kNoBackend);
  SoundSystem sound;
  sound.ReadFromDisk();
  EXPECT_FALSE(sound.Init(AudioTarget::kDefaultDevice)) << "no backend: the system stays disabled";
  EXPECT_FALSE(sound.Enabled());
  const std::string tone = SoundFixture("tone_a.wav");
  int sample = sound.LoadSample(tone.c_str(), 0);
  int stream = sound.LoadStream(tone.c_str(), kSoundLoop);
  EXPECT_EQ(sample, -1);
  EXPECT_EQ(stream, -1);
  EXPECT_EQ(sound.SampleCount(), 0);
  EXPECT_EQ(sound.StreamCount(), 0);
  // Indices that were never handed out, and the -1 a failed load gives, do nothing.
  for (int index : {-1, 0, 7}) {
    sound.PlaySample(index, true);
    sound.SetSampleDefaults(index, 22050, 50, 0);
    sound.SetSampleAttributes(index, -1, 50, -1);
    const float p[3] = {1, 0, 0};
    sound.SetSample3DPosition(index, p, p);
    sound.SetSample3DAttributes(index, 100, 100, -1, -1, 0);
    sound.StopSample(index);
    sound.PlayStream(index, false);
    sound.SetStreamAttributes(index, -1, 10, -1);
    sound.OnStreamEnd(index, [](void*) { FAIL() << "no stream can end"; }, nullptr);
    sound.StopStream(index);
    int i = index;
    sound.FreeStream(i);
    sound.FreeSample(i);
  }
  sound.SetMasterVolume(50);
  sound.Update();
  sound.Free();
}

// [SECTION] Samples and streams in the mix

using Sounds = LoopbackMix;

TEST_F(Sounds, ASampleIsHeardOnceOrLooped) {
  const std::string tone = SoundFixture("tone_b.wav");  // 0.2 seconds
  int once = sound.LoadSample(tone.c_str(), 0);
  ASSERT_EQ(once, 0);
  ASSERT_TRUE(sound.Sample(once)->loaded);
  EXPECT_STREQ(sound.SampleName(once), tone.c_str()) << "from the disk an entry is named by its file";
  EXPECT_LT(RenderLevel(0.05f).Both(), 1e-4f) << "nothing before it is played";
  sound.PlaySample(once, false);
  EXPECT_GT(RenderLevel(0.1f).Both(), 0.1f);
  RenderLevel(0.15f);
  EXPECT_LT(RenderLevel(0.1f).Both(), 1e-4f) << "ended after its 0.2 seconds";
  EXPECT_FALSE(sound.SamplePlaying(once));

  sound.PlaySample(once, true);
  RenderLevel(0.5f);
  EXPECT_GT(RenderLevel(0.1f).Both(), 0.1f) << "still looping after 0.5 seconds";
  sound.StopSample(once);
  EXPECT_LT(RenderLevel(0.05f).Both(), 1e-4f);
}

TEST_F(Sounds, APlayingSampleIsNotRestarted) {
  const std::string tone = SoundFixture("tone_b.wav");
  int sample = sound.LoadSample(tone.c_str(), 0);
  sound.PlaySample(sample, true);
  AudioHandle first = sound.Sample(sample)->channel;
  RenderLevel(0.05f);
  sound.PlaySample(sample, true);
  EXPECT_EQ(sound.Sample(sample)->channel, first) << "the same channel plays on";
  sound.StopSample(sample);
  sound.PlaySample(sample, false);
  EXPECT_NE(sound.Sample(sample)->channel, first) << "a stopped sample starts a new channel";
}

TEST_F(Sounds, AStreamPlaysEndsOnceAndLoops) {
  const std::string tone = SoundFixture("tone_a.wav");  // 0.25 seconds
  int stream = sound.LoadStream(tone.c_str(), 0);
  ASSERT_EQ(stream, 0);
  int ends = 0;
  sound.OnStreamEnd(stream, [](void* user) { ++*static_cast<int*>(user); }, &ends);
  sound.PlayStream(stream, false);
  EXPECT_GT(RenderLevel(0.1f).Both(), 0.1f);
  for (int i = 0; i < 30; ++i) RenderLevel(0.02f);
  EXPECT_EQ(ends, 1) << "one notification, however many updates follow";
  EXPECT_FALSE(sound.StreamPlaying(stream));
  EXPECT_LT(RenderLevel(0.05f).Both(), 1e-4f);

  // Looping: still heard after four times its length; no notification.
  sound.PlayStream(stream, true);
  for (int i = 0; i < 50; ++i) EXPECT_GT(RenderLevel(0.02f).Both(), 0.05f) << "step " << i;
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(sound.StreamPlaying(stream));
  sound.StopStream(stream);
  EXPECT_LT(RenderLevel(0.05f).Both(), 1e-4f);
}

TEST_F(Sounds, AStreamHoldsItsFileAndAFewChunks) {
  std::vector<uint8_t> bytes = ReadFixture(KETRA_CONTENT_SOUND "/music_loop.ogg");
  int stream = sound.LoadStream(KETRA_CONTENT_SOUND "/music_loop.ogg", kSoundLoop);
  ASSERT_TRUE(sound.Stream(stream)->loaded);
  PcmSound whole;
  ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), false, whole));
  sound.PlayStream(stream, true);
  RenderLevel(0.5f);
  size_t held = sound.Output().StreamMemory(sound.Stream(stream)->stream);
  // The compressed file and four chunks in each of three forms, far below the decoded piece.
  const size_t chunks = 3 * size_t(AudioOutput::kStreamChunks) * AudioOutput::kStreamChunkFrames * 2 * sizeof(int16_t);
  EXPECT_LE(held, bytes.size() + chunks);
  EXPECT_LT(held, whole.samples.size() * sizeof(int16_t) / 4);
}

TEST_F(Sounds, DamagedFilesTakeAnEntryThatStaysSilent) {
  for (const char* name : {"not_sound.wav", "no_frames.wav", "no_such_file.wav"}) {
    const std::string path = SoundFixture(name);
    int sample = sound.LoadSample(path.c_str(), 0);
    int stream = sound.LoadStream(path.c_str(), 0);
    ASSERT_GE(sample, 0) << name;
    ASSERT_GE(stream, 0) << name;
    EXPECT_FALSE(sound.Sample(sample)->loaded) << name;
    EXPECT_FALSE(sound.Stream(stream)->loaded) << name;
    sound.PlaySample(sample, true);
    sound.PlayStream(stream, true);
    EXPECT_LT(RenderLevel(0.05f).Both(), 1e-4f) << name;
    sound.FreeSample(sample);
    EXPECT_EQ(sample, sound.SampleCount() - 1) << "an entry that did not load is not freed";
  }
}

TEST_F(Sounds, FreedIndicesAreNeverReused) {
  const std::string tone = SoundFixture("tone_b.wav");
  int first = sound.LoadSample(tone.c_str(), 0);
  sound.FreeSample(first);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(sound.LoadSample(tone.c_str(), 0), 1);
  int stream = sound.LoadStream(tone.c_str(), 0);
  sound.FreeStream(stream);
  EXPECT_EQ(stream, -1);
  EXPECT_EQ(sound.LoadStream(tone.c_str(), 0), 1);
  EXPECT_FALSE(sound.Stream(0)->loaded);
}

TEST_F(Sounds, ReadsMembersOfThePack) {
  sound.ReadFromPack(PackView{});  // an empty pack: every member is missing
  const std::string tone = SoundFixture("tone_b.wav");
  EXPECT_EQ(sound.LoadSample(tone.c_str(), 0), -1) << "a missing member appends nothing";
  EXPECT_EQ(sound.LoadStream(tone.c_str(), 0), -1);
  EXPECT_EQ(sound.SampleCount() + sound.StreamCount(), 0);
}

// [SECTION] Volumes, pan and direction

TEST_F(Sounds, GlobalVolumesScaleTheirKindOnly) {
  const std::string tone = SoundFixture("tone_b.wav");
  int sample = sound.LoadSample(tone.c_str(), 0);
  int stream = sound.LoadStream(tone.c_str(), kSoundLoop);
  sound.PlayStream(stream, true);
  float full = SettledLevel().Both();
  sound.SetStreamVolume(10);
  EXPECT_NEAR(SettledLevel().Both() / full, 0.1f, 0.01f);
  sound.SetStreamAttributes(stream, -1, 50, -1);
  EXPECT_NEAR(SettledLevel().Both() / full, 0.05f, 0.01f) << "its own volume times the global one";
  sound.StopStream(stream);

  sound.PlaySample(sample, true);
  EXPECT_NEAR(SettledLevel().Both() / full, 1.f, 0.05f) << "samples keep their global volume";
  sound.SetSampleVolume(25);
  EXPECT_NEAR(SettledLevel().Both() / full, 0.25f, 0.02f);
  sound.SetMasterVolume(50);
  EXPECT_NEAR(SettledLevel().Both() / full, 0.125f, 0.02f);
}

TEST_F(Sounds, VolumesSetBeforeInitApplyOnceEnabled) {
  sound.Free();
  sound.SetStreamVolume(20);
  ASSERT_TRUE(sound.Init(AudioTarget::kLoopback, kMixRate));
  const std::string tone = SoundFixture("tone_b.wav");
  int stream = sound.LoadStream(tone.c_str(), kSoundLoop);
  sound.PlayStream(stream, true);
  float quiet = SettledLevel().Both();
  sound.SetStreamVolume(100);
  EXPECT_NEAR(quiet / SettledLevel().Both(), 0.2f, 0.02f);
}

TEST_F(Sounds, PanAndDirectionChooseTheSide) {
  const std::string tone = SoundFixture("tone_b.wav");
  int flat = sound.LoadSample(tone.c_str(), 0);
  int positioned = sound.LoadSample(SoundFixture("stereo_left.wav").c_str(), kSound3D);
  sound.PlaySample(flat, true);
  sound.SetSampleAttributes(flat, -1, -1, 100);
  MixLevel right = SettledLevel();
  EXPECT_GT(right.right, 4 * right.left);
  sound.SetSampleAttributes(flat, -1, -1, -100);
  MixLevel left = SettledLevel();
  EXPECT_GT(left.left, 4 * left.right);
  sound.StopSample(flat);

  // A 3D sound (its stereo file mixed to one side-less channel) is heard from its direction in
  // camera space: +x is right, -x left, straight ahead both alike.
  sound.PlaySample(positioned, true);
  struct Case {
    float direction[3];
    int side;  // -1 left louder, 1 right louder, 0 alike
  };
  const Case cases[] = {{{1, 0, 0}, 1}, {{-1, 0, 0}, -1}, {{0, 0, 1}, 0}, {{0, 0, -1}, 0}, {{0, 0, 0}, 0}};
  for (const Case& c : cases) {
    sound.SetSample3DPosition(positioned, c.direction, nullptr);
    sound.SetSample3DAttributes(positioned, 100, 100, -1, -1, 0);
    MixLevel m = SettledLevel();
    SCOPED_TRACE(testing::Message() << c.direction[0] << "," << c.direction[2] << ": " << m.left << " " << m.right);
    EXPECT_GT(m.Both(), 0.05f);
    if (c.side > 0) {
      EXPECT_GT(m.right, 2 * m.left);
    }
    if (c.side < 0) {
      EXPECT_GT(m.left, 2 * m.right);
    }
    if (c.side == 0) {
      EXPECT_NEAR(m.left / m.right, 1.f, 0.05f);
    }
  }
}

}  // namespace
