#pragma once
// The player's wedding (event class 16), which the bride character orders: the player marries
// her, and her town holds the largest celebration and hears of the wedding.

#include <cstdint>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventWedding : public CEventBase {
 public:
  static constexpr uint8_t kClassId = 16;

  // Due now + 16.
  static CEventHandle Create(CNPCHandle bride);

  // The characters' part: when the bride exists, the player marries her and `town` becomes her
  // town (true). Without it no bride exists.
  using Marry = bool (*)(CNPCHandle bride, CStadtHandle& town);
  static void SetMarry(Marry marry);

  uint8_t GetType() const override { return kClassId; }
  void Save(MemStream& stream) const override { m_Bride.MemoryWrite(stream); }
  void Load(MemStream& stream, uint32_t) override { m_Bride.MemoryRead(stream); }
  uint32_t Work() override;

  CNPCHandle GetBride() const { return m_Bride; }

 private:
  CNPCHandle m_Bride;
};
