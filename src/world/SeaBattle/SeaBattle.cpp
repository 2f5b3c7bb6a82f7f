/*
 * Runs one sea battle whose ships and towers sit in a fixed array of slots, where the first empty
 * slot ends every scan. Set-up fixes the arena size, the wind and the shoals, then fills slots
 * with convoy ships and towers. Step runs one tick: wind, collisions, tactics, each ship's Update,
 * then an end test over the OR of the ships' status bits. The player's commands reach only the
 * ships in the matching states. Save and Load keep the balls, shoals, slots and counters in one
 * order, and Load recomputes the derived values. All battles share one collider per ship type,
 * freed when the live-battle count says the last battle is going.
 */
#include "SeaBattle/SeaBattle.h"

#include <cmath>
#include <new>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/ArenaEntry.h"
#include "SeaBattle/Gunnery.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/SeaBattleTactics.h"
#include "SeaBattle/ShipCollider.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

namespace {
// Battles constructed and not yet destroyed; the destructor that takes it below 2 frees the shared
// colliders.
uint32_t g_uLiveBattles = 0;

// One collider slot per ship type, shared by every battle and filled on first request.
std::array<std::unique_ptr<CShipCollider>, NShipGeometry::kTypes>& SharedColliders() {
  static std::array<std::unique_ptr<CShipCollider>, NShipGeometry::kTypes> colliders;
  return colliders;
}

// The low 8 bits of the value truncated towards zero (a value that is no number gives 0).
uint8_t LowByteOfTruncated(float v) {
  if (!std::isfinite(v)) return 0;
  // fmod keeps the sign and the cast wraps, so 300.7 gives 44.7, then 44; -1.5 gives -1, then 255.
  return static_cast<uint8_t>(static_cast<int32_t>(std::fmod(v, 256.0f)));
}

std::unique_ptr<CShipLocal> NewShip() {
  // A failed allocation becomes the project's CException instead of a null ship.
  std::unique_ptr<CShipLocal> ship(new (std::nothrow) CShipLocal);
  if (!ship) throw CException(0, "CSeaBattle: cannot create CShipLocal");
  return ship;
}

bool IsFree(const std::unique_ptr<CShipLocal>& slot) { return !slot; }
}  // namespace

CSeaBattle::CSeaBattle(CBaseElement* owner) : m_pOwner(owner) { ++g_uLiveBattles; }

// Every slot is emptied first, which also takes each ship out of the container.
CSeaBattle::~CSeaBattle() {
  for (uint8_t i = 0; i < kSlots; ++i) ClearSlot(i);
  // A count of 1, or of 0 from an unbalanced pair, means this is the last battle: the count is
  // pinned at 0 and the colliders go.
  if (g_uLiveBattles >= 2) {
    --g_uLiveBattles;
  } else {
    g_uLiveBattles = 0;
    for (auto& collider : SharedColliders()) collider.reset();
  }
}

CShipCollider* CSeaBattle::CreateShipCollider(uint8_t type) {
  // Out-of-range types get no collider; in range, the collider is built once, by type, and later
  // calls return the same pointer, which stays owned by the shared array.
  if (type >= NShipGeometry::kTypes) return nullptr;
  std::unique_ptr<CShipCollider>& shared = SharedColliders()[type];
  if (!shared) {
    std::unique_ptr<CShipCollider> made(new (std::nothrow) CShipCollider);
    if (!made) throw CException(0, "CSeaBattle: cannot create CShipCollider");
    *made = CShipCollider(type);
    shared = std::move(made);
  }
  return shared.get();
}

void CSeaBattle::SetupCones() {
  // A rank of 0 gives 2 degrees, tan ≈ 0.0349, the value the field starts with; rank 3 gives 5
  // degrees, tan ≈ 0.0875.
  const float degrees = 2.0f + CShipBase::GetPlayerRank();
  m_fFireArcTan = std::tan(degrees * 0.017453292f);
}

