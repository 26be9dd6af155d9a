// Tests of the RAR 2.0 archive writer and compressor: round trips through our
// reader for a table of inputs and levels, solid and audio-mode archives, the
// block layout, the same archives checked by unar (lsar -t and extraction,
// skipped only when unar is absent), the reader fixtures re-packed, and the
// ketra3d-pack create and embed commands.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"
#include "media/archive_reader.h"
#include "media/archive_writer.h"
#include "media/rar20_encoder.h"
#include "platform/file_io.h"
#include "platform/resources.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// [SECTION] Inputs

Bytes RandomBytes(size_t n, uint32_t seed) {
  // The same seed always gives the same bytes, so every run builds identical inputs.
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = uint8_t(rng());
  return b;
}

// Joins randomly chosen words, markup and line breaks with spaces until there are at least n
// bytes, then cuts the result to exactly n. The same seed gives the same word sequence, so a
// shorter text with the same seed is a prefix of a longer one.
Bytes Text(size_t n, uint32_t seed) {
  static const char* kWords[] = {"scene", "node", "texture", "model", "camera", "track", "the",
                                 "light", "water", "sky", "Data\\Textures\\", "<Node val=\"1\"/>",
                                 "\r\n", "particle", "emitter", "terrain", "and", "of"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
    s += ' ';
  }
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

// 3 MiB with repeats at distances up to just below 1 MiB, so that matches
// reach across the decoder's window as it wraps.
Bytes WindowWrapping() {
  // Layout: 1,000,000 random bytes, then a copy of the first 600,000 of them, then 400,000 fresh
  // random bytes, which makes 2,000,000 bytes.
  Bytes b = RandomBytes(1000000, 7);
  Bytes head(b.begin(), b.begin() + 600000);
  b.insert(b.end(), head.begin(), head.end());  // distance 1,000,000
  Bytes fresh = RandomBytes(400000, 8);
  b.insert(b.end(), fresh.begin(), fresh.end());
  // Copies 900,000 bytes from 700,000 bytes back, with one bit flipped every 4096 bytes. Because
  // 900,000 is more than 700,000, the last 200,000 bytes repeat bytes that this same loop wrote.
  size_t from = b.size() - 700000;
  for (size_t i = 0; i < 900000; i++) b.push_back(uint8_t(b[from + i] ^ (i % 4096 == 0 ? 1 : 0)));
  // Text fills the rest up to 3,145,728 bytes, which here is 245,728 bytes.
  Bytes tail = Text(3 * 1024 * 1024 - b.size(), 9);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// 2.5 MiB made the way an LZ decoder makes data: runs of a small alphabet and
// copies from random distances up to beyond the window, so that every match
// kind, slides of the history and lazy evaluation at chunk ends all occur.
Bytes LzStructured(uint32_t seed) {
  // The first 1000 bytes are always literal runs. After that, one step in three adds a run of 1 to
  // 20 letters from 'a' to 'f', and the other steps copy 2 to 301 bytes. One copy in four uses a
  // distance of up to 1,200,000, and the rest stay within 300.
  std::mt19937 rng(seed);
  Bytes b;
  const size_t size = 5 * 512 * 1024;
  while (b.size() < size) {
    if (b.size() < 1000 || rng() % 3 == 0) {
      for (uint32_t n = 1 + rng() % 20; n > 0; n--) b.push_back(uint8_t('a' + rng() % 6));
    } else {
      size_t d = 1 + (rng() % 4 == 0 ? rng() % 1200000 : rng() % 300);
      // Clamps the distance to the bytes that exist so far, so a far copy early on starts at the
      // first byte.
      d = std::min(d, b.size());
      // Copies byte by byte, so a distance shorter than the length repeats bytes this same copy
      // has just written.
      for (uint32_t n = 2 + rng() % 300; n > 0; n--) b.push_back(b[b.size() - d]);
    }
  }
  b.resize(size);
  return b;
}

// Appends the value little-endian, low byte first.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A PCM WAV file: a chord with a little noise.
Bytes Wav(int channels, int bits, size_t frames, uint32_t seed) {
  // Writes a 44-byte header followed by the samples. Ten frames of 8-bit mono therefore give 54
  // bytes, and ten frames of 16-bit stereo give 44 + 10 × 4 = 84 bytes.
  Bytes b;
  int blockAlign = channels * bits / 8;
  uint32_t dataSize = uint32_t(frames * size_t(blockAlign));
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own field: 36 bytes of header plus the data.
  Put32(b, 36 + dataSize);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, uint32_t(channels));
  Put32(b, 22050);
  Put32(b, uint32_t(22050 * blockAlign));
  Put16(b, uint32_t(blockAlign));
  Put16(b, uint32_t(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, dataSize);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < frames; i++) {
    for (int c = 0; c < channels; c++) {
      double t = double(i) / 22050.0;
      // Each channel has a tone at 220 Hz plus 110 Hz per channel index, a shared tone at 331 Hz,
      // and noise of ±0.01. The peak stays within 0.61, so the samples never go beyond their
      // range.
      double v = 0.4 * std::sin(2 * std::numbers::pi * (220.0 + 110.0 * c) * t) + 0.2 * std::sin(2 * std::numbers::pi * 331.0 * t) +
                 0.01 * (double(rng() % 1000) / 500.0 - 1.0);
      if (bits == 8) {
        // 8-bit samples are unsigned and centred on 128, while 16-bit samples are signed and
        // little-endian.
        b.push_back(uint8_t(std::lround(128 + 127 * v)));
      } else {
        Put16(b, uint32_t(int16_t(std::lround(32767 * v))) & 0xFFFF);
      }
    }
  }
  return b;
}

struct Member {
  std::string name;  // '/' separated; ends in '/' for a folder
  Bytes data;
};

using Input = std::vector<Member>;

// Each label here is one instance of the WriterInput suite and must be a label that MakeInput
// knows.
const char* const kInputs[] = {"empty", "one byte", "zeros", "text", "random", "window wrap", "lz structured",
                               "many small files", "wav 8-bit mono", "wav 8-bit stereo",
                               "wav 16-bit mono", "wav 16-bit stereo", "mixed"};

Input MakeInput(const std::string& label) {
  if (label == "empty") return {{"empty.bin", {}}};
  if (label == "one byte") return {{"one.bin", {0x42}}};
  if (label == "zeros") return {{"zeros.bin", Bytes(300000, 0)}};
  if (label == "text") return {{"Data/Scene.xml", Text(200000, 1)}};
  if (label == "random") return {{"random.bin", RandomBytes(150000, 2)}};
  if (label == "window wrap") return {{"wrap.bin", WindowWrapping()}};
  if (label == "lz structured") return {{"lz1.bin", LzStructured(1)}, {"lz2.bin", LzStructured(2)}};
  if (label == "many small files") {
    // Three folders, then 120 files. Every third file, starting at file0, is .bin and the others
    // are .txt. Files where i % 7 == 3 hold 13·i random bytes, and the rest hold i·97 mod 3000
    // bytes of text, so file0 is empty.
    Input many = {{"Data/", {}}, {"Data/cfg/", {}}, {"Data/empty/", {}}};
    for (int i = 0; i < 120; i++) {
      std::string name = "Data/cfg/file" + std::to_string(i) + (i % 3 ? ".txt" : ".bin");
      many.push_back({name, i % 7 == 3 ? RandomBytes(size_t(i) * 13, uint32_t(i)) : Text(size_t(i) * 97 % 3000, uint32_t(i))});
    }
    return many;
  }
  if (label == "wav 8-bit mono") return {{"Data/Sound/m8.wav", Wav(1, 8, 40000, 3)}};
  if (label == "wav 8-bit stereo") return {{"Data/Sound/s8.wav", Wav(2, 8, 30000, 4)}};
  if (label == "wav 16-bit mono") return {{"Data/Sound/m16.wav", Wav(1, 16, 30000, 5)}};
  if (label == "wav 16-bit stereo") return {{"Data/Sound/s16.wav", Wav(2, 16, 25000, 6)}};
  if (label == "mixed") {
    // d.txt uses the same seed as a.txt, so it equals the first 40000 bytes of a.txt, which a
    // solid archive can reuse.
    return {{"Data/", {}},
            {"Data/a.txt", Text(50000, 11)},
            {"Data/b.wav", Wav(2, 16, 20000, 12)},
            {"Data/c.bin", RandomBytes(20000, 13)},
            {"Data/d.txt", Text(40000, 11)},
            {"Data/e.bin", {}},
            {"Data/f.txt", Text(30000, 14)}};
  }
  // An unknown label fails the test and gives an empty input.
  ADD_FAILURE() << "no input " << label;
  return {};
}

// Built once per label and process: the 3 MiB input takes a moment.
const Input& Inputs(const std::string& label) {
  // References that this returns stay valid as more labels are added, because std::map never moves
  // its elements.
  static std::map<std::string, Input> inputs;
  auto it = inputs.find(label);
  if (it == inputs.end()) it = inputs.emplace(label, MakeInput(label)).first;
  return it->second;
}

// [SECTION] Helpers

Bytes Build(const Input& input, const ArchiveWriterOptions& options, std::vector<MemberReport>* reports = nullptr) {
  // Adds the members in input order, all with the same timestamp. A name ending in '/' goes to
  // AddDirectory and any other name to AddFile. A report is taken after each add through
  // LastMember.
  ArchiveWriter writer(options);
  for (const Member& m : input) {
    std::string error;
    bool ok = m.name.back() == '/' ? writer.AddDirectory(m.name, DosDateTime(1700000000), kUnixDirectoryAttributes, &error)
                                   : writer.AddFile(m.name, m.data.data(), m.data.size(), DosDateTime(1700000000),
                                                    kUnixFileAttributes, &error);
    EXPECT_TRUE(ok) << error;
    if (reports) reports->push_back(writer.LastMember());
  }
  return writer.Finish();
}

// Gives the form the reader reports for a name: '/' becomes '\\' and trailing separators are
// dropped, so "Data/cfg/" becomes "Data\\cfg".
std::string Stored(std::string name) {
  for (char& c : name)
    if (c == '/') c = '\\';
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

// Every member comes back through ExtractAll and through Extract by name.
void ExpectRoundTrip(const Bytes& archive, const Input& input) {
  ArchiveReader reader;
  std::vector<ArchiveEntry> entries;
  // The listing must count one entry per input member, folders included.
  ASSERT_EQ(reader.List(archive.data(), archive.size(), entries), int(input.size()));
  size_t i = 0;
  ASSERT_TRUE(reader.ExtractAll(archive.data(), archive.size(),
                                [&](const ArchiveEntry& e, ArchiveError result, const Bytes& data) {
                                  // ExtractAll has to visit the members in the order they were
                                  // added, because each callback takes the next input member.
                                  ASSERT_LT(i, input.size());
                                  const Member& m = input[i++];
                                  EXPECT_EQ(e.name, Stored(m.name));
                                  EXPECT_EQ(result, ArchiveError::None) << e.name << ": " << ArchiveErrorText(result);
                                  EXPECT_EQ(e.IsDirectory(), m.name.back() == '/');
                                  if (!e.IsDirectory()) {
                                    EXPECT_TRUE(data == m.data) << e.name;
                                  }
                                }));
  EXPECT_EQ(i, input.size());
  for (const Member& m : input) {
    // Folders have no bytes, so only files are asked for by name. Their '/' names also check that
    // the reader matches them with the stored '\\' names.
    if (m.name.back() == '/') continue;
    Bytes out;
    ASSERT_TRUE(reader.Extract(archive.data(), archive.size(), m.name.c_str(), out))
        << m.name << ": " << ArchiveErrorText(reader.LastError());
    EXPECT_TRUE(out == m.data) << m.name;
  }
}

// Reads little-endian values, matching how Put16 and Put32 write them.
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t Get32(const Bytes& b, size_t at) { return uint32_t(Get16(b, at)) | uint32_t(Get16(b, at + 2)) << 16; }

struct Block {
  size_t start;
  uint8_t type;
  uint16_t flags;
  uint16_t headerSize;
  uint32_t dataSize;
};

// Walks the blocks after the marker, checking every header CRC.
std::vector<Block> Blocks(const Bytes& a) {
  std::vector<Block> blocks;
  // Starts after the seven marker bytes and reads blocks while at least seven bytes of header
  // remain.
  size_t pos = 7;
  while (pos + 7 <= a.size()) {
    Block b{pos, a[pos + 2], Get16(a, pos + 3), Get16(a, pos + 5), 0};
    // When flag 0x8000 is set, this walk reads a 32-bit data size right after the seven common
    // header bytes; otherwise the block has no data.
    if (b.flags & 0x8000) b.dataSize = Get32(a, pos + 7);
    // The stored header CRC is the low 16 bits of a CRC-32 over the header from byte 2 on, which
    // leaves the CRC field itself out.
    uint32_t crc = uint32_t(crc32(0, a.data() + pos + 2, uInt(b.headerSize - 2))) & 0xFFFF;
    EXPECT_EQ(crc, Get16(a, pos)) << "header CRC of the block at " << pos;
    blocks.push_back(b);
    // The next block starts after this header and its data, so a wrong size shifts every later
    // block and the final check against the archive size fails.
    pos += b.headerSize + b.dataSize;
  }
  EXPECT_EQ(pos, a.size());
  return blocks;
}

struct TempDir {
  TempFolder folder{"ketra_writer_"};
  // Initialised after folder, because members are initialised in the order they are declared.
  fs::path path{folder.path};
};

void WriteFile(const fs::path& path, const Bytes& data) {
  // Creates any missing parent folders before writing.
  fs::create_directories(path.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before any later read.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Bytes ReadFile(const fs::path& path) {
  Bytes b;
  EXPECT_TRUE(ReadWholeFile(path.string(), b)) << path;
  return b;
}

// Runs a shell command; returns its exit status and standard output.
int RunCommand(const std::string& command, std::string* output = nullptr) {
  // The :: prefix calls the global RunCommand, which returns a CommandResult, instead of this
  // wrapper.
  CommandResult run = ::RunCommand(command);
  if (output) *output = run.output;
  return run.status;
}

// The status is 0 only when both lsar and unar are found on the shell's path.
bool HaveUnar() { return RunCommand("command -v lsar && command -v unar") == 0; }

// lsar -t passes every member, and unar extracts the same bytes.
void ExpectUnarAgrees(const Bytes& archive, const Input& input, const std::string& label) {
  TempDir dir;
  fs::path file = dir.path / "test.rar";
  WriteFile(file, archive);
  std::string output;
  int files = 0;
  for (const Member& m : input) files += m.name.back() != '/';
  EXPECT_EQ(RunCommand("lsar -t '" + file.string() + "'", &output), 0) << label << "\n" << output;
  // lsar's summary must report as passed as many members as the input has, folders included.
  EXPECT_NE(output.find(std::to_string(input.size()) + " passed, 0 failed"), std::string::npos)
      << label << "\n" << output;
  fs::path out = dir.path / "out";
  EXPECT_EQ(RunCommand("unar -q -D -o '" + out.string() + "' '" + file.string() + "'", &output), 0) << label << "\n" << output;
  for (const Member& m : input) {
    // unar writes members under their '/' paths, so each one can be compared with the input
    // directly.
    fs::path p = out / m.name;
    if (m.name.back() == '/') {
      EXPECT_TRUE(fs::is_directory(p)) << label << ": " << m.name;
    } else {
      EXPECT_TRUE(ReadFile(p) == m.data) << label << ": " << m.name;
    }
  }
}

// [SECTION] Round trips

struct Config {
  int level;
  bool solid;
};

// Levels 0, 1, 3 and 5 without solid mode, plus levels 3 and 5 with it.
const Config kConfigs[] = {{0, false}, {1, false}, {3, false}, {5, false}, {3, true}, {5, true}};

// One instance per input, so that the runs spread over the test jobs.
class WriterInput : public ::testing::TestWithParam<const char*> {};

TEST_P(WriterInput, RoundTripsAtEveryLevel) {
  const Input& input = Inputs(GetParam());
  size_t total = 0;
  for (const Member& m : input) total += m.data.size();
  for (Config config : kConfigs) {
    // The inputs of megabytes take the levels that differ most (the sanitizer run is slow).
    if (total > (1u << 20) && (config.level == 1 || (config.level == 5 && !config.solid))) continue;
    SCOPED_TRACE("level " + std::to_string(config.level) + (config.solid ? " solid" : ""));
    Bytes archive = Build(input, {config.level, config.solid, 3});
    ExpectRoundTrip(archive, input);
  }
}

TEST_P(WriterInput, UnarAgrees) {
  if (!HaveUnar()) GTEST_SKIP() << "unar is not installed (Debian package unar)";
  const Input& input = Inputs(GetParam());
  // Includes solid level 1, which the round-trip test never runs for these inputs.
  for (Config config : {Config{3, false}, Config{5, true}, Config{1, true}}) {
    std::string what = std::string(GetParam()) + " level " + std::to_string(config.level) + (config.solid ? " solid" : "");
    ExpectUnarAgrees(Build(input, {config.level, config.solid, 3}), input, what);
  }
}

std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so "wav 8-bit mono" becomes
  // "wav_8_bit_mono".
  for (const char* c = info.param; *c; c++) name += std::isalnum((unsigned char)*c) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, WriterInput, ::testing::ValuesIn(kInputs), TestName);

TEST(ArchiveWriter, CompressesWhatIsCompressible) {
  // Returns the report of the last member added, which is the only member for single-member
  // inputs.
  auto packed = [&](const std::string& label, int level) {
    std::vector<MemberReport> reports;
    Build(Inputs(label), {level, false, 3}, &reports);
    return reports.back();
  };
  // 300000 zero bytes must pack into less than 1000 bytes.
  EXPECT_LT(packed("zeros", 3).packedSize, 1000u);
  EXPECT_LT(packed("text", 3).packedSize, 200000u / 3);
  EXPECT_LE(packed("text", 5).packedSize, packed("text", 1).packedSize);
  // The far repeats of the 3 MiB input are found.
  EXPECT_LT(packed("window wrap", 3).packedSize, 3u * 1024 * 1024 / 2);
  // Random data does not shrink: stored.
  MemberReport random = packed("random", 3);
  // Method 0x30, with a packed size equal to the unpacked size, means the member was stored
  // because compressing it did not help.
  EXPECT_EQ(random.method, 0x30);
  EXPECT_EQ(random.packedSize, random.unpackedSize);
  // For packed members the method byte follows the level: 0x33 at level 3, 0x35 at level 5, and
  // level 0 gives 0x30.
  EXPECT_EQ(packed("text", 3).method, 0x33);
  EXPECT_EQ(packed("text", 5).method, 0x35);
  EXPECT_EQ(packed("text", 0).method, 0x30);
}

TEST(ArchiveWriter, WavMembersUseTheAudioMode) {
  for (const char* label : {"wav 8-bit mono", "wav 8-bit stereo", "wav 16-bit mono", "wav 16-bit stereo"}) {
    SCOPED_TRACE(label);
    std::vector<MemberReport> reports;
    Build(Inputs(label), {3, false, 3}, &reports);
    EXPECT_TRUE(reports.back().audio);
    // Besides being marked as audio, each WAV member must pack to less than three quarters of its
    // size.
    EXPECT_LT(reports.back().packedSize, reports.back().unpackedSize * 3 / 4);
  }
  std::vector<MemberReport> reports;
  Build(Inputs("text"), {3, false, 3}, &reports);
  EXPECT_FALSE(reports.back().audio);
}

TEST(ArchiveWriter, WavByteChannels) {
  // The sizes are the 44-byte header plus ten frames. The result is the number of bytes per frame,
  // that is channels × bits / 8.
  EXPECT_EQ(rar20::WavByteChannels(Wav(1, 8, 10, 1).data(), 54), 1);
  EXPECT_EQ(rar20::WavByteChannels(Wav(2, 8, 10, 1).data(), 64), 2);
  EXPECT_EQ(rar20::WavByteChannels(Wav(1, 16, 10, 1).data(), 64), 2);
  EXPECT_EQ(rar20::WavByteChannels(Wav(2, 16, 10, 1).data(), 84), 4);
  Bytes six = Wav(3, 16, 10, 1);  // 6 bytes per frame: more than the mode's 4 channels
  EXPECT_EQ(rar20::WavByteChannels(six.data(), six.size()), 0);
  Bytes text = Text(100, 1);
  EXPECT_EQ(rar20::WavByteChannels(text.data(), text.size()), 0);
  Bytes cut = Wav(1, 8, 10, 1);
  // Only 30 bytes are given, which ends inside the 44-byte header.
  EXPECT_EQ(rar20::WavByteChannels(cut.data(), 30), 0);
  // A WAV file followed by much other data is not sampled sound as a whole.
  Bytes joined = Wav(1, 16, 1000, 1);
  Bytes more = Text(10000, 1);
  joined.insert(joined.end(), more.begin(), more.end());
  EXPECT_EQ(rar20::WavByteChannels(joined.data(), joined.size()), 0);
}

// [SECTION] Layout

TEST(ArchiveWriter, WritesTheBlocksOfTheFormat) {
  Input input = {{"Data/", {}}, {"Data/cfg/settings.txt", Text(5000, 1)}, {"Data/x.bin", RandomBytes(3000, 1)},
                 {"Data/y.txt", Text(6000, 2)}, {"Data/z.txt", Text(7000, 3)}};
  // Level 3 in solid mode, with a stored random member between text members.
  Bytes a = Build(input, {3, true, 3});
  ASSERT_GE(a.size(), 20u);
  EXPECT_EQ(Bytes(a.begin(), a.begin() + 7), (Bytes{0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}));
  std::vector<Block> blocks = Blocks(a);
  // One main header, one file header per member, and one end block.
  ASSERT_EQ(blocks.size(), input.size() + 2);
  EXPECT_EQ(blocks[0].type, 0x73);
  EXPECT_EQ(blocks[0].headerSize, 13);
  EXPECT_EQ(blocks[0].flags, 0x08);  // solid
  EXPECT_EQ(blocks.back().type, 0x7B);
  EXPECT_EQ(blocks.back().headerSize, 7);

  const uint16_t expectedFlags[] = {0x80E0, 0x8080, 0x8080, 0x8080, 0x8090};
  // The folder and the random x.bin are stored with method 0x30, and the text members are packed
  // with 0x33.
  const uint8_t expectedMethod[] = {0x30, 0x33, 0x30, 0x33, 0x33};
  for (size_t i = 0; i < input.size(); i++) {
    const Block& b = blocks[i + 1];
    const size_t h = b.start;
    SCOPED_TRACE(input[i].name);
    EXPECT_EQ(b.type, 0x74);
    // y.txt follows a stored member, so it starts a new solid chain; z.txt continues it.
    EXPECT_EQ(b.flags, expectedFlags[i]);
    std::string name = Stored(input[i].name);
    // Each file header has 32 fixed bytes followed by the stored name.
    EXPECT_EQ(b.headerSize, 32 + name.size());
    EXPECT_EQ(Get32(a, h + 11), input[i].data.size());                         // unpacked size
    EXPECT_EQ(a[h + 15], 3);                                                   // host: Unix
    // The CRC field holds the zlib CRC-32 of the member's data; for the folder, with no data, that
    // is 0.
    EXPECT_EQ(Get32(a, h + 16), uint32_t(crc32(0, input[i].data.data(), uInt(input[i].data.size()))));
    EXPECT_EQ(Get32(a, h + 20), DosDateTime(1700000000));
    EXPECT_EQ(a[h + 24], 20);                                                  // unpack version
    EXPECT_EQ(a[h + 25], expectedMethod[i]);
    EXPECT_EQ(Get16(a, h + 26), name.size());
    EXPECT_EQ(Get32(a, h + 28), i == 0 ? kUnixDirectoryAttributes : kUnixFileAttributes);
    // The stored name follows the fixed fields, with '\\' separators and no trailing separator.
    EXPECT_EQ(std::string(a.begin() + long(h) + 32, a.begin() + long(h) + 32 + long(name.size())), name);
  }
}

TEST(ArchiveWriter, DosDateTime) {
  // 2023-11-14 22:13:20 UTC, in the local time zone of the machine.
  std::time_t t = 1700000000;
  std::tm local{};
  localtime_r(&t, &local);
  // DOS layout: years since 1980 from bit 25, the month from bit 21, the day from bit 16, the hour
  // from bit 11, the minute from bit 5, and the seconds halved in the lowest five bits.
  uint32_t expected = uint32_t(local.tm_year - 80) << 25 | uint32_t(local.tm_mon + 1) << 21 |
                      uint32_t(local.tm_mday) << 16 | uint32_t(local.tm_hour) << 11 |
                      uint32_t(local.tm_min) << 5 | uint32_t(local.tm_sec / 2);
  EXPECT_EQ(DosDateTime(t), expected);
  EXPECT_EQ(DosDateTime(0) >> 25, 0u);  // before 1980: 1980-01-01
}

TEST(ArchiveWriter, RefusesBadNames) {
  ArchiveWriter writer;
  std::string error;
  // An empty name is refused and the error text is filled in.
  EXPECT_FALSE(writer.AddFile("", nullptr, 0, 0, kUnixFileAttributes, &error));
  EXPECT_FALSE(error.empty());
  // "//" leaves no name once its separators are removed.
  EXPECT_FALSE(writer.AddDirectory("//", 0, kUnixDirectoryAttributes, &error));
  // A 2000-character name is refused.
  EXPECT_FALSE(writer.AddFile(std::string(2000, 'a'), nullptr, 0, 0, kUnixFileAttributes, &error));
  // A leading slash is dropped rather than refused, so the name is stored as "lead\\slash".
  EXPECT_TRUE(writer.AddFile("/lead/slash", nullptr, 0, 0, kUnixFileAttributes, &error));
  EXPECT_EQ(writer.LastMember().name, "lead\\slash");
}

// [SECTION] Folders and fixtures

TEST(ArchiveWriter, PacksAFolder) {
  TempDir dir;
  fs::path root = dir.path / "pack";
  WriteFile(root / "Data/Scene.xml", Text(3000, 1));
  WriteFile(root / "Data/cfg/settings.txt", Text(500, 2));
  WriteFile(root / "Data/Sound/a.wav", Wav(1, 16, 2000, 3));
  WriteFile(root / "Top.txt", Text(10, 3));
  fs::create_directories(root / "Data/Empty");
  for (bool solid : {false, true}) {
    std::vector<uint8_t> archive;
    std::string error;
    std::vector<std::string> progressNames;
    // The progress callback must run once per member, and the done count must never be more than
    // the total.
    ASSERT_TRUE(PackFolder(root.string(), {3, solid, 3}, archive, error,
                           [&](const MemberReport& m, uint64_t done, uint64_t total) {
                             progressNames.push_back(m.name);
                             EXPECT_LE(done, total);
                           }))
        << error;
    ArchiveReader reader;
    std::vector<ArchiveEntry> entries;
    // Eight members: four folders (Data, Data/Empty, Data/Sound, Data/cfg) and four files.
    ASSERT_EQ(reader.List(archive.data(), archive.size(), entries), 8);
    std::vector<std::string> names;
    // Adds '/' to folders so that the same list tells folders and files apart.
    for (const ArchiveEntry& e : entries) names.push_back(e.name + (e.IsDirectory() ? "/" : ""));
    // Folders first, then files (by extension in solid archives).
    std::vector<std::string> expected =
        solid ? std::vector<std::string>{"Data/", "Data\\Empty/", "Data\\Sound/", "Data\\cfg/", "Data\\cfg\\settings.txt",
                                         "Top.txt", "Data\\Sound\\a.wav", "Data\\Scene.xml"}
              : std::vector<std::string>{"Data/", "Data\\Empty/", "Data\\Sound/", "Data\\cfg/", "Data\\Scene.xml",
                                         "Data\\Sound\\a.wav", "Data\\cfg\\settings.txt", "Top.txt"};
    // Without solid mode, files follow byte order of their paths, so uppercase "Scene" and "Sound"
    // come before "cfg". With it, files group by extension: .txt, then .wav, then .xml.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(progressNames.size(), 8u);
    Bytes out;
    // The request differs in case and uses '/', yet it still finds the stored member.
    ASSERT_TRUE(reader.Extract(archive.data(), archive.size(), "data/cfg/SETTINGS.TXT", out));
    EXPECT_TRUE(out == ReadFile(root / "Data/cfg/settings.txt"));
  }
  std::vector<uint8_t> archive;
  std::string error;
  // Packing a folder that does not exist fails and sets the error text.
  EXPECT_FALSE(PackFolder((dir.path / "missing").string(), {}, archive, error));
  EXPECT_FALSE(error.empty());
}

// The reader fixtures' expected files, re-packed, extract to the same bytes
// with our reader and with unar.
TEST(ArchiveWriter, RepacksTheReaderFixtures) {
  bool unar = HaveUnar();
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(KETRA_TEST_DATA) / "rar20")) {
    // Only the "<archive>.expected" folders, which hold the files the reader test expects, are
    // packed again.
    if (entry.path().extension() != ".expected") continue;
    folders++;
    Input input;
    std::vector<fs::path> files;
    for (const auto& f : fs::recursive_directory_iterator(entry.path()))
      if (f.is_regular_file()) files.push_back(f.path());
    for (Config config : {Config{3, false}, Config{5, true}}) {
      SCOPED_TRACE(entry.path().filename().string() + (config.solid ? " solid" : ""));
      Bytes archive;
      std::string error;
      ASSERT_TRUE(PackFolder(entry.path().string(), {config.level, config.solid, 3}, archive, error)) << error;
      ArchiveReader reader;
      for (const fs::path& f : files) {
        // The relative path uses '/', which the reader matches against the stored '\\' names.
        std::string name = fs::relative(f, entry.path()).string();
        Bytes out;
        ASSERT_TRUE(reader.Extract(archive.data(), archive.size(), name.c_str(), out)) << name;
        EXPECT_TRUE(out == ReadFile(f)) << name;
        input.push_back({name, ReadFile(f)});
      }
      if (unar) {
        TempDir dir;
        WriteFile(dir.path / "f.rar", archive);
        std::string output;
        EXPECT_EQ(RunCommand("lsar -t '" + (dir.path / "f.rar").string() + "'", &output), 0) << output;
        // Only the failure count is checked, because the number of members differs between
        // fixtures.
        EXPECT_NE(output.find(" 0 failed"), std::string::npos) << output;
        EXPECT_EQ(RunCommand("unar -q -D -o '" + (dir.path / "out").string() + "' '" + (dir.path / "f.rar").string() + "'", &output), 0) << output;
        for (const fs::path& f : files) EXPECT_TRUE(ReadFile(dir.path / "out" / fs::relative(f, entry.path())) == ReadFile(f)) << f;
      }
      input.clear();
    }
  }
  // There must be at least as many folders as the eight archives in the manifest.
  EXPECT_GE(folders, 8);
}

// [SECTION] The pack tool

std::string Tool() { return std::string(KETRA_BIN_DIR) + "/ketra3d-pack"; }

TEST(PackTool, CreateListTestAndUnpack) {
  TempDir dir;
  fs::path root = dir.path / "in";
  WriteFile(root / "Data/Scene.xml", Text(20000, 5));
  WriteFile(root / "Data/Sound/s.wav", Wav(2, 16, 5000, 5));
  fs::create_directories(root / "Data/Empty");
  for (const char* options : {"", "--store", "--level 5", "--solid", "--solid --level 1"}) {
    SCOPED_TRACE(options);
    std::string archive = (dir.path / "a.rar").string(), output;
    ASSERT_EQ(RunCommand(Tool() + " create " + options + " " + archive + " " + root.string(), &output), 0) << output;
    EXPECT_EQ(RunCommand(Tool() + " test " + archive, &output), 0) << output;
    // Five members: the folders Data, Data/Empty and Data/Sound, plus the two files.
    EXPECT_NE(output.find("5 members, 0 failed"), std::string::npos) << output;
    EXPECT_EQ(RunCommand(Tool() + " list " + archive, &output), 0);
    EXPECT_NE(output.find("Data\\Scene.xml"), std::string::npos) << output;
    fs::path out = dir.path / "out";
    // Clears the output folder so that each option set is checked on a fresh unpack.
    fs::remove_all(out);
    EXPECT_EQ(RunCommand(Tool() + " unpack " + archive + " " + out.string(), &output), 0) << output;
    EXPECT_TRUE(ReadFile(out / "Data/Scene.xml") == ReadFile(root / "Data/Scene.xml"));
    EXPECT_TRUE(ReadFile(out / "Data/Sound/s.wav") == ReadFile(root / "Data/Sound/s.wav"));
    EXPECT_TRUE(fs::is_directory(out / "Data/Empty"));
  }
  std::string output;
  // An out-of-range level exits with 1, while an unknown option or a missing folder argument exits
  // with 2.
  EXPECT_EQ(RunCommand(Tool() + " create --level 9 x.rar " + root.string(), &output), 1) << output;
  EXPECT_EQ(RunCommand(Tool() + " create --fast x.rar " + root.string(), &output), 2) << output;
  EXPECT_EQ(RunCommand(Tool() + " create " + (dir.path / "x.rar").string(), &output), 2) << output;
  // Packing a folder that does not exist fails, and no failed create leaves x.rar in the temporary
  // folder.
  EXPECT_NE(RunCommand(Tool() + " create " + (dir.path / "x.rar").string() + " " + (dir.path / "none").string(), &output), 0);
  EXPECT_FALSE(fs::exists(dir.path / "x.rar"));
  // The archive may not be written into the folder it packs.
  EXPECT_NE(RunCommand(Tool() + " create " + (root / "Data/self.rar").string() + " " + root.string(), &output), 0);
  EXPECT_FALSE(fs::exists(root / "Data/self.rar"));
}

TEST(PackTool, EmbedReplacesThePackAndKeepsTheSaverOnFailure) {
  TempDir dir;
  fs::path root = dir.path / "in";
  WriteFile(root / "Data/cfg/settings.txt", Text(3000, 8));
  std::string archive = (dir.path / "pack.rar").string(), output;
  ASSERT_EQ(RunCommand(Tool() + " create " + archive + " " + root.string(), &output), 0) << output;

  // A stand-in saver: any executable, first without resources.
  fs::path saver = dir.path / "saver";
  // A copy of the tool itself serves as the executable that receives the pack.
  fs::copy_file(Tool(), saver);
  ASSERT_EQ(RunCommand(Tool() + " embed " + saver.string() + " " + archive, &output), 0) << output;
  EXPECT_EQ(RunCommand(Tool() + " list --from-exe " + saver.string(), &output), 0) << output;
  EXPECT_NE(output.find("Data\\cfg\\settings.txt"), std::string::npos) << output;
  // The copy still runs after embedding and can list its own pack through --from-exe.
  EXPECT_EQ(RunCommand(saver.string() + " test --from-exe " + saver.string(), &output), 0) << output;  // still runs
  EXPECT_TRUE((fs::status(saver).permissions() & fs::perms::owner_exec) != fs::perms::none);

  // A second pack replaces the first and keeps the other resources.
  std::vector<uint8_t> icon = {1, 2, 3, 4};
  std::string error;
  // Adds another resource so the test can show that a second embed replaces only the pack.
  ASSERT_TRUE(UpdateResourceInFile(saver.string(), saver.string(), "ICON", 224, icon, error)) << error;
  WriteFile(root / "Data/Scene.xml", Text(1000, 9));
  ASSERT_EQ(RunCommand(Tool() + " create --solid " + archive + " " + root.string(), &output), 0) << output;
  ASSERT_EQ(RunCommand(Tool() + " embed " + saver.string() + " " + archive, &output), 0) << output;
  EXPECT_EQ(RunCommand(Tool() + " list --from-exe " + saver.string(), &output), 0);
  EXPECT_NE(output.find("Data\\Scene.xml"), std::string::npos) << output;
  std::vector<uint8_t> kept;
  ASSERT_TRUE(ReadResourceFromFile(saver.string(), "ICON", 224, kept, error)) << error;
  EXPECT_EQ(kept, icon);

  // Failures leave the saver as it was.
  Bytes before = ReadFile(saver);
  WriteFile(dir.path / "junk.rar", Text(100, 1));
  // A file that is not an archive, a missing archive, an output path in a folder that does not
  // exist, and a missing saver must each fail.
  EXPECT_NE(RunCommand(Tool() + " embed " + saver.string() + " " + (dir.path / "junk.rar").string(), &output), 0);
  EXPECT_NE(RunCommand(Tool() + " embed " + saver.string() + " " + (dir.path / "missing.rar").string(), &output), 0);
  EXPECT_NE(RunCommand(Tool() + " embed " + saver.string() + " " + archive + " " + (dir.path / "no/such/dir/out").string(), &output), 0);
  EXPECT_NE(RunCommand(Tool() + " embed " + (dir.path / "missing-saver").string() + " " + archive, &output), 0);
  EXPECT_TRUE(ReadFile(saver) == before);

  // With OUTPUT the saver itself is not touched.
  fs::path copy = dir.path / "copy";
  // A third argument names the output file, which receives the pack instead of the saver.
  ASSERT_EQ(RunCommand(Tool() + " embed " + saver.string() + " " + archive + " " + copy.string(), &output), 0) << output;
  EXPECT_TRUE(ReadFile(saver) == before);
  EXPECT_EQ(RunCommand(Tool() + " list --from-exe " + copy.string(), &output), 0) << output;
}

}  // namespace
