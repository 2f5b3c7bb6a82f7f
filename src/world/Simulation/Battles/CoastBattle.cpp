/*
 * Runs a convoy's attack on a town as a state machine and reckons the losses of computer attacks.
 * Init picks the first state from the convoy type, and each Step does the current state's work.
 * The player is asked for a side, and a defender is met in a choice battle with this element as
 * parent, which waits in kAtSea until OnSubBattleResult moves it on. The attack hands the player
 * to the harbour or land battle, while computer convoys are settled at once by the loss reckonings
 * and, on success, PlunderTown. Release frees the convoy.
 */
#include "Simulation/Battles/CoastBattle.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Simulation/Battles/BattleHooks.h"
#include "Simulation/Battles/ChooseBattle.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Konvoi.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

using namespace NGoods;

namespace {

// A count taken from `most`: what the reckoning gives, kept within 0 .. most (an infinite or
// undefined share takes nothing or all, never an undefined cast).
int32_t Within(double value, int32_t most) {
  // Within(2.7, 5) gives 2, Within(+inf, 5) gives 5 and Within(NaN, 5) gives 0; the cast is
  // reached only for a value inside the range.
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= most) return most;
  return static_cast<int32_t>(value);
}

// Without the ship town service a town counts as having no cannon towers, which SeaAttack then
// reads as a won attack.
uint8_t CannonTowers(CStadtHandle town) {
  IShipTowns* towns = GetShipSeams().towns;
  return towns ? towns->GetCannonTowers(town) : 0;
}

// Messages are dropped when there is no news service.
void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) {
  if (IShipNews* news = GetShipSeams().news) news->AddMessage(kind, a, b, c);
}

}  // namespace

SSeaAttackLosses SeaAttackLosses(int32_t towers, int32_t cannons, int32_t condition, uint32_t r, int32_t ships) {
  // Worked: 4 towers, 40 cannons, condition 100, r 50: 80 / (40 × 200 × 0.005) = 2, plus 0.1 −
  // 0.1, so x = 2 and q = 4. That costs 4 / 4 = 1 tower, n × 4 ships kept to n, and hull share
  // 0.75. No cannons against towers gives q = +inf (no tower lost, all ships); no cannons and no
  // towers gives NaN, so nothing is lost.
  const double x = 20.0 * towers / (cannons * (condition + 100) * 0.005) + (0.1 - r * 0.002);
  double q = x * x;
  SSeaAttackLosses losses;
  losses.towers = Within(towers / q, towers);
  losses.ships = Within(ships * q, ships);
  losses.hullShare = std::isnan(q) ? 0.0 : std::min(q, 0.75);
  return losses;
}

SLandAttackLosses LandAttackLosses(int32_t soldiers, int32_t sailors, int32_t r) {
  // Worked: 50 soldiers, 99 sailors, r 0: x = 0.5, q = 0.25, a = 200 kept to 50, b = 24.75 cut to
  // 24. The town loses 25 soldiers and the convoy 12 sailors, and the convoy wins as 99 − 24 = 75
  // exceeds 50 − 50 = 0. r shifts x by at most 0.05 either way. The win compares the full a and b,
  // though only half of each is taken.
  const double x = static_cast<double>(soldiers) / (sailors + 1) + r * 1.52587890625e-06;
  const double q = x * x;
  SLandAttackLosses losses;
  const int32_t a = Within(soldiers / q, soldiers);
  const int32_t b = Within(sailors * q, sailors);
  losses.defenders = a / 2;
  losses.attackers = b / 2;
  losses.won = sailors - b > soldiers - a;
  return losses;
}

// ---------------------------------------------------------------------------------------
// Set-up

void NewCoastBattle(CConvoyHandle handle) {
  const CKonvoi* convoy = handle.Get();
  // Only a convoy whose target mask holds kAttackTown, at an existing town, starts the battle; a
  // player's convoy never attacks a town in the kFounded state.
  if (!convoy || !(convoy->GetTargetMask() & CKonvoiMapBase::kAttackTown)) return;
  const CStadt* town = convoy->GetTownHandle().Get();
  if (!town || (convoy->GetType() == CONVOY_PLAYER && town->HasState(NTownState::kFounded))) return;
  auto* battle = new (std::nothrow) CCoastBattle();
  if (!battle) throw CException(0, "NewCoastBattle: CCoastBattle can not be created");
  AddBattle(battle);
  battle->Init(handle);
}

