/*
 * Save writes a position as two signed 16-bit values, x before y, and Load reads them back in that
 * order.
 */
#include "Simulation/Map/MapPos.h"

#include "Simulation/Templates/MemStream.h"

void CMapPos::Save(MemStream& stream) const {
  stream.WriteI16(x);
  stream.WriteI16(y);
}

void CMapPos::Load(MemStream& stream) {
  const int16_t px = stream.ReadI16();
  const int16_t py = stream.ReadI16();
  Set(px, py);
}
