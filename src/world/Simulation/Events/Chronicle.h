/*
 * Chronicle entries come in two shapes. The five entries that only name a town are stamped out by
 * one macro over TTownChronicle, which builds, checks and publishes them itself. The other entries
 * each write out their own class with a fixed type number, a record type and the bytes or handles
 * they keep. Every entry exposes GetText and GetHeader for display, and a Fields template that
 * hands its stored members, in a fixed order, to a caller-supplied visitor. Ownership of a made
 * entry passes to the caller as a raw pointer.
 */
#pragma once
// The chronicle: public news of the world (category 4), published at once into the world's
// chronicle list and kept for a year. This family holds the news of towns, nations and the
// player: plague, gold rush, famine, rats and native raids, the treasure fleet in port, a
// business closed for low prices, a new governor, licence, town or merchant, war and peace, a
// town annexed, the storm season and the player's rise in rank. What can change after the
// event (nations, name indexes, ranks, counts) is kept; names behind handles and the player's
// name are read when the text is shown.

#include <cstdint>

#include "Simulation/Events/LetterClass.h"
#include "Simulation/Events/LetterRecords.h"

// TDerived is the final entry class, TRecord the record it is made from and TYPE its letter type
// number; the category argument is pinned to the chronicle category for the whole family.
template <class TDerived, class TRecord, int32_t TYPE>
using TChronicle = TLetterClass<TDerived, TRecord, TYPE, CLetterBase::kCategoryChronicle>;

// The entries about one town that show its name (and name it in the header, when
// kHeaderNamesTown).
template <class TDerived, int32_t TYPE>
class TTownChronicle : public TChronicle<TDerived, STownLetterRecord, TYPE> {
  using Base = TChronicle<TDerived, STownLetterRecord, TYPE>;

 public:
  using Base::Base;
  // The order is check, build, store, publish, release: Publish runs while the unique pointer
  // still owns the entry, so a throw there frees it, and only a published entry reaches the
  // caller.
  static TDerived* Make(CLetterHandle handle, const STownLetterRecord& record) {
    Base::CheckRecord(record);
    // A town handle that NLetterWorld::Town does not resolve is refused here, before any entry is
    // allocated.
    if (!NLetterWorld::Town(record.town)) Base::Fail("::Create : received invalid town handle");
    auto entry = Base::New(handle);
    entry->m_Town = record.town;
    entry->Publish();
    return entry.release();
  }
  // The derived class's text key gets the town as its only argument, resolved at display time from
  // the stored handle.
  void GetText(std::u16string& out) const override {
    out = NLetterText::Text(TDerived::kText, {NLetterText::TownOf(m_Town)});
  }
  // With kHeaderNamesTown the header key gets the town as argument, as for the plague entry; with
  // false, as for the treasure fleet, the header key is used bare.
  void GetHeader(std::u16string& out) const override {
    out = TDerived::kHeaderNamesTown ? NLetterText::Text(TDerived::kHeader, {NLetterText::TownOf(m_Town)})
                                     : NLetterText::Text(TDerived::kHeader);
  }
  // The town handle is the only stored member, so it is all the visitor sees.
  template <class F>
  void Fields(F&& f) {
    f(m_Town);
  }

 private:
  CStadtHandle m_Town;
};

// Each expansion is a final class whose kName is the stringised class name, so CChronicleEpidemic
// gets the name "CChronicleEpidemic".
#define CORVALA_TOWN_CHRONICLE(NAME, TYPE, TEXT, HEADER, NAMES_TOWN)  \
  class NAME final : public TTownChronicle<NAME, TYPE> {              \
   public:                                                            \
    static constexpr const char* kName = #NAME;                       \
    static constexpr const char* kText = TEXT;                        \
    static constexpr const char* kHeader = HEADER;                    \
    static constexpr bool kHeaderNamesTown = NAMES_TOWN;              \
    using TTownChronicle::TTownChronicle;                             \
  }
CORVALA_TOWN_CHRONICLE(CChronicleEpidemic, 16, "ID_CHRONICLES_PLAGUE", "ID_CHRONICLES_PLAGUE_HDR", true);
CORVALA_TOWN_CHRONICLE(CChronicleGoldrush, 17, "ID_CHRONICLES_GOLDRUSH", "ID_CHRONICLES_GOLDRUSH_HDR", true);
// The only town entry that passes false: its text names the town but its header does not.
CORVALA_TOWN_CHRONICLE(CChronicleTreasureFleetTown, 18, "ID_CHRONICLES_TREASUREFLEET", "ID_CHRONICLES_TREASUREFLEET_HDR",
                       false);
CORVALA_TOWN_CHRONICLE(CChronicleStarvation, 24, "ID_CHRONICLES_STARVATION", "ID_CHRONICLES_STARVATION_HDR", true);
CORVALA_TOWN_CHRONICLE(CChronicleRats, 36, "ID_CHRONICLES_RATS", "ID_CHRONICLES_RATS_HDR", true);
#undef CORVALA_TOWN_CHRONICLE