void CSeaBattle::ReplanTactics(bool full) {
  // A temporary planner over this battle; nothing of it outlives the call.
  CSeaBattleTactics tactics(*this);
  if (full)
    tactics.Plan();
  else
    tactics.Replan();
}

uint32_t CSeaBattle::GetLiveBattles() { return g_uLiveBattles; }

void CSeaBattle::ClearSlot(uint8_t slot) {
  std::unique_ptr<CShipLocal>& ship = m_apShips[slot];
  if (!ship) return;
  // Only a ship marked contained is removed from the container; towers never are.
  if (ship->IsContained()) m_ShipContainer.Remove(ship.get());
  ship.reset();
}

// ---------------------------------------------------------------------------------------
// Set-up

void CSeaBattle::SetupArena(bool coast, uint8_t direction, uint8_t seaVariant) {
  if (coast) {
    m_uWidth = kCoastWidth;
    m_uHeight = kCoastHeight;
    // Direction steps are eighths of a 256-byte turn, plus 86..170 that wraps: direction 2 gives
    // 150..234, direction 7 wraps 310..394 to 54..138.
    m_uWindByte = static_cast<uint8_t>(direction * 32 + GetWelt().GetRandom().Next() % 85 + 86);
  } else {
    m_uWidth = m_uHeight = kSeaSize;
    m_uWindByte = static_cast<uint8_t>(GetWelt().GetRandom().Next());
  }
  m_uSeaVariant = seaVariant;
  if (!coast) {
    // A placed shoal costs two of the budget, a refused place one.
    CRandom& random = GetSynchronisation().GetRandom();
    // Variants 0..4 give a budget of 12, 5..9 give 6, and 10 or more (255 included) give none.
    // Each try spends one and each placed shoal one more, so at most 6 shoals are placed.
    for (int32_t n = 12 - (seaVariant / 5) * 6; n > 0;) {
      --n;
      const float x = static_cast<float>(random.Next() % kSeaSize);
      const float y = static_cast<float>(random.Next() % kSeaSize);
      if (m_Obstacles.Place(x, y)) --n;
    }
  }
  // A zero turn makes the first Step draw a new wind change; the angle is rebuilt from the byte.
  m_iWindTurn = 0;
  m_uNoEngagement = 0;
  m_uTargetedSlots = 0;
  m_fWindAngle = m_uWindByte * kByteAngle;
  ComputeRangeTables();
  SetupCones();
}

uint8_t CSeaBattle::AddShip(CSchiffHandle handle, bool duelShip) {
  uint8_t slot = 0;
  bool playerBefore = false;
  while (slot < kSlots && !IsFree(m_apShips[slot])) playerBefore |= m_apShips[slot++]->IsPlayers();
  if (slot == kSlots) return kNoSlot;

  std::unique_ptr<CShipLocal> made = NewShip();
  made->SetOwner(this, m_apShips.data());
  made->SetupFromShip(slot, handle, duelShip);
  CShipLocal& ship = *made;
  // Only the first ship added sets the player side: its own side if it is the player's, else the
  // other one.
  if (m_uPlayerSide > 1) {
    m_uPlayerSide = ship.IsPlayers() ? ship.GetSide() : static_cast<uint8_t>(1 - ship.GetSide());
    SetSideFactors(m_uPlayerSide);
  }
  m_apShips[slot] = std::move(made);
  m_ShipContainer.Add(&ship);
  ship.SetContained(true);
  if (ship.IsPlayers()) {
    // Only the first of the player's ships takes control; later ones wait.
    if (!playerBefore) TakeControl(ship.GetShipHandle());
  } else {
    ship.OnNoCannons();
    ship.MarkDirty();
  }
  return slot;
}

void CSeaBattle::AddTower(SCannonTower& tower) {
  uint8_t slot = 0;
  while (slot < kSlots && !IsFree(m_apShips[slot])) ++slot;
  if (slot == kSlots) return;
  std::unique_ptr<CShipLocal> made = NewShip();
  made->SetOwner(this, m_apShips.data());
  float x = 0, y = 0;
  TowerPoint(tower.column, tower.row, x, y);
  made->SetupTower(slot, x, y, tower.column, tower.row);
  m_apShips[slot] = std::move(made);
  tower.slot = slot;
}

