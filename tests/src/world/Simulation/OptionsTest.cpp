#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Base/UserFiles.h"
#include "Simulation/Options.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

namespace {
using Bytes = std::vector<uint8_t>;

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DOCUMENTS_DIR", (m_tree / "docs").c_str(), 1);
    DestroyUserFiles();
  }
  void TearDown() override {
    COptions::Hooks() = {};
    DestroyUserFiles();
    ::unsetenv("XDG_DOCUMENTS_DIR");
  }

  static Bytes ReadFile() {
    std::ifstream f(COptions::FilePath(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  static void WriteFile(const Bytes& bytes) {
    std::ofstream(COptions::FilePath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                std::streamsize(bytes.size()));
  }

  // Every field away from its default.
  static COptions Changed() {
    COptions o;
    SOptionsBlock& b = o.Settings();
    b = {7, 8, 9, 10, 11, 1, {}, 0, 1, 0, 0, 0, 0, 1, 0, 0x80000009u, 0};
    // Keys of the keyboard, none twice and none an action's default.
    const std::string keys = "ADEFIOQTUVXYZ0123456789\x71\x72\x73\x75";
    for (int i = 0; i < OPTIONS_HOTKEY_COUNT; ++i) b.hotkeys[i] = keys[size_t(i)];
    o.Setup() = {"logos/anchor.bmp", u"Jos\u00e9", u"d'Ar\U0001F30Augo", 2, 3, 41, 0};
    return o;
  }

  TempTree m_tree{"options"};
};
}  // namespace

TEST_F(OptionsTest, SavesTheLayoutAndLoadsItBack) {
  const COptions saved = Changed();
  ASSERT_TRUE(saved.Save());

  const Bytes file = ReadFile();
  ASSERT_EQ(file.size(), 8 + 132 + (4 + 16) + (4 + 8) + (4 + 18) + 4 * 5u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "OPT2");
  EXPECT_EQ(file[4] | file[5] << 8, 2190);
  const uint8_t* block = file.data() + 8;
  EXPECT_EQ(Bytes(block, block + 8), (Bytes{7, 8, 9, 10, 11, 1, 0, 0}));
  EXPECT_EQ(Bytes(block + 8, block + 12), (Bytes{'A', 0, 0, 0}));
  EXPECT_EQ(block[8 + 4 * 26], 0x75);
  EXPECT_EQ(Bytes(block + 116, block + 132), (Bytes{0, 1, 0, 0, 0, 0, 1, 0, 9, 0, 0, 0x80, 0, 0, 0, 0}));
  EXPECT_EQ(file[140], 16);  // logo name length, no terminator
  // The choices close the file: attribute, difficulty, start town, start kind.
  EXPECT_EQ(Bytes(file.end() - 20, file.end()), (Bytes{1, 0, 0, 0, 3, 1, 0, 0, 0, 2, 1, 0, 0, 0, 41, 1, 0, 0, 0, 0}));

  COptions loaded;
  EXPECT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.Settings(), saved.Settings());
  EXPECT_EQ(loaded.Setup(), saved.Setup());

  // Saving again replaces the file with the same bytes.
  ASSERT_TRUE(loaded.Save());
  EXPECT_EQ(ReadFile(), file);
}

TEST_F(OptionsTest, ForeignOrDamagedFilesLeaveTheDefaults) {
  ASSERT_TRUE(Changed().Save());
  const Bytes good = ReadFile();
  auto with = [&](size_t offset, uint8_t value) {
    Bytes b = good;
    b[offset] = value;
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"other magic", with(3, '1')},
      {"version 2189", with(4, 0x8D)},
      {"block cut short", Bytes(good.begin(), good.begin() + 8 + 131)},
      {"detail level 3", with(8 + 117, 3)},
  };
  for (const auto& c : cases) {
    WriteFile(c.file);
    COptions o;
    EXPECT_FALSE(o.Load()) << c.what;
    EXPECT_EQ(o.Settings(), SOptionsBlock{}) << c.what;
    EXPECT_EQ(o.Setup(), SOptionsSetup{}) << c.what;
  }
  std::filesystem::remove(COptions::FilePath());
  COptions o;
  EXPECT_FALSE(o.Load());
  EXPECT_EQ(o.Settings(), SOptionsBlock{});
}

