// ketra3d-pack: creates, lists, tests and unpacks media packs (RAR archives),
// on their own or embedded in a saver executable, and embeds a pack into a saver.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "media/archive_reader.h"
#include "media/archive_writer.h"
#include "media/pack_embed.h"
#include "platform/file_io.h"
#include "platform/resources.h"

namespace {

// Usage only prints; its callers return exit status 2.
void Usage() {
  std::fprintf(stderr,
               "usage: ketra3d-pack create [--store|--level N|--solid] ARCHIVE FOLDER\n"
               "       ketra3d-pack list ARCHIVE\n"
               "       ketra3d-pack test ARCHIVE\n"
               "       ketra3d-pack extract ARCHIVE MEMBER OUTFILE\n"
               "       ketra3d-pack unpack ARCHIVE FOLDER\n"
               "       ketra3d-pack embed SAVER ARCHIVE [OUTPUT]\n"
               "ARCHIVE may be '--from-exe SAVER' to use the pack embedded in a saver.\n"
               "create: N is 0 (store) to 5 (best), default 3; --solid makes a solid archive.\n");
}

// Prints one prefixed line on stderr and returns exit status 1, for use in a return statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "ketra3d-pack: %s\n", message.c_str());
  return 1;
}

// Loads the archive named at args[at] (or '--from-exe SAVER'); advances at.
// An archive on disk is mapped; one inside a saver is copied out of it.
struct LoadedArchive {
  // Only filled for an archive on disk; it must stay open while bytes is used.
  MappedFile file;
  // Holds the pack read out of a saver.
  std::vector<uint8_t> copy;
  // Points into either file's mapping or copy's buffer, so the struct must stay in place while the
  // span is used.
  std::span<const uint8_t> bytes;
};

// On success at is advanced by 2 for "--from-exe SAVER" or by 1 for a path. For example, args
// {"list", "--from-exe", "s.scr"} with at = 1 ends with at = 3.
bool LoadArchive(const std::vector<std::string>& args, size_t& at, LoadedArchive& archive,
                 std::string& error) {
  if (at >= args.size()) {
    error = "missing ARCHIVE";
    return false;
  }
  if (args[at] == "--from-exe") {
    if (at + 1 >= args.size()) {
      error = "missing SAVER after --from-exe";
      return false;
    }
    at += 2;
    // After the advance, args[at - 1] is the SAVER path.
    if (!ReadResourceFromFile(args[at - 1], kMediaDataType, kMediaDataId, archive.copy, error)) return false;
    archive.bytes = archive.copy;
    return true;
  }
  if (!archive.file.Open(args[at++], &error)) return false;
  archive.bytes = {archive.file.data(), archive.file.size()};
  return true;
}

// Entries that are directories get a trailing backslash on their name. List returns a negative
// value on failure.
int List(std::span<const uint8_t> archive) {
  ArchiveReader reader;
  std::vector<ArchiveEntry> entries;
  if (reader.List(archive.data(), archive.size(), entries) < 0)
    return Fail(ArchiveErrorText(reader.LastError()));
  std::printf("%-40s %10s %10s %-6s %s\n", "name", "unpacked", "packed", "method", "version");
  for (const ArchiveEntry& e : entries) {
    std::string name = e.displayName + (e.IsDirectory() ? "\\" : "");
    std::printf("%-40s %10u %10u 0x%02x   %u\n", name.c_str(), e.unpackedSize, e.packedSize,
                e.method, e.unpackVersion);
  }
  return 0;
}

// Each member is decoded without keeping its bytes, and every member gets an OK or FAILED line.
// The exit status is 1 when any member fails or when the walk itself fails.
int Test(std::span<const uint8_t> archive) {
  ArchiveReader reader;
  int members = 0, failed = 0;
  bool ok = reader.ExtractAll(archive.data(), archive.size(),
                              [&](const ArchiveEntry& e, ArchiveError result, const std::vector<uint8_t>&) {
                                members++;
                                if (result == ArchiveError::None) {
                                  std::printf("OK      %s\n", e.displayName.c_str());
                                } else {
                                  failed++;
                                  std::printf("FAILED  %s: %s\n", e.displayName.c_str(), ArchiveErrorText(result));
                                }
                              },
                              /*keepBytes=*/false);
  if (!ok) return Fail(ArchiveErrorText(reader.LastError()));
  std::printf("%d members, %d failed\n", members, failed);
  return failed == 0 ? 0 : 1;
}

