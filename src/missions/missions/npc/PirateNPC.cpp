/*
 * A tavern pirate who, for a share, offers to turn one of the partner's small convoys lying in the
 * town into a pirates' island under chosen nation flags. Opening a conversation resets the page
 * state, fills the convoy choice and picks the state. The state is gone when his island has
 * vanished, loot when he has one (paying out what it owes), and otherwise the offer. The offer
 * page leads to the nations page and then to acceptance, and each answer checks again that the
 * convoy still qualifies.
 */
#include "missions/npc/PirateNPC.h"

#include <algorithm>
#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Random.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Welt.h"
#include "kestrand/Logging.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
// Registered at static initialisation, so every handler can create and read this kind.
const bool g_registered = RegisterNPCKind(CNPC::TYPE_PIRATE, CPirateNPC::Create, ReadNPCKind<CPirateNPC>);
}  // namespace

CPirateNPC::CPirateNPC(CNPCHandle handle) : CNPC(handle, TYPE_PIRATE), m_pPirate(std::make_unique<CPirateNPCData>()) {}
CPirateNPC::~CPirateNPC() = default;

CNPC* CPirateNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_PIRATE) return nullptr;
  auto npc = std::make_unique<CPirateNPC>(handle);
  // The portrait is 35 to 39, set by the handle's serial: serial 7 gives 37. A failed placement
  // deletes the new character and returns null.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_TAVERN, 0, uint8_t(35 + handle.GetSerial() % 5))) return nullptr;
  return npc.release();
}

uint8_t CPirateNPC::ShareFor(CNPCHandle npc) {
  CRandom random;
  // Seeded by the handle, so the same character always names the same share: 30, 40 or 50.
  random.Seed(npc.GetValue());
  return uint8_t(30 + 10 * (random.Next() % 3));
}

void CPirateNPC::MemoryWrite(MemStream& stream) const {
  CNPC::MemoryWrite(stream);
  // Written in the same order as MemoryRead reads: base, island, gone flag, loot flag.
  m_pPirate->m_Island.MemoryWrite(stream);
  stream.WriteU8(m_pPirate->m_uGone);
  stream.WriteU8(m_pPirate->m_uLootPaid);
}

void CPirateNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_pPirate->m_Island.MemoryRead(stream);
  m_pPirate->m_uGone = stream.ReadU8();
  m_pPirate->m_uLootPaid = stream.ReadU8();
}

void CPirateNPC::GetName(std::u16string& out) const {
  std::u16string name;
  CNPC::GetName(name);
  out = Format("ID_NPC_PIRATE_NAME", {name});
}

void CPirateNPC::ResetConversation() {
  CPirateNPCData& d = *m_pPirate;
  d.m_Choice.Clear();
  d.m_Convoy = CConvoyHandle();
  d.m_uNations = 0;
  d.m_iLoot = 0;
  d.m_uShare = 0;
}

void CPirateNPC::FillChoice() {
  // The partner's convoys lying here without a route on, of at most five ships.
  CNPCSelectionList lying;
  lying.FillConvoys(GetTrader(), GetTown());
  m_pPirate->m_Choice.Clear();
  for (uint32_t value : lying.Entries())
    if (const CKonvoi* convoy = CConvoyHandle(value).Get(); convoy && convoy->GetShipCount() <= kMaxShips)
      m_pPirate->m_Choice.Add(value);
}

void CPirateNPC::PrepareDialog() {
  CPirateNPCData& d = *m_pPirate;
  ResetConversation();
  FillChoice();
  CPiratesIsland* island = d.m_Island.Get();
  if (island) {
    // The owed booty is capped at INT32_MAX to fit the signed page amount.
    d.m_iLoot = static_cast<int32_t>(std::min<uint32_t>(island->GetBootyOwed(), INT32_MAX));
  } else if (HasIsland()) {
    d.m_uGone = 1;
    SetPortrait(kGonePortrait);
  }
  d.m_uShare = ShareFor(GetHandle());
  // The nations value starts at 15 in each conversation; SetChoice may replace it.
  d.m_uNations = 15;
  if (d.m_uGone) {
    SetDialogState(kGone);
  } else if (!island) {
    SetDialogState(kOffer);
  } else {
    SetDialogState(kLoot);
    // Booty is paid out as the page opens; when nothing is owed, the loot flag keeps its earlier
    // value.
    if (d.m_iLoot != 0) {
      island->PayOutBooty();
      d.m_uLootPaid = 1;
    }
  }
}

