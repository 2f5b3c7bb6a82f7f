/*
 * Runs a nation's viceroy at a town palace as a state machine over the conversation's pages.
 * ProcessAnswer passes the player's answer to Step. Entered with -1, a state decides whether its
 * page has anything to show and otherwise hands over to the next state. Given an answer, it acts
 * on it. DialogData then draws the page for the state that results, taking text and voice from
 * kTextKeys and kVoiceStems, both indexed by ETextIndex. Only m_PlayerTown and m_uServiceStart are
 * written out. ResetConversation clears the rest in PrepareDialog, OnDialogEnd and MemoryRead.
 */
#include "missions/npc/ViceroyNPC.h"

#include <memory>
#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/Account.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtCreate.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_VICEROY, CViceroyNPC::Create, ReadNPCKind<CViceroyNPC>);

// Text indexes of the pages.
enum ETextIndex : size_t {
  kWelcomeBadRep = 0,
  kWelcomeFriendly = 1,
  kWelcomeNeutral = 2,
  kWelcomeHostile = 3,
  kBadRep = 4,
  kNewRep = 5,
  kLomOffer = 6,
  kTownOfferText = 7,
  kTownSelected = 9,
  kNewLandPart = 10,
  kNewLandAll = 11,
  kConvoyRequest00 = 12,
  kConvoySelectText = 15,
  kConvoySelected = 16,
  kConvoyNone = 17,
  kEndMissionTaken = 18,
  kEndMissionRunning = 19,
  kEndNothingMore = 20,
  kAnnexOffer00 = 22,
  kAnnexOffer01 = 23,
  kAnnexTaken0000 = 24,
  kAnnexTaken0100 = 26,
  kAnnexFeedback00 = 28,
  kAnnexFeedback01 = 29,
  kAnnexFeedback02 = 30,
  kHeader = 31,
  kConvoyState = 32,
  kNoAnnex00 = 33,
  kAnnexObsoleteText = 38,
};

// The convoy state that Qualifies demands before a convoy can be handed over.
constexpr int32_t kLyingInTown = 2;
// Upper bound on chained steps in one ProcessAnswer, so a cycle of states that never shows a page
// cannot loop forever.
constexpr size_t kLoopGuard = 64;

// Draws from the world's random generator, so target choices follow the world's random sequence.
uint32_t Random() { return GetWelt().GetRandom().Next(); }

std::u16string NationName(uint8_t nation) { return GetNames().GetText(CNames::kNation, nation); }

// Null for any index at or above kCount, including a target that was never chosen.
const CNation* NationOf(uint8_t n) { return n < CNation::kCount ? GetWelt().GetNation(n) : nullptr; }
}  // namespace

