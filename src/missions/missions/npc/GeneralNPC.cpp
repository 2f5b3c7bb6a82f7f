/*
 * Runs the general's conversation at the palace. PrepareDialog measures two covers for the town.
 * The soldier cover compares soldiers, plus those the growth fund can buy, with the civilians. The
 * cannon cover compares cannon towers beyond four, built and ordered, with the civilians. From the
 * two covers it chooses a bad-reputation, soldier-donation, tower-donation or summary state. In a
 * donation state, m_Donation is a value range the player adjusts through SetChoice, SelectNext and
 * SelectPrev, and ProcessAnswer spends the sum into the matching town fund. m_Data and the range
 * are not saved and are rebuilt each conversation.
 */
#include "missions/npc/GeneralNPC.h"

#include <memory>

#include "Base/TextFormat.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/WorldTexts.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_GENERAL, CGeneralNPC::Create, ReadNPCKind<CGeneralNPC>);

// The verdict on a cover: low, moderate, high, very high.
const char* Verdict(float cover, const char* const (&keys)[4]) {
  // Thresholds are 0.5, 0.7 and 1.0. A cover of 0.6 gives index 1, and any cover of 1.0 or more
  // gives 3. Negative covers fall into index 0.
  return keys[cover < 0.5f ? 0 : cover < 0.7f ? 1 : cover < 1.0f ? 2 : 3];
}
}  // namespace

CNPC* CGeneralNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_GENERAL) return nullptr;
  auto npc = std::make_unique<CGeneralNPC>(handle);
  // Created without a portrait; SetTown assigns one from the town he is moved to.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_PALACE, 0, kNoName)) return nullptr;
  return npc.release();
}

bool CGeneralNPC::SetTown(CStadtHandle town) {
  const bool moved = CNPC::SetTown(town);
  // The portrait changes only when the move succeeded and the town resolves; the nation move runs
  // in either case.
  if (const CStadt* place = town.Get(); moved && place) SetPortrait(SeatPortrait(*place, 44, 14, 52));
  return MoveWithNation(*this, town, moved);
}

uint8_t CGeneralNPC::GetPortrait() const {
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player) return kNoName;
  // At reputation level 2 or above, the stored seat portrait is shown.
  if (player->GetRepLevel(GetNation()) >= 2) return CNPC::GetPortrait();
  // Outside a conversation he stands in his own town.
  const CStadt* town = GetTown().Get();
  return town ? RefusingPortrait(*town) : 60;
}

void CGeneralNPC::SetChoice(int32_t value) {
  if (Donating()) m_Donation.SetValue(value);
}

void CGeneralNPC::SelectNext() {
  if (Donating()) m_Donation.Increase();
}

void CGeneralNPC::SelectPrev() {
  if (Donating()) m_Donation.Decrease();
}

