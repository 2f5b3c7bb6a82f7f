/*
 * Runs a sea battle between two convoys as a state machine kept in m_uState. NewShipBattle creates
 * and registers the battle; Init records the convoys and owners and fills the ship slots, then
 * picks kSetUp when both sides bring battle ships and an unfought outcome otherwise. Step is
 * called each tick: SetUp places the slot ships in the m_Sea arena, kReady waits until the player
 * commands or releases a ship, and kFighting steps the arena (and may start a duel). Evaluate then
 * settles losses, the winner and the prize, the question states ask the player and move on in
 * OnAnswer, and Final tidies the convoys and deletes the destroyed ones. m_iQuestion is -1 while
 * no question is pending, and each asking state asks only then.
 */
#include "Simulation/Battles/OceanBattle.h"

#include <algorithm>
#include <new>

#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Battles/LandBattleSeams.h"
#include "Simulation/Captain.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventNationTimers.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Ships/ConvoyShipIterator.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

using namespace NGoods;

namespace {

// Each call takes the next value from the synchronisation's random generator, so the number and
// order of calls in SetUp decide the values every later call gets.
uint32_t SyncRandom() { return GetSynchronisation().GetRandom().Next(); }

bool IsPirate(int32_t type) { return type == CONVOY_PIRATE || type == CONVOY_ISLAND_PIRATE; }

// With no player handle (index kNoIndex) no trader counts as the player, not even an empty handle.
bool IsPlayerTrader(CHaendlerHandle trader) {
  const CHaendlerHandle player = GetPlayerHandle();
  return player.GetIndex() != NHandle::kNoIndex && trader == player;
}

// The loser types whose captured ships the player may sink (question 38).
bool MaySink(int32_t type) {
  switch (type) {
    case CONVOY_PIRATE:
    case CONVOY_MILITARY:
    case CONVOY_TREASURE:
    case CONVOY_ISLAND_PIRATE:
    case CONVOY_MISSION:
    case CONVOY_BUCCANEER: return true;
    default: return false;
  }
}

// A trader whose handle no longer resolves is skipped.
void OnHostile(CHaendlerHandle trader, CConvoyHandle convoy, uint8_t kind) {
  if (CHaendler* t = trader.Get()) t->OnHostileAct(convoy, kind);
}

}  // namespace

// Nothing happens without a captain service or when the convoy's captain is unknown to it.
void TrainCaptain(const CKonvoi& convoy) {
  IShipCaptains* captains = GetShipSeams().captains;
  if (captains && captains->Exists(convoy.GetCaptainHandle())) captains->TrainInBattle(convoy.GetCaptainHandle());
}

// ---------------------------------------------------------------------------------------
// Set-up

CBattleHandle NewShipBattle(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
  // A missing convoy on either side makes no battle and yields an empty handle.
  if (!attacker.Get() || !defender.Get()) return CBattleHandle();
  // The nothrow allocation lets a failed allocation raise the project's CException instead of
  // std::bad_alloc.
  auto* battle = new (std::nothrow) COceanBattle();
  if (!battle) throw CException(0, "NewShipBattle: COceanBattle can not be created");
  // The battle is added before Init runs, and Init passes GetHandle() to each convoy's
  // EnterBattle.
  const CBattleHandle handle = AddBattle(battle);
  battle->Init(attacker, defender, parent);
  return handle;
}

// Both handles must resolve; NewShipBattle checks this before calling.
void COceanBattle::Init(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent) {
  CKonvoi* convoys[2] = {attacker.Get(), defender.Get()};
  m_ahConvoys[0] = attacker;
  m_ahConvoys[1] = defender;
  m_hAttacker = convoys[0]->GetOwner();
  m_hDefender = convoys[1]->GetOwner();
  m_hParent = parent;
  std::fill(std::begin(m_ahSunk), std::end(m_ahSunk), CSchiffHandle());
  m_uSlotCount = 0;
  // A pirate convoy lying at its island has its cannon capacity remembered; entering the battle
  // takes it off the island, so it is looked at first. A defender of the island attack that is
  // this battle's parent counts as lying there (its choice battle took it off already).
  const CBaseElement* attack = parent.Get();
  for (CKonvoi* c : convoys)
    if (IsPirate(c->GetType()) &&
        (c->GetIsland().GetIndex() != NHandle::kNoIndex ||
         (attack && attack->GetType() == BATTLE_ISLAND_MAIN && attack->GetIsland() == c->GetOwnerIsland())))
      m_uCannonMark = c->GetCannonCapacity();
  // Only the attacker picks its battle ships here, but both convoys redistribute their arms after
  // entering.
  for (CKonvoi* c : convoys) c->EnterBattle(GetHandle());
  convoys[0]->PickBattleShips();
  for (CKonvoi* c : convoys) c->RedistributeArms();
  // Reports 0 and 1 follow the two convoys; report 2 is started later on the prize or on the
  // beaten convoy.
  m_aReports[0].Begin(attacker);
  m_aReports[1].Begin(defender);

  // The attacker's ships fill the slots first. The defender's continue at m_uSlotCount, and both
  // stop at kMaxSlots.
  bool armed[2] = {false, false};
  for (uint8_t side = 0; side < 2; ++side)
    m_uSlotCount = TakeShipSlots(m_ahConvoys[side], side, false, m_aSlots, m_uSlotCount, kMaxSlots, armed[side]);
  GetSynchronisation().SetBattleFastMode(true);
  // Examples: only the attacker armed, or neither armed, gives deciding 0; only the defender armed
  // gives 1. A player's deciding convoy is asked in kWonUnfought; any other goes straight to
  // kEvaluate.
  if (armed[0] && armed[1]) {
    m_uState = kSetUp;
  } else {
    const int deciding = armed[1] && !armed[0] ? 1 : 0;
    m_uState = convoys[deciding]->GetType() == CONVOY_PLAYER ? kWonUnfought : kEvaluate;
    // Without a sea battle the deciding convoy is the winner.
    m_uWinnerSide = static_cast<uint8_t>(deciding);
  }
  // No question is pending, so the first asking state will ask.
  m_iQuestion = -1;
}