// Entries must stay in the order of ETextIndex, since every page looks its key up by that index.
const std::array<const char*, CViceroyNPC::kTexts> CViceroyNPC::kTextKeys = {
    "ID_NPC_VICEROY_WELCOME_BAD_REP",
    "ID_NPC_VICEROY_WELCOME_FRIENDLY",
    "ID_NPC_VICEROY_WELCOME_NEUTRAL",
    "ID_NPC_VICEROY_WELCOME_HOSTILE",
    "ID_NPC_VICEROY_BAD_REP",
    "ID_NPC_VICEROY_NEW_REP",
    "ID_NPC_VICEROY_LOM_OFFER",
    "ID_NPC_VICEROY_TOWN_OFFER",
    "ID_NPC_VICEROY_TOWN_SELECT",
    "ID_NPC_VICEROY_TOWN_SELECTED",
    "ID_NPC_VICEROY_NEW_LAND_PART",
    "ID_NPC_VICEROY_NEW_LAND_ALL",
    "ID_NPC_VICEROY_CONVOY_REQUEST_00",
    "ID_NPC_VICEROY_CONVOY_REQUEST_01",
    "ID_NPC_VICEROY_CONVOY_REQUEST_02",
    "ID_NPC_VICEROY_CONVOY_SELECT",
    "ID_NPC_VICEROY_CONVOY_SELECTED",
    "ID_NPC_VICEROY_CONVOY_NONE",
    "ID_NPC_VICEROY_DIALOG_END_MISSION_TAKEN",
    "ID_NPC_VICEROY_DIALOG_END_MISSION_RUNNING",
    "ID_NPC_VICEROY_DIALOG_END_NOTHING_MORE",
    "ID_NPC_VICEROY_DIALOG_END_NOTHING",
    "ID_NPC_VICEROY_ANNEX_OFFER_00",
    "ID_NPC_VICEROY_ANNEX_OFFER_01",
    "ID_NPC_VICEROY_ANNEX_TAKEN_00_00",
    "ID_NPC_VICEROY_ANNEX_TAKEN_00_01",
    "ID_NPC_VICEROY_ANNEX_TAKEN_01_00",
    "ID_NPC_VICEROY_ANNEX_TAKEN_01_01",
    "ID_NPC_VICEROY_ANNEX_FEEDB_00",
    "ID_NPC_VICEROY_ANNEX_FEEDB_01",
    "ID_NPC_VICEROY_ANNEX_FEEDB_02",
    "ID_NPC_VICEROY_HDR",
    "ID_NPC_VICEROY_CONVOY_STATE",
    "ID_NPC_VICEROY_NOANNEX_00",
    "ID_NPC_VICEROY_NOANNEX_01",
    "ID_NPC_VICEROY_NOANNEX_02",
    "ID_NPC_VICEROY_NOANNEX_03",
    "ID_NPC_VICEROY_ANNEX_TAKEN_ADD",
    "ID_NPC_VICEROY_ANNEX_OBSOLETE",
};

// Parallel to kTextKeys. An empty stem marks a text that has no spoken line.
const std::array<const char*, CViceroyNPC::kTexts> CViceroyNPC::kVoiceStems = {
    "",   "0b", "0c", "0d", "1a", "1b", "1c", "2a", "",   "2b", "2c", "2d", "4c",
    "4d", "4b", "4f", "4g", "4e", "6a", "6b", "6c", "",   "3a", "3d", "3b", "3c",
    "3e", "3f", "0e", "0f", "0g", "",   "4a", "5a", "5b", "5c", "5d", "3e", "3g",
};

// Example: text 1 for nation 0 gives music/voice/0b_En.mp3. A text with an empty stem, or an index
// out of range, gives an empty name.
std::string CViceroyNPC::VoiceFile(size_t text, uint8_t nation) {
  static constexpr const char* kNations[CNation::kCount] = {"En", "Fr", "Ho", "Sp"};
  if (text >= kTexts || nation >= CNation::kCount || !*kVoiceStems[text]) return {};
  return std::string("music/voice/") + kVoiceStems[text] + "_" + kNations[nation] + ".mp3";
}

// Each reputation level below 3 adds rankFactor * 10000 on top of a base of 10000. Example:
// rankFactor 2 at level 1 gives 2 steps, so 2 * 10000 * 2 + 10000 = 50000. At level 3 or above the
// price is 10000.
int32_t CViceroyNPC::ReputationPrice(int32_t rankFactor, uint8_t repLevel) {
  const int32_t steps = repLevel < 3 ? 3 - repLevel : 0;
  return rankFactor * 10000 * steps + 10000;
}

// Refuses towns without a valid nation and towns that already hold a viceroy, so each town has at
// most one. The portrait follows the town's nation.
CNPC* CViceroyNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_VICEROY) return nullptr;
  const CStadtHandle town(r.m_auValues[0]);
  const CStadt* place = town.Get();
  if (!place || place->GetNation() >= CNation::kCount) return nullptr;
  for (CNPCHandle npc : place->GetNpcs())
    if (const CNPC* other = GetNPCHandler()->GetElement(npc); other && other->GetType() == TYPE_VICEROY) return nullptr;
  auto viceroy = std::make_unique<CViceroyNPC>(handle);
  if (!viceroy->CreateIn(town, PLACE_PALACE, 0, static_cast<uint8_t>(kPortraitBase + place->GetNation()))) return nullptr;
  return viceroy.release();
}

