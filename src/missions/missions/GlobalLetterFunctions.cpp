/*
 * Implements the Lua global functions for mission letters, logbook entries and map letters.
 * Mission letters are built as records of type kMissionLetter, with title and text formatted by
 * the calling mission, and are created through the letter handler. When the handler returns no
 * letter, the empty handle's value is pushed. The later functions take a letter handle from the
 * stack and change only kMissionLetter entries; for other types some do nothing and some raise a
 * Lua error. Map letters carry a position and, for script letters, a text key.
 */
#include "missions/GlobalLetterFunctions.h"

#include <string>

#include "Base/TextFormat.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LetterClass.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "missions/GlobalArguments.h"
#include "missions/Mission.h"
#include "plexa/StringManager.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;

namespace {
constexpr int32_t kMissionLetter = 15;
constexpr int32_t kTreasureMap = 6;
constexpr int32_t kScriptLetter = 7;

std::u16string Format(CMission& mission, const std::string& key) {
  std::u16string text;
  mission.FormatText(key.c_str(), text);
  return text;
}

CLetterHandle ReadLetter(CLuaState& state, int position) {
  CLetterHandle letter;
  // A negative number from the stack becomes a large unsigned handle value.
  letter.Assign(static_cast<uint32_t>(Int(state, position)));
  return letter;
}

// What a mission letter can come from: a live convoy, captain, town or character, or a nation.
bool IsLetterSource(uint32_t sender) {
  // Values below the nation count are taken as nations before any handle is looked up.
  if (sender < CWelt::kNationCount) return true;
  if (NLetterWorld::Convoy(CConvoyHandle(sender)) || NLetterWorld::Captain(CCaptainHandle(sender)) ||
      NLetterWorld::Town(CStadtHandle(sender)))
    return true;
  IWorldNpcs* npcs = GetWorldServices().npcs;
  // An NPC is accepted only when the world has an NPC service, the value's type tag is the NPC
  // type and that NPC exists.
  return npcs && NHandle::TypeOf(sender) == CNPCHandle::kType && npcs->Exists(CNPCHandle(sender));
}

// A new mission letter of the category (1 letter, 3 log, 5 hidden log) from the source.
int CreateMissionLetter(CLuaState& state, int32_t category) {
  // Arguments in order: title key, text key, sender.
  CMission& mission = CallingMission(state);
  const std::string title = Text(state, -3);
  const std::string text = Text(state, -2);
  SMissionLetterRecord record;
  record.m_iType = kMissionLetter;
  record.sender = static_cast<uint32_t>(Int(state, -1));
  // Checked before the letter's slot is taken.
  if (!IsLetterSource(record.sender)) state.Error("CLetterMission::Create - Invalid letter source!");
  record.category = category;
  record.header = Format(mission, title);
  record.text = Format(mission, text);
  CLetterBase* letter = GetLetterHandler().CreateAndGet(record);
  return PushHandle(state, letter ? letter->GetHandle().GetValue() : CLetterHandle().GetValue());
}

// type is kTreasureMap or kScriptLetter; treasure maps get an empty key.
int CreateMapLetter(CLuaState& state, int32_t type, CMapPos pos, const std::string& key) {
  SMapLetterRecord record;
  record.m_iType = type;
  record.x = pos.x;
  record.y = pos.y;
  record.key = key;
  CLetterBase* letter = GetLetterHandler().CreateAndGet(record);
  return PushHandle(state, letter ? letter->GetHandle().GetValue() : CLetterHandle().GetValue());
}

// Reads the whole text and sets it again with the addition, so each call makes the letter longer.
void AppendText(CLetterBase& letter, const std::u16string& more) {
  std::u16string text;
  letter.GetText(text);
  letter.SetText(text + more);
}
}  // namespace

int LUAGlobal_CreateLog(CLuaState* L) { return CreateMissionLetter(*L, CLetterBase::kCategoryOrder); }

