/*
 * Runs a convoy's attack on a town's harbour or a pirates' island through CTowerBattle. IsIsland
 * picks the state numbers, questions and load error lines. SetUp takes the cannon towers from the
 * house list as tower slots, places them with the convoy's ships in the embedded sea battle, and
 * starts in kShow. Step drives the state machine: show, ready, fight, evaluate, an optional duel
 * through StartDuel, then the town states (decide, raid or annex, screen, final) or the island
 * states (booty, final). Questions posted by Ask move on through OnAnswer. m_iQuestion holds the
 * open question, or the duel's handle during kDuel.
 */
#include "Simulation/Battles/HarbourBattle.h"

#include <algorithm>
#include <new>

#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownNames.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace {

// Passed as a question's second value wherever no number goes there.
constexpr uint32_t kNoAnswer = 0xFFFFFFFF;
// The sea battle's y over the town map's: 34 / 21.
constexpr float kTilt = 1.6190476f;
// The town map's height: the arena's y runs up it from its bottom edge.
constexpr float kTownMapHeight = 2373.0f;
// The trader flag of one who destroyed a pirates' island.
constexpr uint32_t kFlagIslandDestroyed = 0x20;

bool IsPlayerTrader(CHaendlerHandle trader) {
  const CHaendlerHandle player = GetPlayerHandle();
  return player.GetIndex() != NHandle::kNoIndex && trader == player;
}

// Null unless the player exists and is present, so booty is booked only for a present player.
CHaendler* PresentPlayer() {
  CHaendler* player = GetPlayerHandle().Get();
  return player && player->IsPresent() ? player : nullptr;
}

uint32_t SyncRandom() { return GetSynchronisation().GetRandom().Next(); }

}  // namespace

CTowerBattle::CTowerBattle(EBattleType type) : m_Sea(this), m_eType(type) {}

// ---------------------------------------------------------------------------------------
// Set-up

void NewHarbourBattle(CConvoyHandle handle) {
  // No battle starts when the convoy is gone, already in a battle, has no ships or is not at a
  // town. The battle is registered before SetUp because SetUp uses its handle.
  const CKonvoi* convoy = handle.Get();
  if (!convoy || convoy->GetBattle().GetIndex() != NHandle::kNoIndex || convoy->GetShipCount() == 0 || !convoy->GetTown())
    return;
  auto* battle = new (std::nothrow) CHarbourBattle();
  if (!battle) throw CException(0, "NewHarbourBattle: CHarbourBattle can not be created");
  AddBattle(battle);
  battle->SetUp(handle);
}

// m_hIsland is set before SetUp, which reads it. Unlike a harbour battle, a convoy without ships
// is not refused here.
bool NewIslandBattle(CConvoyHandle handle, CIslandHandle island) {
  const CKonvoi* convoy = handle.Get();
  if (!island.Get() || !convoy || convoy->GetBattle().GetIndex() != NHandle::kNoIndex) return false;
  auto* battle = new (std::nothrow) CIslandBattle();
  if (!battle) throw CException(0, "NewIslandBattle: CIslandBattle can not be created");
  battle->m_hIsland = island;
  AddBattle(battle);
  battle->SetUp(handle);
  return true;
}

