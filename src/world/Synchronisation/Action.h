#pragma once
// A player's order for a convoy, queued by the interface and carried out after the ticks of
// the next synchronisation step, and the queue of such orders: a chain of blocks of 52.

#include <cstdint>
#include <memory>

#include "Simulation/Templates/Handles.h"

class CAction {
 public:
  enum : int32_t { kUnset = -1, kMoveTo = 0, kAttack = 1, kWaypoint = 2, kUseWaypointList = 3 };
  // The map (4,864 x 3,840 units): a way-point outside it ends the list.
  static constexpr uint16_t kMapWidth = 4864;
  static constexpr uint16_t kMapHeight = 3840;

  // Appends a copy to the synchronisation object's queue.
  void Submit() const;
  // Carries the order out by its type; another type does nothing.
  void Execute() const;

  // Type 0: the convoy (first handle) sails to the town (second handle) or, when that names
  // no town, to the position.
  void DoConvoyMoveTo() const;
  // Type 1: the convoy (first) attacks the convoy (second).
  void DoConvoyAttack() const;
  // Type 2: the trader (second) lays a way-point for its convoy (first); a point outside
  // the map ends the list and starts the voyage.
  void DoConvoyWaypoint() const;
  // Type 3: the convoy (second) sails along the trader's (first) way-point list.
  void DoConvoyUseWaypointList() const;

  // The human player's trader from the game information's choices: in its start town (the
  // first governor's seat of nation 0 that is no viceroy's when the number names none) with a
  // finished warehouse, the town's licence, a ship without crew, the start gold and his names.
  // The unset handle when no trader record could be had; throws CException when there is no
  // start town.
  static CHaendlerHandle DoCreatePlayer();

  int32_t m_iType = kUnset;
  uint32_t m_uFirst = 0;
  uint32_t m_uSecond = 0;
  int16_t m_sX = 0;
  int16_t m_sY = 0;

 private:
  // Question 35 (stop the repair?) for a convoy being repaired.
  void AskStopRepair(uint32_t position) const;
};

class CActionBlock {
 public:
  static constexpr uint16_t kRecords = 52;

  // Count 0, no next block, every record byte 0xFF.
  CActionBlock();
  CActionBlock(const CActionBlock&) = delete;
  CActionBlock& operator=(const CActionBlock&) = delete;

  // Into the first block with room, adding a block at the end when all are full; when no
  // block can be had the action is dropped.
  void Append(const CAction& action);
  // Count 0 and every further block freed; this block's records stay as they are.
  void Clear();

  uint16_t GetCount() const { return m_uCount; }
  const CAction& GetRecord(uint16_t index) const { return m_aRecords[index]; }
  CActionBlock* GetNext() const { return m_pNext.get(); }

 private:
  uint16_t m_uCount = 0;
  CAction m_aRecords[kRecords];
  std::unique_ptr<CActionBlock> m_pNext;
};
