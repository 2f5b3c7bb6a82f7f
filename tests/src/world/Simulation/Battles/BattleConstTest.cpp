#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Random.h"
#include "plexa/IniFile.h"

#include "support/BuildTree.h"

namespace {

CBattleConst Read(const std::string& text) {
  CBattleConst constants;
  constants.Load(NPlexa::CIniFile(text));
  return constants;
}

// The shipped file holds every key; it loads to its own values: the built-in defaults but for
// the munitions' damage, which the game authors.
TEST(BattleConst, ShippedFileHoldsEveryKeyAndLoadsToItsOwnValues) {
  NPlexa::CIniFile file;
  ASSERT_TRUE(file.LoadFile(SourcePath("data/Data/BattleConst.ini")));
  CBattleConst shipped;
  shipped.Load(file);
  CBattleConst expected = Read("");
  const auto authored = [&](const char* letters, int32_t (&table)[SMunitionTable::kIndexes][2]) {
    for (int i = 0; i < 8; ++i) {
      const std::string key = letters + std::to_string(i);
      const std::string text = file.GetString("Munition", key.c_str());
      ASSERT_FALSE(text.empty()) << key;
      table[i / 2 + 1][i % 2] = std::stoi(text);
    }
  };
  authored("MS", expected.munition.s);
  authored("MH", expected.munition.h);
  authored("MC", expected.munition.c);
  EXPECT_TRUE(shipped == expected);
  // The damage is authored: far above the default of 1 that barely scratches a hull.
  EXPECT_GT(shipped.munition.h[2][1], 1000);
  // Every key of every section is in the file.
  EXPECT_EQ(file.Keys("Munition").size(), 5u + 5u + 24u + 4u + 6u);
  EXPECT_EQ(file.Keys("AutoBattle").size(), 8u);
  EXPECT_EQ(file.Keys("BattleData").size(), 12u + 5u);
  EXPECT_EQ(file.Keys("Rotation").size(), 5u);
  for (const char* section : CBattleConst::kShipSections) EXPECT_EQ(file.Keys(section).size(), 10u) << section;

  // A few defaults as the tables give them.
  EXPECT_EQ(shipped.ships.heal[0], 25);
  EXPECT_EQ(shipped.ships.gspt[15], 70);
  EXPECT_EQ(shipped.ships.tief[17], 255);
  EXPECT_EQ(shipped.munition.p[1], 65535);
  EXPECT_EQ(shipped.munition.p[0], 0);
  EXPECT_EQ(shipped.battle.logMask, 255);
  EXPECT_FLOAT_EQ(shipped.battle.sailsS0, 0.005f);
  EXPECT_FLOAT_EQ(shipped.battle.rotation[0], 25 * 0.001f * 0.0017453292f);
  EXPECT_EQ(shipped.battle.deckEnter, -150);
}

// The reading rules, one case each.
TEST(BattleConst, ReadingRules) {
  EXPECT_EQ(Read("[Munition]\nMS1=0\n").munition.s[1][1], 1);  // 0 stores 1
  EXPECT_EQ(Read("[Munition]\nMS1=7\nMH6=3\n").munition.s[1][1], 7);
  EXPECT_EQ(Read("[Munition]\nMH6=3\n").munition.h[4][0], 3);  // MH6 is munition 4, first value
  EXPECT_EQ(Read("[Munition]\nMS0=9\n").munition.s[0][0], 0);  // index 0 holds none
  EXPECT_EQ(Read("[BattleData]\nLogMask=16\n").battle.logMask, 31);
  EXPECT_EQ(Read("[BattleData]\nLogMask=0\n").battle.logMask, 0);
  EXPECT_EQ(Read("[BattleData]\nLogMask=0x40000001\n").battle.logMask, 0x7FFFFFFF);
  EXPECT_EQ(Read("[FREGATT]\nWert=300\n").ships.wert[8], 44);  // 300 modulo 256
  EXPECT_EQ(Read("[KANONEN]\nGSpT=70000\n").ships.gspt[17], 70000 - 65536);
  EXPECT_EQ(Read("[AutoBattle]\nATime=65537\n").autoBattle.time, 1);
  // A key of another section does not count.
  EXPECT_EQ(Read("[BRIGG]\nWert=300\n").ships.wert[8], 70);
  EXPECT_FLOAT_EQ(Read("[Munition]\nAFleeCond=3.0\n").autoBattle.fleeCond, 1.5f);
  // R0 follows the time step just read.
  EXPECT_FLOAT_EQ(Read("[BattleData]\nmsecTS=40\n").battle.rotation[0], static_cast<float>(40 * 0.001 * 0.0017453292));
  EXPECT_FLOAT_EQ(Read("[Sails]\nS0=20\n").battle.sailsS0, 0.02f);
}

TEST(BattleConst, ARealThatIsNoNumberKeepsWhatItHad) {
  CBattleConst constants;
  constants.Load(NPlexa::CIniFile("[AutoBattle]\nAFleeCond=abc\n"));
  EXPECT_EQ(constants.autoBattle.fleeCond, 0.0f);  // nothing was read before
  constants.Load(NPlexa::CIniFile("[AutoBattle]\nAFleeCond=2.75\n"));
  EXPECT_FLOAT_EQ(constants.autoBattle.fleeCond, 2.75f);
  constants.Load(NPlexa::CIniFile("[AutoBattle]\nAFleeCond=abc\n"));
  EXPECT_FLOAT_EQ(constants.autoBattle.fleeCond, 2.75f);
  constants.Load(NPlexa::CIniFile(""));
  EXPECT_FLOAT_EQ(constants.autoBattle.fleeCond, 1.5f);  // a missing key takes the default
  // The ball speeds are set before each reading.
  constants.Load(NPlexa::CIniFile("[Munition]\nMV2=fast\n"));
  EXPECT_FLOAT_EQ(constants.munition.v[2], 14.2153f);
}

// Random ini text, well formed or not, reads without a fault.
TEST(BattleConst, RandomTextNeverBreaksTheReader) {
  static const char* const kWords[] = {"[Munition]", "[AutoBattle]", "[BattleData]", "[Rotation]", "[FREGATT]",
                                        "[KANONEN]",  "MS3=",         "LogMask=",     "AFleeCond=", "R0=",
                                        "Wert=",      "Heal=",        "msecTS=",      "-",          "0x",
                                        "99999999999999999999", "1e40", "nan", "=", "\n", ";", " ", "\"", "%n%s"};
  CRandom random;
  random.Seed(616);
  CBattleConst constants;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (uint32_t n = random.Next() % 60; n > 0; --n) {
      if (random.Next() % 4 == 0)
        text += static_cast<char>(random.Next() & 0xFF);
      else
        text += kWords[random.Next() % std::size(kWords)];
    }
    constants.Load(NPlexa::CIniFile(text));
  }
  SUCCEED();
}

}  // namespace