// The caller must pass a convoy that resolves; SetUp dereferences it without a check.
void CTowerBattle::SetUp(CConvoyHandle handle) {
  CKonvoi* convoy = handle.Get();
  m_hConvoy = handle;
  m_hAttacker = convoy->GetOwner();
  m_uTowerCount = 0;
  const CHouseList* houses = nullptr;
  uint32_t owner = 0;
  uint8_t direction = 0;
  if (IsIsland()) {
    CPiratesIsland* island = m_hIsland.Get();
    // The island's towers take their sites' cells with its ground plan, which a hideout that was
    // never shown lacks: without it they would stand at no cell, far outside the arena.
    island->AccessBauplatz();
    houses = &island->GetHouses();
    // The owner is stored as a raw handle value; TowerStands later tries it as a town first, then
    // as an island.
    owner = m_hIsland.GetValue();
    direction = island->GetHarbourDirection();
  } else {
    m_hTown = convoy->GetTownHandle();
    CStadt* town = m_hTown.Get();
    houses = &town->GetHouseList();
    owner = m_hTown.GetValue();
    // Only the low three bits of the town's harbour direction are used.
    direction = static_cast<uint8_t>(NTownNames::GetHarbourDirection(town->GetTownNumber()) & 7);
    town->SetHarbourBattle();
  }
  houses->ForEach([&](const CHouse& house) {
    // Only cannon towers are taken, and at most kMaxSlots of them; any further tower is ignored.
    if (house.GetType() != NBuildings::kCannonTower || m_uTowerCount == kMaxSlots) return;
    STowerSlot& slot = m_aTowers[m_uTowerCount++];
    slot = STowerSlot();
    slot.building = house.GetHandle();
    slot.owner = owner;
    // The tower stands at its cell of the town view, whose column is the house map's row.
    slot.tower.column = house.GetRow();
    slot.tower.row = house.GetColumn();
  });

  // The convoy chooses and arms its battle ships and joins this battle before its ships are taken
  // into slots.
  convoy->PickBattleShips();
  convoy->ChooseEscortShips();
  convoy->RedistributeArms();
  convoy->EnterBattle(GetHandle());
  bool armed = false;
  m_uShipCount = TakeShipSlots(m_hConvoy, 0, true, m_aShips, 0, kMaxSlots, armed);
  for (uint8_t i = 0; i < m_uShipCount; ++i) {
    SBattleShipSlot& slot = m_aShips[i];
    // Each ship gets its sea battle index. kPlaced is set for computer ships and cleared for the
    // player's, whatever it was before.
    slot.index = m_Sea.AddShip(slot.ship, false);
    slot.flags = static_cast<uint8_t>((slot.flags & ~SBattleShipSlot::kPlaced) |
                                      ((slot.flags & SBattleShipSlot::kPlayers) ? 0 : SBattleShipSlot::kPlaced));
  }
  // The arena is built after the ships are added and before the towers are.
  m_Sea.SetupArena(true, direction, CSeaBattle::kNoSlot);
  for (uint8_t i = 0; i < m_uTowerCount; ++i) m_Sea.AddTower(m_aTowers[i].tower);

  m_uState = kShow;
  // -1 means that no question is open.
  m_iQuestion = -1;
  m_uAnnexed = 0;
  if (IsIsland()) {
    // An island always offers a duel; a town draws its duel flag from the synchronised random
    // number.
    m_uDuelFlag = 1;
    if (IMissionLink* missions = GetMissionLink()) missions->TriggerIslandBattleStart(GetHandle());
  } else {
    m_uDuelFlag = CHarbourBattle::DuelFlagOf(SyncRandom());
  }
}

// ---------------------------------------------------------------------------------------
// The step

void CTowerBattle::Ask(int32_t type, uint32_t first, uint32_t second) {
  IWorldQuestions* questions = GetWorldServices().questions;
  // m_iQuestion keeps the question's id so that the steps wait until OnAnswer clears it.
  m_iQuestion = questions ? questions->AddQuestion(type, GetHandle().GetValue(), first, second) : -1;
  // Nobody to ask: the first answer is taken, so that nothing is booked twice.
  if (!questions) OnAnswer(0);
}