void CSeaBattle::TowerPoint(uint8_t column, uint8_t row, float& x, float& y) {
  // x is 34 per column plus 34 on odd rows or 17 on even ones; y falls 10.5 per row, scaled by
  // 34/21. Row 0 gives (2373 + 2.1) × 1.619 ≈ 3845.4, and row 2 gives ≈ 3811.4.
  x = 34.0f * column + ((row & 1) ? 34.0f : 17.0f);
  y = (2373.0f - (row * 0.5f - 0.1f) * 21.0f) * 1.6190476f;
}

void CSeaBattle::PlaceCoastObstacles(uint32_t seed) {
  // Shoals go into the middle two thirds of each axis: on the 4352-wide coast arena, x runs from
  // 725 to 725 + 2900.
  const uint32_t spanX = 2 * m_uWidth / 3, spanY = 2 * m_uHeight / 3;
  if (spanX == 0 || spanY == 0) return;
  // A local generator seeded from seed, not the shared ones, so the same seed draws the same
  // places.
  CRandom random;
  random.Seed(seed);
  uint32_t count = random.Next() % 5 + 3;
  // Wants 3..7 shoals but stops after 30 tries; points on land or refused by the shoals spend a
  // try.
  for (int attempt = 0; attempt < 30 && count > 0; ++attempt) {
    const float x = static_cast<float>(m_uWidth / 6 + random.Next() % spanX);
    const float y = static_cast<float>(m_uHeight / 6 + random.Next() % spanY);
    if (!GetCoast().IsOnLand(x, y) && m_Obstacles.Place(x, y)) --count;
  }
}

// ---------------------------------------------------------------------------------------
// The tick

void CSeaBattle::PrepareShips() {
  ForEachShip([](CShipLocal& ship) {
    ship.Avoid().Clear();
    ship.SetTargetMarked(0);
    ship.Body().ResetBrake();
  });
}

void CSeaBattle::RebuildTransforms() {
  ForEachShip([](CShipLocal& ship) { ship.Body().UpdateTransform(); });
}

void CSeaBattle::UpdateShipPositions() {
  // Unlike StepShipBodies, every ship is also flagged to be drawn again.
  ForEachShip([](CShipLocal& ship) { ship.MarkDirty(); });
  RebuildTransforms();
  ++m_uTickCount;
}

void CSeaBattle::StepShipBodies() {
  RebuildTransforms();
  ++m_uTickCount;
}

void CSeaBattle::MarkFleeingShips() {
  ForEachShip([](CShipLocal& ship) {
    if (ship.GetState() != SEASHIP_RETREATING && ship.GetState() != SEASHIP_FLEEING_OUT) return;
    if (CSchiff* record = ship.GetWorldShip()) record->SetFleeing();
  });
}

void CSeaBattle::ChangeWind() {
  CRandom& random = GetSynchronisation().GetRandom();
  // d runs from -255 to 255. If d is not a multiple of 16 (so never 0), the turn is d ± 64,
  // 65..319 in size. Odd multiples of 16 add 2048..5119, and multiples of 32, 0 included, add
  // 2048..10239. Zero turns positive, and the largest, 10463, fits int16.
  const int32_t d = static_cast<int32_t>(random.Next() % 511) - 255;
  int32_t turn = d;
  if (d & 15) {
    turn = d >= 0 ? d + 64 : d - 64;
  } else {
    const uint32_t r = random.Next();
    const int32_t amount = static_cast<int32_t>(((d & 31) ? r % 3072 : r & 8191) + 2048);
    turn = d >= 0 ? d + amount : d - amount;
  }
  m_iWindTurn = static_cast<int16_t>(turn);
}

