/*
 * Tests the archive set: two zip archives and a disc folder are built under a per-process
 * temporary folder, then mounted and read back. The tests check that names are found whatever
 * their case or separators, that the disc folder is searched first only while its flag is set, and
 * that archives are searched in the order they were added. They also cover reading, seeking and
 * clamping, listing the stored names, memory mapping with counted releases, and mounting an empty
 * zip. The fixture removes its folder before and after each test, so each test starts from the
 * same files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/Archive.h"

namespace fs = std::filesystem;

namespace {
// Makes the parent folders first, so a nested path can be written in one call.
void WriteFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// Packs the files below `dir` into a zip archive with the build's own tool.
void Zip(const fs::path& dir, const fs::path& out, const std::vector<std::string>& files) {
  // Runs inside `dir`, so the archive stores each name relative to it and exactly as written in
  // `files`, including its case.
  std::string cmd = "cd '" + dir.string() + "' && cmake -E tar cf '" + out.string() + "' --format=zip";
  for (const auto& f : files) cmd += " '" + f + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Reads the whole file in one call sized by its length; a name the set cannot open gives
// "<missing>", which the cases below expect.
std::string ReadAll(ARC_HANDLE a, const char* name) {
  ARC_FILE f = arc_CreateFile(a, name);
  if (!f) return "<missing>";
  std::string s(static_cast<size_t>(arc_FileLength(f)), '\0');
  arc_Read(f, s.data(), static_cast<int>(s.size()));
  arc_ReleaseFile(f);
  return s;
}

class ArchiveSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test runs from sharing a folder, and remove_all clears any
    // earlier run's leftovers.
    root = fs::path(::testing::TempDir()) / ("arc_" + std::to_string(::getpid()));
    fs::remove_all(root);
    WriteFile(root / "a/Data/Waren.ini", "from first");
    WriteFile(root / "a/Data/only_a.txt", "A");
    // The second archive holds the first one's file under different case, so which copy wins
    // depends on search order alone.
    WriteFile(root / "b/data/waren.INI", "from second");
    WriteFile(root / "b/NavData/nav_vec.dat", "nav");
    WriteFile(root / "disc/Data/only_disc.txt", "D");
    WriteFile(root / "disc/Data/WAREN.ini", "from disc");
    Zip(root / "a", root / "first.quz", {"Data/Waren.ini", "Data/only_a.txt"});
    // The archive is written as "Second.QUZ" but the tests add it as "second.quz".
    Zip(root / "b", root / "Second.QUZ", {"data/waren.INI", "NavData/nav_vec.dat"});
    set = arc_CreateArchiveSet();
    ASSERT_NE(set, nullptr);
  }
  void TearDown() override {
    arc_ReleaseArchiveSet(set);
    fs::remove_all(root);
  }
  fs::path root;
  ARC_HANDLE set = nullptr;
};
}  // namespace

TEST_F(ArchiveSet, SearchesDiscFirstThenArchivesInOrderWhateverCaseOrSeparator) {
  ASSERT_TRUE(arc_AddArchive(set, (root / "first.quz").c_str()));
  // The archive's own name is found without regard to case too.
  ASSERT_TRUE(arc_AddArchive(set, (root / "second.quz").c_str()));
  // A file that does not exist is refused, and the set stays usable.
  EXPECT_FALSE(arc_AddArchive(set, (root / "missing.quz").c_str()));

  // Leading "./", doubled slashes and backslashes all reach the same stored name; a file that is
  // only on disc is not found while no disc folder is set, and "../" cannot climb out to the
  // archive file itself.
  struct Case {
    const char* name;
    const char* expected;
  } archivesOnly[] = {
      {"./Data/waren.ini", "from first"}, {"data\\WAREN.INI", "from first"},
      {"DATA//only_a.txt", "A"},          {"navdata\\Nav_Vec.dat", "nav"},
      {"Data/only_disc.txt", "<missing>"}, {"../first.quz", "<missing>"},
  };
  for (const auto& c : archivesOnly) EXPECT_EQ(ReadAll(set, c.name), c.expected) << c.name;

  // With the flag true the disc copy of the file wins over both archives.
  arc_SetDiscFolder(set, (root / "disc").c_str(), true);
  EXPECT_EQ(ReadAll(set, "Data/Waren.ini"), "from disc");
  EXPECT_EQ(ReadAll(set, "data\\only_disc.TXT"), "D");
  // With the flag false the archive copy wins again, yet arc_Exists still finds the file that is
  // only on disc, so the folder is still searched after the archives.
  arc_SetDiscFolder(set, (root / "disc").c_str(), false);
  EXPECT_EQ(ReadAll(set, "Data/Waren.ini"), "from first");
  EXPECT_TRUE(arc_Exists(set, "data/only_disc.txt"));
  EXPECT_FALSE(arc_Exists(set, "data/nothing.txt"));
}

TEST_F(ArchiveSet, ReadsSeeksAndListsStoredNames) {
  ASSERT_TRUE(arc_AddArchive(set, (root / "first.quz").c_str()));
  ASSERT_TRUE(arc_AddArchive(set, (root / "second.quz").c_str()));
  ARC_FILE f = arc_CreateFile(set, "Data/Waren.ini");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  // The file holds the 10 bytes "from first": seeking to 5 and asking for 100 bytes returns the 5
  // that remain, the position is then 10, a further read gives 0, and a seek past the end stops at
  // 10.
  EXPECT_EQ(arc_Seek(f, 5), 5);
  EXPECT_EQ(arc_Read(f, buf, 100), 5);
  EXPECT_EQ(std::string(buf, 5), "first");
  EXPECT_EQ(arc_GetPos(f), 10);
  EXPECT_EQ(arc_Read(f, buf, 4), 0);
  EXPECT_EQ(arc_Seek(f, 1000), 10);
  arc_ReleaseFile(f);

  std::vector<std::string> names;
  // The names are listed as they are stored, with backslashes; the expected list is in byte order
  // and holds both case variants of the same file.
  void* cursor = arc_GetFirstFileStart(set);
  while (const char* n = arc_GetNextFileName(set, cursor)) names.emplace_back(n);
  arc_GetFileNameEnd(set, cursor);
  EXPECT_EQ(names, (std::vector<std::string>{"Data\\Waren.ini", "Data\\only_a.txt", "NavData\\nav_vec.dat",
                                              "data\\waren.INI"}));
}

// The same file mapped twice, under two spellings of its name, gives the same pointer; each create
// is matched by its own release.
TEST_F(ArchiveSet, MapsFilesWithCountedReleases) {
  ASSERT_TRUE(arc_AddArchive(set, (root / "second.quz").c_str()));
  const void* data = nullptr;
  int size = 0;
  ASSERT_NE(arc_CreateMemMapped(set, "NavData/nav_vec.dat", &data, &size), nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)), "nav");
  const void* again = nullptr;
  arc_CreateMemMapped(set, "navdata\\NAV_VEC.dat", &again, &size);
  EXPECT_EQ(again, data);
  arc_ReleaseMemMapped(set, "NavData/nav_vec.dat");
  arc_ReleaseMemMapped(set, "NavData/nav_vec.dat");
  // A missing file returns null and also sets the data pointer to null.
  EXPECT_EQ(arc_CreateMemMapped(set, "NavData/missing.dat", &data, &size), nullptr);
  EXPECT_EQ(data, nullptr);
}

TEST(EmptyArchive, AnEmptyZipMountsWithNoFiles) {
  fs::path p = fs::path(::testing::TempDir()) / "empty.quz";
  // A 22-byte file holding only this record, its remaining bytes zero, must mount with no files to
  // list.
  const unsigned char eocd[22] = {0x50, 0x4b, 0x05, 0x06};
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(eocd), sizeof eocd);
  ARC_HANDLE set = arc_CreateArchiveSet();
  EXPECT_TRUE(arc_AddArchive(set, p.c_str()));
  void* cursor = arc_GetFirstFileStart(set);
  EXPECT_EQ(arc_GetNextFileName(set, cursor), nullptr);
  arc_GetFileNameEnd(set, cursor);
  arc_ReleaseArchiveSet(set);
}
