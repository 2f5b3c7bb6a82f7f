#pragma once
// A typed handle that resolves to its object through the table of its type. The owner of
// each table (the world, the synchronisation object, the element families, the event
// scheduler) registers it with SetTable when it creates it; until then every lookup gives
// null. TSelf names the class in the exception texts (TSelf::kClassName).

#include "Simulation/Templates/Handle.h"
#include "kestrand/Exception.h"

template <class TSelf, class TObject, uint8_t TYPE, class TTable>
class TObjectHandle : public THandle<TYPE> {
  using Base = THandle<TYPE>;

 public:
  using Object = TObject;
  using Table = TTable;
  using Base::Base;
  using Base::operator=;

  static TSelf Make(uint16_t index, uint16_t serial) { return TSelf(NHandle::Make(TYPE, index, serial)); }

  static void SetTable(TTable* table) { s_pTable = table; }
  static TTable* GetTable() { return s_pTable; }

  // The object, or null: one bounds test, one serial test and one load in the table.
  TObject* Get() const {
    TTable* table = s_pTable;
    if (!table) return nullptr;
    const TSelf& self = static_cast<const TSelf&>(*this);
    if constexpr (requires { table->GetElement(self); })
      return table->GetElement(self);
    else
      return table->Get(self);
  }
  TObject* operator->() const {
    if (TObject* object = Get()) return object;
    throw Failure("operator->()");
  }
  TObject* Fetch() const {
    if (TObject* object = Get()) return object;
    throw Failure("Fetch->()");
  }

 private:
  CException Failure(const char* operation) const {
    return CException(0, NKestrand::FormatString("%s::%s - object pointer is 0 at (%u || %u)", TSelf::kClassName,
                                                 operation, unsigned{this->GetIndex()}, unsigned{this->GetSerial()}));
  }

  static inline TTable* s_pTable = nullptr;
};
