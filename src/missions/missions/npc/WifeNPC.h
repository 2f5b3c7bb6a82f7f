#pragma once
// The governor's daughter (element type 9), met in the palace of every governor's seat: the
// player courts her over several visits, asks the governor for her hand, and after the wedding
// the same character is the player's wife, who tells him of the treasure, the strongest pirate
// band, the treasure fleet and the best prices of one nation. A wedding that fails leaves a
// jilted daughter, who leaves the game fifty days later. Scripts can have the wife kidnapped.

#include <array>
#include <cstdint>

#include "Simulation/Map/MapPos.h"
#include "missions/npc/NPC.h"

struct SCreateRecord;

// The record of the courtship and of what the wife has told, in save order.
struct SWifeData {
  uint32_t lastVisit = 0;        // end of a courting visit, of a talk with the wife, a release
  uint8_t visits = 0;            // courting visits so far; 255: jilted and to be removed
  uint8_t artifactLevel = 255;   // 0..4 told, 5 all told, 255 nothing told yet
  uint32_t artifactTalk = 0;     // when she last talked of the treasure
  uint8_t courtship = 0;         // CWifeNPC::ECourtship
  uint32_t flags = 0;            // bit 0: kidnapped
  CEventHandle event;            // kept and saved, not used otherwise
};

class CWifeNPC : public CNPC {
 public:
  enum EState : int32_t {
    DLG_STATE_WIFE_WELCOME_DAUGHTER = 1,
    DLG_STATE_WIFE_DAUGHTER_ANGRY = 2,
    DLG_STATE_WIFE_PREPARE = 3,
    DLG_STATE_WIFE_SPEND_TIME = 4,
    DLG_STATE_WIFE_NO_TIME = 5,
    DLG_STATE_WIFE_ACCEPTED = 6,
    DLG_STATE_WIFE_WELCOME_WIFE = 7,
    DLG_STATE_WIFE_ARTIFACTS = 8,
    DLG_STATE_WIFE_PIRATES = 9,
    DLG_STATE_WIFE_TREASURE_FLEET = 10,
    DLG_STATE_WIFE_GOODS = 11,
  };
  enum ECourtship : uint8_t { kNoCourtship = 0, kAccepted = 1, kPromised = 2, kJilted = 3 };
  static constexpr uint32_t kFlagKidnapped = 1;
  static constexpr uint8_t kToBeRemoved = 255;
  static constexpr uint8_t kNothingTold = 255;
  static constexpr uint8_t kAllTold = 5;
  static constexpr uint8_t kVisitsBeforeOffer = 3;
  // An acceptance lapses after 10 days; a daughter is courted again only after as long; the
  // jilted daughter leaves after 50 days; the wife repeats her treasure news within 7 days.
  static constexpr uint32_t kAcceptanceTicks = 2560;
  static constexpr uint32_t kJiltedTicks = 12800;
  static constexpr uint32_t kArtifactRepeatTicks = 1792;
  static constexpr uint8_t kJiltedPortrait = 62;
  static constexpr uint8_t kPricedGoods = 19;
  static constexpr size_t kPriceEntries = 20;
  static constexpr size_t kTexts = 44;
  // The page texts and their voices, by text index (an empty voice: none).
  static const std::array<const char*, kTexts> kTextKeys;
  static const std::array<const char*, kTexts> kVoiceFiles;

  struct SPrice {
    uint8_t goods = 0;
    int32_t price = 0;
  };

  explicit CWifeNPC(CNPCHandle handle);
  ~CWifeNPC() override;

  // {9, the governor's character}.
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  uint8_t GetPortrait() const override;
  bool IsAvailable() override;
  bool IsFinished() override;
  void OnNPCEvent() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;
  bool AcceptsMarriage() const override { return IsPromised(); }

  // Accepted less than 10 days ago.
  bool IsAcceptancePending() const;
  // Promised and not yet the player's wife.
  bool IsPromised() const;
  // The governor agrees: promised, and the wedding organiser comes to the market.
  void AgreeWedding();
  // The wedding organiser's outcome: a failed wedding jilts a promised daughter.
  void SetWeddingOutcome(bool held);
  // The scripts: a release stamps the visit.
  void SetKidnapped(bool on);
  // The wedding's day (the wedding event): the player marries the bride when she is still
  // promised; her town is given back.
  static bool Marry(CNPCHandle bride, CStadtHandle& town);

  const SWifeData& WifeData() const { return m_Data; }
  SWifeData& MutableWifeData() { return m_Data; }
  const std::array<SPrice, kPriceEntries>& GetPriceList() const { return m_aPrices; }
  uint8_t GetPriceNation() const { return m_uPriceNation; }

 private:
  bool IsWifeOf(CHaendlerHandle trader) const;
  bool SearchPirates();
  void ComputePrices();
  uint8_t HandleBit() const { return static_cast<uint8_t>(GetHandle().GetSerial() & 1); }

  SWifeData m_Data;
  // Conversation scratch, not saved. The partner and the towns are kept as handles and looked
  // up at each use: the world runs while the window is open.
  CHaendlerHandle m_Trader;
  bool m_bTalked = false;  // a conversation with her started since she was made or loaded
  uint8_t m_uPirateLastName = 255;
  uint8_t m_uPirateFirstName = 255;
  CMapPos m_PiratePos;
  uint16_t m_uPirateShips = 0;
  uint16_t m_uPirateConvoys = 0;
  CStadtHandle m_FleetTown;
  std::array<SPrice, kPriceEntries> m_aPrices{};
  uint8_t m_uPriceNation = 4;
  uint32_t m_uDaysAway = 0;
  bool m_bWifeMark = false;
  bool m_bLeaveMark = false;
};
