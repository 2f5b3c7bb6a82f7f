#pragma once
// What the treasure map reads of a letter that carries a piece of the chart: treasure maps
// (letter type 6, in nine pieces of which the player may hold some) and the scripts' letters
// with a map position (type 7). The letter classes implement it; the letter handler registers
// the resolver that finds the letter a handle names. Without one no letter shows a map.

#include <cstdint>
#include <functional>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

class IMapLetter {
 public:
  static constexpr uint8_t kTreasureMap = 6;
  static constexpr uint8_t kScriptLetter = 7;
  static constexpr uint16_t kAllPieces = 0x1FF;

  virtual ~IMapLetter() = default;
  // 6 or 7.
  virtual uint8_t GetMapLetterType() const = 0;
  virtual CMapPos GetMapPosition() const = 0;
  // Type 6: bit k for piece k held (pieces 0 to 8 row by row in a 3 x 3 grid), and the piece
  // whose centre holds the treasure.
  virtual uint16_t GetPiecesHeld() const { return 0; }
  virtual uint8_t GetTreasurePiece() const { return 0; }
  // All nine pieces held.
  bool IsComplete() const { return (GetPiecesHeld() & kAllPieces) == kAllPieces; }
};

using MapLetterResolver = std::function<const IMapLetter*(CLetterHandle)>;
// An empty resolver removes it again.
void SetMapLetterResolver(MapLetterResolver resolver);
// The map letter the handle names, null for an unset or stale handle, a letter without a map,
// or no resolver.
const IMapLetter* GetMapLetter(CLetterHandle letter);
