/*
 * Runs a landed convoy's attack on the town it lies at, as a state machine that Step advances once
 * per tick. NewLandBattle checks CanStartLandBattle, and Init splits the crew between sabres and
 * muskets and draws whether a duel may follow. Step then opens the view, asks how many men take
 * muskets, builds the walk grid and both armies, and runs the engine until it stops, the town's
 * targets fall or the time limit forces a retreat. Evaluate settles the survivors and the result
 * bits. A won fight passes through the duel, the choice between annexing and raiding, and the
 * loot, and every path ends in End, which restores the view, the town and the convoy. View
 * callbacks find the battle through the town stored in GetLandBattleTown.
 */
#include "Simulation/Battles/LandBattle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/SfxPlayer.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

// One view pointer shared by every land battle; while it is null, every view call is skipped.
ILandBattleView*& GetLandBattleView() {
  static ILandBattleView* view = nullptr;
  return view;
}

// The town whose battle the view callbacks reach; CreateSoldiers sets it and LandBattles_Reset
// clears it.
CStadtHandle& GetLandBattleTown() {
  static CStadtHandle town;
  return town;
}

namespace {

constexpr uint32_t kBookingLoot = 12;
constexpr int32_t kSoldierTypes = 36;
constexpr uint32_t kNoAnswer = 0xFFFFFFFF;

// One frame counter for every land battle: the combat round comes every 20th tick. Not saved:
// a game starts it afresh.
uint32_t g_roundCounter = 0;

// Callbacks keep no pointer to a battle and look it up here on each call; they get null when the
// town's element is no land battle or has no grid yet.
CLandBattle* BattleOfTown() {
  CBaseElement* element = FindLandBattleAtTown(GetLandBattleTown());
  auto* battle = element && element->GetType() == BATTLE_LAND ? static_cast<CLandBattle*>(element) : nullptr;
  return battle && battle->GetGrid() ? battle : nullptr;
}

// A cell's view pixels, as the town view places its walkers (map pixels without the sub-cell
// shift), for doubles in grid cells.
void GridToScreen(double x, double y, double& sx, double& sy) {
  // A whole cell maps to the centre of its house-map tile, with odd rows shifted half a tile right
  // and down; for example column 2 and row 3 give sx = 68 + 17 + 17 = 102 and sy = 21 + 11 + 11 −
  // 21 = 22. The fraction inside the cell is then turned by 45 degrees and scaled onto the tile.
  constexpr double c = 0.7071067811865476;
  const double fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  // The house map's (row, column) is the view's (column, row).
  int32_t column = 0, row = 0;
  CHouseMap::FromWalk(ix, iy, column, row);
  sx = 34.0 * column + 17.0 + ((row & 1) ? 17.0 : 0.0);
  sy = 21.0 * (row / 2) + 11.0 + ((row & 1) ? 11.0 : 0.0);
  sy -= 21.0;
  sx = std::trunc(sx + (c * (x - fx) - c * (y - fy)) * 24.041630560342615);
  sy = std::trunc(sy + (c * (y - fy) + c * (x - fx)) * 14.849242404917497);
}

SPathPos HouseToCell(int32_t houseX, int32_t houseY) {
  // Example: house (3, 4) gives cell x = 3 + 5/2 = 5 and y = 2 − 3 + 127 = 126, using integer
  // halves.
  return {int16_t(houseX + (houseY + 1) / 2), int16_t(houseY / 2 - houseX + 127)};
}

// A large town, or the seat of a viceroy or governor, is fortified; this is passed to PlaceArmies.
bool TownFortified(const CStadt& town) {
  return town.HasState(NTownState::kLargeTown) || town.HasFlags(NTownFlags::kViceroySeat | NTownFlags::kGovernorSeat);
}

}  // namespace

void LandBattles_Reset() {
  GetLandBattleTown() = CStadtHandle();
  g_roundCounter = 0;
}

// ---------------------------------------------------------------------------------------------
// Start

bool CanStartLandBattle(CConvoyHandle handle) {
  // The checks are: the convoy lies at a town with no battle, the convoy is in no battle, it is
  // landed with crew, it carries at least one sabre or musket, and the town is in neither a
  // harbour nor a land battle.
  const CKonvoi* convoy = handle.Get();
  if (!convoy) return false;
  const CStadt* town = convoy->GetTownHandle().Get();
  if (!town || IsBattleAtTown(convoy->GetTownHandle())) return false;
  if (GetConvoyBattle(handle).GetIndex() != NHandle::kNoIndex) return false;
  if (convoy->GetState() != SHIPSTATE_LANDUNG || convoy->GetCrew() == 0) return false;
  if (convoy->GetArmsAmount(0) + convoy->GetArmsAmount(1) <= 0) return false;
  return !town->HasState(NTownState::kHarbourBattle | NTownState::kLandBattle);
}

// Returns an empty handle when the attack may not start, and throws only when the allocation
// fails.
CBattleHandle NewLandBattle(CConvoyHandle convoy) {
  if (!CanStartLandBattle(convoy)) return CBattleHandle();
  auto* battle = new (std::nothrow) CLandBattle();
  if (!battle) throw CException(0, "NewLandBattle: CLandBattle can not be created");
  const CBattleHandle handle = AddBattle(battle);
  battle->Init(convoy);
  return handle;
}