// Field order must match MemoryRead: the base data, the player town, then the service start.
void CViceroyNPC::MemoryWrite(MemStream& stream) const {
  CNPC::MemoryWrite(stream);
  m_PlayerTown.MemoryWrite(stream);
  stream.WriteU32(m_uServiceStart);
}

void CViceroyNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  // A value of another handle type reads as the unset town.
  m_PlayerTown.MemoryRead(stream);
  m_uServiceStart = stream.ReadU32();
  // The conversation itself is not saved, so a loaded viceroy starts with cleared conversation
  // fields.
  ResetConversation();
}

// ---------------------------------------------------------------------------------------
// Facts

CNation* CViceroyNPC::OwnNation() const { return GetNation() < CNation::kCount ? GetWelt().GetNation(GetNation()) : nullptr; }

// Zero without a partner, which keeps the town and land offers closed.
uint16_t CViceroyNPC::AnnexCount() const {
  const CHaendler* partner = Partner(*this);
  return partner ? partner->GetAnnexCounter(GetNation()) : 0;
}

// Needs a reputation level above 2 and a rank of at least 4.
bool CViceroyNPC::Welcomes() const {
  const CHaendler* partner = Partner(*this);
  return partner && partner->GetRepLevel(GetNation()) > 2 && partner->GetRank() >= 4;
}

// Only a nation with at least two marked towns turns away a partner it does not welcome.
bool CViceroyNPC::Unwelcome() const {
  const CNation* nation = OwnNation();
  return !Welcomes() && nation && nation->CountMarkedTowns() >= 2;
}

// Without a partner or a valid nation he always shows the unwelcome portrait.
uint8_t CViceroyNPC::GetPortrait() const {
  if (!Partner(*this) || GetNation() >= CNation::kCount) return kUnwelcomePortrait;
  return Unwelcome() ? kUnwelcomePortrait : CNPC::GetPortrait();
}

// The sum is taken in 64 bits so that a late start plus kServiceShown cannot wrap. The remaining
// ticks are rounded down to whole days, so two and a half days left shows 2.
uint32_t CViceroyNPC::DaysOfServiceLeft() const {
  const uint64_t end = uint64_t{m_uServiceStart} + kServiceShown;
  const uint64_t now = Now();
  return now < end ? static_cast<uint32_t>((end - now) / CWelt::kTicksPerDay) : 0;
}

// A convoy counts only if all of these hold: it lies in this town, belongs to the player, runs no
// automatic route, is in the lying state, has the required number of ships, and can carry and
// holds at least kConvoyCannons cannons.
bool CViceroyNPC::Qualifies(CConvoyHandle handle) const {
  const CKonvoi* convoy = handle.Get();
  return convoy && convoy->GetTownHandle() == GetTown() && convoy->GetOwner() == GetTrader() &&
         !convoy->HasActiveAutoTradeRoute() && convoy->GetState() == kLyingInTown &&
         convoy->GetCannonCapacity() >= kConvoyCannons && convoy->GetArmsAmount(NGoods::KANONEN) >= kConvoyCannons &&
         convoy->GetShipCount() == kConvoyShips;
}

// ---------------------------------------------------------------------------------------
// The conversation

void CViceroyNPC::ResetConversation() {
  // Resets every field a single conversation uses. m_PlayerTown and m_uServiceStart are kept,
  // since they persist across visits.
  m_iValue = 0;
  m_uOfferMade = 0;
  m_uTarget = 4;
  m_uAnnexVariant = 0;
  m_Convoys.Clear();
  m_uSiteNumbers = 0;
  m_uChosenSite = 255;
  m_uConvoyServing = 0;
  m_uConvoyHandedOver = 0;
  m_uMarqueTargets = 0;
  m_uVariant = 255;
}

