#pragma once
// A pirate in a tavern (element type 13) who offers the player a partnership: the player hands
// him one of his small convoys and names the nations whose ships may be attacked; the convoy
// becomes the pirate convoy of a flagged pirates' island that shares its loot with the player.
// Later visits pay the loot out; when the island is gone he says goodbye and leaves.

#include <cstdint>
#include <memory>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCSelectionList.h"

struct CPirateNPCData {
  CIslandHandle m_Island;
  uint8_t m_uGone = 0;
  uint8_t m_uLootPaid = 0;
  // The conversation's.
  CNPCSelectionList m_Choice;
  CConvoyHandle m_Convoy;
  uint8_t m_uNations = 0;
  int32_t m_iLoot = 0;
  uint8_t m_uShare = 0;
};

class CPirateNPC : public CNPC {
 public:
  enum EState : int32_t { kOffer = 1, kNations = 2, kAccepted = 3, kLoot = 4, kGone = 5 };
  static constexpr uint8_t kMaxShips = 5;
  static constexpr uint8_t kGonePortrait = 72;

  explicit CPirateNPC(CNPCHandle handle);
  ~CPirateNPC() override;
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);
  // 30, 40 or 50 percent, the same for the same character.
  static uint8_t ShareFor(CNPCHandle npc);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  void GetName(std::u16string& out) const override;
  bool IsFinished() override { return m_pPirate->m_uGone != 0; }
  void SetChoice(int32_t flags) override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;
  bool IsEngaged() const override { return HasIsland(); }

  bool HasIsland() const { return NHandle::IndexOf(m_pPirate->m_Island.GetValue()) != NHandle::kNoIndex; }
  const CPirateNPCData& Record() const { return *m_pPirate; }

 private:
  void FillChoice();
  void ResetConversation();
  std::unique_ptr<CPirateNPCData> m_pPirate;
};
