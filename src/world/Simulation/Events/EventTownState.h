#pragma once
// The end of a town condition (event class 8): at its time it sets and clears town flags and
// ends the condition of its kind (kind 9 ends none), then it is done.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventTownState : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 8;
  static constexpr uint32_t kNoKind = 9;

  // The end of condition `kind` after `delay` ticks; the due time never passes 0xFFFFFFFF.
  // Nothing for a town that is gone or kind 9.
  static CEventHandle CreateTownStateEvent(CStadtHandle town, uint32_t delay, uint32_t kind);
  // Flags set and cleared after `delay` ticks; nothing for a town that is gone or no masks.
  static CEventHandle CreateTownFlagsEvent(CStadtHandle town, uint32_t delay, uint32_t set, uint32_t clear);

  CEventTownState() = default;
  CEventTownState(CStadtHandle town, uint32_t set, uint32_t clear, uint32_t kind)
      : m_Town(town), m_uSetMask(set), m_uClearMask(clear), m_uKind(kind) {}

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  CStadtHandle GetTown() const { return m_Town; }
  uint32_t GetKind() const { return m_uKind; }

 private:
  CStadtHandle m_Town;
  uint32_t m_uSetMask = 0;
  uint32_t m_uClearMask = 0;
  uint32_t m_uKind = kNoKind;
};
