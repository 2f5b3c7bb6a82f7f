/*
 * Applies harm to sea-battle ships and follows them to their end: cannon-ball hits, shoal contact,
 * boarding and the sinking sequence. Ball damage is scaled by the difficulty, taken off the body's
 * hull and sails and copied into the world ship record. A hit may also knock out a cannon or kill
 * crew, and its outcome moves the ship's state towards fleeing, picking prey or Lose. Boarding
 * runs as WantsToBoard and StartBoarding, then Lash and BoardingStep on each tick. After Lose
 * marks a ship sinking, SinkStep runs each tick until it returns the gone state.
 */
#include "SeaBattle/ShipDamage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SeaBattle/Gunnery.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Synchronisation/Synchronisation.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

bool InCombat(int32_t state) { return NSeaShipStates::In(state, NSeaShipStates::kCombat); }
bool Boarding(int32_t state) { return state == SEASHIP_BOARDING || state == SEASHIP_BOARDING_ALT; }

uint8_t IntactCannons(const CCannonDeck& deck) {
  uint8_t n = 0;
  for (uint8_t i = 0; i < deck.count; ++i) n = static_cast<uint8_t>(n + (deck.GetCannons()[i].intact ? 1 : 0));
  return n;
}

// The countdown of hits that sound the enemy-hit voice.
bool CountDown(CShipBody& body) {
  // Zero means no countdown is running. Only the hit that takes it from 1 to 0 returns true, and
  // it does so once.
  if (body.hitCountdown == 0) return false;
  return --body.hitCountdown == 0;
}

uint32_t Scaled(uint32_t value, uint32_t multiplier) {
  // 128 means unscaled. The product is taken in 64 bits and capped at 0xFFFFFFFF, so 1000 with
  // multiplier 153 gives 1195.
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{value} * multiplier / 128, 0xFFFFFFFFu));
}

CRandom& Random() { return GetSynchronisation().GetRandom(); }
}  // namespace

uint32_t NShipDamage::DifficultyMultiplier(bool players, uint32_t difficulty) {
  const uint32_t d = difficulty % 3;
  // The level is taken modulo 3. At 0 and 1 the player's ships take 103/128 or 115/128 of the
  // damage and the other ships 153/128 or 141/128. At 2 both take full damage.
  if (players) return d == 0 ? 103 : d == 1 ? 115 : 128;
  return d == 0 ? 153 : d == 1 ? 141 : 128;
}

bool NShipDamage::DamageHull(CShipLocal& ship, uint32_t hull, uint32_t sails) {
  CShipBody& body = ship.Body();
  body.sails.Hit(sails);
  // Hull loss stops at zero.
  body.hull = hull < body.hull ? body.hull - hull : 0;
  body.ApplyHullCondition();
  return CountDown(body);
}

bool NShipDamage::DamageTower(CShipLocal& ship, uint32_t hull) {
  CShipBody& body = ship.Body();
  body.hull = hull < body.hull ? body.hull - hull : 0;
  return CountDown(body);
}

