/*
 * Implements three church NPC kinds on a shared CChurchNPC frame. CreateKind checks the record's
 * type and places the NPC at the church with a given portrait, and SetTown routes every move
 * through MoveWithNation. The prayer figure counts prayers and saves the count. The blessing
 * figure lists the convoys present that are below full morale, charges PriceFor from the partner's
 * account, and resets the chosen convoy's morale. The donation figure offers a value range in
 * steps of 1000 up to the gap to the rank limit and spends the chosen sum in the town. Each
 * PrepareDialog sets a nonzero state, and each OnDialogEnd returns it to 0.
 */
#include "missions/npc/ChurchNPCs.h"

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtZaehler.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
// Each kind registers its own creation function and a templated reader under its type constant.
const bool g_pray = RegisterNPCKind(CNPC::TYPE_CHURCH_PRAY, CChurchPrayNPC::Create, ReadNPCKind<CChurchPrayNPC>);
const bool g_bless = RegisterNPCKind(CNPC::TYPE_CHURCH_BLESS, CChurchBlessNPC::Create, ReadNPCKind<CChurchBlessNPC>);
const bool g_donate = RegisterNPCKind(CNPC::TYPE_CHURCH_DONATE, CChurchDonateNPC::Create, ReadNPCKind<CChurchDonateNPC>);

// The booking category passed to Book when a blessing fee is taken.
constexpr uint8_t kChurchAccount = 12;
}  // namespace

// ---------------------------------------------------------------------------------------
// The frame

template <class TKind>
CNPC* CChurchNPC::CreateKind(CNPCHandle handle, const SCreateRecord& record, int32_t type, uint8_t portrait) {
  // The record is assumed to be an SNPCCreateRecord; a record of another type returns null before
  // anything is built.
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != type) return nullptr;
  auto npc = std::make_unique<TKind>(handle);
  // On failure, the unique_ptr deletes the unplaced NPC; on success, ownership passes to the
  // caller as a raw pointer.
  if (!npc->CreateIn(CStadtHandle(r.m_auValues[0]), PLACE_CHURCH, 0, portrait)) return nullptr;
  return npc.release();
}

// The base move always runs first; MoveWithNation receives its result and decides what is
// returned.
bool CChurchNPC::SetTown(CStadtHandle town) { return MoveWithNation(*this, town, CNPC::SetTown(town)); }

// ---------------------------------------------------------------------------------------
// Prayer

CNPC* CChurchPrayNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  return CreateKind<CChurchPrayNPC>(handle, record, TYPE_CHURCH_PRAY, 2);
}

void CChurchPrayNPC::MemoryWrite(MemStream& stream) const {
  CNPC::MemoryWrite(stream);
  stream.WriteU32(static_cast<uint32_t>(m_iPrayers));
}

void CChurchPrayNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_iPrayers = static_cast<int32_t>(stream.ReadU32());
}

void CChurchPrayNPC::DialogData(CNPCDialogData& page) {
  StartPage(page, "ID_NPC_CPRAY_HDR");
  // In any other state the page carries only the header, with no text and no answer.
  if (GetDialogState() != 1) return;
  page.SetText(Text("ID_NPC_CPRAY_WELCOME"));
  page.AddAnswer(Text("ID_NPC_CPRAY_PRAY"), true);
}

void CChurchPrayNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (GetDialogState() != 1 || answer != 0) return;
  PlaySfx(SFX_TYP_EREIGNIS_BETEN);
  // Each press adds one to the counter, which MemoryWrite saves as an unsigned 32-bit value.
  ++m_iPrayers;
}

// ---------------------------------------------------------------------------------------
// Blessing

CChurchBlessNPC::CChurchBlessNPC(CNPCHandle handle)
    : CChurchNPC(handle, TYPE_CHURCH_BLESS), m_pBless(std::make_unique<CChurchBlessData>()) {}
CChurchBlessNPC::~CChurchBlessNPC() = default;

CNPC* CChurchBlessNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  return CreateKind<CChurchBlessNPC>(handle, record, TYPE_CHURCH_BLESS, 8);
}