bool CSeaBattle::Step() {
  const SBattleData& constants = GetBattleConstants().battle;
  CSynchronisation& sync = GetSynchronisation();
  if (constants.msecTS > 0) sync.SetFastTickLength(static_cast<uint32_t>(constants.msecTS));
  if (ISeaBattlePresentation* view = GetSeaBattleSeams().presentation) view->StepRipples();

  PrepareShips();
  m_uTargetedSlots = 0;

  if (m_iWindTurn != 0) {
    // The turn counts ticks left; each tick moves the angle one step towards its sign and spends
    // one.
    m_fWindAngle += m_iWindTurn > 0 ? kWindStep : -kWindStep;
    m_iWindTurn = static_cast<int16_t>(m_iWindTurn > 0 ? m_iWindTurn - 1 : m_iWindTurn + 1);
    // 40.743664 is 1/kByteAngle and 0.0122718 half of kByteAngle, so the byte is the nearest 1/256
    // turn: 9.6 bytes gives 10.1, then 10.
    m_uWindByte = LowByteOfTruncated((m_fWindAngle + 0.012271847f) * 40.743664f);
  }
  // A turn spent this tick is replaced in the same tick.
  if (m_iWindTurn == 0) ChangeWind();

  m_Obstacles.Collide(GetSlots());
  if (GetCoast().HasCoast()) GetCoast().Collide(GetSlots());
  Update(GetSlots());

  // With logMask 15, every 16th tick (tick 0 first) runs the full plan; other ticks run the short
  // one only after RequestReplan.
  const bool fullPass = (m_uBattleTicks & static_cast<uint32_t>(constants.logMask)) == 0;
  if (fullPass) m_uReplanPending = 1;
  if (m_uReplanPending) {
    ReplanTactics(fullPass);
    m_uReplanPending = 0;
  }

  uint32_t status = 0;
  // Each ship's Update reports its bits; the end test reads only their OR.
  ForEachShip([&](CShipLocal& ship) { status |= ship.Update(); });
  RebuildTransforms();
  ++m_uTickCount;
  ++m_uBattleTicks;

  // Both sides still fight.
  if ((status & CShipLocal::kStatusCommanded) && (status & CShipLocal::kStatusComputer)) {
    m_uSelectTimer = 0;
    m_uFinishTicks = 0;
    // Both sides alive: any count in progress stops, and no engagement lets EndRetreats act.
    m_uNoEngagement = (status & CShipLocal::kStatusEngaged) ? 0 : 1;
    return false;
  }
  m_uNoEngagement = 0;
  // finStepsSpec applies once the end cue made the view follow a ship.
  const int64_t finish = m_uLongFinish ? constants.finStepsSpec : constants.finSteps;
  if (!(status & CShipLocal::kStatusComputer)) {
    // No computer ship left: the player has won. A count begun for his loss (his commanded
    // ship sank while escorts fought on) starts again for the win.
    m_uSelectTimer = 0;
    if (m_uFinishTicks > 0 && m_uTieBreakSide != m_uPlayerSide) m_uFinishTicks = 0;
    // The first counted tick plays the result and gives the cue; later ticks end the battle once
    // the count passes finish, that is on count finish + 1.
    if (++m_uFinishTicks == 1) {
      NSeaBattleSound::PlayResult(true);
      GiveEndCue();
      m_uTieBreakSide = m_uPlayerSide;
      return false;
    }
    return m_uFinishTicks > finish;
  }
  if ((status & CShipLocal::kStatusWaiting) && !(status & CShipLocal::kStatusCommanded)) {
    // The player's ships wait to be placed; fast-forward keeps the time the same in real time.
    m_uFinishTicks = 0;
    // With selSteps 100, the battle ends after 101 normal ticks, or after 808 fast-forwarded ones.
    m_uSelectTimer += sync.IsFastForward() ? 1 : 8;
    return m_uSelectTimer / 8 > static_cast<int64_t>(constants.selSteps);
  }
  // No player's ship commanded, boarding or waiting: the player has lost. A count begun for
  // his win starts again for the loss.
  m_uSelectTimer = 0;
  // A count begun while the player was winning starts again.
  if (m_uFinishTicks > 0 && m_uTieBreakSide == m_uPlayerSide) m_uFinishTicks = 0;
  if (++m_uFinishTicks == 1) {
    NSeaBattleSound::PlayResult(false);
    GiveEndCue();
    m_uTieBreakSide = static_cast<uint8_t>(1 - m_uPlayerSide);
    return false;
  }
  // A player's ship under automatic control still holds the end.
  return m_uFinishTicks >= finish && !(status & CShipLocal::kStatusEscorting);
}

