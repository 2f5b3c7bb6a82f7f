#pragma once
// The traders' table and the letter handler as one block, the way a save holds them: the
// mailboxes live in the traders, the letters and the chronicle in the handler. A load empties
// the handler first, as a loaded game does.

#include <cstdint>
#include <vector>

#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"

namespace mailimage {

inline std::vector<uint8_t> Save() {
  return MemStream::SaveTwoPass([](MemStream& s) {
    GetWelt().Traders().Save(s);
    GetLetterHandler().Save(s);
  });
}

inline void Load(const std::vector<uint8_t>& image) {
  GetLetterHandler().Reset();
  MemStream stream(const_cast<uint8_t*>(image.data()), image.size());
  GetWelt().Traders().Load(stream, CSynchronisation::kSaveVersion);
  GetLetterHandler().Load(stream, CSynchronisation::kSaveVersion);
}

}  // namespace mailimage