void CPirateNPC::OnDialogEnd() {
  ResetConversation();
  SetDialogState(0);
}

void CPirateNPC::SetChoice(int32_t flags) {
  // Only the low byte is kept, and a zero low byte is ignored: 0x105 gives 5.
  if (GetDialogState() == kNations && (flags & 0xFF) != 0) m_pPirate->m_uNations = uint8_t(flags);
}

void CPirateNPC::SelectNext() {
  if (GetDialogState() == kOffer) m_pPirate->m_Choice.SelectNext();
}

void CPirateNPC::SelectPrev() {
  if (GetDialogState() == kOffer) m_pPirate->m_Choice.SelectPrev();
}

void CPirateNPC::DialogData(CNPCDialogData& page) {
  const CPirateNPCData& d = *m_pPirate;
  const std::u16string name = StartNamedPage(*this, page);
  switch (GetDialogState()) {
    case kOffer:
      page.SetType(CNPCDialogData::DIALOG_CONVOY);
      d.m_Choice.WritePage(page);
      page.SetText(Format("ID_NPC_PIRATE_OFFER", {name, FormatPercent(d.m_uShare)}));
      // The give answer appears only while the current entry is still a live convoy.
      if (CConvoyHandle(d.m_Choice.Current()).Get()) page.AddAnswer(Text("ID_NPC_PIRATE_GIVE_CONVOY"), true);
      break;
    case kNations:
      page.SetType(CNPCDialogData::DIALOG_NATIONS);
      page.SetValue(d.m_uNations);
      page.SetText(Text("ID_NPC_PIRATE_SELECT_NATION"));
      page.AddAnswer(Text("ID_NPC_NEXT"), true);
      break;
    case kAccepted: page.SetText(Text("ID_NPC_PIRATE_ACCEPTED")); break;
    case kLoot:
      // LOOT_00 shows before any payout, LOOT_01 when something was paid before but nothing is
      // owed now, and LOOT_02 with the amount just paid.
      if (!d.m_uLootPaid)
        page.SetText(Text("ID_NPC_PIRATE_LOOT_00"));
      else if (d.m_iLoot == 0)
        page.SetText(Text("ID_NPC_PIRATE_LOOT_01"));
      else
        page.SetText(Format("ID_NPC_PIRATE_LOOT_02", {TraderTitleName(GetTrader()), FormatGoldInText(d.m_iLoot)}));
      break;
    case kGone: page.SetText(Text("ID_NPC_PIRATE_AWAY")); break;
    default: break;
  }
}

void CPirateNPC::ProcessAnswer(int32_t answer, int32_t) {
  // Only answer 0 acts; any other answer leaves the state as it is.
  if (answer != 0) return;
  CPirateNPCData& d = *m_pPirate;
  if (GetDialogState() == kOffer) {
    const CConvoyHandle convoy(d.m_Choice.Current());
    if (!convoy.Get()) {
      // The world ran on while the page was open: the convoy sailed, sank or was sold.
      NKestrand::Log().Printf(1, "CPirateNPC::ProcessAnswer - the chosen convoy is gone, the choice is filled again\n");
      FillChoice();
      return;
    }
    d.m_Convoy = convoy;
    SetDialogState(kNations);
  } else if (GetDialogState() == kNations) {
    // The world ran on between the two clicks: the convoy may have sailed, taken a sixth ship
    // or started a route. The pirate takes only a convoy he would still be offered.
    FillChoice();
    // Entries is read after FillChoice, so the check uses the rebuilt list.
    const std::vector<uint32_t>& offered = d.m_Choice.Entries();
    if (std::find(offered.begin(), offered.end(), d.m_Convoy.GetValue()) == offered.end()) {
      NKestrand::Log().Printf(1, "CPirateNPC::ProcessAnswer - the chosen convoy changed, the choice is offered again\n");
      SetDialogState(kOffer);
      return;
    }
    const CIslandHandle island =
        CreateFlaggedIsland(d.m_Convoy, GetTown(), d.m_uNations, d.m_uShare, GetFirstName(), GetLastName());
    if (!island.Get()) {
      // No free nest near the convoy, or the convoy is gone: the offer stands, the deal is not made.
      NKestrand::Log().Printf(1, "CPirateNPC::ProcessAnswer - no pirates' island could be made from the convoy\n");
      FillChoice();
      SetDialogState(kOffer);
      return;
    }
    d.m_Island = island;
    SetDialogState(kAccepted);
    // The world's pirates are updated only after a new island exists.
    GetWelt().UpdatePlayerPirates(false);
  }
}
