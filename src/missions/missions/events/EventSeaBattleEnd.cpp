/*
 * Builds the OnSeaBattleEnd arguments: the winner's and the loser's convoy values, then one table
 * with a side table for each battle report, the raided report first.
 */
#include "missions/events/EventSeaBattleEnd.h"

#include "Simulation/Battles/ConvoyBattleReport.h"
#include "kestrand/LuaState.h"

namespace {

// {goods = {[0] .. [19]}, sailors, cannons, ships} under `key` of the table below.
void PushSide(NKestrand::CLuaState& state, const char* key, const CConvoyBattleReport& report) {
  const int side = state.PushNewTable(key);
  const int goods = state.PushNewTable("goods");
  // Index and amount pairs, one for each goods kind, are pushed here and then stored together by
  // SetFields on the goods table.
  for (uint32_t g = 0; g < CConvoyBattleReport::kGoods; ++g) {
    state.PushNumber(static_cast<int32_t>(g));
    state.PushNumber(report.GetGoods(g));
  }
  state.SetFields(goods);
  state.PushString("sailors");
  state.PushNumber(report.GetSailors());
  state.PushString("cannons");
  state.PushNumber(report.GetCannons());
  state.PushString("ships");
  // The script gets battle ships and other ships as a single count, not split.
  state.PushNumber(report.GetBattleShips() + report.GetOtherShips());
  state.SetFields(side);
}

}  // namespace

int CEventSeaBattleEnd::PushArguments(NKestrand::CLuaState& state) {
  state.PushNumber(static_cast<int32_t>(m_Winner.GetValue()));
  state.PushNumber(static_cast<int32_t>(m_Loser.GetValue()));
  const int table = state.PushNewTable();
  PushSide(state, "raided", m_rRaided);
  PushSide(state, "winner", m_rWinner);
  PushSide(state, "loser", m_rLoser);
  state.SetFields(table);
  // Three arguments: two convoy values and the one table.
  return 3;
}
