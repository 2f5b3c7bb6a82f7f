/*
 * Drives the tavern captain. Create binds the character to a captain record that has no convoy.
 * PrepareDialog fills the choice with the partner's ships and convoys in the town, and DialogData
 * shows the offer for the selected entry. ProcessAnswer either forms a new convoy around a ship or
 * gives the captain an existing convoy. The record handle, the leave flag and the conversation's
 * fields live in CCaptainNPCData, and IsFinished ends the character once the captain is no longer
 * his or he has been told to leave.
 */
#include "missions/npc/CaptainNPC.h"

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Captain.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/MissionEventServices.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_CAPTAIN, CCaptainNPC::Create, ReadNPCKind<CCaptainNPC>);

constexpr int32_t MENU_ACTION_CONVOY_CREATED = 21;

// The sum of the three skills, kept to 8 bits by the cast; it sets the portrait and the grade of
// the offer text.
uint8_t SkillSum(const CCaptain& captain) {
  return uint8_t(captain.GetSkill(CCaptain::CSKILL_BARTER) + captain.GetSkill(CCaptain::CSKILL_COMBAT) +
                 captain.GetSkill(CCaptain::CSKILL_NAVIGATION));
}
}  // namespace

CCaptainNPC::CCaptainNPC(CNPCHandle handle)
    : CNPC(handle, TYPE_CAPTAIN), m_pCaptain(std::make_unique<CCaptainNPCData>()) {}

CCaptainNPC::~CCaptainNPC() {
  // A captain still waiting for this character leaves the game with it; a hired one stays.
  CCaptain* captain = m_pCaptain->m_Captain.Get();
  if (captain && captain->GetTavernNpc() == GetHandle()) {
    // The handle is cleared before Destroy so the character no longer names the destroyed captain.
    m_pCaptain->m_Captain = CCaptainHandle();
    // A damaged save may bind one captain to two characters; nothing may leave a destructor.
    try {
      captain->Destroy();
    } catch (const CException& e) {
      NKestrand::Log().Printf(1, "CCaptainNPC::~CCaptainNPC - %s\n", e.Text().c_str());
    }
  }
}

CNPC* CCaptainNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  const CCaptainHandle captainHandle(r.m_auValues[1]);
  const CCaptain* captain = captainHandle.Get();
  // A wrong type, a missing captain or a captain who already commands a convoy gives no character.
  if (r.m_iType != TYPE_CAPTAIN || !captain || captain->GetConvoy()) return nullptr;
  auto npc = std::make_unique<CCaptainNPC>(handle);
  // Example: skills 3, 4 and 3 sum to 10, which gives portrait 10 / 5 + 32 = 34.
  const uint8_t portrait = uint8_t(SkillSum(*captain) / 5 + 32);
  // The record's first value is the town and its second is the captain.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_TAVERN, 0, portrait, false)) return nullptr;
  npc->SetNation(captain->GetNation());
  npc->SetName(captain->GetFirstName(), captain->GetLastName());
  npc->m_pCaptain->m_Captain = captainHandle;
  return npc.release();
}

// Only the captain handle and the leave flag are saved; PrepareDialog resets and refills the
// conversation fields when a dialog opens.
void CCaptainNPC::MemoryWrite(MemStream& stream) const {
  CNPC::MemoryWrite(stream);
  m_pCaptain->m_Captain.MemoryWrite(stream);
  stream.WriteU8(m_pCaptain->m_uLeave);
}

// Fields are read in the order MemoryWrite wrote them: the base, the captain, then the leave flag.
void CCaptainNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_pCaptain->m_Captain.MemoryRead(stream);
  m_pCaptain->m_uLeave = stream.ReadU8();
}

bool CCaptainNPC::IsFinished() {
  const CCaptain* captain = m_pCaptain->m_Captain.Get();
  // He is finished when the captain is gone, belongs to another character, or ForceToLeave has set
  // the flag.
  return !(captain && captain->GetTavernNpc() == GetHandle() && m_pCaptain->m_uLeave == 0);
}

void CCaptainNPC::ResetConversation() {
  m_pCaptain->m_Choice.Clear();
  m_pCaptain->m_Convoy = CConvoyHandle();
  // kMayForm is the default until FillChoice reads the partner's convoy count.
  m_pCaptain->m_uHireMode = kMayForm;
  m_pCaptain->m_iCost = 0;
}

void CCaptainNPC::FillChoice() {
  CCaptainNPCData& d = *m_pCaptain;
  d.m_Choice.FillShips(GetTrader(), GetTown());
  const CHaendler* partner = Partner(*this);
  const size_t convoys = partner ? partner->GetConvoys().GetCount() : 0;
  const size_t limit = partner ? CHaendler::kRankTable[partner->GetRank()].maxConvoys : 0;
  // Example: 3 convoys under a rank limit of 5 may form a new one, and 5 of 5 gives kRankFull;
  // kHundred needs exactly 100 convoys at or past the limit. Without a partner both counts are 0,
  // so the mode is kRankFull.
  d.m_uHireMode = convoys < limit ? kMayForm : convoys == 100 ? kHundred : kRankFull;
}

void CCaptainNPC::PrepareDialog() {
  ResetConversation();
  FillChoice();
  SetDialogState(kOffer);
}

void CCaptainNPC::OnDialogEnd() {
  ResetConversation();
  SetDialogState(0);
}

