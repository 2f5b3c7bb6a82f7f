/*
 * Runs one battle ship or cannon tower through its tick and answers the view's and the battle's
 * queries from its body, deck, avoidance map and order. Set-up binds the world ship, builds the
 * body at its start position and picks the first state from the owner and the tactic flags. Update
 * dispatches on the state and lets steering calls replace it. Every state that breaks out of the
 * switch ends with the same order: wind, avoidance, body step, deck step. Commands move the state
 * between waiting, commanded, escorting, retreating, fleeing, escaped, captured and gone, and
 * raise mission events on the way.
 */
#include "SeaBattle/ShipLocal.h"

#include <cmath>
#include <numbers>

#include "SeaBattle/ArenaEntry.h"
#include "SeaBattle/Gunnery.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipDamage.h"
#include "SeaBattle/ShipSteering.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/WorldServices.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kMarkerTurn = 0.034906585f;  // 2°
constexpr float kTurnAwayLimit = 2.8274333f;

// Into -π..π; a value that is no number stays one instead of looping.
float Wrap(float a) { return std::remainder(a, 2 * kPi); }

// The skill a ship turns by: the player's ships 4 × their captain's first skill (20 above 23),
// the computer's ships 2 × the player's rank.
uint32_t Skill(const CShipLocal& ship) {
  if (!ship.IsPlayers()) return 2u * CShipBase::GetPlayerRank();
  const CSchiff* record = ship.GetWorldShip();
  const uint32_t skill = record ? 4u * record->GetCaptainSkill() : 0u;
  // Captain skill 5 gives 20 and skill 6 gives 24, which is capped at 20; a ship without a world
  // record turns with skill 0.
  return skill > 23 ? 20 : skill;
}

// The body from its world ship, at its start position.
void SetupBody(CShipLocal& ship) {
  CShipBody& body = ship.Body();
  const CSchiff* record = ship.GetWorldShip();
  // A missing record, or a hull of zero or less, gives 0, so a negative value is never converted
  // to unsigned.
  const uint32_t maxHull = record && record->GetMaxHull() > 0 ? static_cast<uint32_t>(record->GetMaxHull()) : 0;
  body.sails.Setup(maxHull, ship.GetShipHandle().GetIndex(), ship.GetSideFlags() >> 5);
  body.hull = record && record->GetHull() > 0 ? static_cast<uint32_t>(record->GetHull()) : 0;
  body.SetTypeSpeeds(ship.GetShipType());
  float x, y, heading;
  NArenaEntry::StartPosition(ship, x, y, heading);
  body.x = x;
  body.y = y;
  body.heading.Init(heading, ship.GetShipType(), Skill(ship));
  body.ApplyHullCondition();
  body.bumpCount = body.hitCountdown = 0;
  body.shipBodyFlag = 1;
  // The order matters: SetTypeSpeeds and ApplyHullCondition run before this line, which reads
  // maxSpeed and hullFactor.
  body.speed = body.hullFactor * body.maxSpeed;
  const CSeaBattle* battle = ship.GetSeaBattle();
  // Without a battle the wind byte is 0. The sails are trimmed to this wind and to the heading
  // byte before the first transform is built.
  body.windByte = battle ? battle->GetWindByte() : 0;
  body.sails.Update(body.windByte, body.heading.angleByte);
  body.UpdateTransform();
  body.brake = 1.0f;
}
}  // namespace

// The view's data pointer starts at the body. The outline is that of type 0 until set-up replaces
// it with the ship's own type.
CShipLocal::CShipLocal() : m_pData(&m_Body), m_Outline(NShipGeometry::Outline(0)) {}

// ---------------------------------------------------------------------------------------
// What the view and the battle read

uint32_t CShipLocal::GetDamageLevel() const {
  const uint32_t maximum = m_Body.sails.maxPoints;
  // Measured against nothing, nothing is left.
  const uint64_t fifths = maximum ? uint64_t{m_Body.hull} * 5 / maximum : 0;
  // The hull is counted in fifths of the maximum and turned round into a level 0..4. Hull 30 of
  // 100 gives 1 fifth and level 3; a full hull gives 5 fifths and level 0. The 64-bit product
  // keeps hull × 5 from overflowing.
  return fifths < 4 ? static_cast<uint32_t>(4 - fifths) : 0;
}

