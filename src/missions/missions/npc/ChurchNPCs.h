#pragma once
// The three figures of the church (element types 6, 7 and 8), each once in the world and moved
// to the church the player enters: the prayer, the blessing that restores a convoy's crew
// morale for a fee by the player's rank, and the donation towards a goal set by his rank.
// They share their frame: creation, the nation of the town they stand in, the save form.

#include <cstdint>
#include <memory>

#include "missions/npc/NPC.h"
#include "missions/npc/NPCSelectionList.h"
#include "missions/npc/NPCValueRange.h"

class CChurchNPC : public CNPC {
 public:
  bool SetTown(CStadtHandle town) override;

 protected:
  CChurchNPC(CNPCHandle handle, int32_t type) : CNPC(handle, type) {}
  template <class TKind>
  static CNPC* CreateKind(CNPCHandle handle, const SCreateRecord& record, int32_t type, uint8_t portrait);
};

class CChurchPrayNPC : public CChurchNPC {
 public:
  static constexpr int kPrayerSound = 87;
  explicit CChurchPrayNPC(CNPCHandle handle) : CChurchNPC(handle, TYPE_CHURCH_PRAY) {}
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  void DialogData(CNPCDialogData& page) override;
  void PrepareDialog() override { SetDialogState(1); }
  void OnDialogEnd() override { SetDialogState(0); }
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  int32_t GetPrayers() const { return m_iPrayers; }

 private:
  int32_t m_iPrayers = 0;
};

struct CChurchBlessData {
  CNPCSelectionList m_Convoys;
  int32_t m_iPrice = 0;
  uint8_t m_uAllAtFullMorale = 0;
};

class CChurchBlessNPC : public CChurchNPC {
 public:
  explicit CChurchBlessNPC(CNPCHandle handle);
  ~CChurchBlessNPC() override;
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);
  // (Rank factor + 1) × 300.
  static int32_t PriceFor(const CHaendler* trader);

  void DialogData(CNPCDialogData& page) override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  const CChurchBlessData& Bless() const { return *m_pBless; }

 private:
  std::unique_ptr<CChurchBlessData> m_pBless;
};

struct CChurchDonateData {
  CNPCValueRange m_Amount;
  uint8_t m_uGenerous = 0;
  int32_t m_iRemaining = 0;
};

class CChurchDonateNPC : public CChurchNPC {
 public:
  explicit CChurchDonateNPC(CNPCHandle handle);
  ~CChurchDonateNPC() override;
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void DialogData(CNPCDialogData& page) override;
  void SetChoice(int32_t value) override;
  void SelectNext() override;
  void SelectPrev() override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  const CChurchDonateData& Donate() const { return *m_pDonate; }

 private:
  std::unique_ptr<CChurchDonateData> m_pDonate;
};
