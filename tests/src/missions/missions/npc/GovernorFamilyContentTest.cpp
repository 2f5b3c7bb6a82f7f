// The content the governor, the daughter, the wedding organiser, the palace officials and the
// viceroy read: every text key in the game's English texts with as many arguments as the
// character passes, and every voice file of the daughter's, the wife's and the viceroy's pages
// in the game's data.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "missions/npc/ViceroyNPC.h"
#include "missions/npc/WifeNPC.h"

#include "support/BuildTree.h"

namespace {

// The key's text in data/loca, by key.
std::map<std::string, std::string> ReadTexts() {
  // Every file under data/loca is merged into one map. A key that appears twice keeps the value
  // read last, and directory order is unspecified.
  std::map<std::string, std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "data/loca")) {
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const size_t eq = line.find('=');
      // Empty lines, lines starting with '#' and lines without '=' are skipped. The value is
      // everything after the first '=', so it may itself contain '='.
      if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
      texts[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return texts;
}

// The arguments a text takes: its highest %1..%9, or its count of %s.
int Arguments(const std::string& text) {
  int highest = 0, sequential = 0;
  // Stopping at size - 1 ignores a lone trailing '%'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    const char n = text[i + 1];
    if (n >= '1' && n <= '9') highest = std::max(highest, n - '0');
    if (n == 's') ++sequential;
    // The character after "%%", "%1".."%9" or "%s" is skipped. So "%%s" counts 0 arguments, "%1
    // and %3" counts 3, "%s %s" counts 2, and "%2 %s" counts 2 through the max.
    if (n == '%' || (n >= '1' && n <= '9') || n == 's') ++i;
  }
  return std::max(highest, sequential);
}

TEST(GovernorFamilyContent, EveryKeyIsThereWithItsArguments) {
  const std::map<std::string, std::string> texts = ReadTexts();
  // Each pair is a text key and the number of arguments its text must take.
  std::vector<std::pair<std::string, int>> keys = {
      {"ID_NPC_NEXT", 0}, {"ID_NPC_ACCEPT", 0}, {"ID_NPC_DECLINE", 0}, {"ID_NPC_GOV_HDR", 1},
      {"ID_NPC_GOV_WELCOME_HOSTILE", 1}, {"ID_NPC_GOV_WELCOME_UNPOPULAR", 1}, {"ID_NPC_GOV_WELCOME_NEUTRAL_00", 1},
      {"ID_NPC_GOV_WELCOME_NEUTRAL_01", 1}, {"ID_NPC_GOV_WELCOME_FIRST_VISIT_GLOBAL", 1},
      {"ID_NPC_GOV_WELCOME_FIRST_VISIT_LOCAL", 1}, {"ID_NPC_GOV_WELCOME_FRIENDLY_00", 1},
      {"ID_NPC_GOV_WELCOME_FRIENDLY_01", 1}, {"ID_NPC_GOV_PIRATE_DEFEATED", 2}, {"ID_NPC_GOV_MISSION_RUNNING", 0},
      {"ID_NPC_GOV_RELEASE_BUCC", 2}, {"ID_NPC_GOV_BAD_REP_HOSTILE", 2}, {"ID_NPC_GOV_BAD_REP_UNPOPULAR", 1},
      {"ID_NPC_GOV_NEW_REP", 1}, {"ID_NPC_GOV_WEDDING_OFFER", 1}, {"ID_NPC_GOV_WEDDING_OK", 0},
      {"ID_NPC_GOV_WEDDING_EXPIRED", 0}, {"ID_NPC_GOV_OFFER_OBSOLETE", 0}, {"ID_NPC_GOV_FEEDB_OBSOLETE", 0},
      {"ID_NPC_GOV_BUCC_INFO_INTRO", 1}, {"ID_NPC_GOV_BUCC_INFO_00", 3}, {"ID_NPC_GOV_BUCC_INFO_01", 2},
      {"ID_NPC_GOV_BUCC_INFO_02", 3}, {"ID_NPC_GOV_BUCC_INFO_QST", 0}, {"ID_NPC_GOV_BUCC_INFO_ADD", 0},
      {"ID_NPC_GOV_NEXT_LOM_OFFER", 0}, {"ID_NPC_GOV_LOM_OFFER", 1}, {"ID_NPC_GOV_IN_THE_NAME_OF_ENGLAND", 1},
      {"ID_NPC_GOV_IN_THE_NAME_OF_FRANCE", 1}, {"ID_NPC_GOV_IN_THE_NAME_OF_HOLLAND", 1},
      {"ID_NPC_GOV_IN_THE_NAME_OF_SPAIN", 1}, {"ID_NPC_GOV_ENGLISH", 1}, {"ID_NPC_GOV_FRENCH", 1},
      {"ID_NPC_GOV_DUTCH", 1}, {"ID_NPC_GOV_SPANISH", 1}, {"ID_NPC_GOV_PIRATE_HUNT_COMPLETED", 0},
      {"ID_NPC_GOV_PIRATE_HUNT_INFO_00", 2}, {"ID_NPC_GOV_PIRATE_HUNT_INFO_01", 3},
      {"ID_NPC_GOV_PIRATE_HUNT_INFO_02", 2}, {"ID_NPC_GOV_PIRATE_HUNT_INFO_03", 2},
      {"ID_NPC_GOV_PIRATE_HUNT_INFO_ADD", 0}, {"ID_NPC_GOV_DIALOG_END_HOSTILE", 0},
      {"ID_NPC_GOV_DIALOG_END_UNPOPULAR", 0}, {"ID_NPC_GOV_NO_LICENCE", 0}, {"ID_NPC_GOV_LOW_LEVEL", 0},
      {"ID_NPC_WEDDING_HDR", 0}, {"ID_NPC_WEDDING_GOODS", 1}, {"ID_NPC_WEDDING_DATE", 1},
      {"ID_NPC_WEDDING_COMPLETE", 0}, {"ID_NPC_WEDDING_ENDED", 0}};
  // Each stem gets the suffixes 0, 1 and 2, for example "ID_NPC_GOV_MISSION_OFFER_00", which adds
  // 15 keys with no arguments.
  for (const char* stem : {"ID_NPC_GOV_MISSION_COMPLETED_KO_0", "ID_NPC_GOV_MISSION_COMPLETED_OK_0",
                           "ID_NPC_GOV_MISSION_OFFER_0", "ID_NPC_GOV_NOTHING_TO_DO_0", "ID_NPC_GOV_NOTHING_MORE_TO_DO_0"})
    for (char r : {'0', '1', '2'}) keys.emplace_back(std::string(stem) + r, 0);
  // The daughter's and the wife's table, by text index: the arguments her pages pass.
  static constexpr int kWifeArguments[CWifeNPC::kTexts] = {3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                           0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,
                                                           0, 1, 1, 1, 0, 3, 4, 1, 13, 1, 0, 0, 1, 1};
  // Entries are paired with kTextKeys by index, so both tables must stay in the same order.
  for (size_t i = 0; i < CWifeNPC::kTexts; ++i) keys.emplace_back(CWifeNPC::kTextKeys[i], kWifeArguments[i]);
  for (const auto& [key, arguments] : keys) {
    const auto it = texts.find(key);
    // ASSERT ends the test at the first missing key; a wrong argument count only fails that key.
    ASSERT_NE(it, texts.end()) << key;
    EXPECT_EQ(Arguments(it->second), arguments) << key << "=" << it->second;
  }
}