void CCoastBattle::Init(CConvoyHandle handle) {
  CKonvoi& convoy = *handle.Get();
  m_hConvoy = handle;
  m_hAttacker = convoy.GetOwner();
  m_hTown = convoy.GetTownHandle();
  convoy.EnterBattle(GetHandle());
  // The first state depends on the convoy type; any other type is let go at once with its
  // kAttackTown bit dropped.
  switch (convoy.GetType()) {
    case CONVOY_PLAYER:
      m_uState = kAsk;
      GetSynchronisation().SetBattleFastMode(true);
      break;
    case CONVOY_PIRATE:
      m_uSeaSide = 1;
      m_uState = kDefence;
      SetLastTownRaidTime();
      break;
    case CONVOY_MILITARY:
    case CONVOY_BUCCANEER: {
      const CStadt* town = m_hTown.Get();
      if (!town) {
        m_uState = kRelease;
        break;
      }
      // Land when the crew exceeds five times the garrison (300 crew against 50 soldiers: 300 >
      // 250); otherwise sea only when cannons exceed twenty per cannon tower, else land.
      if (convoy.GetCrew() > 5 * town->GetSoldiers())
        m_uSeaSide = 0;
      else
        m_uSeaSide = convoy.GetArmsAmount(KANONEN) > 20 * CannonTowers(m_hTown) ? 1 : 0;
      m_uState = kDefence;
      break;
    }
    default:
      m_hConvoy = CConvoyHandle();
      m_hAttacker = CHaendlerHandle();
      m_hTown = CStadtHandle();
      convoy.SetTargetMask(static_cast<uint16_t>(convoy.GetTargetMask() & ~CKonvoiMapBase::kAttackTown));
      convoy.ReturnToSea();
      m_uState = kFinished;
      break;
  }
}

// ---------------------------------------------------------------------------------------
// The step

bool CCoastBattle::Step() {
  switch (m_uState) {
    // An element still in kNew never had Init, so it just finishes.
    case kNew: m_uState = kFinished; return true;
    case kAsk:
      if (!m_hConvoy.Get()) {
        m_uState = kRelease;
      } else if (m_iQuestion == -1) {
        const CKonvoi* convoy = m_hConvoy.Get();
        // The land side is offered (1) only with crew aboard and some of arms 0 and 1.
        const bool byLand = convoy->GetCrew() > 0 && convoy->GetArmsAmount(0) + convoy->GetArmsAmount(1) > 0;
        if (IWorldQuestions* questions = GetWorldServices().questions)
          m_iQuestion = questions->AddQuestion(kQuestion, GetHandle().GetValue(), byLand ? 1 : 0, 0xFFFFFFFF);
        else
          m_uState = kRelease;  // nobody to choose the side: the attack is not made
      }
      return true;
    case kDefence: FindDefender(); return true;
    // Waiting for the choice battle: only OnSubBattleResult leaves this state.
    case kAtSea: return false;
    case kAttack: Attack(); return true;
    // A computer attack is reckoned in one step; Release follows on the next.
    case kSeaAttack:
      SeaAttack();
      m_uState = kRelease;
      return false;
    case kLandAttack:
      LandAttack();
      m_uState = kRelease;
      return false;
    case kRelease: Release(); return false;
    default: RemoveBattleIfFinished(GetHandle()); return false;
  }
}

void CCoastBattle::OnAnswer(int32_t answer) {
  const CKonvoi* convoy = m_hConvoy.Get();
  m_iQuestion = -1;
  // Any answer clears the pending question. The attack is dropped when the convoy or town is gone
  // or the convoy has left this battle meanwhile; the answer counts only in kAsk.
  if (!convoy || !m_hTown.Get() || !(convoy->GetBattle() == GetHandle())) {
    m_uState = kRelease;
    return;
  }
  if (m_uState != kAsk) return;
  if (answer == kAnswerLand || answer == kAnswerSea) {
    m_uSeaSide = answer == kAnswerSea ? 1 : 0;
    m_uState = kDefence;
  } else {
    m_uState = kRelease;
  }
}

