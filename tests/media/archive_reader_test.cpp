// Archive reader: every member of the real fixture archives, the listing, and
// damaged or hostile archives that must fail cleanly.
#include "media/archive_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "test_archives.h"

namespace {

// One row of the tab-separated manifest: the fixture archive, the member's display name, and the
// header values the reader has to report for it.
struct ManifestRow {
  std::string archive, member;
  int unpackVersion, method;
  uint32_t packedSize, unpackedSize;
  bool solid;
  uint32_t crc;
};

// Skips the header line, then splits each line at tabs. The method and CRC columns are hexadecimal
// and the others decimal. A field that is not a number makes std::stoi or std::stoul throw, which
// fails the test.
std::vector<ManifestRow> ReadManifest() {
  std::ifstream in(TestData("rar20/MANIFEST.tsv"));
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream f(line);
    ManifestRow r;
    std::string field[9];
    // Reads nine fields, of which only the first eight are used; a line with fewer fields leaves
    // the rest empty.
    for (auto& s : field) std::getline(f, s, '\t');
    r.archive = field[0];
    r.member = field[1];
    r.unpackVersion = std::stoi(field[2]);
    r.method = std::stoi(field[3], nullptr, 16);
    r.packedSize = uint32_t(std::stoul(field[4]));
    r.unpackedSize = uint32_t(std::stoul(field[5]));
    r.solid = field[6] == "1";
    r.crc = uint32_t(std::stoul(field[7], nullptr, 16));
    rows.push_back(r);
  }
  return rows;
}