uint32_t CShipLocal::GetMarker() const {
  // The commanded ship shows marker 2 whatever its mark; other ships show 1 when marked, else 0.
  if (m_iState == SEASHIP_PLAYER) return 2;
  return m_uTargetMarked ? 1 : 0;
}

uint32_t CShipLocal::GetStateClass() const {
  // For the view: 1 for waiting, gone, escaped and tower states, 4 for sinking, 8 for sinking
  // deep, 2 for every other state.
  switch (m_iState) {
    case SEASHIP_GONE:
    case SEASHIP_WAITING:
    case SEASHIP_ESCAPED:
    case SEASHIP_TOWER_DESTROYED:
    case SEASHIP_TOWER:
      return 1;
    case SEASHIP_SINKING_DEEP:
      return 8;
    case SEASHIP_SINKING:
      return 4;
    default:
      return 2;
  }
}

void CShipLocal::GetPosition3D(float (&out)[4]) const {
  out[0] = m_Body.x;
  // The battle's y goes into the third component; the second and fourth stay 0.
  out[1] = 0;
  out[2] = m_Body.y;
  out[3] = 0;
}

float CShipLocal::GetReloadFraction(bool port) const {
  const int side = port ? 0 : 1;
  const int32_t reload = m_Deck.reload[side], total = m_Deck.reloadTotal[side];
  // This is the share of the reload already done, and it is 0 when the counter lies outside
  // 1..total−1. A total of 0 can never pass the test, so it is never divided by. Any share above 0
  // is lifted into 0.3..1: reload 25 of 100 gives f = 0.75 and 0.825.
  const float f = reload > 0 && reload < total ? 1.0f - static_cast<float>(reload) / static_cast<float>(total) : 0.0f;
  return f > 0 ? 0.3f + 0.7f * f : 0.0f;
}

bool CShipLocal::GetCourseMarker(float& x, float& y) {
  if (!m_Order.HasHeading()) {
    m_uCourseMarkerShown = 0;
    return false;
  }
  // Before the marker has been shown, it appears only once the ordered heading differs from the
  // current one by 2° or more. After that it stays, even once the ship has turned onto the
  // heading, until the order has no heading.
  if (!m_uCourseMarkerShown && std::fabs(Wrap(m_Order.orderedHeading - m_Body.heading.angle)) < kMarkerTurn) return false;
  m_uCourseMarkerShown = 1;
  // The marker lies 100 units out along the ordered heading: the sine goes to x and the cosine to
  // y.
  x = m_Body.x + 100.0f * std::sin(m_Order.orderedHeading);
  y = m_Body.y + 100.0f * std::cos(m_Order.orderedHeading);
  return true;
}

// The ratio is 0 for a type without a top speed, which avoids dividing by zero.
float CShipLocal::GetSpeedRatio() const { return m_Body.maxSpeed != 0 ? m_Body.speed / m_Body.maxSpeed : 0.0f; }

bool CShipLocal::GetTargetPoint(float& x, float& y) const {
  const CShipLocal* target = GetSlotShip(m_Order.targetSlot);
  if (!target) return false;
  // The point kind stored with the order picks which spot of the target GetPoint returns.
  target->GetPoint(x, y, m_Order.pointKind);
  return true;
}

void CShipLocal::GetDeckInfo(float& portX, float& portY, float& starboardX, float& starboardY) const {
  // Components 0 and 2 of each side's fire point are the battle x and y, as in GetPosition3D.
  portX = m_Deck.firePoint[0][0];
  portY = m_Deck.firePoint[0][2];
  starboardX = m_Deck.firePoint[1][0];
  starboardY = m_Deck.firePoint[1][2];
}