bool CTowerBattle::Step() {
  // Removal happens only from the finished state onward; every other state returns true.
  if (m_uState >= FinishedState()) {
    RemoveBattleIfFinished(GetHandle());
    return false;
  }
  switch (m_uState) {
    case kNew: m_uState = FinishedState(); break;
    case kShow:
      ShowScene();
      m_uViewShown = 1;
      // The game is paused when the scene opens; kReady waits until synchronisation runs again.
      GetSynchronisation().Pause();
      m_Sea.UpdateShipPositions();
      m_uState = kReady;
      break;
    case kReady:
      // After a load m_uEntered is 0, so the scene is shown again here.
      if (!m_uEntered) ShowScene();
      GetSynchronisation().SetBattleFastMode(true);
      m_Sea.PrepareShips();
      if (!GetSynchronisation().IsRunning())
        m_Sea.UpdateShipPositions();
      else if (PlayerReadyToFight(m_Sea))
        m_uState = kFighting;
      MoveMarkers();
      break;
    case kFighting:
      if (!m_uEntered && m_uViewShown) ShowScene();
      GetSynchronisation().SetBattleFastMode(true);
      // The sea battle's Step returns true once the fight is over.
      if (m_Sea.Step()) m_uState = kEvaluate;
      MoveMarkers();
      break;
    case kEvaluate: Evaluate(); break;
    case kDuelCheck: StepDuelCheck(); break;
    case kDuel: {
      // During kDuel the question field carries the duel's handle value, stored by StepDuelCheck.
      const CBattleHandle duel{static_cast<uint32_t>(m_iQuestion)};
      // A duel element that disappears while the state is still kDuel counts as a lost duel.
      if (m_iQuestion == -1 || !duel.Get()) {
        m_iQuestion = -1;
        m_uState = IsIsland() ? CIslandBattle::kDuelLost : CHarbourBattle::kDuelLost;
      }
      break;
    }
    default:
      if (StepLoss()) break;
      if (IsIsland())
        StepIsland();
      else
        StepTown();
      break;
  }
  return true;
}

// Handles only the two loss states and returns true in them, so the town and island steps are
// skipped. OnAnswer later moves them to the final loss state.
bool CTowerBattle::StepLoss() {
  const bool island = IsIsland();
  const uint32_t duelLost = island ? CIslandBattle::kDuelLost : CHarbourBattle::kDuelLost;
  const uint32_t lost = island ? CIslandBattle::kLost : CHarbourBattle::kLost;
  if (m_uState != duelLost && m_uState != lost) return false;
  // A lost duel is told while the duel flag stands, else the failed attack.
  if ((m_uState == duelLost) != (m_uDuelFlag != 0))
    m_uState = m_uDuelFlag ? duelLost : lost;
  else if (m_iQuestion == -1)
    Ask(m_uDuelFlag ? (island ? CIslandBattle::kQuestionFencingLost : CHarbourBattle::kQuestionFencingLost)
                    : (island ? CIslandBattle::kQuestionFailed : CHarbourBattle::kQuestionFailed),
        0, kNoAnswer);
  return true;
}

void CTowerBattle::ShowScene() {
  // Set even without a view, so kReady does not try again on every step.
  m_uEntered = 1;
  ILandBattleView* view = GetLandBattleView();
  if (!view) return;
  // An island's scene has no town: the town view binds to the island of the battle.
  view->EnterHarbourBattle(m_hTown, GetHandle());
  view->ClearHarbourMarkers();
  // One marker for each occupied slot, up to the first empty one.
  for (uint8_t i = 0; i < CSeaBattle::kSlots && m_Sea.GetShip(i); ++i) view->AddHarbourMarker(i);
  MoveMarkers();
}

// For example, a ship at y 1619.05 is drawn at 2373 − 1619.05 / 1.619 = 1373 on the town map.
// Player ships use marker 1, all others marker 3.
void CTowerBattle::MoveMarkers() {
  ILandBattleView* view = GetLandBattleView();
  if (!view) return;
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* ship = m_Sea.GetShip(i);
    if (!ship) break;
    // The marker stands on the town map where the ship is drawn.
    view->SetHarbourMarker(i, static_cast<int32_t>(ship->GetX()),
                           static_cast<int32_t>(kTownMapHeight - ship->GetY() / kTilt), ship->IsPlayers() ? 1 : 3);
  }
}