bool NShipDamage::OnBallHit(CShipLocal& ship, const CBullet& ball) {
  CShipBody& body = ship.Body();
  // A hull already at zero takes nothing and reports false.
  if (body.hull == 0) return false;
  CCannonDeck& deck = ship.Deck();
  // A ball below the deck height uses index 1 of the ball's damage values.
  const bool low = ball.pos[1] < deck.deckHeight;
  const uint8_t h = low ? 1 : 0;
  const uint32_t multiplier = DifficultyMultiplier(ship.IsPlayers(), GetGameInfo().m_uLevel);
  const uint32_t hull = Scaled(ball.HullDamage(h), multiplier), sails = Scaled(ball.SailDamage(h), multiplier);
  const uint32_t crew = ball.CrewLoss(h);
  const uint32_t chance = ball.KnockOutChance();
  CSeaBattle* battle = ship.GetSeaBattle();
  const CSoundAnchor* anchor = ship.GetSoundAnchor();
  CSchiff* record = ship.GetWorldShip();

  if (!record) {
    // A tower (or a ship whose world ship is gone): only its hull counts.
    if (DamageTower(ship, hull)) NSeaBattleSound::PlayEnemyHit();
    ship.ShowTowerCondition(body.hull, body.sails.maxPoints);
    if (body.hull == 0) {
      ship.SetState(SEASHIP_TOWER_DESTROYED);
      // Each destroyed tower is parked far off at its own point; slot 3 lands at (−6000, −8000).
      body.x = -2000.0f * ship.GetSlot();
      body.y = -8000.0f;
      body.heading.angle = 0;
      body.heading.Refresh();
    }
    if (battle) battle->GetHitSignal().emit(ship.GetSlot());
    return true;
  }

  // Taken before the hit, so the mast-break sound plays only on the hit that brings the sails to
  // zero.
  const bool sailsBefore = body.sails.points != 0;
  // Only ships that are not the player's sound the enemy-hit voice.
  if (DamageHull(ship, hull, sails) && !ship.IsPlayers()) NSeaBattleSound::PlayEnemyHit();
  record->SetHull(static_cast<int32_t>(std::min<uint32_t>(body.hull, 0x7FFFFFFF)));
  record->SetSails(static_cast<int32_t>(std::min<uint32_t>(body.sails.points, 0x7FFFFFFF)));
  const bool commanded = ship.GetState() == SEASHIP_PLAYER;
  // On a hit that sinks the ship, the sinking sound takes the place of the mast-break sound.
  if (anchor && body.hull == 0)
    NSeaBattleSound::PlaySinking(*anchor, ship.GetX(), ship.GetY(), ship.IsPlayers(), commanded);
  else if (anchor && sailsBefore && body.sails.points == 0)
    NSeaBattleSound::PlayMastBreak(*anchor, ship.GetX(), ship.GetY(), ship.IsPlayers(), commanded);

  // A cannon of the side struck may be knocked out: n × P / G against a 16-bit number. A type
  // that carries no guns loses none.
  float lateral, ahead;
  body.ToShip(ball.pos[0], ball.pos[2], lateral, ahead);
  // A negative lateral offset is side 0; anything else is side 1.
  const uint8_t side = lateral < 0 ? 0 : 1;
  const uint32_t guns = ShipTypes().guns[ship.GetShipType() % SShipTypeTable::kTypes];
  const uint32_t r = Random().Next() & 0xFFFF;
  // With sideCount 10, chance 3000 and 40 guns the product is 750, so the cannon is knocked out
  // when r is 0..750. That is 751 of 65536 values, about 1.1 %.
  if (guns != 0 && deck.sideCount[side] * chance / guns >= r) {
    const float point[3] = {lateral, ball.pos[1], ahead};
    if (deck.KnockOutNearest(point, side)) record->RemoveCannons(1);
  }

  ship.AddCrewLoss(CFixed16::FromRaw(static_cast<int32_t>(std::min<uint32_t>(crew, 0x7FFFFFFF))));
  ship.ComputeFightStrength();
  // A ship left without crew and without ammunition is given some: the player's ship from stock,
  // any other round shot.
  if (ship.GetCrew() == 0 && deck.ammo == NAmmunition::kNone) {
    if (ship.IsPlayers())
      NGunnery::AmmunitionFromStock(ship);
    else
      ship.SetAmmunition(NAmmunition::kRoundShot);
  }
  const int32_t state = ship.GetState();
  // Relies on the states from CLOSING to BROADSIDE_STARBOARD being numbered in one run.
  if (state >= SEASHIP_CLOSING && state <= SEASHIP_BROADSIDE_STARBOARD) ship.Order().Tick();
  if (battle) battle->GetHitSignal().emit(ship.GetSlot());
  // Sinking comes first. A ship still afloat and in combat first asks whether to flee; only if it
  // stays, and has no intact cannon, does it turn to picking prey.
  if (body.hull == 0) {
    Lose(ship);
  } else if (InCombat(state)) {
    if (WantsToFlee(ship))
      ship.EndCommand();
    else if (IntactCannons(deck) == 0)
      ship.SetState(SEASHIP_PICKING_PREY);
  }
  // True for a ball below deck height or a tower ball, whatever damage it did.
  return low || ball.kind == NAmmunition::kTowerBall;
}

