#include "missions/NPCFunctions.h"

#include <string>

#include "Simulation/NameSeams.h"
#include "Simulation/WorldServices.h"
#include "kestrand/Exception.h"
#include "missions/ObjectArguments.h"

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
