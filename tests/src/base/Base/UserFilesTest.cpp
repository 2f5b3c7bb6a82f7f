/*
 * Checks the startup helpers: the user folders are built from the XDG variables and created on
 * demand, EnsureFolder creates missing levels, and the arithmetic, rectangle, text, version-block,
 * input and drawable hit-test helpers behave as expected. The user-files object is destroyed
 * before and after its test so that it reflects only the environment set there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Base/UserFiles.h"
#include "Base/Utilities.h"
#include "support/TempTree.h"
#include "win/Version.h"

namespace fs = std::filesystem;

TEST(UserFiles, CreatesEachKindBelowItsBaseFolder) {
  TempTree tree("userfiles");
  // The documents folder's parents do not exist yet: they are made one level after another.
  std::string docs = (tree / "home/deep/Docs").string();
  ::setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (tree / "data").c_str(), 1);
  // Dropping any earlier instance makes GetUserFiles build one from the variables just set.
  DestroyUserFiles();
  CUserFiles& files = GetUserFiles();
  struct Case {
    int kind;
    std::string expected;
  } cases[] = {
      {0, docs + "/Kestrand Entertainment/Corvala 2 Sarn/Save/"},
      {1, docs + "/Kestrand Entertainment/Corvala 2 Sarn/Autoroute/"},
      {3, docs + "/Kestrand Entertainment/Corvala 2 Sarn/Logos/Small/"},
      {4, (tree / "data").string() + "/Kestrand Entertainment/Corvala 2 Sarn/Run/"},
      {5, docs + "/Kestrand Entertainment/Corvala 2 Sarn/Screenshots/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files.FilePath(c.kind), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
  // Kinds outside the known range give an empty path rather than a folder.
  EXPECT_EQ(files.FilePath(6), "");
  EXPECT_EQ(files.FilePath(-1), "");
  // A Logos folder must never exist without its Small subfolder.
  EXPECT_FALSE(fs::exists(docs + "/Kestrand Entertainment/Corvala 2 Sarn/Logos/") &&
               !fs::exists(docs + "/Kestrand Entertainment/Corvala 2 Sarn/Logos/Small/"));
  // Destroyed again so that later tests do not reuse paths inside the removed temporary tree.
  DestroyUserFiles();
  ::unsetenv("XDG_DOCUMENTS_DIR");
  ::unsetenv("XDG_DATA_HOME");
}

TEST(UserFiles, EnsureFolderAcceptsExistingAndEmptyPaths) {
  TempTree tree("ensure");
  EXPECT_TRUE(CUserFiles::EnsureFolder(""));
  EXPECT_TRUE(CUserFiles::EnsureFolder(tree.Root().string() + "/"));
  EXPECT_TRUE(CUserFiles::EnsureFolder(tree.Root().string() + "/a/b/c/"));
  EXPECT_TRUE(fs::is_directory(tree / "a/b/c"));
  tree.Write("file", "x");
  // The path runs through a regular file, so creating the subfolder must fail.
  EXPECT_FALSE(CUserFiles::EnsureFolder(tree.Root().string() + "/file/sub/"));
}

TEST(StartupUtilities, ArithmeticAndRectangles) {
  struct PowerCase {
    int base, exponent, expected;
  } powers[] = {{5, 0, 1}, {2, 10, 1024}, {2, -1, 0}, {-1, -3, -1}, {-2, 3, -8}, {0, -1, 0}, {1, -5, 1}};
  // Negative exponents give truncated integer results: 2^-1 is 0, (-1)^-3 is -1, and 0^-1 is 0.
  for (const auto& c : powers) EXPECT_EQ(IntPower(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;

  // Halves round upward: 1.25 gives 1.3 and -2.5 gives -2.0; with -2 decimals, 1234 rounds to
  // hundreds.
  EXPECT_DOUBLE_EQ(RoundToDecimals(1.25, 1), 1.3);
  EXPECT_DOUBLE_EQ(RoundToDecimals(-2.5, 0), -2.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(3.14159, 2), 3.14);
  EXPECT_DOUBLE_EQ(RoundToDecimals(1234.0, -2), 1200.0);

  NPlexa::CRect r{10, 20, 30, 40};  // top, left, bottom, right
  // Points are {x, y}, and corners and edges count as inside.
  for (NPlexa::CPoint p : {NPlexa::CPoint{20, 10}, NPlexa::CPoint{40, 30}, NPlexa::CPoint{20, 30}, NPlexa::CPoint{30, 20}})
    EXPECT_TRUE(r.Contains(p));
  EXPECT_FALSE(r.Contains({41, 20}));
  // Top 10-10=0, left 20+5=25, bottom 30-10=20, right 40+5=45.
  r.Offset({5, -10});
  EXPECT_EQ(r, (NPlexa::CRect{0, 25, 20, 45}));

  NPlexa::CRect big{0, 0, 100, 100}, inner{10, 10, 20, 20}, corner{90, 90, 150, 150};
  EXPECT_TRUE(RectCornerInside(big, inner));
  // One corner of the second rectangle, (90,90), lying in the first is enough.
  EXPECT_TRUE(RectCornerInside(big, corner));
  EXPECT_FALSE(RectCornerInside(inner, big));  // A inside B without B's corners in A
  // Each UTF-16 unit keeps only its low byte, so U+0141 becomes 0x41.
  EXPECT_EQ(NarrowText(u"K\u00e4se\u0141"), std::string("K\xe4se\x41"));
}

TEST(StartupUtilities, ReadsTheProgramsOwnVersionBlock) {
  char self[4096];
  win::GetModuleFileNameA(nullptr, self, sizeof self);
  VersionReader reader;
  ASSERT_TRUE(reader.Open(self));
  EXPECT_EQ(reader.Translation(), 0x040904B0u);
  EXPECT_FALSE(reader.GetString("FileVersion").empty());
  EXPECT_EQ(reader.GetString("NoSuchValue"), "");
  // A failed Open must also forget the previously opened block.
  EXPECT_FALSE(reader.Open("/bin/sh"));
  EXPECT_EQ(reader.GetString("FileVersion"), "");
}

TEST(StartupUtilities, KeysNeedTheFocusOfTheGameWindow) {
  SetInputWindow(nullptr);
  EXPECT_FALSE(IsKeyDown(0x20));
  EXPECT_FALSE(IsCursorInWindow());
}

TEST(StartupUtilities, PointsInDrawablesUseTheAbsolutePosition) {
  NPlexa::CDrawable screen("screen"), button("button", &screen);
  screen.SetPos({100, 50});
  button.SetPos({10, 20});
  button.SetSize(30, 10);
  // The absolute position adds the parent's: 100+10 and 50+20.
  EXPECT_EQ(button.AbsPos(), (NPlexa::CPoint{110, 70}));
  EXPECT_TRUE(IsPointInDrawable({110, 70}, button));
  // With size 30 x 10, the right edge 140 and bottom edge 80 still hit, while 141 misses.
  EXPECT_TRUE(IsPointInDrawable({140, 80}, button));
  EXPECT_FALSE(IsPointInDrawable({141, 80}, button));
  EXPECT_FALSE(IsPointInDrawable({10, 20}, button));
}
