/*
 * Drives the building master's dialog. PrepareDialog reads the partner's reputation, the town's
 * trade and the licence count, then sets a state and a value. DialogData turns that state into a
 * page. ProcessAnswer buys or sells the licence through the town, and it moves to the bought or
 * sold state only when the trade counter shows the change happened. OnDialogEnd clears the state
 * and the value for the next opening.
 */
#include "missions/npc/BMasterNPC.h"

#include <algorithm>
#include <memory>

#include "Base/TextFormat.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TradeCounter.h"
#include "Simulation/WorldTexts.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
// Registering during static initialisation lets this type be created from records and read from
// saves.
const bool g_registered = RegisterNPCKind(CNPC::TYPE_BMASTER, CBMasterNPC::Create, ReadNPCKind<CBMasterNPC>);
}  // namespace

CNPC* CBMasterNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  // A record of any other type gives no character.
  if (r.m_iType != TYPE_BMASTER) return nullptr;
  auto npc = std::make_unique<CBMasterNPC>(handle);
  // The record's first value is the town, and he is placed in its palace.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_PALACE, 0, kPortrait)) return nullptr;
  return npc.release();
}

uint8_t CBMasterNPC::LicenceLimit(uint8_t rank) {
  // A rank past the end of the table uses the last row; for example, rank 200 with 5 ranks reads
  // row 4.
  return CHaendler::kRankTable[std::min<uint32_t>(rank, CHaendler::kRanks - 1)].maxLicences;
}

bool CBMasterNPC::SetTown(CStadtHandle town) {
  const CStadt* place = town.Get();
  // Only a founded town refuses him; a handle with no town still goes on to CNPC::SetTown and
  // MoveWithNation.
  if (place && place->HasState(NTownState::kFounded)) return false;
  return MoveWithNation(*this, town, CNPC::SetTown(town));
}

void CBMasterNPC::PrepareDialog() {
  // The value is cleared first so a refusal page never shows a value left over from before.
  m_iValue = 0;
  CStadt* town = GetTown().Get();
  const CHaendler* partner = Partner(*this);
  if (!town || !partner) {
    SetDialogState(kRefusedBoth);
    return;
  }
  CTradeCounter& counter = town->GetTradeCounter();
  // A held licence decides the page before reputation or trade are checked, and the value becomes
  // the sell-back price.
  if (counter.HoldsLicence()) {
    SetDialogState(kHoldsLicence);
    m_iValue = counter.GetSellBackValue(*town);
    return;
  }
  const uint8_t rep = partner->GetRepLevel(GetNation());
  // Trade counts as low while the counter's value is below its limit.
  const bool tradeLow = counter.GetValue() < counter.GetLimit();
  // The order matters: reputation 0 or 1 with low trade gives both refusals, reputation 1 alone
  // gives the reputation page, and reputation 2 or more with low trade gives the trade page.
  if (rep < 2 && tradeLow) {
    SetDialogState(kRefusedBoth);
  } else if (rep <= 1) {
    SetDialogState(kRefusedReputation);
  } else if (tradeLow) {
    SetDialogState(kRefusedTrade);
  } else if (CTradeCounter::CountLicences() < LicenceLimit(static_cast<uint8_t>(partner->GetRank()))) {
    // A reputation above 2 gives the friendly offer; exactly 2 gives the neutral one.
    SetDialogState(rep > 2 ? kOfferFriendly : kOfferNeutral);
    m_iValue = counter.GetLicencePrice(GetNation());
  } else {
    SetDialogState(kLimitReached);
    m_iValue = LicenceLimit(static_cast<uint8_t>(partner->GetRank()));
  }
}

void CBMasterNPC::OnDialogEnd() {
  m_iValue = 0;
  // State 0 matches none of EState, so DialogData writes no text until PrepareDialog runs again.
  SetDialogState(0);
}