// Returns false, leaving limit and elapsed untouched, for a handle that is no land battle.
bool GetLandBattleTime(CBattleHandle handle, int32_t& limit, int32_t& elapsed) {
  CBaseElement* element = GetLandBattle(handle);
  if (!element || element->GetType() != BATTLE_LAND) return false;
  const auto* battle = static_cast<const CLandBattle*>(element);
  limit = int32_t(battle->GetTimeLimit());
  elapsed = int32_t(battle->GetTickCounter());
  return true;
}

CLandBattle::CLandBattle() = default;

CLandBattle::~CLandBattle() {
  // Soldiers still shown leave the view with the battle.
  RemoveWalkers();
}

// Only takes the walkers off the view; the vector itself is cleared by RemoveSoldiers.
void CLandBattle::RemoveWalkers() {
  if (m_Soldiers.empty()) return;
  SignalSoldiersLeaving.emit();
  if (ILandBattleView* view = GetLandBattleView())
    for (ILandSoldier* soldier : m_Soldiers)
      if (soldier) view->RemoveWalker(soldier);
}

uint32_t CLandBattle::TimeLimit(int32_t morale, int32_t townLevel) {
  // Morale is clamped to 0..5 and the town's level to 0..7, so the limit runs from 13 × 200 = 2600
  // to 25 × 200 = 5000 ticks; morale 3 at level 2 gives 21 × 200 = 4200.
  const int32_t m = std::clamp(morale, 0, 5), v = std::clamp(townLevel, 0, 7);
  return uint32_t(m - v + 20) * 200;
}

void CLandBattle::Init(CConvoyHandle handle) {
  m_uAnnexed = 0;
  CKonvoi* convoy = handle.Get();
  CStadt* town = convoy ? convoy->GetTownHandle().Get() : nullptr;
  // The time limit is set even when the start checks fail; in that case Init returns with the
  // handles and the state untouched.
  m_uTimeLimit = TimeLimit(convoy ? convoy->GetMorale().Get().ToInt() : 0, town ? town->GetWealthLevel() : 0);
  if (!CanStartLandBattle(handle) || !town) return;
  m_hConvoy = handle;
  m_hAttacker = convoy->GetOwner();
  m_hTown = town->GetHandle();
  m_uCrew = convoy->GetCrew();
  m_uSabresCarried = uint32_t(std::max<int32_t>(convoy->GetArmsAmount(0), 0));
  m_uMusketsCarried = uint32_t(std::max<int32_t>(convoy->GetArmsAmount(1), 0));
  // The town gets the arms carried before they are capped to the crew.
  town->SetSoldierMix(m_uSabresCarried, m_uMusketsCarried);
  // Example: crew 30 with 10 sabres and 40 muskets gives muskets 30, crew 30, sabre men 30 × 10 /
  // 40 = 7 and musket men 23. The divisor is non-zero because the start checks require crew and
  // arms.
  m_uSabresCarried = std::min(m_uSabresCarried, m_uCrew);
  m_uMusketsCarried = std::min(m_uMusketsCarried, m_uCrew);
  m_uCrew = std::min(m_uCrew, m_uSabresCarried + m_uMusketsCarried);
  m_uSabreMen = m_uCrew * m_uSabresCarried / (m_uSabresCarried + m_uMusketsCarried);
  m_uMusketMen = m_uCrew - m_uSabreMen;
  // This guard moves any musket men beyond the muskets carried over to the sabres.
  if (m_uMusketMen > m_uMusketsCarried) {
    m_uSabreMen += m_uMusketMen - m_uMusketsCarried;
    m_uMusketMen = m_uMusketsCarried;
  }
  // The defending sabres are read from the town's second kind of soldier and the muskets from its
  // first.
  m_uDefenderSabres = town->GetSoldiersSecondKind();
  m_uDefenderMuskets = town->GetSoldiersFirstKind();
  // The duel becomes possible on a draw of 50 in 100.
  m_uDuelPending = GetSynchronisation().GetRandom().Next() % 100 < 50 ? 1 : 0;
  convoy->EnterBattle(GetHandle());
  m_uState = kStart;
}

// unasked is the state to take when no question service exists.
void CLandBattle::Ask(int32_t type, uint32_t first, uint32_t second, uint32_t unasked) {
  IWorldQuestions* questions = GetWorldServices().questions;
  m_iQuestion = questions ? questions->AddQuestion(type, GetHandle().GetValue(), first, second) : -1;
  // Nobody to ask: the battle goes on as without an answer, and what led to the question is
  // not done again on the next tick.
  if (!questions) m_uState = unasked;
}

void CLandBattle::LoseDuel() {
  m_uState = kDuelLost;
  m_iQuestion = -1;
  m_uResult |= kResultLost;
  if (CKonvoi* convoy = m_hConvoy.Get()) convoy->GetMorale().DropTwo();
  Ask(kQuestionFencingLost, 0, kNoAnswer, kEnd);
}

// ---------------------------------------------------------------------------------------------
// The state machine

