#pragma once
// The table of separately allocated objects (towns, convoys, islands, trading offices, sea
// markers, storms): one owned object per used slot, addressed by handles of type H.
// T is constructed from its handle, gives it back with `GetHandle()`, and saves and loads
// its own record, which includes that handle, with `Save(MemStream&)` and
// `Load(MemStream&, uint32_t version)`.

#include "Simulation/Templates/SimuArrayBase.h"

template <class T, class H>
class SimuArrayFixed : public SimuArrayOwner<T, H> {
  using Base = SimuArrayOwner<T, H>;

 public:
  static constexpr const char* kSource = "simulation/templates/SimuArrayFixed";
  enum : int32_t { kLineNoObject = 105, kLineWrongIndex = 110 };
  static constexpr SimuArrayBase::SSaveForm kForm = {.source = kSource,
                                                     .endByte = SimuArrayBase::kHandleTableEndByte,
                                                     .serials = true,
                                                     .badCapacity = 76,
                                                     .noChains = 80,
                                                     .noObjects = 89,
                                                     .badPresence = 114,
                                                     .badChains = 117,
                                                     .badEndByte = 121};

  explicit SimuArrayFixed(uint16_t growStep = SimuArrayBase::kDefaultGrowStep) : Base(growStep) {}

  // A new object for a new handle; the unset handle when the table is full.
  H Insert() {
    return Base::Place([](H handle) { return new T(handle); });
  }

  void Save(MemStream& stream) {
    this->SaveSlots(stream, kForm, [&](T& object) { object.Save(stream); });
  }
  // Throws CLoadExeption at the first inconsistency; a failed load leaves the table empty.
  void Load(MemStream& stream, uint32_t version) {
    this->LoadSlots(stream, kForm, [&](uint16_t index, T*& slot) {
      const uint16_t serial = this->m_auSerial[index];
      slot = new (std::nothrow) T(H(NHandle::Make(H::kType, index, serial)));
      if (!slot) throw CLoadExeption(kSource, kLineNoObject);
      slot->Load(stream, version);
      if (slot->GetHandle().GetIndex() != index) throw CLoadExeption(kSource, kLineWrongIndex);
    });
  }
};
