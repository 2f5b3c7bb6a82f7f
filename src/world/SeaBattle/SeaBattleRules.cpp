/*
 * Builds the table of hooks that the sea battle model calls, and fills it with the concrete rules
 * for motion, steering, gunnery, damage and sound. SailingRules fills the hooks for moving ships:
 * shoal and coast collisions, entry, body set-up, steering, sails and avoidance. FightingRules
 * starts from that table and adds balls, tactics, decks, firing, boarding, sinking and sound cues.
 * GetSeaBattleRules keeps one static table built from FightingRules and hands out a mutable
 * reference, so hooks can be swapped in place. Hooks assigned in neither function, such as
 * setupCones and releaseShared, stay empty.
 */
#include "SeaBattle/SeaBattleRules.h"

#include "SeaBattle/ArenaEntry.h"
#include "SeaBattle/Gunnery.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipDamage.h"
#include "SeaBattle/ShipSteering.h"
#include "Simulation/Ships/Schiff.h"

namespace {
// The skill a ship turns by: the player's ships 4 × their captain's first skill (20 above 23),
// the computer's ships 2 × the player's rank.
uint32_t Skill(const CShipLocal& ship) {
  if (!ship.IsPlayers()) return 2u * CShipBase::GetPlayerRank();
  const CSchiff* record = ship.GetWorldShip();
  // A player's ship without a world ship record turns with skill 0.
  const uint32_t skill = record ? 4u * record->GetCaptainSkill() : 0u;
  // The clamp caps player skill at 20: a captain skill of 5 gives 20, and 6 gives 24, which is cut
  // back to 20.
  return skill > 23 ? 20 : skill;
}

// Builds a ship's body from its world ship record and places it at its start position. The steps
// run in order: hull and type speeds come before ApplyHullCondition, and the starting speed is
// read only after both.
void SetupBody(CShipLocal& ship) {
  CShipBody& body = ship.Body();
  const CSchiff* record = ship.GetWorldShip();
  // A missing record or a non-positive maximum hull gives 0, so a negative value never reaches the
  // unsigned field.
  const uint32_t maxHull = record && record->GetMaxHull() > 0 ? static_cast<uint32_t>(record->GetMaxHull()) : 0;
  // Only the side flags above the low five bits reach the sails' set-up.
  body.sails.Setup(maxHull, ship.GetShipHandle().GetIndex(), ship.GetSideFlags() >> 5);
  body.hull = record && record->GetHull() > 0 ? static_cast<uint32_t>(record->GetHull()) : 0;
  body.SetTypeSpeeds(ship.GetShipType());
  float x, y, heading;
  // StartPosition fills x, y and heading, and the heading then seeds the steering together with
  // the ship type and Skill.
  NArenaEntry::StartPosition(ship, x, y, heading);
  body.x = x;
  body.y = y;
  body.heading.Init(heading, ship.GetShipType(), Skill(ship));
  body.ApplyHullCondition();
  body.bumpCount = body.hitCountdown = 0;
  body.shipBodyFlag = 1;
  body.speed = body.hullFactor * body.maxSpeed;
  const CSeaBattle* battle = ship.GetSeaBattle();
  // Without a battle the wind byte is 0.
  body.windByte = battle ? battle->GetWindByte() : 0;
  // The sails are updated only after both the wind and the heading byte are set, since they depend
  // on both.
  body.sails.Update(body.windByte, body.heading.angleByte);
  // The transform is rebuilt last, once position and heading are final.
  body.UpdateTransform();
  body.brake = 1.0f;
}

// Gives the arena size as floats, 0 × 0 when the ship belongs to no battle.
void Arena(const CShipLocal& ship, float& w, float& h) {
  const CSeaBattle* battle = ship.GetSeaBattle();
  w = battle ? static_cast<float>(battle->GetWidth()) : 0.0f;
  h = battle ? static_cast<float>(battle->GetHeight()) : 0.0f;
}
}  // namespace