bool CLandBattle::Step() {
  // States after kEnd remove the element and return false; every other state returns true.
  if (m_uState > kEnd) {
    RemoveBattleIfFinished(GetHandle());
    return false;
  }
  switch (m_uState) {
    case kStart: StepStart(); break;
    case kTroops:
      // Nobody to share out the arms: the attack is not made.
      if (m_iQuestion == -1) Ask(kQuestionTroops, m_hConvoy.GetValue(), kNoAnswer, kEnd);
      break;
    case kSetUp: SetUpArmies(); break;
    case kFighting: StepFight(); break;
    case kRetreat: StepRetreat(); break;
    case kEvaluate: Evaluate(); break;
    case kDuelPending:
      // The town's guard fences when the game can show the duel; the question field names it.
      if (const CBattleHandle duel = StartDuel(GetHandle()); duel.Get()) {
        m_iQuestion = int32_t(duel.GetValue());
        m_uState = kDuelRunning;
        break;
      }
      // No duel is fought: the questions must not praise one.
      m_uState = kDefeatCheck;
      m_uDuelPending = 0;
      m_uResult = uint8_t(m_uResult & ~kResultDuel);
      break;
    case kDuelRunning: {
      // A duel gone without its result is lost, as the player is told.
      const CBattleHandle duel{uint32_t(m_iQuestion)};
      if (!duel.Get()) LoseDuel();
      break;
    }
    case kDefeatCheck: DefeatCheck(); break;
    case kRaid: Raid(); break;
    case kAnnex: Annex(); break;
    case kDuelLost:
      if (m_iQuestion == -1) Ask(kQuestionFencingLost, 0, kNoAnswer, kEnd);
      break;
    case kLost:
      if (m_iQuestion == -1) {
        PlaySfx(kSfxLost);
        Ask(kQuestionLost, 0, kNoAnswer, kEnd);
      }
      break;
    case kRaided:
      // The question is set in the same pass, so the conquest is counted only once.
      if (m_iQuestion == -1) {
        Ask(kQuestionBattleScreen, 0, kNoAnswer, kEnd);
        if (CHaendler* attacker = m_hAttacker.Get())
          if (CPlayerData* data = attacker->GetPlayerData()) data->IncTownsConquered();
      }
      break;
    case kEnd: End(); break;
    default: break;
  }
  return true;
}

void CLandBattle::StepStart() {
  CStadt* town = m_hTown.Get();
  CKonvoi* convoy = m_hConvoy.Get();
  if (!town || !convoy) {
    m_uState = kEnd;
    return;
  }
  if (ILandBattleView* view = GetLandBattleView()) {
    view->SetCurrentTown(m_hTown);
    view->SetViewMode(ILandBattleView::kViewLandBattle);
    view->StartLandBattle();
  }
  m_uViewSwitched = 1;
  // The entered flag is taken off while the town records the convoy's entry and is put back
  // afterwards, so it keeps its earlier value.
  const bool entered = (convoy->GetConvoyFlags() & kFlagEntered) != 0;
  convoy->ClearConvoyFlags(kFlagEntered);
  town->AddConvoyEntry(m_hConvoy);
  if (entered) convoy->SetConvoyFlags(kFlagEntered);
  m_uState = kTroops;
}

void CLandBattle::OnAnswer(int32_t answer) {
  switch (m_uState) {
    case kTroops: {
      // The answer is the number of musket men: a negative answer counts as 0, the count is capped
      // at the muskets carried, and the sabres fill the rest of the crew up to the sabres carried.
      // Example: crew 30, 10 sabres, 25 muskets and answer 25 give 25 musket men and min(5, 10) =
      // 5 sabre men.
      const uint32_t muskets = answer < 0 ? 0 : uint32_t(answer);
      m_uMusketMen = std::min(muskets, m_uMusketsCarried);
      m_uSabreMen = std::min(m_uCrew - m_uMusketMen, m_uSabresCarried);
      m_uState = kSetUp;
      break;
    }
    case kDuelPending: m_uState = kDuelRunning; break;
    case kDefeatCheck: m_uState = answer != 0 ? kAnnex : kRaid; break;
    case kRaid: m_uState = kRaided; break;
    case kAnnex:
    case kDuelLost:
    case kLost:
    case kRaided: m_uState = kEnd; break;
    // In other states the answer is ignored and the question stays pending.
    default: return;
  }
  m_iQuestion = -1;
}

void CLandBattle::OnSubBattleResult(int32_t result) {
  if (m_uState != kDuelRunning) return;
  // Result 0 is a won duel. The defeat check runs in the same call, and so does the raid when the
  // check chose it; any other result loses the duel.
  if (result == 0) {
    m_uState = kDefeatCheck;
    m_iQuestion = -1;
    DefeatCheck();
    if (m_uState == kRaid) Raid();
    return;
  }
  LoseDuel();
}

// ---------------------------------------------------------------------------------------------
// Set-up and the fight

