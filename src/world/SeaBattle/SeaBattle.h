#pragma once
// One played sea battle: a rectangular arena (8000 × 8000 at sea, 4352 × 3842 before a town or
// island), up to 15 ships and cannon towers in numbered slots, the wind, the shoals, the coast
// and the balls in flight. A battle element owns it: sets it up, steps it once per world tick
// while it runs (Step reports the end), reads the winner and the ships, hands it a boarding
// duel's outcome and saves it inside its own record. It draws nothing; the view and the screen
// read it, and the player's commands come through it to the ships.
//
// Occupied slots form a prefix: ships take the first free slot and leave only when the battle
// is destroyed or loaded, so every scan stops at the first free slot.

#include <array>
#include <cstdint>
#include <memory>

#include <sigc++/signal.h>

#include "SeaBattle/ArenaShoals.h"
#include "SeaBattle/BulletArray.h"
#include "SeaBattle/ShipContainer.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Templates/Handles.h"

class CBaseElement;
class CShipCollider;

// A town's or island's cannon tower as the battle element keeps it: its cell in the town grid
// and the slot the sea battle gave it.
struct SCannonTower {
  uint8_t column = 0;
  uint8_t row = 0;
  uint8_t slot = CShipLocal::kUnused;
};

class CSeaBattle : public CBulletArray {
 public:
  static constexpr uint8_t kSlots = CShipLocal::kSlots;
  static constexpr uint8_t kNoSlot = 255;
  static constexpr uint8_t kNoSide = 255;
  static constexpr uint32_t kSeaSize = 8000;
  static constexpr uint32_t kCoastWidth = 4352;
  static constexpr uint32_t kCoastHeight = 3842;
  // Radians per 1/256 turn, and the wind's turn per tick.
  static constexpr float kByteAngle = 0.024543693f;
  static constexpr float kWindStep = 0.00013962634f;

  explicit CSeaBattle(CBaseElement* owner = nullptr);
  ~CSeaBattle() override;

  // Harbour and island battles: (true, the open-sea direction 0..7, 255); ocean battles:
  // (false, 255, a sea variant 0..14, whose third decides the shoals).
  void SetupArena(bool coast, uint8_t direction, uint8_t seaVariant);
  // The convoy ship into the first free slot; its slot, or 255 when all are taken. Throws
  // CException when the ship cannot be made or bound.
  uint8_t AddShip(CSchiffHandle ship, bool duelShip);
  // The tower into the first free slot, which the record then holds; nothing when none is free.
  void AddTower(SCannonTower& tower);
  // Where a tower of the town view's cell (column, row) stands in the arena before the view
  // moves it with the town.
  static void TowerPoint(uint8_t column, uint8_t row, float& x, float& y);
  // The shoals of a harbour battle, placed by a generator of the seed (the town's handle).
  void PlaceCoastObstacles(uint32_t seed);

  // One tick; true when the battle is over.
  bool Step();
  // The ticks the battle is shown but not stepped: every ship is drawn again where it is.
  void UpdateShipPositions();
  void StepShipBodies();
  // Before every tick: avoidance maps cleared, no ship marked, no brake.
  void PrepareShips();
  // After the end: the retreating and fled ships' world ships are fleeing.
  void MarkFleeingShips();

  // The side with more ships still fighting; a tie goes to the side that won the end test
  // (side 1 when it never ran).
  uint8_t GetWinnerSide() const;
  // A boarding duel's outcome for every ship boarding in state 11: the owner's ships (player's
  // bit equal to ownerBit) take the flag as their boarding result, the others lose their crew.
  void ApplyBoardingResult(uint8_t ownerBit, bool flag);
  // Null for a free slot or one above 14.
  CShipLocal* GetShip(uint8_t slot) const { return slot < kSlots ? m_apShips[slot].get() : nullptr; }
  // The commanded ship (or a boarding one it commanded), else the last boarding, else the last
  // escorting player's ship; null when none.
  CShipLocal* GetPlayerShip() const;

