// Compression benchmark of the RAR 2.0 writer against gzip -9 and xz -6 on a
// corpus (the reader fixtures' expected files, plus any folders given on the
// command line): sizes per file and in total, compression speed at each
// level, and decompression speed of our reader against unar on the same
// archive. Runs gzip, xz and unar as commands; those missing are left out.
//
//   bench_compress [--repeat N] [FOLDER...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "media/archive_reader.h"
#include "media/archive_writer.h"
#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace {

struct CorpusFile {
  std::string label;
  fs::path path;
  std::vector<uint8_t> data;
};

// CPU seconds of this process and of its waited-for children, and wall time.
struct Clock {
  double self, children, wall;
  static Clock Now() {
    rusage self{}, kids{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &kids);
    auto secs = [](const rusage& r) {
      return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return {secs(self), secs(kids), wall};
  }
};

bool HaveCommand(const char* name) { return RunShell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0; }

// Size of a command's standard output for the file on its standard input.
long OutputSize(const std::string& command, const fs::path& file) {
  const std::string count = RunCommand(command + " < " + Quote(file.string()) + " | wc -c", Capture::kOutputOnly).output;
  long size = -1;
  if (std::sscanf(count.c_str(), "%ld", &size) != 1) size = -1;
  return size;
}

std::vector<uint8_t> Pack(const std::vector<CorpusFile>& files, int level, bool solid,
                          std::vector<MemberReport>* reports = nullptr) {
  ArchiveWriter writer({level, solid, 3});
  for (const CorpusFile& f : files) {
    writer.AddFile(f.label, f.data.data(), f.data.size(), DosDateTime(0));
    if (reports) reports->push_back(writer.LastMember());
  }
  return writer.Finish();
}

void Line() { std::printf("%s\n", std::string(100, '-').c_str()); }

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  std::vector<fs::path> folders = {fs::path(KETRA_TEST_DATA) / "rar20"};
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else {
      folders.push_back(a);
    }
  }

  // The corpus: every regular file of the expected folders of the fixtures,
  // and every file of the folders named on the command line.
  std::vector<CorpusFile> corpus;
  for (size_t k = 0; k < folders.size(); k++) {
    std::vector<fs::path> paths;
    for (const auto& e : fs::recursive_directory_iterator(folders[k])) {
      if (!e.is_regular_file()) continue;
      if (k == 0 && e.path().parent_path().string().find(".expected") == std::string::npos) continue;
      paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
      CorpusFile f{fs::relative(p, folders[k]).string(), p, {}};
      if (!ReadWholeFile(p.string(), f.data)) continue;
      corpus.push_back(std::move(f));
    }
  }
  uint64_t total = 0;
  for (const CorpusFile& f : corpus) total += f.data.size();
  std::printf("corpus: %zu files, %llu bytes\n", corpus.size(), (unsigned long long)total);

  const bool gzip = HaveCommand("gzip"), xz = HaveCommand("xz"), unar = HaveCommand("unar");

  // [SECTION] Sizes
  std::vector<MemberReport> normal, best;
  std::vector<uint8_t> archive = Pack(corpus, 3, false, &normal);
  std::vector<uint8_t> bestArchive = Pack(corpus, 5, false, &best);
  std::vector<uint8_t> solidArchive = Pack(corpus, 5, true);
  Line();
  std::printf("%-52s %9s %9s %9s %9s %9s\n", "file", "size", "rar m3", "rar m5", "gzip -9", "xz -6");
  Line();
  long sumGzip = 0, sumXz = 0;
  uint64_t sumNormal = 0, sumBest = 0;
  for (size_t i = 0; i < corpus.size(); i++) {
    long g = gzip ? OutputSize("gzip -9 -n -c", corpus[i].path) : -1;
    long x = xz ? OutputSize("xz -6 -c", corpus[i].path) : -1;
    sumGzip += g;
    sumXz += x;
    sumNormal += normal[i].packedSize;
    sumBest += best[i].packedSize;
    std::string label = corpus[i].label.size() > 52 ? "..." + corpus[i].label.substr(corpus[i].label.size() - 49) : corpus[i].label;
    std::printf("%-52s %9zu %9u %9u %9ld %9ld%s\n", label.c_str(), corpus[i].data.size(), normal[i].packedSize,
                best[i].packedSize, g, x, normal[i].audio ? "  (audio mode)" : "");
  }
  Line();
  std::printf("%-52s %9llu %9llu %9llu %9ld %9ld\n", "total of the members", (unsigned long long)total,
              (unsigned long long)sumNormal, (unsigned long long)sumBest, sumGzip, sumXz);
  std::printf("%-52s %9s %9zu %9zu\n", "whole archive (headers included)", "", archive.size(), bestArchive.size());
  std::printf("%-52s %9s %9s %9zu\n", "solid archive, level 5", "", "", solidArchive.size());
  if (gzip)
    std::printf("rar m3 / gzip -9 = %.3f, rar m5 / gzip -9 = %.3f (archive with headers: %.3f)\n",
                double(sumNormal) / double(sumGzip), double(sumBest) / double(sumGzip),
                double(archive.size()) / double(sumGzip));

  // [SECTION] Compression speed
  // Each compressor packs the corpus concatenated into one stream (so that
  // process start-up does not count for the commands), and ours also packs
  // the files one by one into an archive. CPU time is counted (this process
  // for ours, the children for gzip and xz), the best of the repeats.
  std::vector<uint8_t> stream;
  for (const CorpusFile& f : corpus) stream.insert(stream.end(), f.data.begin(), f.data.end());
  TempFolder temp("ketra_bench_");
  fs::path dir = temp.path;
  std::string error;
  WriteFileAtomically((dir / "stream").string(), stream.data(), stream.size(), 0644, &error);
  Line();
  std::printf("%-36s %12s %12s %14s\n", "compressor (one stream)", "output", "CPU s", "MB/s (CPU)");
  Line();
  auto ours = [&](const char* what, int level, bool files) {
    double bestTime = 1e30;
    size_t size = 0;
    for (int r = 0; r < repeat; r++) {
      Clock a = Clock::Now();
      if (files) {
        size = Pack(corpus, level, false).size();
      } else {
        ArchiveWriter writer({level, false, 3});
        writer.AddFile("stream", stream.data(), stream.size(), 0);
        size = writer.Finish().size();
      }
      Clock b = Clock::Now();
      bestTime = std::min(bestTime, b.self - a.self);
    }
    std::printf("%-36s %12zu %12.3f %14.1f\n", (std::string(what) + std::to_string(level)).c_str(), size, bestTime,
                double(total) / 1e6 / std::max(bestTime, 1e-6));
  };
  for (int level : {1, 2, 3, 4, 5}) ours("rar20 level ", level, false);
  auto external = [&](const char* name, const std::string& command) {
    double bestTime = 1e30;
    long size = OutputSize(command, dir / "stream");
    for (int r = 0; r < repeat; r++) {
      Clock a = Clock::Now();
      std::string line = command + " < " + Quote((dir / "stream").string()) + " > /dev/null";
      if (RunShell(line) != 0) return;
      Clock b = Clock::Now();
      bestTime = std::min(bestTime, b.children - a.children);
    }
    std::printf("%-36s %12ld %12.3f %14.1f\n", name, size, bestTime, double(total) / 1e6 / std::max(bestTime, 1e-6));
  };
  if (gzip) external("gzip -9", "gzip -9 -n -c");
  if (xz) external("xz -6", "xz -6 -c");
  ours("rar20 archive of the files, level ", 3, true);

  // [SECTION] Decompression speed
  Line();
  std::printf("%-36s %12s %12s %14s\n", "decoder (level 3 archive)", "members", "CPU s", "MB/s (CPU)");
  Line();
  {
    double bestTime = 1e30;
    int members = 0;
    for (int r = 0; r < repeat; r++) {
      ArchiveReader reader;
      members = 0;
      Clock a = Clock::Now();
      reader.ExtractAll(archive.data(), archive.size(),
                        [&](const ArchiveEntry&, ArchiveError e, const std::vector<uint8_t>&) { members += e == ArchiveError::None; });
      Clock b = Clock::Now();
      bestTime = std::min(bestTime, b.self - a.self);
    }
    std::printf("%-36s %12d %12.3f %14.1f\n", "our reader (ExtractAll)", members, bestTime,
                double(total) / 1e6 / std::max(bestTime, 1e-6));
  }
  if (unar) {
    WriteFileAtomically((dir / "a.rar").string(), archive.data(), archive.size(), 0644, &error);
    double bestTime = 1e30;
    for (int r = 0; r < repeat; r++) {
      fs::remove_all(dir / "out");
      Clock a = Clock::Now();
      std::string line = "unar -q -D -o " + Quote((dir / "out").string()) + " " + Quote((dir / "a.rar").string()) + " >/dev/null 2>&1";
      if (RunShell(line) != 0) break;
      Clock b = Clock::Now();
      bestTime = std::min(bestTime, b.children - a.children);
    }
    std::printf("%-36s %12zu %12.3f %14.1f\n", "unar (whole process, files written)", corpus.size(), bestTime,
                double(total) / 1e6 / std::max(bestTime, 1e-6));
  }
  fs::remove_all(dir);
  return 0;
}