void CLandBattle::SetUpArmies() {
  CStadt* town = m_hTown.Get();
  CKonvoi* convoy = m_hConvoy.Get();
  if (!town || !convoy) {
    // Gone from outside the world tick: the attack ends without a fight.
    m_uResult = kResultLost;
    m_uState = kEnd;
    return;
  }
  GetSynchronisation().SetFastTickLength(kFastTickMs);
  // No more men than the convoy still has, with arms in hand (a battle read from a save).
  m_uMusketMen = std::min<uint32_t>(m_uMusketMen, uint32_t(std::max<int32_t>(convoy->GetArmsAmount(1), 0)));
  m_uSabreMen = std::min<uint32_t>(m_uSabreMen, uint32_t(std::max<int32_t>(convoy->GetArmsAmount(0), 0)));
  m_uMusketMen = std::min<uint32_t>(m_uMusketMen, convoy->GetCrew());
  m_uSabreMen = std::min<uint32_t>(m_uSabreMen, convoy->GetCrew() - m_uMusketMen);
  convoy->RemoveSailors(int32_t(m_uSabreMen + m_uMusketMen));
  convoy->RemoveArms(0, int32_t(m_uSabreMen));
  convoy->RemoveArms(1, int32_t(m_uMusketMen));
  town->SetLandBattle();
  m_pGrid = std::make_unique<CTownGrid>();
  town->BuildWalkGrid(*m_pGrid, true);
  m_pArmy0 = std::make_unique<CLandArmy>(0, 1);
  m_pArmy1 = std::make_unique<CLandArmy>(1, 0);
  // Counts are capped at 0xFFFF to fit the uint16 fields PlaceArmies takes.
  const auto men = [](uint32_t n) { return uint16_t(std::min<uint32_t>(n, 0xFFFF)); };
  PlaceArmies(*m_pGrid, *m_pArmy0, *m_pArmy1, men(m_uSabreMen), men(m_uMusketMen), men(m_uDefenderSabres),
              men(m_uDefenderMuskets), TownFortified(*town));
  // Men who did not take the field (their unit found no cell to stand on, or the units hold
  // no more) stay aboard with their arms.
  int32_t knifeUnits, gunUnits, knifeMen, gunMen;
  GetArmyCounts(0, knifeUnits, gunUnits, knifeMen, gunMen);
  // Example: 40 sabre men whose units hold 32 men leave 8 men, who go back aboard with 8 sabres.
  const uint32_t idleSabres = m_uSabreMen - std::min(m_uSabreMen, uint32_t(knifeMen));
  const uint32_t idleMuskets = m_uMusketMen - std::min(m_uMusketMen, uint32_t(gunMen));
  if (idleSabres + idleMuskets > 0) {
    convoy->AddSailors(int32_t(idleSabres + idleMuskets));
    if (idleSabres > 0) convoy->AddArms(0, int32_t(idleSabres));
    if (idleMuskets > 0) convoy->AddArms(1, int32_t(idleMuskets));
    m_uSabreMen -= idleSabres;
    m_uMusketMen -= idleMuskets;
  }
  m_pEngine = std::make_unique<CLandBattleEngine>(*m_pGrid, *m_pArmy0, *m_pArmy1, false);
  CreateSoldiers();
  m_uBuildingSound = 0;
  if (ILandBattleView* view = GetLandBattleView()) {
    view->SetMaxGateValue(m_pGrid->MaxTargetHP());
    // The view asks for a gate's hit points through the town's battle and gets -1 when there is
    // none.
    view->SetGateCallback([](int32_t x, int32_t y) {
      CLandBattle* battle = BattleOfTown();
      return battle ? battle->OnTargetBuildingUpdate(x, y) : -1;
    });
  }
  m_uState = kFighting;
}

void CLandBattle::CreateSoldiers() {
  // One slot is pushed per unit of both armies, in order; the slot is null for a dead unit or when
  // there is no view. UnitOf and PlayCombatSounds rely on this order, reading army = slot / kUnits
  // and index = slot % kUnits.
  m_Soldiers.clear();
  m_DeadMarks.clear();
  ILandBattleView* view = GetLandBattleView();
  int32_t mostHP = 0;
  for (int32_t army = 0; army < 2; ++army)
    for (CLandUnit& unit : GetArmy(army)->units) {
      ILandSoldier* soldier = nullptr;
      if (unit.IsAlive()) {
        mostHP = std::max<int32_t>(mostHP, unit.hp);
        double sx, sy;
        GridToScreen(unit.posdir.x, unit.posdir.y, sx, sy);
        // Positions are passed in 16.16 fixed point, and the walker type depends on the army and
        // the unit type.
        if (view) soldier = view->AddWalker(int32_t(sx) << 16, int32_t(sy) << 16, uint8_t(kSoldierTypes + 2 * army + unit.type));
        if (soldier) {
          // Health starts at -1, so the first update, compared as uint16 against 65535, shows the
          // bars.
          soldier->SetHealth(-1);
          soldier->SetCallback([](ILandSoldier& s) {
            if (CLandBattle* battle = BattleOfTown()) battle->OnSoldierUpdate(s);
          });
          soldier->SetUserData(&unit);
          soldier->SetAction(ILandSoldier::kStand);
          soldier->SetSelected(army == 0);
        }
      }
      m_Soldiers.push_back(soldier);
      // Units already dead at set-up are marked, so no death sound is played for them.
      m_DeadMarks.push_back(!unit.IsAlive());
    }
  // The town is set before the callbacks are installed, so that BattleOfTown finds this battle.
  GetLandBattleTown() = m_hTown;
  if (!view) return;
  view->SetMaxHealth(mostHP);
  view->SetMouseCallback([](ILandSoldier* soldier, int32_t x, int32_t y, int32_t kind) {
    if (CLandBattle* battle = BattleOfTown()) battle->OnLandBattleMapClick(x, y, kind, soldier);
  });
  view->SetMaxStamina(CLandBattleEngine::kStaminaMax);
  view->SetStaminaWarning(CLandBattleEngine::kStaminaWarning);
}

