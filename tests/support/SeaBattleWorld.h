#pragma once
// A played sea battle for tests and benchmarks: a battle element that owns a CSeaBattle, the
// fleets and the battle of the two, ships put where a test wants them, and the view of the
// running game as the end of a battle asks it to follow a ship.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipBody.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "support/ConvoyWorld.h"

// A battle element owning a sea battle: it steps the sea battle and holds the world until the
// sea battle is over, then lets its convoys go back to sea and finishes.
class CTestSeaBattle : public CBaseElement {
 public:
  explicit CTestSeaBattle(EBattleType type = BATTLE_OCEAN) : battle(this), m_Type(type) {}
  EBattleType GetType() const override { return m_Type; }
  bool IsFinished() const override { return finished; }
  void Save(MemStream& stream) override {
    stream.WriteU8(m_Type);
    for (const CConvoyHandle& c : convoys) c.MemoryWrite(stream);
    town.MemoryWrite(stream);
    stream.WriteU8(finished ? 1 : 0);
    battle.Save(stream);
  }
  void Load(MemStream& stream, uint32_t version) override {
    m_Type = static_cast<EBattleType>(stream.ReadU8());
    for (CConvoyHandle& c : convoys) c.MemoryRead(stream);
    town.MemoryRead(stream);
    finished = stream.ReadU8() != 0;
    battle.Load(stream, version);
  }
  bool Step() override {
    if (!finished && battle.Step()) {
      battle.MarkFleeingShips();
      for (const CConvoyHandle& c : convoys)
        if (CKonvoi* convoy = c.Get()) convoy->ReturnToSea();
      finished = true;
    }
    if (!finished) return true;
    RemoveBattleIfFinished(GetHandle());
    return false;
  }
  CHaendlerHandle GetAttacker() const override { return CHaendlerHandle(); }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 || index == 1 ? convoys[index] : CConvoyHandle(); }
  CStadtHandle GetTown() const override { return town; }
  CSeaBattle* GetSeaBattle() override { return &battle; }
  bool IsFighting() const override { return !finished; }
  bool AllowsSave() const override { return true; }

  static CBaseElement* Make() { return new CTestSeaBattle; }

  CSeaBattle battle;
  CConvoyHandle convoys[2];
  CStadtHandle town;
  bool finished = false;

 private:
  EBattleType m_Type;
};

// A body put at a place and heading (with its sine, cosine and byte), its transform left as it
// was: the next tick builds it.
inline void PlaceAt(CShipLocal& ship, float x, float y, float heading) {
  CShipBody& body = ship.Body();
  body.x = x;
  body.y = y;
  body.heading.angle = heading;
  body.heading.sinA = std::sin(heading);
  body.heading.cosA = std::cos(heading);
  const float turns = (heading + 0.012271847f) * 40.743664f;
  body.heading.angleByte = std::isfinite(turns) ? static_cast<uint8_t>(static_cast<int32_t>(std::fmod(turns, 256.0f))) : 0;
}

// The view of the running game as the end of a battle asks it to follow a ship.
class CFakePresentation : public ISeaBattlePresentation {
 public:
  void StepRipples() override { ++ripples; }
  void AddEffect(uint8_t kind, float, float, float, float) override { effects.push_back(kind); }
  void AddRipple(float, float) override { ++ripplesAdded; }
  void ShowRangeRing(uint8_t slot, float range) override { rings.push_back({slot, range}); }
  bool FollowShip(uint8_t slot, int32_t mode, uint32_t milliseconds) override {
    followed.push_back({slot, mode, milliseconds});
    return viewExists;
  }
  struct SRing {
    uint8_t slot;
    float range;
  };
  struct SFollow {
    uint8_t slot;
    int32_t mode;
    uint32_t milliseconds;
  };
  bool viewExists = true;
  int ripples = 0;
  int ripplesAdded = 0;
  std::vector<uint8_t> effects;
  std::vector<SRing> rings;
  std::vector<SFollow> followed;
};