void CGeneralNPC::PrepareDialog() {
  m_Data = CGeneralData();
  const CHaendler* partner = Partner(*this);
  const CStadt* town = GetTown().Get();
  if (!partner || !town || partner->GetRepLevel(GetNation()) < 2) {
    SetDialogState(DLG_STATE_GENERAL_BAD_REP);
    return;
  }
  CGeneralData& d = m_Data;
  // Counts how many soldiers the growth fund pays for at kSoldierPrice. The count is capped at
  // 0xFFFF so it fits in 16 bits: a fund of 50000 orders 50.
  d.m_usSoldiersOrdered = static_cast<uint16_t>(std::min<uint32_t>(town->GetCounters().GetGrowthFund() / kSoldierPrice, 0xFFFF));
  // Civilians: the inhabitants without the soldiers, at least one (a town of soldiers only would
  // divide by zero, and in 16 bits a garrison above the inhabitants wrapped round).
  const int32_t soldiers = town->GetSoldiers();
  const int32_t civilians = std::max<int32_t>(int32_t{town->GetPopulation()} - soldiers, 1);
  const int32_t defenders = soldiers + d.m_usSoldiersOrdered;
  // Four defenders per civilian count as full cover. With 100 soldiers, 50 ordered and 1000
  // civilians, the cover is 150 × 4 / 1000 = 0.6.
  d.m_fSoldierCover = static_cast<float>(defenders) * 4.0f / static_cast<float>(civilians);
  if (d.m_fSoldierCover > 1.0f) {
    d.m_fSoldierCover = 1.0f;
  } else {
    const int32_t needed = civilians / 4;
    // Above full cover the missing count stays 0. With 1000 civilians and 150 defenders, 250 are
    // needed and 100 are missing.
    d.m_usSoldiersMissing = static_cast<uint16_t>(needed > defenders ? needed - defenders : 0);
  }
  uint16_t built = 0;
  town->GetHouseList().ForEach([&](const CHouse& house) {
    if (house.GetType() != NBuildings::kCannonTower) return;
    if (house.IsBuilt())
      ++built;
    else
      ++d.m_usTowersOrdered;
  });
  // Ordered towers are trimmed so built plus ordered is at most kMaxTowers. With 7 built and 5
  // ordered, ordered becomes 3.
  if (built + d.m_usTowersOrdered > kMaxTowers) d.m_usTowersOrdered = static_cast<uint16_t>(built >= kMaxTowers ? 0 : kMaxTowers - built);
  if (built >= kMaxTowers) {
    d.m_fCannonCover = 1.0f;
  } else {
    // The first four towers add no cover. With 3 built, 2 ordered and 1000 civilians, the cover is
    // (5 − 4) × 1000 / 1000 = 1.0 while 5 towers are still missing. Fewer than four towers give a
    // negative cover.
    d.m_fCannonCover = static_cast<float>((int32_t{d.m_usTowersOrdered} + built - 4) * 1000) / static_cast<float>(civilians);
    d.m_usTowersMissing = static_cast<uint16_t>(kMaxTowers - d.m_usTowersOrdered - built);
  }
  // Soldiers are asked for only when their cover is the weaker one, still below full, and at least
  // twenty soldiers are missing. Otherwise any tower shortfall is offered.
  if (d.m_fCannonCover >= d.m_fSoldierCover && d.m_fSoldierCover < 1.0f && d.m_usSoldiersMissing / 10 >= 2) {
    SetDialogState(DLG_STATE_GENERAL_SOLDIERS);
    // The minimum first: one above a maximum left from an earlier conversation is lowered to it.
    m_Donation.SetMinimum(10 * kSoldierPrice);
    // The maximum is the missing soldiers rounded down to tens: 57 missing allows 5 × 10 × 1000 =
    // 50000.
    m_Donation.SetMaximum(d.m_usSoldiersMissing / 10 * 10 * kSoldierPrice);
    m_Donation.SetStep(10 * kSoldierPrice);
    m_Donation.SetValue(0);
  } else if (d.m_fCannonCover < 1.0f) {
    SetDialogState(DLG_STATE_GENERAL_CANNONS);
    m_Donation.SetMinimum(kTowerPrice);
    // One tower per step, up to the towers still missing after orders.
    m_Donation.SetMaximum(d.m_usTowersMissing * kTowerPrice);
    m_Donation.SetStep(kTowerPrice);
    m_Donation.SetValue(0);
  } else {
    SetDialogState(DLG_STATE_GENERAL_SUMMARY);
  }
}

void CGeneralNPC::OnDialogEnd() {
  m_Data = CGeneralData();
  SetDialogState(0);
}