void CCoastBattle::OnSubBattleResult(int32_t result) {
  if (m_uState != kAtSea) return;
  // Any result but kAttackerWon, including the choice battle's called-off result 3, ends the
  // attack.
  m_uState = result == kAttackerWon ? kAttack : kRelease;
}

void CCoastBattle::FindDefender() {
  CStadt* town = m_hTown.Get();
  CKonvoi* attacker = m_hConvoy.Get();
  if (!town || !attacker) {
    m_uState = kRelease;
    return;
  }
  CConvoyHandle defender;
  if (CKonvoi* guard = town->GetGuard().Get()) {
    // The guard defends when it is in no battle and belongs to another trader. When neither has an
    // owner their handles would compare equal, so that case counts as another owner too.
    const bool ownerless = guard->GetOwner().GetIndex() == NHandle::kNoIndex &&
                           attacker->GetOwner().GetIndex() == NHandle::kNoIndex;
    const bool otherOwner = ownerless || !(guard->GetOwner() == attacker->GetOwner());
    if (otherOwner && guard->GetBattle().GetIndex() == NHandle::kNoIndex) {
      guard->PickBattleShips();
      defender = guard->GetHandle();
    }
  }
  // Otherwise the first military or buccaneer convoy lying in the town under the town's nation
  // defends.
  if (defender.GetIndex() == NHandle::kNoIndex)
    for (const CConvoyHandle h : town->GetConvoys()) {
      CKonvoi* c = h.Get();
      if (!c || (c->GetType() != CONVOY_MILITARY && c->GetType() != CONVOY_BUCCANEER) || c->GetState() != SHIPSTATE_TOWN ||
          c->GetNationByte() != town->GetNation())
        continue;
      c->ChooseEscortShips();
      defender = h;
      break;
    }
  // No defender: the attack goes ahead without a sea fight.
  if (defender.GetIndex() == NHandle::kNoIndex) {
    m_uState = kAttack;
    return;
  }
  // The attacker is sent out of this battle to sea before the choice battle enters it. m_hConvoy
  // is kept only when the convoy was still in this battle; otherwise Attack later finds it unset
  // and releases.
  const CConvoyHandle own = m_hConvoy;
  m_hConvoy = CConvoyHandle();
  if (attacker->GetBattle() == GetHandle()) {
    attacker->ReturnToSea();
    m_hConvoy = own;
  }
  // kAtSea is set before the choice battle is made, so OnSubBattleResult, which acts only in that
  // state, accepts a result reported to this parent.
  m_uState = kAtSea;
  NewChooseBattle(own, defender, GetHandle());
}

void CCoastBattle::Attack() {
  CKonvoi* convoy = m_hConvoy.Get();
  // Gone meanwhile (or left unset at the defence): the attack ends.
  if (!convoy) {
    m_uState = kRelease;
    return;
  }
  // After the sea fight the convoy may be in no battle at all; it is taken back into this one.
  if (convoy->GetBattle().GetIndex() == NHandle::kNoIndex) convoy->EnterBattle(GetHandle());
  if (convoy->GetType() != CONVOY_PLAYER) {
    m_uState = m_uSeaSide ? kSeaAttack : kLandAttack;
    return;
  }
  // The player's attack is handed on: this element drops convoy and town and finishes. The harbour
  // battle through its hook (sea side), the land battle (crew aboard) or a return to sea takes
  // over.
  const CConvoyHandle handle = m_hConvoy;
  const CStadtHandle town = m_hTown;
  m_hConvoy = CConvoyHandle();
  if (m_uSeaSide) {
    convoy->ReturnToTown(town);
    m_hTown = CStadtHandle();
    if (const auto& harbour = GetBattleHooks().newHarbourBattle) harbour(handle);
  } else if (convoy->GetCrew() > 0) {
    convoy->ReturnToTown(town);
    if (convoy->GetState() == SHIPSTATE_TOWN) convoy->SendOutsideTown();
    AddMessage(kMessageLanded, static_cast<int32_t>(town.GetValue()), -1, -1);
    m_hTown = CStadtHandle();
    NewLandBattle(handle);
  } else {
    convoy->ReturnToSea();
    m_hTown = CStadtHandle();
  }
  m_hAttacker = CHaendlerHandle();
  m_uState = kFinished;
}

