#pragma once
// The scenarios a new game can start from ("lua/config/scenario/scenario.ini", one section
// each, in file order): difficulty, player skill, start date, start capital and start town, a
// preset name, a title and description for the choice screen, and the folder of the
// scenario's script configuration. Choosing one writes it into the game information before the
// new game is set up. The plug-in "ScenarioManager: StartMenu" reads the list at start-up.

#include <cstdint>
#include <string>
#include <vector>

namespace NPlexa {
class CIniFile;
}

struct CScenarioInfo {
  int32_t difficulty = -1;
  int32_t player_skill = -1;
  int32_t start_date = 0;  // world time in ticks, already moved back by the pre-run
  int32_t start_capital = -1;
  int32_t start_town = -1;
  std::string player_fname;
  std::string player_lname;
  std::string title = "NO_TITLE";
  std::string description = "NO_DESCR";
  std::string script_path;
};

class CScenarioManager {
 public:
  static constexpr const char* kFolder = "lua/config/scenario/";
  static constexpr const char* kFile = "scenario.ini";
  static constexpr uint32_t kPreRunTicks = 23040;
  static constexpr uint32_t kDefaultStartDate = 149504000;  // 1 January 1600
  // The game information's byte for the game type holds a scenario's index + 2 (the menu's
  // choice): a list never grows past what it can name.
  static constexpr uint32_t kMaxScenarios = 254;

  // Reads the list from the file (an empty list when it is missing).
  void Init();
  // Reads the list from an ini file (at most kMaxScenarios; later sections are logged and left
  // out). A start_date that is not "day.month.year" throws
  // "CScenarioManager::Init - invalid format of start_date" (the scenarios before it stay); one
  // that names no date (day 1-31, month 1-12, year 0-9999) leaves its scenario out.
  void Init(const NPlexa::CIniFile& ini);

  uint32_t GetCount() const { return static_cast<uint32_t>(m_Scenarios.size()); }
  // "ERROR" for an index out of range; the key itself when the string table lacks it.
  void GetTitle(uint32_t index, std::u16string& out) const;
  void GetDescription(uint32_t index, std::u16string& out) const;
  const CScenarioInfo* GetInfo(uint32_t index) const { return index < GetCount() ? &m_Scenarios[index] : nullptr; }
  // Writes the scenario into the game information; false for an index out of range.
  bool Choose(uint32_t index) const;

 private:
  std::vector<CScenarioInfo> m_Scenarios;
};

CScenarioManager& GetScenarioManager();