TEST_F(OptionsTest, AShortFileKeepsWhatCameBeforeTheGap) {
  const COptions full = Changed();
  ASSERT_TRUE(full.Save());
  const Bytes good = ReadFile();
  const size_t afterBlock = 140, afterLogo = 160, inSurname = 176, beforeLastChoice = good.size() - 5;
  // Lengths far beyond the file: refused before anything is allocated for them.
  auto huge = [&](size_t at) {
    Bytes b = good;
    b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
    return b;
  };
  Bytes longChoice = good;
  longChoice[good.size() - 10] = 2;  // the start town claims two bytes

  struct Case {
    const char* what;
    Bytes file;
    SOptionsSetup expected;
  } cases[] = {
      {"ends after the block", Bytes(good.begin(), good.begin() + afterBlock), {}},
      {"ends inside the surname", Bytes(good.begin(), good.begin() + inSurname),
       {"logos/anchor.bmp", u"Jos\u00e9", u"", 1, 1, 0, 1}},
      {"logo name longer than the file", huge(afterBlock), {}},
      {"name longer than the file", huge(afterLogo), {"logos/anchor.bmp", u"", u"", 1, 1, 0, 1}},
      {"choice of two bytes", longChoice, {"logos/anchor.bmp", u"Jos\u00e9", u"d'Ar\U0001F30Augo", 2, 3, 0, 1}},
      {"last choice missing", Bytes(good.begin(), good.begin() + beforeLastChoice),
       {"logos/anchor.bmp", u"Jos\u00e9", u"d'Ar\U0001F30Augo", 2, 3, 41, 1}},
  };
  for (const auto& c : cases) {
    WriteFile(c.file);
    COptions o;
    EXPECT_FALSE(o.Load()) << c.what;
    EXPECT_EQ(o.Settings(), full.Settings()) << c.what;
    EXPECT_EQ(o.Setup(), c.expected) << c.what;
  }
  // Zero lengths skip a field; the file is still complete.
  Bytes skipped(good.begin(), good.begin() + afterBlock);
  skipped.insert(skipped.end(), 4 * 7, 0);
  WriteFile(skipped);
  COptions o;
  EXPECT_TRUE(o.Load());
  EXPECT_EQ(o.Setup(), SOptionsSetup{});
}

TEST_F(OptionsTest, KeysThatCannotBeUsedGetTheirDefaultsAndTheRestOfTheFileStays) {
  ASSERT_TRUE(Changed().Save());
  const Bytes good = ReadFile();
  // The file with some actions' keys replaced; -1 (an action without a key) is a key.
  auto with = [&](std::map<int, int32_t> keys) {
    Bytes b = good;
    for (const auto& [action, key] : keys)
      for (int i = 0; i < 4; ++i) b[8 + 8 + 4 * action + i] = uint8_t(uint32_t(key) >> 8 * i);
    return b;
  };
  struct Case {
    const char* what;
    std::map<int, int32_t> stored, expected;  // the changed keys, and those read back
    int repaired;
  } cases[] = {
      {"no key", {{3, 0}}, {{3, g_DefaultHotkeys[3]}}, 1},
      {"above the key codes", {{5, 256}}, {{5, g_DefaultHotkeys[5]}}, 1},
      {"negative", {{6, -7}}, {{6, g_DefaultHotkeys[6]}}, 1},
      {"no key of the keyboard gives it", {{7, 0x5B}}, {{7, g_DefaultHotkeys[7]}}, 1},
      {"without a key", {{8, -1}, {9, -1}}, {{8, -1}, {9, -1}}, 0},
      // Two actions on one key: the later one yields.
      {"held twice", {{2, 'A'}}, {{0, 'A'}, {2, g_DefaultHotkeys[2]}}, 1},
      // The action whose default it is keeps it; the other's own default then meets the first
      // action's choice, which yields in turn.
      {"another's default", {{16, g_DefaultHotkeys[15]}, {15, 0}, {13, g_DefaultHotkeys[16]}},
       {{15, g_DefaultHotkeys[15]}, {16, g_DefaultHotkeys[16]}, {13, g_DefaultHotkeys[13]}}, 3},
  };
  const COptions changed = Changed();
  for (const Case& c : cases) {
    WriteFile(with(c.stored));
    const CLogCapture log;
    COptions o;
    EXPECT_TRUE(o.Load()) << c.what;
    SOptionsBlock expected = changed.Settings();
    for (const auto& [action, key] : c.expected) expected.hotkeys[action] = key;
    EXPECT_EQ(o.Settings(), expected) << c.what;
    EXPECT_EQ(o.Setup(), changed.Setup()) << c.what;
    EXPECT_EQ(log.Count("which cannot be used"), size_t(c.repaired)) << c.what;
    EXPECT_EQ(log.Count("the default keyboard is used"), 0u) << c.what;
  }

  // A file without any key: the default keyboard, said once in the log; the rest stays.
  std::map<int, int32_t> none;
  for (int action = 0; action < OPTIONS_HOTKEY_COUNT; ++action) none[action] = 0;
  WriteFile(with(none));
  const CLogCapture log;
  COptions o;
  EXPECT_TRUE(o.Load());
  EXPECT_TRUE(std::equal(std::begin(g_DefaultHotkeys), std::end(g_DefaultHotkeys), o.Settings().hotkeys));
  EXPECT_EQ(o.Settings().scenarioGoals, changed.Settings().scenarioGoals);
  EXPECT_EQ(o.Settings().musicVolume, changed.Settings().musicVolume);
  EXPECT_EQ(o.Setup(), changed.Setup());
  EXPECT_EQ(log.Count("options.dat: no action has a key; the default keyboard is used"), 1u);
  EXPECT_EQ(log.Count("which cannot be used"), 0u);
}