// ---------------------------------------------------------------------------------------
// The computers' attacks

void CCoastBattle::SeaAttack() {
  CKonvoi* convoy = m_hConvoy.Get();
  CStadt* town = m_hTown.Get();
  if (!convoy || !town) return;
  // r in 0..100 lowers x by up to 0.2.
  const uint32_t r = GetWelt().GetRandom().Next() % 101;
  const int32_t towers = CannonTowers(m_hTown);
  const SSeaAttackLosses losses = SeaAttackLosses(towers, convoy->GetArmsAmount(KANONEN), convoy->GetCondition(), r,
                                                  convoy->GetShipCount());
  for (int32_t i = 0; i < losses.towers; ++i) town->DestroyRandomTower();

  int32_t crewLost = 0, cannonsLost = 0;
  // Sinks up to losses.ships ships but always leaves the last one; the sunk ships' sailors and
  // cannons are taken off the convoy after the loop.
  for (int32_t n = 0; n < losses.ships && convoy->GetShipCount() > 1; ++n) {
    CSchiff* ship = convoy->GetShip(0);
    // The first occupied slot is used, starting with slot 0.
    for (uint32_t i = 0; !ship && i < CConvoyShips::kMaxShips; ++i) ship = convoy->GetShip(i);
    if (!ship) break;
    const CSchiffHandle h = ship->GetHandle();
    ship->SetHull(0);
    crewLost += ship->GetSailors();
    cannonsLost += ship->GetCannons();
    if (convoy->RemoveShip(h)) DeleteSchiff(h);
  }
  // Each remaining ship loses that share of its own hull: 1000 at share 0.25 becomes 750.
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (CSchiff* ship = convoy->GetShip(i))
      ship->SetHull(ship->GetHull() - static_cast<int32_t>(ship->GetHull() * losses.hullShare));
  convoy->RemoveSailors(crewLost);
  convoy->RemoveArms(KANONEN, cannonsLost);
  convoy->UpdateComposition();

  // Won only when the town has no cannon tower left.
  const bool won = CannonTowers(m_hTown) == 0;
  town->EndTownBattle(true, won, false);
  if (won) PlunderTown(*convoy, *town);
  if (convoy->GetType() == CONVOY_BUCCANEER) {
    GetLetterHandler().CreateAndGet(SBuccaneerAttackTownRecord{
        {NLetterType::kChronicleBuccaneerAttackTown}, m_hTown, m_hConvoy, 1, 0, static_cast<uint8_t>(won ? 1 : 0), 0});
    if (won) town->SetLastSabotage(8);
    SCaptainNames names;
    const INameCaptains* captains = GetNameSeams().captains;
    // 255 is passed when the captain's name cannot be found.
    const int32_t index = captains && captains->GetCaptain(convoy->GetCaptainHandle(), names) ? names.surname : 255;
    AddMessage(won ? kMessageBuccaneerWon : kMessageBuccaneerFailed, static_cast<int32_t>(m_hTown.GetValue()), index, -1);
  } else {
    GetLetterHandler().CreateAndGet(STownAttackRecord{
        {NLetterType::kChroniclePirateAttackTown}, m_hConvoy, m_hTown, static_cast<uint8_t>(won ? 1 : 0), 0});
  }
}

void CCoastBattle::LandAttack() {
  CKonvoi* convoy = m_hConvoy.Get();
  CStadt* town = m_hTown.Get();
  if (!convoy || !town) return;
  // r spans −32768 to 32767.
  const int32_t r = static_cast<int32_t>(GetWelt().GetRandom().Next() & 0xFFFF) - 32768;
  const SLandAttackLosses losses = LandAttackLosses(town->GetSoldiers(), convoy->GetCrew(), r);
  town->LoseSoldiersAndRebalance(static_cast<uint32_t>(losses.defenders));
  convoy->RemoveSailors(losses.attackers);
  town->EndTownBattle(false, losses.won, false);
  if (losses.won) PlunderTown(*convoy, *town);
  if (convoy->GetType() == CONVOY_BUCCANEER)
    GetLetterHandler().CreateAndGet(SBuccaneerAttackTownRecord{{NLetterType::kChronicleBuccaneerAttackTown}, m_hTown,
                                                               m_hConvoy, 1, 1, static_cast<uint8_t>(losses.won ? 1 : 0), 0});
}

