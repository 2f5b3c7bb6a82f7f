#pragma once
// The market's mission figure (element type 10): a mission's request on a town's market place
// for goods the player delivers (a fixed list, or one goods kind paid per unit as often as he
// likes) or receives, until a deadline. Every step goes to the mission as a mission event.

#include <cstdint>
#include <memory>

#include "missions/npc/MissionNPC.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/NPCSelectionList.h"

struct CMarketNPCData {
  CNPCGoodsTransfer m_Goods;
  // The conversation's.
  CNPCSelectionList m_Holders;
  uint8_t m_uFromOffice = 0;
  uint8_t m_uVariant = 0;
  int32_t m_iAmount = 0;
};

class CMarketNPC : public CMissionNPC {
 public:
  enum EState : int32_t { kOpen = 1, kDone = 2, kEnded = 3 };

  explicit CMarketNPC(CNPCHandle handle);
  ~CMarketNPC() override;
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);
  // Amount × price in 64 bits, clamped to 32.
  static int32_t TotalPrice(int32_t amount, int32_t price);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  bool IsFinished() override;
  bool IsImportant() override { return true; }
  void OnNPCEvent() override;
  CNPCGoodsTransfer* GetGoodsTransfer() override { return &m_pMarket->m_Goods; }
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  const CMarketNPCData& Record() const { return *m_pMarket; }

 protected:
  const char* ClassName() const override { return "CMarketNPC"; }

 private:
  void ResetConversation();
  // In unlimited mode, the stock of the goods at the current holder.
  void UpdateAmount();
  std::unique_ptr<CMarketNPCData> m_pMarket;
};
