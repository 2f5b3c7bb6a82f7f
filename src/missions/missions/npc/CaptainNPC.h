#pragma once
// A captain for hire (element type 12) waiting in a tavern, standing for a captain record. The
// player hires him for one of his convoys in the harbour (he takes command, the former captain
// makes room) or for one of his ships there (a new convoy is formed around him). Hired or sent
// away, the character goes at the end of the conversation; sent away, his captain goes too.

#include <cstdint>
#include <memory>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCSelectionList.h"

struct CCaptainNPCData {
  CCaptainHandle m_Captain;
  uint8_t m_uLeave = 0;
  // The conversation's.
  CNPCSelectionList m_Choice;
  CConvoyHandle m_Convoy;
  uint8_t m_uHireMode = 2;
  int32_t m_iCost = 0;
};

class CCaptainNPC : public CNPC {
 public:
  enum EState : int32_t { kOffer = 1, kHiredNew = 2, kHiredReplace = 3 };
  // Hire modes: no new convoy (rank limit), no new convoy (a hundred), a new convoy may be formed.
  enum EHireMode : uint8_t { kRankFull = 0, kHundred = 1, kMayForm = 2 };

  explicit CCaptainNPC(CNPCHandle handle);
  ~CCaptainNPC() override;
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  bool IsFinished() override;
  void ForceToLeave() override { m_pCaptain->m_uLeave = 1; }
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;
  CCaptainHandle GetCaptain() const override { return m_pCaptain->m_Captain; }

  const CCaptainNPCData& Record() const { return *m_pCaptain; }

 private:
  // The choice and the hire mode, from the partner's convoys and ships lying in the town.
  void FillChoice();
  void ResetConversation();
  std::unique_ptr<CCaptainNPCData> m_pCaptain;
};
