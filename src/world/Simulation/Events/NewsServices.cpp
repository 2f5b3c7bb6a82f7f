/*
 * Routes the simulation's news calls to the message system, the letter handler, the game-time
 * event classes and the mission link. A single file-local instance is registered for delayed
 * initialization. On start, Connect writes it into the town, trader and ship seams and the world
 * services, and on stop Disconnect takes it out again. Letter requests are built into typed
 * records, and Send hands them to the letter handler. Loan, town-state and office-building calls
 * go straight to their event classes.
 */
#include "Simulation/Events/NewsServices.h"

#include <algorithm>
#include <ostream>

#include "Simulation/Events/EventKontorBuilding.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventTownState.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/MissionLink.h"
#include "kestrand/Core.h"

namespace {
// The one instance. GetNewsServices returns it, and the start and stop callbacks registered below
// act on it.
CNewsServices g_Services;

// Initializing a namespace-scope constant with this call makes the registration happen during this
// file's static initialization. The start callback ignores its stream.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { g_Services.Connect(); },
                                                                    [] { g_Services.Disconnect(); },
                                                                    "News: MessageSystem, LetterHandler");

// Saturates instead of wrapping. For example, 40000 becomes 32767, -40000 becomes -32768, and
// values in range pass unchanged.
int16_t Clamp16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

template <class TRecord>
void Send(TRecord record) {
  GetLetterHandler().CreateAndGet(record);
}
}  // namespace

CNewsServices& GetNewsServices() { return g_Services; }

// Each seam struct is copied into a local, given this object and written back with its setter.
// Without the Set call the change would stay in the local copy.
void CNewsServices::Connect() {
  STownSeams towns = GetTownSeams();
  towns.news = this;
  SetTownSeams(towns);
  STraderSeams traders = GetTraderSeams();
  traders.news = this;
  SetTraderSeams(traders);
  SShipSeams ships = GetShipSeams();
  ships.news = this;
  SetShipSeams(ships);
  GetWorldServices().letters = this;
}

// Runs in the reverse order of Connect. A pointer is cleared only while it still points at this
// object, so another implementation hooked in later stays connected.
void CNewsServices::Disconnect() {
  if (GetWorldServices().letters == this) GetWorldServices().letters = nullptr;
  SShipSeams ships = GetShipSeams();
  if (ships.news == this) ships.news = nullptr;
  SetShipSeams(ships);
  STraderSeams traders = GetTraderSeams();
  if (traders.news == this) traders.news = nullptr;
  SetTraderSeams(traders);
  STownSeams towns = GetTownSeams();
  if (towns.news == this) towns.news = nullptr;
  SetTownSeams(towns);
}

void CNewsServices::AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) {
  GetMessageSystem().AddMessage(kind, a, b, c);
}

// ---------------------------------------------------------------------------------------
// The towns

void CNewsServices::AddChronicle(uint8_t type, CStadtHandle town, int32_t number) {
  // Only the Indians-attack chronicle carries a number. It is floored at zero before the unsigned
  // cast, so -5 is stored as 0. Every other type becomes a plain town record.
  if (type == NLetterType::kChronicleIndiansAttackTown)
    Send(SIndiansAttackRecord{{type}, town, static_cast<uint32_t>(std::max(number, 0))});
  else
    Send(STownLetterRecord{{type}, town});
}

void CNewsServices::SendRatsLetter(CStadtHandle town, const int32_t lost[4]) {
  // The caller must supply four losses. Each is clamped on its own into the record's 16-bit slots.
  Send(SRatsRecord{{NLetterType::kRats}, town, {Clamp16(lost[0]), Clamp16(lost[1]), Clamp16(lost[2]), Clamp16(lost[3])}});
}

void CNewsServices::CreateTownStateEvent(CStadtHandle town, uint32_t delay, uint8_t kind) {
  CEventTownState::CreateTownStateEvent(town, delay, kind);
}

void CNewsServices::TriggerTraderEntersTown(CHaendlerHandle trader, CStadtHandle town) {
  if (IMissionLink* missions = GetMissionLink()) missions->TriggerTraderEnterTown(trader, town);
}