void NShipDamage::ScrapeShoal(CShipLocal& ship, float closeness) {
  const uint8_t depth = ShipTypes().tief[ship.GetShipType() % SShipTypeTable::kTypes];
  // Types with depth 0 never scrape.
  if (depth == 0) return;
  CShipBody& body = ship.Body();
  // Depth 1 starts from 1.0 and deeper types from 1.2. Depth 2 at closeness 0.7 loses (1.2 − 0.7)
  // × 256 = 128 hull. A closeness at or above the start costs no hull but still slows the ship.
  const float damage = std::max((depth == 1 ? 1.0f : 1.2f) - closeness, 0.0f) * 256.0f;
  body.SlowBy(closeness);
  const uint32_t loss = static_cast<uint32_t>(std::min(damage, 1.0e9f));
  body.hull = loss < body.hull ? body.hull - loss : 0;
  if (CSchiff* record = ship.GetWorldShip()) record->SetHull(static_cast<int32_t>(std::min<uint32_t>(body.hull, 0x7FFFFFFF)));
  // The first tick of a contact sounds; a lasting one keeps the count up.
  if (body.bumpCount == 0) {
    body.bumpCount = 4;
    if (const CSoundAnchor* anchor = ship.GetSoundAnchor()) NSeaBattleSound::PlayGrounding(*anchor, ship.GetX(), ship.GetY());
  } else {
    body.bumpCount = static_cast<uint8_t>(std::min<int>(body.bumpCount + 2, CShipBody::kMaxBumps));
  }
  if (body.hull == 0) Lose(ship);
}

bool NShipDamage::WantsToBoard(CShipLocal& ship, CShipLocal& other, bool onContact) {
  // A ship never boards one that cannot fight or is on its own side, and it never boards when it
  // has no crew of its own.
  if (!NSeaShipStates::In(other.GetState(), NSeaShipStates::kCanFight) || other.GetSide() == ship.GetSide() ||
      ship.GetCrew() == 0)
    return false;
  const int32_t state = ship.GetState();
  const CCannonDeck& deck = ship.GetCannonDeck();
  // While closing in or picking prey, it boards its target or any weaker ship.
  if (state == SEASHIP_CLOSING || state == SEASHIP_PICKING_PREY)
    return ship.Order().targetSlot == other.GetSlot() || other.GetFightStrength() < ship.GetFightStrength();
  if (state == SEASHIP_RETREATING || InCombat(state)) {
    // Before the ships touch, the other's strength times enterStr must be below this ship's
    // strength.
    if (!onContact) return GetBattleConstants().battle.enterStr * other.GetFightStrength() < ship.GetFightStrength();
    if (other.GetFightStrength() >= ship.GetFightStrength()) return false;
    if (deck.BothBelow(GetBattleConstants().battle.deckEnter)) return true;
    // On touching a weaker ship when the deck's BothBelow test with deckEnter fails, it closes in
    // instead of boarding now.
    ship.SetState(SEASHIP_CLOSING);
    return false;
  }
  // The commanded ship boards only without ammunition, and on contact only when BothBelow(1)
  // holds.
  if (state == SEASHIP_PLAYER) return deck.ammo == NAmmunition::kNone && (!onContact || deck.BothBelow(1));
  return false;
}

void NShipDamage::StartBoarding(CShipLocal& ship, CShipLocal& other) {
  if (!NSeaShipStates::In(ship.GetState(), NSeaShipStates::kCanFight)) return;
  // The player's ship and the battle's duel ship board in the duel's state, which the owner
  // answers with the duel.
  const auto duelShip = [](const CShipLocal& s) { return (s.GetTacticFlags() & CShipBase::kDuelShip) != 0; };
  const bool duel = (ship.IsPlayers() && duelShip(other)) || (other.IsPlayers() && duelShip(ship));
  int32_t state = duel ? SEASHIP_BOARDING_ALT : SEASHIP_BOARDING;
  // A partner that cannot fight is joined only if it is already boarding this ship; this ship then
  // takes the partner's boarding state so both share one.
  if (!NSeaShipStates::In(other.GetState(), NSeaShipStates::kCanFight)) {
    if (!Boarding(other.GetState()) || other.Order().targetSlot != ship.GetSlot()) return;
    state = other.GetState();
  }
  ship.SetState(state);
  ship.Order().SetTarget(other.GetSlot(), CShipOrder::kNoTarget);
  CShipBody& body = ship.Body();
  body.sails.SetSetting(0.0f);
  // Push with the negative speed cancels the way the ship had.
  body.Push(-body.speed, 0);
  if (CSeaBattle* battle = ship.GetSeaBattle()) battle->RequestReplan();
  // The walk ends at the first empty slot. Hunters of this ship clear their counter and point
  // kind, and those chasing through shadowing switch to attacking.
  for (uint8_t slot = 0; slot < CShipLocal::kSlots; ++slot) {
    CShipLocal* hunter = ship.GetSlotShip(slot);
    if (!hunter) break;
    if (hunter == &ship || hunter->Order().targetSlot != ship.GetSlot()) continue;
    hunter->Order().ClearCounter();
    hunter->Order().pointKind = 0;
    const int32_t s = hunter->GetState();
    if (s >= SEASHIP_CHASING && s <= SEASHIP_SHADOWING) hunter->SetState(SEASHIP_ATTACKING);
  }
}