// Rebuilt from scratch each time, so a convoy that stopped qualifying drops out of the list.
void CViceroyNPC::FillConvoys() {
  m_Convoys.Clear();
  CStadt* town = GetTown().Get();
  if (!town) return;
  for (CConvoyHandle handle : town->GetConvoys())
    if (Qualifies(handle)) m_Convoys.Add(handle.GetValue());
}

void CViceroyNPC::PrepareDialog() {
  ResetConversation();
  FillConvoys();
  const CNation* nation = OwnNation();
  if (nation) {
    for (uint8_t slot = 0; slot < CNation::kCount; ++slot)
      m_uSiteNumbers |= uint32_t{nation->GetChosenTown(slot)} << (8 * (CNation::kCount - 1 - slot));
    for (CConvoyHandle handle : nation->GetMilitaryConvoys())
      if (const CKonvoi* convoy = handle.Get(); convoy && (convoy->GetConvoyFlags() & CKonvoi::kFlagRepairOrdered))
        m_uConvoyServing = 1;
  }
  SetDialogState(kWelcome);
}

void CViceroyNPC::OnDialogEnd() {
  ResetConversation();
  // Each outcome of a campaign is told at most once, shown or not.
  if (CNation* nation = OwnNation()) nation->ClearAnnexResult();
  SetDialogState(0);
}

void CViceroyNPC::SetChoice(int32_t index) {
  if (GetDialogState() != kTownOffer || index < 0 || index >= 4) return;
  // The chosen index selects a byte of the packed sites. Example: index 1 reads bits 8 to 15.
  const auto site = static_cast<uint8_t>(m_uSiteNumbers >> (8 * index));
  const CStadtHandle town = FoundTown(site, GetNation());
  if (!town.Get()) {
    // No site there, or a town stands on it by now: the offer stays as it is.
    NKestrand::Log().Printf(1, "CViceroyNPC::SetChoice - no town founded on site %u\n", unsigned{site});
    return;
  }
  m_uChosenSite = site;
  m_PlayerTown = town;
  // Setting m_PlayerTown also closes the town offer for later visits, because kTownOffer requires
  // no player town.
  SetDialogState(kTownFounded);
}

void CViceroyNPC::SelectNext() {
  if (GetDialogState() == kConvoySelect) m_Convoys.SelectNext();
}

void CViceroyNPC::SelectPrev() {
  if (GetDialogState() == kConvoySelect) m_Convoys.SelectPrev();
}

void CViceroyNPC::ProcessAnswer(int32_t answer, int32_t) {
  int32_t state = GetDialogState();
  int32_t a = answer;
  // Only the first step sees the player's answer. Later steps get -1, which means the state is
  // being entered and must decide whether its page shows. Example: on the welcome page, answer 0
  // leads to kFeedback. With no annexation timer and no result, that moves on to kReputationOffer.
  // There the price is computed and shown, unless the reputation is already at least 3.
  for (size_t guard = 0; guard < kLoopGuard; ++guard) {
    const SStep step = Step(state, a);
    if (step.show) {
      // A step that shows with a next state jumps to that page. Otherwise the state already set is
      // the one shown.
      if (step.next) SetDialogState(step.next);
      return;
    }
    state = step.next;
    SetDialogState(state);
    a = -1;
  }
  NKestrand::Log().Printf(1, "CViceroyNPC::ProcessAnswer - no page to show\n");
  // Reached only when kLoopGuard steps pass without a page to show.
  SetDialogState(kClosing);
}