// A tower whose slot is empty counts as not standing but is left alone. A tower no longer in the
// tower state has its house torn down from the town, or otherwise removed from the island.
bool CTowerBattle::TowerStands(const STowerSlot& slot) {
  const CShipLocal* tower = m_Sea.GetShip(slot.tower.slot);
  if (!tower) return false;
  if (tower->GetState() == SEASHIP_TOWER) return true;
  if (CStadt* town = CStadtHandle(slot.owner).Get())
    town->TearDownHouse(slot.building);
  else if (CPiratesIsland* island = CIslandHandle(slot.owner).Get())
    island->RemoveHouse(slot.building);
  return false;
}

// The battle is won only when at least one convoy ship in battle is in the battle state with hull
// above 0 and no tower stands.
void CTowerBattle::Evaluate() {
  m_Sea.MarkFleeingShips();
  bool standing = false, fallen = false;
  for (uint8_t i = 0; i < m_uTowerCount; ++i) {
    if (!m_Sea.GetShip(m_aTowers[i].tower.slot)) continue;
    const bool stands = TowerStands(m_aTowers[i]);
    standing = standing || stands;
    fallen = fallen || !stands;
  }
  bool afloat = false;
  int32_t lost = 0, total = 0;
  for (uint8_t i = 0; i < m_uShipCount; ++i) {
    const SBattleShipSlot& slot = m_aShips[i];
    const CSchiff* ship = slot.ship.Get();
    if (!ship || !slot.IsInBattle()) continue;
    if (ship->GetState() == SHIPSTATE_BATTLE && ship->GetHull() > 0) afloat = true;
    // Loss per ship is the start hull minus the hull now, never below 0. For example, 100 − 60
    // gives 40.
    lost += std::max<int32_t>(static_cast<int32_t>(slot.startHull) - ship->GetHull(), 0);
    total += ship->GetMaxHull();
  }
  if (CKonvoi* convoy = m_hConvoy.Get()) convoy->GetMorale().DecreaseByLoss(lost, total);
  const bool won = afloat && !standing;
  if (!won) {
    // A lost battle clears the duel flag, so StepLoss asks the plain failure question.
    m_uDuelFlag = 0;
    m_uState = IsIsland() ? CIslandBattle::kLost : CHarbourBattle::kLost;
  } else {
    m_uState = m_uDuelFlag ? kDuelCheck : IsIsland() ? CIslandBattle::kBooty : CHarbourBattle::kDecide;
  }
  // The attacker is told of a town attack when the battle is won or when any tower fell, so a lost
  // battle can count too.
  if (!IsIsland() && (won || fallen))
    if (CHaendler* attacker = m_hAttacker.Get()) attacker->OnTownAttacked(m_hTown);
  m_iQuestion = -1;
}

void CTowerBattle::StepDuelCheck() {
  // The town's guard or the island's pirate fences when the game can show the duel; the
  // question field names the duel while it runs.
  if (m_uDuelFlag)
    if (const CBattleHandle duel = StartDuel(GetHandle()); duel.Get()) {
      // The duel's handle is kept as a signed value in the question field and read back in Step's
      // kDuel case.
      m_iQuestion = static_cast<int32_t>(duel.GetValue());
      m_uState = kDuel;
      return;
    }
  // Without a duel the flag is cleared, so later questions use their non-fencing forms.
  m_uDuelFlag = 0;
  m_uState = IsIsland() ? CIslandBattle::kBooty : CHarbourBattle::kDecide;
}

// A state not listed ignores the answer and keeps m_iQuestion. Clearing m_iQuestion lets the next
// state's step post its own question.
void CTowerBattle::OnAnswer(int32_t answer) {
  if (IsIsland()) {
    switch (m_uState) {
      case kDuelCheck: m_uState = kDuel; break;
      case CIslandBattle::kBooty:
      case CIslandBattle::kDuelBooty: m_uState = CIslandBattle::kWonFinal; break;
      case CIslandBattle::kDuelLost:
      case CIslandBattle::kLost: m_uState = CIslandBattle::kLostFinal; break;
      default: return;
    }
  } else {
    switch (m_uState) {
      case kDuelCheck: m_uState = kDuel; break;
      // A nonzero answer to the decision annexes the town; 0 raids it.
      case CHarbourBattle::kDecide: m_uState = answer != 0 ? CHarbourBattle::kAnnex : CHarbourBattle::kRaid; break;
      case CHarbourBattle::kRaid: m_uState = CHarbourBattle::kScreen; break;
      case CHarbourBattle::kAnnex:
      case CHarbourBattle::kScreen: m_uState = CHarbourBattle::kWonFinal; break;
      case CHarbourBattle::kDuelLost:
      case CHarbourBattle::kLost: m_uState = CHarbourBattle::kLostFinal; break;
      default: return;
    }
  }
  m_iQuestion = -1;
}

