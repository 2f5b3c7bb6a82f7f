/*
 * Runs the island battle events. Each Work fetches the battle and its island before calling the
 * script handler, so a missing one fails through its handle first. PushArguments supplies the
 * handler's arguments, and the end event extends the start's.
 */
#include "missions/events/EventIslandBattle.h"

#include "Simulation/Battles/BaseElement.h"
#include "kestrand/LuaState.h"

namespace {
// The battle and its island must exist: their handles' failures otherwise.
void FetchBattleAndIsland(CBattleHandle battle) { battle.Fetch()->GetIsland().Fetch(); }
}  // namespace

bool CEventIslandBattleStart::Work() {
  FetchBattleAndIsland(m_Battle);
  return CallHandler("OnIslandBattleStart", EMissing::kScriptError);
}

int CEventIslandBattleStart::PushArguments(NKestrand::CLuaState& state) {
  const CBaseElement* battle = m_Battle.Get();
  state.PushNumber(static_cast<int32_t>(battle->GetConvoy(0).GetValue()));
  state.PushNumber(static_cast<int32_t>(battle->GetIsland().GetValue()));
  return 2;
}

bool CEventIslandBattleEnd::Work() {
  FetchBattleAndIsland(m_Battle);
  return CallHandler("OnIslandBattleEnd", EMissing::kScriptError);
}

// Reuses the start's convoy and island and then adds the flag as 1 or 0, so the count of 2 becomes
// 3.
int CEventIslandBattleEnd::PushArguments(NKestrand::CLuaState& state) {
  const int count = CEventIslandBattleStart::PushArguments(state);
  state.PushNumber(m_bFlag ? 1 : 0);
  return count + 1;
}
