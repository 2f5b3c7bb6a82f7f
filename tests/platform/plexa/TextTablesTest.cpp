/*
 * Tests the text tools: conversion between UTF-8 and UTF-16, string tables layered so that later
 * ones win, reading INI files, and the archive manager loading data files and string tables from a
 * temporary folder and a zip archive. The archive manager, string manager and resource manager are
 * global, so the last test resets them and removes its folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plexa/ArchiveManager.h"
#include "plexa/IniFile.h"
#include "plexa/ResManager.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"

using namespace NPlexa;
namespace fs = std::filesystem;

TEST(Text, ConvertsBetweenUtf8AndUtf16) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"Früchte", u"Früchte"},
      {"Gewürze", u"Gewürze"},
      {"\xF0\x9F\x8C\x8A", u"\U0001F30A"},  // outside the basic plane: a surrogate pair
      {"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
  // A sequence cut short, or a byte that starts no sequence, becomes U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");   // cut in the middle of a character
  EXPECT_EQ(Utf8ToUtf16("\xFF" "b"), u"\uFFFDb");
}

TEST(StringManager, LooksUpFormatsAndLetLaterTablesWin) {
  CStringManager sm;
  // The base table covers a comment, blanks around the equals sign, a CRLF ending and an escaped
  // \n.
  const std::string base = "# comment\nIDT_OK=OK\nIDCV_GREET = Hello %1, this is %2 (100%%)\r\nMULTI=a\\nb\n";
  const std::string patch = "IDT_OK=Okay\nSEQ=%s and %s\n";
  sm.Add("base", base.data(), base.size());
  sm.Add("patch", patch.data(), patch.size());
  // The table added later wins for a shared key.
  EXPECT_EQ(sm.GetText("IDT_OK"), u"Okay");
  EXPECT_EQ(sm.GetText("MULTI"), u"a\nb");
  // %1 and %2 take the arguments by position, and %% gives one percent sign.
  EXPECT_EQ(sm.Format("IDCV_GREET", {u"Anne", u"Havana"}), u"Hello Anne, this is Havana (100%)");
  // Each %s takes the next argument in order.
  EXPECT_EQ(sm.Format("SEQ", {u"x", u"y"}), u"x and y");
  // A missing key comes back as its name in brackets.
  EXPECT_EQ(sm.GetText("NOPE"), u"[NOPE]");
  EXPECT_FALSE(sm.Exists("NOPE"));
  sm.Remove("patch");
  // Removing the later table uncovers the base table's text.
  EXPECT_EQ(sm.GetText("IDT_OK"), u"OK");
  EXPECT_EQ(sm.Format("IDCV_GREET", {u"Anne"}), u"Hello Anne, this is  (100%)");  // a missing argument is empty
}

TEST(IniFile, ReadsSectionsKeysAndNumbers) {
  // The input has a byte order mark, comments after semicolons, a quoted value, a value that is no
  // number, and a second section named [swp] in lower case.
  CIniFile ini(
      "\xEF\xBB\xBF; goods\n[SWP]\nWeizen = 40\nFrüchte=60 ; fruit\n[Umrechnen]\nFASS=19200\nHex=0x1F\n"
      "Name = \"  padded  \"\nBroken=abc\n[swp]\nLater=1\n");
  struct Case {
    const char* section;
    const char* key;
    int expected;
  } ints[] = {
      {"SWP", "Weizen", 40}, {"swp", "WEIZEN", 40}, {"SWP", "Früchte", 60}, {"SWP", "FRÜCHTE", -1},
      {"Umrechnen", "FASS", 19200}, {"Umrechnen", "Hex", 31}, {"Umrechnen", "Broken", -1},
      {"Missing", "FASS", -1}, {"SWP", "Later", 1},
  };
  for (const auto& c : ints) EXPECT_EQ(ini.GetPrivateProfileIntA(c.section, c.key, -1), c.expected) << c.key;
  char buf[6];
  // A 6-byte buffer holds 5 characters plus the terminator, and the count returned is 5. The
  // quotes keep the leading blanks.
  EXPECT_EQ(ini.GetPrivateProfileStringA("Umrechnen", "Name", "", buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "  pad");
  EXPECT_EQ(ini.GetString("Umrechnen", "None", "dflt"), "dflt");
  // Keys come back in file order, including the one from the later [swp] section.
  EXPECT_EQ(ini.Keys("SWP"), (std::vector<std::string>{"Weizen", "Früchte", "Later"}));
}

TEST(ArchiveManager, ReadsDataFilesAndStringTablesFromTheDisc) {
  // The process id keeps the folder apart from other runs.
  fs::path dir = fs::path(::testing::TempDir()) / ("plexa_" + std::to_string(::getpid()));
  fs::create_directories(dir / "loca");
  fs::create_directories(dir / "Data");
  std::ofstream(dir / "loca" / "menu.txt") << "IDT_START=Start\n";
  std::ofstream(dir / "Data" / "waren.ini") << "[Umrechnen]\nFASS=19200\n";
  // An archive with one string table, so that adding it loads the table.
  std::ofstream(dir / "extra.txt") << "x";
  fs::create_directories(dir / "zip/loca");
  std::ofstream(dir / "zip/loca/extra.txt") << "IDT_EXTRA=Extra\n";
  // cmake -E tar builds the zip archive, so the test needs no separate zip tool.
  ASSERT_EQ(std::system(("cd '" + (dir / "zip").string() + "' && cmake -E tar cf ../extra.quz --format=zip loca/extra.txt").c_str()), 0);

  g_pArchiveMgr->Reset();
  g_pArchiveMgr->SetBaseFolder(dir.string());
  g_pArchiveMgr->SetDiscFolder(dir.string());
  // There is no archive handle until disc search is enabled.
  EXPECT_EQ(g_pArchiveMgr->ArchiveHandle(), nullptr);
  g_pArchiveMgr->EnableDiscSearch(true);
  ASSERT_NE(g_pArchiveMgr->ArchiveHandle(), nullptr);
  {
    // The lookup ignores a leading "./" and the case of the name: Waren.ini finds waren.ini.
    CIniRef ini("./Data/Waren.ini");
    EXPECT_TRUE(ini->IsLoaded());
    EXPECT_EQ(ini->GetPrivateProfileIntA("Umrechnen", "FASS", 0), 19200);
    CIniRef missing("Data/none.ini");
    EXPECT_FALSE(missing->IsLoaded());
    // A file that is missing still gives an object, which reports that it did not load and returns
    // the caller's default.
    EXPECT_EQ(missing->GetPrivateProfileIntA("A", "B", 7), 7);
    // Both references, loaded or not, hold a resource until the end of this scope.
    EXPECT_EQ(g_pResMgr->Count(), 2u);
  }
  EXPECT_EQ(g_pResMgr->Count(), 0u);

  EXPECT_FALSE(g_pArchiveMgr->AddArchive("missing.quz"));
  // Adding the archive loads the string table inside it.
  ASSERT_TRUE(g_pArchiveMgr->AddArchive("extra.quz"));
  EXPECT_EQ(g_pStringMgr->GetText("IDT_EXTRA"), u"Extra");
  // The managers are global, so they are reset here for later tests.
  g_pArchiveMgr->Reset();
  g_pStringMgr->Clear();
  fs::remove_all(dir);
}
