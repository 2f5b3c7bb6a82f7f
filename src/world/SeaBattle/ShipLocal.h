#pragma once
// One ship or cannon tower of a played sea battle, in one of the battle's 15 slots. Everything
// it does hangs off its state: the state decides which steering runs, whether it fires, flees,
// boards, sinks or has left, and what its tick reports to the battle (the status bits below).
// Its parts (body, hull outline, cannon deck, avoidance map, order) are members; its tick calls
// the rules that move, steer and fight them (steering, gunnery, damage) directly.

#include <cstdint>

#include "SeaBattle/CannonDeck.h"
#include "SeaBattle/DirectionMap.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipBase.h"
#include "SeaBattle/ShipBody.h"
#include "SeaBattle/ShipGeometry.h"
#include "SeaBattle/ShipOrder.h"
#include "SeaBattle/ShipSteering.h"
#include "SeaBattle/ShipView.h"

struct CSoundAnchor;

class CShipLocal : public IShipView, public CShipBase {
 public:
  static constexpr uint8_t kSlots = 15;
  static constexpr uint8_t kUnused = 255;
  // Status bits of a tick, ORed by the battle.
  enum : uint32_t {
    kStatusEscorting = 0x01,  // a player's ship under automatic control
    kStatusWaiting = 0x02,    // a player's ship waiting to be placed
    kStatusComputer = 0x04,   // a computer ship present
    kStatusCommanded = 0x08,  // the player's commanded or boarding ship
    kStatusEngaged = 0x10,    // a fighting computer ship or tower (always with 0x04)
    kStatusFighting = kStatusComputer | kStatusEngaged,
  };
  // Numbers of the mission event OnBattleShipStatus.
  enum : int32_t { kEventLost = 0, kEventLeft = 3, kEventCaptured = 6, kEventFled = 7 };

  CShipLocal();
  ~CShipLocal() override = default;

  // IShipView.
  void SetKey(uint32_t key) override { m_uKey = key; }
  uint32_t GetKey() const override { return m_uKey; }
  void SetData(void* data) override { m_pData = data; }
  void* GetData() const override { return m_pData; }
  void OnNotify(uint32_t) override {}
  uint32_t GetDamageLevel() const override;
  const CCannonDeck& GetCannonDeck() const override { return m_Deck; }
  const float* GetTransform() const override { return m_Body.transform; }
  float GetHeel() const override { return m_Body.heading.roll; }
  uint8_t GetShipType() const override { return CShipBase::GetShipType(); }
  uint8_t GetSlot() const override { return m_uSlot; }
  float GetHeading() const override { return m_Body.heading.angle; }
  uint32_t GetMarker() const override;
  uint32_t GetStateClass() const override;
  float GetBaseDepth() const override { return -200.0f; }
  void GetPosition3D(float (&out)[4]) const override;
  float GetReloadFraction(bool port) const override;
  bool GetCourseMarker(float& x, float& y) override;
  float GetSpeedRatio() const override;

  // CShipBase.
  bool GetTargetPoint(float& x, float& y) const override;
  void GetDeckInfo(float& portX, float& portY, float& starboardX, float& starboardY) const override;
  void GetPoint(float& x, float& y, uint32_t kind) const override;
  CShipLocal* GetShip() override { return this; }
  int32_t GetState() const override { return m_iState; }
  float GetX() const override { return m_Body.x; }
  float GetY() const override { return m_Body.y; }
  float GetSpeed() const override;
  uint8_t GetTargetSlot() const override { return m_Order.targetSlot; }
  uint32_t GetHull() const override { return m_Body.hull; }
  uint8_t GetAmmunition() const override { return m_Deck.ammo; }
  bool HasNoAmmunition() const override { return m_Deck.ammo == NAmmunition::kNone; }
  bool IsMarked() const override { return m_iState != SEASHIP_PLAYER && m_uTargetMarked != 0; }

  // Set-up by the sea battle: a convoy ship (bound and started in its first state), a tower.
  void SetupFromShip(uint8_t slot, CSchiffHandle ship, bool duelShip);
  void SetupTower(uint8_t slot, float x, float y, uint8_t column, uint8_t row);
  // One tick; the status bits.
  uint32_t Update();