void CSeaBattle::GiveEndCue() {
  const CShipLocal* target = nullptr;
  ForEachShip([&](const CShipLocal& ship) {
    // First choice: the first commanded player's ship at least 300 from every edge.
    if (target || !ship.IsPlayers() || ship.GetState() != SEASHIP_PLAYER) return;
    const float x = ship.GetX(), y = ship.GetY();
    if (x > 300 && y > 300 && x < m_uWidth - 300.0f && y < m_uHeight - 300.0f) target = &ship;
  });
  if (!target) {
    ForEachShip([&](const CShipLocal& ship) {
      if (!ship.IsPlayers() || ship.GetState() != SEASHIP_SINKING) return;
      // Else the player's sinking ship with the greatest sinkDepth, the first one on ties.
      if (!target || ship.Body().sinkDepth > target->Body().sinkDepth) target = &ship;
    });
  }
  // The chance is drawn whether or not a view shows the battle.
  const uint32_t r = GetWelt().GetRandom().Next() % 100001;
  // r runs from 0 to 100000; the cue needs r ≤ pSpecial and a target, and the long finish applies
  // only if the view agrees to follow.
  if (r > static_cast<uint32_t>(GetBattleConstants().battle.pSpecial) || !target) return;
  ISeaBattlePresentation* view = GetSeaBattleSeams().presentation;
  if (view && view->FollowShip(target->GetSlot(), 1, 10000)) m_uLongFinish = 1;
}

// ---------------------------------------------------------------------------------------
// Results

uint8_t CSeaBattle::GetWinnerSide() const {
  uint32_t fighting[2] = {0, 0};
  ForEachShip([&](const CShipLocal& ship) {
    // Ships still fighting are counted by their side index, 0 or 1.
    if (NSeaShipStates::StillFights(ship.GetState())) ++fighting[ship.GetSide()];
  });
  // A tie goes to side 1 unless the tie-break side is 0; the unset value 255 also gives 1.
  if (fighting[0] == fighting[1]) return m_uTieBreakSide != 0 ? 1 : 0;
  return fighting[1] > fighting[0] ? 1 : 0;
}

void CSeaBattle::ApplyBoardingResult(uint8_t ownerBit, bool flag) {
  ForEachShip([&](CShipLocal& ship) {
    if (ship.GetState() != SEASHIP_BOARDING_ALT) return;
    if ((ship.GetKindFlags() & CShipBase::kPlayers) == ownerBit) {
      uint8_t tactics = ship.GetTacticFlags();
      // The duel-ship bit survives only for a ship that both had the boarding mark and received a
      // true flag; otherwise both bits are cleared.
      const bool result = flag && (tactics & CShipBase::kBoardingMark);
      tactics &= static_cast<uint8_t>(~(CShipBase::kDuelShip | CShipBase::kBoardingMark));
      if (result) tactics |= CShipBase::kDuelShip;
      ship.SetTacticFlags(tactics);
    } else {
      // The other side's boarding ships lose 1000 crew and their fight strength is recomputed.
      ship.AddCrewLoss(CFixed16::FromInt(1000));
      ship.ComputeFightStrength();
    }
  });
}

CShipLocal* CSeaBattle::GetPlayerShip() const {
  CShipLocal* boarding = nullptr;
  CShipLocal* escorting = nullptr;
  for (const auto& slot : m_apShips) {
    CShipLocal* ship = slot.get();
    if (!ship) break;
    const int32_t state = ship->GetState();
    const bool isBoarding = state == SEASHIP_BOARDING || state == SEASHIP_BOARDING_ALT;
    // The first commanded ship, or a boarding ship that was commanded, wins at once; the fallbacks
    // keep the last match in slot order.
    if (state == SEASHIP_PLAYER || (isBoarding && ship->WasPlayerControlled())) return ship;
    if (isBoarding) boarding = ship;
    if (state == SEASHIP_ESCORTING) escorting = ship;
  }
  return boarding ? boarding : escorting;
}

