/*
 * Runs an automatic fight between two convoys as a state machine that the world steps once per
 * tick. NewAutoBattle checks the convoys and registers the battle, and Init enters both convoys,
 * counts their ships and places a chart marker. Step then runs fighting rounds, in which
 * FightRound pairs the sides' battle ships and each ship takes a volley. After the fighting it
 * waits for the delayed outcome, either AttackerVictory followed by Plunder or DefenderHeld, and
 * finally Evaluate settles losses, letters, statistics and the parent battle. Counters and three
 * reports collect the outcome along the way, and Save and Load write state, counters, ticks and
 * reports in one fixed order.
 */
#include "Simulation/Battles/AutoBattle.h"

#include <algorithm>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/ConvoyShipIterator.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"

using namespace NGoods;

namespace {

// Every draw comes from the world's generator, so the battle shares the world's random sequence.
uint32_t NextRandom() { return GetWelt().GetRandom().Next(); }

// The draw of a chance: (random mod 1000) × 0.001 below p.
bool Chance(float p) { return static_cast<float>(NextRandom() % 1000) * 0.001f < p; }

// Two convoy types count as pirates. This decides the chronicle nation, the attacker's name in
// letters, course handling after the battle and the route message kind.
bool IsPirate(int32_t type) { return type == CONVOY_PIRATE || type == CONVOY_ISLAND_PIRATE; }

// The nation an attacker fights for in the chronicle: a pirate's island's flag byte, else the
// convoy's nation (none counts as 0).
uint8_t ChronicleNation(const CKonvoi& attacker) {
  // Starts from the convoy's own nation. It stays that way for a pirate whose island has no
  // harbour.
  uint8_t nation = attacker.GetNation();
  if (IsPirate(attacker.GetType()))
    if (IShipIslands* islands = GetShipSeams().islands; islands && islands->GetHarbour(attacker.GetOwnerIsland()))
      nation = islands->GetFlags(attacker.GetOwnerIsland());
  // Out-of-range nations fall back to 0. For example, a flag byte of 5 gives 0.
  return nation > 3 ? 0 : nation;
}

// Both a battle handle and one of the three battle states are needed. NewAutoBattle uses this to
// refuse a town battle for a convoy that is already fighting.
bool InBattle(const CKonvoi& convoy) {
  const int32_t state = convoy.GetState();
  return convoy.GetBattle().GetIndex() != NHandle::kNoIndex &&
         (state == SHIPSTATE_BATTLE || state == SHIPSTATE_BESIEGT || state == SHIPSTATE_FLIEHEN);
}

// Handles of the convoy's ships in place order, taken first: the steps may change the convoy.
std::vector<CSchiffHandle> ShipsOf(const CKonvoi& convoy) {
  std::vector<CSchiffHandle> ships;
  // Empty slots are skipped, so positions in the result are not slot indices.
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (const CSchiff* ship = convoy.GetShip(i)) ships.push_back(ship->GetHandle());
  return ships;
}

// The ships of a convoy that may fight or be chosen, in the order of an iterator criterion,
// at most ten: in use, hull above 0, in a state up to "in battle", battle ships when asked.
std::vector<CSchiff*> Ranked(CConvoyHandle convoy, int32_t criterion, bool battleShipsOnly) {
  // The iterator does the ordering. The filters below then drop ships without changing the order
  // of those that stay.
  CConvoyShipIterator it(convoy);
  it.SortBy(criterion, battleShipsOnly);
  std::vector<CSchiff*> ships;
  while (CSchiff* ship = it.Next()) {
    // The cap counts kept ships only, because it is checked before the filters.
    if (ships.size() == CConvoyShips::kMaxShips) break;
    // Each round rebuilds the sides through this filter, so a ship whose hull reached 0 or that is
    // no longer present never fights again.
    if (!ship->IsPresent() || ship->GetHull() <= 0 || ship->GetState() > SHIPSTATE_BATTLE) continue;
    if (battleShipsOnly && !ship->IsBattleShip()) continue;
    ships.push_back(ship);
  }
  return ships;
}

// 16.16 damage of `cannons` enemy cannons at a per-cannon constant, taken from a 16.16 value.
int32_t Damaged(int32_t value, int32_t cannons, int32_t perCannon) {
  // Computed in 64 bits so a large cannon count cannot overflow. For example, 40 cannons at 0x8000
  // (0.5) make 20.0. A value of 15.0 then becomes 0 rather than going negative.
  const int64_t d = int64_t{cannons} * perCannon;
  return d > value ? 0 : static_cast<int32_t>(value - d);
}

}  // namespace

// ---------------------------------------------------------------------------------------

CAutoBattle::CAutoBattle() : m_Marker(*this) {}

CAutoBattle::~CAutoBattle() = default;