void CLandBattle::RemoveSoldiers() {
  RemoveWalkers();
  m_Soldiers.clear();
  m_DeadMarks.clear();
  SignalUnitsChanged.emit();
}

void CLandBattle::StepFight() {
  if (!m_pEngine) {
    // A battle read from a save has no armies: the attack is lost.
    m_uResult = kResultLost;
    m_uState = kEnd;
    return;
  }
  // m_uTicks counts this battle's ticks against the limit; the combat round instead uses the
  // shared counter.
  ++m_uTicks;
  if (!m_pEngine->Step() || !m_pGrid->TargetsStanding()) {
    m_uState = kEvaluate;
    return;
  }
  if (++g_roundCounter >= kRoundTicks) {
    g_roundCounter = 0;
    PlayCombatSounds();
    m_pEngine->CombatRound();
    m_pEngine->EvaluateArmies();
  }
  // Once the limit is reached the retreat is ordered, and the retreat ticks continue the fight.
  if (m_uTicks >= m_uTimeLimit) OrderRetreat();
}

void CLandBattle::StepRetreat() {
  if (!m_pEngine) {
    m_uResult = kResultLost;
    m_uState = kEnd;
    return;
  }
  ++m_uTicks;
  ++m_uRetreatTicks;
  // The retreat lasts until the engine stops or kRetreatTicks have passed; here rounds fall on
  // multiples of m_uTicks.
  if (m_pEngine->Step()) {
    if (m_uTicks % kRoundTicks == 0) {
      PlayCombatSounds();
      m_pEngine->CombatRound();
      m_pEngine->EvaluateArmies();
    }
    if (m_uRetreatTicks < kRetreatTicks) return;
  }
  m_uState = kEvaluate;
}

void CLandBattle::OrderRetreat() {
  if (m_pEngine) m_pEngine->OrderRetreat();
  // The state changes only from the fight; a retreat that is already running stays as it is.
  if (m_uState == kFighting) m_uState = kRetreat;
  SignalRetreat.emit();
}

void CLandBattle::PlayAt(int32_t effect, const CLandUnit& unit) const {
  ILandBattleView* view = GetLandBattleView();
  if (!view) return;
  double sx, sy;
  GridToScreen(unit.posdir.x, unit.posdir.y, sx, sy);
  view->PlaySoundAt(effect, float(sx), float(sy));
}

void CLandBattle::PlayCombatSounds() {
  // slot counts units in the same order as CreateSoldiers, so each death mark belongs to its unit
  // and each death sounds only once.
  size_t slot = 0;
  for (int32_t army = 0; army < 2; ++army)
    for (const CLandUnit& unit : GetArmy(army)->units) {
      const size_t mark = slot++;
      if (unit.IsAlive()) {
        if (unit.step != CLandUnit::ATTACKING) continue;
        PlayAt(unit.command.c == CLandUnit::ATTACK_BUILDING ? kSfxBuilding : unit.type == CLandUnit::GUN ? kSfxGun : kSfxKnife,
               unit);
      } else if (mark < m_DeadMarks.size() && !m_DeadMarks[mark]) {
        m_DeadMarks[mark] = true;
        PlayAt(kSfxDeath, unit);
      }
    }
}

// ---------------------------------------------------------------------------------------------
// The outcome

void CLandBattle::Evaluate() {
  CKonvoi* convoy = m_hConvoy.Get();
  // Survivors of the attacking army come back aboard with their arms only while the convoy is
  // still in this battle; their hit points count as men.
  if (convoy && m_pArmy0 && convoy->GetState() == SHIPSTATE_BATTLE && GetConvoyBattle(m_hConvoy) == GetHandle()) {
    int32_t knifeUnits, gunUnits, knifeMen, gunMen;
    GetArmyCounts(0, knifeUnits, gunUnits, knifeMen, gunMen);
    if (gunMen > 0) convoy->AddArms(1, gunMen);
    if (knifeMen > 0) convoy->AddArms(0, knifeMen);
    convoy->AddSailors(knifeMen + gunMen);
    m_uSabreMen = uint32_t(knifeMen);
    m_uMusketMen = uint32_t(gunMen);
  }
  bool townSurvived = false;
  CStadt* town = m_hTown.Get();
  if (town && m_pArmy1) {
    int32_t knifeUnits, gunUnits, knifeMen, gunMen;
    GetArmyCounts(1, knifeUnits, gunUnits, knifeMen, gunMen);
    const int32_t survivors = knifeMen + gunMen;
    // The town loses a third of its soldiers beyond the survivors; for example 60 soldiers with 15
    // survivors lose 15.
    const int32_t k = (int32_t(town->GetSoldiers()) - survivors) / 3;
    if (k > 0) {
      if (CHaendler* attacker = m_hAttacker.Get()) attacker->OnTownAttacked(m_hTown);
      town->LoseSoldiersAndRebalance(uint32_t(k));
    }
    townSurvived = survivors > 0;
  }
  // Fallen targets mean the town is defeated; without an engine, or when the engine's winner is
  // not army 0, the attack is lost; otherwise the town is defeated only if no defender survived.
  if (m_pGrid && !m_pGrid->TargetsStanding())
    m_uResult = kResultDefeated;
  else if (!m_pEngine || m_pEngine->GetWinner() != 0)
    m_uResult = kResultLost;
  else
    m_uResult = townSurvived ? 0 : kResultDefeated;
  if (m_uDuelPending) m_uResult |= kResultDuel;
  m_iQuestion = -1;
  // Without the duel bit a win goes straight to the defeat check, and with it the duel comes
  // first; any result above both bounds is lost.
  if (m_uResult <= kResultDefeated) {
    PlaySfx(kSfxWon);
    m_uState = kDefeatCheck;
  } else if (m_uResult <= (kResultDefeated | kResultDuel)) {
    m_uState = kDuelPending;
  } else {
    PlaySfx(kSfxLost);
    m_uState = kLost;
    if (convoy) convoy->GetMorale().DropTwo();
  }
}