// The building master's, the treasurer's and the general's keys stand in the same texts, with the arguments
// their pages pass.
TEST(GovernorFamilyContent, ThePalaceOfficialsKeysAreThereWithTheirArguments) {
  // Same check as above for the palace officials' keys, listed in a fixed array.
  const std::map<std::string, std::string> texts = ReadTexts();
  const std::pair<const char*, int> keys[] = {
      {"ID_NPC_BMASTER_HDR", 0}, {"ID_NPC_BMASTER_NO_WELCOME_00", 1}, {"ID_NPC_BMASTER_NO_WELCOME_01", 1},
      {"ID_NPC_BMASTER_NO_WELCOME_02", 1}, {"ID_NPC_BMASTER_WELCOME_LICENCE_00_00", 1},
      {"ID_NPC_BMASTER_WELCOME_LICENCE_00_01_00", 1}, {"ID_NPC_BMASTER_WELCOME_LICENCE_00_01_01", 1},
      {"ID_NPC_BMASTER_WELCOME_LICENCE_01_01_01", 0}, {"ID_NPC_BMASTER_BTN_SELL_00", 0},
      {"ID_NPC_BMASTER_BTN_SELL_01", 0}, {"ID_NPC_BMASTER_WELCOME_NO_LICENCE_00", 2},
      {"ID_NPC_BMASTER_WELCOME_NO_LICENCE_01", 2}, {"ID_NPC_BMASTER_BTN_BUY", 0},
      {"ID_NPC_BMASTER_WELCOME_LICENCE_FULL", 2}, {"ID_NPC_BMASTER_LICENCE_BOUGHT", 0},
      {"ID_NPC_BMASTER_LICENCE_SOLD_00", 0}, {"ID_NPC_BMASTER_LICENCE_SOLD_01", 0},
      {"ID_NPC_TREASURER_HDR", 0}, {"ID_NPC_TREASURER_BAD_REP", 1}, {"ID_NPC_TREASURER_LOW_VALUE", 0},
      {"ID_NPC_TREASURER_LOAN_RUNNING_GIVEN", 3}, {"ID_NPC_TREASURER_LOAN_RUNNING_TAKEN", 3},
      {"ID_NPC_TREASURER_LOAN_OVERDUE", 1}, {"ID_NPC_TREASURER_LOAN_OFFER", 1}, {"ID_NPC_TREASURER_LOAN_REQUEST", 4},
      {"ID_NPC_TREASURER_LOAN_NOREQUEST", 1}, {"ID_NPC_TREASURER_LOAN_GIVEN", 0}, {"ID_NPC_TREASURER_LOAN_NO_GOLD", 0},
      {"ID_NPC_TREASURER_TAKE_LOAN", 0}, {"ID_NPC_TREASURER_GIVE_LOAN", 0}, {"ID_NPC_TREASURER_SINGLE_LOAN", 3},
      {"ID_NPC_GENERAL_HDR", 0}, {"ID_NPC_GENERAL_BAD_REP", 1}, {"ID_NPC_GENERAL_SUMMARY", 3},
      {"ID_NPC_GENERAL_SUM_SOLDIERS_LOW", 0}, {"ID_NPC_GENERAL_SUM_SOLDIERS_MODERATE", 0},
      {"ID_NPC_GENERAL_SUM_SOLDIERS_HIGH", 0}, {"ID_NPC_GENERAL_SUM_SOLDIERS_VERY_HIGH", 0},
      {"ID_NPC_GENERAL_SUM_CANNONS_LOW", 0}, {"ID_NPC_GENERAL_SUM_CANNONS_MODERATE", 0},
      {"ID_NPC_GENERAL_SUM_CANNONS_HIGH", 0}, {"ID_NPC_GENERAL_SUM_CANNONS_VERY_HIGH", 0},
      {"ID_NPC_GENERAL_SOLDIERS_ORDERED", 1}, {"ID_NPC_GENERAL_CANNONS_ORDERED", 1},
      {"ID_NPC_GENERAL_ADD_SOLDIERS", 2}, {"ID_NPC_GENERAL_ADD_CANNONS", 1}, {"ID_NPC_GENERAL_DONATE", 0},
      {"ID_NPC_GENERAL_THX_SOLDIERS", 0}, {"ID_NPC_GENERAL_THX_CANNONS", 0}};
  for (const auto& [key, arguments] : keys) {
    const auto it = texts.find(key);
    ASSERT_NE(it, texts.end()) << key;
    EXPECT_EQ(Arguments(it->second), arguments) << key << "=" << it->second;
  }
}