void CBMasterNPC::DialogData(CNPCDialogData& page) {
  StartPage(page, "ID_NPC_BMASTER_HDR");
  const std::u16string who = TraderTitleName(GetTrader());
  const CStadt* town = GetTown().Get();
  const CHaendler* partner = Partner(*this);
  switch (GetDialogState()) {
    case kRefusedBoth: page.SetText(Format("ID_NPC_BMASTER_NO_WELCOME_00", {who})); break;
    case kRefusedReputation: page.SetText(Format("ID_NPC_BMASTER_NO_WELCOME_01", {who})); break;
    case kRefusedTrade: page.SetText(Format("ID_NPC_BMASTER_NO_WELCOME_02", {who})); break;
    case kHoldsLicence: {
      std::u16string text = Format("ID_NPC_BMASTER_WELCOME_LICENCE_00_00", {who});
      // In the partner's home town no sale is offered, so this page gets no answer.
      if (town && partner && partner->GetHomeTown() == GetTown()) {
        text = Joined(text, Format("ID_NPC_BMASTER_WELCOME_LICENCE_00_01_00", {TownName(GetTown())}));
      } else if (m_iValue != 0) {
        text = Joined(text, Format("ID_NPC_BMASTER_WELCOME_LICENCE_00_01_01", {FormatGoldInText(m_iValue)}));
        page.AddAnswer(Text("ID_NPC_BMASTER_BTN_SELL_00"), true);
      } else {
        text = Joined(text, Text("ID_NPC_BMASTER_WELCOME_LICENCE_01_01_01"));
        page.AddAnswer(Text("ID_NPC_BMASTER_BTN_SELL_01"), true);
      }
      page.SetText(text);
      break;
    }
    case kOfferFriendly:
    case kOfferNeutral:
      // Both offers show the trader and the price; only the greeting key differs.
      page.SetText(Format(GetDialogState() == kOfferFriendly ? "ID_NPC_BMASTER_WELCOME_NO_LICENCE_01"
                                                             : "ID_NPC_BMASTER_WELCOME_NO_LICENCE_00",
                          {who, FormatGoldInText(m_iValue)}));
      page.AddAnswer(Text("ID_NPC_BMASTER_BTN_BUY"), true);
      break;
    case kLimitReached: page.SetText(Format("ID_NPC_BMASTER_WELCOME_LICENCE_FULL", {who, GroupDigits(m_iValue)})); break;
    case kBought: page.SetText(Text("ID_NPC_BMASTER_LICENCE_BOUGHT")); break;
    case kSold:
      // The sold text depends on whether the value paid was nonzero.
      page.SetText(Text(m_iValue != 0 ? "ID_NPC_BMASTER_LICENCE_SOLD_00" : "ID_NPC_BMASTER_LICENCE_SOLD_01"));
      break;
    default: break;
  }
}

void CBMasterNPC::ProcessAnswer(int32_t answer, int32_t) {
  // Only the first answer does anything; any other answer leaves the dialog as it is.
  if (answer != 0) return;
  CStadt* town = GetTown().Get();
  const CHaendler* partner = Partner(*this);
  if (!town || !partner) return;
  switch (GetDialogState()) {
    case kHoldsLicence:
      // The home town's licence is not for sale: its page offers no answer.
      if (partner->GetHomeTown() == GetTown()) return;
      // The town may find no merchant to take the office: then the licence stays.
      town->GetTradeCounter().SellLicence(GetTown(), m_iValue);
      // The state moves to sold only if the counter no longer holds the licence, so a failed sale
      // keeps the licence page.
      if (!town->GetTradeCounter().HoldsLicence()) SetDialogState(kSold);
      break;
    case kOfferFriendly:
    case kOfferNeutral:
      // If the partner has too little money, nothing happens and the offer page stays.
      if (partner->GetMoney() < m_iValue) return;
      town->GrantLicence(m_iValue);
      // The state moves to bought only once the counter shows the licence.
      if (town->GetTradeCounter().HoldsLicence()) SetDialogState(kBought);
      break;
    default: break;
  }
}
