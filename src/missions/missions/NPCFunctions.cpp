/*
 * Provides the Global_Create…NPC and NPC_ script functions. Each one reads its arguments from the
 * Lua stack top down, with the last argument at -1. It then checks the character, town or time and
 * either pushes one result or changes the character, returning the number of values pushed. A bad
 * argument raises a script error through state.Error, with the function's name in the message.
 * Market and tavern figures are tied to the calling mission's handle, a town and an end time.
 * Captains come from CreateTavernCaptain, and the script gets back their tavern character.
 */
#include "missions/NPCFunctions.h"

#include <string>

#include "Simulation/Captain.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "kestrand/Exception.h"
#include "missions/Mission.h"
#include "missions/ObjectArguments.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/TavernNPC.h"
#include "missions/npc/NPCHandler.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;
using namespace NObjectArgs;

namespace {
// The character of the value when it exists (the unset handle of a value of another kind
// names none); null services when it does not.
IWorldNpcs* FoundNpc(CNPCHandle npc) {
  // Existence is checked against the world's character services, not the NPC handler. Missing
  // services count as "no such character".
  IWorldNpcs* npcs = GetWorldServices().npcs;
  return npcs && npcs->Exists(npc) ? npcs : nullptr;
}

// The character in the NPC handler, or the function's bad-handle error.
CNPC& FoundCharacter(CLuaState& state, const char* function, CNPCHandle npc) {
  // Unlike FoundNpc, this looks the character up in the NPC handler itself, so the caller gets the
  // CNPC object to act on.
  CNPC* character = GetNPCHandler()->GetElement(npc);
  if (!character)
    state.Error(NKestrand::FormatString("%s - Bad npc handle ( %u || %u )", function, unsigned{npc.GetIndex()},
                                        unsigned{npc.GetSerial()}));
  return *character;
}

[[noreturn]] void BadNpc(CLuaState& state, const char* function, CNPCHandle npc) {
  state.Error(NKestrand::FormatString("%s - Bad npc handle ( %u || %u )", function, unsigned{npc.GetIndex()},
                                      unsigned{npc.GetSerial()}));
}

// Arguments are (town, end time). The end time must lie strictly after the current game time, so
// an end equal to now is refused. The town handle must also resolve.
int CreateMissionFigure(CLuaState& state, int32_t type, const char* function) {
  CMission& mission = CallingMission(state);
  const uint32_t end = Unsigned(state, -1);
  if (GetWelt().GetGameTime() >= end) state.Error(std::string(function) + " - invalid timer value!");
  const CStadtHandle town = IntHandle<CStadtHandle>(state, -2);
  if (!town.Get()) state.Error(std::string(function) + " - Bad town handle");
  // The record carries the figure's kind, the calling mission's handle, the town and the end time.
  // The script receives the value of the handle that TryCreateElement returns.
  const SNPCCreateRecord record(type, mission.GetHandle().GetValue(), town.GetValue(), end);
  return PushHandle(state, GetNPCHandler()->TryCreateElement(record).GetValue());
}

// The market figure's request, after the kind was checked.
CNPCGoodsTransfer& MarketGoods(CLuaState& state, CNPCHandle npc, const char* error) {
  // The kind check comes before the goods transfer is taken, so non-market characters stop with
  // the caller's own error text.
  CNPC& character = Strict(npc);
  if (character.GetType() != CNPC::TYPE_MARKET) state.Error(error);
  return *character.GetGoodsTransfer();
}
}  // namespace

int LUAGlobal_CreateMarketNPC(CLuaState* L) { return CreateMissionFigure(*L, CNPC::TYPE_MARKET, "LUAGlobal_CreateMarketNPC"); }

int LUAGlobal_CreateTavernNPC(CLuaState* L) { return CreateMissionFigure(*L, CNPC::TYPE_TAVERN, "LUAGlobal_CreateTavernNPC"); }

int LUAGlobal_CreateCaptainNPC(CLuaState* L) {
  CLuaState& state = *L;
  const CStadtHandle town = IntHandle<CStadtHandle>(state, -4);
  // Without an FN field, the captain's names are left to be drawn. With FN, first and last are
  // packed as first·256 + last; for example, first 3 and last 5 give 773.
  uint16_t names = CCaptain::kDrawNames;
  if (!FieldIsNil(state, -3, "FN")) {
    int32_t first = 0, last = 0;
    ReadNameCast(state, -3, first, last);
    names = static_cast<uint16_t>((first & 0xFF) * 256 + last);
  }
  const int32_t nation = Int(state, -2);
  const int32_t points = Int(state, -1);
  // Points and nation are truncated to 8 bits before the captain is created.
  const CCaptain* captain = CreateTavernCaptain(town, static_cast<uint8_t>(points), static_cast<uint8_t>(nation), names);
  if (!captain) state.Error("LUAGlobal_CreateCaptainNPC - Failed to create CaptainNPC!");
  return PushHandle(state, Strict(captain->GetTavernNpc()).GetHandle().GetValue());
}

int LUANPC_ForceToLeave(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -1);
  CNPC* character = GetNPCHandler()->GetElement(npc);
  // Only market and tavern figures can be sent away. Every other kind, and any unknown handle,
  // gets the bad-handle error.
  if (!character || (character->GetType() != CNPC::TYPE_MARKET && character->GetType() != CNPC::TYPE_TAVERN))
    BadNpc(*L, "LUANPC_ForceToLeave", npc);
  character->ForceToLeave();
  return 0;
}