TEST_F(OptionsTest, AFailedSaveKeepsThePreviousFile) {
  ASSERT_TRUE(Changed().Save());
  const Bytes before = ReadFile();
  std::filesystem::create_directory(COptions::FilePath() + ".tmp");  // the temporary file cannot be made
  EXPECT_FALSE(COptions().Save());
  EXPECT_EQ(ReadFile(), before);
}

TEST_F(OptionsTest, GatherAndApplyExchangeWithTheirOwners) {
  std::map<int, int32_t> keys = {{0, 0x20}, {1, 'R'}, {26, 0x74}};  // action 2 has no entry
  SMusicSettings music{60, 70, 80, 90, false};
  uint8_t effects = 55, playerVolume = 99;
  bool playerOn = false, dot = true, bump = false, device = true;
  SOptionsHooks& h = COptions::Hooks();
  h.getMusic = [&] { return music; };
  h.setMusic = [&](const SMusicSettings& m) { music = m; };
  h.getEffectVolume = [&] { return effects; };
  h.setEffectVolume = [&](uint8_t v) { effects = v; };
  h.isEffectPlayerOn = [&] { return playerOn; };
  h.setEffectPlayerVolume = [&](uint8_t v) { playerVolume = v; };
  h.getHotkey = [&](int action) -> std::optional<int32_t> {
    auto it = keys.find(action);
    return it == keys.end() ? std::nullopt : std::optional<int32_t>(it->second);
  };
  h.setHotkey = [&](int action, int32_t code) { keys[action] = code; };
  h.getDisplayCaps = [&](bool& d, bool& b) {
    d = dot;
    b = bump;
    return device;
  };

  COptions o;
  o.Settings().hotkeys[2] = 'X';
  o.Gather();
  const SOptionsBlock& b = o.Settings();
  EXPECT_EQ((std::vector<int>{b.musicVolume, b.videoVolume, b.ambienceVolume, b.voiceVolume, b.effectVolume}),
            (std::vector<int>{60, 70, 80, 90, 55}));
  EXPECT_EQ(b.soundOff, 1);  // the effect player is off
  EXPECT_EQ(b.hotkeys[1], 'R');
  EXPECT_EQ(b.hotkeys[2], 'X');  // not in the table: its key stays
  EXPECT_EQ(b.waterDetail, 1);  // lowered to what the device offers

  o.Settings().musicVolume = 20;
  o.Settings().hotkeys[2] = 'Q';
  o.Apply();
  EXPECT_EQ(music.music, 20);
  EXPECT_TRUE(music.muted);
  EXPECT_EQ(playerVolume, 0);  // silent while sound is off
  EXPECT_EQ(effects, 55);
  EXPECT_EQ(keys.size(), size_t(OPTIONS_HOTKEY_COUNT));
  EXPECT_EQ(keys[2], 'Q');

  o.Settings().soundOff = 0;
  o.Apply();
  EXPECT_EQ(playerVolume, 55);
  EXPECT_FALSE(music.muted);

  // Without a device the level stays; without any hooks Gather keeps every value.
  device = false;
  o.Settings().waterDetail = 2;
  o.Gather();
  EXPECT_EQ(o.Settings().waterDetail, 2);
  COptions::Hooks() = {};
  const SOptionsBlock held = o.Settings();
  o.Gather();
  o.Apply();
  EXPECT_EQ(o.Settings(), held);
}

TEST_F(OptionsTest, WaterDetailCapabilityFollowsTheDevice) {
  EXPECT_EQ(COptions::WaterDetailCapability(), -1);  // no engine at all
  struct Case {
    bool device, dot, bump;
    int expected;
  } cases[] = {{false, true, true, -1}, {true, false, true, 0}, {true, true, false, 1}, {true, true, true, 2}};
  for (const auto& c : cases) {
    COptions::Hooks().getDisplayCaps = [&](bool& d, bool& b) {
      d = c.dot;
      b = c.bump;
      return c.device;
    };
    EXPECT_EQ(COptions::WaterDetailCapability(), c.expected);
  }
  // A device without the capability turns a stored high level into low.
  COptions o;
  COptions::Hooks().getDisplayCaps = [](bool& d, bool&) {
    d = false;
    return true;
  };
  o.Gather();
  EXPECT_EQ(o.Settings().waterDetail, 0);
}

TEST_F(OptionsTest, ChangesCanBeTakenBack) {
  COptions o;
  o.Settings().tooltips = 0;
  o.RestoreSettings();  // nothing kept: no change
  EXPECT_EQ(o.Settings().tooltips, 0);
  o.KeepSettings();
  o.Settings().tooltips = 1;
  o.Settings().townDetail = 0;
  o.RestoreSettings();
  EXPECT_EQ(o.Settings().tooltips, 0);
  EXPECT_EQ(o.Settings().townDetail, 2);
  o.Settings().tooltips = 1;
  o.RestoreSettings();  // the kept copy is used once
  EXPECT_EQ(o.Settings().tooltips, 1);
}
