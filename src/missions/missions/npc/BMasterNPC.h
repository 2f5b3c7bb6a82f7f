#pragma once
// The building master (element type 5): one in the world, moved to the town whose build menu
// the player opens. He sells the town's building licence when the player's reputation and trade
// there allow it and his rank leaves room for one more, and buys a held licence back. The rules
// of price, limit and resale are the town's trade counter's; he picks the page and calls them.

#include <cstdint>

#include "missions/npc/NPC.h"

class CBMasterNPC : public CNPC {
 public:
  enum EState : int32_t {
    kRefusedBoth = 1,
    kRefusedReputation = 2,
    kRefusedTrade = 3,
    kHoldsLicence = 4,
    kOfferFriendly = 5,
    kOfferNeutral = 6,
    kLimitReached = 7,
    kBought = 9,
    kSold = 11,
  };
  static constexpr uint8_t kPortrait = 4;

  explicit CBMasterNPC(CNPCHandle handle) : CNPC(handle, TYPE_BMASTER) {}
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record);
  // The licences a rank allows (255: any number).
  static uint8_t LicenceLimit(uint8_t rank);

  void DialogData(CNPCDialogData& page) override;
  // A town founded during play has no building master: he stays where he is.
  bool SetTown(CStadtHandle town) override;
  void PrepareDialog() override;
  void OnDialogEnd() override;
  void ProcessAnswer(int32_t answer, int32_t extra) override;

  // The licence price (offers), the resale value (held, sold) or the rank's limit.
  int32_t GetValue() const { return m_iValue; }

 private:
  int32_t m_iValue = 0;
};
