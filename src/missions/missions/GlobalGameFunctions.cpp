/*
 * Implements the Lua global functions that act on the running game. Each one reads its arguments
 * from the Lua stack, where -1 is the last argument, and calls into the synchronisation, options,
 * message system, globals or script interface. Functions that push nothing return 0. Interface and
 * sound calls go through the script seams and do nothing when that interface or music object is
 * absent. Message texts and save names are keys that the calling mission formats. SaveData writes
 * a list of 32-bit values, optionally passed through ScrambleScriptValue with the key read from
 * the settings file.
 */
#include "missions/GlobalGameFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "Base/ProgramObjects.h"
#include "Base/UserFiles.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Globals.h"
#include "Simulation/MissionSeams.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Synchronisation/SaveFile.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/GlobalArguments.h"
#include "missions/Mission.h"
#include "missions/ScriptSeams.h"
#include "plexa/IniFile.h"
#include "plexa/Text.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
constexpr int32_t kVoiceGroup = 9;
constexpr int32_t kVoiceFlags = 17;
// Start page handed to the main menu when EndGame gets a nonzero flag.
constexpr uint32_t kEndPage = 4;
// Upper bound on the values SaveData reads from its list: 2^20 = 1,048,576 values, at most 4 MiB
// of output.
constexpr size_t kMaxDataValues = size_t{1} << 20;
// The key's values when the settings file does not give them.
constexpr SScriptDataKey kDefaultKey = {0x5A17C3E9u, 0x9E3779B9u};

// Reads the string key at the given position and returns the calling mission's formatted UTF-16
// text for it.
std::u16string Formatted(CLuaState& state, int position) {
  const std::string key = Text(state, position);
  CMission& mission = CallingMission(state);
  std::u16string text;
  mission.FormatText(key.c_str(), text);
  return text;
}

void SetSwitch(uint32_t bits, bool on) { GetGlobals().Set(bits, on); }

// Base 0 lets strtoul accept decimal, 0x-prefixed hex or 0-prefixed octal. An empty or missing
// entry, or one with trailing characters such as "12x", yields def.
uint32_t ReadKeyValue(const NPlexa::CIniFile& ini, const char* key, uint32_t def) {
  const std::string text = ini.GetString("Scramble", key);
  if (text.empty()) return def;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  return end && *end == '\0' ? static_cast<uint32_t>(value) : def;
}

// Compares from the end and lowers only the characters of text, so tail must already be lower
// case. For example, "SAVE1.CV2" ends with ".cv2".
bool EndsWithFolded(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), text.rbegin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

IScriptInterface* GameInterface() { return GetScriptSeams().gameInterface; }
}  // namespace

// Loads the settings file on every call. If the load fails, both parts come from kDefaultKey;
// otherwise each entry falls back to its default on its own.
SScriptDataKey GetScriptDataKey() {
  NPlexa::CIniFile ini;
  if (!ini.Load("Data/ScriptData.ini")) return kDefaultKey;
  return {ReadKeyValue(ini, "Subtract", kDefaultKey.subtract), ReadKeyValue(ini, "Xor", kDefaultKey.mask)};
}

// Reverses the byte order (0x11223344 becomes 0x44332211), subtracts key.subtract with unsigned
// wrap-around, then XORs the result with key.mask.
uint32_t ScrambleScriptValue(uint32_t value, const SScriptDataKey& key) {
  const uint32_t reversed = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
  return (reversed - key.subtract) ^ key.mask;
}

bool IsScriptDataName(const std::string& name) {
  return IsValidSaveName(name) && !EndsWithFolded(name, ".cv2") && !EndsWithFolded(name, "options.dat");
}

// An empty key makes an autosave. Otherwise the same stack slot is read again as a formatted text
// and the game is saved under it; a failed save is only logged and the script goes on.
int LUAGlobal_SaveGame(CLuaState* L) {
  CLuaState& state = *L;
  const std::string key = Text(state, -1);
  if (key.empty()) {
    GetSynchronisation().AutoSave();
    return 0;
  }
  // The name stays UTF-8 as every file name of the game; the save checks it.
  const std::string name = NPlexa::Utf16ToUtf8(Formatted(state, -1));
  if (!GetSynchronisation().SaveGame(name))
    NKestrand::Log().Printf(1, "LUAGlobal_SaveGame - the game could not be saved as '%s'\n", name.c_str());
  return 0;
}

