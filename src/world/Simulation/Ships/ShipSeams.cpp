/*
 * Holds the connected seams in one file-local copy that SetShipSeams replaces whole; each lookup
 * below checks its seam first and gives null, false or the unset handle while that seam is absent.
 */
#include "Simulation/Ships/ShipSeams.h"

namespace {
SShipSeams s_Seams;
}

void SetShipSeams(const SShipSeams& seams) { s_Seams = seams; }

const SShipSeams& GetShipSeams() { return s_Seams; }

CConvoyGoods* FindConvoy(CConvoyHandle convoy) { return s_Seams.convoys ? s_Seams.convoys->Find(convoy) : nullptr; }

bool IsPresentTrader(CHaendlerHandle trader) { return s_Seams.traders && s_Seams.traders->IsPresent(trader); }

CHaendlerHandle ShipPlayerHandle() { return s_Seams.traders ? s_Seams.traders->GetPlayerHandle() : CHaendlerHandle(); }

IShipNations* ShipNation(uint8_t nation) {
  IShipNations* nations = s_Seams.nations;
  // A nation above 3 gives null without asking the seam at all.
  return nation <= 3 && nations && nations->Exists(nation) ? nations : nullptr;
}

CHaendlerHandle PresentPlayerHandle() {
  const CHaendlerHandle player = ShipPlayerHandle();
  return IsPresentTrader(player) ? player : CHaendlerHandle();
}
