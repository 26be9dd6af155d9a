// Media pack: name matching through the pack view, the missing pack, temporary
// files and the pack-or-disk loader.
#include "media/media_pack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "platform/file_io.h"
#include "test_archives.h"

namespace {

// The member names use backslashes and mixed case, so tests can ask for them with other separators
// and case. Member 0 is the settings text and member 1 is Scene.xml.
HandArchive SettingsPack() {
  HandArchive pack;
  pack.Add({"Data\\cfg\\settings.txt", "[settings]\nReg_Path=x\n"}).Add({"Data\\Scene.xml", "<Scene/>"});
  return pack;
}

}  // namespace

TEST(MediaPack, RequestsMatchWhateverSeparatorAndCase) {
  HandArchive pack = SettingsPack();
  PackView view{pack.bytes().data(), pack.bytes().size()};
  std::vector<uint8_t> a, b, c;
  ASSERT_TRUE(MediaPack::Extract("data/cfg/SETTINGS.TXT", view, a));
  ASSERT_TRUE(MediaPack::Extract("Data\\cfg\\settings.txt", view, b));
  // Underscores in place of the separators also find the member, so all three requests must give
  // the same bytes.
  ASSERT_TRUE(MediaPack::Extract("Data_cfg_settings.txt", view, c));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(std::string(a.begin(), a.end()), "[settings]\nReg_Path=x\n");

  std::vector<ArchiveEntry> list;
  // List returns the member count and keeps archive order with the stored names unchanged, so
  // entry 1 is the second member added, backslashes and all.
  EXPECT_EQ(MediaPack::List(view, list), 2);
  EXPECT_EQ(list[1].name, "Data\\Scene.xml");
}

TEST(MediaPack, MissingMemberOrPackGivesNothing) {
  HandArchive pack = SettingsPack();
  // The output starts non-empty, so the next check shows that a failed Extract clears it rather
  // than leaving old bytes behind.
  std::vector<uint8_t> out = {1};
  EXPECT_FALSE(MediaPack::Extract("Data/Missing.xml", {pack.bytes().data(), pack.bytes().size()}, out));
  EXPECT_TRUE(out.empty());
  // A default PackView means no pack at all: Extract fails, and List below reports zero members.
  EXPECT_FALSE(MediaPack::Extract("Data/Scene.xml", PackView{}, out));
  std::vector<ArchiveEntry> list;
  EXPECT_EQ(MediaPack::List(PackView{}, list), 0);
  // The test program carries no resources, so its own pack is empty.
  EXPECT_EQ(GetPackView().data, nullptr);
  EXPECT_EQ(GetPackView().size, 0u);
}

// Only the spelling first asked is recorded, and only once. Asking for the same member another way
// adds nothing, and a member that is found is never recorded.
TEST(MediaPack, FailedRequestsAreRecordedOnceEach) {
  HandArchive pack = SettingsPack();
  PackView view{pack.bytes().data(), pack.bytes().size()};
  std::vector<uint8_t> out;
  MediaPack::Extract("Data/Meshes/Gone.EMD", view, out);
  MediaPack::Extract("data\\meshes\\GONE.emd", view, out);  // the same member asked another way
  MediaPack::Extract("Data/cfg/settings.txt", view, out);  // found: not recorded
  // The checks count single names rather than the list size, since failures from other tests in
  // this program may already be in the list.
  std::vector<std::string> failed = MediaPack::FailedMembers();
  EXPECT_EQ(std::count(failed.begin(), failed.end(), "Data/Meshes/Gone.EMD"), 1);
  EXPECT_EQ(std::count(failed.begin(), failed.end(), "data\\meshes\\GONE.emd"), 0);
  EXPECT_EQ(std::count(failed.begin(), failed.end(), "Data/cfg/settings.txt"), 0);
}

TEST(MediaPack, ProbesAreNotRecorded) {
  HandArchive pack = SettingsPack();
  PackView view{pack.bytes().data(), pack.bytes().size()};
  std::vector<uint8_t> out;
  {
    // While a ProbeScope is alive, failed lookups are not recorded. The inner block ends the scope
    // before the next request, which is recorded as usual.
    MediaPack::ProbeScope probe;
    EXPECT_FALSE(MediaPack::Extract("Data/Meshes/first_place.png", view, out));
  }
  MediaPack::Extract("Data/Meshes/after_probe.png", view, out);
  std::vector<std::string> failed = MediaPack::FailedMembers();
  EXPECT_EQ(std::count(failed.begin(), failed.end(), "Data/Meshes/first_place.png"), 0);
  EXPECT_EQ(std::count(failed.begin(), failed.end(), "Data/Meshes/after_probe.png"), 1);
}