void NShipDamage::Lash(CShipLocal& ship, float& wanted) {
  CShipLocal* partner = ship.GetSlotShip(ship.Order().targetSlot);
  if (!partner) {
    ship.Order().Tick();
    return;
  }
  CShipBody& body = ship.Body();
  const SShipTypeGeometry& own = NShipGeometry::Of(ship.GetShipType());
  const SShipTypeGeometry& other = NShipGeometry::Of(partner->GetShipType());
  float x, y;
  body.ToShip(partner->GetX(), partner->GetY(), x, y);
  // Lashes only while the hulls overlap along the ship. With own stern −20 and bow 30, a partner
  // with bow 25 and stern −15 must lie between −45 and 45.
  if (!(y > own.stern - other.bow && y < own.bow - other.stern)) return;
  float turn = NShipMotion::Wrap(partner->GetHeading() - body.heading.angle);
  // Folded into ±π/2 so the ships line up side by side whichever way the partner points, then held
  // to the turn limit.
  if (turn > kPi / 2) turn -= kPi;
  if (turn < -kPi / 2) turn += kPi;
  const float limit = body.heading.turnLimit;
  turn = std::clamp(turn, -limit, limit);
  const float gap = 0.52f * (own.width + other.width);
  const float m = body.minSpeed;
  // Moves towards a gap of 0.52 times the summed widths on the partner's side. Along the ship it
  // moves only outside the band from 0.2 × stern to 0.2 × bow. Each move is held to ±minSpeed.
  float lateral = std::clamp(x >= 0 ? x - gap : x + gap, -m, m);
  float along = y > 0.2f * own.stern && y < 0.2f * own.bow ? 0.0f : std::clamp(y, -m, m);
  const float mp = static_cast<float>(partner->Body().sails.maxPoints), mo = static_cast<float>(body.sails.maxPoints);
  // This is the partner's share of the maximum sail points. Partner 300 and own 100 give 0.75, so
  // the smaller ship does three quarters of the moving; if both are zero the moving is split
  // evenly.
  const float share = mp + mo > 0 ? mp / (mp + mo) : 0.5f;
  lateral *= share;
  along *= share;
  turn *= share;
  // Converts from ship axes to world axes with the stored sine and cosine.
  const float dx = lateral * body.heading.cosA + along * body.heading.sinA;
  const float dy = along * body.heading.cosA - lateral * body.heading.sinA;
  body.Nudge(dx, dy, turn);
  body.Push(-body.speed, turn);
  // Lashed alongside, the ship keeps the heading the lashing gives it.
  wanted = body.heading.angle;
}

