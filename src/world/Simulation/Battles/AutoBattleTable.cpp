#include "Simulation/Battles/AutoBattleTable.h"

#include <algorithm>

SAutoBattleTable SAutoBattleTable::FromCounters(const uint8_t* counters, bool attackerWon) {
  const auto c = [counters](ECounter n) { return static_cast<int32_t>(counters[n - 1]); };
  SAutoBattleTable table;
  // The defender's ships of a row: the escort's share of the total, the rest his others.
  const auto ours = [&table](ERow row, int32_t total, int32_t escort) {
    escort = std::min(escort, total);
    table.cells[row][kOurShips] = total - escort;
    table.cells[row][kEscort] = escort;
  };
  table.cells[kShips][kAttacker] = c(kAttackerBattleShips);
  ours(kShips, c(kDefenderBattleShips) + c(kDefenderOthers), c(kDefenderBattleShips));
  ours(kSunk, c(kDefenderSunk), c(kDefenderSunkEscort));
  ours(kRaided, c(kPlundered), c(kPlunderedEscort));
  if (attackerWon) {
    // The counters of the attacker's own ships count the defender's here, which are in the
    // rows already.
    ours(kFlown, c(kFled), c(kFledEscort));
    ours(kBoarded, c(kCapturedOrFled) + c(kBoardedLeft), c(kCapturedOrFledEscort) + c(kBoardedLeftEscort));
  } else {
    // A ship boarded and left afloat is counted with the ones that got away.
    table.cells[kSunk][kAttacker] = c(kWithoutHull);
    table.cells[kFlown][kAttacker] = c(kEscaped);
    ours(kFlown, c(kCapturedOrFled), c(kCapturedOrFledEscort));
  }
  return table;
}