CViceroyNPC::SStep CViceroyNPC::Step(int32_t state, int32_t a) {
  CHaendler* partner = Partner(*this);
  CNation* nation = OwnNation();
  const uint8_t own = GetNation();
  switch (state) {
    case kFeedback:
      if (a == 0) return Go(kReputationOffer);
      // Entered with nothing to report (no running timer and no result), the feedback page is
      // skipped.
      if (nation && !nation->GetAnnexationTimer() && nation->GetAnnexResult() == CNation::kAnnexNone)
        return Go(kReputationOffer);
      return Show();
    case kWelcome: return Go(kFeedback);
    case kReputationOffer:
      // Answer 0 buys reputation only if the trader can pay the price computed on entry. Otherwise
      // the state falls through to price the offer again.
      if (a == 0 && partner && CanTraderAfford(GetTrader(), m_iValue)) {
        partner->GetAccount().Book(-m_iValue, kBookingCategory);
        partner->SetReputation(own, kBoughtReputation);
        return ShowOn(kReputationBought);
      }
      if (a == 1) return ShowOn(kClosing);
      // A partner already at level 3 or above gets no offer.
      if (!partner || partner->GetRepLevel(own) >= 3) return Go(kLettersOfMarque);
      m_iValue = ReputationPrice(partner->GetRewardFactor(1), partner->GetRepLevel(own));
      return Show();
    case kReputationBought: return Go(kLettersOfMarque);
    case kLettersOfMarque:
      if (a == 0) {
        for (uint8_t n = 0; n < CNation::kCount; ++n)
          if (partner && (m_uMarqueTargets & (1u << n))) partner->SetLoM(own, n, 0);
        m_uMarqueTargets = 0;
        return Go(kTownOffer);
      }
      m_uMarqueTargets = 0;
      if (nation && partner && nation->CountMarkedTowns() < 2) {
        for (uint8_t n = 0; n < CNation::kCount; ++n)
          if (n != own && nation->IsAtWar(n) && !partner->HasLoMAgainst(n)) m_uMarqueTargets |= uint8_t(1u << n);
        if (m_uMarqueTargets) return Show();
      }
      return Go(kTownOffer);
    case kTownOffer:
      // A nation whose sites are all given up has nothing to offer: a map without a town to
      // choose would hold the player on a page without an answer.
      if (AnnexCount() >= 2 && !m_PlayerTown.Get() && partner && !(partner->GetFlags() & kTraderFlagNoTownOffer) &&
          m_uSiteNumbers != 0xFFFFFFFFu) {
        m_uOfferMade = 1;
        return Show();
      }
      return Go(kLandGrant);
    case kTownFounded:
    case kConvoyHandedOver:
      // Answer 0 continues to the annexation offer. Entering shows the page.
      return a == 0 ? Go(kAnnexOffer) : Show();
    case kLandGrant: {
      CStadt* town = m_PlayerTown.Get();
      if (a == 0) {
        // The plan stage advances only once the player has read the grant.
        if (town) town->AdvancePlanStage();
        return Go(kAnnexOffer);
      }
      if (town) {
        const auto stage = static_cast<uint8_t>(town->GetPlanStage() + 1);
        const auto half = static_cast<uint8_t>(AnnexCount() / 2);
        // Example: plan stage 1 and six annexations give stage 2 and half 3, so the page shows.
        // m_iValue is set to 3, which DialogData prints as 75.
        if (stage < 4 && half > stage) {
          m_iValue = half;
          m_uOfferMade = 1;
          return Show();
        }
      }
      return Go(kAnnexOffer);
    }
    case kAnnexOffer:
      if (a == 0) {
        // A target no longer at war, or never chosen, turns the acceptance into the obsolete page.
        if (!nation || m_uTarget >= CNation::kCount || !nation->IsAtWar(m_uTarget)) return Go(kAnnexObsolete);
        nation->StartAnnexationTimer(m_uTarget);
        if (!nation->GetAnnexationTimer()) throw CException(0, "CViceroyNPC::ProcessAnswer - failed to create annex timer");
        if (partner) partner->IncAcceptedMissions();
        // The deadline saved in m_iValue is both written into the order letter and shown on the
        // accepted page.
        m_iValue = static_cast<int32_t>(GetEventSystem().GetDueTime(nation->GetAnnexationTimerHandle()));
        SAnnexationOrderRecord order;
        order.m_iType = NLetterType::kAnnexationOrder;
        order.npc = GetHandle();
        order.target = m_uTarget;
        order.deadline = static_cast<uint32_t>(m_iValue);
        order.variant = m_uAnnexVariant == 1 ? 1 : 0;
        GetLetterHandler().CreateAndGet(order);
        m_uOfferMade = 1;
        // A letter of marque against the target is granted if missing. m_uVariant 1 makes the
        // accepted page name that grant.
        if (partner && !partner->HasLoM(own, m_uTarget)) {
          partner->SetLoM(own, m_uTarget, 0);
          m_uVariant = 1;
        } else {
          m_uVariant = 0;
        }
        return Go(kAnnexAccepted);
      }
      if (a == 1) return Go(kConvoyRequest);
      // A result at or above kCount means no nation to annex, and the state passes to the convoy
      // request.
      m_uTarget = nation ? nation->SelectNationForAnnexation() : CNation::kNoTarget;
      if (m_uTarget < CNation::kCount) {
        m_uOfferMade = 1;
        // The target's marked-town count decides the offer's wording: exactly one uses the first
        // text.
        m_uAnnexVariant = NationOf(m_uTarget)->CountMarkedTowns();
        return Show();
      }
      return Go(kConvoyRequest);
    case kAnnexAccepted:
    case kAnnexObsolete:
      return a == 0 ? Go(kConvoyRequest) : Show();
    case kConvoyRequest:
      // Variant 3 is the page about a convoy already serving. It has only a next answer, which
      // closes.
      if (a == 0) return Go(m_uVariant >= 3 ? kClosing : kConvoySelect);
      if (a == 1) return Go(kClosing);
      return ConvoyRequest();
    case kNoConvoy: return a == 0 ? Go(kClosing) : Show();
    case kConvoySelect:
      if (a == 0) return HandOver();
      if (a == 1) return Go(kClosing);
      return m_Convoys.Count() ? Show() : Go(kNoConvoy);
    case kNoAnnexation: return NoAnnexation();
    case kClosing: return Show();
    default: return Show();
  }
}

