/*
 * Chain bookkeeping behind the object tables: growing, taking, freeing and resetting slots, and
 * the header and chain words of the save form. Every change to the chains calls Restamp. A load
 * runs BeginLoad, which reads the header and sizes the arrays but leaves the capacity to the
 * caller, then ReadChains, then CheckChains, which proves each slot lies on exactly one chain, and
 * last EndLoad with its end-byte check.
 */
#include "Simulation/Templates/SimuArrayBase.h"

uint16_t SimuArrayBase::GrownCapacity() const {
  const int step = m_uGrowStep ? m_uGrowStep : 16;
  // This comparison keeps the sum from wrapping: capacity 0xFFF0 with step 32 gives 0xFFFE. A full
  // table gets its own capacity back, which AcquireSlot reads as full.
  return m_uCapacity > kMaxCapacity - step ? kMaxCapacity : static_cast<uint16_t>(m_uCapacity + step);
}

void SimuArrayBase::ExtendChains(uint16_t newCapacity) {
  m_auNext.resize(newCapacity);
  m_auSerial.resize(newCapacity);
  for (uint32_t i = m_uCapacity; i < newCapacity; ++i) {
    // The last new slot links to newCapacity, which ends the chain.
    m_auNext[i] = static_cast<uint16_t>(i + 1);
    m_auSerial[i] = 0;
  }
  // The old free chain is not joined; AcquireSlot grows only when it is empty.
  m_uFreeHead = m_uCapacity;
  m_uCapacity = newCapacity;
  Restamp();
}

void SimuArrayBase::TakeFreeHead() {
  const uint16_t slot = m_uFreeHead;
  m_uFreeHead = m_auNext[slot];
  m_auNext[slot] = m_uUsedHead;
  m_uUsedHead = slot;
  // The bumped serial makes older handles of this slot stop matching.
  m_auSerial[slot] = BumpSerial(m_auSerial[slot]);
  Restamp();
}

bool SimuArrayBase::UnlinkUsed(uint16_t index) {
  // Walking through the link itself lets the head and an inner slot be unlinked by the same store.
  uint16_t* link = &m_uUsedHead;
  while (*link < m_uCapacity) {
    if (*link == index) {
      *link = m_auNext[index];
      m_auNext[index] = m_uFreeHead;
      m_uFreeHead = index;
      Restamp();
      return true;
    }
    link = &m_auNext[*link];
  }
  return false;
}

void SimuArrayBase::ResetChains() {
  m_auNext.clear();
  m_auNext.shrink_to_fit();
  m_auSerial.clear();
  m_auSerial.shrink_to_fit();
  m_uCapacity = 0;
  m_uFreeHead = 0;
  m_uUsedHead = kNoSlot;
  Restamp();
}

void SimuArrayBase::WriteHeader(MemStream& stream) const {
  stream.WriteU16(m_uCapacity);
  stream.WriteU16(m_uFreeHead);
  stream.WriteU16(m_uUsedHead);
  stream.WriteU16(m_uGrowStep);
}

uint16_t SimuArrayBase::BeginLoad(MemStream& stream, const SSaveForm& form) {
  const uint16_t capacity = stream.ReadU16();
  m_uFreeHead = stream.ReadU16();
  m_uUsedHead = stream.ReadU16();
  m_uGrowStep = stream.ReadU16();
  // Index 0xFFFF is the unset handle's; no table may have a slot for it.
  if (capacity > kMaxCapacity) throw CLoadExeption(form.source, form.badCapacity);
  ResizeForLoad(m_auNext, capacity, form.source, form.noChains);
  ResizeForLoad(m_auSerial, capacity, form.source, form.noChains);
  return capacity;
}

void SimuArrayBase::ReadChains(MemStream& stream, const SSaveForm& form) {
  // One check for all chains: 4 bytes per slot with serials, 2 without, so 100 slots with serials
  // need 400 bytes.
  stream.CheckSize(size_t{form.serials ? 4u : 2u} * m_uCapacity);
  for (uint16_t i = 0; i < m_uCapacity; ++i) {
    m_auNext[i] = stream.ReadU16();
    if (form.serials) m_auSerial[i] = stream.ReadU16();
  }
}

void SimuArrayBase::EndLoad(MemStream& stream, const SSaveForm& form) {
  if (stream.ReadU8() != form.endByte) throw CLoadExeption(form.source, form.badEndByte);
  Restamp();
}

void SimuArrayBase::WriteEmptyForm(MemStream& stream) {
  stream.WriteU16(0);
  stream.WriteU16(0);
  stream.WriteU16(kNoSlot);
  stream.WriteU16(kDefaultGrowStep);
  stream.WriteU8(kHandleTableEndByte);
}

void SimuArrayBase::ReadEmptyForm(MemStream& stream, const char* source, int32_t holdsObjects, int32_t badEndByte) {
  const uint16_t capacity = stream.ReadU16();
  // Free head, used head and grow step are read only to pass over them.
  stream.ReadU16();
  stream.ReadU16();
  stream.ReadU16();
  if (capacity != 0) throw CLoadExeption(source, holdsObjects);
  if (stream.ReadU8() != kHandleTableEndByte) throw CLoadExeption(source, badEndByte);
}

void SimuArrayBase::WriteSlotWords(MemStream& stream) const {
  for (uint16_t i = 0; i < m_uCapacity; ++i) {
    stream.WriteU16(m_auNext[i]);
    stream.WriteU16(m_auSerial[i]);
  }
}

void SimuArrayBase::WriteLinks(MemStream& stream) const {
  for (uint16_t i = 0; i < m_uCapacity; ++i) stream.WriteU16(m_auNext[i]);
}

std::vector<uint8_t> SimuArrayBase::CheckChains(const char* source, int32_t line) const {
  std::vector<uint8_t> chain(m_uCapacity, kOnNoChain);
  auto walk = [&](uint16_t head, uint8_t mark) {
    for (uint16_t i = head; i < m_uCapacity; i = m_auNext[i]) {
      // A slot met twice means a loop or a slot on both chains; throwing also ends a looping walk.
      if (chain[i] != kOnNoChain) throw CLoadExeption(source, line);
      chain[i] = mark;
    }
  };
  walk(m_uFreeHead, kOnFreeChain);
  walk(m_uUsedHead, kOnUsedChain);
  // A slot still unmarked lies on neither chain.
  for (uint8_t c : chain)
    if (c == kOnNoChain) throw CLoadExeption(source, line);
  return chain;
}