// The arena variant comes from the defender's position. Example: pos (10, 22) gives 2 + 5 = 7, and
// 7 % 5 = 2. The added 5 and second % keep negative sums in 0..4. An open water radius over 3600
// adds 10 and over 900 adds 5, so the variant lies in 0..14. Without a defender it is drawn at
// random in the same range.
void COceanBattle::SetUp() {
  uint8_t variant = 0;
  if (const CKonvoi* c = m_ahConvoys[1].Get()) {
    const CMapPos pos = c->GetPos();
    variant = static_cast<uint8_t>(((pos.x / 4 + pos.y / 4) % 5 + 5) % 5);
    const CNavData* nav = GetNavData();
    const int32_t open = nav ? nav->OpenWaterRadius(pos) : 0;
    variant = static_cast<uint8_t>(variant + (open > 3600 ? 10 : open > 900 ? 5 : 0));
  } else {
    variant = static_cast<uint8_t>(SyncRandom() % 15);
  }
  m_Sea.SetupArena(false, CSeaBattle::kNoSlot, variant);

  // The duel candidate: one computer battle ship, the strongest of those who would fence.
  int candidate = -1;
  double best = 0;
  // Only computer battle ships not yet in the battle are looked at. Buccaneers always qualify, and
  // so does the fencing flag. Otherwise, unless fencing is barred, combat skill × 10 must reach a
  // draw of 0..99: skill 5 passes on 51 of 100 values.
  for (uint32_t i = 0; i < m_uSlotCount; ++i) {
    SBattleShipSlot& slot = m_aSlots[i];
    const CSchiff* ship = slot.ship.Get();
    if (!ship || (slot.flags & SBattleShipSlot::kPlayers) || !(slot.flags & SBattleShipSlot::kBattleShip) ||
        slot.IsInBattle())
      continue;
    const CKonvoi* convoy = ship->GetConvoy().Get();
    if (!convoy) continue;
    const uint32_t flags = convoy->GetConvoyFlags();
    uint8_t bits = 0;
    if (convoy->GetType() == CONVOY_BUCCANEER) {
      bits = SBattleShipSlot::kDuelCandidate | SBattleShipSlot::kBuccaneer;
    } else if (flags & CONVOY_FLAG_FENCING) {
      bits = SBattleShipSlot::kDuelCandidate;
    } else if (!(flags & CONVOY_FLAG_NO_FENCING)) {
      const CCaptain* captain = convoy->GetCaptainHandle().Get();
      const uint32_t fencing = captain ? captain->GetSkill(CCaptain::CSKILL_COMBAT) : 0;
      if (fencing * 10 >= SyncRandom() % 100) bits = SBattleShipSlot::kDuelCandidate;
    }
    if (!bits) continue;
    // Strength multiplies a random 50..100 by type rating, hull, max hull and cannons + 20; a
    // buccaneer's is scaled by sailors / 64, e.g. 128 sailors doubles it.
    double strength = static_cast<double>(SyncRandom() % 51 + 50) * ship->GetTypeRating() * ship->GetHull() *
                      ship->GetMaxHull() * (ship->GetCannons() + 20);
    if (bits & SBattleShipSlot::kBuccaneer) strength *= ship->GetSailors() / 64.0;
    // Ties keep the earlier candidate, and a new candidate clears both bits from the previous one,
    // so at most one slot ends up marked.
    if (candidate >= 0 && strength <= best) continue;
    if (candidate >= 0) m_aSlots[candidate].flags &= static_cast<uint8_t>(~(SBattleShipSlot::kDuelCandidate | SBattleShipSlot::kBuccaneer));
    slot.flags |= bits;
    candidate = static_cast<int>(i);
    best = strength;
  }

  // Every battle ship with a live handle is added to the arena, and only the first marked slot
  // enters as the duel ship. slot.index keeps the arena's index for that ship.
  bool duelShipGiven = false;
  for (uint32_t i = 0; i < m_uSlotCount; ++i) {
    SBattleShipSlot& slot = m_aSlots[i];
    if (!(slot.flags & SBattleShipSlot::kBattleShip) || !slot.ship.Get()) continue;
    const bool duelShip = !duelShipGiven && (slot.flags & SBattleShipSlot::kDuelCandidate);
    duelShipGiven = duelShipGiven || duelShip;
    slot.index = m_Sea.AddShip(slot.ship, duelShip);
    // The placed bit is set for computer ships and cleared for the player's; Evaluate treats
    // placed ships as the ones that fought.
    slot.flags = static_cast<uint8_t>((slot.flags & ~SBattleShipSlot::kPlaced) |
                                      ((slot.flags & SBattleShipSlot::kPlayers) ? 0 : SBattleShipSlot::kPlaced));
    // Only a buccaneer's ship becomes m_hDuelShip, which Final checks when deciding the
    // buccaneer's fate.
    if (slot.flags & SBattleShipSlot::kBuccaneer) m_hDuelShip = slot.ship;
  }

  if (ILandBattleView* view = GetLandBattleView()) view->EnterSeaBattle(GetHandle());
  m_uState = kReady;
  GetSynchronisation().SetBattleFastMode(true);
  // The synchronisation is paused after the switch to kReady, so kReady only refreshes positions
  // until the game runs again.
  GetSynchronisation().Pause();
  if (IMissionLink* missions = GetMissionLink()) missions->TriggerSeaBattleStart(GetHandle());
  m_Sea.UpdateShipPositions();
}