void NShipDamage::BoardingStep(CShipLocal& ship) {
  CShipOrder& order = ship.Order();
  CShipLocal* partner = ship.GetSlotShip(order.targetSlot);
  const SBattleData& constants = GetBattleConstants().battle;
  if (!partner) {
    if (order.targetSlot < CShipLocal::kSlots) order.Reset();
    // Once the counter passes finEnterSteps the ship sets full sail. It then goes back to seeking
    // and loading, to the player's command, or to escorting with ammunition from stock.
    if (order.counter > constants.finEnterSteps) {
      ship.Body().sails.SetSetting(1.0f);
      if (!ship.IsPlayers()) {
        ship.SetState(SEASHIP_SEEKING);
        ship.Deck().ResumeLoading(ship);
      } else if (ship.WasPlayerControlled()) {
        ship.SetState(SEASHIP_PLAYER);
      } else {
        ship.SetState(SEASHIP_ESCORTING);
        NGunnery::AmmunitionFromStock(ship);
      }
    }
    return;
  }
  // A partner no longer boarding lets go; a ship without crew is taken all the same (so that a
  // commanded captor that has left the fight still hears it).
  const bool lashed = Boarding(partner->GetState());
  if (!lashed) order.Reset();
  if (ship.GetCrew() == 0) {
    // Taken: the world ship is besieged and its sailors gone; no longer the duel ship.
    ship.SetState(SEASHIP_CAPTURED);
    ship.RaiseStatus(CShipLocal::kEventCaptured);
    ship.SetWasPlayerControlled(0);
    if (CSchiff* record = ship.GetWorldShip(); record && record->GetState() == SHIPSTATE_BATTLE) {
      record->SetBesieged();
      record->RemoveCrew(record->GetSailors(), 0);
    }
    ship.SetTacticFlags(static_cast<uint8_t>(ship.GetTacticFlags() & ~(CShipBase::kDuelShip | CShipBase::kBoardingMark)));
    ship.Body().sails.SetSetting(0.0f);
    ship.Deck().ResumeLoading(ship);
    // The boarding sound plays only when the captor is the commanded ship and still has crew.
    if (partner->GetState() == SEASHIP_PLAYER && partner->GetCrew() > 0) NSeaBattleSound::PlayShipBoarded();
    return;
  }
  if (!lashed) return;
  const CSeaBattle* battle = ship.GetSeaBattle();
  // An msecTS of 25, which is also the fallback, gives 40 ticks to a second.
  const int32_t msec = constants.msecTS > 0 ? constants.msecTS : 25;
  const uint32_t second = std::max(1000 / msec, 1);
  // Runs once a second and only from the lower slot of the pair, so each pair fights once per
  // second.
  if (ship.GetSlot() > partner->GetSlot() || !battle || battle->GetBattleTicks() % second != 0) return;
  const float a = static_cast<float>(ship.GetCrew()) + ship.GetArmedCrew();
  const float b = static_cast<float>(partner->GetArmedCrew()) + partner->GetCrew() + 1;
  const float k = ship.GetMoraleFactor() * partner->GetMoraleFactor();
  // Example: own crew 60 with 40 armed (a = 100), partner crew 30 with 20 armed (b = 51), k = 1.
  // Then u = 0.51, w = 1.96, d = 1.96 and r = (30 + 60 + 30) / 1.96 × 0.1 ≈ 6.1. This ship loses
  // about 0.71 × 6.1 ≈ 4.4 plus up to 0.26 by chance, and the partner about 1.4 × 6.1 ≈ 8.6.
  const float u = b / (k * a), w = a / (k * b);
  const float d = std::max(u, w);
  const float s = 1.0f / (255.0f * d * d);
  const float r = (static_cast<float>(partner->GetCrew()) + ship.GetCrew() + 30) / d * 0.1f;
  const float r1 = static_cast<float>(Random().Next() & 255), r2 = static_cast<float>(Random().Next() & 255);
  ship.AddCrewLossFloat(r1 * s + std::sqrt(u) * r);
  partner->AddCrewLossFloat(r2 * s + std::sqrt(w) * r);
  ship.ComputeFightStrength();
  partner->ComputeFightStrength();
}

void NShipDamage::Lose(CShipLocal& ship) {
  const int32_t state = ship.GetState();
  // Calling again on a ship already sinking or gone changes nothing.
  if (state == SEASHIP_GONE || state == SEASHIP_SINKING_DEEP || state == SEASHIP_SINKING) return;
  ship.SetState(SEASHIP_SINKING);
  ship.RaiseStatus(CShipLocal::kEventLost);
  ship.Order().Reset();
  // All remaining crew are lost.
  if (ship.GetCrew() > 0) ship.AddCrewLoss(CFixed16::FromInt(ship.GetCrew()));
  ship.ComputeFightStrength();
  CCannonDeck& deck = ship.Deck();
  const uint8_t intact = IntactCannons(deck);
  // The world ship loses the cannons still intact, and every deck cannon is marked broken.
  if (CSchiff* record = ship.GetWorldShip(); record && intact) record->RemoveCannons(intact);
  for (uint8_t i = 0; i < deck.count; ++i) deck.GetCannons()[i].intact = 0;
}

namespace {
// The wreck rolls over: the pitch grows away from level, the roll eases back while small and
// grows towards keel up once past R1; true once it has passed π/2.
bool RollStep(CHeadingState& h) {
  // rotation[1] is the roll threshold R1; rotation[2] is the step added to pitch and roll per
  // tick.
  const float* rotation = GetBattleConstants().battle.rotation;
  const float r1 = rotation[1], r2 = rotation[2];
  if (h.pitch > 0.005f && h.pitch < kPi / 2)
    h.pitch += r2;
  else if (h.pitch < -0.005f && h.pitch > -kPi / 2)
    h.pitch -= r2;
  if (std::fabs(h.roll) < r1) {
    h.roll = h.roll > 0 ? std::max(0.0f, h.roll - r2) : std::min(0.0f, h.roll + r2);
    return false;
  }
  if (std::fabs(h.roll) < kPi) h.roll = std::clamp(h.roll + (h.roll > 0 ? r2 : -r2), -kPi, kPi);
  return std::fabs(h.roll) > kPi / 2;
}
}  // namespace