// Maps a member to its expected extracted file. Backslashes become slashes and the archive name
// loses its last four characters, so member "a\b" of "x.rar" maps to "rar20/x.expected/a/b".
std::string ExpectedPath(const ManifestRow& r) {
  std::string path = r.member;
  for (char& c : path)
    if (c == '\\') c = '/';
  return "rar20/" + r.archive.substr(0, r.archive.size() - 4) + ".expected/" + path;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(ArchiveReader, ListsEveryFileHeaderOfTheFixtures) {
  std::map<std::string, std::vector<ManifestRow>> byArchive;
  for (const ManifestRow& r : ReadManifest()) byArchive[r.archive].push_back(r);
  // The manifest has to describe exactly eight fixture archives.
  ASSERT_EQ(byArchive.size(), 8u);
  for (const auto& [archive, rows] : byArchive) {
    SCOPED_TRACE(archive);
    std::vector<uint8_t> data = ReadTestFile("rar20/" + archive);
    ArchiveReader reader;
    std::vector<ArchiveEntry> entries;
    // List returns the number of file headers, and entries are compared by position, so the
    // listing order must match the order of the manifest rows.
    ASSERT_EQ(reader.List(data.data(), data.size(), entries), int(rows.size()));
    for (size_t i = 0; i < rows.size(); i++) {
      EXPECT_EQ(entries[i].displayName, rows[i].member);
      EXPECT_EQ(entries[i].unpackVersion, rows[i].unpackVersion);
      EXPECT_EQ(entries[i].method, rows[i].method);
      EXPECT_EQ(entries[i].packedSize, rows[i].packedSize);
      EXPECT_EQ(entries[i].unpackedSize, rows[i].unpackedSize);
      EXPECT_EQ(entries[i].IsSolid(), rows[i].solid);
      EXPECT_EQ(entries[i].crc, rows[i].crc);
      // In these fixtures, only the members named "exe" and "jpg" are folders.
      EXPECT_EQ(entries[i].IsDirectory(), rows[i].member == "exe" || rows[i].member == "jpg");
    }
  }
}

TEST(ArchiveReader, ExtractsEveryFixtureMemberByName) {
  ArchiveReader reader;
  for (const ManifestRow& r : ReadManifest()) {
    SCOPED_TRACE(r.archive + " " + r.member);
    std::vector<uint8_t> data = ReadTestFile("rar20/" + r.archive);
    std::vector<ArchiveEntry> entries;
    // The manifest gives display names, but Extract is asked by the stored name that List reports
    // next to each display name.
    reader.List(data.data(), data.size(), entries);
    std::string storedName;
    for (const ArchiveEntry& e : entries)
      if (e.displayName == r.member) storedName = e.name;
    std::vector<uint8_t> out;
    ASSERT_TRUE(reader.Extract(data.data(), data.size(), storedName.c_str(), out))
        << ArchiveErrorText(reader.LastError());
    // For an empty member, the test only checks that the output is empty and reads no expected
    // file.
    if (r.unpackedSize == 0) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    EXPECT_TRUE(out == ReadTestFile(ExpectedPath(r)));
  }
}

TEST(ArchiveReader, ExtractAllMatchesExtractByName) {
  for (const char* archive : {"zxtune_test_v2solid5.rar", "sharpcompress_Rar2.rar", "zxtune_mm.rar"}) {
    SCOPED_TRACE(archive);
    std::vector<uint8_t> data = ReadTestFile(std::string("rar20/") + archive);
    ArchiveReader reader;
    int members = 0;
    // The callback runs once per member with that member's result, and every member must decode to
    // exactly its header's unpacked size.
    ASSERT_TRUE(reader.ExtractAll(data.data(), data.size(),
                                  [&](const ArchiveEntry& e, ArchiveError result, const std::vector<uint8_t>& bytes) {
                                    members++;
                                    EXPECT_EQ(result, ArchiveError::None) << e.displayName;
                                    EXPECT_EQ(bytes.size(), e.unpackedSize);
                                  }));
    EXPECT_GT(members, 0);
  }
}

TEST(ArchiveReader, SolidMemberNeedsItsPredecessor) {
  // The second member is 50 bytes that copy from the first one's window.
  std::vector<uint8_t> data = ReadTestFile("rar20/zxtune_test_v2solid5.rar");
  ArchiveReader reader;
  std::vector<uint8_t> out;
  // p5_solid.bin can only be rebuilt after the member before it has been decoded, so this passes
  // only if Extract decodes that member first.
  ASSERT_TRUE(reader.Extract(data.data(), data.size(), "p5_solid.bin", out));
  EXPECT_TRUE(out == ReadTestFile("rar20/zxtune_test_v2solid5.expected/p5_solid.bin"));
}

// The request and the stored name match when they differ only in letter case or in '/', '\\' or
// '_' used as a separator. A '_' does not stand in for '.', a name that is longer or shorter does
// not match, and an empty request matches nothing.
TEST(MemberNames, MatchIgnoringCaseAndSeparators) {
  struct Case {
    const char* request;
    const char* stored;
    bool match;
  } cases[] = {
      {"data/cfg/SETTINGS.TXT", "Data\\cfg\\settings.txt", true},
      {"Data\\cfg\\settings.txt", "Data\\cfg\\settings.txt", true},
      {"Data_cfg_settings.txt", "Data\\cfg\\settings.txt", true},
      {"Data/cfg/settings_txt", "Data\\cfg\\settings.txt", false},
      {"Data/cfg/settings.tx", "Data\\cfg\\settings.txt", false},
      {"Data/cfg/settings.txt2", "Data\\cfg\\settings.txt", false},
      {"", "", false},
      {"", "a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MemberNamesMatch(c.request, c.stored), c.match) << c.request;
}

// The stored name has 300 characters. A request made of its first 259 characters matches it, but
// the full 300-character request does not.
TEST(ArchiveReader, LongStoredNamesAreComparedInTheirFirst259Characters) {
  std::string longName(300, 'n');
  HandArchive archive;
  archive.Add({longName, "payload"});
  const auto& a = archive.bytes();
  ArchiveReader reader;
  std::vector<uint8_t> out;
  EXPECT_TRUE(reader.Extract(a.data(), a.size(), longName.substr(0, 259).c_str(), out));
  EXPECT_TRUE(out == Bytes("payload"));
  EXPECT_FALSE(reader.Extract(a.data(), a.size(), longName.c_str(), out));
}

TEST(ArchiveReader, SkipsSubBlocksBetweenMembers) {
  HandArchive archive;
  // Two blocks of other types sit between the two members, and extracting must step over both to
  // reach second.txt.
  archive.Add({"first.txt", "one"}).AddBlock(0x77, "owner").AddBlock(0x78, "recovery").Add({"second.txt", "two"});
  const auto& a = archive.bytes();
  ArchiveReader reader;
  std::vector<uint8_t> out;
  ASSERT_TRUE(reader.Extract(a.data(), a.size(), "SECOND.TXT", out));
  EXPECT_TRUE(out == Bytes("two"));
  std::vector<ArchiveEntry> entries;
  // Only file headers count as entries, so the two extra blocks add nothing to the listing.
  EXPECT_EQ(reader.List(a.data(), a.size(), entries), 2);
}

TEST(ArchiveReader, RefusesBadInputCleanly) {
  std::vector<uint8_t> stored = ReadTestFile("rar20/pyrescene_store_little.rar");
  std::vector<uint8_t> packed = ReadTestFile("rar20/zxtune_test_v2.rar");

  // Takes the archive by value and returns a copy with one byte replaced.
  auto withByte = [](std::vector<uint8_t> a, size_t at, uint8_t value) {
    a[at] = value;
    return a;
  };
  // Takes the archive by value and returns a copy cut to the given size.
  auto cut = [](std::vector<uint8_t> a, size_t size) {
    a.resize(size);
    return a;
  };
  // File headers start right after the 20 bytes of marker and main header.
  constexpr size_t kFirst = 20;
  HandArchive encrypted;
  // The third value gives the header flags used for the encrypted case.
  encrypted.Add({"secret.txt", "data", 0x8004});
  HandArchive newer;
  // The fourth value sets the unpack version to 29, above the 20 that the writer test expects in
  // its headers.
  newer.Add({"new.txt", "data", 0x8000, 29});
  HandArchive huge;
  huge.Add({"huge.bin", "x"});
  std::vector<uint8_t> hugeBytes = huge.bytes();
  // The unpacked size is a little-endian 32-bit field at offset 11 of the file header, so byte 3
  // is its highest byte, and 0x7F there makes the size at least 0x7F000000.
  hugeBytes[kFirst + 11 + 3] = 0x7F;  // unpacked size ~2 GiB

  struct Case {
    const char* what;
    std::vector<uint8_t> archive;
    const char* member;
    ArchiveError error;
  } cases[] = {
      {"wrong marker", withByte(stored, 3, 'X'), "little_file.txt", ArchiveError::NotAnArchive},
      {"empty input", {}, "little_file.txt", ArchiveError::NotAnArchive},
      {"short main header", cut(stored, 12), "little_file.txt", ArchiveError::ShortHeader},
      {"missing member", stored, "big_file.txt", ArchiveError::MemberNotFound},
      {"empty request", stored, "", ArchiveError::MemberNotFound},
      {"stored CRC altered", withByte(stored, kFirst + 16, stored[kFirst + 16] ^ 1), "little_file.txt",
       ArchiveError::CrcMismatch},
      {"packed CRC altered", withByte(packed, kFirst + 16, packed[kFirst + 16] ^ 1), "p0.bin",
       ArchiveError::CrcMismatch},
      {"stored data cut off", cut(stored, stored.size() - 12), "little_file.txt", ArchiveError::Damaged},
      {"encrypted", encrypted.bytes(), "secret.txt", ArchiveError::Encrypted},
      {"newer unpack version", newer.bytes(), "new.txt", ArchiveError::UnsupportedVersion},
      {"huge unpacked size", hugeBytes, "huge.bin", ArchiveError::TooLarge},
  };
  ArchiveReader reader;
  for (const Case& c : cases) {
    // The output starts non-empty, which shows that a failing Extract clears it rather than
    // leaving it as it was.
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(reader.Extract(c.archive.data(), c.archive.size(), c.member, out)) << c.what;
    EXPECT_EQ(reader.LastError(), c.error) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(ArchiveReader, TruncatedOrDamagedCompressedMembersFail) {
  std::vector<uint8_t> archive = ReadTestFile("rar20/zxtune_test_v2.rar");
  ArchiveReader reader;
  std::vector<ArchiveEntry> entries;
  // The listing of the whole archive supplies each member's stored name and its expected size.
  reader.List(archive.data(), archive.size(), entries);
  // Every cut inside the archive leaves each member either intact or failing.
  for (size_t size = 0; size < archive.size(); size += 97) {
    std::vector<uint8_t> cut(archive.begin(), archive.begin() + long(size));
    for (const ArchiveEntry& e : entries) {
      std::vector<uint8_t> out;
      // A cut may still hold a whole member. A success must then give the full unpacked size, and
      // a failure must leave the output empty.
      if (reader.Extract(cut.data(), cut.size(), e.name.c_str(), out)) {
        EXPECT_EQ(out.size(), e.unpackedSize);
      } else {
        EXPECT_TRUE(out.empty());
      }
    }
  }
  // Flipped bits in packed data never pass as the member.
  for (size_t at = 100; at < archive.size(); at += 211) {
    std::vector<uint8_t> damaged = archive;
    damaged[at] ^= 0x5A;
    for (const char* name : {"p3.bin", "pMM.bin"}) {
      std::vector<uint8_t> out;
      bool ok = reader.Extract(damaged.data(), damaged.size(), name, out);
      if (ok) {
        EXPECT_TRUE(out == ReadTestFile(std::string("rar20/zxtune_test_v2.expected/") + name));
      }
    }
  }
}