void CCoastBattle::PlunderTown(CKonvoi& convoy, CStadt& town) {
  town.GetCounters().TakeTreasure();
  // The convoy's free room, never below 0.
  int32_t room = std::max<int32_t>(int32_t{convoy.GetCargoCapacity()} - convoy.GetLoad(), 0);
  uint8_t goods[4] = {8, 9, 10, 11};
  // Buccaneers take goods 16 to 18 plus whichever of goods 8 to 11 has the lowest supply index
  // (the first on a tie); other convoys take goods 8 to 11.
  if (convoy.GetType() == CONVOY_BUCCANEER) {
    uint8_t lowest = 8;
    for (uint8_t g = 9; g <= 11; ++g)
      if (town.GetSupplyIndex(g) < town.GetSupplyIndex(lowest)) lowest = g;
    goods[0] = 16, goods[1] = 17, goods[2] = 18, goods[3] = lowest;
  }
  int32_t total = 0;
  for (uint8_t g : goods) total += std::max<int32_t>(town.GetGoods().GetUnits(g), 0);
  // Too little room: each good gets its share of it. Units 100, 50, 0, 50 with room 100 and total
  // 200 give 50, 25, 0, 25. The 64-bit product keeps units × room from overflowing.
  if (total > room) {
    for (uint8_t g : goods) {
      const int32_t units = std::max<int32_t>(town.GetGoods().GetUnits(g), 0);
      const int32_t take = static_cast<int32_t>(int64_t{units} * room / total);
      if (take <= 0) continue;
      convoy.AddGoods(g, take);
      // Twice as much is lost to the town as goes aboard.
      town.AlterGoods(g, -std::min(2 * take, units));
    }
    return;
  }
  // Everything fits: each good is taken whole in turn.
  for (uint8_t g : goods) {
    const int32_t units = std::max<int32_t>(town.GetGoods().GetUnits(g), 0);
    const int32_t take = std::min(units, room);
    if (take > 0) {
      convoy.AddGoods(g, take);
      town.AlterGoods(g, -take);
    }
    room -= take;
    if (take < units) break;
  }
}

void CCoastBattle::Release() {
  // The convoy goes to sea only while it is still in this battle, so one already handed to another
  // battle stays there.
  m_uState = kFinished;
  const CConvoyHandle handle = m_hConvoy;
  m_hAttacker = CHaendlerHandle();
  m_hTown = CStadtHandle();
  m_hConvoy = CConvoyHandle();
  if (CKonvoi* convoy = handle.Get(); convoy && convoy->GetBattle() == GetHandle()) convoy->ReturnToSea();
}

// ---------------------------------------------------------------------------------------
// Save and load

void CCoastBattle::Save(MemStream& stream) {
  stream.WriteU32(m_hAttacker.GetValue());
  stream.WriteU32(m_hConvoy.GetValue());
  stream.WriteU32(m_hTown.GetValue());
  // The question id is written though Load drops it.
  stream.WriteI32(m_iQuestion);
  stream.WriteU32(m_uState);
  stream.WriteU8(m_uSeaSide);
}

void CCoastBattle::Load(MemStream& stream, uint32_t) {
  m_hAttacker.MemoryRead(stream);
  m_hConvoy.MemoryRead(stream);
  m_hTown.MemoryRead(stream);
  stream.ReadI32();
  // The question store keeps nothing over a load: the question is asked again.
  m_iQuestion = -1;
  m_uState = stream.ReadU32();
  // Past the last state the element would never finish, and would hold its town for good.
  if (m_uState > kFinished) throw CLoadExeption(kSource, kLineBadState);
  m_uSeaSide = stream.ReadU8();
  // Only 0 or 1 is accepted for the side flag.
  if (m_uSeaSide > 1) throw CLoadExeption(kSource, kLineBadFlag);
}