void CShipLocal::GetPoint(float& x, float& y, uint32_t kind) const {
  const SShipTypeGeometry& g = NShipGeometry::Of(CShipBase::GetShipType());
  // r is the first ammunition range; kinds 1..4 lie beside the hull at 0.6 r or 0.45 r.
  const float r = CBulletArray::GetAmmunitionTables().range[0];
  const float v = m_Body.speed;
  const int32_t msec = GetBattleConstants().battle.msecTS;
  // Seconds of sailing ahead, none without a tick length to count them by.
  const auto ticksIn = [msec](float milliseconds) { return msec > 0 ? milliseconds / static_cast<float>(msec) : 0.0f; };
  const float s = m_Body.heading.sinA, c = m_Body.heading.cosA;
  float lateral = 0, ahead = 0;
  switch (kind) {
    case 0: ahead = (g.bow + r) / 2; break;
    case 1: lateral = -0.6f * r, ahead = g.bow / 2; break;
    case 2: lateral = 0.6f * r, ahead = g.bow / 2; break;
    case 3: lateral = -0.45f * r, ahead = g.stern; break;
    case 4: lateral = 0.45f * r, ahead = g.stern; break;
    // Kinds 5 and 10 lie where the current speed carries the ship in 3000 and 1500 ms, counted in
    // ticks. Kinds 7 and 8 lie one and ten speeds ahead.
    case 5: ahead = v * ticksIn(3000); break;
    case 6: break;
    case 7: ahead = v; break;
    case 8: ahead = 10 * v; break;
    case 9: ahead = g.stern / 2 + 10 * v; break;
    case 10: ahead = v * ticksIn(1500); break;
    case 11: ahead = g.stern; break;
    case 12: ahead = g.bow; break;
    // Here kind is unsigned and above 12, so kind − 12 is at least 1; kind 15 lies three speeds
    // beyond the bow.
    default: ahead = g.bow + v * static_cast<float>(kind - 12); break;
  }
  // With s = 0 and c = 1, x gets the lateral offset and y the ahead offset. With s = 1 and c = 0,
  // x gets ahead and y gets minus lateral.
  x = m_Body.x + lateral * c + ahead * s;
  y = m_Body.y + ahead * c - lateral * s;
}

float CShipLocal::GetSpeed() const {
  const float unit = GetBattleConstants().battle.rotation[3];
  // The speed is measured in units of the fourth rotation constant, and is 0 when that constant is
  // 0.
  return unit != 0 ? m_Body.speed / unit : 0.0f;
}

bool CShipLocal::IsInside(float margin) const {
  const CSeaBattle* battle = GetSeaBattle();
  const float w = battle ? static_cast<float>(battle->GetWidth()) : 0.0f;
  const float h = battle ? static_cast<float>(battle->GetHeight()) : 0.0f;
  // Without a battle the arena is 0 × 0 and only the margin decides. The comparisons are strict,
  // so a ship exactly on the enlarged edge counts as outside.
  return m_Body.x > -margin && m_Body.y > -margin && m_Body.x < w + margin && m_Body.y < h + margin;
}

// ---------------------------------------------------------------------------------------
// Set-up

void CShipLocal::SetupFromShip(uint8_t slot, CSchiffHandle ship, bool duelShip) {
  m_uSlot = slot;
  // Binding comes first, because the body, the deck, the tactic flags and the fight strength below
  // all read the bound ship.
  BindShip(ship, duelShip);
  SetupBody(*this);
  m_Deck.SetupForShip(*this);
  m_Avoid.Clear();
  const uint8_t tactics = GetTacticFlags();
  // A player's ship always waits. For a computer ship the flags decide in this priority: leaving,
  // then retreating, then outgunned (chasing); with none of them it seeks.
  if (IsPlayers())
    m_iState = SEASHIP_WAITING;
  else if (tactics & kStartsLeaving)
    m_iState = SEASHIP_LEAVING;
  else if (tactics & kStartsRetreating)
    m_iState = SEASHIP_RETREATING;
  else if (tactics & kOutgunned)
    m_iState = SEASHIP_CHASING;
  else
    m_iState = SEASHIP_SEEKING;
  ComputeFightStrength();
  // The outline is rebuilt for the bound type and replaces the type-0 outline from the
  // constructor.
  m_Outline = NShipGeometry::Outline(CShipBase::GetShipType());
  m_uCourseMarkerShown = 0;
}

