#pragma once
// The festival organiser (element type 14) on every town's market place: he offers a festival
// in three sizes, paid in five foods and drinks that the player delivers within twenty days
// from a convoy or his trading office in the town; delivering holds the festival (a class 19
// event). Thirty days after a festival he offers the next one.

#include <cstdint>
#include <memory>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/NPCSelectionList.h"

struct SNPCCreateRecord;

struct CCelebData {
  uint32_t m_uLastFestival = 0;
  CEventHandle m_Timer;
  uint8_t m_uSize = 0;
  CNPCGoodsTransfer m_Goods;
  // The conversation's.
  uint32_t m_uFestivalDate = 0;
  int16_t m_iAmount = 0;
  CNPCSelectionList m_Holders;
};

class CCelebNPC : public CNPC {
 public:
  static constexpr uint32_t kDeliveryTicks = 5120;  // 20 days
  static constexpr uint32_t kPauseTicks = 7680;     // 30 days
  static constexpr uint8_t kGoods[5] = {0, 1, 8, 11, 17};  // wheat, fruit, meat, rum, wine
  enum EState : int32_t { kTooSoon = 1, kOffer = 2, kAccepted = 3, kDelivery = 4, kHeld = 5, kEnded = 6 };

  explicit CCelebNPC(CNPCHandle handle);
  ~CCelebNPC() override;

  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);
  // Barrels of each good for a size and a number of inhabitants.
  static int16_t AmountFor(uint8_t size, uint16_t inhabitants);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  bool IsImportant() override;
  void OnNPCEvent() override;
  CNPCGoodsTransfer* GetGoodsTransfer() override { return &m_pCeleb->m_Goods; }
  void SetChoice(int32_t size) override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  const CCelebData& Celeb() const { return *m_pCeleb; }

 private:
  void ResetConversation();
  std::unique_ptr<CCelebData> m_pCeleb;
};