int32_t NShipDamage::SinkStep(CShipLocal& ship, float bowExtent) {
  CShipBody& body = ship.Body();
  // The wreck drifts on along its heading. Its speed decays by 0.966 a tick, or by 0.94 once it
  // has rolled past π/2.
  body.x += body.speed * body.heading.sinA;
  body.y += body.speed * body.heading.cosA;
  body.speed *= RollStep(body.heading) ? 0.94f : 0.966f;
  body.sails.Strike();
  // While the depth is between −5 and −20, each tick places two splashes within ±bowExtent/4 of
  // the ship (128 × spread).
  if (body.sinkDepth > -20 && body.sinkDepth < -5) {
    CRandom& random = Random();
    for (int i = 0; i < 2; ++i) {
      const float spread = bowExtent / 128.0f / 4.0f;
      const float x = body.x + static_cast<float>(static_cast<int32_t>(random.Next() & 255) - 128) * spread;
      const float y = body.y + static_cast<float>(static_cast<int32_t>(random.Next() & 255) - 128) * spread;
      if (ISeaBattlePresentation* view = GetSeaBattleSeams().presentation) view->AddEffect(8, x, 0.0f, y, 1.0f);
    }
  }
  // Starting from depth 0, this phase lasts about 250 ticks at 0.2 each.
  if (body.sinkDepth > -50) {
    body.sinkDepth -= 0.2f;
    return SEASHIP_SINKING;
  }
  // The deep phase from −50 takes about 634 ticks at 0.3 each. At −240 the wreck is moved far out
  // of the scene and the ship is gone.
  if (body.sinkDepth <= -240) {
    body.x -= 111111.0f;
    body.y -= 111111.0f;
    return SEASHIP_GONE;
  }
  body.sails.points = 0;
  body.sails.SetTarget(0.4f);
  // Only the first deep tick lies above −50.2. The heading byte's two low bits choose the tip:
  // −0.01 for 0, 0.02 for 1 and 2, none for 3.
  if (body.sinkDepth > -50.2f) {
    const uint8_t tip = body.heading.angleByte & 3;
    if (tip != 3) body.TurnTowards(body.heading.angle, body.heading.roll, tip == 0 ? -0.01f : 0.02f, 1.0f);
  }
  body.sinkDepth -= 0.3f;
  return SEASHIP_SINKING_DEEP;
}

bool NShipDamage::WantsToFlee(CShipLocal& ship) {
  const CShipLocal* target = ship.GetSlotShip(ship.Order().targetSlot);
  // A ship with no target, or of a kind that never flees, stays.
  if (!target || (ship.GetKindFlags() & CShipBase::kNeverFlees)) return false;
  int fighting = 0;
  for (uint8_t slot = 0; slot < CShipLocal::kSlots; ++slot) {
    const CShipLocal* other = ship.GetSlotShip(slot);
    if (!other) break;
    if (other->GetSide() == ship.GetSide() && InCombat(other->GetState())) ++fighting;
  }
  const SShipTypeTable& types = ShipTypes();
  // With fewer than three of its side's listed ships in combat, it compares speeds: its own top
  // speed times flee class and agility percent against the target's top speed times agility
  // percent.
  if (fighting < 3) {
    const float cls = ship.GetFleeClass();
    const float own = ship.Body().TopSpeed() * cls * types.agil[ship.GetShipType() % SShipTypeTable::kTypes] * 0.01f;
    const float their = target->Body().TopSpeed() * types.agil[target->GetShipType() % SShipTypeTable::kTypes] * 0.01f;
    // It flees a target without ammunition when its crew × flee class is below 8 × the target's
    // crew and 8 times the target's figure exceeds its own. It flees any target when its own
    // figure is below six times the target's.
    if (target->GetCannonDeck().ammo == NAmmunition::kNone && ship.GetCrew() * cls < target->GetCrew() * 8.0f &&
        8 * their > own)
      return true;
    if (own < 6 * their) return true;
  }
  const int64_t roundShot = GetBattleConstants().munition.h[NAmmunition::kRoundShot][0];
  // Hull 250 against 20 cannons with round-shot damage 30 gives 500 < 600, so the ship flees; with
  // hull 500 it stays.
  return 2 * int64_t{ship.GetHull()} < int64_t{target->GetCannonDeck().count} * roundShot;
}