SSeaBattleRules SailingRules() {
  SSeaBattleRules r;
  r.collideShoals = [](CSeaBattle& battle) { battle.GetShoals().Collide(battle.GetSlots()); };
  r.collideCoast = [](CSeaBattle& battle) { battle.GetCoast().Collide(battle.GetSlots()); };
  r.isOnLand = [](CSeaBattle& battle, float x, float y) { return battle.GetCoast().IsOnLand(x, y); };
  r.entryPoint = NArenaEntry::PlaceEnteringShip;
  r.setupBody = SetupBody;
  r.setupTowerBody = [](CShipLocal& ship, float x, float y) { ship.Body().SetupTower(x, y); };
  r.placeBody = [](CShipLocal& ship, float x, float y, float heading) { ship.Body().Place(x, y, heading); };
  r.updateTransform = [](CShipLocal& ship) { ship.Body().UpdateTransform(); };
  r.steer = NShipSteering::Steer;
  r.pushInsideBorder = [](CShipLocal& ship) {
    float w, h;
    Arena(ship, w, h);
    // For a ship without a battle the border is a 0 × 0 arena.
    ship.Body().PushInsideBorder(w, h);
  };
  r.setSails = [](CShipLocal& ship, float setting) { ship.Body().sails.SetSetting(setting); };
  r.chooseHeading = [](CShipLocal& ship, float& wanted) {
    // The avoidance state picks the heading from the ship's current heading byte and may overwrite
    // wanted.
    ship.GetAvoid().ChooseHeading(wanted, ship.Body().heading.angleByte);
  };
  r.blockedTowards = [](CShipLocal& ship, int32_t direction) {
    return ship.GetAvoid().BlockedTowards(ship.Body().heading.angleByte, direction);
  };
  r.moveBody = [](CShipLocal& ship, float wanted) { ship.Body().Step(wanted); };
  r.addAvoidance = NShipSteering::AddAvoidance;
  return r;
}

// Starts from a copy of SailingRules, so every sailing hook is kept and only the fighting hooks
// are added on top.
SSeaBattleRules FightingRules() {
  SSeaBattleRules r = SailingRules();
  r.flyBalls = [](CSeaBattle& battle) { battle.Update(battle.GetSlots()); };
  r.planTactics = [](CSeaBattle& battle, bool full) { battle.ReplanTactics(full); };
  r.playResult = NSeaBattleSound::PlayResult;
  r.playAmmunitionVoice = NSeaBattleSound::PlayAmmunitionVoice;
  r.setupDeck = [](CShipLocal& ship) { ship.Deck().SetupForShip(ship); };
  r.setupTowerDeck = [](CShipLocal& ship) { ship.Deck().SetupTower(); };
  // Sinking is stepped with the bow geometry of the ship's type, and the hook returns the state
  // that follows.
  r.sinkStep = [](CShipLocal& ship) { return NShipDamage::SinkStep(ship, NShipGeometry::Of(ship.GetShipType()).bow); };
  r.boardingStep = [](CShipLocal& ship, float& wanted) {
    // The ships are lashed together before each boarding step, and the lashing may change the
    // wanted heading.
    NShipDamage::Lash(ship, wanted);
    NShipDamage::BoardingStep(ship);
  };
  r.broadsideFire = NGunnery::BroadsideFire;
  r.escortFire = NGunnery::EscortFire;
  r.playerAiming = NGunnery::PlayerAiming;
  r.towerFire = NGunnery::TowerFire;
  r.ammunitionFromStock = NGunnery::AmmunitionFromStock;
  r.stepDeck = [](CShipLocal& ship) { ship.Deck().Step(ship); };
  r.wantsToBoard = NShipDamage::WantsToBoard;
  r.startBoarding = NShipDamage::StartBoarding;
  r.scrapeShoal = NShipDamage::ScrapeShoal;
  r.playCue = [](const CShipLocal& ship, ESeaBattleCue cue, float x, float y) {
    // No battle means no sound anchor, so the cue is dropped.
    const CSeaBattle* battle = ship.GetSeaBattle();
    if (!battle) return;
    const CSoundAnchor& anchor = battle->GetSoundAnchor();
    switch (cue) {
      case ESeaBattleCue::kCollision: NSeaBattleSound::PlayRamming(anchor, x, y); break;
      case ESeaBattleCue::kGrounding: NSeaBattleSound::PlayGrounding(anchor, x, y); break;
      case ESeaBattleCue::kBoarding: NSeaBattleSound::PlayBoardingStart(anchor, x, y); break;
    }
  };
  r.setAmmunition = [](CShipLocal& ship, uint8_t kind) { ship.Deck().SetAmmunition(ship, kind); };
  r.resumeLoading = [](CShipLocal& ship) { ship.Deck().ResumeLoading(ship); };
  r.holdFire = NGunnery::HoldFire;
  r.firePlayerBroadside = NGunnery::FirePlayerBroadside;
  return r;
}

SSeaBattleRules& GetSeaBattleRules() {
  // The function-local static is built from FightingRules once, on the first call. Every later
  // caller gets the same object, so a hook replaced through this reference stays replaced.
  static SSeaBattleRules rules = FightingRules();
  return rules;
}
