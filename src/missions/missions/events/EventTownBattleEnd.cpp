/*
 * Packs the town battle's outcome into a single table for OnTownBattleEnd: handles go in as their
 * values and flags as 0 or 1.
 */
#include "missions/events/EventTownBattleEnd.h"

#include "kestrand/LuaState.h"

int CEventTownBattleEnd::PushArguments(NKestrand::CLuaState& state) {
  const int table = state.PushNewTable();
  state.PushString("attacker");
  state.PushNumber(static_cast<int32_t>(m_Attacker.GetValue()));
  state.PushString("town");
  state.PushNumber(static_cast<int32_t>(m_Town.GetValue()));
  state.PushString("land_attack");
  state.PushNumber(m_bLandAttack ? 1 : 0);
  state.PushString("attacker_wins");
  state.PushNumber(m_bAttackerWins ? 1 : 0);
  state.PushString("annexation");
  state.PushNumber(m_bAnnexation ? 1 : 0);
  // One SetFields stores all the name and value pairs pushed above into the table, which is the
  // handler's only argument.
  state.SetFields(table);
  return 1;
}
