/*
 * Keeps the scenario list read from the scenario ini file and writes a chosen scenario into the
 * game information. One manager lives behind a function-local pointer and is created on the first
 * GetScenarioManager call. Delayed initialization fills it through Init, and its shutdown step
 * drops it. Init parses each ini section into a CScenarioInfo, and Choose resets the game
 * information before copying the scenario's values in.
 */
#include "missions/ScenarioManager.h"

#include <cstdio>
#include <memory>
#include <ostream>

#include "Simulation/GameInfo.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "plexa/IniFile.h"
#include "plexa/StringManager.h"

namespace {
std::unique_ptr<CScenarioManager>& Instance() {
  static std::unique_ptr<CScenarioManager> instance;
  return instance;
}

// The shutdown step resets the pointer, so a later GetScenarioManager call makes a new, empty
// manager.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetScenarioManager().Init(); }, [] { Instance().reset(); }, "ScenarioManager: StartMenu");

// The ini reader's text of a key, cut to 259 characters.
std::string Read(const NPlexa::CIniFile& ini, const char* section, const char* key, const char* def) {
  char buffer[260];
  ini.GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer);
  return buffer;
}

void LookUp(const std::string& key, std::u16string& out) {
  // Without a string manager, or when the key is not found, out keeps what the caller put in it.
  if (const std::u16string* text = NPlexa::g_pStringMgr ? NPlexa::g_pStringMgr->Find(key.c_str()) : nullptr)
    out = *text;
}
}  // namespace

CScenarioManager& GetScenarioManager() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CScenarioManager>();
  return *instance;
}

void CScenarioManager::Init() {
  NPlexa::CIniFile ini;
  ini.Load((std::string(kFolder) + kFile).c_str());
  Init(ini);
}

void CScenarioManager::Init(const NPlexa::CIniFile& ini) {
  // Cleared first, so a second Init replaces the list instead of appending to it.
  m_Scenarios.clear();
  for (const std::string& section : ini.Sections()) {
    const char* s = section.c_str();
    // Checked before each section, so the 255th section is the first one left out.
    if (m_Scenarios.size() == kMaxScenarios) {
      NKestrand::Log().Printf(1, "CScenarioManager::Init - more than %u scenarios: '%s' and those after it left out\n",
                              unsigned(kMaxScenarios), s);
      break;
    }
    CScenarioInfo info;
    info.difficulty = ini.GetPrivateProfileIntA(s, "difficulty", -1);
    info.player_skill = ini.GetPrivateProfileIntA(s, "player_skill", -1);
    info.start_capital = ini.GetPrivateProfileIntA(s, "start_capital", -1);
    info.start_town = ini.GetPrivateProfileIntA(s, "start_town", -1);
    // A missing key and a key with an empty value both give the default start date.
    const std::string date = ini.HasKey(s, "start_date") ? Read(ini, s, "start_date", "-1") : "";
    if (date.empty()) {
      info.start_date = static_cast<int32_t>(kDefaultStartDate);
    } else {
      int day = 0, month = 0, year = 0;
      // Fewer than three numbers, such as "1.2", throws; scenarios already pushed stay in the
      // list.
      if (std::sscanf(date.c_str(), "%d.%d.%d", &day, &month, &year) != 3)
        throw CException(0, "CScenarioManager::Init - invalid format of start_date");
      // Only the ranges are checked, so 31.2.1600 passes on to DateToTicks.
      if (day < 1 || day > 31 || month < 1 || month > 12 || year < 0 || year > 9999) {
        NKestrand::Log().Printf(1, "CScenarioManager::Init - start_date '%s' of scenario '%s' is no date: left out\n",
                                date.c_str(), s);
        continue;
      }
      // The result is held at 0, so a date less than 23040 ticks after tick 0 starts at tick 0.
      const int64_t ticks = int64_t{CWelt::DateToTicks(uint32_t(day), uint32_t(month), uint32_t(year))} - kPreRunTicks;
      info.start_date = static_cast<int32_t>(std::max<int64_t>(ticks, 0));
    }
    info.player_fname = Read(ini, s, "player_fname", "");
    info.player_lname = Read(ini, s, "player_lname", "");
    info.title = Read(ini, s, "title", "NO_TITLE");
    info.description = Read(ini, s, "description", "NO_DESCR");
    info.script_path = std::string(kFolder) + Read(ini, s, "script_path", "");
    m_Scenarios.push_back(std::move(info));
  }
}

void CScenarioManager::GetTitle(uint32_t index, std::u16string& out) const {
  out = u"ERROR";
  if (index < GetCount()) LookUp(m_Scenarios[index].title, out);
}

void CScenarioManager::GetDescription(uint32_t index, std::u16string& out) const {
  out = u"ERROR";
  if (index < GetCount()) LookUp(m_Scenarios[index].description, out);
}

bool CScenarioManager::Choose(uint32_t index) const {
  if (index >= GetCount()) return false;
  const CScenarioInfo& s = m_Scenarios[index];
  CGameInfo& info = GetGameInfo();
  // Reset clears any earlier choice. Each value left at -1 keeps its reset default and its menu
  // choice open; a set value closes that choice.
  info.Reset();
  if (s.start_capital != -1) {
    info.m_iStartKind = s.start_capital;
    info.m_abChoices[CGameInfo::kChoiceStartKind] = false;
  }
  if (s.start_date != -1) info.m_uStartTime = static_cast<uint32_t>(s.start_date);
  info.m_sScriptFolder = s.script_path;
  if (s.start_town != -1) {
    info.m_iStartTown = s.start_town;
    info.m_abChoices[CGameInfo::kChoiceStartTown] = false;
  }
  if (s.difficulty != -1) {
    info.m_uLevel = static_cast<uint8_t>(s.difficulty);
    info.m_abChoices[CGameInfo::kChoiceLevel] = false;
  }
  // A name missing from the string table becomes empty. Either name being found closes the name
  // choice.
  const auto name = [&](const std::string& key, std::u16string& out) {
    const std::u16string* text = NPlexa::g_pStringMgr ? NPlexa::g_pStringMgr->Find(key.c_str()) : nullptr;
    out = text ? *text : std::u16string();
    if (text) info.m_abChoices[CGameInfo::kChoiceNames] = false;
  };
  name(s.player_fname, info.m_sFirstName);
  name(s.player_lname, info.m_sSurname);
  if (s.player_skill != -1) {
    info.m_uAttribute = static_cast<uint8_t>(s.player_skill);
    info.m_abChoices[CGameInfo::kChoiceAttribute] = false;
  }
  info.m_bScenario = true;
  // Index 0 gives game kind 1; the largest index, 253, gives 254.
  info.m_uGameKind = static_cast<uint8_t>(index + 1);
  return true;
}
