#pragma once
// The table of records held by value (ship pool, traders, captains). A record stays in the
// array when it is removed; its presence mark says whether it lives. T is a plain record:
// default-constructible and copyable, with `bool IsPresent()`, `SetPresent(bool)`,
// `SetHandle(H)`, `Save(MemStream&)` and `Load(MemStream&, uint32_t version)`; the record
// saves and loads its presence mark and its own handle with its other fields.

#include "Simulation/Templates/SimuArrayBase.h"

template <class T, class H>
class SimuArrayDyn : public SimuArrayRecords<T> {
  using Base = SimuArrayRecords<T>;

 public:
  static constexpr SimuArrayBase::SSaveForm kForm = {.source = "simulation/templates/SimuArrayDyn",
                                                     .endByte = SimuArrayBase::kHandleTableEndByte,
                                                     .serials = true,
                                                     .badCapacity = 71,
                                                     .noChains = 75,
                                                     .noObjects = 83,
                                                     .badChains = 88,
                                                     .badEndByte = 93};
  enum : int32_t { kLineBadRecord = 97 };

  explicit SimuArrayDyn(uint16_t growStep = SimuArrayBase::kDefaultGrowStep) : Base(growStep) {}
  SimuArrayDyn(const SimuArrayDyn&) = delete;
  SimuArrayDyn& operator=(const SimuArrayDyn&) = delete;
  virtual ~SimuArrayDyn() = default;

  // Marks a new record present, gives it its handle and gives the handle; the unset
  // handle when the table is full. A reused record keeps the fields it had.
  H Insert() {
    const uint16_t slot = this->AcquireSlot([this](uint16_t capacity) { GrowRecords(capacity); });
    if (slot == SimuArrayBase::kNoSlot) return H();
    const H handle(NHandle::Make(H::kType, slot, this->NextSerial(slot)));
    this->TakeFreeHead();
    this->m_aRecords[slot].SetPresent(true);
    this->m_aRecords[slot].SetHandle(handle);
    return handle;
  }
  // Clears the presence mark of a live handle's record and frees its slot.
  void Remove(H handle) {
    const uint16_t index = handle.GetIndex();
    if (!this->SerialMatches(index, handle.GetSerial()) || !this->UnlinkUsed(index)) return;
    this->m_aRecords[index].SetPresent(false);
  }
  T* Get(H handle) {
    const uint16_t index = handle.GetIndex();
    if (!this->SerialMatches(index, handle.GetSerial()) || !this->m_aRecords[index].IsPresent()) return nullptr;
    return &this->m_aRecords[index];
  }
  // The used chain, newest first.
  T* First() { return this->m_uUsedHead < this->m_uCapacity ? &this->m_aRecords[this->m_uUsedHead] : nullptr; }
  T* Next(H handle) {
    const uint16_t next = this->GetNextSlot(handle.GetIndex());
    return next != SimuArrayBase::kNoSlot ? &this->m_aRecords[next] : nullptr;
  }

  void Save(MemStream& stream) { this->SaveRecords(stream, kForm); }
  // Throws CLoadExeption at the first inconsistency; a failed load leaves the table empty.
  // A record is present exactly when its slot is on the used chain, and a present record that
  // knows its own handle (`GetHandle()`) must carry its slot's: anything else is refused
  // (kLineBadRecord), since a handle of the table would then reach a free record or a record
  // would answer for another slot.
  void Load(MemStream& stream, uint32_t version) {
    this->LoadRecords(stream, version, kForm, [this](const std::vector<uint8_t>& chains) {
      for (uint16_t i = 0; i < this->m_uCapacity; ++i) {
        const T& record = this->m_aRecords[i];
        const bool present = record.IsPresent();
        if (present != (chains[i] == SimuArrayBase::kOnUsedChain)) throw CLoadExeption(kForm.source, kLineBadRecord);
        if constexpr (requires { record.GetHandle(); }) {
          if (present && !(record.GetHandle() == H(NHandle::Make(H::kType, i, this->GetSlotSerial(i)))))
            throw CLoadExeption(kForm.source, kLineBadRecord);
        }
      }
    });
  }

 private:
  void GrowRecords(uint16_t capacity) {
    const size_t old = this->m_aRecords.size();
    this->m_aRecords.resize(capacity);
    for (size_t i = old; i < capacity; ++i) this->m_aRecords[i].SetPresent(false);
  }
};
