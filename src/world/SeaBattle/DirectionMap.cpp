#include "SeaBattle/DirectionMap.h"

#include <algorithm>

#include "Simulation/Templates/MemStream.h"

void CDirectionMap::Clear() {
  if (cleared) return;
  std::fill(weights, weights + kDirections, uint8_t{0});
  cleared = 1;
}

void CDirectionMap::Save(MemStream& stream) const {
  stream.WriteU8(cleared);
  if (!cleared) stream.WriteBlock(weights, kDirections);
}

void CDirectionMap::Load(MemStream& stream) {
  cleared = stream.ReadU8();
  if (!cleared) stream.ReadBlock(weights, kDirections);
}
