#pragma once
// The tallies of an automatic battle and the table that the letter about an attacked route
// convoy shows of them. The battle keeps and saves its fifteen counters in their numbered
// order and hands them to the letter in the same order (its report bytes 3 to 17); the letter
// builds its table from them by the battle's outcome, so a letter of any saved game reads as a
// new one.

#include <cstdint>

struct SAutoBattleTable {
  static constexpr uint32_t kCounters = 15;
  // Counter numbers, 1 to 15. The escort counters count the battle ships among the ships of the
  // counter they follow; the totals stay as they were, for the statistics that read them.
  enum ECounter : uint32_t {
    kAttackerBattleShips = 1,
    kDefenderBattleShips = 2,
    kDefenderOthers = 3,
    // Attacker won: defender ships without hull after the captures; defender held: the
    // attacker's ships without hull or sunk after a navy boarded them.
    kWithoutHull = 4,
    kDefenderSunk = 5,
    kDefenderSunkEscort = 6,
    // Attacker won: defender ships still fleeing after the captures; defender held: the
    // attacker's ships that fled or were boarded and left afloat.
    kEscaped = 7,
    // Attacker won: defender ships taken into the attacker's convoy; defender held: defender
    // ships that fled or were boarded.
    kCapturedOrFled = 8,
    kCapturedOrFledEscort = 9,
    kBoardedLeftEscort = 10,
    kPlunderedEscort = 11,
    kPlundered = 12,
    // Attacker won: defender ships still boarded and afloat after the captures.
    kBoardedLeft = 13,
    // Attacker won: defender ships that were fleeing.
    kFled = 14,
    kFledEscort = 15,
  };

  enum ERow : uint32_t { kShips, kSunk, kFlown, kRaided, kBoarded, kRows };
  // The attacker's ships, the defender's other ships, the defender's battle ships: the
  // columns of the letter's rows, in their order.
  enum EColumn : uint32_t { kAttacker, kOurShips, kEscort, kColumns };

  int32_t cells[kRows][kColumns] = {};

  // The table of a battle's counters (counters[0] is counter 1) as the attacker won or not.
  static SAutoBattleTable FromCounters(const uint8_t* counters, bool attackerWon);
  // The defender's ships of a row, both columns.
  int32_t Ours(ERow row) const { return cells[row][kOurShips] + cells[row][kEscort]; }
  int32_t RowSum(ERow row) const { return cells[row][kAttacker] + Ours(row); }
};