void CShipLocal::SetupTower(uint8_t slot, float x, float y, uint8_t column, uint8_t row) {
  m_uSlot = slot;
  m_iState = SEASHIP_TOWER;
  SetupTowerBase(column, row);
  m_Body.SetupTower(x, y);
  m_Deck.SetupTower();
  m_Avoid.Clear();
  m_Outline = NShipGeometry::Outline(CShipBase::GetShipType());
  m_uCourseMarkerShown = 0;
}

void CShipLocal::ComputeFightStrength() {
  const float a = GetArmedCrew(), c = GetCrew();
  const CKonvoi* convoy = GetConvoy();
  // Armed crew 10 of crew 30 gives 40; armed crew of 30 or more gives 60. The morale factor
  // applies only to a ship with a convoy.
  m_fFightStrength = (a < c ? a + c : 2 * c) * (convoy ? GetMoraleFactor() : 1.0f);
}

float CShipLocal::GetCrewFactor() const {
  const float c = GetCrew(), n = m_Deck.count;
  // Crew below the cannon count stretches reloading up to 1.5: 4 crew on 8 cannons give 4 × 0.5 /
  // 8 + 1 = 1.25. Returning early on no crew means n is never 0 in the division below.
  if (c == 0) return 1.5f;
  if (c < n) return (n - c) * 0.5f / n + 1.0f;
  return 1.0f;
}

const CSoundAnchor* CShipLocal::GetSoundAnchor() const {
  const CSeaBattle* battle = GetSeaBattle();
  return battle ? &battle->GetSoundAnchor() : nullptr;
}

void CShipLocal::RaiseStatus(int32_t status) const {
  // Without a missions service nothing is raised.
  if (IWorldMissions* missions = GetWorldServices().missions) missions->TriggerBattleShipStatus(GetShipHandle(), status);
}

// ---------------------------------------------------------------------------------------
// The tick

int32_t CShipLocal::Steer(ESteering steering, float& wanted) { return NShipSteering::Steer(*this, steering, wanted); }

void CShipLocal::ArenaCheck() {
  // Whatever state the ship is in, it retreats once more than 3 units outside the arena.
  if (!IsInside(3)) m_iState = SEASHIP_RETREATING;
}

void CShipLocal::PlaceBody(float x, float y, float heading) {
  m_Body.Place(x, y, heading);
}