CViceroyNPC::SStep CViceroyNPC::ConvoyRequest() {
  const CNation* nation = OwnNation();
  // A nation of strength 2, or a missing nation, skips the request and goes to the no-annexation
  // page.
  if (!nation || nation->GetStrength() == 2) return Go(kNoAnnexation);
  if (m_uConvoyServing) {
    // A convoy handed over in this same conversation leads to the no-annexation page instead of
    // the service state.
    if (m_uConvoyHandedOver) return Go(kNoAnnexation);
    m_uVariant = 3;
    return Show();
  }
  std::vector<uint8_t> candidates;
  nation->SelectNationForAnnexation(candidates);
  if (!candidates.empty()) {
    m_uTarget = candidates[Random() % candidates.size()];
    // The request names a random candidate. Variant 1 is used when that nation's strength is 0,
    // else variant 0.
    m_uVariant = NationOf(m_uTarget)->GetStrength() == 0 ? 1 : 0;
    return Show();
  }
  m_uVariant = 2;
  for (uint8_t n = 0; n < CNation::kCount; ++n)
    if (n != GetNation() && nation->IsAtWar(n)) return Go(kNoAnnexation);
  return Show();
}

CViceroyNPC::SStep CViceroyNPC::NoAnnexation() {
  const CNation* nation = OwnNation();
  // An open annexation target or a running timer leaves nothing to explain, so the conversation
  // closes.
  if (!nation || nation->SelectNationForAnnexation() < CNation::kCount || nation->GetAnnexationTimer())
    return Go(kClosing);
  std::vector<uint8_t> wars;
  for (uint8_t n = 0; n < CNation::kCount; ++n)
    if (n != GetNation() && nation->IsAtWar(n)) wars.push_back(n);
  if (wars.empty()) {
    m_uVariant = 0;
    m_uTarget = 255;
    return Show();
  }
  m_uTarget = wars[Random() % wars.size()];
  const CNation* target = NationOf(m_uTarget);
  // The variant picks the reason text: 1 if the enemy has fewer than two towns. For a strong
  // enemy, 2 with a player town and 3 without. Otherwise 255, which skips to closing.
  if (target->GetNumTowns() < 2)
    m_uVariant = 1;
  else if (target->GetStrength() > 0)
    m_uVariant = m_PlayerTown.Get() ? 2 : 3;
  else
    m_uVariant = 255;
  return m_uVariant != 255 ? Show() : Go(kClosing);
}

