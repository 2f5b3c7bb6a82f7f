#pragma once
// Records held by value inside one owner, linked without serials and addressed by plain
// index (the coast line of a sea battle). T is default-constructible and copyable, with
// `Save(MemStream&)` and `Load(MemStream&, uint32_t version)`.

#include "Simulation/Templates/SimuArrayBase.h"

template <class T>
class SimuArrayLocal : public SimuArrayRecords<T> {
  using Base = SimuArrayRecords<T>;

 public:
  static constexpr SimuArrayBase::SSaveForm kForm = {.source = "simulation/templates/SimuArrayLocal",
                                                     .endByte = 97,
                                                     .serials = false,
                                                     .badCapacity = 68,
                                                     .noChains = 72,
                                                     .noObjects = 81,
                                                     .badChains = 86,
                                                     .badEndByte = 91};

  explicit SimuArrayLocal(uint16_t growStep = SimuArrayBase::kDefaultGrowStep) : Base(growStep) {}

  // Takes a slot onto the used chain and gives its index; kNoSlot when the table is full.
  // A reused record keeps the fields it had.
  uint16_t Insert() {
    const uint16_t slot = this->AcquireSlot([this](uint16_t capacity) { this->m_aRecords.resize(capacity); });
    if (slot != SimuArrayBase::kNoSlot) this->TakeFreeHead();
    return slot;
  }
  // Frees a used slot; anything else does nothing.
  void Remove(uint16_t index) { this->UnlinkUsed(index); }
  T* Get(uint16_t index) { return index < this->m_uCapacity ? &this->m_aRecords[index] : nullptr; }
  // The used chain by index, newest first; kNoSlot at the end.
  uint16_t First() const { return this->m_uUsedHead < this->m_uCapacity ? this->m_uUsedHead : SimuArrayBase::kNoSlot; }
  uint16_t Next(uint16_t index) const { return this->GetNextSlot(index); }

  void Save(MemStream& stream) { this->SaveRecords(stream, kForm); }
  // Throws CLoadExeption at the first inconsistency; a failed load leaves the table empty.
  void Load(MemStream& stream, uint32_t version) { this->LoadRecords(stream, version, kForm); }
};
