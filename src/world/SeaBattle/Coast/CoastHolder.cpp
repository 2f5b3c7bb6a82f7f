/*
 * Writes the 15 cursor pairs and a presence byte, which is 0 as HasCoast is always false, and
 * reads them back.
 */
#include "SeaBattle/Coast/CoastHolder.h"

#include "SeaBattle/LoadLines.h"
#include "Simulation/Templates/MemStream.h"

void CCoastHolder::Save(MemStream& stream) const {
  for (const auto& pair : m_aCursors) {
    stream.WriteU16(pair[0]);
    stream.WriteU16(pair[1]);
  }
  stream.WriteU8(HasCoast() ? 1 : 0);
}

void CCoastHolder::Load(MemStream& stream) {
  uint16_t cursors[kSlots][2];
  for (auto& pair : cursors) {
    pair[0] = stream.ReadU16();
    pair[1] = stream.ReadU16();
  }
  // Cursors stay in locals until the presence byte passes, so a refused save leaves the holder
  // unchanged.
  const uint8_t presence = stream.ReadU8();
  if (presence == 1) throw CLoadExeption(NSeaBattleLoad::kCoastSource, NSeaBattleLoad::kLineCoast);
  if (presence > 1) throw CLoadExeption(NSeaBattleLoad::kCoastSource, NSeaBattleLoad::kLineCoastPresence);
  for (int i = 0; i < kSlots; ++i) SetCursors(i, cursors[i][0], cursors[i][1]);
}