CViceroyNPC::SStep CViceroyNPC::HandOver() {
  const CConvoyHandle handle(m_Convoys.Current());
  // The convoy is checked again, since it may have changed since the list was drawn. After the
  // loan call, the repair-order flag confirms it actually took service.
  CKonvoi* convoy = Qualifies(handle) ? handle.Get() : nullptr;
  if (convoy) convoy->LendToViceroy();
  if (!convoy || !(convoy->GetConvoyFlags() & CKonvoi::kFlagRepairOrdered)) {
    // The convoy sailed, sank or changed since the list was drawn: the list is drawn again.
    NKestrand::Log().Printf(1, "CViceroyNPC::ProcessAnswer - convoy %08x no longer serves\n", unsigned{handle.GetValue()});
    FillConvoys();
    return m_Convoys.Count() ? Show() : Go(kNoConvoy);
  }
  // The service start is saved with the viceroy, and DaysOfServiceLeft counts from it.
  m_uServiceStart = Now();
  m_uConvoyServing = 1;
  m_uConvoyHandedOver = 1;
  return Go(kConvoyHandedOver);
}

// ---------------------------------------------------------------------------------------
// The pages

void CViceroyNPC::Say(CNPCDialogData& page, std::u16string& text, size_t index,
                      const std::vector<std::u16string>& args) const {
  // Text and voice come from the same index, so a spoken line always matches the printed one.
  text = Format(kTextKeys[index], args);
  page.SetVoice(VoiceFile(index, GetNation()));
}

