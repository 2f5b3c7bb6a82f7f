#pragma once
// A timer of a character (event class 17): at its time it calls the character back, when the
// character still exists, and ends. The value belongs to the character that made it.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventNPC : public CEventBase {
 public:
  static constexpr uint8_t kClass = 17;

  // Throws "Could not create EventNPC" when no event could be made.
  static void Create(CEventHandle& out, uint32_t value, CNPCHandle npc, uint32_t dueTime);

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  uint32_t GetValue() const { return m_uValue; }
  CNPCHandle GetNpc() const { return m_Npc; }

  // The characters' callback: true when the character exists (and was called). Without it no
  // character exists.
  using Callback = bool (*)(CNPCHandle npc);
  static void SetCallback(Callback callback);

 private:
  uint32_t m_uValue = 0;
  CNPCHandle m_Npc;
};