int LUAGlobal_CreateHiddenLog(CLuaState* L) { return CreateMissionLetter(*L, CLetterBase::kCategoryHiddenLog); }

int LUAGlobal_CreateLetter(CLuaState* L) { return CreateMissionLetter(*L, CLetterBase::kCategoryLetter); }

// An unknown handle, a missing handler or a letter of another type is ignored here without error.
int LUAGlobal_AddLogText(CLuaState* L) {
  CLuaState& state = *L;
  CMission& mission = CallingMission(state);
  const std::string key = Text(state, -1);
  const CLetterHandle handle = ReadLetter(state, -2);
  LetterHandler* handler = LetterHandler::Current();
  CLetterBase* letter = handler ? handler->GetElement(handle) : nullptr;
  if (letter && letter->GetType() == kMissionLetter) AppendText(*letter, Format(mission, key));
  return 0;
}

// The gold amount is grouped by GroupDigits and inserted into the ID_MISSION_OKGOLD string.
// Letters of other types are left unchanged without error.
int LUAGlobal_AddLogGold(CLuaState* L) {
  CLuaState& state = *L;
  const CLetterHandle handle = ReadLetter(state, -2);
  const int32_t gold = Int(state, -1);
  CLetterBase* letter = handle.operator->();
  if (letter->GetType() != kMissionLetter) return 0;
  AppendText(*letter, NPlexa::g_pStringMgr->Format("ID_MISSION_OKGOLD", {GroupDigits(gold)}));
  return 0;
}

// Replaces the whole text, unlike AddLogText, and raises a Lua error for letters that are not
// mission entries.
int LUAGlobal_ChangeLog(CLuaState* L) {
  CLuaState& state = *L;
  CMission& mission = CallingMission(state);
  const std::string key = Text(state, -1);
  const CLetterHandle handle = ReadLetter(state, -2);
  CLetterBase* letter = handle.operator->();
  if (letter->GetType() != kMissionLetter) state.Error("LUAGlobal_ChangeLog - Attempted to modify non mission entry.");
  letter->SetText(Format(mission, key));
  return 0;
}

int LUAGlobal_DeleteLog(CLuaState* L) {
  CLuaState& state = *L;
  const CLetterHandle handle = ReadLetter(state, -1);
  handle.operator->();
  // DeleteOfType is limited to mission letters; a false result raises the error.
  if (!NMissionLetters::DeleteOfType(handle, {kMissionLetter}))
    state.Error("LUAGlobal_DeleteLog - Attempted to delete non mission entry.");
  return 0;
}

int LUAGlobal_ClearChronicles(CLuaState* L) {
  NMissionLetters::ClearChronicles(static_cast<int32_t>(Unsigned(*L, -1)));
  return 0;
}

// Treasure map at the position in the last argument, with no text key.
int LUAGlobal_CreateMapLetter(CLuaState* L) { return CreateMapLetter(*L, kTreasureMap, ReadPos(*L, -1), ""); }

// Arguments: position, then the text key.
int LUAGlobal_CreatePosMapLetter(CLuaState* L) {
  CLuaState& state = *L;
  const std::string key = Text(state, -1);
  return CreateMapLetter(state, kScriptLetter, ReadPos(state, -2), key);
}

int LUAGlobal_DeleteMapLetter(CLuaState* L) {
  CLuaState& state = *L;
  const CLetterHandle handle = ReadLetter(state, -1);
  handle.operator->();
  // Either map letter type may be deleted here; any other type raises the error.
  if (!NMissionLetters::DeleteOfType(handle, {kTreasureMap, kScriptLetter}))
    state.Error("LUAGlobal_DeleteMapLetter - Attempted to delete non map entry.");
  return 0;
}

int LUAGlobal_FindTreasure(CLuaState* L) {
  const CLetterHandle map = NMissionLetters::FindIncompleteMap();
  // An index of 0xFFFF is taken as no map found and pushed as -1.
  return map.GetIndex() == 0xFFFF ? PushNumber(*L, -1) : PushHandle(*L, map.GetValue());
}
