#pragma once
// What every letter and chronicle class shares, in one place: the check of its create
// record, the save block of its own fields, its registration and the building of its texts
// from text keys. A class lists its own fields once, in save order (`Fields`); saving,
// loading and the tests walk that list, so no class writes its save block by hand.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "Simulation/Events/LetterBase.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Templates/Handle.h"
#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"

class CCaptain;
class CHaendler;
class CKonvoi;
class CStadt;

// Text building: the string manager's lookups and the names the texts show.
namespace NLetterText {
// The plain text of a key; a key no table holds shows as "[KEY]".
std::u16string Text(std::string_view key);
// The key's text with the arguments put in ("%1".."%9" in the order given).
std::u16string Text(std::string_view key, std::initializer_list<std::u16string> args);
// A key pattern with one number put in ("ID_NATION_%d", "ID_..._%02d").
std::string Key(std::string_view pattern, int32_t value);
std::string Key(std::string_view pattern, int32_t first, int32_t second);
// The human player's current name (empty without player) and rank (0 without player).
std::u16string PlayerName();
uint8_t PlayerRank();
std::u16string TownOf(CStadtHandle town);
// Name tables by kind (CNames::EKind); an index the table does not hold gives its error text.
std::u16string Name(uint32_t kind, uint32_t index);
// "ID_NATION_%d": the nation as the letters name it.
std::u16string NationKey(uint32_t nation);
// A game date from world ticks.
std::u16string Date(uint32_t ticks);
std::u16string DateShort(uint32_t ticks);
}  // namespace NLetterText

// Live objects of the world the classes look at when they are created.
namespace NLetterWorld {
CStadt* Town(CStadtHandle town);
CKonvoi* Convoy(CConvoyHandle convoy);
// A trader whose present flag is set.
CHaendler* Trader(CHaendlerHandle trader);
CHaendlerHandle Player();
// A captain of the captain table that is in use.
CCaptain* Captain(CCaptainHandle captain);
// The name indexes of a captain; false (and both 255) when there is none.
bool CaptainNames(CCaptainHandle captain, uint8_t& first, uint8_t& surname);
// The error of a handle that names no object ("CNPCHandle::Fetch->() - object pointer is 0 ...").
template <class H>
[[noreturn]] void FailFetch(H handle) {
  throw CException(0, NKestrand::FormatString("%s::Fetch->() - object pointer is 0 at (%u || %u)", H::kClassName,
                                              unsigned{handle.GetIndex()}, unsigned{handle.GetSerial()}));
}
// The name indexes of an NPC character; false (and both 255) when it does not exist.
bool CharacterNames(CNPCHandle npc, uint8_t& first, uint8_t& surname);
}  // namespace NLetterWorld

// Writes and reads the own fields in the order a class lists them. Handles read back with
// their type check: a stored handle of another type is the unset handle of the field's type.
struct SLetterFieldWriter {
  MemStream& stream;
  void operator()(const uint8_t& v) const { stream.WriteU8(v); }
  void operator()(const int16_t& v) const { stream.WriteI16(v); }
  void operator()(const uint16_t& v) const { stream.WriteU16(v); }
  void operator()(const int32_t& v) const { stream.WriteI32(v); }
  void operator()(const uint32_t& v) const { stream.WriteU32(v); }
  template <uint8_t T>
  void operator()(const THandle<T>& h) const {
    h.MemoryWrite(stream);
  }
};
struct SLetterFieldReader {
  MemStream& stream;
  void operator()(uint8_t& v) const { v = stream.ReadU8(); }
  void operator()(int16_t& v) const { v = stream.ReadI16(); }
  void operator()(uint16_t& v) const { v = stream.ReadU16(); }
  void operator()(int32_t& v) const { v = stream.ReadI32(); }
  void operator()(uint32_t& v) const { v = stream.ReadU32(); }
  template <uint8_t T>
  void operator()(THandle<T>& h) const {
    h.MemoryRead(stream);
  }
};

// The base of the 57 classes. TDerived names itself (`kName`, the class name of its error
// texts), lists its fields (`template <class F> void Fields(F&& f)`) and its creation
// (`static TDerived* Make(CLetterHandle, const TRecord&)`: checks, fills, delivers or
// publishes; null when it declines).
template <class TDerived, class TRecord, int32_t TYPE, int32_t CATEGORY>
class TLetterClass : public CLetterBase {
 public:
  static constexpr int32_t kType = TYPE;
  using Record = TRecord;

  explicit TLetterClass(CLetterHandle handle) : CLetterBase(handle, TYPE) {}

  int32_t GetCategory() const override { return CATEGORY; }
  void Save(MemStream& stream) const override {
    CLetterBase::Save(stream);
    if constexpr (kHasFields) const_cast<TDerived&>(Self()).Fields(SLetterFieldWriter{stream});
  }
  void Load(MemStream& stream, uint32_t version) override {
    CLetterBase::Load(stream, version);
    if constexpr (kHasFields) static_cast<TDerived&>(*this).Fields(SLetterFieldReader{stream});
  }

  // The functions the letter handler registers.
  static CLetterBase* Create(CLetterHandle handle, const SCreateRecord& record) {
    return TDerived::Make(handle, static_cast<const TRecord&>(record));
  }
  static CLetterBase* Read(MemStream& stream, uint32_t version) {
    auto letter = std::make_unique<TDerived>(CLetterHandle());
    letter->Load(stream, version);
    return letter.release();
  }

 protected:
  // "<class><what>", as the class's errors read.
  [[noreturn]] static void Fail(const char* what) { throw CException(0, std::string(TDerived::kName) + what); }
  // The record must be of the class's own type.
  static void CheckRecord(const SCreateRecord& record) {
    if (record.m_iType != TYPE) Fail("::Create : received invalid create data class");
  }
  static std::unique_ptr<TDerived> New(CLetterHandle handle) { return std::make_unique<TDerived>(handle); }

 private:
  // Classes with texts or records of their own write their save block themselves.
  static constexpr bool kHasFields = requires(TDerived& d, MemStream& s) { d.Fields(SLetterFieldWriter{s}); };
  const TDerived& Self() const { return static_cast<const TDerived&>(*this); }
};

// Registers every letter and chronicle class once (at static initialisation).
bool RegisterLetterClasses();
