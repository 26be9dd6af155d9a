// Archive blocks of the writer (marker, main header, file and folder blocks,
// end block) and the folder walk of PackFolder; compression is rar20_encoder.
// Uses zlib's crc32 and the platform's whole-file reading.
#include "media/archive_writer.h"

#include <zlib.h>  // crc32()

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "media/rar20_encoder.h"
#include "platform/file_io.h"

namespace {

// The same opening bytes the reader checks for; the constructor writes them first.
constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kMainBlock = 0x73;
constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kEndBlock = 0x7B;
constexpr uint16_t kMainSolid = 0x08;
constexpr uint16_t kFileSolid = 0x10;
constexpr uint16_t kFileWindow1M = 0x80;  // dictionary size bits: 1024 KiB
// Fills all three dictionary bits, the pattern the reader's IsDirectory tests for.
constexpr uint16_t kFileDirectory = 0xE0;
// Set on the end block so that readers which do not know its type skip it.
constexpr uint16_t kSkipIfUnknown = 0x4000;
constexpr uint16_t kLongBlock = 0x8000;
constexpr uint8_t kMethodStored = 0x30;
// Written into every file block; the reader accepts versions 13 to 20.
constexpr uint8_t kUnpackVersion = 20;
constexpr size_t kFileHeaderSize = 32;

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0, nullptr, 0);
  // Chunks of 1 GiB keep each length within uInt. Carrying crc across calls gives the same result
  // as a single pass.
  while (size > 0) {  // crc32 takes at most 4 GiB - 1 per call
    uInt n = uInt(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return uint32_t(crc);
}

// The header CRC is the low 16 bits of the CRC-32 of the header after its
// CRC field; the header starts at start and runs to the end of out.
void SealHeader(std::vector<uint8_t>& out, size_t start) {
  // The two CRC bytes are left out of the sum. The caller must have appended the whole header, and
  // nothing after it, before calling.
  uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
  out[start] = uint8_t(crc);
  out[start + 1] = uint8_t(crc >> 8);
}

// Stored form of a member name: '\' separators, no leading separators.
std::string StoredName(const std::string& name) {
  // For example, "/docs/a.txt/" becomes "docs\a.txt". A name made only of separators becomes
  // empty, and CheckName then rejects it.
  std::string s = name;
  std::replace(s.begin(), s.end(), '/', '\\');
  size_t first = s.find_first_not_of('\\');
  s.erase(0, first == std::string::npos ? s.size() : first);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

bool CheckName(const std::string& stored, std::string* error) {
  if (stored.empty()) {
    if (error) *error = "empty member name";
    return false;
  }
  // Longer names are refused, not cut; the message shows their first 64 characters.
  if (stored.size() > ArchiveWriter::kMaxNameLength) {
    if (error) *error = "member name too long: " + stored.substr(0, 64) + "...";
    return false;
  }
  return true;
}

}  // namespace

// Packs local time as DOS date and time. The high 16 bits hold years since 1980 in 7 bits, then
// month and day. The low 16 bits hold hour, minute and seconds halved.
uint32_t DosDateTime(std::time_t time) {
  std::tm t{};
  // Dates before 1980, or a failed conversion, give 1 January 1980 at midnight: year 0, month 1 at
  // bit 5, day 1.
  if (localtime_r(&time, &t) == nullptr || t.tm_year < 80) return (1u << 5 | 1u) << 16;
  // The 7-bit year field reaches 1980 + 127, that is 2107.
  if (t.tm_year > 80 + 127) t.tm_year = 80 + 127;
  uint32_t date = uint32_t(t.tm_year - 80) << 9 | uint32_t(t.tm_mon + 1) << 5 | uint32_t(t.tm_mday);
  // A leap second of 60 is capped at 59, so the halved value fits 5 bits. For example, 13:45:31
  // packs as 13<<11 | 45<<5 | 15.
  uint32_t clock = uint32_t(t.tm_hour) << 11 | uint32_t(t.tm_min) << 5 | uint32_t(std::min(t.tm_sec, 59) / 2);
  return date << 16 | clock;
}

// The level is clamped to 0..5 because the method byte is kMethodStored plus the level.
ArchiveWriter::ArchiveWriter(const ArchiveWriterOptions& options) : options_(options) {
  options_.level = std::clamp(options_.level, 0, 5);
  out_.assign(std::begin(kMarker), std::end(kMarker));
  size_t start = out_.size();
  Put16(out_, 0);  // CRC, filled in below
  out_.push_back(kMainBlock);
  Put16(out_, options_.solid ? kMainSolid : 0);
  // 13 bytes: the 7 common header bytes plus the 2 and 4 reserved bytes below.
  Put16(out_, 13);
  Put16(out_, 0);  // reserved
  Put32(out_, 0);  // reserved
  SealHeader(out_, start);
  // At level 0 there is no encoder, so every file is stored.
  if (options_.level > 0) encoder_ = std::make_unique<rar20::Encoder>(options_.level);
}

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::AppendFileBlock(const std::string& storedName, uint16_t extraFlags,
                                    uint32_t packedSize, uint32_t unpackedSize, uint32_t crc,
                                    uint32_t dosTime, uint8_t method, uint32_t attributes) {
  size_t start = out_.size();
  // A CRC placeholder, filled by SealHeader once the name is in place.
  Put16(out_, 0);
  out_.push_back(kFileBlock);
  // Always a long block. The packed size doubles as the data size that lets readers skip to the
  // next block; folders write 0.
  Put16(out_, kLongBlock | extraFlags);
  // The header size includes the name.
  Put16(out_, uint32_t(kFileHeaderSize + storedName.size()));
  Put32(out_, packedSize);
  Put32(out_, unpackedSize);
  out_.push_back(options_.hostSystem);
  Put32(out_, crc);
  Put32(out_, dosTime);
  out_.push_back(kUnpackVersion);
  out_.push_back(method);
  Put16(out_, uint32_t(storedName.size()));
  Put32(out_, attributes);
  out_.insert(out_.end(), storedName.begin(), storedName.end());
  SealHeader(out_, start);
}

bool ArchiveWriter::AddDirectory(const std::string& name, uint32_t dosTime, uint32_t attributes,
                                 std::string* error) {
  std::string stored = StoredName(name);
  if (!CheckName(stored, error)) return false;
  // Folders are stored entries: extractors keep them out of the solid chain.
  AppendFileBlock(stored, kFileDirectory, 0, 0, 0, dosTime, kMethodStored, attributes);
  // Folders end the solid chain, so the next compressed member starts afresh.
  chainOpen_ = false;
  last_ = MemberReport{stored, true, 0, 0, kMethodStored, false};
  return true;
}

bool ArchiveWriter::AddFile(const std::string& name, const uint8_t* data, size_t size,
                            uint32_t dosTime, uint32_t attributes, std::string* error) {
  std::string stored = StoredName(name);
  if (!CheckName(stored, error)) return false;
  // Checked before the size is narrowed to 32 bits.
  if (size > 0xFFFFFFFFu) {
    if (error) *error = stored + ": files of 4 GiB or more do not fit a RAR 2.0 header";
    return false;
  }
  // The CRC covers the uncompressed bytes, so it is the same whether the member ends up stored or
  // compressed.
  uint32_t crc = Crc32(data, size);
  // Preset for the stored case; overwritten below when compression succeeds.
  last_ = MemberReport{stored, false, uint32_t(size), uint32_t(size), kMethodStored, false};

  std::vector<uint8_t> packed;
  if (encoder_ && size > 0) {
    // A member continues the solid chain only right after a compressed
    // member: extractors such as unar chain every block flagged solid to the
    // blocks before it, stored ones included.
    bool solid = options_.solid && chainOpen_ && encoder_->HasHistory();
    bool audio = false;
    // The channel count is handed to EncodeMember with the data, and audio, filled in by
    // EncodeMember, goes into the member report.
    int channels = rar20::WavByteChannels(data, size);
    // On a false result the code falls through and stores the member instead.
    if (encoder_->EncodeMember(data, size, solid, channels, packed, &audio)) {
      uint8_t method = uint8_t(kMethodStored + options_.level);
      AppendFileBlock(stored, kFileWindow1M | (solid ? kFileSolid : 0), uint32_t(packed.size()),
                      uint32_t(size), crc, dosTime, method, attributes);
      out_.insert(out_.end(), packed.begin(), packed.end());
      last_.packedSize = uint32_t(packed.size());
      last_.method = method;
      last_.audio = audio;
      // The chain stays open only in solid archives.
      chainOpen_ = options_.solid;
      return true;
    }
  }
  // Stored: a member that does not shrink, an empty one, or level 0. The
  // next compressed member starts a new solid chain.
  chainOpen_ = false;
  AppendFileBlock(stored, kFileWindow1M, uint32_t(size), uint32_t(size), crc, dosTime,
                  kMethodStored, attributes);
  // Raw bytes follow the header directly.
  out_.insert(out_.end(), data, data + size);
  return true;
}

// Writes the 7-byte end block (CRC, type, flags, size), frees the encoder and moves the buffer
// out. Call it once, as the last step.
std::vector<uint8_t> ArchiveWriter::Finish() {
  size_t start = out_.size();
  Put16(out_, 0);
  out_.push_back(kEndBlock);
  Put16(out_, kSkipIfUnknown);
  Put16(out_, 7);
  SealHeader(out_, start);
  encoder_.reset();
  return std::move(out_);
}

// [SECTION] Folder walk

namespace {

namespace fs = std::filesystem;

struct WalkEntry {
  std::string relative;  // '/' separated
  fs::path path;
  bool directory;
  uint64_t size;
};

bool Walk(const fs::path& folder, const std::string& prefix, std::vector<WalkEntry>& out,
          std::string& error, int depth) {
  // status follows links, so a link to an ancestor folder would otherwise recurse forever.
  if (depth > 64) {
    error = folder.string() + ": folders nested too deeply (a link loop?)";
    return false;
  }
  std::error_code ec;
  std::vector<std::pair<std::string, fs::path>> children;
  // The error_code form of increment ends the loop on an error instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    children.emplace_back(it->path().filename().string(), it->path());
  if (ec) {
    error = folder.string() + ": " + ec.message();
    return false;
  }
  // Sorting by name makes the archive order independent of the order the folder lists its entries
  // in.
  std::sort(children.begin(), children.end());
  for (const auto& [name, path] : children) {
    std::string relative = prefix.empty() ? name : prefix + "/" + name;
    fs::file_status status = fs::status(path, ec);  // follows links
    if (ec) {
      error = path.string() + ": " + ec.message();
      return false;
    }
    if (fs::is_directory(status)) {
      out.push_back({relative, path, true, 0});
      if (!Walk(path, relative, out, error, depth + 1)) return false;
    } else if (fs::is_regular_file(status)) {
      uint64_t size = fs::file_size(path, ec);
      // The size is only used for progress; an unreadable size counts as 0.
      out.push_back({relative, path, false, ec ? 0 : size});
    }
  }
  return true;
}

uint32_t ModifiedTime(const fs::path& path) {
  std::error_code ec;
  fs::file_time_type t = fs::last_write_time(path, ec);
  // DosDateTime(0) falls before 1980, so a failed lookup gives 1 January 1980.
  if (ec) return DosDateTime(0);
  auto sys = std::chrono::file_clock::to_sys(t);
  return DosDateTime(std::chrono::system_clock::to_time_t(sys));
}

uint32_t UnixMode(const fs::path& path, bool directory) {
  std::error_code ec;
  fs::perms p = fs::status(path, ec).permissions();
  // Keeps the permission, setuid, setgid and sticky bits, then adds the Unix file-type bits. For
  // example, a 0640 file gives 0100640, and zero bits fall back to 0644 or 0755.
  uint32_t bits = ec ? 0 : uint32_t(p) & 07777;
  if (directory) return 040000 | (bits ? bits : 0755);
  return 0100000 | (bits ? bits : 0644);
}

}  // namespace

bool PackFolder(const std::string& folder, const ArchiveWriterOptions& options,
                std::vector<uint8_t>& archive, std::string& error, const PackProgress& progress) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = folder + ": not a folder";
    return false;
  }
  std::vector<WalkEntry> entries;
  if (!Walk(folder, "", entries, error, 0)) return false;
  // Folders first, so that the files form one run (a solid chain ends at
  // every non-compressed block); in solid archives files of a kind sit
  // together, as they compress best after one another.
  auto extension = [](const std::string& path) {
    size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash means there is no extension, so "a.d/file" gives "" and
    // "x.tar.gz" gives "gz".
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower((unsigned char)c));
    return ext;
  };
  // Stable, so each group keeps the sorted walk order.
  std::stable_partition(entries.begin(), entries.end(), [](const WalkEntry& e) { return e.directory; });
  if (options.solid) {
    auto files = std::find_if(entries.begin(), entries.end(), [](const WalkEntry& e) { return !e.directory; });
    // Only the files are reordered; stability keeps files with the same extension in path order.
    std::stable_sort(files, entries.end(), [&](const WalkEntry& a, const WalkEntry& b) {
      return extension(a.relative) < extension(b.relative);
    });
  }
  // done adds the same walk-time sizes as total, so it ends exactly at total even if a file
  // changed size while being read.
  uint64_t total = 0, done = 0;
  for (const WalkEntry& e : entries) total += e.size;

  ArchiveWriter writer(options);
  std::vector<uint8_t> data;
  for (const WalkEntry& e : entries) {
    uint32_t time = ModifiedTime(e.path);
    bool ok;
    if (e.directory) {
      // Host 3 gets Unix mode bits; other hosts get the DOS directory attribute, or 0x20 for
      // files.
      uint32_t attributes = options.hostSystem == 3 ? UnixMode(e.path, true) : 0x10;
      ok = writer.AddDirectory(e.relative, time, attributes, &error);
    } else {
      // A read failure ends the whole pack, with error filled in by ReadWholeFile.
      if (!ReadWholeFile(e.path.string(), data, &error)) return false;
      uint32_t attributes = options.hostSystem == 3 ? UnixMode(e.path, false) : 0x20;
      ok = writer.AddFile(e.relative, data.data(), data.size(), time, attributes, &error);
      done += e.size;
    }
    if (!ok) return false;
    // Called after every member, folders included; done does not move for folders.
    if (progress) progress(writer.LastMember(), done, total);
  }
  // archive is assigned only on success, so a failed pack leaves the caller's vector as it was.
  archive = writer.Finish();
  return true;
}
