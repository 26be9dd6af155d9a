// Decoding throughput of the archive reader, in MB/s of unpacked output: in
// memory on each fixture archive and on a large generated archive, then the
// same archive tested by `ketra3d-pack test` and by the reference extractor
// (`lsar -t`, Debian package unar) as whole processes, in one run.
//   bench_decode [ARCHIVE...]   (default: the fixtures and a generated archive)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "media/archive_reader.h"
#include "platform/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Decodes every member repeatedly for at least half a second; returns MB/s.
double DecodeRate(const std::vector<uint8_t>& archive, uint64_t& unpacked) {
  ArchiveReader reader;
  int rounds = 0;
  unpacked = 0;
  auto start = Clock::now();
  do {
    uint64_t bytes = 0;
    bool ok = reader.ExtractAll(archive.data(), archive.size(),
                                [&](const ArchiveEntry&, ArchiveError result, const std::vector<uint8_t>& data) {
                                  if (result != ArchiveError::None) std::fprintf(stderr, "decode failed\n");
                                  bytes += data.size();
                                });
    if (!ok) return 0;
    unpacked = bytes;
    rounds++;
  } while (Seconds(start) < 0.5);
  return double(unpacked) * rounds / Seconds(start) / 1e6;
}

struct CommandTime {
  double wall = -1;  // seconds, median
  double cpu = -1;   // user + system seconds of the process, median
};

double ChildCpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs two commands alternately, so that both see the same machine load, and
// gives the median wall and CPU times of each; negative when a command fails.
// CPU time is the steadier figure on a busy machine.
std::pair<CommandTime, CommandTime> CompareCommands(const std::string& first, const std::string& second,
                                                    int runs = 7) {
  std::vector<double> wall[2], cpu[2];
  const std::string* commands[2] = {&first, &second};
  for (int i = 0; i < runs; i++) {
    for (int c = 0; c < 2; c++) {
      auto start = Clock::now();
      double cpuStart = ChildCpuSeconds();
      if (RunShell(*commands[c] + " >/dev/null 2>&1") != 0) return {};
      wall[c].push_back(Seconds(start));
      cpu[c].push_back(ChildCpuSeconds() - cpuStart);
    }
  }
  CommandTime result[2];
  for (int c = 0; c < 2; c++) {
    std::sort(wall[c].begin(), wall[c].end());
    std::sort(cpu[c].begin(), cpu[c].end());
    result[c] = {wall[c][runs / 2], cpu[c][runs / 2]};
  }
  return {result[0], result[1]};
}

std::string BinDir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return ".";
  std::string s(path, size_t(n));
  return s.substr(0, s.rfind('/'));
}

// A folder of mixed content (text, structured binary, audio-like samples,
// noise) to pack into the large archive.
bool MakeCorpus(const std::string& folder) {
  std::mt19937 rng(1234);
  mkdir(folder.c_str(), 0755);
  const char* words[] = {"scene", "model", "light", "camera", "texture", "water", "terrain", "the", "and",
                         "node", "float", "value", "render", "track", "sound", "sky", "sun", "flare"};
  std::string text;
  while (text.size() < 12u << 20) {
    text += words[std::min<size_t>(size_t(std::abs(std::normal_distribution<double>(0, 5)(rng))), 17)];
    text += (rng() % 9 == 0) ? "\n" : " ";
  }
  std::vector<uint8_t> binary(8u << 20);
  for (size_t i = 0; i < binary.size(); i += 4) {
    uint32_t v = uint32_t(i / 64) ^ (rng() % 16);
    std::copy_n(reinterpret_cast<uint8_t*>(&v), 4, binary.begin() + long(i));
  }
  std::vector<uint8_t> audio(6u << 20);
  for (size_t i = 0; i < audio.size(); i++)
    audio[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.01) + (rng() % 5));
  std::vector<uint8_t> noise(2u << 20);
  for (uint8_t& b : noise) b = uint8_t(rng());
  return WriteFileAtomically(folder + "/text.txt", text.data(), text.size(), 0644) &&
         WriteFileAtomically(folder + "/table.bin", binary.data(), binary.size(), 0644) &&
         WriteFileAtomically(folder + "/samples.raw", audio.data(), audio.size(), 0644) &&
         WriteFileAtomically(folder + "/noise.bin", noise.data(), noise.size(), 0644);
}

void Report(const std::string& path, bool compareWithUnar) {
  std::vector<uint8_t> archive;
  if (!ReadWholeFile(path, archive)) {
    std::printf("%-48s cannot read\n", path.c_str());
    return;
  }
  uint64_t unpacked = 0;
  double rate = DecodeRate(archive, unpacked);
  std::string name = path.substr(path.rfind('/') + 1);
  std::printf("%-48s %10.2f MB unpacked  in memory %8.1f MB/s\n", name.c_str(), unpacked / 1e6, rate);
  if (!compareWithUnar) return;
  auto [ours, theirs] = CompareCommands(BinDir() + "/ketra3d-pack test '" + path + "'", "lsar -t '" + path + "'");
  if (ours.wall <= 0 || theirs.wall <= 0) {
    std::printf("  (process comparison skipped: ketra3d-pack or lsar failed or missing)\n");
    return;
  }
  double mb = double(unpacked) / 1e6;
  std::printf("  ketra3d-pack test: %7.1f MB/s wall, %7.1f MB/s CPU | lsar -t: %7.1f MB/s wall, %7.1f MB/s CPU"
              " | faster by %.1fx wall, %.1fx CPU\n",
              mb / ours.wall, mb / ours.cpu, mb / theirs.wall, mb / theirs.cpu, theirs.wall / ours.wall,
              theirs.cpu / ours.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> archives(argv + 1, argv + argc);
  bool generated = false;
  std::string work;
  if (archives.empty()) {
    for (const char* f : {"zxtune_test_v2.rar", "zxtune_mm.rar", "sharpcompress_Rar2.rar",
                          "junrar_BoatModernEnglish-regular-unpack20.rar"})
      archives.push_back(std::string(KETRA_TEST_DATA) + "/rar20/" + f);
    const std::string dir = MakeTempFolder("ketra_bench_");
    if (!dir.empty() && MakeCorpus(dir + "/corpus")) {
      work = dir;
      std::string large = work + "/large.rar";
      if (RunShell(BinDir() + "/ketra3d-pack create '" + large + "' '" + work + "/corpus' >/dev/null") == 0) {
        archives.push_back(large);
        generated = true;
      } else {
        std::printf("(no large archive: ketra3d-pack create failed)\n");
      }
    }
  }
  for (const std::string& a : archives) Report(a, true);
  RemoveFolder(work);
  return generated || argc > 1 ? 0 : 1;
}