  // A waiting ship enters the arena at (x, y) under the player's command.
  void EnterArena(float x, float y);
  // Before the first tick a commanded ship goes back to waiting; otherwise its command ends.
  void WithdrawBeforeStart();
  // The command ends: a boarding ship is captured, a player's ship escorts, a computer ship
  // retreats.
  void EndCommand();
  int32_t RememberCommand();
  void OrderHeadingTowards(float x, float y);
  // A bump of the avoidance map from the coast, except for the commanded ship.
  void AddAvoidance(uint8_t direction, uint8_t strength, bool nudge);
  // The deck loads the kind; a ship in a coast arena never stops loading.
  void SetAmmunition(uint8_t kind);
  void HoldFire(bool on);
  // The tactics give a target: a combat ship attacks it (boards when outgunned); a tower takes
  // it whatever the point kind.
  void ChooseTarget(uint8_t slot, uint8_t pointKind);
  // A friend calls the ship out of its way: it sails away from the target for a while.
  void ToggleAttackTarget(uint8_t slot);
  void OnNoCannons();
  void ShiftTower(float dx, float dy);
  void EndRetreat();
  // Left the arena for good: escapes from the centre.
  void LeaveArena();
  // Out of the battle; raises "lost" unless it was sinking.
  void Remove();

  // (a + c when a < c, else 2c) × the convoy's boarding factor, from armed crew a and crew c.
  void ComputeFightStrength();
  // The deck's reload stretch by the crew against the cannons.
  float GetCrewFactor() const;
  // Raises OnBattleShipStatus with the ship's world handle.
  void RaiseStatus(int32_t status) const;
  // Its battle's sound anchor, which places the sounds at a battle point; none outside a battle.
  const CSoundAnchor* GetSoundAnchor() const;
  // The view draws the ship again.
  void MarkDirty() { m_Body.MarkDirty(); }

  CShipBody& Body() { return m_Body; }
  const CShipBody& Body() const { return m_Body; }
  CCannonDeck& Deck() { return m_Deck; }
  CDirectionMap& Avoid() { return m_Avoid; }
  const CDirectionMap& GetAvoid() const { return m_Avoid; }
  CShipOrder& Order() { return m_Order; }
  const CShipOrder& Order() const { return m_Order; }
  const SHullOutline& Outline() const { return m_Outline; }
  void SetState(int32_t state) { m_iState = state; }
  float GetFightStrength() const { return m_fFightStrength; }
  uint32_t GetTargetMarked() const { return m_uTargetMarked; }
  void SetTargetMarked(uint32_t marked) { m_uTargetMarked = marked; }
  uint8_t WasPlayerControlled() const { return m_uWasPlayerControlled; }
  void SetWasPlayerControlled(uint8_t v) { m_uWasPlayerControlled = v; }
  bool IsContained() const { return m_uContained != 0; }
  void SetContained(bool contained) { m_uContained = contained ? 1 : 0; }
  // Inside the arena enlarged by the margin on every side.
  bool IsInside(float margin) const;

  // A slot of 255 writes one byte and nothing more.
  void Save(MemStream& stream) const;
  // Throws CLoadExeption for a ship type above 17 or an ammunition kind above 4.
  void Load(MemStream& stream, uint32_t version);

 private:
  int32_t Steer(ESteering steering, float& wanted);
  void ArenaCheck();
  void PlaceBody(float x, float y, float heading);

  uint32_t m_uKey = 0;
  void* m_pData = nullptr;
  CShipBody m_Body;
  SHullOutline m_Outline;
  CCannonDeck m_Deck;
  CDirectionMap m_Avoid;
  CShipOrder m_Order;
  int32_t m_iState = SEASHIP_GONE;
  float m_fFightStrength = 0;
  uint32_t m_uTargetMarked = 0;
  uint8_t m_uSlot = kUnused;
  uint8_t m_uWasPlayerControlled = 0;
  uint8_t m_uContained = 0;
  uint8_t m_uCourseMarkerShown = 0;
};