// The lead is a ship already under the player's command, or else the first waiting player ship.
// Both loops stop at the first empty arena slot.
void COceanBattle::FightOnAutomatic(CSeaBattle& sea) {
  // Every other ship enters as an escort; the first (or the one under command) is commanded
  // last, so that the player's side counts as fighting. Taking a ship sends the commanded one
  // back to wait.
  CShipLocal* lead = nullptr;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea.GetShip(i); ++i) {
    CShipLocal* ship = sea.GetShip(i);
    if (!ship->IsPlayers()) continue;
    if (ship->GetState() == SEASHIP_PLAYER || (!lead && ship->GetState() == SEASHIP_WAITING)) lead = ship;
  }
  for (uint8_t i = 0; i < CSeaBattle::kSlots && sea.GetShip(i); ++i) {
    CShipLocal* ship = sea.GetShip(i);
    if (ship == lead || !ship->IsPlayers() || ship->GetState() != SEASHIP_WAITING) continue;
    sea.TakeControl(ship->GetShipHandle());
    // A ship that TakeControl leaves in the player state has that command ended at once, so only
    // the lead is taken under command last.
    if (ship->GetState() == SEASHIP_PLAYER) ship->EndCommand();
  }
  // A lead already in the player state is left as it is.
  if (lead && lead->GetState() == SEASHIP_WAITING) sea.TakeControl(lead->GetShipHandle());
}

// The scan stops at the first empty arena slot.
bool PlayerReadyToFight(const CSeaBattle& sea) {
  // A ship under the player's command, or one he left to fight on its own.
  for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
    const CShipLocal* ship = sea.GetShip(i);
    if (!ship) break;
    if (ship->GetState() == SEASHIP_PLAYER || (ship->IsPlayers() && ship->GetState() == SEASHIP_ESCORTING)) return true;
  }
  return false;
}

// Ships come sorted by cannons. The scan stops after kMaxShips from this convoy or when count
// reaches max. Sunk ships, and with battleShipsOnly non-battle ships or ships in a state above
// SHIPSTATE_BATTLE, use no slot. The return value is the new slot count; a missing convoy returns
// count unchanged. armed is only ever set, never cleared.
uint8_t TakeShipSlots(CConvoyHandle convoy, uint8_t side, bool battleShipsOnly, SBattleShipSlot* slots, uint8_t count,
                      uint8_t max, bool& armed) {
  const CKonvoi* owner = convoy.Get();
  if (!owner) return count;
  const bool players = IsPlayerTrader(owner->GetOwner());
  CConvoyShipIterator it(convoy);
  it.SortBy(CConvoyShipIterator::kByCannons, battleShipsOnly);
  uint32_t taken = 0;
  while (CSchiff* ship = it.Next()) {
    if (taken == CConvoyShips::kMaxShips || count >= max) break;
    if (ship->GetHull() <= 0) continue;
    if (battleShipsOnly && (!ship->IsBattleShip() || ship->GetState() > SHIPSTATE_BATTLE)) continue;
    SBattleShipSlot& slot = slots[count++];
    ++taken;
    // The slot is reset first, so flags and index from an earlier use do not carry over.
    slot = SBattleShipSlot();
    slot.ship = ship->GetHandle();
    slot.startHull = static_cast<uint32_t>(ship->GetHull());
    slot.flags = static_cast<uint8_t>((side ? SBattleShipSlot::kSide : 0) | (players ? SBattleShipSlot::kPlayers : 0) |
                                      (ship->IsBattleShip() ? SBattleShipSlot::kBattleShip : 0));
    armed = armed || ship->IsBattleShip();
  }
  return count;
}

// ---------------------------------------------------------------------------------------
// The step

void COceanBattle::Ask(int32_t type, uint32_t first, uint32_t second) {
  // Without a question service m_iQuestion stays -1, so the asking state asks again on the next
  // step.
  IWorldQuestions* questions = GetWorldServices().questions;
  m_iQuestion = questions ? questions->AddQuestion(type, GetHandle().GetValue(), first, second) : -1;
}

// Side 0 is the attacker and side 1 the defender.
bool COceanBattle::IsPlayerSide(int side) const { return IsPlayerTrader(side == 0 ? m_hAttacker : m_hDefender); }

// Yields 1 whenever the attacker is not the player, even if the defender is not the player either.
int COceanBattle::PlayerSide() const { return IsPlayerSide(0) ? 0 : 1; }

