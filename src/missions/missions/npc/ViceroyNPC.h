#pragma once
// The viceroy (element type 2) in the palace of his nation's viceroy's seat. A conversation with
// him is a chain of offers that depends on the player's standing with his nation and on the
// state of the nation: a welcome, the outcome of the nation's last annexation campaign, lost
// reputation bought back, letters of marque against the nation's enemies, a town founded for
// the player and new land for it, an annexation campaign against an enemy, and a war convoy
// taken into the nation's service for a time. Each page is spoken in the nation's voice.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCSelectionList.h"

class CHaendler;
class CNation;
class CStadt;

class CViceroyNPC : public CNPC {
 public:
  enum EState : int32_t {
    kFeedback = 1,
    kWelcome = 2,
    kReputationOffer = 3,
    kReputationBought = 4,
    kLettersOfMarque = 5,
    kTownOffer = 6,
    kTownFounded = 8,
    kLandGrant = 9,
    kAnnexOffer = 10,
    kAnnexAccepted = 11,
    kAnnexObsolete = 12,
    kConvoyRequest = 13,
    kNoConvoy = 14,
    kConvoySelect = 15,
    kConvoyHandedOver = 16,
    kNoAnnexation = 18,
    kClosing = 19,
  };
  static constexpr uint8_t kPortraitBase = 40;
  static constexpr uint8_t kUnwelcomePortrait = 61;
  // The war convoy he asks for.
  static constexpr uint8_t kConvoyShips = 5;
  static constexpr uint16_t kConvoyCannons = 150;
  // The service the player is told of; the convoy itself serves 3,840 ticks.
  static constexpr uint32_t kServiceShown = 4096;
  static constexpr int32_t kBookingCategory = 12;
  static constexpr int32_t kBoughtReputation = 80;
  // The trader's flag that keeps the town offer back.
  static constexpr uint32_t kTraderFlagNoTownOffer = 0x10;
  static constexpr uint32_t kSiteNone = 255;

  static constexpr size_t kTexts = 39;
  // The page texts and their voice stems by text index (an empty stem: no voice).
  static const std::array<const char*, kTexts> kTextKeys;
  static const std::array<const char*, kTexts> kVoiceStems;
  // The voice file of a text for a nation: "music/voice/<stem>_En.mp3" and so on; empty for a
  // text without voice or a nation above 3.
  static std::string VoiceFile(size_t text, uint8_t nation);

  explicit CViceroyNPC(CNPCHandle handle) : CNPC(handle, TYPE_VICEROY) {}
  // {2, town}: refused for a town without nation or with a viceroy of its own.
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  // 61 without a partner, or while he turns the player away; else his own.
  uint8_t GetPortrait() const override;
  void SetChoice(int32_t index) override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  CStadtHandle GetPlayerTown() const { return m_PlayerTown; }
  uint32_t GetServiceStart() const { return m_uServiceStart; }
  int32_t GetValue() const { return m_iValue; }
  uint8_t GetTarget() const { return m_uTarget; }
  uint8_t GetVariant() const { return m_uVariant; }
  uint8_t GetAnnexVariant() const { return m_uAnnexVariant; }
  uint8_t GetMarqueTargets() const { return m_uMarqueTargets; }
  uint32_t GetSiteNumbers() const { return m_uSiteNumbers; }
  const CNPCSelectionList& GetConvoyList() const { return m_Convoys; }
  // The days of service the page tells: 0 from the service start + 4,096 ticks on.
  uint32_t DaysOfServiceLeft() const;
  // The price of the reputation he sells back: the rank table's second column (0 to 100) ×
  // 10,000 × (3 − the level) + 10,000.
  static int32_t ReputationPrice(int32_t rankFactor, uint8_t repLevel);
  // A convoy lying in his town that he would take into service.
  bool Qualifies(CConvoyHandle convoy) const;

 private:
  struct SStep {
    bool show;
    int32_t next;
  };
  static SStep Show() { return {true, 0}; }
  static SStep Go(int32_t state) { return {false, state}; }
  static SStep ShowOn(int32_t state) { return {true, state}; }

  void ResetConversation();
  SStep Step(int32_t state, int32_t answer);
  SStep ConvoyRequest();
  SStep NoAnnexation();
  SStep HandOver();
  void FillConvoys();
  bool Welcomes() const;
  bool Unwelcome() const;
  CNation* OwnNation() const;
  uint16_t AnnexCount() const;
  // Text, voice and arguments of a page by text index.
  void Say(CNPCDialogData& page, std::u16string& text, size_t index, const std::vector<std::u16string>& args) const;

  // Kept between conversations (saved).
  CStadtHandle m_PlayerTown;
  uint32_t m_uServiceStart = 0;
  // The conversation's.
  int32_t m_iValue = 0;
  uint8_t m_uOfferMade = 0;
  uint8_t m_uTarget = 4;
  uint8_t m_uAnnexVariant = 0;
  CNPCSelectionList m_Convoys;
  uint32_t m_uSiteNumbers = 0;
  uint8_t m_uChosenSite = 255;
  uint8_t m_uConvoyServing = 0;
  uint8_t m_uConvoyHandedOver = 0;
  uint8_t m_uVariant = 255;
  uint8_t m_uMarqueTargets = 0;
};
