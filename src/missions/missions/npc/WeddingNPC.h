#pragma once
// The organiser of the player's wedding feast (element type 15), on the market of the bride's
// town: made when the governor agrees to the marriage, it asks for five kinds of feast goods
// before the wedding date, twenty days on. Delivered in time, the wedding takes place; missed,
// the engagement ends. Either way the bride, the wedding letter and the message book hear of it.

#include <cstdint>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/NPCSelectionList.h"

struct SCreateRecord;

class CWeddingNPC : public CNPC {
 public:
  enum EState : int32_t { kStateIdle = 0, kStateGoods = 1, kStateDelivered = 2, kStateEnded = 3 };
  static constexpr uint32_t kWeddingTicks = 5120;  // 20 days
  static constexpr uint32_t kTimerValue = 1;
  static constexpr uint8_t kFeastGoods[5] = {0, 1, 8, 11, 17};
  enum : int32_t { kMessageDelivered = 2, kMessageEnded = 3 };

  explicit CWeddingNPC(CNPCHandle handle);
  ~CWeddingNPC() override;

  // {15, town}: refused without the town's governor's daughter.
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);
  // Each feast goods in this amount: one per hundred citizens, and one.
  static int32_t FeastAmount(const CStadt& town);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  bool IsFinished() override { return m_Timer == CEventHandle(); }
  bool IsImportant() override { return m_Timer != CEventHandle(); }
  void OnNPCEvent() override;
  CNPCGoodsTransfer* GetGoodsTransfer() override { return &m_Goods; }
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  CEventHandle GetTimer() const { return m_Timer; }
  CNPCHandle GetBride() const { return m_Bride; }
  CLetterHandle GetLetter() const { return m_Letter; }

 private:
  void ResetConversation();
  // The wedding letter takes its outcome (1 celebrated, 2 failed) when it is still open.
  void ReportToLetter(uint8_t outcome);
  void Report(int32_t message);

  CEventHandle m_Timer;
  CNPCHandle m_Bride;
  CNPCGoodsTransfer m_Goods;
  CLetterHandle m_Letter;
  // The conversation, not saved: the partner and the town are looked up at each use.
  CHaendlerHandle m_Trader;
  CNPCSelectionList m_Holders;
};