// Returns false only for states outside the switch, kFinished among them, after asking for the
// finished battle to be removed. A kNew battle goes straight to kFinished.
bool COceanBattle::Step() {
  switch (m_uState) {
    case kNew: m_uState = kFinished; break;
    case kSetUp: SetUp(); break;
    case kReady:
      GetSynchronisation().SetBattleFastMode(true);
      m_Sea.PrepareShips();
      // While paused only the positions are refreshed; once running, the battle starts as soon as
      // the player commands or releases a ship.
      if (!GetSynchronisation().IsRunning()) {
        m_Sea.UpdateShipPositions();
      } else if (PlayerReadyToFight(m_Sea)) {
        m_uState = kFighting;
      }
      break;
    case kFighting: StepFight(); break;
    case kEvaluate: Evaluate(); break;
    case kSpoils:
      if (m_iQuestion == -1) {
        const CKonvoi* prize = m_hPrize.Get();
        const CConvoyBattleReport& r = m_aReports[2];
        // With a prize that has ships, the first value is 256 × battle ships + other ships from
        // report 2, e.g. 2 and 3 give 515. Otherwise it is 65536 × the number of sunk ships not
        // owned by the player, e.g. 2 gives 131072.
        uint32_t first = 0;
        if (prize && prize->GetShipCount() > 0) {
          first = 256u * r.GetBattleShips() + r.GetOtherShips();
        } else {
          uint32_t sunk = 0;
          for (const CSchiffHandle h : m_ahSunk) {
            const CSchiff* ship = h.Get();
            if (ship && !IsPlayerTrader(ship->GetOwner())) ++sunk;
          }
          first = 65536u * sunk;
        }
        const CKonvoi* loser = m_ahConvoys[1 - m_uWinnerSide].Get();
        // The prize's special value is sent only when the loser is a treasure convoy and a prize
        // exists.
        const uint32_t second = loser && loser->GetType() == CONVOY_TREASURE && prize ? prize->GetSpecialValue() : 0xFFFFFFFF;
        Ask(kQuestionSpoils, first, second);
      }
      break;
    case kPrize:
      // Without a prize the transfer and sink questions are skipped.
      if (!m_hPrize.Get()) {
        m_uState = kLeaveView;
      } else if (m_iQuestion == -1) {
        Ask(kQuestionTransfer, m_ahConvoys[PlayerSide()].GetValue(), m_hPrize.GetValue());
      }
      break;
    case kSinkPrize:
      if (m_iQuestion == -1) {
        const CKonvoi* loser = m_ahConvoys[1 - m_uWinnerSide].Get();
        const CKonvoi* prize = m_hPrize.Get();
        // The sink question is asked only when the prize still has ships and the loser's type is
        // one MaySink accepts; otherwise the prize is returned without asking.
        if (loser && prize && prize->GetShipCount() > 0 && MaySink(loser->GetType()))
          Ask(kQuestionSink, 0, 0);
        else
          m_uState = kReturnPrize;
      }
      break;
    case kReturnPrize: ReturnPrize(); break;
    case kWonUnfought:
      // A defender that no longer exists leaves nothing to ask about.
      if (!m_ahConvoys[1].Get()) {
        m_uState = kFinal;
      } else if (m_iQuestion == -1) {
        Ask(kQuestionWonUnfought, m_ahConvoys[1].Get()->GetShipCount(), 0xFFFFFFFF);
      }
      break;
    case kTakeUnfought:
      if (m_iQuestion == -1) {
        const int beaten = 1 - PlayerSide();
        // Report 2 starts on the beaten convoy before the transfer question, and OnAnswer ends it.
        m_aReports[2].Begin(m_ahConvoys[beaten]);
        Ask(kQuestionTransfer, m_ahConvoys[PlayerSide()].GetValue(), m_ahConvoys[beaten].GetValue());
      }
      break;
    case kSinkUnfought:
      if (m_iQuestion == -1) {
        const CKonvoi* c = m_ahConvoys[1].Get();
        if (c && c->GetShipCount() > 0 && MaySink(c->GetType()))
          Ask(kQuestionSink, 0, 0);
        else
          m_uState = kFinal;
      }
      break;
    case kLost: PlayerLost(); break;
    case kLossReport:
      if (m_iQuestion == -1) {
        // The player's report is ended before its losses are asked about.
        m_aReports[PlayerSide()].End();
        Ask(kQuestionLosses, static_cast<uint32_t>(PlayerSide()), 0xFFFFFFFF);
      }
      break;
    case kLeaveView:
      if (ILandBattleView* view = GetLandBattleView()) view->ReturnFromSeaBattle(GetHandle());
      m_uState = kFinal;
      break;
    case kFinal: Final(); break;
    default: RemoveBattleIfFinished(GetHandle()); return false;
  }
  return true;
}

// The duel check runs only until a duel has been fought and while none is running. Any non-player
// ship in SEASHIP_BOARDING_ALT counts as the duel ship boarding, and both sides must be boarding.
void COceanBattle::StepFight() {
  // The duel ship boarding a player's ship (the pair in the duel's boarding state) starts a
  // duel, once.
  if (!m_uDuelFought && !m_hDuel.Get()) {
    bool duelShipBoards = false, playerBoarded = false;
    for (uint8_t i = 0; i < CSeaBattle::kSlots; ++i) {
      const CShipLocal* ship = m_Sea.GetShip(i);
      if (!ship) break;
      if (ship->GetState() != SEASHIP_BOARDING_ALT) continue;
      (ship->IsPlayers() ? playerBoarded : duelShipBoards) = true;
    }
    if (duelShipBoards && playerBoarded) {
      m_hDuel = StartDuel(GetHandle());
      // When a duel starts, the arena is not stepped on this tick.
      if (m_hDuel.Get()) return;
    }
  }
  // The arena reporting the end of the fight moves the battle to evaluation on the next step.
  const bool over = m_Sea.Step();
  if (over) m_uState = kEvaluate;
  GetSynchronisation().SetBattleFastMode(true);
}