int LUAGlobal_SaveData(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments in order: file name, list of integers, scramble flag.
  const std::string name = Text(state, -3);
  const bool scramble = Unsigned(state, -1) != 0;
  const std::vector<int32_t> values = ReadList(state, -2, kMaxDataValues);
  // The name is checked before anything is built or written, so a refused name leaves any existing
  // file untouched.
  if (!IsScriptDataName(name))
    state.Error(NKestrand::FormatString("LUAGlobal_SaveData - Failed to open '%s' for writing.", name.c_str()));
  const SScriptDataKey key = GetScriptDataKey();
  std::string bytes;
  bytes.reserve(values.size() * 4);
  for (const int32_t v : values) {
    uint32_t value = static_cast<uint32_t>(v);
    if (scramble) value = ScrambleScriptValue(value, key);
    // Little-endian output: 0x01020304 is written as the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  std::string path;
  try {
    path = GetUserFiles().FilePath(USERFILE_SAVE) + name;
  } catch (const CException&) {
    path = name;
  }
  // trunc replaces an earlier file of that name. A failed open, write or close all leave the
  // stream false and end in the one error below, which reports the full path.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file) file.close();
  if (!file) state.Error(NKestrand::FormatString("LUAGlobal_SaveData - Failed to open '%s' for writing.", path.c_str()));
  return 0;
}

// Pauses the simulation first. Only a nonzero flag sets the main menu page, and the switch to the
// start menu client happens only if the server plugin is found.
int LUAGlobal_EndGame(CLuaState* L) {
  const int32_t flag = Int(*L, -1);
  GetSynchronisation().Pause();
  if (IScriptInterface* ui = GameInterface(); ui && flag != 0) ui->SetMainMenuStartPage(kEndPage);
  if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
    server->SelectClient("StartMenu");
  return 0;
}

int LUAGlobal_FinishScenario(CLuaState* L) {
  const uint32_t scenario = Unsigned(*L, -1);
  COptions& options = GetOptions();
  // The options hold a mark for the first 32 scenarios only: a later one marks none (it would
  // mark another scenario's goal as reached).
  if (scenario < 32) options.Settings().scenarioGoals |= 1u << scenario;
  options.Gather();
  // A failed write is only logged; the mark stays set in memory.
  if (!options.Save()) NKestrand::Log().Printf(1, "LUAGlobal_FinishScenario - options.dat could not be written\n");
  return 0;
}

int LUAGlobal_SetGameSpeed(CLuaState* L) {
  // The speed is cut to 8 bits, so 257 becomes 1.
  GetSynchronisation().SetSpeed(static_cast<uint8_t>(Unsigned(*L, -1)));
  return 0;
}

int LUAGlobal_GetGameSpeed(CLuaState* L) {
  // Maps the current tick length back to its index in kSpeedTickLength. If lengths repeat, the
  // last match wins, and a length that is not in the table gives 0.
  const uint32_t length = GetSynchronisation().GetTickLength();
  int32_t index = 0;
  for (uint32_t i = 0; i < CSynchronisation::kSpeedCount; ++i)
    if (CSynchronisation::kSpeedTickLength[i] == length) index = static_cast<int32_t>(i);
  return PushNumber(*L, index);
}

int LUAGlobal_GetView(CLuaState* L) {
  const IScriptInterface* ui = GameInterface();
  return PushNumber(*L, ui ? ui->GetViewMode() : 0);
}

int LUAGlobal_GetViewTown(CLuaState* L) {
  CStadtHandle town;
  IMissionTownView* view = GetMissionSeams().townView;
  if (view && view->GetViewTown(town) && town.Get()) return PushHandle(*L, town.GetValue());
  return PushNumber(*L, -1);
}

int LUAGlobal_IsMenuOpen(CLuaState* L) {
  CLuaState& state = *L;
  // Arguments in order: menu, submenu, subject, extra. Without an interface the result is 0.
  const int32_t extra = Int(state, -1);
  const int32_t subject = Int(state, -2);
  const int32_t submenu = Int(state, -3);
  const int32_t menu = Int(state, -4);
  const IScriptInterface* ui = GameInterface();
  return PushNumber(state, ui && ui->IsMenuOpen(menu, submenu, subject, extra) ? 1 : 0);
}

int LUAGlobal_GetSelectedConvoy(CLuaState* L) {
  const IScriptInterface* ui = GameInterface();
  // Pushes the selected convoy's handle, or -1 when nothing is selected or there is no interface;
  // GetSelectedShip does the same for ships.
  const CConvoyHandle convoy = ui ? ui->GetSelectedConvoy() : CConvoyHandle();
  return convoy.Get() ? PushHandle(*L, convoy.GetValue()) : PushNumber(*L, -1);
}

int LUAGlobal_GetSelectedShip(CLuaState* L) {
  const IScriptInterface* ui = GameInterface();
  const CSchiffHandle ship = ui ? ui->GetSelectedShip() : CSchiffHandle();
  return ship.Get() ? PushHandle(*L, ship.GetValue()) : PushNumber(*L, -1);
}

int LUAGlobal_ClearConvoyShipSelection(CLuaState*) {
  if (IScriptInterface* ui = GameInterface()) {
    ui->ClearConvoySelection();
    // The notification may run mission handlers that close the game screen: the ships' selection
    // is looked up again.
    ui->ClearShipSelection();
  }
  return 0;
}

int LUAGlobal_PlaySample(CLuaState* L) {
  const int32_t sub = Int(*L, -1);
  const int32_t group = Int(*L, -2);
  if (IScriptMusic* music = GetScriptSeams().music) music->Play(group, sub);
  return 0;
}

int LUAGlobal_StopSamples(CLuaState* L) {
  const int32_t sub = Int(*L, -1);
  const int32_t group = Int(*L, -2);
  if (IScriptMusic* music = GetScriptSeams().music) music->Stop(group, sub);
  return 0;
}

int LUAGlobal_PlayVoice(CLuaState* L) {
  const int32_t delay = Int(*L, -1);
  const std::string file = Text(*L, -2);
  // The file plays in the fixed voice group with fixed flags, and the script's delay is passed
  // through unchanged.
  if (IScriptMusic* music = GetScriptSeams().music) music->PlayFile(kVoiceGroup, file, kVoiceFlags, delay);
  return 0;
}

int LUAGlobal_AddMessage(CLuaState* L) {
  // The false/true second argument is the only difference between AddMessage and
  // AddSpecialMessage.
  GetMessageSystem().AddScriptMessage(Formatted(*L, -1), false);
  return 0;
}

int LUAGlobal_AddSpecialMessage(CLuaState* L) {
  GetMessageSystem().AddScriptMessage(Formatted(*L, -1), true);
  return 0;
}

int LUAGlobal_ClearMessageSystem(CLuaState*) {
  GetMessageSystem().Clear();
  // The page empties at once too, forgetting what was still to be written.
  if (IScriptInterface* ui = GameInterface()) ui->ClearMessagePage();
  return 0;
}

int LUAGlobal_LockMessageSystem(CLuaState* L) {
  // Any nonzero argument locks; 0 unlocks.
  GetGlobals().LockMessageSystem(Int(*L, -1) != 0);
  return 0;
}

int LUAGlobal_EnablePirates(CLuaState* L) {
  SetSwitch(CGlobals::kPirates, Int(*L, -1) != 0);
  return 0;
}

int LUAGlobal_EnablePiratesCreation(CLuaState* L) {
  SetSwitch(CGlobals::kPirateCreation, Unsigned(*L, -1) != 0);
  return 0;
}

int LUAGlobal_EnablePlagues(CLuaState* L) {
  SetSwitch(CGlobals::kPlagues, Unsigned(*L, -1) != 0);
  return 0;
}

int LUAGlobal_EnableLevelUpMessage(CLuaState* L) {
  // Only exactly 1 turns level-up messages on; 2 or -1 turn them off, while the other switches
  // treat any nonzero value as on.
  SetSwitch(CGlobals::kLevelUpMessages, Int(*L, -1) == 1);
  return 0;
}