// Unlike ChronicleNation, a pirate with no island or no harbour gives 0 instead of its convoy's
// nation, and the nation byte is used.
uint8_t CAutoBattle::AttackingNation(const CKonvoi& attacker) {
  uint8_t nation = attacker.GetNationByte();
  if (IsPirate(attacker.GetType())) {
    const CIslandHandle island = attacker.GetOwnerIsland();
    IShipIslands* islands = GetShipSeams().islands;
    nation = islands && island.GetIndex() != NHandle::kNoIndex && islands->GetHarbour(island) ? islands->GetFlags(island) : 0;
  }
  // Nations after SPANIEN are reported as 0.
  return nation > SPANIEN ? 0 : nation;
}

CBattleHandle NewAutoBattle(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
  CKonvoi* a = attacker.Get();
  CKonvoi* d = defender.Get();
  const CBaseElement* parentBattle = parent.Get();
  // The town is read before the convoy check, because only it decides whether a battle away from
  // the chart is allowed.
  const CStadtHandle town = parentBattle ? parentBattle->GetTown() : CStadtHandle();
  if (!a || !d) return CBattleHandle();
  // At sea both convoys must be on the chart. Otherwise the parent must have a town and neither
  // convoy may already be in battle. For example, a convoy in harbour with no parent town gives
  // the unset handle.
  const bool atSea = a->IsOnChart() && d->IsOnChart();
  if (!atSea && !(town.Get() && !InBattle(*a) && !InBattle(*d))) return CBattleHandle();
  auto* battle = new CAutoBattle();
  // AddBattle comes before Init, because Init passes GetHandle() to both convoys and to the
  // missions.
  const CBattleHandle handle = AddBattle(battle);
  battle->Init(attacker, defender, parent);
  return handle;
}

void CAutoBattle::Init(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
  // The convoys are dereferenced without a check. Only NewAutoBattle calls Init, and it calls it
  // after its null check.
  CKonvoi& a = *attacker.Get();
  CKonvoi& d = *defender.Get();
  const CBaseElement* parentBattle = parent.Get();
  m_ahConvoys[0] = attacker;
  m_ahConvoys[1] = defender;
  m_hParent = parent;
  m_hAttacker = a.GetOwner();
  m_hDefender = d.GetOwner();
  m_hTown = parentBattle ? parentBattle->GetTown() : CStadtHandle();
  // The attacker's position, taken at the start, is where the marker stays for the whole battle.
  const CMapPos pos = a.GetPos();
  for (CKonvoi* c : {&a, &d}) {
    c->EnterBattle(GetHandle());
    c->ChooseEscortShips();
  }
  // Begin here and End in Evaluate bracket the whole battle for each side's losses.
  m_aReports[0].Begin(attacker);
  m_aReports[1].Begin(defender);

  const int32_t type = d.GetType();
  // Types outside the player-to-buccaneer range skip the fight and go straight to the held
  // evaluation. A player or AI trader without a battle ship is plundered with no fight, and every
  // other type fights.
  if (type < CONVOY_PLAYER || type > CONVOY_BUCCANEER)
    m_uState = kEvaluateHeld;
  else if (type == CONVOY_PLAYER || type == CONVOY_AI_TRADER)
    m_uState = d.HasBattleShip() ? kFighting : kPlunder;
  else
    m_uState = kFighting;

  for (CKonvoi* c : {&a, &d})
    for (const CSchiffHandle h : ShipsOf(*c)) {
      CSchiff& ship = *h.Get();
      // Sails start at the maximum hull value, so sail damage in TakeVolley counts down from that.
      ship.SetSails(ship.GetMaxHull());
      // The attacker counts only battle ships, while each defender ship lands in exactly one of
      // two counters.
      if (c == &a) {
        if (ship.IsBattleShip()) Count(kAttackerBattleShips);
      } else {
        Count(ship.IsBattleShip() ? kDefenderBattleShips : kDefenderOthers);
      }
    }
  if (IMissionLink* missions = GetMissionLink()) missions->TriggerSeaBattleStart(GetHandle());
  m_Marker.SetPositionPos(pos);
  m_Marker.InsertIntoList(&GetMapListAnchor());
}

// ---------------------------------------------------------------------------------------
// The chart

void CAutoBattle::CMarker::MarkVisible() {
  // The seen flag is set on every call. The announcement happens only on a first sight that was
  // not seen before and not already announced.
  const bool markedBefore = GetSeen() != 0;
  SetSeen(1);
  if (!markedBefore && GetSeenBefore() == 0 && !m_Battle.m_uAnnounced) {
    m_Battle.m_uAnnounced = 1;
    GetBattleShownSignal().emit(m_Battle.GetHandle());
  }
}

