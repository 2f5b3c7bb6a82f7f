#pragma once
// The governor of a governor's seat (element type 1), met in the palace. One conversation walks
// through his topics in a fixed order, showing a page only for those that apply now: welcome,
// bounties, his mission's report, a destroyed pirates' island, a ransom for a captive
// buccaneer, a better reputation for sale, news of a pirates' island, his daughter's hand, his
// mission's offer, news of a buccaneer, letters of marque, farewell. His missions are scripts of
// the governor's mission type that he owns; he passes them the conversation's events and lets
// them fill his pages.

#include <cstdint>

#include "missions/npc/NPC.h"

struct SCreateRecord;
class CHaendler;
class CMissionEvent;

struct SGovernorData {
  // Kept between conversations.
  uint8_t met = 0;
  CIslandHandle reservedIsland;  // saved, never set by the game
  // The conversation's; reset at its end. Objects are kept as handles and looked up at each
  // use: the world runs while the window is open.
  bool nextLoMOffer = false;
  CHaendlerHandle trader;
  uint8_t pirateIdx = 0;
  int32_t amount = 0;
  uint8_t lomNation = 255;
  CNPCHandle daughter;
  uint8_t answerCount = 0;
  CMissionHandle runningMission;
  CMissionHandle offeredMission;
  CCaptainHandle captive;
  CConvoyHandle buccConvoy;
  CStadtHandle buccTown;
  uint8_t buccInfoIdx = 255;
  CIslandHandle pirateIsland;
  bool pirateHuntLowRep = false;
  bool peaceMissing = false;
};

class CGovernor : public CNPC {
 public:
  enum EState : int32_t {
    DLG_STATE_WELCOME = 1,
    DLG_STATE_PIRATE_BOUNTY = 2,
    DLG_STATE_MISSION_REPORT = 3,
    DLG_STATE_RELEASE_BUCC = 4,
    DLG_STATE_BAD_REP = 5,
    DLG_STATE_NEW_REP = 6,
    DLG_STATE_WEDDING_OFFER = 7,
    DLG_STATE_WEDDING_RESULT = 8,
    DLG_STATE_MISSION_OFFER = 9,
    DLG_STATE_MISSION_FEEDBACK = 10,
    DLG_STATE_BUCC_INFO = 11,
    DLG_STATE_LOM_OFFER = 12,
    DLG_STATE_LOM_BOUGHT = 13,
    DLG_STATE_PIRATE_HUNT_COMPLETED = 14,
    DLG_STATE_PIRATE_HUNT_INFO = 15,
    DLG_STATE_DIALOG_END = 16,
  };
  // The partner's flag bits the governor reads and sets.
  static constexpr uint32_t TRADER_FLAG_GOVERNOR_MET = 0x4;
  static constexpr uint32_t TRADER_FLAG_PIRATE_HUNT_TOLD = 0x8;
  static constexpr uint32_t TRADER_FLAG_PIRATE_ISLAND_DESTROYED = 0x20;
  static constexpr uint8_t kPirates = 30;
  // A letter of marque is not sold against a nation whose relation changes within 30 days.
  static constexpr uint32_t kLoMNoticeTicks = 7680;
  static constexpr uint8_t kPeaceEventClass = 10;

  explicit CGovernor(CNPCHandle handle);
  ~CGovernor() override;

  // {1, town}: refused for a town that does not exist, has no nation or has its governor.
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  bool IsImportant() override { return HasFlags(NPC_FLAG_GOV_IMPORTANT); }
  bool SetTown(CStadtHandle town) override;
  void Destroy() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;
  bool Init() override { return CNPC::Init(); }

  void ResetDialog();
  void ResetData();
  const SGovernorData& GovernorData() const { return m_Data; }

 private:
  CHaendler* Partner() const;
  uint8_t RepLevel() const;
  uint8_t Rank() const;
  int32_t RankFactor() const;
  bool Affords(int32_t amount) const;
  // The exit test after the pirate-hunt news: licence, reputation and rank for the daughter.
  int32_t AfterPirateHunt() const;
  // Chooses the buccaneer news; false when none applies.
  bool ChooseBuccaneerNews();
  // The letter-of-marque search from m_Data.lomNation on: the state it leads to.
  int32_t SearchLoMOffer();
  // Calls the mission with the event: its state afterwards, MSTATE_ENDED when it is gone, -1
  // when the handle names none.
  static int32_t CallMission(CMissionHandle mission, CMissionEvent& event);
  void MissionPage(CMissionHandle mission, CNPCDialogData& page);

  SGovernorData m_Data;
};