// Type 19, made from SNewPlayerRecord; it keeps a town, two name index bytes, a rank and a nation.
class CChronicleNewPlayer final : public TChronicle<CChronicleNewPlayer, SNewPlayerRecord, 19> {
 public:
  static constexpr const char* kName = "CChronicleNewPlayer";
  using TLetterClass::TLetterClass;
  static CChronicleNewPlayer* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // The visitor gets town, first, last, rank, nation in that order; reordering changes what any
    // consumer of Fields sees.
    f(m_Town), f(m_uFirst), f(m_uLast), f(m_uRank), f(m_uNation);
  }

 private:
  CStadtHandle m_Town;
  // These are the values of a default-constructed entry, before Make stores anything.
  uint8_t m_uFirst = 255, m_uLast = 255, m_uRank = 0, m_uNation = 255;
};

class CChronicleNationRelations final : public TChronicle<CChronicleNationRelations, SNationRelationsRecord, 20> {
 public:
  static constexpr const char* kName = "CChronicleNationRelations";
  using TLetterClass::TLetterClass;
  static CChronicleNationRelations* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // The only accessor in this family that exposes a stored byte to outside code.
  uint8_t GetRelation() const { return m_uRelation; }
  template <class F>
  void Fields(F&& f) {
    f(m_uFirst), f(m_uSecond), f(m_uRelation);
  }

 private:
  uint8_t m_uFirst = 255, m_uSecond = 255, m_uRelation = 0;
};

class CChronicleAnnexation final : public TChronicle<CChronicleAnnexation, SAnnexationRecord, 25> {
 public:
  static constexpr const char* kName = "CChronicleAnnexation";
  using TLetterClass::TLetterClass;
  static CChronicleAnnexation* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    // Nine members are visited: the town, the old and new nation, their town counts, the rank, two
    // name indexes and the seat town last.
    f(m_Town), f(m_uOld), f(m_uNew), f(m_uOldTowns), f(m_uNewTowns), f(m_uRank), f(m_uFirst), f(m_uLast), f(m_Seat);
  }

 private:
  CStadtHandle m_Town;
  uint8_t m_uOld = 255, m_uNew = 255, m_uOldTowns = 0, m_uNewTowns = 0, m_uRank = 0, m_uFirst = 255, m_uLast = 255;
  CStadtHandle m_Seat;
};

class CChronicleIndiansAttackTown final : public TChronicle<CChronicleIndiansAttackTown, SIndiansAttackRecord, 39> {
 public:
  static constexpr const char* kName = "CChronicleIndiansAttackTown";
  using TLetterClass::TLetterClass;
  static CChronicleIndiansAttackTown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_Town), f(m_uKilled);
  }

 private:
  CStadtHandle m_Town;
  // The only count here held in 32 bits; the other counts and indexes are single bytes.
  uint32_t m_uKilled = 0;
};

class CChronicleNewStorm final : public TChronicle<CChronicleNewStorm, SStormRecord, 40> {
 public:
  static constexpr const char* kName = "CChronicleNewStorm";
  using TLetterClass::TLetterClass;
  static CChronicleNewStorm* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uDirection);
  }

 private:
  uint8_t m_uDirection = 0;
};

class CChronicleLowPrice final : public TChronicle<CChronicleLowPrice, SLowPriceRecord, 45> {
 public:
  static constexpr const char* kName = "CChronicleLowPrice";
  using TLetterClass::TLetterClass;
  static CChronicleLowPrice* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_Town), f(m_uGoods), f(m_uAdd);
  }

 private:
  CStadtHandle m_Town;
  uint8_t m_uGoods = 255, m_uAdd = 0;
};

// Made from the plain town record like the macro entries, yet it keeps a nation and two name index
// bytes besides the town.
class CChronicleNewGovernor final : public TChronicle<CChronicleNewGovernor, STownLetterRecord, 46> {
 public:
  static constexpr const char* kName = "CChronicleNewGovernor";
  using TLetterClass::TLetterClass;
  static CChronicleNewGovernor* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uNation), f(m_uFirst), f(m_uLast), f(m_Town);
  }

 private:
  uint8_t m_uNation = 255, m_uFirst = 255, m_uLast = 255;
  CStadtHandle m_Town;
};

// Also made from the plain town record; it adds a rank byte to the town.
class CChronicleNewLicence final : public TChronicle<CChronicleNewLicence, STownLetterRecord, 51> {
 public:
  static constexpr const char* kName = "CChronicleNewLicence";
  using TLetterClass::TLetterClass;
  static CChronicleNewLicence* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_Town), f(m_uRank);
  }

 private:
  CStadtHandle m_Town;
  uint8_t m_uRank = 0;
};

class CChronicleNewTown final : public TChronicle<CChronicleNewTown, SNewTownRecord, 52> {
 public:
  static constexpr const char* kName = "CChronicleNewTown";
  using TLetterClass::TLetterClass;
  static CChronicleNewTown* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_Town), f(m_uRank), f(m_uNation);
  }

 private:
  CStadtHandle m_Town;
  uint8_t m_uRank = 0, m_uNation = 255;
};

// Type 58 keeps only a rank; no town or nation is stored.
class CChroniclePlayerLevelup final : public TChronicle<CChroniclePlayerLevelup, SCreateRecord, 58> {
 public:
  static constexpr const char* kName = "CChroniclePlayerLevelup";
  using TLetterClass::TLetterClass;
  static CChroniclePlayerLevelup* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  template <class F>
  void Fields(F&& f) {
    f(m_uRank);
  }

 private:
  uint8_t m_uRank = 0;
};