uint32_t CShipLocal::Update() {
  const CSeaBattle* battle = GetSeaBattle();
  // Without a battle nothing moves and the tick reports no bits.
  if (!battle) return 0;
  const int32_t state = GetState();
  // The length is the margin for the escorting and fleeing-out states: they leave only once a
  // whole ship length beyond the edge.
  const float length = NShipGeometry::Of(CShipBase::GetShipType()).length;
  // wanted starts at the current heading. Steering calls may change it, and the body turns toward
  // it at the end of the tick.
  float wanted = m_Body.heading.angle;
  uint32_t result = kStatusFighting;
  switch (state) {
    case SEASHIP_GONE:
      return 0;
    // States that return early skip the wind, avoidance, body and deck steps. A wreck only runs
    // its sinking phase, which returns the next state.
    case SEASHIP_SINKING_DEEP:
    case SEASHIP_SINKING:
      m_iState = NShipDamage::SinkStep(*this, NShipGeometry::Of(CShipBase::GetShipType()).bow);
      return 0;
    case SEASHIP_WAITING:
      return kStatusWaiting;
    case SEASHIP_ESCAPED:
      Steer(ESteering::kEscape, wanted);
      result = 0;
      break;
    case SEASHIP_TOWER_DESTROYED:
      if (m_uTargetMarked) GetSeaBattle()->MarkTargetSlot(m_uSlot);
      return 0;
    case SEASHIP_CAPTURED:
      // A captured ship lowers its sails, clears its avoidance map, and keeps station only while
      // its order's target slot holds a ship.
      m_Body.sails.SetSetting(0.0f);
      m_Avoid.Clear();
      if (GetSlotShip(m_Order.targetSlot)) Steer(ESteering::kKeepStation, wanted);
      result = 0;
      break;
    case SEASHIP_FLEEING_OUT:
      if (!IsInside(length)) {
        LeaveArena();
        return 0;
      }
      Steer(ESteering::kFlee, wanted);
      result = 0;
      break;
    case SEASHIP_RETREATING:
      NGunnery::BroadsideFire(*this);
      Steer(ESteering::kFlee, wanted);
      // Past the 3-unit margin the retreat becomes a flight: the world ship is marked fleeing and
      // event 7 is raised. This happens once, because the state changes here.
      if (!IsInside(3)) {
        if (CSchiff* record = GetWorldShip()) record->SetFleeing();
        m_iState = SEASHIP_FLEEING_OUT;
        RaiseStatus(kEventFled);
      }
      result = kStatusComputer;
      break;
    case SEASHIP_ESCORTING:
      if (!IsInside(length)) {
        LeaveArena();
        return 0;
      }
      // The escort reloads from stock before it fires, on every tick.
      NGunnery::AmmunitionFromStock(*this);
      NGunnery::EscortFire(*this);
      Steer(ESteering::kEscort, wanted);
      result = kStatusEscorting;
      break;
    case SEASHIP_BOARDING:
    case SEASHIP_BOARDING_ALT:
      NShipDamage::Lash(*this, wanted);
      NShipDamage::BoardingStep(*this);
      // The lashed ship is pushed back inside the arena after Lash has steered and the fight has
      // run.
      m_Body.PushInsideBorder(static_cast<float>(battle->GetWidth()), static_cast<float>(battle->GetHeight()));
      result = IsPlayers() ? kStatusCommanded : kStatusFighting;
      break;
    case SEASHIP_TOWER:
      // A tower fires and re-marks its slot, and returns before the body and deck steps, so it
      // never moves.
      NGunnery::TowerFire(*this);
      if (m_uTargetMarked) GetSeaBattle()->MarkTargetSlot(m_uSlot);
      return kStatusFighting;
    case SEASHIP_LEAVING:
      m_Body.sails.SetSetting(0.0f);
      m_Avoid.Clear();
      ArenaCheck();
      result = kStatusComputer;
      break;
    case SEASHIP_SEEKING:
      NGunnery::BroadsideFire(*this);
      // Each steering call returns a state that overwrites the one before, so later calls win.
      // ArenaCheck, run last, can still override them all.
      m_iState = Steer(ESteering::kSeek, wanted);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      ArenaCheck();
      break;
    case SEASHIP_CLOSING:
      m_iState = Steer(ESteering::kClosing, wanted);
      // Closing checks the 3-unit margin itself: edge avoidance runs only while inside, and
      // outside the ship retreats.
      if (IsInside(3))
        m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      else
        m_iState = SEASHIP_RETREATING;
      break;
    case SEASHIP_EVADING:
      NGunnery::BroadsideFire(*this);
      m_iState = Steer(ESteering::kEvade, wanted);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      ArenaCheck();
      break;
    case SEASHIP_TURNING_AWAY:
      NGunnery::BroadsideFire(*this);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      m_iState = Steer(ESteering::kTurnAway, wanted);
      ArenaCheck();
      break;
    case SEASHIP_PICKING_PREY:
      // Only edge avoidance sets the state here; the state returned by choosing prey is not
      // stored.
      Steer(ESteering::kPickPrey, wanted);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      ArenaCheck();
      break;
    case SEASHIP_ATTACKING:
      NGunnery::BroadsideFire(*this);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      m_iState = Steer(ESteering::kAttack, wanted);
      m_iState = Steer(ESteering::kTurnDecision, wanted);
      ArenaCheck();
      break;
    case SEASHIP_TURN_PORT:
    case SEASHIP_TURN_STARBOARD: {
      NGunnery::BroadsideFire(*this);
      Steer(ESteering::kAttack, wanted);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      const bool port = state == SEASHIP_TURN_PORT;
      // The turn holds wanted a quarter turn toward its side until the attack heading lies on that
      // side within kTurnAwayLimit, or the avoidance map is blocked that way; then the ship
      // attacks again. Turning to port with d = −0.5 ends the turn, while d = +0.5 keeps the
      // quarter turn.
      const float d = Wrap(wanted - m_Body.heading.angle);
      const bool blocked = m_Avoid.BlockedTowards(m_Body.heading.angleByte, port ? -1 : 1);
      const bool onThatSide = port ? (d < 0 && -d < kTurnAwayLimit) : (d > 0 && d < kTurnAwayLimit);
      if (blocked || onThatSide)
        m_iState = SEASHIP_ATTACKING;
      else
        wanted = m_Body.heading.angle + (port ? -kPi / 2 : kPi / 2);
      ArenaCheck();
      break;
    }
    case SEASHIP_BROADSIDE_PORT:
    case SEASHIP_BROADSIDE_STARBOARD:
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      m_iState = Steer(ESteering::kBroadsideRun, wanted);
      NGunnery::BroadsideFire(*this);
      // Inside the margin a broadside run also calls its friends; outside it, the ship retreats.
      if (!IsInside(3))
        m_iState = SEASHIP_RETREATING;
      else
        Steer(ESteering::kCallFriends, wanted);
      break;
    case SEASHIP_CHASING:
      NGunnery::BroadsideFire(*this);
      m_iState = Steer(ESteering::kChase, wanted);
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      m_iState = Steer(ESteering::kTurnDecision, wanted);
      ArenaCheck();
      break;
    case SEASHIP_BOARD_APPROACH:
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      NGunnery::BroadsideFire(*this);
      m_iState = Steer(ESteering::kBoardingApproach, wanted);
      ArenaCheck();
      break;
    case SEASHIP_SHADOWING:
      m_iState = Steer(ESteering::kEdgeAvoidance, wanted);
      NGunnery::BroadsideFire(*this);
      m_iState = Steer(ESteering::kShadow, wanted);
      ArenaCheck();
      break;
    case SEASHIP_PLAYER:
      // Outside the 3-unit margin the command ends, and EndCommand sets the new state; this tick
      // the ship steers as an escort.
      if (IsInside(3)) {
        NGunnery::PlayerAiming(*this);
        Steer(ESteering::kPlayer, wanted);
      } else {
        EndCommand();
        Steer(ESteering::kEscort, wanted);
      }
      result = kStatusCommanded;
      break;
    default:
      // Any state not listed removes the ship, which raises "lost" unless it was already gone or
      // sinking.
      Remove();
      return 0;
  }
  // This is the common ending for every state that broke out of the switch. The wind is refreshed,
  // ChooseHeading runs on wanted, then the body steps toward it and the deck steps, in that order.
  m_Body.windByte = battle->GetWindByte();
  m_Avoid.ChooseHeading(wanted, m_Body.heading.angleByte);
  m_Body.Step(wanted);
  m_Deck.Step(*this);
  return result;
}

