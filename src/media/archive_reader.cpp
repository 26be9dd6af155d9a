// Block walk, member matching, stored members and CRC checks of the archive
// reader; the decompression itself lives in rar20_decoder.
#include "media/archive_reader.h"

#include <zlib.h>  // crc32()

#include <cctype>
#include <cstring>
#include <memory>

#include "media/rar20_decoder.h"

namespace {

// The opening bytes every archive must start with; Open compares them byte for byte.
constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr size_t kMainHeaderSize = 13;
// The fixed part of a file header before its name. Next needs at least this many bytes left before
// it reads any field.
constexpr size_t kFileHeaderSize = 32;
constexpr uint8_t kFileBlock = 0x74;
constexpr uint16_t kMainSolid = 0x08;
constexpr uint16_t kLongBlock = 0x8000;
constexpr uint16_t kUnicodeName = 0x200;
constexpr uint8_t kMethodStored = 0x30;

// Little-endian reads; callers make sure the bytes lie inside the buffer first.
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Turns one 16-bit unit into one to three UTF-8 bytes. For example, 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The Unicode name follows the stored name's NUL: a high byte, then groups of
// four two-bit opcodes saying how each character is formed (low byte only, low
// byte with the high byte, a full 16-bit character, or a run copied from the
// stored name, optionally shifted).
std::string DecodeUnicodeName(const uint8_t* name, size_t nameSize, const uint8_t* enc,
                              size_t encSize) {
  constexpr size_t kMaxChars = 1024;
  std::u16string chars;
  size_t pos = 0;
  // The first byte is the high byte used by opcode 1 and by shifted runs. Empty or failed input
  // gives an empty string, which Next replaces with the stored name.
  uint8_t high = pos < encSize ? enc[pos++] : 0;
  uint8_t flags = 0;
  int flagBits = 0;
  // kMaxChars caps the output, so a long encoding cannot grow the name without limit.
  while (pos < encSize && chars.size() < kMaxChars) {
    if (flagBits == 0) {
      flags = enc[pos++];
      flagBits = 8;
    }
    // The opcode is the top two bits of flags. Each pass shifts the next pair up, and after four
    // opcodes a fresh flags byte is read.
    switch (flags >> 6) {
      case 0:
        // If any opcode's operands run past the end of the encoding, the result is an empty
        // string, never a partial name.
        if (pos >= encSize) return {};
        chars += char16_t(enc[pos++]);
        break;
      case 1:
        if (pos >= encSize) return {};
        chars += char16_t(enc[pos++] | high << 8);
        break;
      case 2:
        if (pos + 1 >= encSize) return {};
        chars += char16_t(enc[pos] | enc[pos + 1] << 8);
        pos += 2;
        break;
      case 3: {
        if (pos >= encSize) return {};
        int length = enc[pos++];
        uint8_t correction = 0;
        bool shifted = (length & 0x80) != 0;
        if (shifted) {
          if (pos >= encSize) return {};
          correction = enc[pos++];
        }
        // A count of 0 to 127 means 2 to 129 copies. Each copy takes the stored-name byte at the
        // index of the character being produced. For example, run byte 0x81 with correction 0x10
        // copies three bytes, each raised by 0x10 modulo 256 and placed under the high byte.
        for (length = (length & 0x7F) + 2; length > 0 && chars.size() < kMaxChars; length--) {
          size_t i = chars.size();
          // A copy reaching past the stored name abandons the whole decode.
          if (i >= nameSize) return {};
          chars += shifted ? char16_t(((name[i] + correction) & 0xFF) | high << 8) : char16_t(name[i]);
        }
        break;
      }
    }
    flags = uint8_t(flags << 2);
    flagBits -= 2;
  }
  std::string utf8;
  for (char16_t c : chars) AppendUtf8(utf8, c);
  return utf8;
}

// Walks the blocks of one archive in memory.
class BlockWalker {
 public:
  BlockWalker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  ArchiveError Open() {
    if (size_ < sizeof(kMarker) || std::memcmp(data_, kMarker, sizeof(kMarker)) != 0)
      return ArchiveError::NotAnArchive;
    if (size_ - sizeof(kMarker) < kMainHeaderSize) return ArchiveError::ShortHeader;
    const uint8_t* main = data_ + sizeof(kMarker);
    // The solid flag decides whether Extract must also decode the members before the one it wants.
    solid_ = (Read16(main + 3) & kMainSolid) != 0;
    // A header size field below 13 is read as 13, so the walk never starts inside the main header.
    pos_ = sizeof(kMarker) + std::max<size_t>(kMainHeaderSize, Read16(main + 5));
    return ArchiveError::None;
  }

  bool solid() const { return solid_; }