int32_t CChurchBlessNPC::PriceFor(const CHaendler* trader) {
  // With a reward factor of 2 the fee is 3 × 300 = 900. Without a trader it is 300.
  return ((trader ? trader->GetRewardFactor(0) : 0) + 1) * 300;
}

void CChurchBlessNPC::SelectNext() {
  if (GetDialogState() == 1) m_pBless->m_Convoys.SelectNext();
}

void CChurchBlessNPC::SelectPrev() {
  if (GetDialogState() == 1) m_pBless->m_Convoys.SelectPrev();
}

void CChurchBlessNPC::PrepareDialog() {
  *m_pBless = CChurchBlessData();
  // The convoys lying here without a route on; those below full morale may be blessed.
  CNPCSelectionList eligible;
  // The candidates are filled fresh and then filtered, so m_Convoys holds only convoys that
  // resolve and are below CMorale::kMax.
  eligible.FillConvoys(GetTrader(), GetTown());
  for (uint32_t value : eligible.Entries())
    if (const CKonvoi* convoy = CConvoyHandle(value).Get(); convoy && convoy->GetMorale().Get().ToInt() < CMorale::kMax)
      m_pBless->m_Convoys.Add(value);
  // Set only when convoys lie here but every one is at full morale. The page can then explain the
  // empty list; with no convoys at all the flag stays 0.
  m_pBless->m_uAllAtFullMorale = m_pBless->m_Convoys.Count() == 0 && eligible.Count() > 0 ? 1 : 0;
  // The price is fixed once per conversation, so a rank change during the talk does not alter it.
  m_pBless->m_iPrice = PriceFor(Partner(*this));
  SetDialogState(1);
}

void CChurchBlessNPC::OnDialogEnd() {
  *m_pBless = CChurchBlessData();
  SetDialogState(0);
}

void CChurchBlessNPC::DialogData(CNPCDialogData& page) {
  StartPage(page, "ID_NPC_CBLESS_HDR");
  const CChurchBlessData& d = *m_pBless;
  if (GetDialogState() == 1) {
    page.SetType(CNPCDialogData::DIALOG_CONVOY);
    // The selection may no longer resolve to a convoy, so the fee and answer are shown only for a
    // live one.
    if (CConvoyHandle(d.m_Convoys.Current()).Get()) {
      page.SetSubText(Format("ID_NPC_CBLESS_BLESS_GOLD", {FormatGoldInText(d.m_iPrice)}));
      const CHaendler* partner = Partner(*this);
      page.AddAnswer(Text("ID_NPC_CBLESS_BTN"), partner && partner->GetMoney() >= d.m_iPrice);
    } else if (d.m_uAllAtFullMorale) {
      // This text replaces the empty-selection message only in the all-at-full-morale case.
      page.m_sNoneSelected = Text("ID_NPC_CBLESS_MAX_MORALE");
    }
    page.SetText(Format("ID_NPC_CBLESS_BLESS", {TraderTitleName(GetTrader())}));
    d.m_Convoys.WritePage(page);
  } else if (GetDialogState() == 2) {
    page.SetText(Text("ID_NPC_CBLESS_DONE"));
  }
}

void CChurchBlessNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (GetDialogState() != 1 || answer != 0) return;
  CHaendler* partner = Partner(*this);
  CKonvoi* convoy = CConvoyHandle(m_pBless->m_Convoys.Current()).Get();
  // Money is checked again because the partner's funds may have changed since the page was built.
  if (!partner || !convoy || partner->GetMoney() < m_pBless->m_iPrice) return;
  // The fee is booked as a negative amount under the church category before the morale is reset.
  partner->GetAccount().Book(-m_pBless->m_iPrice, kChurchAccount);
  convoy->GetMorale().Reset();
  SetDialogState(2);
}

// ---------------------------------------------------------------------------------------
// Donation