void CTowerBattle::OnSubBattleResult(int32_t result) {
  // A result that arrives outside kDuel is ignored. Result 0 is the player's win.
  if (m_uState != kDuel) return;
  m_iQuestion = -1;
  if (IsIsland()) {
    if (result != 0) {
      m_uState = CIslandBattle::kDuelLost;
      Ask(CIslandBattle::kQuestionFencingLost, 0, kNoAnswer);
    } else {
      m_uState = CIslandBattle::kDuelBooty;
      IslandBooty(true);
    }
    return;
  }
  if (result != 0) {
    m_uState = CHarbourBattle::kDuelLost;
    Ask(CHarbourBattle::kQuestionFencingLost, 0, kNoAnswer);
    return;
  }
  m_uState = CHarbourBattle::kDecide;
  // A won town duel decides at once. When Decide falls through to the raid, the raid runs in the
  // same call.
  Decide();
  if (m_uState == CHarbourBattle::kRaid) Raid();
}

// ---------------------------------------------------------------------------------------
// The town

void CTowerBattle::StepTown() {
  switch (m_uState) {
    case CHarbourBattle::kDecide: Decide(); break;
    case CHarbourBattle::kRaid: Raid(); break;
    case CHarbourBattle::kAnnex: Annex(); break;
    case CHarbourBattle::kScreen:
      // The conquest is counted once, because Ask sets m_iQuestion and later steps skip this until
      // OnAnswer moves on.
      if (m_iQuestion == -1) {
        if (CHaendler* attacker = m_hAttacker.Get())
          if (CPlayerData* data = attacker->GetPlayerData()) data->IncTownsConquered();
        Ask(CHarbourBattle::kQuestionBattleScreen, 0, kNoAnswer);
      }
      break;
    case CHarbourBattle::kWonFinal: TownFinal(true); break;
    case CHarbourBattle::kLostFinal: TownFinal(false); break;
    default: break;
  }
}

void CTowerBattle::Decide() {
  // Waits while a question is open. Morale rises once per decision, since asking blocks further
  // calls.
  if (m_iQuestion != -1) return;
  if (CKonvoi* convoy = m_hConvoy.Get()) convoy->GetMorale().Increase();
  // Annexation is offered when any of nations 0 to 3 can annex the town; otherwise the state moves
  // to the raid with no question.
  if (m_hTown.Get())
    for (uint8_t n = 0; n < 4; ++n)
      if (const CNation* nation = GetWelt().GetNation(n); nation && nation->CanAnnexTown(m_hTown)) {
        if (m_uDuelFlag)
          Ask(CHarbourBattle::kQuestionFencingWon, 1, 0);
        else
          Ask(CHarbourBattle::kQuestionWon, 3, 0);
        return;
      }
  m_uState = CHarbourBattle::kRaid;
}

void CTowerBattle::Raid() {
  if (m_iQuestion != -1) return;
  CStadt* town = m_hTown.Get();
  // The booty is the town's treasure; without a town it is a random 3 to 10.
  const uint32_t booty = town ? town->GetCounters().TakeTreasure() : SyncRandom() % 8 + 3;
  if (CHaendler* player = PresentPlayer()) {
    // The booty is capped to fit the signed 32-bit booking.
    player->GetAccount().Book(static_cast<int32_t>(std::min<uint32_t>(booty, 0x7FFFFFFF)), kLootCategory);
    player->CreditLoMVictory(m_hTown);
  }
  if (m_uDuelFlag)
    Ask(CHarbourBattle::kQuestionFencingWon, 0, booty);
  else
    Ask(CHarbourBattle::kQuestionWon, 1, booty);
}