// ---------------------------------------------------------------------------------------
// The player's commands

void CSeaBattle::TakeControl(CSchiffHandle handle) {
  CShipLocal* wanted = nullptr;
  ForEachShip([&](CShipLocal& ship) {
    if (!wanted && ship.GetShipHandle() == handle) wanted = &ship;
  });
  // Only a player's ship waiting to enter can take control; any other handle does nothing.
  if (!wanted || !wanted->IsPlayers() || wanted->GetState() != SEASHIP_WAITING) return;
  const bool beforeFirstTick = m_uBattleTicks == 0;
  ForEachShip([&](CShipLocal& ship) {
    ship.MarkDirty();
    if (!ship.IsPlayers()) return;
    if (&ship == wanted) {
      // Placement starts from the absolute coordinates and may move them before the ship enters.
      float x = std::fabs(ship.GetX()), y = std::fabs(ship.GetY());
      NArenaEntry::PlaceEnteringShip(*this, ship, beforeFirstTick, x, y);
      ship.EnterArena(x, y);
    } else if (ship.GetState() == SEASHIP_PLAYER) {
      // A ship commanded before withdraws, and the player's other ships remember their commands.
      ship.WithdrawBeforeStart();
    } else {
      ship.RememberCommand();
    }
  });
  // Before the first tick no Step has rebuilt the transforms, so it is done here for the placed
  // ship.
  if (beforeFirstTick) {
    RebuildTransforms();
    ++m_uTickCount;
  }
}

void CSeaBattle::SetAmmunition(uint8_t kind) {
  bool voiced = false;
  ForEachShip([&](CShipLocal& ship) {
    const int32_t state = ship.GetState();
    if (!ship.IsPlayers() || (state != SEASHIP_PLAYER && state != SEASHIP_WAITING)) return;
    const uint8_t before = ship.GetAmmunition();
    ship.SetAmmunition(kind);
    // The voice plays once, and only for a ship whose ammunition really changed to kind; a ship
    // that refuses kind stays silent.
    if (!voiced && before != kind && ship.GetAmmunition() == kind) {
      voiced = true;
      NSeaBattleSound::PlayAmmunitionVoice(kind);
    }
    if (state != SEASHIP_PLAYER) return;
    if (ISeaBattlePresentation* view = GetSeaBattleSeams().presentation)
      view->ShowRangeRing(ship.GetSlot(), GetAmmunitionTables().range[kind < CBullet::kKinds ? kind : 0]);
  });
}

void CSeaBattle::SteerPlayerShip(float x, float y) {
  ForEachShip([&](CShipLocal& ship) {
    if (ship.GetState() == SEASHIP_PLAYER) ship.OrderHeadingTowards(x, y);
  });
}

void CSeaBattle::FirePlayerShip() {
  ForEachShip([](CShipLocal& ship) {
    if (ship.GetState() == SEASHIP_PLAYER) NGunnery::FirePlayerBroadside(ship);
  });
}

void CSeaBattle::HoldFire(bool on) {
  ForEachShip([&](CShipLocal& ship) {
    if (ship.IsPlayers()) ship.HoldFire(on);
  });
}

void CSeaBattle::EndRetreats() {
  // Acts only when the last Step found both sides alive and none engaged.
  if (!m_uNoEngagement) return;
  ForEachShip([](CShipLocal& ship) { ship.EndRetreat(); });
}

uint32_t CSeaBattle::GetSelectSecondsLeft() const {
  const SBattleData& constants = GetBattleConstants().battle;
  const int64_t ticks = m_uSelectTimer / 8;
  // Example: selSteps 100, timer 400 (50 ticks) and msecTS 40 leave 2000 ms, 2 s; 2001 ms rounds
  // up to 3. A zero or negative msecTS gives 0.
  if (m_uSelectTimer == 0 || ticks >= constants.selSteps) return 0;
  const int64_t milliseconds = (constants.selSteps - ticks) * constants.msecTS;
  return milliseconds > 0 ? static_cast<uint32_t>((milliseconds + 999) / 1000) : 0;
}