bool CAutoBattle::HasPlayer() const {
  const CHaendlerHandle player = GetPlayerHandle();
  // An unset player handle never matches, so no battle counts as the player's.
  return player.GetIndex() != NHandle::kNoIndex && (m_hAttacker == player || m_hDefender == player);
}

void CAutoBattle::UpdateVisibility() {
  // When a battle is neither seen nor the player's, any announcement is withdrawn once, and the
  // hidden signal fires only when there was one.
  if (!m_Marker.GetSeen() && !HasPlayer()) {
    if (m_uAnnounced) {
      m_uAnnounced = 0;
      GetBattleHiddenSignal().emit(GetHandle());
    }
    return;
  }
  // A battle involving the player goes through MarkVisible even when the chart has not seen it.
  if (!m_uAnnounced) m_Marker.MarkVisible();
}

// ---------------------------------------------------------------------------------------
// The step

bool CAutoBattle::Step() {
  // Returns true only while waiting for the player with synchronisation not running; every other
  // path returns false.
  UpdateVisibility();
  // Ticks count from the start of the battle and are not reset between states. For example, with a
  // wait of 5 and a 7-tick fight, AttackerVictory runs on the next tick and Plunder on the tick
  // after.
  ++m_uTicks;
  const uint16_t wait = GetBattleConstants().autoBattle.time;
  switch (m_uState) {
    case kWaitStart:
      // Holds the tick count at 0 while in this state.
      m_uTicks = 0;
      break;
    case kFighting:
      FightRound();
      break;
    case kAttackerWon:
      if (m_uTicks >= wait) AttackerVictory();
      break;
    case kPlunder:
      if (m_uTicks >= wait) Plunder();
      break;
    case kEvaluateVictory:
      Evaluate();
      break;
    case kWaitForPlayer:
      // Evaluate sets this state for a player defender without an active route. Once
      // synchronisation runs, the battle finishes.
      if (!GetSynchronisation().IsRunning()) return true;
      m_uState = kFinished;
      break;
    case kDefenderHeld:
      if (m_uTicks >= wait) DefenderHeld();
      break;
    case kEvaluateHeld:
      Evaluate();
      break;
    case kFinished:
      // The hidden signal is sent before removal so the interface drops a battle that was shown.
      if (m_uAnnounced) {
        m_uAnnounced = 0;
        GetBattleHiddenSignal().emit(GetHandle());
      }
      RemoveBattleIfFinished(GetHandle());
      return false;
    default:
      break;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Fighting

void CAutoBattle::SPairSide::Join(CSchiff& ship) {
  // boardingRating follows the ship with the most sailors. On a tie the earlier ship keeps it; for
  // example, crews of 30, 50 and 50 keep the second ship's rating.
  const float rating = ship.GetTypeRating();
  const float sailors = static_cast<float>(ship.GetSailors());
  if (ships.empty() || sailors > mostSailors) {
    mostSailors = sailors;
    boardingRating = rating;
  }
  // bestRating is the highest type rating on the side, which TakeVolley uses as the enemy's weight
  // in the flee chance.
  bestRating = ships.empty() ? rating : std::max(bestRating, rating);
  firepower += ship.GetFirepower();
  // Cannons are summed into 16 bits.
  cannons = static_cast<int16_t>(cannons + ship.GetCannons());
  ships.push_back(&ship);
}

void CAutoBattle::SPairSide::RecountSailors() {
  // Only the crew-based values are rebuilt. Firepower, cannons and bestRating keep their values
  // from the start of the round. The boarded ship is still in the list here, with no crew.
  mostSailors = 0.0f;
  boardingRating = 0.0f;
  bool first = true;
  for (const CSchiff* ship : ships) {
    const float sailors = static_cast<float>(ship->GetSailors());
    if (first || sailors > mostSailors) {
      mostSailors = sailors;
      boardingRating = ship->GetTypeRating();
      first = false;
    }
  }
}

void CAutoBattle::FightRound() {
  // Both sides are ranked by cannons and contain only battle ships.
  const std::vector<CSchiff*> sides[2] = {Ranked(m_ahConvoys[0], CConvoyShipIterator::kByCannons, true),
                                          Ranked(m_ahConvoys[1], CConvoyShipIterator::kByCannons, true)};
  std::vector<SPair> pairs;
  size_t next[2] = {0, 0};
  // Ships are paired one to one, up to kMaxPairs pairs.
  while (next[0] < sides[0].size() && next[1] < sides[1].size() && pairs.size() < kMaxPairs) {
    SPair& pair = pairs.emplace_back();
    for (int s = 0; s < 2; ++s) pair.side[s].Join(*sides[s][next[s]++]);
  }
  // The side with ships left spreads them over the pairs in turn.
  for (int s = 0; s < 2 && !pairs.empty(); ++s)
    for (size_t p = 0; next[s] < sides[s].size(); p = (p + 1) % pairs.size()) pairs[p].side[s].Join(*sides[s][next[s]++]);

  // A side that has nobody left to fight has lost the fight: with no pair the result is the
  // side that still has fighting ships.
  uint8_t result = pairs.empty() ? static_cast<uint8_t>((sides[0].empty() ? 0 : 1) | (sides[1].empty() ? 0 : 2)) : 0;
  // Within a pair, side 0's ships take their volleys first. The enemy's firepower and cannons stay
  // as they were at the start of the round even when ships leave.
  for (SPair& pair : pairs) {
    for (int s = 0; s < 2; ++s) {
      std::vector<CSchiff*>& ships = pair.side[s].ships;
      for (size_t i = 0; i < ships.size();) {
        if (TakeVolley(*ships[i], pair, s))
          ships.erase(ships.begin() + static_cast<std::ptrdiff_t>(i));
        else
          ++i;
      }
    }
    // Bit 1 means the attacker still has ships in some pair, and bit 2 means the defender does.
    if (!pair.side[0].ships.empty()) result |= 1;
    if (!pair.side[1].ships.empty()) result |= 2;
  }
  m_uRoundResult = result;
  // A result of 3 keeps fighting and 1 means the attacker won. A result of 0 or 2 means the
  // defender held, so if every ship of both sides left in the same round, the defender held.
  m_uState = result == 3 ? kFighting : result == 1 ? kAttackerWon : kDefenderHeld;
}

bool CAutoBattle::TakeVolley(CSchiff& ship, SPair& pair, int s) {
  const SAutoBattleConstants& k = GetBattleConstants().autoBattle;
  SPairSide& own = pair.side[s];
  SPairSide& enemy = pair.side[1 - s];
  // A sunk ship simply leaves the pair.
  if (ship.GetHull() <= 0) return true;
  const float rating = ship.GetTypeRating();
  // A ship flees when its side is outgunned and the draw succeeds. For example, with rating 2,
  // enemy best 6 and fleeProp 0.8, p = 0.8 × 2 / 8 = 0.2, so draws of 0 to 199 out of 1000 flee.
  if (k.fleeCond * own.firepower < enemy.firepower && Chance(k.fleeProp * rating / (rating + enemy.bestRating))) {
    ship.SetFleeing();
    return true;
  }
  const int32_t sailors = ship.GetSailors();
  // Boarding is tried only when the ship's crew, scaled by entCond, is below the enemy's largest
  // crew. Its chance is weighted by the rating of that enemy ship.
  if (static_cast<float>(sailors) * k.entCond < enemy.mostSailors &&
      Chance(k.entProp * rating / (rating + enemy.boardingRating))) {
    // The boarded ship loses its whole crew. The enemy ship with the most sailors loses a random 0
    // to fought−1 of its own.
    ship.RemoveCrew(sailors, 0);
    CSchiff* strongest = nullptr;
    for (CSchiff* other : enemy.ships)
      if (!strongest || other->GetSailors() > strongest->GetSailors()) strongest = other;
    // A boarded ship that had no crew costs the boarders nobody.
    const int32_t fought = strongest ? std::min<int32_t>(sailors, strongest->GetSailors()) : 0;
    // For example, 30 boarded sailors against a strongest crew of 50 give fought = 30, so the loss
    // is 0 to 29.
    if (fought > 0) strongest->RemoveCrew(static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(fought)), 0);
    own.RecountSailors();
    enemy.RecountSailors();
    ship.SetBesieged();
    return true;
  }
  const int32_t cannons = enemy.cannons;
  // Otherwise the enemy's total cannons hit one of three at random: crew, hull or sails.
  switch (NextRandom() % 3) {
    case 0: {
      // The crew loss is cannons × k.crew in 16.16, capped at the crew. For example, 20 cannons at
      // 0x4000 (0.25) kill 5 sailors.
      const int64_t d = int64_t{cannons} * k.crew;
      ship.RemoveCrew(d > (int64_t{ship.GetSailors()} << 16) ? ship.GetSailors() : static_cast<int32_t>(d >> 16), 0);
      break;
    }
    case 1:
      ship.SetHull(Damaged(ship.GetHull(), cannons, k.hull));
      break;
    default:
      ship.SetSails(Damaged(ship.GetSails(), cannons, k.sail));
      break;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// The outcome

void CAutoBattle::CountDefender(ECounter counter, const CSchiff& ship) {
  Count(counter);
  // Only a battle ship adds the escort counter paired with the main one.
  if (!ship.IsBattleShip()) return;
  switch (counter) {
    case kDefenderSunk: Count(kDefenderSunkEscort); break;
    case kCapturedOrFled: Count(kCapturedOrFledEscort); break;
    case kBoardedLeft: Count(kBoardedLeftEscort); break;
    case kPlundered: Count(kPlunderedEscort); break;
    case kFled: Count(kFledEscort); break;
    default: break;
  }
}

void CAutoBattle::AttackerVictory() {
  // Report 2 tracks the loser through the capture and the plunder.
  m_aReports[2].Begin(m_ahConvoys[1]);
  CKonvoi* winner = m_ahConvoys[0].Get();
  CKonvoi* loser = m_ahConvoys[1].Get();
  // With either convoy gone, plunder is skipped and the battle goes straight to the victory
  // evaluation.
  if (!winner || !loser) {
    m_uState = kEvaluateVictory;
    return;
  }
  // A navy beating ordinary pirates also takes ships that are still in the battle state, not only
  // boarded ones.
  const bool navyOverPirates = winner->GetType() == CONVOY_MILITARY && loser->GetType() == CONVOY_PIRATE;
  for (const CSchiffHandle h : ShipsOf(*loser)) {
    CSchiff& ship = *h.Get();
    if (ship.GetHull() <= 0) {
      CountDefender(kDefenderSunk, ship);
    } else if (ship.GetState() == SHIPSTATE_FLIEHEN) {
      CountDefender(kFled, ship);
    } else if (ship.GetState() == SHIPSTATE_BESIEGT || (ship.GetState() == SHIPSTATE_BATTLE && navyOverPirates)) {
      // Counted as the ship it was in the beaten convoy.
      const bool escort = ship.IsBattleShip();
      loser->MoveShipWithCargo(*winner, h);
      // The move can fail, so ownership is checked afterwards. A ship that could not be moved is
      // sunk instead.
      if (winner->HasShip(h)) {
        // Once a ship has left, the loser may hold more cannons than it can carry, and the excess
        // is removed.
        const int32_t excess = loser->GetArmsAmount(KANONEN) - loser->GetCannonCapacity();
        if (excess > 0) loser->RemoveArms(KANONEN, excess);
        Count(kCapturedOrFled);
        if (escort) Count(kCapturedOrFledEscort);
      } else {
        ship.SetHull(0);
        CountDefender(kDefenderSunk, ship);
      }
    }
  }
  // Captured ships now belong to the winner, so this second pass counts only what stayed with the
  // loser.
  for (const CSchiffHandle h : ShipsOf(*loser)) {
    const CSchiff& ship = *h.Get();
    if (ship.GetHull() <= 0)
      Count(kWithoutHull);
    else if (ship.GetState() == SHIPSTATE_BESIEGT)
      CountDefender(kBoardedLeft, ship);
    else if (ship.GetState() == SHIPSTATE_FLIEHEN)
      Count(kEscaped);
  }
  // Plunder follows once the tick count again reaches the wait.
  m_uState = kPlunder;
}

void CAutoBattle::Plunder() {
  m_aReports[2].Begin(m_ahConvoys[1]);
  // The state is set first so that an early return still leads to the evaluation.
  m_uState = kEvaluateVictory;
  CKonvoi* winner = m_ahConvoys[0].Get();
  CKonvoi* loser = m_ahConvoys[1].Get();
  if (!winner || !loser) return;
  const std::vector<CSchiff*> attackers = Ranked(m_ahConvoys[0], CConvoyShipIterator::kByAgility, true);
  const std::vector<CSchiff*> defenders = Ranked(m_ahConvoys[1], CConvoyShipIterator::kByAgility, false);
  // Only non-battle ships count as merchants, but the index t below runs over the whole
  // agility-ranked defender list.
  const auto merchants = static_cast<int32_t>(
      std::count_if(defenders.begin(), defenders.end(), [](const CSchiff* ship) { return !ship->IsBattleShip(); }));
  bool marked[CConvoyShips::kMaxShips] = {};
  if (!attackers.empty() && !defenders.empty() && merchants > 0) {
    // The strongest attackers take the merchants from the weakest listed one upward.
    int32_t t = merchants - 1;
    bool any = false;
    // Each attacker, walked from the end of its list, marks defender t when its rating is higher
    // and moves t down. For example, with 3 merchants and attacker ratings 5, 1 and 4 against
    // defender ratings 3 at index 1 and 2 at index 2, indices 2 and 1 are marked.
    for (auto it = attackers.rbegin(); it != attackers.rend(); ++it) {
      if ((*it)->GetTypeRating() > defenders[static_cast<size_t>(t)]->GetTypeRating()) {
        marked[t] = any = true;
        if (t == 0) break;
        --t;
      }
    }
    // If no attacker beats any defender, index t−1 is still marked. For example, with 3 merchants,
    // index 1 is marked.
    if (!any && t > 0) marked[t - 1] = true;
  }
  int32_t loot[CConvoyGoods::kShareCounts] = {};
  for (size_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    if (!marked[i]) {
      // An unmarked index past the end of the defender list ends the scan.
      if (i >= defenders.size()) break;
      continue;
    }
    CountDefender(kPlundered, *defenders[i]);
    // A plundered ship makes the round count as the attacker's win for morale, the missions and
    // the parent battle.
    m_uRoundResult = 1;
    int32_t share[CConvoyGoods::kShareCounts] = {};
    loser->GetShipShare(defenders[i]->GetHandle(), share, false);
    for (uint32_t k = 0; k < CConvoyGoods::kShareCounts; ++k) loot[k] += share[k];
  }
  // Arms sit in the share array from offset CARDWAREN.
  int32_t* arms = loot + CARDWAREN;
  // Cannons are limited to the winner's free cannon capacity.
  arms[KANONEN] = std::min<int32_t>(arms[KANONEN], winner->GetCannonCapacity() - winner->GetArmsAmount(KANONEN));
  for (uint8_t kind : {uint8_t{KANONEN}, uint8_t{0}, uint8_t{1}})
    if (arms[kind] > 0) loser->RemoveArms(kind, winner->AddArms(kind, arms[kind]));

  const int32_t type = loser->GetType();
  int64_t rank = 1;
  // A player loses rank/10 of the share, so 40 units at rank 3 lose 12. An AI trader loses a
  // quarter, and any other type loses all of it.
  if (type == CONVOY_PLAYER)
    if (const CHaendler* player = GetPlayerHandle().Get()) rank = player->GetRank();
  for (uint8_t g = 0; g < SIEDLER; ++g) {
    int64_t amount = loot[g];
    if (type == CONVOY_PLAYER)
      amount = amount * rank / 10;  // in 64 bits: a large hold at a high rank overflows 16.16
    else if (type == CONVOY_AI_TRADER)
      amount /= 4;
    if (amount <= 0) continue;
    // The amount is capped to fit 32 bits, and the winner receives only what was actually removed.
    const int32_t taken = loser->RemoveGoods(g, static_cast<int32_t>(std::min<int64_t>(amount, INT32_MAX)));
    if (taken > 0) winner->AddGoods(g, taken);
  }
}

void CAutoBattle::DefenderHeld() {
  // Counters are numbered from 1, so this clears kWithoutHull onward and keeps the start-of-battle
  // counts.
  std::fill(m_auCounters + kWithoutHull - 1, m_auCounters + kCounters, uint8_t{0});
  m_aReports[2].Begin(m_ahConvoys[0]);
  CKonvoi* attacker = m_ahConvoys[0].Get();
  CKonvoi* defender = m_ahConvoys[1].Get();
  const bool navy = defender && defender->GetType() == CONVOY_MILITARY;
  if (attacker)
    for (const CSchiffHandle h : ShipsOf(*attacker)) {
      CSchiff& ship = *h.Get();
      if (ship.GetHull() <= 0) {
        Count(kWithoutHull);
      } else if (ship.GetState() == SHIPSTATE_FLIEHEN) {
        Count(kEscaped);
      } else if (ship.GetState() == SHIPSTATE_BESIEGT) {
        // Boarded attacker ships are sunk when the defender is a navy; otherwise they count as
        // escaped.
        if (navy) {
          ship.SetHull(0);
          Count(kWithoutHull);
        } else {
          Count(kEscaped);
        }
      }
    }
  if (defender)
    for (const CSchiffHandle h : ShipsOf(*defender)) {
      const CSchiff& ship = *h.Get();
      if (ship.GetHull() <= 0)
        CountDefender(kDefenderSunk, ship);
      else if (ship.GetState() == SHIPSTATE_FLIEHEN || ship.GetState() == SHIPSTATE_BESIEGT)
        CountDefender(kCapturedOrFled, ship);
    }
  m_uState = kEvaluateHeld;
}

void CAutoBattle::Evaluate() {
  // The handles are copied because the members are cleared in the loop below and the copies are
  // still needed after it.
  const CConvoyHandle convoys[2] = {m_ahConvoys[0], m_ahConvoys[1]};
  const bool victory = m_uState == kEvaluateVictory;
  bool existed = false, doomed[2] = {false, false};
  int32_t types[2] = {CONVOY_NONE, CONVOY_NONE};
  uint8_t attackingNation = 0;
  // Who attacked, as the route's letter names him: pirates by their leader, else the nation.
  uint8_t attackerIsPirate = 0, attackerName = 0;
  if (const CKonvoi* attacker = convoys[0].Get()) {
    attackingNation = ChronicleNation(*attacker);
    attackerIsPirate = IsPirate(attacker->GetType()) ? 1 : 0;
    IShipIslands* islands = GetShipSeams().islands;
    const CIslandHandle island = attacker->GetOwnerIsland();
    // A pirate with a harboured island is named by its island's pirate name index, and any other
    // attacker by its nation.
    attackerName = attackerIsPirate && islands && islands->GetHarbour(island) ? islands->GetPirateNameIndex(island)
                                                                              : attacker->GetNation();
  }
  for (int s = 0; s < 2; ++s) {
    // After evaluation GetConvoy returns unset handles for both sides.
    m_ahConvoys[s] = CConvoyHandle();
    CKonvoi* c = convoys[s].Get();
    if (!c) continue;
    existed = true;
    types[s] = c->GetType();
    // A result of 1 raises the attacker's morale; any other result raises the defender's.
    if ((m_uRoundResult == 1) == (s == 0)) c->GetMorale().Increase();
    for (const CSchiffHandle h : ShipsOf(*c))
      if (h.Get()->GetHull() < 1) {
        c->RemoveShipShare(h);
        DeleteSchiff(h);
      }
    c->UpdateComposition();
    // Trade convoys refresh both the order town's and the destination town's expected transport
    // amounts.
    if (types[s] == CONVOY_AI_TRADER || types[s] == CONVOY_TRANSPORT) {
      if (const CConvoyTradeOrder* order = c->GetTradeOrder())
        if (CStadt* town = order->GetTown().Get()) town->UpdateTransAmounts();
      if (CStadt* town = c->GetTradeDestTown().Get()) town->UpdateTransAmounts();
    }
    if (c->GetShipCount() > 0) {
      if (m_hTown.Get()) {
        // Survivors go back to the parent battle's town when there is one, otherwise to sea, where
        // pirates lose their course.
        c->ReturnToTown(m_hTown);
      } else {
        c->ReturnToSea();
        if (IsPirate(types[s]))
          c->ClearCourse();
        else
          c->UpdateVelocity();
      }
      c->ChooseEscortShips();
      c->RedistributeArms();
      IShipCaptains* captains = GetShipSeams().captains;
      if (captains && captains->Exists(c->GetCaptainHandle())) captains->TrainInBattle(c->GetCaptainHandle());
    } else {
      // An empty convoy is deleted only at the end, after the mission, route and letter code has
      // used its handle.
      doomed[s] = true;
      if (types[s] == CONVOY_BUCCANEER) {
        const CKonvoi* other = convoys[1 - s].Get();
        // A beaten buccaneer defender is credited to the attacker's nation. A beaten buccaneer
        // attacker is credited to the other convoy's nation, or to 255 when that convoy is gone.
        const uint8_t winner = s == 1 ? attackingNation : other ? other->GetNation() : 255;
        GetLetterHandler().CreateAndGet(
            SBuccaneerDestroyedRecord{{NLetterType::kChronicleBuccaneerDestroyed}, convoys[s], winner});
      }
    }
  }
  for (int s = 0; s < 2; ++s) {
    m_aReports[s].End();
    // Each surviving convoy's morale drops by its hull loss percent out of 100.
    if (CKonvoi* c = convoys[s].Get()) c->GetMorale().DecreaseByLoss(m_aReports[s].GetHullLossPercent(), 100);
  }
  m_aReports[2].End();
  m_uState = kFinished;

  if (existed) {
    // The mission trigger gets the winner first. A result of 1 makes the attacker the winner;
    // otherwise the defender comes first.
    const bool first = m_uRoundResult == 1;
    if (IMissionLink* missions = GetMissionLink())
      missions->TriggerSeaBattleEnd(convoys[first ? 0 : 1], convoys[first ? 1 : 0], m_aReports[first ? 0 : 1],
                                    m_aReports[first ? 1 : 0], m_aReports[2]);
    CKonvoi* defender = convoys[1].Get();
    for (const CConvoyHandle side : convoys)
      if (CKonvoi* convoy = side.Get(); convoy && convoy->HasActiveAutoTradeRoute()) convoy->GetAutoTradeRoute()->NoteBattle();
    if (defender && defender->HasActiveAutoTradeRoute()) {
      IShipNews* news = GetShipSeams().news;
      // Only pirate or navy attackers produce a route message.
      const int32_t kind = IsPirate(types[0]) ? kMessageRoutePirates : types[0] == CONVOY_MILITARY ? kMessageRouteNavy : 0;
      if (news && kind) news->AddMessage(kind, static_cast<int32_t>(convoys[1].GetValue()), -1, -1);
    }
    if (defender && types[1] == CONVOY_PLAYER) {
      if (CHaendler* player = GetPlayerHandle().Get()) {
        // The player's account takes the counts of sunk and boarded-and-left ships.
        player->GetAccount().AddShipsSunk(GetCounter(kWithoutHull));
        player->GetAccount().AddShipsCaptured(GetCounter(kBoardedLeft));
      }
      // A route convoy reports the attack by letter; without an active route the player sees
      // his losses.
      if (defender->HasActiveAutoTradeRoute()) {
        const CConvoyBattleReport& losses = m_aReports[1];
        SAutoTradeAttackedRecord letter;
        letter.m_iType = NLetterType::kAutoTradeAttacked;
        letter.convoy = convoys[1];
        letter.report[0] = attackerIsPirate;
        letter.report[1] = attackerName;
        static_assert(sizeof(SAutoTradeAttackedRecord::report) == 2 + kCounters);
        // The letter carries the attacker flag, the attacker name and then every counter.
        std::copy(std::begin(m_auCounters), std::end(m_auCounters), letter.report + 2);
        // Loss figures are clamped to 16 bits, so a loss of 40000 goods reads as 32767.
        const auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
        letter.losses[0] = clamp16(losses.GoodsLostTotal());
        letter.losses[1] = clamp16(losses.GetCannons());
        letter.losses[2] = clamp16(losses.GetSailors());
        letter.lost = victory ? 1 : 0;
        letter.moneyLost = losses.LossValue();
        GetLetterHandler().CreateAndGet(letter);
      }
      if (!defender->HasActiveAutoTradeRoute()) {
        // Evaluate overrides kFinished here, and Step waits before finishing.
        m_uState = kWaitForPlayer;
        if (IWorldQuestions* questions = GetWorldServices().questions)
          questions->AddQuestion(kLossQuestion, GetHandle().GetValue(), 1, 0xFFFFFFFF);
      }
    }
    for (int s = 0; s < 2; ++s)
      if (doomed[s] && convoys[s].Get()) CConvoyCreate::DeleteKonvoi(convoys[s]);
  }
  // The parent receives the same round result that picked the winner above.
  if (CBaseElement* parent = m_hParent.Get()) parent->OnSubBattleResult(m_uRoundResult);
}

const SBattleResultBlock* CAutoBattle::GetResultBlock(int32_t side) const {
  // Any side other than 0 or 1 gives null.
  return side == 0 || side == 1 ? ResultBlockOf(m_aReports[side], m_aBlocks[side]) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Save and load

void CAutoBattle::Save(MemStream& stream) {
  // The marker's record with its seen bytes at 0: a loaded battle counts as unseen (Load clears
  // them), so a save loaded and saved again gives the same bytes.
  m_Marker.GetEventSource().MemoryWrite(stream);
  // After the event source come the raw position and the two zero seen bytes that Load reads
  // through the marker.
  stream.WriteI32(m_Marker.GetRawX());
  stream.WriteI32(m_Marker.GetRawY());
  stream.WriteU8(0);
  stream.WriteU8(0);
  // Load reads these handles back in exactly this order.
  for (uint32_t value : {m_hAttacker.GetValue(), m_hDefender.GetValue(), m_ahConvoys[0].GetValue(),
                         m_ahConvoys[1].GetValue(), m_hTown.GetValue(), m_hParent.GetValue()})
    stream.WriteU32(value);
  stream.WriteU32(m_uState);
  for (uint8_t counter : m_auCounters) stream.WriteU8(counter);
  stream.WriteU16(m_uTicks);
  stream.WriteU8(m_uRoundResult);
  // Reports are written in the order 2, 0, 1, matching Load.
  m_aReports[2].Save(stream);
  m_aReports[0].Save(stream);
  m_aReports[1].Save(stream);
}

void CAutoBattle::Load(MemStream& stream, uint32_t version) {
  // The marker is unlinked first so that the insert at the end does not link it twice.
  m_Marker.RemoveFromList();
  m_Marker.Load(stream, version);
  m_hAttacker.MemoryRead(stream);
  m_hDefender.MemoryRead(stream);
  m_ahConvoys[0].MemoryRead(stream);
  m_ahConvoys[1].MemoryRead(stream);
  m_hTown.MemoryRead(stream);
  m_hParent.MemoryRead(stream);
  m_uState = stream.ReadU32();
  // A state above kFinished aborts loading with this file's source and line code.
  if (m_uState > kFinished) throw CLoadExeption(kSource, kLineBadState);
  for (uint8_t& counter : m_auCounters) counter = stream.ReadU8();
  m_uTicks = stream.ReadU16();
  m_uRoundResult = stream.ReadU8();
  m_aReports[2].Load(stream, version);
  m_aReports[0].Load(stream, version);
  m_aReports[1].Load(stream, version);
  // The loaded battle is neither seen nor announced, so UpdateVisibility decides on the next step.
  m_Marker.ClearSeen();
  m_uAnnounced = 0;
  // Back on the chart where it was saved, for the player to see.
  if (m_uState < kFinished) m_Marker.InsertIntoList(&GetMapListAnchor());
}
