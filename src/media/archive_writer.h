// Writer of RAR archives that our archive reader and other RAR 2.0
// extractors read: marker, main header, one block per file and per folder,
// members stored or compressed with RAR 2.0 (unpack version 20), optionally
// solid. Builds the archive in memory; PackFolder walks a folder on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rar20 {
class Encoder;
}

struct ArchiveWriterOptions {
  // 0 stores every member (method 0x30); 1..5 compress with methods 0x31..0x35
  // (all RAR 2.0, unpack version 20; higher levels search harder). 3 is the
  // method of the shipped pack.
  int level = 3;
  // Members continue the compressor state of the previous compressed member.
  bool solid = false;
  // Host system of the file blocks: 3 (Unix) stores Unix modes as attributes.
  uint8_t hostSystem = 3;
};

// Attributes of Unix hosts: the file type and permission bits of st_mode.
constexpr uint32_t kUnixFileAttributes = 0100644;
constexpr uint32_t kUnixDirectoryAttributes = 040755;

// MS-DOS date and time (local time) of a Unix time; times before 1980 give
// 1980-01-01 00:00.
uint32_t DosDateTime(std::time_t time);

// What happened to one member, for progress reports and statistics.
struct MemberReport {
  std::string name;
  bool directory = false;
  uint32_t unpackedSize = 0;
  uint32_t packedSize = 0;
  uint8_t method = 0;
  bool audio = false;  // compressed in multimedia mode
};

class ArchiveWriter {
 public:
  static constexpr size_t kMaxNameLength = 1023;  // readers keep 259; longer names are refused

  explicit ArchiveWriter(const ArchiveWriterOptions& options = {});
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Adds a folder entry. Names use '\' or '/' as separators; they are stored
  // with '\'. Returns false (and sets error) for an empty or too long name.
  bool AddDirectory(const std::string& name, uint32_t dosTime,
                    uint32_t attributes = kUnixDirectoryAttributes, std::string* error = nullptr);

  // Adds a file: compressed, or stored when compression does not make it
  // smaller (or when the level is 0). Files of 4 GiB or more are refused.
  bool AddFile(const std::string& name, const uint8_t* data, size_t size, uint32_t dosTime,
               uint32_t attributes = kUnixFileAttributes, std::string* error = nullptr);

  // Appends the end-of-archive block and hands over the archive's bytes. The
  // writer is empty afterwards and must not be used again.
  std::vector<uint8_t> Finish();

  // The member added last.
  const MemberReport& LastMember() const { return last_; }

 private:
  void AppendFileBlock(const std::string& storedName, uint16_t extraFlags, uint32_t packedSize,
                       uint32_t unpackedSize, uint32_t crc, uint32_t dosTime, uint8_t method,
                       uint32_t attributes);

  ArchiveWriterOptions options_;
  std::vector<uint8_t> out_;
  std::unique_ptr<rar20::Encoder> encoder_;
  bool chainOpen_ = false;  // the block written last was a compressed member (solid archives)
  MemberReport last_;
};

// Progress of PackFolder: called after each member with the bytes of file
// data done so far and in total.
using PackProgress =
    std::function<void(const MemberReport& member, uint64_t bytesDone, uint64_t bytesTotal)>;

// Packs every file and sub-folder below folder (names relative to it, in byte
// order of their names): first the directory entries of all folders, then the
// files; solid archives order the files by extension first. Symbolic links to
// files and folders are followed; other special files are skipped.
bool PackFolder(const std::string& folder, const ArchiveWriterOptions& options,
                std::vector<uint8_t>& archive, std::string& error,
                const PackProgress& progress = {});