int LUANPC_AddGoods(CLuaState* L) {
  CNPCGoodsTransfer& goods = MarketGoods(*L, IntHandle<CNPCHandle>(*L, -3), "LUANPC_AddGoods - NPC not of type TYPE_MARKET");
  const int32_t id = Int(*L, -2);
  goods.AddGoods(id, Int(*L, -1));
  return 0;
}

int LUANPC_SetTransferDir(CLuaState* L) {
  CNPCGoodsTransfer& goods =
      MarketGoods(*L, IntHandle<CNPCHandle>(*L, -2), "LUANPC_SetTransferDir - NPC is not of type TYPE_MARKET");
  goods.SetDirection(Int(*L, -1));
  return 0;
}

int LUANPC_SetUnlimitedTransfer(CLuaState* L) {
  // This function reads its handle argument through UnsignedHandle, while AddGoods and
  // SetTransferDir use IntHandle.
  CNPCGoodsTransfer& goods =
      MarketGoods(*L, UnsignedHandle<CNPCHandle>(*L, -3), "LUANPC_SetUnlimitedTransfer - not of type TYPE_MARKET");
  const int32_t id = Int(*L, -2);
  goods.SetUnlimited(id, Int(*L, -1));
  return 0;
}

int LUANPC_SetTimer(CLuaState* L) {
  const uint32_t time = Unsigned(*L, -1);
  // As in CreateMissionFigure, the new time must be later than the current game time.
  if (time <= GetWelt().GetGameTime()) L->Error("LUANPC_SetTimer - invalid timer value!");
  CNPC& character = Strict(UnsignedHandle<CNPCHandle>(*L, -2));
  // Only tavern characters take the time. For any other existing character the call does nothing
  // and still succeeds.
  if (auto* tavern = dynamic_cast<CTavernNPC*>(&character)) tavern->SetTimer(time);
  return 0;
}

int LUANPC_GetName(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -1);
  if (!FoundNpc(npc)) BadNpc(*L, "LUANPC_GetName", npc);
  // 255 stands for a name the character has not.
  uint8_t first = 255, last = 255;
  // When name services are missing, or the lookup fails, both indexes are reset to 255, even if
  // the lookup wrote them partly.
  if (const INameCharacters* names = GetNameSeams().characters; !names || !names->GetNameIndexes(npc, first, last))
    first = last = 255;
  return PushName(*L, first, last);
}

int LUANPC_GetTown(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -1);
  IWorldNpcs* npcs = FoundNpc(npc);
  if (!npcs) BadNpc(*L, "LUANPC_GetTown", npc);
  return PushHandle(*L, npcs->GetTown(npc).GetValue());
}

int LUANPC_SetTown(CLuaState* L) {
  CLuaState& state = *L;
  const CNPCHandle npc = IntHandle<CNPCHandle>(state, -2);
  IWorldNpcs* npcs = FoundNpc(npc);
  // The town argument is read before the character check, so a bad town argument is reported ahead
  // of a bad character.
  const CStadtHandle town = IntHandle<CStadtHandle>(state, -1);
  if (!npcs) BadNpc(state, "LUANPC_SetTown", npc);
  npcs->SetTown(npc, town);
  return 0;
}

int LUANPC_SetGoldStep(CLuaState*) { return 0; }

int LUANPC_GetNation(CLuaState* L) {
  CNPC& npc = FoundCharacter(*L, "LUANPC_GetNation", IntHandle<CNPCHandle>(*L, -1));
  return PushNumber(*L, npc.GetNation());
}

int LUANPC_SetName(CLuaState* L) {
  CNPC& npc = FoundCharacter(*L, "LUANPC_SetName", IntHandle<CNPCHandle>(*L, -2));
  int32_t first = 0, last = 0;
  ReadNameCast(*L, -1, first, last);
  npc.SetName(static_cast<uint8_t>(first), static_cast<uint8_t>(last));
  return 0;
}

int LUANPC_SetNation(CLuaState* L) {
  CNPC& npc = FoundCharacter(*L, "LUANPC_SetNation", IntHandle<CNPCHandle>(*L, -2));
  const int32_t nation = Int(*L, -1);
  // Nations outside 0–3 are ignored without an error.
  if (nation >= 0 && nation <= 3) npc.SetNation(static_cast<uint8_t>(nation));
  return 0;
}

int LUANPC_SetFlag(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -2);
  const int32_t bits = Int(*L, -1);
  // The bits are passed exactly as the script gives them. This also holds for ClearFlag below.
  Strict(npc).SetFlag(bits);
  return 0;
}

int LUANPC_ClearFlag(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -2);
  const int32_t bits = Int(*L, -1);
  Strict(npc).ClearFlag(bits);
  return 0;
}

int LUANPC_SetPortrait(CLuaState* L) {
  const CNPCHandle npc = UnsignedHandle<CNPCHandle>(*L, -2);
  const uint32_t portrait = Unsigned(*L, -1);
  // Only the low 8 bits of the portrait number are kept; for example, 260 becomes 4.
  Strict(npc).SetPortrait(static_cast<uint8_t>(portrait));
  return 0;
}