// The member is first looked up by the name as given. On failure, the first entry whose display
// name differs from its stored name and matches the request is tried again by its stored name. If
// no entry matches, the first attempt's error is reported.
int ExtractOne(std::span<const uint8_t> archive, const std::string& member, const std::string& outFile) {
  ArchiveReader reader;
  std::vector<uint8_t> data;
  if (!reader.Extract(archive.data(), archive.size(), member.c_str(), data)) {
    // Members with a Unicode name can also be asked for by that name.
    ArchiveError error = reader.LastError();
    std::vector<ArchiveEntry> entries;
    // The result of List is ignored; an empty list simply means there is no retry.
    reader.List(archive.data(), archive.size(), entries);
    bool retried = false;
    for (const ArchiveEntry& e : entries) {
      if (e.displayName != e.name && MemberNamesMatch(member.c_str(), e.displayName.c_str())) {
        retried = reader.Extract(archive.data(), archive.size(), e.name.c_str(), data);
        error = reader.LastError();
        break;
      }
    }
    if (!retried) return Fail(member + ": " + ArchiveErrorText(error));
  }
  std::string error;
  if (!WriteFileAtomically(outFile, data.data(), data.size(), 0644, &error)) return Fail(error);
  return 0;
}

// A stored name may not leave the target folder.
bool IsSafeMemberPath(const std::string& name) {
  // Rejects an empty name, a leading slash or backslash, a drive letter, and any ".." component.
  // "a/../b" fails on its middle part, while "a/..b" passes because "..b" is three characters
  // long.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  size_t start = 0;
  // Using <= makes the loop look at the part after the last separator; start = end + 1 then moves
  // past the end of the string and ends the loop.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Creates each prefix that ends just before a '/', then the whole path. "out/a/b" creates "out",
// "out/a" and "out/a/b". EEXIST is accepted, starting at i = 1 skips the empty prefix of a leading
// '/', and an empty path returns true. Only '/' splits the path.
bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

int Unpack(std::span<const uint8_t> archive, const std::string& folder) {
  // The target folder must exist before any member is written.
  if (!MakeFolders(folder)) return Fail("cannot create folder " + folder);
  ArchiveReader reader;
  int failed = 0;
  bool ok = reader.ExtractAll(archive.data(), archive.size(),
                              [&](const ArchiveEntry& e, ArchiveError result, const std::vector<uint8_t>& data) {
    // The path is checked before the extraction result, so a refused name is reported as refused
    // even when its data also failed.
    if (!IsSafeMemberPath(e.displayName)) {
      std::fprintf(stderr, "ketra3d-pack: refused %s: path leaves the target folder\n", e.displayName.c_str());
      failed++;
      return;
    }
    if (result != ArchiveError::None) {
      std::fprintf(stderr, "ketra3d-pack: %s: %s\n", e.displayName.c_str(), ArchiveErrorText(result));
      failed++;
      return;
    }
    std::string relative = e.displayName;
    // Stored names may use backslashes; they are turned into '/' so that MakeFolders, which splits
    // only on '/', builds the parent folders.
    for (char& c : relative)
      if (c == '\\') c = '/';
    std::string path = folder + "/" + relative;
    std::string error;
    bool written = e.IsDirectory()
                       ? MakeFolders(path)
                       : MakeFolders(path.substr(0, path.rfind('/'))) &&
                             WriteFileAtomically(path, data.data(), data.size(), 0644, &error);
    if (!written) {
      std::fprintf(stderr, "ketra3d-pack: cannot write %s %s\n", path.c_str(), error.c_str());
      failed++;
    }
  });
  if (!ok) return Fail(ArchiveErrorText(reader.LastError()));
  return failed == 0 ? 0 : 1;
}

// main passes the saver as the output when OUTPUT is omitted, so the saver is then rewritten in
// place.
int Embed(const std::string& saver, const std::string& archivePath, const std::string& output) {
  std::vector<uint8_t> archive;
  std::string error;
  if (!ReadWholeFile(archivePath, archive, &error)) return Fail(error);
  if (!EmbedMediaPack(saver, archive, output, error)) return Fail(archivePath + ": " + error);
  return 0;
}

// True when path lies below folder (both resolved; a path that does not exist
// yet is resolved through its folder).
bool IsInside(const std::string& path, const std::string& folder) {
  // canonical needs folder to exist, and any resolution error counts as not inside.
  std::error_code ec;
  std::filesystem::path base = std::filesystem::canonical(folder, ec);
  if (ec) return false;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  // True only when every component of base matches and target has more. With folder /data,
  // /data/x.rar is inside; /data itself and /database are not.
  auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  return b == base.end() && t != target.end();
}

// Folders of this many bytes or more get progress reports.
constexpr uint64_t kProgressThreshold = 8u << 20;

int Create(const std::vector<std::string>& args) {
  ArchiveWriterOptions options;
  size_t at = 1;
  // Options are read while the arguments start with "--". "--level" with no value after it, or any
  // unknown option, gives usage and status 2.
  for (; at < args.size() && args[at].rfind("--", 0) == 0; at++) {
    const std::string& option = args[at];
    if (option == "--store") {
      options.level = 0;
    } else if (option == "--solid") {
      options.solid = true;
    } else if (option == "--level" && at + 1 < args.size()) {
      const std::string& value = args[++at];
      // Only the single digits 0 to 5 are accepted, so "05" and "10" are rejected.
      if (value.size() != 1 || value[0] < '0' || value[0] > '5') return Fail("--level takes 0 to 5");
      options.level = value[0] - '0';
    } else {
      Usage();
      return 2;
    }
  }
  if (args.size() != at + 2) {
    Usage();
    return 2;
  }
  const std::string& archivePath = args[at];
  const std::string& folder = args[at + 1];

  // An archive written into the folder it packs would pack its own old copy.
  if (IsInside(archivePath, folder)) return Fail("ARCHIVE must not be inside FOLDER");

  // On a terminal one line is redrawn with '\r'; otherwise a line is printed each time the
  // percentage enters a new tenth, so 3%, 9% and 12% print at 3% and 12%.
  const bool tty = isatty(2) != 0;
  bool reporting = false;
  int lastTenth = -1;
  auto progress = [&](const MemberReport& member, uint64_t done, uint64_t total) {
    // A folder smaller than the threshold prints no progress, and reporting stays false.
    if (total < kProgressThreshold) return;
    reporting = true;
    int percent = int(done * 100 / total);
    if (tty) {
      std::fprintf(stderr, "\r%3d%%  %-60.60s", percent, member.name.c_str());
    } else if (percent / 10 != lastTenth) {
      lastTenth = percent / 10;
      std::fprintf(stderr, "ketra3d-pack: %3d%% %s\n", percent, member.name.c_str());
    }
  };

  std::vector<uint8_t> archive;
  std::string error;
  uint64_t files = 0, folders = 0, unpacked = 0;
  // Called per member: it counts files or folders, sums the unpacked sizes, and then passes the
  // call on to progress.
  auto count = [&](const MemberReport& member, uint64_t done, uint64_t total) {
    (member.directory ? folders : files)++;
    unpacked += member.unpackedSize;
    progress(member, done, total);
  };
  bool ok = PackFolder(folder, options, archive, error, count);
  // Ends the '\r' line before any error or summary is printed, so nothing is appended to it.
  if (reporting && tty) std::fprintf(stderr, "\n");
  if (!ok) return Fail(error);
  // The archive is built in memory and written only after PackFolder succeeds, so a failed pack
  // writes no archive file.
  if (!WriteFileAtomically(archivePath, archive.data(), archive.size(), 0644, &error)) return Fail(error);
  std::printf("%s: %llu files, %llu folders, %llu bytes packed into %zu\n", archivePath.c_str(),
              (unsigned long long)files, (unsigned long long)folders, (unsigned long long)unpacked,
              archive.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    Usage();
    return 2;
  }
  const std::string command = args[0];
  // create and embed parse their own arguments; the other commands share LoadArchive.
  if (command == "create") return Create(args);
  if (command == "embed") {
    if (args.size() < 3 || args.size() > 4) {
      Usage();
      return 2;
    }
    return Embed(args[1], args[2], args.size() == 4 ? args[3] : args[1]);
  }

  size_t at = 1;
  LoadedArchive loaded;
  std::string error;
  // Operands counted after ARCHIVE: extract takes MEMBER and OUTFILE, unpack takes FOLDER, list
  // and test take none.
  const size_t operands = command == "extract" ? 2 : command == "unpack" ? 1 : 0;
  if (command != "list" && command != "test" && command != "extract" && command != "unpack") {
    Usage();
    return 2;
  }
  // The archive is loaded before the count is checked, so a load error is reported ahead of a
  // usage error. loaded lives until main returns, which keeps archive valid.
  if (!LoadArchive(args, at, loaded, error)) return Fail(error);
  std::span<const uint8_t> archive = loaded.bytes;
  if (args.size() != at + operands) {
    Usage();
    return 2;
  }
  if (command == "list") return List(archive);
  if (command == "test") return Test(archive);
  if (command == "extract") return ExtractOne(archive, args[at], args[at + 1]);
  return Unpack(archive, args[at]);
}