// Each handled state clears m_iQuestion after moving on, so the next state asks fresh. kReady and
// unhandled states return early and keep it.
void COceanBattle::OnAnswer(int32_t answer) {
  switch (m_uState) {
    case kReady:
      if (GetSynchronisation().IsRunning() && PlayerReadyToFight(m_Sea)) m_uState = kFighting;
      return;
    case kSpoils: m_uState = kPrize; break;
    case kPrize: m_uState = kSinkPrize; break;
    case kSinkPrize:
      // Answer 0 sinks the prize, with the winner's trader told of a kBeaten act for each ship.
      if (answer == 0) SinkConvoy(m_hPrize, m_uWinnerSide == 1 ? m_hDefender : m_hAttacker, CHaendler::kBeaten);
      m_uState = kReturnPrize;
      break;
    case kWonUnfought: m_uState = kTakeUnfought; break;
    case kTakeUnfought:
      m_uState = kSinkUnfought;
      m_aReports[2].End();
      break;
    case kSinkUnfought:
      // Answer 0 sinks the defender, with the attacker's trader told of a kSunk act for each ship.
      if (answer == 0) SinkConvoy(m_ahConvoys[1], m_hAttacker, CHaendler::kSunk);
      m_uState = kFinal;
      m_aReports[2].End();
      break;
    case kLossReport: m_uState = kLeaveView; break;
    default: return;
  }
  m_iQuestion = -1;
}

// Only a running fight takes a duel result. Marking the duel fought keeps StepFight from starting
// another. The first buccaneer convoy found supplies the captain and nation for the duel question,
// which gets 1 when the result is 0.
void COceanBattle::OnSubBattleResult(int32_t result) {
  if (m_uState != kFighting) return;
  m_uDuelFought = 1;
  m_hDuel = CBattleHandle();
  CKonvoi* buccaneer = nullptr;
  for (const CConvoyHandle h : m_ahConvoys)
    if (CKonvoi* c = h.Get(); c && !buccaneer && c->GetType() == CONVOY_BUCCANEER) buccaneer = c;
  const CCaptainHandle captain = buccaneer ? buccaneer->GetCaptainHandle() : CCaptainHandle();
  if (IWorldQuestions* questions = GetWorldServices().questions)
    questions->AddQuestion(kQuestionDuel, captain.GetValue(), result == 0 ? 1 : 0,
                           buccaneer ? buccaneer->GetNationByte() : 0);
  // A nonzero result applies boarding outcome 0 and leaves the buccaneer untouched.
  if (result != 0) {
    m_Sea.ApplyBoardingResult(0, buccaneer != nullptr);
    return;
  }
  if (buccaneer) {
    // The chronicle letter and capture happen only while the captain still resolves; the buccaneer
    // ends and gets a new captain either way.
    if (CCaptain* c = captain.Get()) {
      GetLetterHandler().CreateAndGet(
          SBuccaneerDestroyedRecord{{NLetterType::kChronicleBuccaneerDestroyed}, buccaneer->GetHandle(), 255});
      c->SetCaptive();
    }
    buccaneer->EndBuccaneer();
    buccaneer->ClearConvoyFlags(CKonvoi::kFlagReturnedToService);
    CreateConvoyCaptain(buccaneer->GetHandle());
  }
  // Clearing the duel ship makes Final's duel-ship test false, so together with m_uDuelFought
  // Final ends the buccaneer too.
  m_hDuelShip = CSchiffHandle();
  m_Sea.ApplyBoardingResult(1, false);
}

// ---------------------------------------------------------------------------------------
// The evaluation

void COceanBattle::Evaluate() {
  // An empty arena keeps the winner chosen in Init. The parent is told 2 for a defender win and 1
  // for an attacker win.
  m_Sea.MarkFleeingShips();
  if (m_Sea.GetShip(0)) m_uWinnerSide = m_Sea.GetWinnerSide();
  if (CBaseElement* parent = m_hParent.Get()) parent->OnSubBattleResult(m_uWinnerSide == 1 ? 2 : 1);
  if (CKonvoi* winner = m_ahConvoys[m_uWinnerSide].Get()) winner->GetMorale().Increase();

  int64_t hullSum[2] = {}, lostCapacity[2] = {}, idle[2] = {};
  int32_t moraleLost[2] = {}, moraleMax[2] = {};
  uint32_t sunk = 0;
  // Morale sums go by the convoy the ship is in now, and capacity sums by the slot's side. Hull
  // lost below the starting hull is clamped at 0.
  for (uint32_t i = 0; i < m_uSlotCount; ++i) {
    const SBattleShipSlot& slot = m_aSlots[i];
    CSchiff* ship = slot.ship.Get();
    if (!ship) continue;
    const CConvoyHandle in = ship->GetConvoy();
    const int c = in == m_ahConvoys[0] ? 0 : 1;
    const CHaendlerHandle other = c == 0 ? m_hDefender : m_hAttacker;
    const int32_t hull = ship->GetHull();
    const int32_t lost = std::max<int32_t>(static_cast<int32_t>(slot.startHull) - hull, 0);
    moraleLost[c] += lost;
    moraleMax[c] += ship->GetMaxHull();
    const int s = slot.Side();
    const int64_t fass = ship->GetFass();
    // Placed is what the sea battle took: the placed bit of the player's own ships is clear.
    if (slot.IsInBattle()) {
      hullSum[s] += ship->GetMaxHull();
      // A hull below 256 would divide by 0: it adds no lost capacity.
      if ((ship->GetMaxHull() >> 8) != 0) lostCapacity[s] += 2 * fass * (lost >> 8) / (ship->GetMaxHull() >> 8);
      // A sunk ship is credited to the other trader, kept for deletion in Final while kMaxSunk
      // allows, and taken out of its convoy.
      if (hull < 1) {
        if (CHaendler* t = other.Get()) t->GetAccount().AddShipsSunk(1);
        OnHostile(other, in, CHaendler::kSunk);
        if (sunk < kMaxSunk) m_ahSunk[sunk++] = slot.ship;
        if (CKonvoi* convoy = in.Get()) convoy->RemoveShipShare(slot.ship);
        ship->Detach();
      } else if (ship->GetState() == SHIPSTATE_BESIEGT) {
        OnHostile(other, in, CHaendler::kCaptured);
      }
    } else {
      // A ship that did not fight counts twice its fass as idle capacity. On the losing side it is
      // also reported captured and besieged.
      idle[s] += 2 * fass;
      if (s != m_uWinnerSide) {
        OnHostile(other, in, CHaendler::kCaptured);
        ship->SetBesieged();
      }
    }
  }
  // Cargo is lost before UpdateComposition and the morale drop are applied to the convoys.
  for (int c = 0; c < 2; ++c) LoseCargo(c, idle, hullSum, lostCapacity);
  for (int c = 0; c < 2; ++c)
    if (CKonvoi* convoy = m_ahConvoys[c].Get()) {
      convoy->UpdateComposition();
      convoy->GetMorale().DecreaseByLoss(moraleLost[c], moraleMax[c]);
    }

  if (CKonvoi* loser = m_ahConvoys[1 - m_uWinnerSide].Get()) {
    // The prize split from the loser loses its whole crew; report 2 records what it started with.
    m_hPrize = loser->SplitForBattle();
    m_aReports[2].Begin(m_hPrize);
    if (CKonvoi* prize = m_hPrize.Get()) prize->RemoveSailors(prize->GetCrew());
  }
  // When neither side is the player's, the spoils path is taken.
  const bool playerLost = (m_uWinnerSide == 1 && IsPlayerSide(0)) || (m_uWinnerSide == 0 && IsPlayerSide(1));
  if (playerLost) {
    m_uState = kLost;
  } else {
    m_uState = kSpoils;
    const CKonvoi* loser = m_ahConvoys[1].Get();
    // An attacker beating a treasure convoy books the prize's special value, capped at INT32_MAX.
    // The nation's fleet grows even when that value is 0.
    if (m_uWinnerSide == 0 && loser && loser->GetType() == CONVOY_TREASURE) {
      const CKonvoi* prize = m_hPrize.Get();
      const uint32_t treasure = prize ? prize->GetSpecialValue() : 0;
      if (treasure > 0)
        if (CHaendler* owner = m_hAttacker.Get())
          owner->GetAccount().Book(static_cast<int32_t>(std::min<uint32_t>(treasure, 0x7FFFFFFF)), kLootCategory);
      CEventNationTimers::GrowFleet(loser->GetNationByte());
    }
  }
  m_iQuestion = -1;
  GetSynchronisation().SetBattleFastMode(true);
}