// ---------------------------------------------------------------------------------------
// Commands and transitions

void CShipLocal::EnterArena(float x, float y) {
  // Only a waiting ship can enter.
  if (m_iState != SEASHIP_WAITING) return;
  const float heading = m_Body.heading.angle;
  // A withdrawn ship waits at its negated position. So (x, y) equal to the absolute values of its
  // coordinates is its own place: a ship withdrawn from (200, 150) waits at (−200, −150), and
  // entering at (200, 150) keeps its heading.
  const bool ownPlace = x == std::fabs(m_Body.x) && y == std::fabs(m_Body.y);
  PlaceBody(x, y, heading);
  if (!ownPlace) {
    // Entering anywhere but at its own place the ship faces where escorting would take it, in
    // from the edge.
    float wanted = heading;
    Steer(ESteering::kEscort, wanted);
    // The ship is placed a second time because the escort steering needed the new position to aim
    // from; it then faces half a turn from that heading.
    PlaceBody(x, y, Wrap(wanted + kPi));
  }
  m_iState = SEASHIP_PLAYER;
  m_uWasPlayerControlled = 1;
}

void CShipLocal::WithdrawBeforeStart() {
  const CSeaBattle* battle = GetSeaBattle();
  // This applies only before the first battle tick, to a commanded ship at a positive position: it
  // is hidden at the negated position and waits again. Every other case ends the command.
  if (battle && battle->GetBattleTicks() == 0 && m_iState == SEASHIP_PLAYER && m_Body.x > 0 && m_Body.y > 0) {
    PlaceBody(-m_Body.x, -m_Body.y, m_Body.heading.angle);
    m_iState = SEASHIP_WAITING;
    return;
  }
  EndCommand();
}