void CLandBattle::DefeatCheck() {
  // The check waits while a question is pending. Otherwise morale rises, and the first of nations
  // 0 to 3 that can annex the town is kept; 4 means none can.
  if (m_iQuestion != -1) return;
  if (CKonvoi* convoy = m_hConvoy.Get()) convoy->GetMorale().Increase();
  if (m_hTown.Get()) {
    m_uAnnexingNation = 4;
    for (uint8_t n = 0; n < 4; ++n)
      if (const CNation* nation = GetWelt().GetNation(n); nation && nation->CanAnnexTown(m_hTown)) {
        m_uAnnexingNation = n;
        m_uResult |= kResultAnnex;
        break;
      }
  }
  // A result below the annex bit leads straight to the raid.
  if (m_uResult < kResultAnnex) {
    m_uState = kRaid;
    return;
  }
  // Nobody to decide: the town is raided.
  if (m_uResult & kResultDuel)
    Ask(kQuestionFencingWon, 1, kNoAnswer, kRaid);
  else
    Ask(m_uResult & kResultDefeated ? kQuestionDefeated : kQuestionSurrenders, 2, kNoAnswer, kRaid);
}

void CLandBattle::Raid() {
  if (m_iQuestion != -1) return;
  CStadt* town = m_hTown.Get();
  // With no town the loot is a random 3 to 10; the booking is capped at the largest int32.
  const uint32_t loot = town ? town->GetCounters().TakeTreasure() : (GetSynchronisation().GetRandom().Next() & 7) + 3;
  if (CHaendler* player = GetPlayerHandle().Get(); player && player->IsPresent()) {
    player->GetAccount().Book(int32_t(std::min<uint32_t>(loot, 0x7FFFFFFF)), kBookingLoot);
    player->CreditLoMVictory(m_hTown);
  }
  // The question depends on the result bits; a result with the annex bit set gets the plain raid
  // question.
  switch (m_uResult) {
    case 0: Ask(kQuestionSurrenders, 0, loot, kRaided); break;
    case kResultDefeated: Ask(kQuestionDefeated, 0, loot, kRaided); break;
    case kResultDuel:
    case kResultDuel | kResultDefeated: Ask(kQuestionFencingWon, 0, loot, kRaided); break;
    default: Ask(kQuestionRaid, loot, kNoAnswer, kRaided); break;
  }
}

void CLandBattle::Annex() {
  if (m_iQuestion != -1) return;
  CStadt* town = m_hTown.Get();
  if (!town) {
    m_uState = kEnd;
    return;
  }
  // A viceroy seat gives kind 2; otherwise the kind is the lowest bit of the town's flags.
  const uint32_t kind = town->HasFlags(NTownFlags::kViceroySeat) ? 2 : town->GetFlags() & 1;
  if (CHaendler* player = GetPlayerHandle().Get(); player && player->IsPresent()) player->CreditLoMVictory(m_hTown);
  CNation* nation = m_uAnnexingNation < 4 ? GetWelt().GetNation(m_uAnnexingNation) : nullptr;
  // When no nation is set or the annexation fails, the battle ends without a question.
  if (nation && nation->AnnexTown(m_hTown)) {
    ILandBattleView* view = GetLandBattleView();
    if (!m_uViewSwitched && view && view->GetShownTown() == m_hTown) view->SetViewMode(ILandBattleView::kViewTown);
    Ask(kQuestionAnnex, kind, kNoAnswer, kEnd);
    m_uAnnexed = 1;
    return;
  }
  m_uState = kEnd;
}

void CLandBattle::End() {
  ILandBattleView* view = GetLandBattleView();
  if (m_uViewSwitched) {
    RemoveSoldiers();
    if (view && view->GetShownTown() == m_hTown) {
      view->EndLandBattle();
      view->SetViewMode(ILandBattleView::kViewTown);
    }
    m_uViewSwitched = 0;
  }
  // A result below the lost bit counts as won.
  const bool won = m_uResult < kResultLost;
  const CStadtHandle town = m_hTown;
  const CConvoyHandle convoyHandle = m_hConvoy;
  if (CStadt* t = town.Get()) {
    t->EndTownBattle(false, false, won);
    t->RemoveConvoyEntry(convoyHandle);
  }
  if (CKonvoi* convoy = convoyHandle.Get()) {
    m_hConvoy = CConvoyHandle();
    convoy->ClearConvoyFlags(kFlagEntered);
    // The convoy goes back into the town and, on a loss, is sent outside it.
    convoy->ReturnToTown(town);
    if (m_uResult & kResultLost) convoy->SendOutsideTown();
  }
  m_hTown = CStadtHandle();
  // The mission link gets the copies taken before the handles were cleared.
  if (IMissionLink* link = GetMissionLink()) link->TriggerTownBattleEnd(convoyHandle, town, true, won, m_uAnnexed != 0);
  m_uState = kFinished;
}

