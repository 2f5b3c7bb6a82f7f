/*
 * Tests the archive-backed file reader and the file finder against a temporary tree. SetUp writes
 * five files, zips them into test.quz and points the archive manager at the tree's root; TearDown
 * resets the manager so no archive carries over into the next test. The tests cover seeking inside
 * an archived file, wildcard listing of archive names, the file-system search used when no archive
 * is added, and which full paths may be opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Base/ArchiveFile.h"
#include "Base/FileFinder.h"
#include "Base/UserFiles.h"
#include "plexa/ArchiveManager.h"
#include "support/TempTree.h"

using NPlexa::g_pArchiveMgr;

class ArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.Write("src/scripts/b.lua", "b");
    tree.Write("src/scripts/a.lua", "a");
    tree.Write("src/scripts/sub/c.lua", "c");
    tree.Write("src/readme", "no dot");
    tree.Write("src/data/hundred.bin", std::string(100, 'x'));
    // The zip stores b.lua before a.lua, so the sorted order checked below comes from the finder,
    // not from the archive.
    tree.Zip("src", "test.quz", {"scripts/b.lua", "scripts/a.lua", "scripts/sub/c.lua", "readme", "data/hundred.bin"});
    // Reset comes before SetBaseFolder so archives added by an earlier test are gone.
    g_pArchiveMgr->Reset();
    g_pArchiveMgr->SetBaseFolder(tree.Root().string());
  }
  void TearDown() override { g_pArchiveMgr->Reset(); }
  TempTree tree{"archivefile"};
};

TEST_F(ArchiveFileTest, SeeksByOriginAndReturnsZeroWithoutAFile) {
  CArchiveFile f;
  EXPECT_EQ(f.Read(nullptr, 4), 0);
  EXPECT_EQ(f.Seek(10, 0), 0);
  EXPECT_EQ(f.GetLength(), 0);
  ASSERT_TRUE(g_pArchiveMgr->AddArchive("test.quz"));
  ASSERT_TRUE(f.Open("data\\hundred.bin"));
  EXPECT_EQ(f.GetLength(), 100);
  struct Case {
    int offset, origin, expected;
  } cases[] = {{10, 1, 90}, {30, 0, 30}, {10, 2, 40}, {10, 7, 0}, {0, 1, 100}};
  for (const auto& c : cases) EXPECT_EQ(f.Seek(c.offset, c.origin), c.expected) << c.offset << "," << c.origin;
  f.Close();
  EXPECT_EQ(f.GetLength(), 0);
  EXPECT_FALSE(f.Open("data/none.bin"));
}

TEST_F(ArchiveFileTest, FindsArchiveNamesInOrderWithTitles) {
  ASSERT_TRUE(g_pArchiveMgr->AddArchive("test.quz"));
  CFileFinder finder;
  ASSERT_TRUE(finder.FindFirst("scripts/*.lua"));
  std::vector<std::string> paths, titles;
  do {
    paths.push_back(finder.GetPath());
    titles.push_back(finder.GetTitle());
  } while (finder.FindNext());
  // The wildcard covers folders too, as on the original system.
  EXPECT_EQ(paths, (std::vector<std::string>{"scripts\\a.lua", "scripts\\b.lua", "scripts\\sub\\c.lua"}));
  // Titles are the file names without folder or extension.
  EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(finder.FindNext());
  ASSERT_TRUE(finder.FindFirst("readme"));
  EXPECT_EQ(finder.GetTitle(), "readme");
  // A failed FindFirst leaves FindNext false as well.
  EXPECT_FALSE(finder.FindFirst("nothing/*.x"));
  EXPECT_FALSE(finder.FindNext());
}

// No archive is added, so the pattern is matched on disk: other.txt is left out, staedte comes
// before waren, and the path is the full one built from the pattern.
TEST_F(ArchiveFileTest, SearchesTheFileSystemWhenNoArchiveIsOpen) {
  tree.Write("fs/data/waren.ini", "");
  tree.Write("fs/data/staedte.ini", "");
  tree.Write("fs/data/other.txt", "");
  CFileFinder finder;
  std::string pattern = (tree.Root() / "fs/data").string() + "/*.ini";
  ASSERT_TRUE(finder.FindFirst(pattern));
  EXPECT_EQ(finder.GetTitle(), "staedte");
  EXPECT_EQ(finder.GetPath(), (tree.Root() / "fs/data/staedte.ini").string());
  ASSERT_TRUE(finder.FindNext());
  EXPECT_EQ(finder.GetTitle(), "waren");
  EXPECT_FALSE(finder.FindNext());
}

TEST_F(ArchiveFileTest, FullPathsOpenOnlyInsideTheUserFolders) {
  const std::string routes = GetUserFiles().FilePath(USERFILE_AUTOROUTE);
  {
    std::ofstream(routes + "voyage.ahr", std::ios::binary) << std::string(12, 'r');
  }
  CArchiveFile f;
  ASSERT_TRUE(f.Open((routes + "voyage.ahr").c_str()));
  EXPECT_EQ(f.GetLength(), 12);
  char buffer[8] = {};
  EXPECT_EQ(f.Read(buffer, 8), 8);
  EXPECT_EQ(f.Seek(2, 1), 10);
  // Seek(2, 1) puts the position 2 before the end of the 12 bytes, at 10, so only 2 bytes remain
  // to read.
  EXPECT_EQ(f.Read(buffer, 8), 2);
  f.Close();
  EXPECT_EQ(f.GetLength(), 0);
  tree.Write("outside.ahr", "secret");
  std::filesystem::create_symlink(tree / "outside.ahr", routes + "link.ahr");
  // Each path leads outside the routes folder: an absolute path, a climb out through .. segments,
  // a link inside the folder that points out, and a system file.
  for (const std::string& path :
       {(tree / "outside.ahr").string(), routes + "../../../../../../../" + (tree / "outside.ahr").string().substr(1),
        routes + "link.ahr", std::string("/etc/hostname")})
    EXPECT_FALSE(f.Open(path.c_str())) << path;
  // The routes folder is not part of the temporary tree, so the files written there are removed
  // here.
  std::filesystem::remove(routes + "link.ahr");
  std::filesystem::remove(routes + "voyage.ahr");
}
