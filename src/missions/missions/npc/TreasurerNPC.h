#pragma once
// The treasurer (element type 4): one in the world, moved to the palace of the town the player
// visits. He brokers loans between the player and the town: up to three loans to take while the
// player is short of money, else one request the player may grant, and the state of a loan
// already running between them. The offers are the town's; a chosen one becomes a loan event.

#include <array>
#include <cstdint>

#include "Simulation/Events/EventLoan.h"
#include "missions/npc/NPC.h"

class CTreasurerNPC : public CNPC {
 public:
  enum EState : int32_t {
    kBadReputation = 1,
    kLowTrade = 2,
    kLoanRunning = 3,
    kOffers = 4,
    kRequest = 5,
    kNoRequest = 6,
    kLoanTaken = 7,
    kNoGold = 8,
  };
  static constexpr uint8_t kOffersMax = 3;

  explicit CTreasurerNPC(CNPCHandle handle) : CNPC(handle, TYPE_TREASURER) {}
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);

  void DialogData(CNPCDialogData& page) override;
  // In a conversation: his portrait by the town, or the town's refusing one; 255 outside.
  uint8_t GetPortrait() const override;
  // Moved to a town he takes its nation and its portrait.
  bool SetTown(CStadtHandle town) override;
  void SetChoice(int32_t index) override;
  uint8_t QuerySpecial() override { return m_uOffers; }
  const LoanOffer* GetSpecialData() override { return m_Offers.data(); }
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  CEventHandle GetRunningLoan() const { return m_RunningLoan; }
  uint8_t GetChosenOffer() const { return m_uChosen; }

 private:
  // Reputation level 2 and trade at the limit or a licence: he deals with the partner.
  bool Deals() const;
  // Starts the chosen offer as a loan and books its amount (+1 taken, −1 granted).
  void Conclude(const LoanOffer& offer, int32_t sign);

  CEventHandle m_RunningLoan;
  std::array<LoanOffer, kOffersMax> m_Offers{};
  uint8_t m_uOffers = 0;
  uint8_t m_uChosen = 0;
};
