// ketra3d-pack: lists, tests and unpacks media packs (RAR archives), on their
// own or embedded in a saver executable, and embeds a pack into a saver.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/archive_reader.h"
#include "platform/file_io.h"
#include "platform/resources.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: ketra3d-pack list ARCHIVE\n"
               "       ketra3d-pack test ARCHIVE\n"
               "       ketra3d-pack extract ARCHIVE MEMBER OUTFILE\n"
               "       ketra3d-pack unpack ARCHIVE FOLDER\n"
               "       ketra3d-pack embed SAVER ARCHIVE [OUTPUT]\n"
               "ARCHIVE may be '--from-exe SAVER' to use the pack embedded in a saver.\n");
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "ketra3d-pack: %s\n", message.c_str());
  return 1;
}

// Loads the archive named at args[at] (or '--from-exe SAVER'); advances at.
bool LoadArchive(const std::vector<std::string>& args, size_t& at, std::vector<uint8_t>& archive,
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
    return ReadResourceFromFile(args[at - 1], kMediaDataType, kMediaDataId, archive, error);
  }
  return ReadWholeFile(args[at++], archive, &error);
}

int List(const std::vector<uint8_t>& archive) {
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

int Test(const std::vector<uint8_t>& archive) {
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
                              });
  if (!ok) return Fail(ArchiveErrorText(reader.LastError()));
  std::printf("%d members, %d failed\n", members, failed);
  return failed == 0 ? 0 : 1;
}

int ExtractOne(const std::vector<uint8_t>& archive, const std::string& member, const std::string& outFile) {
  ArchiveReader reader;
  std::vector<uint8_t> data;
  if (!reader.Extract(archive.data(), archive.size(), member.c_str(), data)) {
    // Members with a Unicode name can also be asked for by that name.
    std::vector<ArchiveEntry> entries;
    reader.List(archive.data(), archive.size(), entries);
    bool retried = false;
    for (const ArchiveEntry& e : entries) {
      if (e.displayName != e.name && MemberNamesMatch(member.c_str(), e.displayName.c_str())) {
        retried = reader.Extract(archive.data(), archive.size(), e.name.c_str(), data);
        break;
      }
    }
    if (!retried) return Fail(member + ": " + ArchiveErrorText(reader.LastError()));
  }
  std::string error;
  if (!WriteFileAtomically(outFile, data.data(), data.size(), 0644, &error)) return Fail(error);
  return 0;
}

// A stored name may not leave the target folder.
bool IsSafeMemberPath(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

int Unpack(const std::vector<uint8_t>& archive, const std::string& folder) {
  if (!MakeFolders(folder)) return Fail("cannot create folder " + folder);
  ArchiveReader reader;
  int failed = 0;
  bool ok = reader.ExtractAll(archive.data(), archive.size(),
                              [&](const ArchiveEntry& e, ArchiveError result, const std::vector<uint8_t>& data) {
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

int Embed(const std::string& saver, const std::string& archivePath, const std::string& output) {
  std::vector<uint8_t> archive;
  std::string error;
  if (!ReadWholeFile(archivePath, archive, &error)) return Fail(error);
  ArchiveReader reader;
  std::vector<ArchiveEntry> entries;
  if (reader.List(archive.data(), archive.size(), entries) < 0)
    return Fail(archivePath + ": " + ArchiveErrorText(reader.LastError()));
  if (!UpdateResourceInFile(saver, output, kMediaDataType, kMediaDataId, archive, error)) return Fail(error);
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
  if (command == "embed") {
    if (args.size() < 3 || args.size() > 4) {
      Usage();
      return 2;
    }
    return Embed(args[1], args[2], args.size() == 4 ? args[3] : args[1]);
  }

  size_t at = 1;
  std::vector<uint8_t> archive;
  std::string error;
  const size_t operands = command == "extract" ? 2 : command == "unpack" ? 1 : 0;
  if (command != "list" && command != "test" && command != "extract" && command != "unpack") {
    Usage();
    return 2;
  }
  if (!LoadArchive(args, at, archive, error)) return Fail(error);
  if (args.size() != at + operands) {
    Usage();
    return 2;
  }
  if (command == "list") return List(archive);
  if (command == "test") return Test(archive);
  if (command == "extract") return ExtractOne(archive, args[at], args[at + 1]);
  return Unpack(archive, args[at]);
}