// ---------------------------------------------------------------------------------------------
// The interface's view of the battle

bool CLandBattle::GetArmyCounts(int32_t army, int32_t& knifeUnits, int32_t& gunUnits, int32_t& knifeMen, int32_t& gunMen) const {
  // Men are the sum of the units' hit points; a missing army, or any army other than 0 or 1,
  // yields zeros and false.
  knifeUnits = gunUnits = knifeMen = gunMen = 0;
  const CLandArmy* a = army == 0 || army == 1 ? GetArmy(army) : nullptr;
  if (!a) return false;
  for (const CLandUnit& unit : a->units) {
    if (unit.type == CLandUnit::KNIFE) ++knifeUnits, knifeMen += unit.hp;
    if (unit.type == CLandUnit::GUN) ++gunUnits, gunMen += unit.hp;
  }
  return true;
}

void CLandBattle::SelectSoldier(int32_t unit, bool exclusive) {
  if (!m_pArmy0 || unit < 0 || unit >= CLandArmy::kUnits || size_t(unit) >= m_Soldiers.size()) return;
  ILandSoldier* soldier = m_Soldiers[size_t(unit)];
  if (!soldier || !m_pArmy0->units[unit].IsAlive()) return;
  // An exclusive selection leaves only this soldier selected; otherwise its selection is toggled.
  if (exclusive) {
    for (ILandSoldier* s : m_Soldiers)
      if (s) s->SetSelected(false);
    soldier->SetSelected(true);
  } else {
    soldier->SetSelected(!soldier->IsSelected());
  }
}

bool CLandBattle::UnitOf(const ILandSoldier* soldier, int32_t& army, int32_t& index) const {
  for (size_t i = 0; soldier && i < m_Soldiers.size(); ++i)
    if (m_Soldiers[i] == soldier) {
      army = int32_t(i) / CLandArmy::kUnits;
      index = int32_t(i) % CLandArmy::kUnits;
      return true;
    }
  return false;
}

void CLandBattle::OnSoldierUpdate(ILandSoldier& soldier) {
  int32_t army = 0, index = 0;
  if (!UnitOf(&soldier, army, index) || !GetArmy(army)) return;
  const CLandUnit& unit = GetArmy(army)->units[index];
  double sx, sy;
  GridToScreen(unit.posdir.x, unit.posdir.y, sx, sy);
  soldier.SetPosition(int32_t(sx) * 65536, int32_t(sy) * 65536);
  soldier.SetHeading(uint8_t(unit.posdir.dir + 32));
  const int32_t health = unit.hp;
  // The bars show whenever health drops; as uint16, the first update's -1 also counts as higher.
  if (uint16_t(health) < uint16_t(soldier.GetHealth())) soldier.ShowBars();
  soldier.SetHealth(health);
  soldier.SetStamina(unit.IsAlive() ? unit.nStamina : -1);
  if (!unit.IsAlive()) {
    soldier.SetAction(ILandSoldier::kDie);
    soldier.SetSelected(false);
  } else if (unit.step == CLandUnit::MOVING || unit.step == CLandUnit::WAITING) {
    const SPathPos cell = unit.Cell();
    soldier.SetAction(unit.bFastMove ? ILandSoldier::kRun : m_pGrid->IsSlow(cell.x, cell.y) ? ILandSoldier::kWalkSlow : ILandSoldier::kWalk);
  } else {
    soldier.SetAction(unit.step == CLandUnit::ATTACKING ? ILandSoldier::kFight : ILandSoldier::kStand);
  }
  soldier.SetActive(unit.IsAlive());
  ILandBattleView* view = GetLandBattleView();
  if (!view) return;
  static constexpr int32_t kControl = 0x11;
  constexpr int32_t pressed = ILandBattleView::kKeyDown | ILandBattleView::kKeyPressed;
  // Keys 1 to 9 pick units 0 to 8 and key 0 picks unit 9; without Control the pick is exclusive,
  // and with it the pick toggles.
  for (int32_t key = 0; key < 10; ++key)
    if ((view->PollKey('0' + key) & pressed) == pressed)
      SelectSoldier(key == 0 ? 9 : key - 1, (view->PollKey(kControl) & ILandBattleView::kKeyDown) == 0);
}

