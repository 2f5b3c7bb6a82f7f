#pragma once
// The choice behind a choice page's next and previous buttons: a circular list of handles (the
// player's convoys, ships and trading office, mixed) with its current entry. Not saved; the
// characters fill it when a conversation starts.

#include <cstdint>
#include <vector>

#include "Simulation/Templates/Handles.h"

class CNPCDialogData;

class CNPCSelectionList {
 public:
  void Clear();
  // Appends the handle; the first entry becomes the current one.
  void Add(uint32_t handle);
  size_t Count() const { return m_Entries.size(); }
  const std::vector<uint32_t>& Entries() const { return m_Entries; }
  // The first entry's handle, 0 for an empty list.
  uint32_t First() const { return m_Entries.empty() ? 0 : m_Entries.front(); }
  // The current entry's handle, 0 when there is none.
  uint32_t Current() const { return HasCurrent() ? m_Entries[m_uCurrent] : 0; }
  // With fewer than two entries nothing moves and the answer is 0; otherwise the current entry
  // moves on (from the last to the first, or back from the first to the last) and is answered.
  uint32_t SelectNext();
  uint32_t SelectPrev();
  // The page's value is the current handle; both buttons work with more than one entry.
  void WritePage(CNPCDialogData& page) const;

  // Each clears the list first. The trader's convoys lying in the town without an automatic
  // route on, in the town's order; then his trading office there; or then his ships lying there.
  void FillConvoys(CHaendlerHandle trader, CStadtHandle town);
  void FillConvoysAndOffice(CHaendlerHandle trader, CStadtHandle town);
  void FillShips(CHaendlerHandle trader, CStadtHandle town);

 private:
  bool HasCurrent() const { return m_uCurrent < m_Entries.size(); }

  std::vector<uint32_t> m_Entries;
  // The current entry; Count() stands for none.
  size_t m_uCurrent = 0;
};
