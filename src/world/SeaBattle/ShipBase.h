#pragma once
// What ties a sea-battle ship to the world: its ship record, that ship's convoy and the
// convoy's battle, the sea battle holding it and its slot array, and the few bits the battle
// logic derives from the world when the ship is bound (side, home direction, whose ship, what
// kind of convoy). Crew losses go back into the world's ship record in whole sailors. A cannon
// tower has no world ship and is set up directly.

#include <cstdint>
#include <memory>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"

class CKonvoi;
class CSchiff;
class CSeaBattle;
class CShipLocal;
class MemStream;

class CShipBase {
 public:
  // kindFlags.
  enum : uint8_t {
    kPlayers = 0x01,
    kCoastArena = 0x02,
    kPirates = 0x04,
    kComputerTrader = 0x08,
    kNavy = 0x10,
    kNeverFlees = 0x20,
    kFacesArmedFoe = 0x40,
    kBound = 0x80,
  };
  // tacticFlags.
  enum : uint8_t {
    kStartsLeaving = 0x01,
    kDuelShip = 0x02,
    kBoardingMark = 0x04,
    kTowerUnplaced = 0x08,
    kStartsRetreating = 0x10,
    kOutgunned = 0x20,
    kBoardingFavourable = 0x40,
    kHasFormation = 0x80,
  };
  static constexpr uint8_t kSideBit = 0x10;
  static constexpr uint8_t kNoGridCell = 255;
  static constexpr uint8_t kPlayerNation = 5;

  CShipBase() = default;
  virtual ~CShipBase() = default;
  CShipBase(const CShipBase&) = delete;
  CShipBase& operator=(const CShipBase&) = delete;

  // The battle logic's view of the ship, in slot order.
  virtual bool GetTargetPoint(float& x, float& y) const = 0;
  virtual void GetDeckInfo(float& portX, float& portY, float& starboardX, float& starboardY) const = 0;
  virtual void GetPoint(float& x, float& y, uint32_t kind) const = 0;
  virtual CKonvoi* GetConvoy() const;
  virtual CSeaBattle* GetSeaBattle() const { return m_pSeaBattle; }
  virtual CShipLocal* GetShip() = 0;
  virtual int32_t GetState() const = 0;
  virtual void GetShipHandle(CSchiffHandle& out) const { out = m_Ship; }
  virtual float GetX() const = 0;
  virtual float GetY() const = 0;
  virtual float GetHeading() const = 0;
  virtual float GetSpeed() const = 0;
  virtual uint8_t GetTargetSlot() const = 0;
  virtual uint32_t GetHull() const = 0;
  virtual uint8_t GetAmmunition() const = 0;
  virtual bool HasNoAmmunition() const = 0;
  virtual bool IsMarked() const = 0;

  // Binds to the world ship and derives the bits. Throws CException "CShipBase::wrong ship"
  // unless the handle names a live ship in a live convoy; a convoy in no battle leaves the
  // binding unset.
  void BindShip(CSchiffHandle ship, bool duelShip);
  // The owning battle and its slots, given once: a ship that has them keeps them.
  void SetOwner(CSeaBattle* battle, const std::unique_ptr<CShipLocal>* slots);
  // A cannon tower: type 17, side 1, a coast arena, still waiting for its final place.
  void SetupTowerBase(uint8_t column, uint8_t row);

  CSchiff* GetWorldShip() const;
  CSchiffHandle GetShipHandle() const { return m_Ship; }
  CConvoyHandle GetConvoyHandle() const { return m_Convoy; }
  CBattleHandle GetBattleHandle() const { return m_Battle; }
  // The ship in a slot of the owning battle; null for a free slot or one above 14.
  CShipLocal* GetSlotShip(uint8_t slot) const;

  // The world ship in battle is besieged and loses its whole crew; the ship is no longer the
  // duel ship.
  void Capture();
  // The world ship's hull and whole crew are gone.
  void Sink();
  // Adds a crew loss (16.16 sailors); whole sailors leave the world ship, and half as many
  // armed ones. While the world ship is gone the loss stays pending.
  void AddCrewLoss(CFixed16 amount);
  void AddCrewLossFloat(float amount);

  // The captain's third skill (at most 5; 5 without one), the player's rank (at most 10; 0
  // without a player), the convoy's morale as a reload stretch (1.0 .. 1.5; 1.0 without a
  // convoy), the ship type's agility / 100 (0 without a world ship).
  uint8_t GetCaptainLevel() const;
  static uint8_t GetPlayerRank();
  float GetMoraleFactor() const;
  float GetAgility() const;
  // 9 for a computer trader, 10 for pirates, 11 otherwise.
  uint8_t GetFleeClass() const;
  // On: the favourable bit takes the outgunned bit; off: cleared.
  void SetBoardingFavourable(bool on);
  // The town view shows the tower's condition after a hit.
  void ShowTowerCondition(uint32_t hull, uint32_t maximum) const;

  uint8_t GetShipType() const { return m_uShipType; }
  uint8_t GetSideFlags() const { return m_uSideFlags; }
  uint8_t GetKindFlags() const { return m_uKindFlags; }
  uint8_t GetTacticFlags() const { return m_uTacticFlags; }
  void SetSideFlags(uint8_t v) { m_uSideFlags = v; }
  void SetKindFlags(uint8_t v) { m_uKindFlags = v; }
  void SetTacticFlags(uint8_t v) { m_uTacticFlags = v; }
  uint8_t GetSide() const { return (m_uSideFlags & kSideBit) ? 1 : 0; }
  uint8_t GetHomeDirection() const { return m_uSideFlags & 15; }
  bool IsPlayers() const { return (m_uKindFlags & kPlayers) != 0; }
  bool IsInCoastArena() const { return (m_uKindFlags & kCoastArena) != 0; }
  uint16_t GetCrew() const { return m_uCrew; }
  uint16_t GetArmedCrew() const { return m_uArmedCrew; }
  uint32_t GetCrewLoss() const { return m_uCrewLoss; }
  uint8_t GetTowerColumn() const { return m_uTowerColumn; }
  uint8_t GetTowerRow() const { return m_uTowerRow; }

 protected:
  // The binding's part of the ship's save record (handles to tower row).
  void SaveBinding(MemStream& stream) const;
  // Throws CLoadExeption for a ship type above 17.
  void LoadBinding(MemStream& stream);

 private:
  CSchiffHandle m_Ship;
  CConvoyHandle m_Convoy;
  CBattleHandle m_Battle;
  CSeaBattle* m_pSeaBattle = nullptr;
  const std::unique_ptr<CShipLocal>* m_pSlots = nullptr;
  uint8_t m_uShipType = 0;
  uint8_t m_uSideFlags = 0;
  uint8_t m_uKindFlags = 0;
  uint8_t m_uTacticFlags = 0;
  uint32_t m_uCrewLoss = 0;
  uint16_t m_uCrew = 0;
  uint16_t m_uArmedCrew = 0;
  uint8_t m_uTowerColumn = kNoGridCell;
  uint8_t m_uTowerRow = kNoGridCell;
};