  // The player's commands.
  void TakeControl(CSchiffHandle ship);
  void SetAmmunition(uint8_t kind);
  void SteerPlayerShip(float x, float y);
  void FirePlayerShip();
  void HoldFire(bool on);
  // The player leaves: while no ship is engaged, the retreating and holding ships have fled.
  void EndRetreats();
  // Whole seconds the player has left to place a ship; 0 when none is waited for.
  uint32_t GetSelectSecondsLeft() const;
  // The town view's harbour offset moves every tower still waiting for its place, once.
  void OffsetTowers(float dx, float dy);
  void MarkTargetSlot(uint8_t slot);
  // Bit n for a tower in state 12 in slot n.
  uint16_t GetActiveTowerMask() const;
  void RequestReplan() { m_uReplanPending = 1; }
  void ChangeWind();
  // The tactics of both sides: the full pass or the short one.
  void ReplanTactics(bool full);

  // The shared collider of a ship type, loaded on first use and kept until the last battle
  // goes; null for a type above 17. Throws CException when its file cannot be read.
  static CShipCollider* CreateShipCollider(uint8_t type);
  // tan of the computer's firing arc: (2 + the player's rank) degrees off the beam.
  float GetFireArcTan() const { return m_fFireArcTan; }
  // A ship was hit (its slot); nothing in the battle listens.
  sigc::signal<void(int)>& GetHitSignal() { return m_HitSignal; }

  void Save(MemStream& stream) const;
  // Throws CLoadExeption at the first damaged value; the slots read so far stay.
  void Load(MemStream& stream, uint32_t version);

  CBaseElement* GetOwner() const { return m_pOwner; }
  const std::unique_ptr<CShipLocal>* GetSlots() const { return m_apShips.data(); }
  CArenaShoals& GetShoals() { return m_Obstacles; }
  const CArenaShoals& GetShoals() const { return m_Obstacles; }
  CShipContainer& GetShipContainer() { return m_ShipContainer; }
  uint32_t GetTickCount() const { return m_uTickCount; }
  uint32_t GetBattleTicks() const { return m_uBattleTicks; }
  uint32_t GetSelectTimer() const { return m_uSelectTimer; }
  uint32_t GetFinishTicks() const { return m_uFinishTicks; }
  uint32_t GetWidth() const { return m_uWidth; }
  uint32_t GetHeight() const { return m_uHeight; }
  uint32_t GetTargetedSlots() const { return m_uTargetedSlots; }
  float GetWindAngle() const { return m_fWindAngle; }
  int16_t GetWindTurn() const { return m_iWindTurn; }
  uint8_t GetWindByte() const { return m_uWindByte; }
  uint8_t GetTieBreakSide() const { return m_uTieBreakSide; }
  uint8_t GetPlayerSide() const { return m_uPlayerSide; }
  uint8_t GetSeaVariant() const { return m_uSeaVariant; }
  bool IsReplanPending() const { return m_uReplanPending != 0; }
  // Both sides fight on but no ship is engaged: the player may leave.
  bool IsNoEngagement() const { return m_uNoEngagement != 0; }
  bool IsLongFinish() const { return m_uLongFinish != 0; }
  static uint32_t GetLiveBattles();

 private:
  // The end camera cue: the view follows the commanded ship, or the least sunk of the player's
  // sinking ships, at the chance PSpecial in 100,001.
  void GiveEndCue();
  void RebuildTransforms();
  void SetupCones();
  void ClearSlot(uint8_t slot);
  template <class F>
  void ForEachShip(F&& f) const {
    for (const auto& ship : m_apShips) {
      if (!ship) return;
      f(*ship);
    }
  }

  CBaseElement* m_pOwner;
  CArenaShoals m_Obstacles;
  CShipContainer m_ShipContainer;
  std::array<std::unique_ptr<CShipLocal>, kSlots> m_apShips;
  uint32_t m_uTickCount = 0;
  uint32_t m_uBattleTicks = 0;
  uint32_t m_uSelectTimer = 0;
  uint32_t m_uFinishTicks = 0;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  uint32_t m_uTargetedSlots = 0;
  float m_fWindAngle = 0;
  int16_t m_iWindTurn = 0;
  uint8_t m_uWindByte = 0;
  uint8_t m_uTieBreakSide = kNoSide;
  uint8_t m_uPlayerSide = kNoSide;
  uint8_t m_uSeaVariant = 255;
  uint8_t m_uReplanPending = 1;
  uint8_t m_uNoEngagement = 0;
  uint8_t m_uLongFinish = 0;
  float m_fFireArcTan = 0.034920769f;
  sigc::signal<void(int)> m_HitSignal;
};