// A crewed and armed convoy of n ships (1..10), frigates, corvettes and brigs in turn: the
// player's lying in the town, or pirates at sea when no player is given.
inline CKonvoi& BattleFleet(CConvoyWorld& world, CHaendlerHandle player, CStadtHandle town, int n) {
  static const uint8_t kTypes[3] = {TYP_FREGATTE, TYP_KORVETTE, TYP_BRIGG};
  const bool players = player.GetIndex() != NHandle::kNoIndex;
  CKonvoi& convoy = players ? world.AddTraderConvoy(player, town, {kTypes[0]})
                            : world.AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(1700, 450), {kTypes[0]});
  for (int i = 1; i < n; ++i) {
    if (players)
      convoy.TakeShip(CreateSchiff(town, player, kTypes[i % 3]));
    else
      convoy.AddShip(CreateSchiff(CStadtHandle(), CHaendlerHandle(), kTypes[i % 3]));
  }
  convoy.UpdateComposition();
  convoy.FullyEquip();
  convoy.ChooseEscortShips();
  return convoy;
}

// A battle element of the two convoys in the battle array (attacker first), the arena set up
// at sea in the variant (10..14: no shoals), no ship added yet.
inline CTestSeaBattle& NewSeaBattle(CKonvoi& attacker, CKonvoi& defender, uint8_t variant) {
  auto* element = new CTestSeaBattle;
  AddBattle(element);
  element->convoys[0] = attacker.GetHandle();
  element->convoys[1] = defender.GetHandle();
  attacker.EnterBattle(element->GetHandle());
  defender.EnterBattle(element->GetHandle());
  element->battle.SetupArena(false, 255, variant);
  return *element;
}

// Every ship of the convoy into the battle; the slots they took (255 for those left out).
inline std::vector<uint8_t> AddConvoyShips(CSeaBattle& battle, const CKonvoi& convoy) {
  std::vector<uint8_t> slots;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
    if (convoy.GetShip(i)) slots.push_back(battle.AddShip(convoy.GetShipHandle(i), false));
  return slots;
}

// The player's gunner: keeps the enemy abeam within reach and fires whenever a side bears.
inline void PlayerGunner(CSeaBattle& battle) {
  constexpr float kPi = std::numbers::pi_v<float>;
  CShipLocal* mine = battle.GetPlayerShip();
  if (!mine || mine->GetState() != SEASHIP_PLAYER) return;
  const CShipLocal* enemy = nullptr;
  for (uint8_t i = 0; i < CSeaBattle::kSlots && battle.GetShip(i); ++i) {
    const CShipLocal* s = battle.GetShip(i);
    if (s->GetSide() != mine->GetSide() && NSeaShipStates::StillFights(s->GetState())) enemy = s;
  }
  if (!enemy) return;
  const float dx = enemy->GetX() - mine->GetX(), dy = enemy->GetY() - mine->GetY();
  const float bearing = std::atan2(dx, dy);
  float heading = bearing;
  if (std::hypot(dx, dy) < 0.7f * mine->GetCannonDeck().Range()) {
    const float a = NShipMotion::Wrap(bearing + kPi / 2), b = NShipMotion::Wrap(bearing - kPi / 2);
    heading = std::fabs(NShipMotion::Wrap(a - mine->GetHeading())) < std::fabs(NShipMotion::Wrap(b - mine->GetHeading())) ? a : b;
  }
  // Away from the edges back to the middle.
  const float x = mine->GetX(), y = mine->GetY(), w = static_cast<float>(battle.GetWidth()), h = static_cast<float>(battle.GetHeight());
  if (x < 2000 || y < 2000 || x > w - 2000 || y > h - 2000) heading = std::atan2(w / 2 - x, h / 2 - y);
  battle.SteerPlayerShip(x + 100 * std::sin(heading), y + 100 * std::cos(heading));
  battle.FirePlayerShip();
}