std::u16string CGeneralNPC::Summary() const {
  static const char* const kSoldiers[4] = {"ID_NPC_GENERAL_SUM_SOLDIERS_LOW", "ID_NPC_GENERAL_SUM_SOLDIERS_MODERATE",
                                           "ID_NPC_GENERAL_SUM_SOLDIERS_HIGH", "ID_NPC_GENERAL_SUM_SOLDIERS_VERY_HIGH"};
  static const char* const kCannons[4] = {"ID_NPC_GENERAL_SUM_CANNONS_LOW", "ID_NPC_GENERAL_SUM_CANNONS_MODERATE",
                                          "ID_NPC_GENERAL_SUM_CANNONS_HIGH", "ID_NPC_GENERAL_SUM_CANNONS_VERY_HIGH"};
  std::u16string text = Format("ID_NPC_GENERAL_SUMMARY", {TraderTitleName(GetTrader()), Text(Verdict(m_Data.m_fSoldierCover, kSoldiers)),
                                                          Text(Verdict(m_Data.m_fCannonCover, kCannons))});
  // The order lines are added only for nonzero counts; both are read from the m_Data of the
  // current conversation.
  if (m_Data.m_usSoldiersOrdered) text = Joined(text, Format("ID_NPC_GENERAL_SOLDIERS_ORDERED", {GroupDigits(m_Data.m_usSoldiersOrdered)}));
  if (m_Data.m_usTowersOrdered) text = Joined(text, Format("ID_NPC_GENERAL_CANNONS_ORDERED", {GroupDigits(m_Data.m_usTowersOrdered)}));
  return text;
}

void CGeneralNPC::DialogData(CNPCDialogData& page) {
  StartPage(page, "ID_NPC_GENERAL_HDR");
  std::u16string text;
  switch (GetDialogState()) {
    case DLG_STATE_GENERAL_BAD_REP:
      text = Format("ID_NPC_GENERAL_BAD_REP", {GetNames().GetText(CNames::kNation, GetNation())});
      break;
    case DLG_STATE_GENERAL_SUMMARY: text = Summary(); break;
    case DLG_STATE_GENERAL_SOLDIERS:
    case DLG_STATE_GENERAL_CANNONS: {
      const bool soldiers = GetDialogState() == DLG_STATE_GENERAL_SOLDIERS;
      text = Joined(Summary(), soldiers ? Format("ID_NPC_GENERAL_ADD_SOLDIERS", {FormatGoldInText(10 * kSoldierPrice), GroupDigits(10)})
                                        : Format("ID_NPC_GENERAL_ADD_CANNONS", {FormatGoldInText(kTowerPrice)}));
      page.SetType(CNPCDialogData::DIALOG_AMOUNT);
      m_Donation.WritePage(page);
      const CHaendler* partner = Partner(*this);
      // Enabled on affordability alone; ProcessAnswer additionally refuses a value of zero or
      // less.
      page.AddAnswer(Text("ID_NPC_GENERAL_DONATE"), partner && partner->GetMoney() >= m_Donation.GetValue());
      break;
    }
    case DLG_STATE_GENERAL_THX_SOLDIERS: text = Text("ID_NPC_GENERAL_THX_SOLDIERS"); break;
    case DLG_STATE_GENERAL_THX_CANNONS: text = Text("ID_NPC_GENERAL_THX_CANNONS"); break;
    default: break;
  }
  page.SetText(text);
}

void CGeneralNPC::ProcessAnswer(int32_t answer, int32_t) {
  // The answer is ignored outside the two donation states, including the thank-you pages.
  if (answer != 0 || !Donating()) return;
  CHaendler* partner = Partner(*this);
  const int32_t value = m_Donation.GetValue();
  if (!partner || value <= 0 || partner->GetMoney() < value) return;
  const bool soldiers = GetDialogState() == DLG_STATE_GENERAL_SOLDIERS;
  // The money goes to the growth fund for soldiers or the tower fund for cannons, and the state
  // moves to the matching thanks.
  partner->SpendInTown(GetTown(), value, soldiers ? CHaendler::kGrowthFund : CHaendler::kTowerFund);
  SetDialogState(soldiers ? DLG_STATE_GENERAL_THX_SOLDIERS : DLG_STATE_GENERAL_THX_CANNONS);
}