void CSeaBattle::OffsetTowers(float dx, float dy) {
  // dy uses the same 34/21 scale as TowerPoint's y.
  ForEachShip([&](CShipLocal& ship) { ship.ShiftTower(dx, dy * 34.0f / 21.0f); });
}

void CSeaBattle::MarkTargetSlot(uint8_t slot) {
  // Slots 32 and above are ignored; Step clears the mask every tick.
  if (slot < 32) m_uTargetedSlots |= uint32_t{1} << slot;
}

uint16_t CSeaBattle::GetActiveTowerMask() const {
  uint16_t mask = 0;
  for (uint8_t i = 0; i < kSlots; ++i)
    if (m_apShips[i] && m_apShips[i]->GetState() == SEASHIP_TOWER) mask = static_cast<uint16_t>(mask | (1u << i));
  return mask;
}

// ---------------------------------------------------------------------------------------
// Saving

void CSeaBattle::Save(MemStream& stream) const {
  // Load reads in this order: balls, shoals, one presence byte per slot with its record, then the
  // counters. The select and finish counts, the wind turn and angle, the long finish and the
  // marked slots are not written.
  CBulletArray::Save(stream);
  m_Obstacles.Save(stream);
  for (const auto& ship : m_apShips) {
    stream.WriteU8(ship ? 1 : 0);
    if (ship) ship->Save(stream);
  }
  stream.WriteU32(m_uBattleTicks);
  stream.WriteU32(m_uTickCount);
  stream.WriteU32(m_uWidth);
  stream.WriteU32(m_uHeight);
  stream.WriteU8(m_uWindByte);
  stream.WriteU8(m_uPlayerSide);
  stream.WriteU8(m_uSeaVariant);
  stream.WriteU8(m_uTieBreakSide);
}

void CSeaBattle::Load(MemStream& stream, uint32_t version) {
  using namespace NSeaBattleLoad;
  CBulletArray::Load(stream, version);
  m_Obstacles.Load(stream);
  for (uint8_t i = 0; i < kSlots; ++i) {
    // Every slot is emptied before reading, so a damaged stream leaves the slots after the failure
    // empty.
    ClearSlot(i);
    const uint8_t presence = stream.ReadU8();
    if (presence == 0) continue;
    if (presence != 1) throw CLoadExeption(kSource, kLinePresence);
    std::unique_ptr<CShipLocal> ship(new (std::nothrow) CShipLocal);
    if (!ship) throw CLoadExeption(kSource, kLineShip);
    ship->Load(stream, version);
    // A mismatched record is thrown away with its unique_ptr before it is bound or contained.
    if (ship->GetSlot() != i) throw CLoadExeption(kSource, kLineSlot);
    ship->SetOwner(this, m_apShips.data());
    m_ShipContainer.Add(ship.get());
    ship->SetContained(true);
    m_apShips[i] = std::move(ship);
  }
  m_uBattleTicks = stream.ReadU32();
  m_uTickCount = stream.ReadU32();
  m_uWidth = stream.ReadU32();
  m_uHeight = stream.ReadU32();
  m_uWindByte = stream.ReadU8();
  m_uPlayerSide = stream.ReadU8();
  m_uSeaVariant = stream.ReadU8();
  m_uTieBreakSide = stream.ReadU8();

  // The unsaved state restarts: the counts are zero, the angle comes back as the byte's whole
  // 1/256 turns, and a zero turn makes the next Step draw new wind.
  m_uSelectTimer = m_uFinishTicks = m_uTargetedSlots = 0;
  m_uLongFinish = 0;
  m_fWindAngle = m_uWindByte * kByteAngle;
  m_iWindTurn = 0;
  ComputeRangeTables();
  SetSideFactors(m_uPlayerSide);
  SetupCones();
}
