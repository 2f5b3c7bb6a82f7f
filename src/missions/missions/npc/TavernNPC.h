#pragma once
// The tavern's mission figure (element type 11): a mission script speaks to the player through
// it. Every page comes from the script (OnText, OnVoice) and every answer goes back to it
// (OnNPCDlgButton); the figure keeps the deadline, the convoy choice and the link to its mission.

#include <cstdint>
#include <memory>

#include "missions/npc/MissionNPC.h"
#include "missions/npc/NPCSelectionList.h"

struct CTavernNPCData {
  CNPCSelectionList m_Convoys;
  int32_t m_iPageType = 0;
};

class CTavernNPC : public CMissionNPC {
 public:
  explicit CTavernNPC(CNPCHandle handle);
  ~CTavernNPC() override;
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void DialogData(CNPCDialogData& page) override;
  bool IsFinished() override;
  bool IsImportant() override;
  void OnNPCEvent() override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  // The deadline moves to the time given, or one tick past the old one when that is not later;
  // nothing without a waiting timer.
  void SetTimer(uint32_t time);

 protected:
  const char* ClassName() const override { return "CTavernNPC"; }

 private:
  std::unique_ptr<CTavernNPCData> m_pTavern;
};