void CViceroyNPC::DialogData(CNPCDialogData& page) {
  // Each page is rebuilt from the current state and fields alone. The default type is standard and
  // the title names the viceroy's nation.
  page.Clear();
  page.SetType(CNPCDialogData::DIALOG_STANDARD);
  page.SetTitle(Format(kTextKeys[kHeader], {NationName(GetNation())}));
  const CHaendler* partner = Partner(*this);
  const CNation* nation = OwnNation();
  const std::u16string who = TraderTitleName(GetTrader());
  const std::u16string target = NationName(m_uTarget);
  const std::u16string next = Text("ID_NPC_NEXT");
  const auto acceptOrDecline = [&] {
    page.AddAnswer(Text("ID_NPC_ACCEPT"), true);
    page.AddAnswer(Text("ID_NPC_DECLINE"), true);
  };
  std::u16string text;
  switch (GetDialogState()) {
    case kFeedback: {
      const CNation::EAnnexResult result = nation ? nation->GetAnnexResult() : CNation::kAnnexNone;
      Say(page, text,
          result == CNation::kAnnexSucceeded ? kAnnexFeedback00
          : result == CNation::kAnnexFailed  ? kAnnexFeedback02
                                             : kAnnexFeedback01,
          {who});
      page.AddAnswer(next, true);
      break;
    }
    case kWelcome:
      if (Welcomes()) {
        Say(page, text, kWelcomeFriendly, {who});
      } else if (Unwelcome()) {
        // This welcome has no voice and no answer button.
        text = Text(kTextKeys[kWelcomeBadRep]);
        break;
      } else {
        Say(page, text, partner && partner->GetRepLevel(GetNation()) != 0 ? kWelcomeNeutral : kWelcomeHostile, {who});
      }
      page.AddAnswer(next, true);
      break;
    case kReputationOffer:
      Say(page, text, kBadRep, {FormatGoldInText(m_iValue)});
      acceptOrDecline();
      break;
    case kReputationBought:
      Say(page, text, kNewRep, {});
      page.AddAnswer(next, true);
      break;
    case kLettersOfMarque:
      Say(page, text, kLomOffer, {});
      page.AddAnswer(next, true);
      break;
    case kTownOffer:
      Say(page, text, kTownOfferText, {});
      page.SetType(CNPCDialogData::DIALOG_TOWNS);
      // The packed site bytes go to the town map as the page's value.
      page.SetValue(static_cast<int32_t>(m_uSiteNumbers));
      break;
    case kTownFounded:
      Say(page, text, kTownSelected, {GetNames().GetTownName(m_PlayerTown)});
      page.AddAnswer(next, true);
      break;
    case kLandGrant:
      if (m_iValue == 4)
        Say(page, text, kNewLandAll, {GetNames().GetTownName(m_PlayerTown)});
      else
        Say(page, text, kNewLandPart, {GetNames().GetTownName(m_PlayerTown), GroupDigits(m_iValue * 25)});
      page.AddAnswer(next, true);
      break;
    case kAnnexOffer:
      Say(page, text, m_uAnnexVariant == 1 ? kAnnexOffer00 : kAnnexOffer01, {target});
      acceptOrDecline();
      break;
    case kAnnexAccepted:
      // Index base plus one when a letter of marque was granted with the order. Example:
      // m_uAnnexVariant 1 and m_uVariant 1 give index 25.
      Say(page, text, (m_uAnnexVariant == 1 ? kAnnexTaken0000 : kAnnexTaken0100) + (m_uVariant == 1 ? 1 : 0),
          {DateText(static_cast<uint32_t>(m_iValue)), target});
      page.AddAnswer(next, true);
      break;
    case kAnnexObsolete:
      Say(page, text, kAnnexObsoleteText, {target});
      page.AddAnswer(next, true);
      break;
    case kConvoyRequest:
      // Variants above 2 show the days of service left instead of a request.
      if (m_uVariant > 2) {
        Say(page, text, kConvoyState, {GroupDigits(static_cast<int32_t>(DaysOfServiceLeft()))});
        page.AddAnswer(next, true);
      } else {
        // Variant 2 is the request without an enemy to name.
        if (m_uVariant == 2)
          Say(page, text, kConvoyRequest00 + 2, {});
        else
          Say(page, text, kConvoyRequest00 + m_uVariant, {target});
        acceptOrDecline();
      }
      break;
    case kNoConvoy:
      Say(page, text, kConvoyNone, {});
      page.AddAnswer(next, true);
      break;
    case kConvoySelect:
      Say(page, text, kConvoySelectText, {});
      acceptOrDecline();
      page.SetType(CNPCDialogData::DIALOG_CONVOY);
      // The convoy list fills the page after the answers. SelectNext and SelectPrev move within it
      // only on this state.
      m_Convoys.WritePage(page);
      break;
    case kConvoyHandedOver:
      Say(page, text, kConvoySelected, {});
      page.AddAnswer(next, true);
      break;
    case kNoAnnexation:
      // Variant 0 uses index 33, variants 1 to 3 use 34 to 36. Variant 255 never reaches this
      // page.
      if (m_uVariant == 0)
        Say(page, text, kNoAnnex00, {});
      else if (m_uVariant <= 3)
        Say(page, text, kNoAnnex00 + m_uVariant, {target, NationName(GetNation())});
      break;
    case kClosing:
      Say(page, text,
          nation && nation->GetAnnexationTimer() ? (m_uOfferMade ? kEndMissionTaken : kEndMissionRunning) : kEndNothingMore,
          {});
      break;
    default: break;
  }
  page.SetText(text);
}
