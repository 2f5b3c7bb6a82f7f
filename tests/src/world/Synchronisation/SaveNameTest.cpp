/*
 * Checks that only plain file names pass as save names, and that a valid name becomes a file path
 * in the save folder below the documents folder taken from the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Base/UserFiles.h"
#include "Synchronisation/SaveFile.h"
#include "support/TempTree.h"

TEST(SaveName, OnlyPlainFileNamesPass) {
  struct SCase {
    std::string name;
    bool valid;
  };
  // The last two cases put the length limit at exactly 128 bytes: 128 passes and 129 fails.
  const SCase cases[] = {
      {"Voyage 3", true},
      {"_crash_", true},
      {"Autosave 4", true},
      {"Schnellspeichern", true},
      {"Seefahrt \xC3\xBC" "ber See", true},  // UTF-8 text
      {"a.b", true},
      {"trailing.", true},
      {"", false},
      {".hidden", false},
      {"..", false},
      {"up..down", false},
      {"../up", false},
      {"dir/name", false},
      {"dir\\name", false},
      {"/absolute", false},
      {"tab\there", false},
      {std::string("nul\0byte", 8), false},
      {"delete\x7F", false},
      {"c1 \xC2\x85 control", false},
      {"broken \xC3", false},         // a sequence cut off
      {"overlong \xC0\xAF", false},   // '/' in two bytes
      {"surrogate \xED\xA0\x80", false},
      {std::string(128, 'x'), true},
      {std::string(129, 'x'), false},
  };
  // SCOPED_TRACE attaches each case's name to any failing expectation, so the report shows which
  // case failed.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidSaveName(c.name), c.valid);
  }
}

TEST(SaveName, ASaveLivesInTheSaveFolder) {
  TempTree tree("savename");
  ::setenv("XDG_DOCUMENTS_DIR", (tree / "docs").c_str(), 1);
  // Called after the documents variable is set and again before it is unset, so this test's folder
  // is used only inside this test.
  DestroyUserFiles();
  std::string path;
  ASSERT_TRUE(SaveGamePath("Voyage", path));
  EXPECT_EQ(path, (tree / "docs").string() + "/Kestrand Entertainment/Corvala 2 Sarn/Save/Voyage.cv2");
  // A name that fails the name check makes SaveGamePath return false.
  EXPECT_FALSE(SaveGamePath("../Voyage", path));
  DestroyUserFiles();
  ::unsetenv("XDG_DOCUMENTS_DIR");
}