CChurchDonateNPC::CChurchDonateNPC(CNPCHandle handle)
    : CChurchNPC(handle, TYPE_CHURCH_DONATE), m_pDonate(std::make_unique<CChurchDonateData>()) {}
CChurchDonateNPC::~CChurchDonateNPC() = default;

CNPC* CChurchDonateNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  return CreateKind<CChurchDonateNPC>(handle, record, TYPE_CHURCH_DONATE, 8);
}

void CChurchDonateNPC::SetChoice(int32_t value) {
  // Values are accepted only on the amount page; in state 1 the range is left alone.
  if (GetDialogState() == 2) m_pDonate->m_Amount.SetValue(value);
}

void CChurchDonateNPC::SelectNext() {
  if (GetDialogState() == 2) m_pDonate->m_Amount.Increase();
}

void CChurchDonateNPC::SelectPrev() { m_pDonate->m_Amount.Decrease(); }

void CChurchDonateNPC::PrepareDialog() {
  CChurchDonateData& d = *m_pDonate;
  d.m_uGenerous = 0;
  d.m_iRemaining = 0;
  const int64_t goal = CStadtZaehler::GetRankLimit();
  const CStadt* town = GetTown().Get();
  const int64_t given = town ? town->GetCounters().GetDonations() : 0;
  // Compares in whole numbers against 90 per cent of the goal. With a goal of 100000, given 95000
  // gives 950000 ≥ 900000, so the goal counts as reached; given 50000 leads to the amount page.
  if (given * 10 >= goal * 9) {
    SetDialogState(1);
  } else {
    SetDialogState(2);
    // The gap is rounded down to whole thousands: goal 100000 and given 12345 give 87655, which
    // becomes 87000.
    d.m_iRemaining = static_cast<int32_t>((goal - given) / 1000 * 1000);
  }
  // In state 1 the gap stays 0, so the range has a maximum of 0.
  d.m_Amount.SetMaximum(d.m_iRemaining);
  d.m_Amount.SetStep(1000);
  d.m_Amount.SetValue(0);
}

void CChurchDonateNPC::OnDialogEnd() {
  m_pDonate->m_uGenerous = 0;
  m_pDonate->m_iRemaining = 0;
  SetDialogState(0);
}

void CChurchDonateNPC::DialogData(CNPCDialogData& page) {
  StartPage(page, "ID_NPC_CDONATE_HDR");
  const CChurchDonateData& d = *m_pDonate;
  switch (GetDialogState()) {
    case 1: page.SetText(Text("ID_NPC_CDONATE_FULL")); break;
    case 2: {
      page.SetText(Format("ID_NPC_CDONATE_DONATE", {TraderTitleName(GetTrader())}));
      page.SetType(CNPCDialogData::DIALOG_AMOUNT);
      d.m_Amount.WritePage(page);
      const CHaendler* partner = Partner(*this);
      const int32_t amount = d.m_Amount.GetValue();
      // Enabled only for a positive amount that the partner can pay at the moment the page is
      // built.
      page.AddAnswer(Text("ID_NPC_CDONATE_DONATE_BTN"), amount > 0 && partner && amount <= partner->GetMoney());
      break;
    }
    case 3: page.SetText(Text(d.m_uGenerous ? "ID_NPC_CDONATE_THX_01" : "ID_NPC_CDONATE_THX_00")); break;
    default: break;
  }
}

void CChurchDonateNPC::ProcessAnswer(int32_t answer, int32_t) {
  if (GetDialogState() != 2 || answer != 0) return;
  CHaendler* partner = Partner(*this);
  const int32_t amount = m_pDonate->m_Amount.GetValue();
  if (!partner || amount <= 0 || partner->GetMoney() < amount) return;
  partner->SpendInTown(GetTown(), amount, CHaendler::kDonation);
  // Compares against a quarter of the rounded gap. With 87000 remaining the threshold is 21750, so
  // 22000 counts as generous and 21000 does not.
  m_pDonate->m_uGenerous = amount > (m_pDonate->m_iRemaining + 1) / 4 ? 1 : 0;
  SetDialogState(3);
}