void CCaptainNPC::SelectNext() {
  // Browsing moves the choice only while the offer page is shown.
  if (GetDialogState() == kOffer) m_pCaptain->m_Choice.SelectNext();
}

void CCaptainNPC::SelectPrev() {
  if (GetDialogState() == kOffer) m_pCaptain->m_Choice.SelectPrev();
}

void CCaptainNPC::DialogData(CNPCDialogData& page) {
  const CCaptainNPCData& d = *m_pCaptain;
  StartPage(page, "ID_NPC_CAPTAIN_HDR");
  std::u16string name;
  GetName(name);
  switch (GetDialogState()) {
    case kOffer: {
      page.SetType(CNPCDialogData::DIALOG_CAPTAIN);
      d.m_Choice.WritePage(page);
      const CCaptain* captain = d.m_Captain.Get();
      const uint8_t skills = captain ? SkillSum(*captain) : 0;
      // Example: a skill sum of 6 or more reads high, 3 to 5 reads average, and 2 or less reads
      // low.
      const char* offer = skills > 5 ? "ID_NPC_CAPTAIN_OFFER_HIGH" : skills > 2 ? "ID_NPC_CAPTAIN_OFFER_AVERAGE" : "ID_NPC_CAPTAIN_OFFER_LOW";
      // Two sentences of the same paragraph.
      page.SetText(Format(offer, {FormatTraderName(GetTrader()), name}) + u" " +
                   Format("ID_NPC_CAPTAIN_WAGES", {FormatGoldInText(captain ? captain->GetWages() : 0)}));
      // The current value is tried as a convoy first, then as a ship; if it is neither, the page
      // has no note and no answer.
      const uint32_t current = d.m_Choice.Current();
      if (CConvoyHandle(current).Get()) {
        page.SetSubText(Text("ID_NPC_CAPTAIN_NOTE_CONVOY"));
        page.AddAnswer(Text("ID_NPC_ACCEPT"), true);
      } else if (CSchiffHandle(current).Get()) {
        // A ship needs a new convoy, so the hire mode decides whether it can be accepted.
        if (d.m_uHireMode == kMayForm) {
          page.SetSubText(Text("ID_NPC_CAPTAIN_NOTE_SHIP"));
          page.AddAnswer(Text("ID_NPC_ACCEPT"), true);
        } else {
          page.SetSubText(Text(d.m_uHireMode == kRankFull ? "ID_NPC_CAPTAIN_NOT_ALLOWED_00" : "ID_NPC_CAPTAIN_NOT_ALLOWED_01"));
        }
      }
      break;
    }
    case kHiredNew: page.SetText(Format("ID_NPC_CAPTAIN_ONBOARD_NEW", {name, FormatGoldInText(d.m_iCost)})); break;
    case kHiredReplace: page.SetText(Format("ID_NPC_CAPTAIN_ONBOARD_REPLACE", {name})); break;
    default: break;
  }
}

void CCaptainNPC::ProcessAnswer(int32_t answer, int32_t) {
  // Only the accept answer on the offer page does anything.
  if (GetDialogState() != kOffer || answer != 0) return;
  CCaptainNPCData& d = *m_pCaptain;
  CCaptain* captain = d.m_Captain.Get();
  const uint32_t current = d.m_Choice.Current();
  // A ship is taken only when a new convoy may be formed; any other value is then handled as a
  // convoy below.
  if (const CSchiffHandle ship(current); captain && ship.Get() && d.m_uHireMode == kMayForm) {
    const CCaptainHandle hired = d.m_Captain;
    // A captain still named by his character cannot take command: the character lets go of
    // him for the convoy's making, and takes him back when no convoy came of it (the ship left
    // the town with a convoy, or lost its owner, while the page was open).
    d.m_Captain = CCaptainHandle();
    const CConvoyHandle formed = CConvoyCreate::NewKonvoiFromShip(ship, hired);
    const CKonvoi* convoy = formed.Get();
    if (!convoy) {
      d.m_Captain = hired;
      NKestrand::Log().Printf(1, "CCaptainNPC::ProcessAnswer - no convoy could be formed from the ship, the choice is filled again\n");
      FillChoice();
      return;
    }
    d.m_Convoy = formed;
    // The new convoy's daily cost: its ships' upkeep and the captain's wages.
    d.m_iCost = convoy->GetGSpTSum() + captain->GetWages();
    SetDialogState(kHiredNew);
    // The game menu is told about the new convoy by its value.
    CMissionEventServices::RaiseGameMenu(MENU_ACTION_CONVOY_CREATED, 0, true, int32_t(d.m_Convoy.GetValue()), -1);
    return;
  }
  // Anything not taken as a ship must be a live convoy for the hire to go ahead.
  const CConvoyHandle convoy(current);
  if (!captain || !convoy.Get()) {
    // The world ran on while the page was open: the ship or convoy sailed, sank or was sold.
    NKestrand::Log().Printf(1, "CCaptainNPC::ProcessAnswer - the chosen convoy or ship is gone, the choice is filled again\n");
    FillChoice();
    return;
  }
  // The character lets go of the captain before SetConvoy, so IsFinished ends him after the hire.
  d.m_Captain = CCaptainHandle();
  captain->SetConvoy(convoy);
  d.m_Convoy = convoy;
  SetDialogState(kHiredReplace);
}