// Goods exclude 3 load units per cannon. Nothing is lost when goods do not exceed the idle
// capacity, no capacity was lost, or the divisor is not positive.
void COceanBattle::LoseCargo(int side, const int64_t (&idle)[2], const int64_t (&hull)[2], const int64_t (&lost)[2]) {
  CKonvoi* convoy = m_ahConvoys[side].Get();
  if (!convoy) return;
  const int64_t goods = int64_t{convoy->GetLoad()} - 3 * int64_t{convoy->GetArmsAmount(KANONEN)};
  if (goods <= idle[side] || lost[side] <= 0 || idle[side] + hull[side] <= 0) return;
  // The loss ratio is fixed point with 16 fraction bits. Example: idle 0, hull 2000, lost 1000
  // gives 32768 (one half); with 600 goods, 300 units are lost.
  const int64_t ratio = (lost[side] << 16) / (idle[side] + hull[side]);
  int32_t amounts[CARDWAREN] = {}, shares[CARDWAREN] = {};
  for (uint8_t g = 0; g < CARDWAREN; ++g) amounts[g] = convoy->GetGoods(g);
  CargoLossShares(ratio, (ratio * (goods - idle[side])) >> 16, amounts, shares);
  for (uint8_t g = 0; g < CARDWAREN; ++g)
    if (shares[g] > 0) convoy->RemoveGoods(g, shares[g]);
}

// Goods are charged in index order. ratio × amount is accumulated with a half unit (0x8000) for
// rounding, and the whole units are taken while the fraction carries over. Example: ratio 32768,
// amounts 100 and 50, toLose 60: good 0 loses 50, leaving 10; good 1 would lose 25, so it loses
// the remaining 10. Later goods lose nothing.
void CargoLossShares(int64_t ratio, int64_t toLose, const int32_t (&amounts)[20], int32_t (&lost)[20]) {
  std::fill(std::begin(lost), std::end(lost), 0);
  int64_t acc = 0x8000;
  for (int g = 0; g < 20 && toLose > 0; ++g) {
    if (amounts[g] <= 0) continue;
    acc += ratio * amounts[g];
    const int64_t n = acc >> 16;
    if (toLose <= n) {
      lost[g] = static_cast<int32_t>(std::min<int64_t>(toLose, INT32_MAX));
      return;
    }
    lost[g] = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    toLose -= n;
    acc &= 0xFFFF;
  }
}

// Removes up to 30000 of each good and arm and up to 20000 sailors, capped by the crew. Every
// ship's hull is set to 0 and one hostile act is reported per ship.
void COceanBattle::SinkConvoy(CConvoyHandle handle, CHaendlerHandle trader, uint8_t kind) {
  CKonvoi* convoy = handle.Get();
  if (!convoy) return;
  for (uint8_t g = 0; g < CARDWAREN; ++g) convoy->RemoveGoods(g, 30000);
  for (uint8_t k = 0; k < CARDWEAPAMMO; ++k) convoy->RemoveArms(k, 30000);
  convoy->RemoveSailors(std::min<int32_t>(convoy->GetCrew(), 20000));
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (CSchiff* ship = convoy->GetShip(i)) {
      ship->SetHull(0);
      OnHostile(trader, handle, kind);
    }
}

