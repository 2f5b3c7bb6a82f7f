/*
 * Holds the CGlobals object, made on the first GetGlobals call and destroyed at shutdown or by
 * DestroyGlobals. Its flag words are saved and loaded in array order.
 */
#include "Simulation/Globals.h"

#include <memory>

#include "kestrand/Core.h"

namespace {
std::unique_ptr<CGlobals>& Instance() {
  static std::unique_ptr<CGlobals> instance;
  return instance;
}

const bool g_registered = NKestrand::RegisterDelayedInitialization(nullptr, [] { DestroyGlobals(); },
                                                                    "Globals:Application");
}  // namespace

CGlobals& GetGlobals() {
  auto& instance = Instance();
  // Also runs after DestroyGlobals, so a later call gets a fresh default object.
  if (!instance) instance = std::make_unique<CGlobals>();
  return *instance;
}

void DestroyGlobals() { Instance().reset(); }

// Only the first word is touched; the given bits are set when on is true and cleared otherwise.
void CGlobals::Set(uint32_t bits, bool on) {
  if (on)
    m_auWords[0] |= bits;
  else
    m_auWords[0] &= ~bits;
}

void CGlobals::Reset() { *this = CGlobals(); }

void CGlobals::Save(MemStream& stream) const {
  for (uint32_t word : m_auWords) stream.WriteU32(word);
}

void CGlobals::Load(MemStream& stream) {
  Reset();
  // The size of the whole array is checked before any word is read.
  stream.CheckSize(sizeof m_auWords);
  for (uint32_t& word : m_auWords) word = stream.ReadU32();
}