void CTowerBattle::Annex() {
  if (m_iQuestion != -1) return;
  CStadt* town = m_hTown.Get();
  if (!town) {
    m_uState = CHarbourBattle::kWonFinal;
    return;
  }
  if (CHaendler* player = PresentPlayer()) player->CreditLoMVictory(m_hTown);
  // The first of nations 0 to 3 that annexes the town takes it, and the loop stops.
  for (uint8_t n = 0; n < 4 && !m_uAnnexed; ++n)
    if (CNation* nation = GetWelt().GetNation(n); nation && nation->AnnexTown(m_hTown)) m_uAnnexed = 1;
  if (!m_uAnnexed) {
    // The decision offered the annexation while a nation could take the town; should none
    // take it now the battle ends won, without the annexation's question.
    NKestrand::Log().Printf(1, "CHarbourBattle::HaBaStateAnnexation - annexation failed!\n");
    m_uState = CHarbourBattle::kWonFinal;
    return;
  }
  if (ILandBattleView* view = GetLandBattleView()) view->ShowTown(m_hTown);
  if (IsPlayerTrader(m_hAttacker)) town->OnTraderEnters(m_hAttacker);
  // The kind is 2 for a viceroy seat, else bit 0 of the town's flags.
  const uint32_t kind = town->HasFlags(NTownFlags::kViceroySeat) ? 2 : town->GetFlags() & 1;
  Ask(CHarbourBattle::kQuestionAnnexed, kind, kNoAnswer);
}

void CTowerBattle::CloseScene() {
  // The scene is closed only once; the flag is cleared before the view returns to the chart.
  if (!m_uViewShown) return;
  m_uViewShown = 0;
  if (ILandBattleView* view = GetLandBattleView()) view->ReturnToChart();
}

CConvoyHandle CTowerBattle::ReleaseConvoy(CStadtHandle intoTown) {
  // The handle is cleared first and always returned, even for a gone or shipless convoy, so the
  // caller can still report it and dissolve it.
  const CConvoyHandle handle = m_hConvoy;
  m_hConvoy = CConvoyHandle();
  CKonvoi* convoy = handle.Get();
  if (!convoy) return handle;
  convoy->ApplyHullDamage(1);
  // A convoy left without ships after the hull damage neither returns nor trains its captain.
  if (convoy->GetShipCount() == 0) return handle;
  if (intoTown.Get())
    convoy->ReturnToTown(intoTown);
  else
    convoy->ReturnToSea();
  TrainCaptain(*convoy);
  return handle;
}

void CTowerBattle::DissolveIfEmpty(CConvoyHandle handle) {
  if (CKonvoi* convoy = handle.Get(); convoy && convoy->GetShipCount() == 0) convoy->Dissolve(nullptr);
}

void CTowerBattle::TownFinal(bool won) {
  CStadt* town = m_hTown.Get();
  // The town's battle is ended before the scene closes and the convoy is released.
  if (town) town->EndTownBattle(true, true, won);
  if (m_uViewShown) {
    CloseScene();
    // The won town is shown and entered only when the battle view had been shown.
    if (won && town) {
      if (ILandBattleView* view = GetLandBattleView()) view->ShowTown(m_hTown);
      if (IsPlayerTrader(m_hAttacker)) town->OnTraderEnters(m_hAttacker);
    }
  }
  // The mission hears of the battle before a convoy without ships goes.
  const CConvoyHandle convoy = ReleaseConvoy(won ? m_hTown : CStadtHandle());
  if (IMissionLink* missions = GetMissionLink())
    missions->TriggerTownBattleEnd(convoy, m_hTown, false, won, m_uAnnexed != 0);
  DissolveIfEmpty(convoy);
  // The town handle is kept until the mission trigger above has read it.
  m_hTown = CStadtHandle();
  m_uState = CHarbourBattle::kFinished;
}