void COceanBattle::ReturnPrize() {
  CKonvoi* loser = m_ahConvoys[1 - m_uWinnerSide].Get();
  if (loser && m_hPrize.Get()) {
    CConvoyBattleReport& report = m_aReports[2];
    // The ship counts read before and after End credit the winner: their difference as plundered,
    // the ended count less sunk as captured, and sunk as sunk. Each is clamped at 0 and narrowed
    // to uint8_t.
    const int32_t started = report.GetBattleShips() + report.GetOtherShips();
    report.End();
    const int32_t gone = report.GetBattleShips() + report.GetOtherShips();
    const int32_t sunk = report.GetBattleShipsSunk() + report.GetOtherShipsSunk();
    const CHaendlerHandle winnerTrader = m_uWinnerSide == 1 ? m_hDefender : m_hAttacker;
    if (CHaendler* winner = winnerTrader.Get()) {
      winner->GetAccount().AddShipsPlundered(static_cast<uint8_t>(std::max(started - gone, 0)));
      winner->GetAccount().AddShipsCaptured(static_cast<uint8_t>(std::max(gone - sunk, 0)));
      winner->GetAccount().AddShipsSunk(static_cast<uint8_t>(std::max(sunk, 0)));
      while (report.TakeLostShip().GetIndex() != NHandle::kNoIndex) winner->OnHostileAct(loser->GetHandle(), CHaendler::kBeaten);
    }
    // The crew removed in Evaluate comes back from the report before the prize merges into the
    // loser.
    if (CKonvoi* prize = m_hPrize.Get(); prize && report.GetSailors() > 0) prize->AddSailors(report.GetSailors());
    loser->MergeAfterBattle(m_hPrize);
    m_hPrize = CConvoyHandle();
  }
  m_iQuestion = -1;
  m_uState = kLeaveView;
}

// Here the computer side won. It takes the prize's live ships, most cargo first, and stops when a
// move leaves the ship outside the winner or the prize is gone.
void COceanBattle::PlayerLost() {
  CKonvoi* prize = m_hPrize.Get();
  CKonvoi* winner = m_ahConvoys[m_uWinnerSide].Get();
  if (prize && winner) {
    CConvoyShipIterator it(m_hPrize);
    it.SortBy(CConvoyShipIterator::kByCargo, false);
    while (CSchiff* ship = it.Next()) {
      if (ship->GetHull() <= 0) continue;
      const CSchiffHandle h = ship->GetHandle();
      prize->MoveShipWithCargo(*winner, h);
      if (!winner->HasShip(h)) break;
      if (!m_hPrize.Get()) break;
    }
    prize = m_hPrize.Get();
    if (prize) {
      const int64_t goods = int64_t{prize->GetLoad()} - 3 * int64_t{prize->GetArmsAmount(KANONEN)};
      const int64_t room = int64_t{winner->GetCargoCapacity()} - winner->GetLoad();
      if (goods > 0 && room > 0) {
        // Goods are scaled to the winner's free room. Example: room 300 and goods 600 give factor
        // 32768, so a good with 200 units yields a request for 101.
        const int64_t factor = room >= goods ? 65536 : (room * 65536) / goods;
        for (uint8_t g = 0; g < CARDWAREN; ++g) {
          const int64_t want = ((int64_t{prize->GetGoods(g)} * factor) >> 16) + 1;
          const int32_t taken = prize->RemoveGoods(g, static_cast<int32_t>(want));
          if (taken > 0) winner->AddGoods(g, taken);
        }
      }
      // Cannons take 3 units of room each, matching the goods sum above. The arms with lower
      // indices are taken up to 10000 each.
      const int64_t cannons = (int64_t{winner->GetCargoCapacity()} - winner->GetLoad()) / 3;
      if (cannons > 0) {
        const int32_t taken = prize->RemoveArms(KANONEN, static_cast<int32_t>(cannons));
        if (taken > 0) winner->AddArms(KANONEN, taken);
      }
      for (uint8_t k = 0; k < KANONEN; ++k) {
        const int32_t taken = prize->RemoveArms(k, 10000);
        if (taken > 0) winner->AddArms(k, taken);
      }
      m_aReports[2].End();
      // What remains of the prize, with its crew restored, merges into the player's convoy.
      if (m_aReports[2].GetSailors() > 0) prize->AddSailors(m_aReports[2].GetSailors());
      if (CKonvoi* mine = m_ahConvoys[PlayerSide()].Get()) mine->MergeAfterBattle(m_hPrize);
      m_hPrize = CConvoyHandle();
    }
  }
  m_uState = kLossReport;
  m_iQuestion = -1;
}

