#pragma once
// The table of polymorphic elements (the battle table). Elements are made by the caller,
// or on loading by the create function registered for their 8-bit type number. T provides
// `uint8_t GetType()`, `H GetHandle()`, `SetHandle(H)`, `Save(MemStream&)` and
// `Load(MemStream&, uint32_t version)`, and a virtual destructor.

#include <array>

#include "Simulation/Templates/SimuArrayBase.h"
#include "kestrand/Exception.h"

template <class T, class H>
class SimuArrayPointer : public SimuArrayOwner<T, H> {
  using Base = SimuArrayOwner<T, H>;

 public:
  using CreateFn = T* (*)();

  static constexpr const char* kSource = "simulation/templates/SimuArrayPointer";
  enum : int32_t { kLineNoCreateFn = 53, kLineCreateFailed = 68, kLineWrongIndex = 178 };
  static constexpr SimuArrayBase::SSaveForm kForm = {.source = kSource,
                                                     .endByte = SimuArrayBase::kHandleTableEndByte,
                                                     .serials = true,
                                                     .badCapacity = 149,
                                                     .noChains = 153,
                                                     .noObjects = 162,
                                                     .badPresence = 182,
                                                     .badChains = 185,
                                                     .badEndByte = 189};

  explicit SimuArrayPointer(uint16_t growStep = SimuArrayBase::kDefaultGrowStep) : Base(growStep) {}

  // Registers the create function of one element type (at start-up).
  static void RegisterType(uint8_t type, CreateFn create) {
    CreateFn& entry = Registry()[type];
    if (entry) throw CException(0, "SimuArrayPointer::RegisterType - type registered twice");
    entry = create;
  }
  static CreateFn GetCreateFn(uint8_t type) { return Registry()[type]; }
  // Puts another create function in place of a type's (tests stand in their own elements);
  // gives the one it replaced.
  static CreateFn ReplaceType(uint8_t type, CreateFn create) {
    const CreateFn previous = Registry()[type];
    Registry()[type] = create;
    return previous;
  }

  // Takes ownership of an element that has no handle yet, stores its new handle in it and
  // gives it. An element that already has a handle, or a full table, gives the unset
  // handle, and the element stays with the caller.
  H Insert(T* element) {
    if (!element || element->GetHandle().GetIndex() != NHandle::kNoIndex) return H();
    return Base::Place([element](H handle) {
      element->SetHandle(handle);
      return element;
    });
  }

  // Per element: its type number, its handle and its record.
  void Save(MemStream& stream) {
    this->SaveSlots(stream, kForm, [&](T& element) {
      stream.WriteU8(element.GetType());
      element.GetHandle().MemoryWrite(stream);
      element.Save(stream);
    });
  }
  // Throws CLoadExeption at the first inconsistency; a failed load leaves the table empty.
  void Load(MemStream& stream, uint32_t version) {
    this->LoadSlots(stream, kForm, [&](uint16_t index, T*& slot) {
      const CreateFn create = Registry()[stream.ReadU8()];
      if (!create) throw CLoadExeption(kSource, kLineNoCreateFn);
      slot = create();
      if (!slot) throw CLoadExeption(kSource, kLineCreateFailed);
      H handle;
      handle.MemoryRead(stream);
      slot->SetHandle(handle);
      slot->Load(stream, version);
      if (handle.GetIndex() != index) throw CLoadExeption(kSource, kLineWrongIndex);
    });
  }

 private:
  static std::array<CreateFn, 256>& Registry() {
    static std::array<CreateFn, 256> registry{};
    return registry;
  }
};