int32_t CNewsServices::InitLoanOffer(LoanOffer* offers, int32_t index, CStadtHandle town, int32_t previousAmount) {
  // A null array or negative index returns 0 without calling the loan event class.
  if (!offers || index < 0) return 0;
  return CEventLoan::MakeBorrowOffer(offers[index], index, town, previousAmount);
}

int32_t CNewsServices::InitLoanRequest(LoanOffer* offers, CStadtHandle town, bool large) {
  // Only the first slot is filled. A null array returns 0.
  return offers ? CEventLoan::MakeLendRequest(offers[0], town, large) : 0;
}

void CNewsServices::GetLoans(std::vector<STraderLoan>& out) const {
  // Emptied first, so the vector holds exactly the loan events present now, and stays empty when
  // there are none.
  out.clear();
  // The iterator visits only loan-class events, which is what makes the static_cast valid. The
  // loop ends when Next returns null.
  for (CEventIterator it(CEventLoan::kClassId); const CEventBase* event = it.Next();) {
    const LoanOffer& loan = static_cast<const CEventLoan*>(event)->GetLoan();
    out.push_back({it.GetHandle(), loan.creditor, loan.debtor, loan.town, loan.amount});
  }
}

void CNewsServices::ScheduleKontorBuilding(CKontorHandle office, uint8_t goods, uint8_t value, uint32_t due) {
  CEventKontorBuilding::Create(office, goods, value, due);
}

void CNewsServices::OfferMissions(CHaendlerHandle trader, CStadtHandle town) {
  if (IMissionLink* missions = GetMissionLink()) missions->OfferMissions(town, trader);
}

// ---------------------------------------------------------------------------------------
// The traders and their offices

void CNewsServices::SendLetter(uint8_t type, CHaendlerHandle, CStadtHandle town, int32_t number) {
  // Each letter type gets the record its text needs. A lost building gets the number clamped to 16
  // bits, and hostility gets only its low byte (300 becomes 44). A full town gets the town, and
  // any other type gets only the type. The trader handle goes into none of them.
  switch (type) {
    case NLetterType::kBuildingLost: Send(SBuildingLostRecord{{type}, town, Clamp16(number)}); return;
    case NLetterType::kHostile: Send(SHostileRecord{{type}, static_cast<uint8_t>(number)}); return;
    case NLetterType::kTownFull: Send(STownLetterRecord{{type}, town}); return;
    default: Send(SCreateRecord{type}); return;
  }
}

void CNewsServices::DeleteLetter(CLetterHandle letter) { GetLetterHandler().RemoveElement(letter); }

void CNewsServices::PruneMailbox(CHaendlerHandle trader) { GetLetterHandler().PruneMailbox(trader); }

// ---------------------------------------------------------------------------------------
// The convoys

void CNewsServices::SendShipLostLetter(const SShipLostLetter& letter) {
  // The three loss counts are clamped to 16 bits, while convoy and ship type pass unchanged.
  Send(SConvoyShipLostRecord{{NLetterType::kConvoyShipLost}, letter.convoy, letter.shipType, Clamp16(letter.goodsLost),
                             Clamp16(letter.cannonsLost), Clamp16(letter.sailorsLost)});
}

void CNewsServices::PublishTreasureFleet(CStadtHandle town) {
  Send(STownLetterRecord{{NLetterType::kChronicleTreasureFleetTown}, town});
}

void CNewsServices::PublishBuccaneerDeed(const SBuccaneerDeed& deed) {
  // The two flags become bytes of 0 or 1. This is the record type that
  // CChronicleBuccaneerAttackTown::Make reads.
  Send(SBuccaneerAttackTownRecord{{NLetterType::kChronicleBuccaneerAttackTown}, deed.town, deed.convoy, deed.kind,
                                  deed.land ? uint8_t{1} : uint8_t{0}, deed.success ? uint8_t{1} : uint8_t{0},
                                  deed.number});
}

// ---------------------------------------------------------------------------------------
// The world

void CNewsServices::DailyStep() { GetLetterHandler().DailyStep(); }