void COceanBattle::Final() {
  bool doomed[2] = {false, false};
  // The defender is handled first. Trading convoys have the amounts of their order town and
  // destination town updated.
  for (int c = 1; c >= 0; --c) {
    CKonvoi* convoy = m_ahConvoys[c].Get();
    if (!convoy) continue;
    convoy->ApplyHullDamage(1);
    const int32_t type = convoy->GetType();
    if (type == CONVOY_AI_TRADER || type == CONVOY_TRANSPORT) {
      if (const CConvoyTradeOrder* order = convoy->GetTradeOrder())
        if (CStadt* town = order->GetTown().Get()) town->UpdateTransAmounts();
      if (CStadt* town = convoy->GetTradeDestTown().Get()) town->UpdateTransAmounts();
    } else if (type == CONVOY_BUCCANEER) {
      const CSchiff* duelShip = m_hDuelShip.Get();
      bool afloat = false;
      for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
        if (const CSchiff* ship = convoy->GetShip(i)) afloat = afloat || ship->GetHull() > 0;
      const bool duelShipStays = duelShip && convoy->HasShip(m_hDuelShip) && duelShip->GetHull() > 0;
      // The buccaneer ends unless its duel ship is still with it and afloat, or no duel was fought
      // and any of its ships is afloat.
      if (!(duelShipStays || (!m_uDuelFought && afloat))) {
        GetLetterHandler().CreateAndGet(
            SBuccaneerDestroyedRecord{{NLetterType::kChronicleBuccaneerDestroyed}, convoy->GetHandle(), 255});
        convoy->EndBuccaneer();
        convoy->ClearConvoyFlags(CKonvoi::kFlagReturnedToService);
      }
    } else if (IsPirate(type) || type == CONVOY_MILITARY) {
      convoy->ClearCourse();
    }
    convoy->UpdateComposition();
    // The island of a marked pirate convoy counts the guns it lost as bounty points, which
    // the player is credited with at once.
    if (IsPirate(type) && m_uCannonMark != 0 && convoy->GetCannonCapacity() <= m_uCannonMark)
      if (CPiratesIsland* island = convoy->GetOwnerIsland().Get())
        island->AddBountyPoints(static_cast<int16_t>(std::min(m_uCannonMark - convoy->GetCannonCapacity(), 0x7FFF)), true);
    // Convoys with ships go back to sea and train their captain; computer convoys also pick battle
    // ships again. Empty convoys are marked for deletion, and the opposing trader is credited.
    if (convoy->GetShipCount() > 0) {
      convoy->ReturnToSea();
      TrainCaptain(*convoy);
      if (type != CONVOY_PLAYER) {
        convoy->PickBattleShips();
        convoy->RedistributeArms();
        convoy->UpdateVelocity();
      }
    } else {
      doomed[c] = true;
      if (CHaendler* winner = (c == 0 ? m_hDefender : m_hAttacker).Get()) {
        if (IsPirate(type)) winner->GetAccount().AddPirateDefeated();
        if (type == CONVOY_MILITARY || type == CONVOY_BUCCANEER) winner->GetAccount().AddWarshipDefeated();
      }
    }
  }
  // All reports end before the mission trigger, which gets the winner's convoy and report first.
  m_aReports[0].End();
  m_aReports[1].End();
  const int w = m_uWinnerSide;
  if (IMissionLink* missions = GetMissionLink())
    missions->TriggerSeaBattleEnd(m_ahConvoys[w], m_ahConvoys[1 - w], m_aReports[w], m_aReports[1 - w], m_aReports[2]);
  // Empty convoys and sunk ships are deleted only after the mission trigger has seen the handles.
  for (int c = 0; c < 2; ++c)
    if (doomed[c] && m_ahConvoys[c].Get()) CConvoyCreate::DeleteKonvoi(m_ahConvoys[c]);
  for (CSchiffHandle& h : m_ahSunk) {
    if (h.Get()) DeleteSchiff(h);
    h = CSchiffHandle();
  }
  m_uState = kFinished;
}

const SBattleResultBlock* COceanBattle::GetResultBlock(int32_t side) const {
  // Only sides 0 and 1 have a result block; report 2 has none.
  return side == 0 || side == 1 ? ResultBlockOf(m_aReports[side], m_aBlocks[side]) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Save and load

void COceanBattle::Save(MemStream& stream) {
  // Write order: seven handles, the sunk list, the arena, three reports, state, cannon mark, slot
  // count, winner, duel flag, question. Load reads in the same order.
  for (uint32_t value : {m_hAttacker.GetValue(), m_hDefender.GetValue(), m_ahConvoys[0].GetValue(),
                         m_ahConvoys[1].GetValue(), m_hPrize.GetValue(), m_hParent.GetValue(), m_hDuelShip.GetValue()})
    stream.WriteU32(value);
  for (const CSchiffHandle h : m_ahSunk) stream.WriteU32(h.GetValue());
  m_Sea.Save(stream);
  for (CConvoyBattleReport& report : m_aReports) report.Save(stream);
  stream.WriteU32(m_uState);
  stream.WriteU16(m_uCannonMark);
  stream.WriteU8(m_uSlotCount);
  stream.WriteU8(m_uWinnerSide);
  stream.WriteU8(m_uDuelFought);
  stream.WriteI32(m_iQuestion);
}

void COceanBattle::Load(MemStream& stream, uint32_t version) {
  m_hAttacker.MemoryRead(stream);
  m_hDefender.MemoryRead(stream);
  m_ahConvoys[0].MemoryRead(stream);
  m_ahConvoys[1].MemoryRead(stream);
  m_hPrize.MemoryRead(stream);
  m_hParent.MemoryRead(stream);
  m_hDuelShip.MemoryRead(stream);
  for (CSchiffHandle& h : m_ahSunk) h.MemoryRead(stream);
  m_Sea.Load(stream, version);
  for (CConvoyBattleReport& report : m_aReports) report.Load(stream, version);
  m_uState = stream.ReadU32();
  // A state beyond kFinished rejects the save.
  if (m_uState > kFinished) throw CLoadExeption(kSource, kLineBadState);
  m_uCannonMark = stream.ReadU16();
  m_uSlotCount = stream.ReadU8();
  // A slot count over kMaxSlots rejects the save.
  if (m_uSlotCount > kMaxSlots) throw CLoadExeption(kSource, kLineBadSlots);
  // Any nonzero byte reads as side 1.
  m_uWinnerSide = stream.ReadU8() ? 1 : 0;
  m_uDuelFought = stream.ReadU8();
  // The saved question id is read only to move past it.
  stream.ReadI32();
  // The question store keeps nothing over a load: the state asks again.
  m_iQuestion = -1;
  // The slots are not saved: a loaded battle evaluates only what its convoys still hold.
  for (SBattleShipSlot& slot : m_aSlots) slot = SBattleShipSlot();
}
