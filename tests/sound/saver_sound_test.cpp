// The shipped saver's sound end to end: OpenAL Soft's file writer (its "wave" backend) records
// what the demo plays, at the volume of the user's MusicVolume setting; and without any audio
// backend the saver runs silent and ends normally.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../app/saver_process.h"
#include "platform/audio_output.h"
#include "platform/file_io.h"
#include "platform/registry_store.h"

namespace {

// Runs the demo for frames frames with musicVolume in the user's settings (0: none stored) and
// the given OpenAL configuration lines; returns the exit status.
int RunDemo(const std::string& folder, int frames, int musicVolume, const std::string& alsoftConf,
            std::string* errors = nullptr) {
  if (musicVolume > 0) {
    RegistryStore store(folder + "/config/ketra3d/registry.ini");
    store.SetDword("Software\\Ketra\\3D Saver", "MusicVolume", uint32_t(musicVolume));
    if (!store.Flush()) return -2;
  }
  std::ofstream(folder + "/alsoft.conf") << alsoftConf;
  SaverProcess saver;
  saver.captureErrors = errors != nullptr;
  if (!saver.Start({"/t"},
                   {"SDL_VIDEODRIVER=offscreen", "KETRA3D_NO_MESSAGE_BOX=1", "KETRA3D_NOVSYNC=1", "KETRA3D_SEED=1",
                    "XDG_RUNTIME_DIR=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
                    "KETRA3D_FRAMES=" + std::to_string(frames), "ALSOFT_CONF=" + folder + "/alsoft.conf"},
                   folder))
    return -3;
  int status = saver.Wait(600);
  if (errors != nullptr) *errors = saver.ErrorOutput();
  return status;
}

// The level of the loudest half second of a recording, and how long it is.
struct Recording {
  float seconds = 0;
  float loudest = 0;
};

Recording Measure(const std::string& path) {
  std::vector<uint8_t> bytes;
  Recording r;
  PcmSound pcm;
  if (!ReadWholeFile(path, bytes) || !DecodeSound(bytes.data(), bytes.size(), false, pcm)) return r;
  r.seconds = float(pcm.Frames()) / float(pcm.rate);
  const size_t window = size_t(pcm.rate / 2) * size_t(pcm.channels);
  for (size_t at = 0; at + window <= pcm.samples.size(); at += window / 4) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += double(pcm.samples[i]) * pcm.samples[i];
    r.loudest = std::max(r.loudest, float(std::sqrt(sum / double(window)) / 32768.0));
  }
  return r;
}

TEST(SaverSound, TheDemoIsHeardAtTheUsersMusicVolume) {
  // Long enough for the music's fade-in (3 seconds of scene time) at any frame rate.
  const int kFrames = 400;
  Recording loud, quiet;
  for (int volume : {100, 10}) {
    TempFolder folder{"ketra_sound"};
    const std::string wav = folder.path + "/out.wav";
    ASSERT_EQ(RunDemo(folder.path, kFrames, volume, "[general]\ndrivers = wave\n[wave]\nfile = " + wav + "\n"), 0);
    (volume == 100 ? loud : quiet) = Measure(wav);
  }
  std::printf("recorded %.1f s and %.1f s; loudest half second %.4f at MusicVolume 100, %.4f at 10\n", loud.seconds,
              quiet.seconds, loud.loudest, quiet.loudest);
  ASSERT_GT(loud.seconds, 1.f) << "the saver wrote its sound";
  ASSERT_GT(quiet.seconds, 1.f);
  EXPECT_GT(loud.loudest, 0.02f) << "not silent";
  EXPECT_GT(quiet.loudest, 0.f);
  EXPECT_LT(quiet.loudest, loud.loudest * 0.3f) << "MusicVolume 10 against 100: " << quiet.loudest << " / "
                                                << loud.loudest;
}

TEST(SaverSound, RunsSilentAndQuietWithoutAnAudioDevice) {
  // No backend at all, and a backend whose device does not open (ALSA with a device it does not
  // know, as on a machine without a sound card): the saver plays on silently, and the failing
  // libraries print nothing of their own.
  for (const char* conf : {"[general]\ndrivers = no-such-backend\n",
                           "[general]\ndrivers = alsa\n[alsa]\ndevice = ketra_no_such_pcm\n"}) {
    TempFolder folder{"ketra_sound"};
    std::string errors;
    EXPECT_EQ(RunDemo(folder.path, 30, 0, conf, &errors), 0) << conf;
    EXPECT_EQ(errors, "") << conf;
  }
}

}  // namespace