void CShipLocal::EndCommand() {
  // A ship left without ammunition starts loading again: a player's ship from stock, a computer
  // ship by resuming.
  if (m_Deck.ammo == NAmmunition::kNone) {
    if (IsPlayers())
      NGunnery::AmmunitionFromStock(*this);
    else
      m_Deck.ResumeLoading(*this);
  }
  if (m_iState == SEASHIP_BOARDING || m_iState == SEASHIP_BOARDING_ALT) {
    // A boarding ship whose command ends counts as captured. Its world record is besieged, event 6
    // is raised and its order is cleared.
    m_iState = SEASHIP_CAPTURED;
    if (CSchiff* record = GetWorldShip()) record->SetBesieged();
    m_Deck.ResumeLoading(*this);
    m_uWasPlayerControlled = 0;
    RaiseStatus(kEventCaptured);
    m_Order.Reset();
  } else if (IsPlayers()) {
    m_iState = SEASHIP_ESCORTING;
    m_uWasPlayerControlled = 0;
    m_Deck.ResumeLoading(*this);
    m_Order.Reset();
  } else if (!NSeaShipStates::In(m_iState, NSeaShipStates::kTowers)) {
    m_iState = SEASHIP_RETREATING;
    m_uWasPlayerControlled = 0;
  }
}

int32_t CShipLocal::RememberCommand() {
  // The flag records whether the ship is commanded now; the state is returned so the caller can
  // keep it.
  m_uWasPlayerControlled = m_iState == SEASHIP_PLAYER ? 1 : 0;
  return m_iState;
}

void CShipLocal::OrderHeadingTowards(float x, float y) { m_Order.OrderVector(x - m_Body.x, y - m_Body.y); }

void CShipLocal::AddAvoidance(uint8_t direction, uint8_t strength, bool nudge) {
  if (m_iState == SEASHIP_PLAYER) return;
  NShipSteering::AddAvoidance(*this, direction, strength, nudge);
}

void CShipLocal::SetAmmunition(uint8_t kind) {
  if (kind == NAmmunition::kNone && IsInCoastArena()) return;
  m_Deck.SetAmmunition(*this, kind);
}

void CShipLocal::HoldFire(bool on) {
  NGunnery::HoldFire(*this, on);
}

void CShipLocal::ChooseTarget(uint8_t slot, uint8_t pointKind) {
  if (NSeaShipStates::In(m_iState, NSeaShipStates::kCombat)) {
    // A new slot restarts the attack: an outgunned ship approaches to board, others attack. The
    // same slot keeps the state and only updates the point kind.
    if (slot != m_Order.targetSlot) m_iState = (GetTacticFlags() & kOutgunned) ? SEASHIP_BOARD_APPROACH : SEASHIP_ATTACKING;
    m_Order.SetTarget(slot, pointKind);
  } else if (NSeaShipStates::In(m_iState, NSeaShipStates::kTowers)) {
    m_Order.SetTarget(slot, CShipOrder::kNoTarget);
  }
}

void CShipLocal::ToggleAttackTarget(uint8_t slot) {
  // Nothing happens outside combat or during a broadside run.
  if (!NSeaShipStates::In(m_iState, NSeaShipStates::kCombat) || m_iState == SEASHIP_BROADSIDE_PORT ||
      m_iState == SEASHIP_BROADSIDE_STARBOARD)
    return;
  // The same slot only clears the order's counter; another slot becomes the target with point kind
  // 0. Either way the ship turns away.
  if (m_Order.targetSlot == slot)
    m_Order.ClearCounter();
  else
    m_Order.SetTarget(slot, 0);
  m_iState = SEASHIP_TURNING_AWAY;
}