// ---------------------------------------------------------------------------------------
// The island

void CTowerBattle::StepIsland() {
  switch (m_uState) {
    case CIslandBattle::kBooty:
      // Booty is asked once; while the question is open, later steps do nothing.
      if (m_iQuestion == -1) IslandBooty(false);
      break;
    case CIslandBattle::kDuelBooty:
      if (m_iQuestion == -1) IslandBooty(true);
      break;
    case CIslandBattle::kLostFinal: IslandFinal(false); break;
    case CIslandBattle::kWonFinal: IslandFinal(true); break;
    default: break;
  }
}

void CTowerBattle::IslandBooty(bool afterDuel) {
  const CPiratesIsland* island = m_hIsland.Get();
  // The reward's high part is used, with negatives raised to 0. Without an island the booty is a
  // random 10 to 999.
  const uint32_t booty = island ? static_cast<uint32_t>(std::max<int32_t>(island->GetDestructionReward().GetHigh(), 0))
                                : SyncRandom() % 990 + 10;
  if (CHaendler* player = PresentPlayer())
    player->GetAccount().Book(static_cast<int32_t>(std::min<uint32_t>(booty, 0x7FFFFFFF)), kLootCategory);
  if (afterDuel)
    Ask(CIslandBattle::kQuestionDuelBooty, booty, island && island->GetIslandConvoys().GetCount() > 0 ? 1 : 0);
  else
    Ask(CIslandBattle::kQuestionBooty, booty, kNoAnswer);
}

void CTowerBattle::IslandFinal(bool won) {
  // The towers are counted again here. Whether any stands decides if a won battle destroys the
  // island.
  CloseScene();
  bool standing = false;
  uint8_t fallen = 0;
  for (uint8_t i = 0; i < m_uTowerCount; ++i) {
    if (!m_Sea.GetShip(m_aTowers[i].tower.slot)) continue;
    if (TowerStands(m_aTowers[i]))
      standing = true;
    else
      ++fallen;
  }
  // A tower is a ship of the sea battle: each one felled counts among the attacker's ships sunk,
  // won or lost.
  if (CHaendler* attacker = m_hAttacker.Get(); attacker && fallen) attacker->GetAccount().AddShipsSunk(fallen);
  CPiratesIsland* island = m_hIsland.Get();
  if (won) {
    if (IMissionLink* missions = GetMissionLink()) missions->TriggerIslandBattleEnd(GetHandle(), !standing);
    // The island is looked up again after the mission hears of the end. The letter and destruction
    // follow only if it still resolves.
    island = m_hIsland.Get();
    if (!standing && island) {
      GetLetterHandler().CreateAndGet(SIslandRecord{{NLetterType::kChroniclePirateIslandDestroyed},
                                                    m_hIsland,
                                                    static_cast<uint8_t>(island->HasConvoyAtSea() ? 1 : 0)});
      island->Destroy();
      if (CHaendler* attacker = m_hAttacker.Get()) {
        attacker->GetAccount().AddIslandTaken();
        attacker->SetFlag(kFlagIslandDestroyed);
      }
    }
    if (CKonvoi* convoy = m_hConvoy.Get()) convoy->GetMorale().Increase();
  } else if (island && island->CountTowers() == 0) {
    // After a loss, an island left with no towers gets one cannon tower again.
    island->SetCannonTowers(1);
  }
  m_hIsland = CIslandHandle();
  DissolveIfEmpty(ReleaseConvoy(CStadtHandle()));
  m_uState = CIslandBattle::kFinished;
}

// ---------------------------------------------------------------------------------------
// Save and load