TEST(GovernorFamilyContent, EveryVoiceFileIsThere) {
  const std::filesystem::path data = SourceDir() / "data";
  size_t voices = 0;
  for (const char* file : CWifeNPC::kVoiceFiles) {
    // Empty entries mark pages without a voice and are not counted.
    if (!*file) continue;
    ++voices;
    EXPECT_TRUE(std::filesystem::is_regular_file(data / file)) << file;
    // Each voice file must exist as a regular file larger than 1000 bytes.
    EXPECT_GT(std::filesystem::file_size(data / file), 1000u) << file;
  }
  // Entries are counted, not distinct files, so the three files used on two pages each count
  // twice.
  EXPECT_EQ(voices, 36u) << "33 files, three of them on two pages";
}

// The viceroy's table: the arguments each page passes, and one voice file a nation for every
// text that is spoken (34 stems, "3e" on two texts).
TEST(ViceroyContent, EveryKeyIsThereWithItsArgumentsAndEverySpokenOneItsFourVoices) {
  const std::map<std::string, std::string> texts = ReadTexts();
  // Sized by kTexts and read by index alongside kTextKeys.
  static constexpr int kArguments[CViceroyNPC::kTexts] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 1, 0, 2, 2, 2, 0, 1};
  for (size_t i = 0; i < CViceroyNPC::kTexts; ++i) {
    const auto it = texts.find(CViceroyNPC::kTextKeys[i]);
    ASSERT_NE(it, texts.end()) << CViceroyNPC::kTextKeys[i];
    EXPECT_EQ(Arguments(it->second), kArguments[i]) << it->first << "=" << it->second;
  }
  const std::filesystem::path data = SourceDir() / "data";
  std::set<std::string> files;
  for (size_t i = 0; i < CViceroyNPC::kTexts; ++i)
    for (uint8_t nation = 0; nation < 4; ++nation) {
      const std::string file = CViceroyNPC::VoiceFile(i, nation);
      // VoiceFile returns empty exactly when the text's stem is empty, for every nation 0..3.
      EXPECT_EQ(file.empty(), !*CViceroyNPC::kVoiceStems[i]) << i;
      if (file.empty()) continue;
      files.insert(file);
      EXPECT_TRUE(std::filesystem::is_regular_file(data / file)) << file;
      EXPECT_GT(std::filesystem::file_size(data / file), 1000u) << file;
    }
  // The set removes duplicates: 34 stems times four nations gives 136, with the stem used on two
  // texts counted once.
  EXPECT_EQ(files.size(), 136u);
  EXPECT_EQ(CViceroyNPC::VoiceFile(1, 0), "music/voice/0b_En.mp3");
  EXPECT_EQ(CViceroyNPC::VoiceFile(1, 2), "music/voice/0b_Ho.mp3");
  // Nation 4 lies outside the four nations and yields an empty path.
  EXPECT_EQ(CViceroyNPC::VoiceFile(1, 4), "");
}

}  // namespace
