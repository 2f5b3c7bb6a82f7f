#pragma once
// The letters the player works with: the mission scripts' letter (logbook entries, hidden
// entries and plain letters, whose texts the scripts write and rewrite), the orders of
// characters (annexation, pirate hunt, wedding) that end with their outcome, and the letters
// that carry a piece of the chart (the treasure map in nine pieces, the scripts' position
// letter). Age never removes them, except a mission letter of category 1. The functions at
// the end are what the script commands call.

#include <cstdint>
#include <string>

#include "Simulation/Events/LetterClass.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MapLetter.h"
#include "Simulation/NationSeams.h"

// Type 15. Its texts are the scripts' own and are stored (UTF-16), as is its category.
class CLetterMission final : public TLetterClass<CLetterMission, SMissionLetterRecord, 15, 0> {
 public:
  static constexpr const char* kName = "CLetterMission";
  using TLetterClass::TLetterClass;
  static CLetterMission* Make(CLetterHandle handle, const Record& record);

  // The body replaced; the letter moves to the front of its list.
  void SetText(const std::u16string& text) override;
  void SetHeader(const std::u16string& text) override { m_sHeader = text; }
  void GetText(std::u16string& out) const override { out = m_sText; }
  void GetHeader(std::u16string& out) const override { out = m_sHeader; }
  int32_t GetCategory() const override { return m_iCategory; }
  int32_t GetStyle() const override { return 2; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;

 private:
  std::u16string m_sText, m_sHeader;
  int32_t m_iCategory = kCategoryLetter;
};

// Type 6: a treasure map; the player holds some of its nine pieces (3 x 3, row by row).
class CLetterTreasureMap final : public TLetterClass<CLetterTreasureMap, SMapLetterRecord, 6, CLetterBase::kCategoryMapLetter>,
                                 public IMapLetter {
 public:
  static constexpr const char* kName = "CLetterTreasureMap";
  static constexpr uint8_t kPieces = 9;
  using TLetterClass::TLetterClass;
  static CLetterTreasureMap* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override { out.clear(); }
  void GetHeader(std::u16string& out) const override;
  // The key piece of a map at a position: never on the chart's edge rows and columns that
  // the position forbids. Drawn from the world's generator.
  static uint8_t DrawKeyPiece(int16_t x, int16_t y);

  bool IsComplete() const { return IMapLetter::IsComplete(); }
  void AddPiece(uint8_t piece);
  // One piece the player does not hold yet (never the key piece as the first); a complete map
  // stays as it is.
  void AddRandomPiece();

  uint8_t GetMapLetterType() const override { return kTreasureMap; }
  CMapPos GetMapPosition() const override { return CMapPos(m_nX, m_nY); }
  uint16_t GetPiecesHeld() const override { return m_uPieces; }
  uint8_t GetTreasurePiece() const override { return m_uKeyPiece; }
  void Load(MemStream& stream, uint32_t version) override;
  template <class F>
  void Fields(F&& f) {
    f(m_nX), f(m_nY), f(m_uPieces), f(m_uKeyPiece);
  }

 private:
  int16_t m_nX = 0, m_nY = 0;
  uint16_t m_uPieces = 0;
  uint8_t m_uKeyPiece = 0;
};

// Type 7: a point of the chart with a subject from the scripts' text key.
class CLetterScript final : public TLetterClass<CLetterScript, SMapLetterRecord, 7, CLetterBase::kCategoryMapLetter>,
                            public IMapLetter {
 public:
  static constexpr const char* kName = "CLetterScript";
  using TLetterClass::TLetterClass;
  static CLetterScript* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override { out.clear(); }
  void GetHeader(std::u16string& out) const override;
  uint8_t GetMapLetterType() const override { return kScriptLetter; }
  CMapPos GetMapPosition() const override { return CMapPos(m_nX, m_nY); }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;

 private:
  int16_t m_nX = 0, m_nY = 0;
  std::string m_sKey;
};

// Type 47: a viceroy's order to take a town of the target nation.
class CLetterAnnexationOrder final
    : public TLetterClass<CLetterAnnexationOrder, SAnnexationOrderRecord, 47, CLetterBase::kCategoryOrder>,
      public IAnnexationOrder {
 public:
  static constexpr const char* kName = "CLetterAnnexationOrder";
  using TLetterClass::TLetterClass;
  static CLetterAnnexationOrder* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  uint8_t GetOrderingNation() const override { return m_uOrdering; }
  uint8_t GetTargetNation() const override { return m_uTarget; }
  void MarkAchieved() override {
    if (IsRead()) m_uSuccess = 1;
  }
  bool IsAchieved() const { return m_uSuccess != 0; }
  template <class F>
  void Fields(F&& f) {
    f(m_uOrdering), f(m_uTarget), f(m_uDeadline), f(m_uSuccess), f(m_uVariant);
  }

 private:
  uint8_t m_uOrdering = 255, m_uTarget = 255;
  uint32_t m_uDeadline = 0;
  uint8_t m_uSuccess = 0, m_uVariant = 0;
};

// Type 50: a nation's order to hunt the pirates of an island.
class CLetterPirateHunt final
    : public TLetterClass<CLetterPirateHunt, SPirateHuntRecord, 50, CLetterBase::kCategoryOrder> {
 public:
  static constexpr const char* kName = "CLetterPirateHunt";
  using TLetterClass::TLetterClass;
  static CLetterPirateHunt* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  void MarkAchieved() { m_uSuccess = 1; }
  template <class F>
  void Fields(F&& f) {
    f(m_uPirate), f(m_uRegion), f(m_uSuccess);
  }

 private:
  uint8_t m_uPirate = 255, m_uRegion = 0, m_uSuccess = 0;
};

// Type 57: a wedding with a governor's daughter; its outcome is set by the conversation.
class CLetterWedding final : public TLetterClass<CLetterWedding, SWeddingRecord, 57, CLetterBase::kCategoryOrder> {
 public:
  static constexpr const char* kName = "CLetterWedding";
  enum EOutcome : uint8_t { kOpen = 0, kAchieved = 1, kFailed = 2 };
  using TLetterClass::TLetterClass;
  static CLetterWedding* Make(CLetterHandle handle, const Record& record);
  void GetText(std::u16string& out) const override;
  void GetHeader(std::u16string& out) const override;
  // Only an open wedding takes an outcome.
  void SetOutcome(EOutcome outcome) {
    if (m_uOutcome == kOpen) m_uOutcome = outcome;
  }
  template <class F>
  void Fields(F&& f) {
    f(m_uBride), f(m_uAmount), f(m_uDate), f(m_uOutcome), f(m_Town);
  }

 private:
  uint8_t m_uBride = 255, m_uAmount = 0;
  uint32_t m_uDate = 0;
  uint8_t m_uOutcome = kOpen;
  CStadtHandle m_Town;
};

// What the script commands call.
namespace NMissionLetters {
// A letter of one of the types removed; false (nothing removed) for a letter of another type
// or none.
bool DeleteOfType(CLetterHandle letter, std::initializer_list<int32_t> types);
// The first treasure map in the letter table that is not complete; the unset handle when
// every map is.
CLetterHandle FindIncompleteMap();
// A mission letter's body gets the outcome text appended and the letter is marked done;
// false for a letter of another type.
bool Complete(CLetterHandle letter, const std::u16string& outcome);
// The chronicle entries of a type removed from the chronicle.
void ClearChronicles(int32_t type);
// The player's current mission for the interface bar: the first unread letter of his
// mailbox of category 5, or of category 3 unless logs are skipped; null when none.
const CLetterBase* FindCurrentMission(CHaendlerHandle trader, bool skipLogs);
// The interface bar's line of that mission ("IDCV_NO_MSG" without one).
std::u16string CurrentMissionLine(CHaendlerHandle trader, bool skipLogs);
}  // namespace NMissionLetters
