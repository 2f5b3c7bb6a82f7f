#pragma once
// A running battle: one polymorphic element of the world's battle array, made by the convoy
// code when convoys meet or attack, by other battles, or by the save loader through the
// factory each battle class registers for its type id. Once per tick the synchronisation
// step steps every element; one that needs the player holds the world by returning true.
// An element removes itself (RemoveBattleIfFinished) at the end of the step in which it
// finishes. The battle array's operations over all elements are declared below.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CConvoyBattleReport;
class CSeaBattle;

// What one side of a finished ocean or automatic battle gained or lost, kept by the battle and
// shown by the loot dialog after it.
struct SBattleResultBlock {
  static constexpr int kGoods = 20;
  CConvoyHandle convoy;
  uint8_t ships[2] = {};
  uint16_t cannons = 0;
  uint16_t crew = 0;
  uint16_t goods[kGoods] = {};
};

// The battle type ids; each class registers its factory under its id.
enum EBattleType : uint8_t {
  BATTLE_OCEAN = 0,
  BATTLE_HARBOUR = 1,
  BATTLE_LAND = 2,
  BATTLE_AUTO = 3,
  BATTLE_CHOOSE = 4,
  BATTLE_COAST = 5,
  BATTLE_DUEL = 6,
  BATTLE_ISLAND_MAIN = 7,
  BATTLE_ISLAND = 8,
  BATTLE_SMUGGLER = 9,
};

class CBaseElement {
 public:
  static constexpr uint8_t kTypeCount = 10;
  using Factory = CBaseElement* (*)();

  CBaseElement() = default;
  virtual ~CBaseElement() = default;
  CBaseElement(const CBaseElement&) = delete;
  CBaseElement& operator=(const CBaseElement&) = delete;

  virtual EBattleType GetType() const = 0;
  // True once the state machine has reached its end; never false again.
  virtual bool IsFinished() const = 0;
  virtual void Save(MemStream& stream) = 0;
  virtual void Load(MemStream& stream, uint32_t version) = 0;
  // One tick; true holds the world in this tick.
  virtual bool Step() = 0;
  // The player's answer to the question this element raised.
  virtual void OnAnswer(int32_t answer);
  // The result of a battle or duel this element started as its parent.
  virtual void OnSubBattleResult(int32_t result);
  virtual CHaendlerHandle GetAttacker() const = 0;
  virtual CHaendlerHandle GetDefender() const = 0;
  virtual CIslandHandle GetIsland() const = 0;
  // Side 0 or 1; unset once the battle has let its convoys go.
  virtual CConvoyHandle GetConvoy(int32_t index) const = 0;
  virtual CStadtHandle GetTown() const;
  virtual CSeaBattle* GetSeaBattle();
  // The result block of side 0 or 1; null for a battle that keeps none (or not yet).
  virtual const SBattleResultBlock* GetResultBlock(int32_t /*side*/) const { return nullptr; }
  // True while a played sea battle or duel has not been evaluated.
  virtual bool IsFighting() const = 0;
  virtual bool AllowsSave() const = 0;

  // Unset until the battle array takes the element.
  CBattleHandle GetHandle() const { return m_hSelf; }
  void SetHandle(CBattleHandle handle) { m_hSelf = handle; }

  // Each class once at program start. Throws CException for an id of 10 or more and for an
  // id that already has a factory.
  static void Register(uint8_t type, Factory factory);
  // The factory of an id; null when none is registered. A test stands in its own element
  // for an id with ReplaceFactory, which gives the factory it replaced.
  static Factory GetFactory(uint8_t type);
  static Factory ReplaceFactory(uint8_t type, Factory factory);

 protected:
  // The block of a report once it is evaluated, written into `block`; null before.
  static const SBattleResultBlock* ResultBlockOf(const CConvoyBattleReport& report, SBattleResultBlock& block);

 private:
  CBattleHandle m_hSelf;
};

using CBattleArray = SimuArrayPointer<CBaseElement, CBattleHandle>;

// The world's battle array; null while it is not installed.
inline CBattleArray* GetBattleArray() { return CBattleHandle::GetTable(); }

// Inserts a new element (one without a handle) and switches the synchronisation object into
// battle fast mode; gives its handle (unset for a null element or one already in a table).
CBattleHandle AddBattle(CBaseElement* element);
// Removes the element when it is finished; every Step calls it with its own handle at the end.
void RemoveBattleIfFinished(CBattleHandle battle);
CSeaBattle* GetSeaBattleOfBattle(CBattleHandle battle);
// The element when it is a land (2) or an automatic (3) battle, else null.
CBaseElement* GetLandBattle(CBattleHandle battle);
CBaseElement* GetAutoBattle(CBattleHandle battle);
bool IsBattleAtTown(CStadtHandle town);
CBattleHandle FindHarbourBattleAtTown(CStadtHandle town);
CBaseElement* FindLandBattleAtTown(CStadtHandle town);