void CShipLocal::OnNoCannons() {
  // Only a combat ship with no cannons left goes picking prey.
  if (NSeaShipStates::In(m_iState, NSeaShipStates::kCombat) && m_Deck.count == 0) m_iState = SEASHIP_PICKING_PREY;
}

void CShipLocal::ShiftTower(float dx, float dy) {
  if (!NSeaShipStates::In(m_iState, NSeaShipStates::kTowers) || !(GetTacticFlags() & kTowerUnplaced)) return;
  // The unplaced flag is cleared before the move, so a tower can be shifted only once. dy is
  // subtracted from y, and the heading is reset to 0.
  SetTacticFlags(static_cast<uint8_t>(GetTacticFlags() & ~kTowerUnplaced));
  PlaceBody(m_Body.x + dx, m_Body.y - dy, 0.0f);
}

void CShipLocal::EndRetreat() {
  const CSeaBattle* battle = GetSeaBattle();
  // This needs a battle without engagement and a retreating or leaving ship; event 3 is raised.
  if (!battle || !battle->IsNoEngagement()) return;
  if (m_iState != SEASHIP_RETREATING && m_iState != SEASHIP_LEAVING) return;
  m_uWasPlayerControlled = 0;
  if (CSchiff* record = GetWorldShip()) record->SetFleeing();
  RaiseStatus(kEventLeft);
  m_iState = SEASHIP_FLEEING_OUT;
}

void CShipLocal::LeaveArena() {
  // A second call does nothing, so the event is raised only once.
  if (m_iState == SEASHIP_ESCAPED) return;
  m_iState = SEASHIP_ESCAPED;
  if (CSchiff* record = GetWorldShip()) record->SetFleeing();
  m_uWasPlayerControlled = 0;
  RaiseStatus(kEventLeft);
}

void CShipLocal::Remove() {
  // Event 0 is raised only when a ship that is not sinking is removed for the first time; either
  // way the state becomes gone.
  if (m_iState != SEASHIP_GONE && m_iState != SEASHIP_SINKING_DEEP && m_iState != SEASHIP_SINKING) RaiseStatus(kEventLost);
  m_iState = SEASHIP_GONE;
}

// ---------------------------------------------------------------------------------------
// Saving

void CShipLocal::Save(MemStream& stream) const {
  // The slot byte always comes first. An unused slot ends the record there, which Load mirrors,
  // and every field after it must stay in the order Load reads.
  stream.WriteU8(m_uSlot);
  if (m_uSlot == kUnused) return;
  SaveBinding(stream);
  m_Body.Save(stream);
  m_Deck.Save(stream);
  m_Avoid.Save(stream);
  m_Order.Save(stream);
  stream.WriteF32(m_fFightStrength);
  stream.WriteU8(m_uWasPlayerControlled);
  stream.WriteI32(m_iState);
}

void CShipLocal::Load(MemStream& stream, uint32_t /*version*/) {
  const uint8_t slot = stream.ReadU8();
  // An unused slot leaves every member as it was, m_uSlot included.
  if (slot == kUnused) return;
  m_uSlot = slot;
  LoadBinding(stream);
  m_Body.Load(stream);
  m_Deck.Load(stream);
  m_Avoid.Load(stream);
  m_Order.Load(stream);
  m_fFightStrength = stream.ReadF32();
  m_uWasPlayerControlled = stream.ReadU8();
  m_iState = stream.ReadI32();
  // Fields that are not saved are rebuilt: deck training from the loaded ship, the outline from
  // its type. The contained, target-mark and course-marker flags start cleared.
  m_Deck.training = CCannonDeck::TrainingFor(*this);
  m_Outline = NShipGeometry::Outline(CShipBase::GetShipType());
  m_uContained = 0;
  m_uTargetMarked = 0;
  m_uCourseMarkerShown = 0;
}