TEST(MediaPack, TempFilesAreExclusiveAndPrivate) {
  // Two writes with the same prefix must give distinct paths. Each call leaves its file behind, so
  // both are unlinked at the end.
  std::string first = MediaPack::WriteTempFile("scene", "abc", 3);
  std::string second = MediaPack::WriteTempFile("scene", "abc", 3);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  // The base name starts after the last slash; only its first three letters are checked against
  // the prefix.
  EXPECT_EQ(first.substr(first.rfind('/') + 1, 3), "sce");
  struct stat st;
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(first, back));
  EXPECT_EQ(std::string(back.begin(), back.end()), "abc");
  unlink(first.c_str());
  unlink(second.c_str());
}

TEST(MediaPack, TempFilesFallBackWhenTmpdirIsUnusable) {
  // TMPDIR is copied into saved before setenv, since setenv may invalidate the pointer getenv
  // returned.
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", "/nonexistent/folder", 1);
  std::string path = MediaPack::WriteTempFile("saver_cfg", "x", 1);
  // TMPDIR is restored before any assertion, so a failed check cannot leave it pointing at the
  // missing folder for later tests.
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_FALSE(path.empty());
  // With TMPDIR unusable, the file lands directly under /tmp and its name begins with the prefix's
  // first letters.
  EXPECT_EQ(path.rfind("/tmp/sav", 0), 0u);
  unlink(path.c_str());
}

// Scenes name their files as a system that ignores case wrote them.
TEST(MediaPack, DiskPathsIgnoreCaseWhenTheExactNameIsMissing) {
  TempFolder temp("ketra_case_");
  ASSERT_FALSE(temp.path.empty());
  const std::string root = temp.path;
  ASSERT_EQ(mkdir((root + "/Data").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/Data/Meshes").c_str(), 0755), 0);
  // Two files differ only in case, so an exact name must be preferred over a case-insensitive
  // match.
  ASSERT_TRUE(WriteFileAtomically(root + "/Data/Meshes/Sphere.EMD", "big", 3, 0644));
  ASSERT_TRUE(WriteFileAtomically(root + "/Data/Meshes/sphere.emd", "small", 5, 0644));
  ASSERT_TRUE(WriteFileAtomically(root + "/Data/Meshes/arrow.EMD", "arrow", 5, 0644));
  struct Case {
    const char* asked;
    const char* found;  // relative to root; null: none
  };
  const Case cases[] = {
      {"/Data/Meshes/Sphere.EMD", "/Data/Meshes/Sphere.EMD"},  // exact names win
      {"/Data/Meshes/sphere.emd", "/Data/Meshes/sphere.emd"},
      {"/Data/Meshes/ARROW.emd", "/Data/Meshes/arrow.EMD"},
      {"/data/MESHES/Arrow.Emd", "/Data/Meshes/arrow.EMD"},     // folders too
      {"/Data/Meshes/cone.EMD", nullptr},                       // missing
      {"/Data/Missing/arrow.EMD", nullptr},
      {"/Data/Meshes", nullptr},                                // a folder is no file
  };
  // An empty result means nothing was found; folders do not count as matches.
  for (const Case& c : cases)
    EXPECT_EQ(FindFileIgnoringCase(root + c.asked), c.found != nullptr ? root + c.found : "") << c.asked;

  // Relative names, as the loaders ask for them from the working folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  // Results are only captured while inside root and checked after returning to cwd, so the working
  // folder is restored even when a check fails.
  ASSERT_EQ(chdir(root.c_str()), 0);
  const std::string relative = FindFileIgnoringCase("data/meshes/ARROW.EMD");
  std::vector<uint8_t> out;
  // The disk loader with a backslash, all-lowercase name still reaches arrow.EMD, so it uses the
  // same case-insensitive search.
  const bool loaded = LoadMediaFile(false, "data\\meshes\\arrow.emd", out);
  EXPECT_EQ(chdir(cwd), 0);
  // A relative request gives a relative result in the spelling found on disk.
  EXPECT_EQ(relative, "Data/Meshes/arrow.EMD");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(std::string(out.begin(), out.end()), "arrow");
}

TEST(MediaPack, DiskLoaderReadsRelativeNamesWithBackslashes) {
  TempFolder temp("ketra_disk_");
  ASSERT_FALSE(temp.path.empty());
  const char* folder = temp.path.c_str();
  std::string root = folder;
  ASSERT_EQ(mkdir((root + "/Data").c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileAtomically(root + "/Data/a.txt", "disk", 4, 0644));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  ASSERT_EQ(chdir(folder), 0);
  std::vector<uint8_t> out;
  bool fromDisk = LoadMediaFile(false, "Data\\a.txt", out);
  // Asking for the pack ignores the file on disk and fails, because the test program's pack is
  // empty.
  bool fromPack = LoadMediaFile(true, "Data\\a.txt", out);  // the test program has no pack
  EXPECT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(fromDisk);
  EXPECT_FALSE(fromPack);
  unlink((root + "/Data/a.txt").c_str());
  rmdir((root + "/Data").c_str());
  rmdir(folder);
}
