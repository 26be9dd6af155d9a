// Reader of RAR archives held in memory whose members use unpack version 20
// (RAR 2.0 compression, multimedia mode, solid archives) or are stored. Finds
// members by name, decompresses them and checks their CRC-32; lists members.
// Every read is bounded by the archive's size: damaged input fails cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ArchiveEntry {
  std::string name;         // as stored (up to its first NUL, at most 259 bytes)
  std::string displayName;  // UTF-8 form of the stored Unicode name, else name
  uint16_t nameLength = 0;  // the header's name size field
  uint16_t flags = 0;
  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  uint8_t hostSystem = 0;
  uint32_t crc = 0;
  uint32_t dateTime = 0;  // DOS date and time
  uint8_t unpackVersion = 0;
  uint8_t method = 0;
  uint32_t attributes = 0;

  bool IsDirectory() const { return (flags & 0xE0) == 0xE0; }
  bool IsEncrypted() const { return (flags & 0x04) != 0; }
  bool IsSolid() const { return (flags & 0x10) != 0; }
};

enum class ArchiveError {
  None,
  NotAnArchive,        // the marker block is missing
  ShortHeader,         // the main header is cut off
  MemberNotFound,
  UnsupportedVersion,  // unpack version outside 13..20
  Encrypted,           // encrypted members need a password we cannot use
  TooLarge,            // unpacked size beyond what we allocate
  Damaged,             // packed data malformed or cut off
  CrcMismatch,
};

const char* ArchiveErrorText(ArchiveError error);

// Request and stored names match when they are equal after turning slash and
// backslash into underscore and ASCII letters to upper case.
bool MemberNamesMatch(const char* request, const char* stored);

class ArchiveReader {
 public:
  // Largest member we agree to unpack: the size comes from an untrusted header.
  static constexpr uint32_t kMaxUnpackedSize = 512u << 20;
  static constexpr size_t kMaxNameLength = 259;

  // Extracts the first member whose name matches. On failure out is empty.
  // Encrypted members fail: the archives we read carry none.
  bool Extract(const uint8_t* archive, size_t size, const char* name, std::vector<uint8_t>& out,
               const char* password = "");

  // Appends one entry per file block (directories included) in archive order
  // and returns their number, or -1 when the data is not an archive.
  int List(const uint8_t* archive, size_t size, std::vector<ArchiveEntry>& out);

  // Decodes every member in archive order in one pass, calling visit with the
  // entry, the outcome and, on success, the member's bytes. With keepBytes
  // false the members are only decoded and checked, and visit sees no bytes.
  // Returns false when the data is not an archive.
  using Visitor =
      std::function<void(const ArchiveEntry&, ArchiveError, const std::vector<uint8_t>&)>;
  bool ExtractAll(const uint8_t* archive, size_t size, const Visitor& visit, bool keepBytes = true);

  ArchiveError LastError() const { return error_; }

 private:
  ArchiveError error_ = ArchiveError::None;
};
