/*
 * Tests the platform layer's Windows-style file calls against real files in a temporary tree:
 * wildcard matching of names against pattern lists, a file's last write time as reported by the
 * attribute call and by a directory search, and that time split into fields in UTC and in a local
 * zone set through TZ. It also checks that copying keeps or replaces an existing target according
 * to its flag, and that calls on a missing file fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "support/TempTree.h"
#include "win/Files.h"

// The cases show the matching rules: letter case is ignored, '*' also runs across backslashes, '?'
// stands for exactly one character, ';' separates alternative patterns, and '*' matches even an
// empty name.
TEST(PathMatchSpec, MatchesWindowsWildcards) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"scripts\\a.lua", "scripts\\*.lua", true},  {"SCRIPTS\\A.LUA", "scripts\\*.lua", true},
      {"scripts\\sub\\c.lua", "scripts\\*.lua", true}, {"scripts\\a.luac", "scripts\\*.lua", false},
      {"a.lua", "?.lua", true},                    {"ab.lua", "?.lua", false},
      {"x.ini", "*.txt;*.ini", true},               {"x", "*", true},
      {"", "*", true},                              {"abc", "a*b*c", true},
      {"abxc", "a*c", true},                        {"ab", "a*c", false},
  };
  // PathMatchSpecA reports a match as any nonzero value, so it is compared as a bool.
  for (const auto& c : cases) EXPECT_EQ(win::PathMatchSpecA(c.name, c.pattern) != 0, c.match) << c.name << " " << c.pattern;
}

// The save list's times: a file's last write time, as the search and the attribute call give
// it, in local time split into its fields; and copies that keep an existing target when asked.
TEST(FileTimes, SearchesAndAttributesGiveTheLastWriteTime) {
  TempTree tree("file_times");
  tree.Write("game.cv2", "save");
  tree.Write("empty.cv2", "");
  const auto path = tree / "game.cv2";
  // 14 November 2023, 22:13:20 UTC.
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
  win::WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(win::GetFileAttributesExA(path.c_str(), win::GetFileExInfoStandard, &data));
  // The size is 4 because "save" was written without a terminator.
  EXPECT_EQ(data.nFileSizeLow, 4u);
  win::WIN32_FIND_DATAA found;
  // The pattern g*.cv2 picks out game.cv2 but not empty.cv2, so the first result must be the file
  // whose time was set, and both halves of its FILETIME must agree with the attribute call's.
  win::HANDLE search = win::FindFirstFileA((tree.Root().string() + "/g*.cv2").c_str(), &found);
  ASSERT_NE(search, win::INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(found.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);
  win::FindClose(search);
  win::SYSTEMTIME utc;
  ASSERT_TRUE(win::FileTimeToSystemTime(&data.ftLastWriteTime, &utc));
  EXPECT_EQ(utc.wYear, 2023);
  EXPECT_EQ(utc.wMonth, 11);
  EXPECT_EQ(utc.wDay, 14);
  EXPECT_EQ(utc.wHour, 22);
  EXPECT_EQ(utc.wMinute, 13);
  EXPECT_EQ(utc.wSecond, 20);
  ::setenv("TZ", "UTC-2", 1);
  ::tzset();
  // In a POSIX TZ string the sign is reversed, so UTC-2 means two hours ahead of UTC: 22:13 on the
  // 14th becomes 00:13 on the 15th.
  win::FILETIME local;
  ASSERT_TRUE(win::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local));
  ASSERT_TRUE(win::FileTimeToSystemTime(&local, &utc));
  EXPECT_EQ(utc.wHour, 0);
  EXPECT_EQ(utc.wDay, 15);
  ::unsetenv("TZ");
  ::tzset();
  EXPECT_FALSE(win::GetFileAttributesExA((tree / "missing").c_str(), win::GetFileExInfoStandard, &data));

  // The third argument means fail if the target exists. The first copy creates copy.cv2, the
  // second is refused because it now exists, and the third, with FALSE, replaces it; the zero file
  // size confirms the empty file won.
  EXPECT_TRUE(win::CopyFileA(path.c_str(), (tree / "copy.cv2").c_str(), win::TRUE));
  EXPECT_FALSE(win::CopyFileA((tree / "empty.cv2").c_str(), (tree / "copy.cv2").c_str(), win::TRUE));
  EXPECT_TRUE(win::CopyFileA((tree / "empty.cv2").c_str(), (tree / "copy.cv2").c_str(), win::FALSE));
  EXPECT_EQ(std::filesystem::file_size(tree / "copy.cv2"), 0u);
  EXPECT_FALSE(win::CopyFileA((tree / "missing").c_str(), (tree / "x").c_str(), win::FALSE));
}