void CTowerBattle::Save(MemStream& stream) {
  // The counts are clamped so that the loops stay inside the arrays and Load's range check passes.
  m_uShipCount = std::min(m_uShipCount, kMaxSlots);
  m_uTowerCount = std::min(m_uTowerCount, kMaxSlots);
  m_Sea.Save(stream);
  stream.WriteU32(m_hConvoy.GetValue());
  stream.WriteU32(m_hAttacker.GetValue());
  // One slot holds either the island or the town handle; Load reads it back by the same IsIsland
  // test.
  stream.WriteU32(IsIsland() ? m_hIsland.GetValue() : m_hTown.GetValue());
  stream.WriteU32(m_uState);
  stream.WriteU8(m_uShipCount);
  stream.WriteU8(m_uTowerCount);
  stream.WriteU8(m_uDuelFlag);
  stream.WriteU8(m_uViewShown);
  stream.WriteI32(m_iQuestion);
  for (uint8_t i = 0; i < m_uShipCount; ++i) {
    const SBattleShipSlot& slot = m_aShips[i];
    stream.WriteU32(slot.ship.GetValue());
    stream.WriteU32(slot.startHull);
    stream.WriteU8(slot.index);
    stream.WriteU8(slot.flags);
  }
  for (uint8_t i = 0; i < m_uTowerCount; ++i) {
    const STowerSlot& slot = m_aTowers[i];
    stream.WriteU32(slot.building.GetValue());
    stream.WriteU32(slot.owner);
    stream.WriteU8(slot.tower.column);
    stream.WriteU8(slot.tower.row);
    stream.WriteU8(slot.tower.slot);
  }
}

// Reads in Save's order. It throws CLoadExeption with this kind's source and line when a count
// exceeds kMaxSlots or a slot index is neither below 15 nor kNoSlot.
void CTowerBattle::Load(MemStream& stream, uint32_t version) {
  const char* source = IsIsland() ? CIslandBattle::kSource : CHarbourBattle::kSource;
  const int32_t shipsLine = IsIsland() ? CIslandBattle::kLineBadShips : CHarbourBattle::kLineBadShips;
  const int32_t towersLine = IsIsland() ? CIslandBattle::kLineBadTowers : CHarbourBattle::kLineBadTowers;
  m_Sea.Load(stream, version);
  m_hConvoy.MemoryRead(stream);
  m_hAttacker.MemoryRead(stream);
  if (IsIsland())
    m_hIsland.MemoryRead(stream);
  else
    m_hTown.MemoryRead(stream);
  m_uState = stream.ReadU32();
  m_uShipCount = stream.ReadU8();
  m_uTowerCount = stream.ReadU8();
  m_uDuelFlag = stream.ReadU8();
  m_uViewShown = stream.ReadU8();
  m_iQuestion = stream.ReadI32();
  if (m_uShipCount > kMaxSlots) throw CLoadExeption(source, shipsLine);
  if (m_uTowerCount > kMaxSlots) throw CLoadExeption(source, towersLine);
  // A slot index names one of the sea battle's 15 places or none.
  const auto placed = [](uint8_t index) { return index < CSeaBattle::kSlots || index == CSeaBattle::kNoSlot; };
  for (uint8_t i = 0; i < m_uShipCount; ++i) {
    SBattleShipSlot& slot = m_aShips[i];
    slot.ship.MemoryRead(stream);
    slot.startHull = stream.ReadU32();
    slot.index = stream.ReadU8();
    slot.flags = stream.ReadU8();
    if (!placed(slot.index)) throw CLoadExeption(source, shipsLine);
  }
  for (uint8_t i = 0; i < m_uTowerCount; ++i) {
    STowerSlot& slot = m_aTowers[i];
    slot.building.MemoryRead(stream);
    slot.owner = stream.ReadU32();
    slot.tower.column = stream.ReadU8();
    slot.tower.row = stream.ReadU8();
    slot.tower.slot = stream.ReadU8();
    if (!placed(slot.tower.slot)) throw CLoadExeption(source, towersLine);
  }
  // The question store keeps nothing over a load; the duel's handle stays while it is fought.
  if (m_uState != kDuel) m_iQuestion = -1;
  // The scene is not marked entered after a load, so kReady shows it again, and kFighting does too
  // when the view had been shown.
  m_uEntered = 0;
}