void CLandBattle::OnLandBattleMapClick(int32_t houseX, int32_t houseY, int32_t kind, ILandSoldier* clicked) {
  // Only click kinds 2 and 5 give orders, and none are given during a retreat; kind 5, or Shift
  // held down, makes the move fast.
  if (!m_pEngine || m_pEngine->IsRetreating() || (kind != 2 && kind != 5)) return;
  ILandBattleView* view = GetLandBattleView();
  static constexpr int32_t kShift = 0x10;
  const SPathPos cell = HouseToCell(houseX, houseY);
  const bool fast = kind == 5 || (view && (view->PollKey(kShift) & ILandBattleView::kKeyDown));
  int32_t army = -1, target = -1;
  if (clicked && !UnitOf(clicked, army, target)) army = -1;
  const int32_t building = army < 0 ? m_pGrid->TargetBuildingAt(cell.x, cell.y) : -1;
  SPathPos ground;
  // A ground click with no free cell within 3 of it gives no order.
  if (army < 0 && building < 0 && !m_pGrid->FindFreeCell(cell, ground, 3)) return;
  int32_t ordered = 0;
  bool toGround = false;
  for (int32_t i = 0; i < CLandArmy::kUnits && size_t(i) < m_Soldiers.size(); ++i) {
    ILandSoldier* soldier = m_Soldiers[size_t(i)];
    if (!soldier || !soldier->IsSelected() || !m_pArmy0->units[i].IsAlive()) continue;
    if (army == 1) {
      m_pEngine->OrderAttack(i, target);
    } else if (army == 0) {
      m_pEngine->OrderSupport(i, target);
    } else if (building >= 0) {
      // A click on a gate storms it.
      m_pEngine->OrderAttackBuilding(i, building);
    } else {
      SPathPos destination = cell;
      // The first selected unit goes to the clicked cell, and each later one to a free cell near
      // its formation offset, falling back to the clicked cell.
      if (ordered > 0) {
        const SPathPos offset = FormationOffset(ordered);
        SPathPos free;
        if (m_pGrid->FindFreeCell({int16_t(cell.x + offset.x), int16_t(cell.y + offset.y)}, free, 3)) destination = free;
      }
      m_pEngine->OrderMove(i, destination);
      toGround = true;
    }
    m_pEngine->SetFastMove(i, fast);
    if (fast) PlayAt(kSfxRun, m_pArmy0->units[i]);
    ++ordered;
  }
  // Supporting a friend also makes that friend the only selected soldier.
  if (army == 0) SelectSoldier(target, true);
  if (toGround) {
    if (view) {
      double sx, sy;
      GridToScreen(cell.x + 0.5, cell.y + 0.5, sx, sy);
      view->SetTargetCross(float(sx), float(sy));
    }
    PlaySfx(kSfxTarget);
  }
}

int32_t CLandBattle::OnTargetBuildingUpdate(int32_t houseX, int32_t houseY) {
  if (!m_pGrid) return -1;
  const SPathPos cell = HouseToCell(houseX, houseY);
  const int32_t i = m_pGrid->TargetBuildingAt(cell.x, cell.y);
  if (i < 0) return -1;
  const CTownGrid::STargetBuilding& b = m_pGrid->GetTargetBuildings()[size_t(i)];
  // The sound of a falling building plays once per set-up, because SetUpArmies clears the flag.
  if (b.hp == 0 && !m_uBuildingSound) {
    if (ILandBattleView* view = GetLandBattleView()) {
      double sx, sy;
      GridToScreen(b.Centre().x + 0.5, b.Centre().y + 0.5, sx, sy);
      view->PlaySoundAt(kSfxBuildingDown, float(sx), float(sy));
    }
    m_uBuildingSound = 1;
  }
  return b.hp;
}

// ---------------------------------------------------------------------------------------------
// Save

void CLandBattle::Save(MemStream& stream) {
  // Values are written in the order Load reads them back; Load then checks the state, the men
  // against the arms and crew, and the duel flag.
  for (uint32_t value : {m_hAttacker.GetValue(), m_hConvoy.GetValue(), m_hTown.GetValue(), m_uSabreMen, m_uMusketMen,
                         m_uSabresCarried, m_uMusketsCarried, m_uCrew, m_uTicks, m_uRetreatTicks, m_uState})
    stream.WriteU32(value);
  stream.WriteU8(m_uResult);
  stream.WriteU8(m_uAnnexingNation);
  stream.WriteU8(m_uDuelPending);
}

void CLandBattle::Load(MemStream& stream, uint32_t) {
  m_hAttacker.MemoryRead(stream);
  m_hConvoy.MemoryRead(stream);
  m_hTown.MemoryRead(stream);
  m_uSabreMen = stream.ReadU32();
  m_uMusketMen = stream.ReadU32();
  m_uSabresCarried = stream.ReadU32();
  m_uMusketsCarried = stream.ReadU32();
  m_uCrew = stream.ReadU32();
  m_uTicks = stream.ReadU32();
  m_uRetreatTicks = stream.ReadU32();
  m_uState = stream.ReadU32();
  if (m_uState > kFinished) throw CLoadExeption(kSource, kLineBadState);
  if (m_uSabreMen > m_uSabresCarried || m_uMusketMen > m_uMusketsCarried || uint64_t(m_uSabreMen) + m_uMusketMen > m_uCrew)
    throw CLoadExeption(kSource, kLineBadMen);
  m_uResult = stream.ReadU8();
  m_uAnnexingNation = stream.ReadU8();
  m_uDuelPending = stream.ReadU8();
  if (m_uDuelPending > 1) throw CLoadExeption(kSource, kLineBadFlag);
  m_iQuestion = -1;
  // The armies are never saved: a fight read back is lost (StepFight, StepRetreat), and an
  // evaluation without armies counts no survivors.
  if (m_uState == kEvaluate) m_uState = kFighting;
  // After a load the limit is TimeLimit(0, 0) = 20 × 200 = 4000 ticks.
  m_uTimeLimit = TimeLimit(0, 0);
}
