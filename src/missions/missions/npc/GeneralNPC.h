#pragma once
// The general (element type 3): one in the world, moved to the palace of the town the player
// visits. He weighs the town's soldiers against its civilians and its cannon towers against
// ten, tells the player, and takes money for the weaker of the two: soldiers in tens, towers one
// at a time, spent in the town through the player's account.

#include <cstdint>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCValueRange.h"

struct CGeneralData {
  float m_fSoldierCover = 0;
  float m_fCannonCover = 0;
  uint16_t m_usSoldiersMissing = 0;
  uint16_t m_usTowersMissing = 0;
  uint16_t m_usTowersOrdered = 0;
  uint16_t m_usSoldiersOrdered = 0;
};

class CGeneralNPC : public CNPC {
 public:
  enum EState : int32_t {
    DLG_STATE_GENERAL_BAD_REP = 1,
    DLG_STATE_GENERAL_SUMMARY = 2,
    DLG_STATE_GENERAL_SOLDIERS = 3,
    DLG_STATE_GENERAL_CANNONS = 4,
    DLG_STATE_GENERAL_THX_SOLDIERS = 5,
    DLG_STATE_GENERAL_THX_CANNONS = 6,
  };
  static constexpr int32_t kSoldierPrice = 1000;
  static constexpr int32_t kTowerPrice = 50000;
  static constexpr uint16_t kMaxTowers = 10;

  explicit CGeneralNPC(CNPCHandle handle) : CNPC(handle, TYPE_GENERAL) {}
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void DialogData(CNPCDialogData& page) override;
  // His portrait in the town he stands in, or a stern one while the player's reputation with
  // his nation is below level 2; 255 without a player.
  uint8_t GetPortrait() const override;
  bool SetTown(CStadtHandle town) override;
  void SetChoice(int32_t value) override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  const CGeneralData& Judgement() const { return m_Data; }
  const CNPCValueRange& Donation() const { return m_Donation; }

 private:
  bool Donating() const {
    return GetDialogState() == DLG_STATE_GENERAL_SOLDIERS || GetDialogState() == DLG_STATE_GENERAL_CANNONS;
  }
  std::u16string Summary() const;

  CGeneralData m_Data;
  CNPCValueRange m_Donation;
};
