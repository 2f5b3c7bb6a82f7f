/*
 * Keeps one resolver for the whole program in a function-local static; GetMapLetter passes on only
 * what it finds whose type is 6 or 7, and nothing while the resolver is empty.
 */
#include "Simulation/Events/MapLetter.h"

namespace {
MapLetterResolver& Resolver() {
  static MapLetterResolver resolver;
  return resolver;
}
}  // namespace

void SetMapLetterResolver(MapLetterResolver resolver) { Resolver() = std::move(resolver); }

const IMapLetter* GetMapLetter(CLetterHandle letter) {
  const MapLetterResolver& resolver = Resolver();
  const IMapLetter* found = resolver ? resolver(letter) : nullptr;
  if (!found) return nullptr;
  const uint8_t type = found->GetMapLetterType();
  return type == IMapLetter::kTreasureMap || type == IMapLetter::kScriptLetter ? found : nullptr;
}
