#include "missions/NPCFunctions.h"

#include <string>

#include "Simulation/NameSeams.h"
#include "Simulation/WorldServices.h"
#include "kestrand/Exception.h"
#include "missions/ObjectArguments.h"
#include "missions/npc/NPCHandler.h"

using NKestrand::CLuaState;
using namespace NGlobalArgs;
using namespace NObjectArgs;

namespace {
// The character of the value when it exists (the unset handle of a value of another kind
// names none); null services when it does not.
IWorldNpcs* FoundNpc(CNPCHandle npc) {
  IWorldNpcs* npcs = GetWorldServices().npcs;
  return npcs && npcs->Exists(npc) ? npcs : nullptr;
}

// The character in the NPC handler, or the function's bad-handle error.
CNPC& FoundCharacter(CLuaState& state, const char* function, CNPCHandle npc) {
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
}  // namespace

int LUANPC_GetName(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -1);
  if (!FoundNpc(npc)) BadNpc(*L, "LUANPC_GetName", npc);
  // 255 stands for a name the character has not.
  uint8_t first = 255, last = 255;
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
  if (nation >= 0 && nation <= 3) npc.SetNation(static_cast<uint8_t>(nation));
  return 0;
}

int LUANPC_SetFlag(CLuaState* L) {
  const CNPCHandle npc = IntHandle<CNPCHandle>(*L, -2);
  const int32_t bits = Int(*L, -1);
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
  Strict(npc).SetPortrait(static_cast<uint8_t>(portrait));
  return 0;
}