  // Moves to the next file block; false at the end of the walk. The packed
  // data handed out is cut at the archive's end.
  bool Next(ArchiveEntry& entry, const uint8_t*& packed, size_t& packedAvailable) {
    // The first test stops the walk when an earlier block's size pointed past the end, which keeps
    // size_ - pos_ from wrapping. A tail shorter than a file header, such as a short end block,
    // also ends the walk.
    while (pos_ <= size_ && size_ - pos_ >= kFileHeaderSize) {
      const uint8_t* h = data_ + pos_;
      uint8_t type = h[2];
      uint16_t flags = Read16(h + 3);
      uint16_t headerSize = Read16(h + 5);
      // A header under 7 bytes cannot hold its own CRC, type, flags and size, so the walk treats
      // it as the end.
      if (headerSize < 7) return false;
      // Long blocks add a 32-bit data size after the header, letting non-file blocks be skipped
      // whole.
      size_t next = pos_ + headerSize + ((flags & kLongBlock) ? Read32(h + 7) : 0);
      // Stops if the sum wrapped around, so the position only ever moves forward.
      if (next <= pos_) return false;
      size_t start = pos_;
      pos_ = next;
      if (type != kFileBlock) continue;  // main, comment, sub-blocks, recovery records...

      entry = ArchiveEntry{};
      entry.flags = flags;
      entry.packedSize = Read32(h + 7);
      entry.unpackedSize = Read32(h + 11);
      entry.hostSystem = h[15];
      entry.crc = Read32(h + 16);
      entry.dateTime = Read32(h + 20);
      entry.unpackVersion = h[24];
      entry.method = h[25];
      entry.nameLength = Read16(h + 26);
      entry.attributes = Read32(h + 28);

      // The name field is clipped to the bytes left in the buffer.
      size_t nameAvailable = std::min<size_t>(entry.nameLength, size_ - start - kFileHeaderSize);
      const uint8_t* name = h + kFileHeaderSize;
      // The stored name ends at its first NUL. Bytes after that NUL, within the name field, hold
      // the encoded Unicode form.
      size_t plain = strnlen(reinterpret_cast<const char*>(name), nameAvailable);
      entry.name.assign(reinterpret_cast<const char*>(name),
                        std::min(plain, ArchiveReader::kMaxNameLength));
      // The encoded form only exists when the NUL falls inside the field.
      if ((flags & kUnicodeName) && plain < nameAvailable)
        entry.displayName = DecodeUnicodeName(name, plain, name + plain + 1, nameAvailable - plain - 1);
      if (entry.displayName.empty()) entry.displayName = entry.name;

      size_t dataStart = start + headerSize;
      // When the data would start at or past the buffer's end, zero bytes are available. The
      // stored-size test or the decoder then reports the member as Damaged.
      packed = dataStart < size_ ? data_ + dataStart : data_ + size_;
      packedAvailable = dataStart < size_ ? std::min<size_t>(entry.packedSize, size_ - dataStart) : 0;
      return true;
    }
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool solid_ = false;
};

// Unpacks one member into out (when not null) and checks its CRC; with check
// set and no out, the member is decoded and checked without keeping its bytes.
// Earlier members of a solid archive pass neither: they only fill the window.
ArchiveError UnpackMember(rar20::Decoder& decoder, bool solidArchive, const ArchiveEntry& entry,
                          const uint8_t* packed, size_t packedAvailable,
                          std::vector<uint8_t>* out, bool check) {
  // This test comes first, so an encrypted member of an unsupported version reports the version.
  if (entry.unpackVersion < 13 || entry.unpackVersion > 20) return ArchiveError::UnsupportedVersion;
  // Without the cipher an encrypted member can only fail; say why at once.
  if (entry.IsEncrypted()) return ArchiveError::Encrypted;
  // The size limit applies only when bytes are kept; a check-only decode keeps nothing.
  if (out != nullptr && entry.unpackedSize > ArchiveReader::kMaxUnpackedSize) return ArchiveError::TooLarge;
  // Any member whose bytes are kept is always CRC-checked.
  check = check || out != nullptr;

  uint32_t crc = uint32_t(crc32(0, nullptr, 0));
  // Empty members keep the initial CRC of 0, so their header CRC must be 0 to pass.
  bool empty = entry.IsDirectory() || (entry.unpackedSize == 0 && packedAvailable == 0);
  if (empty) {
    // Folders and empty files carry no data to decode.
  } else if (entry.method == kMethodStored) {
    // Without out or check, a stored member is skipped without reading it; the decoder never sees
    // its bytes.
    if (!check) return ArchiveError::None;
    // packedAvailable is already cut at the archive's end, so a truncated stored member fails here
    // instead of reading past the buffer.
    if (packedAvailable < entry.unpackedSize) return ArchiveError::Damaged;
    if (out != nullptr) out->assign(packed, packed + entry.unpackedSize);
    crc = uint32_t(crc32(crc, packed, entry.unpackedSize));
  } else {
    // The decoder keeps its window only for a solid-flagged block in a solid archive; any other
    // member starts afresh.
    bool continues = solidArchive && entry.IsSolid();
    if (!decoder.DecodeMember(packed, packedAvailable, entry.unpackedSize, continues, out,
                              check ? &crc : nullptr))
      return ArchiveError::Damaged;
  }
  // One comparison covers stored, compressed and empty members.
  if (check && crc != entry.crc) return ArchiveError::CrcMismatch;
  return ArchiveError::None;
}

}  // namespace

const char* ArchiveErrorText(ArchiveError error) {
  switch (error) {
    case ArchiveError::None: return "no error";
    case ArchiveError::NotAnArchive: return "not a RAR archive (marker block missing)";
    case ArchiveError::ShortHeader: return "archive header cut off";
    case ArchiveError::MemberNotFound: return "member not found";
    case ArchiveError::UnsupportedVersion: return "unsupported unpack version (only 13 to 20)";
    case ArchiveError::Encrypted: return "encrypted member (not supported)";
    case ArchiveError::TooLarge: return "member too large to unpack";
    case ArchiveError::Damaged: return "packed data damaged or cut off";
    case ArchiveError::CrcMismatch: return "CRC mismatch";
  }
  return "unknown error";
}

// Compares at most 512 characters, and names equal that far count as equal. For example,
// "data/Img.bmp" matches "DATA\IMG.BMP". Reaching the request's NUL with fold equal means the
// stored name ends there too.
bool MemberNamesMatch(const char* request, const char* stored) {
  constexpr size_t kMaxCompared = 512;
  if (request == nullptr || stored == nullptr || request[0] == '\0') return false;
  auto fold = [](char c) -> unsigned char {
    if (c == '\\' || c == '/') return '_';
    return (unsigned char)std::toupper((unsigned char)c);
  };
  for (size_t i = 0; i < kMaxCompared; i++) {
    if (fold(request[i]) != fold(stored[i])) return false;
    if (request[i] == '\0') return true;
  }
  return true;
}

bool ArchiveReader::Extract(const uint8_t* archive, size_t size, const char* name,
                            std::vector<uint8_t>& out, const char* /*password*/) {
  // Cleared first, so every failure path leaves out empty.
  out.clear();
  BlockWalker walker(archive, size);
  if ((error_ = walker.Open()) != ArchiveError::None) return false;

  // The decoder is made lazily: a non-solid archive with no match never allocates one.
  std::unique_ptr<rar20::Decoder> decoder;
  ArchiveEntry entry;
  const uint8_t* packed;
  size_t available;
  // Stays MemberNotFound when the walk ends without a match.
  error_ = ArchiveError::MemberNotFound;
  while (walker.Next(entry, packed, available)) {
    bool match = MemberNamesMatch(name, entry.name.c_str());
    // In a non-solid archive, unmatched members are skipped without decoding.
    if (!match && !walker.solid()) continue;
    // Earlier members of a solid archive are decoded only to fill the window.
    if (!decoder) decoder = std::make_unique<rar20::Decoder>();
    ArchiveError result = UnpackMember(*decoder, walker.solid(), entry, packed, available,
                                       match ? &out : nullptr, false);
    // Stops at the first failure, even of an earlier member, since the window is then unusable for
    // later members.
    if (result != ArchiveError::None || match) {
      error_ = result;
      break;
    }
  }
  if (error_ != ArchiveError::None) {
    out.clear();
    // Releases the memory of a partial member.
    out.shrink_to_fit();
    return false;
  }
  return true;
}

// Appends to out without clearing it. Returns -1 only when Open fails.
int ArchiveReader::List(const uint8_t* archive, size_t size, std::vector<ArchiveEntry>& out) {
  BlockWalker walker(archive, size);
  if ((error_ = walker.Open()) != ArchiveError::None) return -1;
  ArchiveEntry entry;
  const uint8_t* packed;
  size_t available;
  int count = 0;
  // A malformed block ends the walk, so entries after it are not listed and the count is not an
  // error.
  while (walker.Next(entry, packed, available)) {
    out.push_back(entry);
    count++;
  }
  return count;
}

bool ArchiveReader::ExtractAll(const uint8_t* archive, size_t size, const Visitor& visit,
                               bool keepBytes) {
  BlockWalker walker(archive, size);
  if ((error_ = walker.Open()) != ArchiveError::None) return false;
  // One decoder serves the whole pass, so solid chains carry across members.
  rar20::Decoder decoder;
  ArchiveEntry entry;
  const uint8_t* packed;
  size_t available;
  std::vector<uint8_t> data;
  while (walker.Next(entry, packed, available)) {
    data.clear();
    ArchiveError result =
        UnpackMember(decoder, walker.solid(), entry, packed, available, keepBytes ? &data : nullptr, true);
    // The visitor never sees the partial bytes of a failed member.
    if (result != ArchiveError::None) data.clear();
    visit(entry, result, data);
  }
  // True even when members fail; each member's outcome goes to visit instead.
  return true;
}
