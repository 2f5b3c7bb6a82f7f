// The start-menu state's beginning and end: the options file read after the default keys
// (so saved keys replace them) and written on every orderly end, the picture a previous run
// left removed, and the sound's set-ups through the front end's seam.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "App/StartMenu.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Simulation/Options.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace {
class StartMenuLifeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DOCUMENTS_DIR", (home / "docs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    DestroyUserFiles();
    GetOptions() = COptions();
    CreateHotkeyTable();
  }
  void TearDown() override {
    DestroyHotkeyTable();
    COptions::Hooks() = {};
    GetOptions() = COptions();
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
    ::unsetenv("XDG_DATA_HOME");
  }
  // One run of the program as far as the start menu's beginning and end go.
  template <class F>
  void Run(F during) {
    auto state = std::make_unique<CStartMenu>();
    state->Init();
    during();
    state->Exit();
  }
  int32_t Key(int action) const { return GetHotkeyTable()->Find(action)->key; }
  TempTree home{"start_menu"};
};
}  // namespace

TEST_F(StartMenuLifeTest, AChangedKeySurvivesARestart) {
  ASSERT_FALSE(fs::exists(COptions::FilePath()));
  Run([&] {
    EXPECT_EQ(Key(3), g_DefaultHotkeys[3]);  // no file: the defaults hold
    GetHotkeyTable()->SetKey(3, 'Q');
  });
  EXPECT_TRUE(fs::exists(COptions::FilePath()));  // written at the end
  GetOptions() = COptions();
  Run([&] {
    EXPECT_EQ(Key(3), int32_t('Q'));
    EXPECT_EQ(Key(4), g_DefaultHotkeys[4]);
  });
}

TEST_F(StartMenuLifeTest, ADamagedFileChangesNothingAndTheLeftLogoGoes) {
  const std::string run = GetUserFiles().FilePath(USERFILE_RUN);
  std::ofstream(run + "1.bmp") << "left by the last run";
  fs::create_directories(fs::path(COptions::FilePath()).parent_path());
  std::ofstream(COptions::FilePath(), std::ios::binary) << "OPT2 but nothing after it";
  Run([&] {
    EXPECT_FALSE(fs::exists(run + "1.bmp"));
    for (int action = 0; action < HOTKEY_ACTION_COUNT; ++action) EXPECT_EQ(Key(action), g_DefaultHotkeys[action]);
  });
}
