/*
 * Runs the governor's daughter in the palace through courtship and, after the wedding, as the
 * player's wife. While the player is not married to her, each welcome answered with yes counts a
 * visit; once enough visits have been made, she accepts, AgreeWedding promises her and creates the
 * wedding organiser, and a failed wedding leaves her jilted until a timer removes her. As the
 * player's wife, one answer chain passes through artifact hints, the strongest pirate band, a
 * treasure fleet in port and the best selling prices in one nation, each step skipped when it has
 * nothing to say. PrepareDialog picks the first page, ProcessAnswer advances the dialog state,
 * DialogData draws the current state, and OnDialogEnd stamps the visit time. Only m_Data is saved;
 * the conversation fields are rebuilt for each talk.
 */
#include "missions/npc/WifeNPC.h"

#include <algorithm>
#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/LinearCurve.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "plexa/StringManager.h"

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_WIFE, &CWifeNPC::Create, &ReadNPCKind<CWifeNPC>);

uint32_t Now() { return GetWelt().GetGameTime(); }

// Formats a text key with its arguments through the global string manager; the key defaults to no
// arguments.
std::u16string Text(const char* key, const std::vector<std::u16string>& args = {}) {
  return NPlexa::g_pStringMgr->Format(key, args);
}

// Returns the trader only when the handle resolves and the trader is present, so that absent
// players are treated as no partner.
const CHaendler* PresentTrader(CHaendlerHandle trader) {
  const CHaendler* t = trader.Get();
  return t && t->IsPresent() ? t : nullptr;
}

// Reads the raw value as 32.32 fixed point; a raw value of 2^31 gives 0.5.
double FactorOf(CFixed64 factor) { return static_cast<double>(factor.GetRaw()) / 4294967296.0; }
}  // namespace

// There are 44 keys, indexed by DialogData: 0–8 daughter welcomes, three per visit count, 9–11
// spend time, 12–14 offer, 15 no time, 16 accepted, 17–28 wife welcomes, 29–33 artifacts, 34–36
// pirates, 37 fleet, 38 goods, 39 prepare, 42–43 angry; entries 6–8 repeat 3–5.
const std::array<const char*, CWifeNPC::kTexts> CWifeNPC::kTextKeys = {
    "ID_NPC_WIFE_WELCOME_DAUGHTER_00", "ID_NPC_WIFE_WELCOME_DAUGHTER_01", "ID_NPC_WIFE_WELCOME_DAUGHTER_02",
    "ID_NPC_WIFE_WELCOME_DAUGHTER_03", "ID_NPC_WIFE_WELCOME_DAUGHTER_04", "ID_NPC_WIFE_WELCOME_DAUGHTER_05",
    "ID_NPC_WIFE_WELCOME_DAUGHTER_03", "ID_NPC_WIFE_WELCOME_DAUGHTER_04", "ID_NPC_WIFE_WELCOME_DAUGHTER_05",
    "ID_NPC_WIFE_SPEND_TIME_00",       "ID_NPC_WIFE_SPEND_TIME_01",       "ID_NPC_WIFE_SPEND_TIME_02",
    "ID_NPC_WIFE_OFFER_00",            "ID_NPC_WIFE_OFFER_01",            "ID_NPC_WIFE_OFFER_02",
    "ID_NPC_WIFE_NO_TIME",             "ID_NPC_WIFE_ACCEPTED",            "ID_NPC_WIFE_WELCOME_WIFE_00_00",
    "ID_NPC_WIFE_WELCOME_WIFE_00_01",  "ID_NPC_WIFE_WELCOME_WIFE_00_02",  "ID_NPC_WIFE_WELCOME_WIFE_01_00",
    "ID_NPC_WIFE_WELCOME_WIFE_01_01",  "ID_NPC_WIFE_WELCOME_WIFE_01_02",  "ID_NPC_WIFE_WELCOME_WIFE_02_00",
    "ID_NPC_WIFE_WELCOME_WIFE_02_01",  "ID_NPC_WIFE_WELCOME_WIFE_02_02",  "ID_NPC_WIFE_WELCOME_WIFE_03_00",
    "ID_NPC_WIFE_WELCOME_WIFE_03_01",  "ID_NPC_WIFE_WELCOME_WIFE_03_02",  "ID_NPC_WIFE_ARTIFACTS_1",
    "ID_NPC_WIFE_ARTIFACTS_5",         "ID_NPC_WIFE_ARTIFACTS_10",        "ID_NPC_WIFE_ARTIFACTS_15",
    "ID_NPC_WIFE_ARTIFACTS_20",        "ID_NPC_WIFE_PIRATES_00",          "ID_NPC_WIFE_PIRATES_01",
    "ID_NPC_WIFE_PIRATES_02",          "ID_NPC_WIFE_TREASURE_FLEET",      "ID_NPC_WIFE_GOODS",
    "ID_NPC_WIFE_PREPARE",             "ID_NPC_WIFE_HDR_00",              "ID_NPC_WIFE_HDR_01",
    "ID_NPC_WIFE_DAUGHTER_ANGRY_00",   "ID_NPC_WIFE_DAUGHTER_ANGRY_01"};

// Kept parallel to kTextKeys index by index; an empty string means the page has no voice.
const std::array<const char*, CWifeNPC::kTexts> CWifeNPC::kVoiceFiles = {
    "music/voice/Tochter_0a.mp3",   "music/voice/Tochter_0b.mp3",   "music/voice/Tochter_0c.mp3",
    "music/voice/Tochter_1a.mp3",   "music/voice/Tochter_1b.mp3",   "music/voice/Tochter_1c.mp3",
    "music/voice/Tochter_1a.mp3",   "music/voice/Tochter_1b.mp3",   "music/voice/Tochter_1c.mp3",
    "",                             "",                             "",
    "music/voice/Tochter_2a.mp3",   "music/voice/Tochter_2b.mp3",   "music/voice/Tochter_2c.mp3",
    "",                             "music/voice/Tochter_3a.mp3",   "music/voice/Gemahlin_0a.mp3",
    "music/voice/Gemahlin_0b.mp3",  "music/voice/Gemahlin_0c.mp3",  "music/voice/Gemahlin_1a.mp3",
    "music/voice/Gemahlin_1b.mp3",  "music/voice/Gemahlin_1c.mp3",  "music/voice/Gemahlin_2a.mp3",
    "music/voice/Gemahlin_2b.mp3",  "music/voice/Gemahlin_2c.mp3",  "music/voice/Gemahlin_3a.mp3",
    "music/voice/Gemahlin_3b.mp3",  "music/voice/Gemahlin_3c.mp3",  "music/voice/Gemahlin_4a.mp3",
    "music/voice/Gemahlin_5a.mp3",  "music/voice/Gemahlin_6a.mp3",  "music/voice/Gemahlin_7a.mp3",
    "music/voice/Gemahlin_8a.mp3",  "music/voice/Gemahlin_9a.mp3",  "music/voice/Gemahlin_10a.mp3",
    "music/voice/Gemahlin_11a.mp3", "music/voice/Gemahlin_12a.mp3", "music/voice/Gemahlin_13a.mp3",
    "music/voice/Tochter_4a.mp3",   "",                             "",
    "",                             ""};

CWifeNPC::CWifeNPC(CNPCHandle handle) : CNPC(handle, TYPE_WIFE) {}
CWifeNPC::~CWifeNPC() = default;

CNPC* CWifeNPC::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_WIFE) return nullptr;
  // The create record's first value is the governor's handle, from which she takes her town,
  // nation and last name.
  const CNPC* governor = GetNPCHandler()->GetElement(CNPCHandle(r.m_auValues[0]));
  if (!governor) return nullptr;
  auto wife = std::make_unique<CWifeNPC>(handle);
  const CStadtHandle town = governor->GetTown();
  const uint8_t nation = governor->GetNation();
  bool ok = wife->SetSpecialName(1) && wife->SetNation(nation) && wife->SetActivity(PLACE_PALACE) && wife->SetTown(town);
  // The first name index is 100 plus a random value modulo 30, so it falls between 100 and 129.
  ok = ok && wife->SetName(static_cast<uint8_t>(100 + GetWelt().GetRandom().Next() % 30), governor->GetLastName());
  // Her portrait is 64 + 2 × nation + the handle bit; for example, nation 1 with bit 1 gives 67.
  ok = ok && wife->SetPortrait(static_cast<uint8_t>(64 + 2 * nation + wife->HandleBit()));
  if (!ok) {
    // No town keeps the handle of a character that was never made.
    if (CStadt* listed = town.Get()) listed->GetNpcs().Remove(handle);
    return nullptr;
  }
  // She is marked alive only after every setter has succeeded.
  wife->MarkAlive();
  return wife.release();
}

// ---------------------------------------------------------------------------------------
// The save

void CWifeNPC::MemoryWrite(MemStream& stream) const {
  // The write order here must match MemoryRead field for field.
  CNPC::MemoryWrite(stream);
  stream.WriteU32(m_Data.lastVisit);
  stream.WriteU8(m_Data.visits);
  stream.WriteU8(m_Data.artifactLevel);
  stream.WriteU32(m_Data.artifactTalk);
  stream.WriteU8(m_Data.courtship);
  stream.WriteU32(m_Data.flags);
  m_Data.event.MemoryWrite(stream);
}

void CWifeNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_Data.lastVisit = stream.ReadU32();
  m_Data.visits = stream.ReadU8();
  m_Data.artifactLevel = stream.ReadU8();
  m_Data.artifactTalk = stream.ReadU32();
  m_Data.courtship = stream.ReadU8();
  m_Data.flags = stream.ReadU32();
  m_Data.event.MemoryRead(stream);
}

// ---------------------------------------------------------------------------------------
// What the others ask

bool CWifeNPC::IsWifeOf(CHaendlerHandle trader) const {
  const CHaendler* t = trader.Get();
  return t && t->GetWife() == GetHandle();
}

uint8_t CWifeNPC::GetPortrait() const {
  // The jilted portrait applies to any courtship state ranked above kPromised, before marriage is
  // checked.
  if (m_Data.courtship > kPromised) return kJiltedPortrait;
  if (PresentTrader(GetPlayerHandle()) && IsWifeOf(GetPlayerHandle()))
    return static_cast<uint8_t>(73 + 2 * GetNation() + HandleBit());
  return CNPC::GetPortrait();
}

bool CWifeNPC::IsAcceptancePending() const {
  // The subtraction is unsigned on game ticks, so the window runs from the last stamped visit for
  // kAcceptanceTicks.
  return m_Data.courtship == kAccepted && Now() - m_Data.lastVisit < kAcceptanceTicks;
}

bool CWifeNPC::IsPromised() const {
  if (m_Data.courtship != kPromised) return false;
  // A promise stops counting once the present player is married to her.
  return !PresentTrader(GetPlayerHandle()) || !IsWifeOf(GetPlayerHandle());
}

bool CWifeNPC::IsAvailable() {
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  const CHaendler* player = PresentTrader(playerHandle);
  // An absent player or a kidnapped daughter makes her unavailable.
  if (!player || (m_Data.flags & kFlagKidnapped)) return false;
  CNPCHandler* handler = GetNPCHandler();
  // If the player's wife still exists, only that wife is available, and no other daughter is.
  if (handler->GetElement(player->GetWife())) return player->GetWife() == GetHandle();
  // A promised daughter skips the entry conditions: reputation level 3 with her nation, rank 6 or
  // higher, a licence held at her town's trade counter, and more than kAcceptanceTicks since her
  // last stamped visit.
  if (!IsPromised()) {
    const CStadt* town = GetTown().Get();
    if (player->GetRepLevel(GetNation()) != 3 || player->GetRank() < 6 || !town ||
        !town->GetTradeCounter().HoldsLicence() || Now() - m_Data.lastVisit <= kAcceptanceTicks)
      return false;
  }
  // Any daughter who is within her acceptance window, herself included, blocks this daughter, as
  // does another daughter who is promised.
  for (CNPC* npc = handler->GetFirst(); npc; npc = handler->GetNext(npc->GetHandle())) {
    if (npc->GetType() != TYPE_WIFE) continue;
    const auto* daughter = static_cast<const CWifeNPC*>(npc);
    if (daughter->IsAcceptancePending() || (daughter != this && daughter->IsPromised())) return false;
  }
  return true;
}

// She is finished only after the jilt timer has fired while she was being talked to and the marker
// was set in visits.
bool CWifeNPC::IsFinished() { return m_Data.courtship == kJilted && m_Data.visits == kToBeRemoved; }

void CWifeNPC::OnNPCEvent() {
  const CEventBase* event = GetEventSystem().GetFirst();
  if (!event || event->GetType() != CEventNPC::kClass) return;
  // Only the front event of the system is examined, and only when it names her and she is jilted.
  if (static_cast<const CEventNPC*>(event)->GetNpc() != GetHandle() || m_Data.courtship != kJilted) return;
  // A daughter who has been talked to since she was made or loaded leaves at the end of her
  // next conversation; the others leave at once.
  if (m_bTalked) {
    m_Data.visits = kToBeRemoved;
    return;
  }
  Destroy();
}

void CWifeNPC::AgreeWedding() {
  // A wedding can be agreed only from the accepted state; repeated calls do nothing once she is
  // promised.
  if (m_Data.courtship != kAccepted) return;
  m_Data.courtship = kPromised;
  // The wedding organiser's Create looks up this town's governor family handle, so it expects her
  // to be that character.
  GetNPCHandler()->TryCreateElement(SNPCCreateRecord(TYPE_WEDDING, GetTown().GetValue()));
  RefreshNPCMarker(GetTown(), PLACE_MARKET);
}

void CWifeNPC::SetWeddingOutcome(bool held) {
  // A held wedding leaves her promised, while a failed one jilts her and starts the jilt timer.
  // The timer handle is not kept; OnNPCEvent recognises the event by her handle.
  if (held || m_Data.courtship != kPromised) return;
  m_Data.courtship = kJilted;
  CEventHandle timer;
  CEventNPC::Create(timer, 0, GetHandle(), Now() + kJiltedTicks);
}

void CWifeNPC::SetKidnapped(bool on) {
  // On release, the visit time is reset, so the acceptance and waiting checks count from the
  // release.
  if (!on && (m_Data.flags & kFlagKidnapped)) m_Data.lastVisit = Now();
  m_Data.flags = on ? (m_Data.flags | kFlagKidnapped) : (m_Data.flags & ~kFlagKidnapped);
}

bool CWifeNPC::Marry(CNPCHandle bride, CStadtHandle& town) {
  const CNPC* npc = GetNPCHandler()->GetElement(bride);
  if (!npc || npc->GetType() != TYPE_WIFE) return false;
  // The wife is set only when a player trader resolves, but true is returned either way, with the
  // bride's town written to the out parameter.
  if (CHaendler* player = GetPlayerHandle().Get()) player->SetWife(bride);
  town = npc->GetTown();
  return true;
}

// ---------------------------------------------------------------------------------------
// The conversation

void CWifeNPC::PrepareDialog() {
  m_Trader = PresentTrader(GetTrader()) ? GetTrader() : CHaendlerHandle();
  m_bTalked = true;
  // Whole days since the last stamped visit; the wife's welcome text uses this to pick its
  // variant.
  m_uDaysAway = (Now() - m_Data.lastVisit) / CWelt::kTicksPerDay;
  if (IsWifeOf(m_Trader)) {
    m_bWifeMark = true;
    SetDialogState(DLG_STATE_WIFE_WELCOME_WIFE);
    return;
  }
  // An acceptance whose window has passed drops back to no courtship, so the daughter starts over
  // from the welcome page.
  if (m_Data.courtship == kAccepted && Now() - m_Data.lastVisit > kAcceptanceTicks) m_Data.courtship = kNoCourtship;
  if (m_Data.courtship == kJilted)
    SetDialogState(DLG_STATE_WIFE_DAUGHTER_ANGRY);
  else if (m_Data.courtship == kPromised)
    SetDialogState(DLG_STATE_WIFE_PREPARE);
  else
    SetDialogState(DLG_STATE_WIFE_WELCOME_DAUGHTER);
}

void CWifeNPC::OnDialogEnd() {
  // Only a daughter who answered the welcome, or any wife conversation, stamps the visit time;
  // simply opening and closing the dialog does not.
  if (m_bLeaveMark || m_bWifeMark) m_Data.lastVisit = Now();
  // Level 4 has just been told, with its bottle marker, and is closed to kAllTold once the
  // conversation ends.
  if (m_Data.artifactLevel == 4) m_Data.artifactLevel = kAllTold;
  SetDialogState(0);
  const bool leave = m_bLeaveMark;
  m_bLeaveMark = m_bWifeMark = false;
  // The palace drops her page; she stays in the game.
  if (leave) GetNPCRemovedSignal().emit(GetHandle());
}

void CWifeNPC::ProcessAnswer(int32_t answer, int32_t) {
  // Every state moves on or shows; the bound only guards against a state nobody set.
  for (int step = 0; step < 16; ++step) {
    switch (GetDialogState()) {
      case DLG_STATE_WIFE_WELCOME_DAUGHTER:
        // Answer 0 counts a visit, or moves to the offer once enough visits have been made. Answer
        // 1 declines. Either answer sets the leave mark, so the palace drops her page when the
        // conversation ends.
        if (answer == 0) {
          if (m_Data.visits >= kVisitsBeforeOffer) {
            SetDialogState(DLG_STATE_WIFE_ACCEPTED);
            m_Data.courtship = kAccepted;
          } else {
            SetDialogState(DLG_STATE_WIFE_SPEND_TIME);
            ++m_Data.visits;
          }
          m_bLeaveMark = true;
        } else if (answer == 1) {
          SetDialogState(DLG_STATE_WIFE_NO_TIME);
          m_bLeaveMark = true;
        }
        return;
      // Any answer on the wife's welcome moves on; answer -1 tells the next state that it was
      // entered without a click.
      case DLG_STATE_WIFE_WELCOME_WIFE:
        SetDialogState(DLG_STATE_WIFE_ARTIFACTS);
        answer = -1;
        continue;
      case DLG_STATE_WIFE_ARTIFACTS: {
        if (answer == 0) {
          SetDialogState(DLG_STATE_WIFE_PIRATES);
          answer = -1;
          continue;
        }
        const CHaendler* trader = m_Trader.Get();
        const uint32_t n = trader ? trader->GetNumArtifacts() : 0;
        const uint8_t old = m_Data.artifactLevel;
        // With no artifacts, or after everything has been told (unless nothing has been told yet),
        // the artifact page is skipped, keeping the current answer.
        if (n == 0 || (old >= kAllTold && old != kNothingTold)) {
          SetDialogState(DLG_STATE_WIFE_PIRATES);
          continue;
        }
        // The level rises at most one step above the old level and is capped by the count. For
        // example, with 17 artifacts and an old level of 0, the level becomes 1; on the next visit
        // it becomes 2; at 3 it stays until 20 artifacts reach 4.
        uint8_t level = 4;
        if (n < 5 || old == kNothingTold) level = 0;
        else if (n < 10 || old == 0) level = 1;
        else if (n < 15 || old == 1) level = 2;
        else if (n < 20 || old == 2) level = 3;
        m_Data.artifactLevel = level;
        if (level != old) {
          // Reaching level 4 places a bottle marker on the sea.
          if (level == 4) CSeaMarker::Create(CSeaMarker::kBottle, 255, 0xFFFFFFFF);
          m_Data.artifactTalk = Now();
          return;
        }
        // An unchanged level is repeated only within kArtifactRepeatTicks of the last telling, or
        // at level 4; otherwise the chain moves on to the pirates.
        if (Now() - m_Data.artifactTalk < kArtifactRepeatTicks || level == 4) {
          m_Data.artifactTalk = Now();
          return;
        }
        SetDialogState(DLG_STATE_WIFE_PIRATES);
        continue;
      }
      case DLG_STATE_WIFE_PIRATES:
        // Arriving with -1 runs the search and shows the pirate page. A search returning false, or
        // the next answer (0), moves on.
        if (answer != 0 && SearchPirates()) return;
        SetDialogState(DLG_STATE_WIFE_TREASURE_FLEET);
        answer = -1;
        continue;
      case DLG_STATE_WIFE_TREASURE_FLEET: {
        if (answer != 0) {
          m_FleetTown = CStadtHandle();
          if (const CNation* spain = GetWelt().GetNation(3)) {
            // Only the first fleet that still resolves is examined, and its town is used only when
            // it is not at sea.
            for (CConvoyHandle h : spain->GetTreasureFleets()) {
              const CKonvoi* fleet = h.Get();
              if (!fleet) continue;
              if (fleet->GetState() != SHIPSTATE_ONSEA && fleet->GetTown()) m_FleetTown = fleet->GetTownHandle();
              break;
            }
          }
          // A town found means the fleet page is shown; otherwise the chain falls through to the
          // prices.
          if (m_FleetTown.Get()) return;
        }
        SetDialogState(DLG_STATE_WIFE_GOODS);
        answer = -1;
        continue;
      }
      case DLG_STATE_WIFE_GOODS:
        // The prices are computed here and again on every answer given on the goods page.
        ComputePrices();
        return;
      default:
        return;
    }
  }
}

bool CWifeNPC::SearchPirates() {
  std::vector<CPiratesIsland*> bands, atSea;
  GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle handle) {
    CPiratesIsland* island = handle.Get();
    // A band counts only when its island is active and it has more than one convoy.
    if (!island || !island->IsActive() || island->GetConvoyCount().convoys <= 1) return;
    bands.push_back(island);
    if (island->HasConvoyAtSea()) atSea.push_back(island);
  });
  m_uPirateLastName = 255;
  // No band leaves m_uPirateLastName at 255, which DialogData shows as the no-pirates text.
  if (bands.empty()) return true;
  auto strongest = [&](const std::vector<CPiratesIsland*>& list) {
    m_uPirateConvoys = m_uPirateShips = 0;
    CPiratesIsland* best = nullptr;
    for (CPiratesIsland* island : list) {
      const auto count = island->GetConvoyCount();
      // The strict comparison keeps the first island when convoy counts tie.
      if (count.convoys <= m_uPirateConvoys) continue;
      best = island;
      m_uPirateLastName = island->GetNameIndex();
      m_uPirateFirstName = island->GetFirstNameIndex();
      m_uPirateConvoys = count.convoys;
      m_uPirateShips = island->GetShipCount();
    }
    return best;
  };
  if (atSea.empty()) {
    strongest(bands);
    return true;
  }
  bool marked = false;
  GetWelt().SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle handle) {
    const CSeaMarker* marker = handle.Get();
    marked = marked || (marker && marker->GetKind() == CSeaMarker::kPiratePosition);
  });
  // If a pirate position marker is already on the sea, false is returned, so ProcessAnswer skips
  // to the fleet page instead of placing another marker.
  if (marked) return false;
  CPiratesIsland* best = strongest(atSea);
  const auto& convoys = best->GetIslandConvoys();
  if (convoys.GetCount() > 0) {
    // One convoy of the strongest band is chosen at random, and its position is stored for the
    // marker and the page.
    const uint32_t k = GetWelt().GetRandom().Next() % convoys.GetCount();
    uint32_t i = 0;
    for (CConvoyHandle h : convoys) {
      if (i++ != k) continue;
      if (const CKonvoi* convoy = h.Get()) m_PiratePos = convoy->GetPos();
      break;
    }
  }
  if (CSeaMarker* marker = CSeaMarker::CreateAt(CSeaMarker::kPiratePosition, m_PiratePos.x, m_PiratePos.y, 0xFFFFFFFF))
    if (uint8_t* data = marker->GetKindData()) data[0] = m_uPirateLastName;
  return true;
}

void CWifeNPC::ComputePrices() {
  CRandom random;
  // Clearing the low eight bits makes every talk within the same 256-tick block draw the same
  // nation.
  random.Seed(Now() & ~0xFFu);
  m_uPriceNation = static_cast<uint8_t>(random.Next() % 4);
  std::array<int64_t, kPricedGoods> total{};
  std::array<std::array<int64_t, 4>, kPricedGoods> threshold{};
  if (const CNation* nation = GetWelt().GetNation(m_uPriceNation)) {
    for (CStadtHandle h : nation->GetTowns()) {
      const CStadt* town = h.Get();
      if (!town) continue;
      for (uint8_t g = 0; g < kPricedGoods; ++g) {
        total[g] += town->GetGoods().GetAmount(g);
        for (uint8_t i = 0; i < 4; ++i) threshold[g][i] += town->GetThreshold(g, i);
      }
    }
  }
  for (uint8_t g = 0; g < kPricedGoods; ++g) {
    CLinearCurve curve(5);
    curve.Add(0, FactorOf(NMarket::kBuyFactors[0]));
    // The curve runs through (0, first buy factor) and (summed threshold i, buy factor i + 1), and
    // is evaluated at the nation's total stock times the base price.
    for (uint8_t i = 0; i < 4; ++i) curve.Add(static_cast<double>(threshold[g][i]), FactorOf(NMarket::kBuyFactors[i + 1]));
    const double price = curve.Evaluate(static_cast<double>(total[g])) * GetGoodsBasePrice(g);
    m_aPrices[g] = {g, static_cast<int32_t>(price)};
  }
  // The twentieth entry is no goods: a stale one would list a goods twice.
  m_aPrices[kPriceEntries - 1] = {};
  // Prices are ranked by price relative to base price, scaled by 65536; a zero base ranks as 0.
  // The stable sort keeps goods order among ties.
  auto ratio = [](const SPrice& p) -> int64_t {
    const uint16_t base = GetGoodsBasePrice(p.goods);
    return base ? int64_t{p.price} * 65536 / base : 0;
  };
  std::stable_sort(m_aPrices.begin(), m_aPrices.end(),
                   [&](const SPrice& a, const SPrice& b) { return ratio(a) > ratio(b); });
}

void CWifeNPC::DialogData(CNPCDialogData& page) {
  page.Clear();
  page.SetType(CNPCDialogData::DIALOG_STANDARD);
  const CNames& names = GetNames();
  page.SetTitle(names.GetText(CNames::kFirstName, GetFirstName()));
  const CHaendler* trader = m_Trader.Get();
  const std::u16string playerFirst = trader ? names.GetText(CNames::kFirstName, trader->GetFirstNameIndex()) : u"";
  const std::u16string herFirst = names.GetText(CNames::kFirstName, GetFirstName());
  const std::u16string next = Text("ID_NPC_NEXT");
  int index = -1;
  std::vector<std::u16string> args;
  bool answer = false;
  const uint32_t now = Now();
  switch (GetDialogState()) {
    case DLG_STATE_WIFE_WELCOME_DAUGHTER: {
      const uint32_t r = GetWelt().GetRandom().Next() % 3;
      answer = true;
      if (m_Data.visits >= kVisitsBeforeOffer) {
        // Once enough visits have been made, the offer texts 12–14 are used with the player's
        // first name.
        index = static_cast<int>(12 + r);
        args = {playerFirst};
        break;
      }
      // For example, visits 1 with r 2 gives index 5, which takes only the player's first name.
      index = static_cast<int>(3 * m_Data.visits + r);
      if (index == 2)
        args = {TraderTitleName(m_Trader)};
      else if (index < 2)
        args = {FormatTraderName(m_Trader), RankName(trader ? trader->GetRank() : 0, false), herFirst};
      else
        args = {playerFirst};
      break;
    }
    case DLG_STATE_WIFE_DAUGHTER_ANGRY:
      index = static_cast<int>(42 + (GetWelt().GetRandom().Next() & 1));
      args = {herFirst};
      page.SetText(Text(kTextKeys[index], args));
      return;
    case DLG_STATE_WIFE_PREPARE:
      index = 39;
      args = {playerFirst};
      break;
    case DLG_STATE_WIFE_SPEND_TIME: {
      std::u16string full;
      GetName(full);
      // (now % 256) / 86 is 0 to 2, selecting one of texts 9–11.
      page.SetText(Text(kTextKeys[9 + (now % 256) / 86], {full}));
      return;
    }
    case DLG_STATE_WIFE_NO_TIME:
      page.SetText(Text(kTextKeys[15]));
      return;
    case DLG_STATE_WIFE_ACCEPTED:
      index = 16;
      break;
    case DLG_STATE_WIFE_WELCOME_WIFE: {
      const int r = static_cast<int>(now % 3);
      // For example, 12 days away with r 1 gives 17 + 1 + 6 = 24.
      index = 17 + r + (m_uDaysAway > 20 ? 9 : m_uDaysAway > 10 ? 6 : m_uDaysAway > 5 ? 3 : 0);
      args = {playerFirst};
      answer = true;
      break;
    }
    case DLG_STATE_WIFE_ARTIFACTS: {
      answer = true;
      if (m_Data.artifactLevel >= kAllTold) break;
      index = 29 + m_Data.artifactLevel;
      const CMapPos pos = SeaMarkers_GetSelectedTreasurePos();
      const SMapRegion region = GetMapPosDescrIdx(pos.x, pos.y);
      // Levels 2 and 3 name a direction region of the selected treasure position, and level 4
      // names its region.
      if (index == 31 || index == 32) args = {names.GetMapDirectionText(region.directionRegion)};
      if (index == 33) args = {names.GetMapPositionText(region.region, false)};
      break;
    }
    case DLG_STATE_WIFE_PIRATES: {
      answer = true;
      if (m_uPirateLastName == 255) {
        index = 34;
        break;
      }
      const std::u16string captain =
          m_uPirateFirstName == 255 ? names.GetText(CNames::kPirateName, m_uPirateLastName)
                                    : names.GetText(CNames::kFirstName, m_uPirateFirstName) + u" " +
                                          names.GetText(CNames::kSurname, m_uPirateLastName);
      args = {captain, GroupDigits(m_uPirateConvoys), GroupDigits(m_uPirateShips)};
      index = 35;
      // Text 36 adds the region of the position the search stored.
      if (!m_PiratePos.IsUnset()) {
        index = 36;
        args.push_back(names.GetMapPositionText(GetMapPosDescrIdx(m_PiratePos.x, m_PiratePos.y).region, false));
      }
      break;
    }
    case DLG_STATE_WIFE_TREASURE_FLEET:
      index = 37;
      args = {names.GetTownName(m_FleetTown)};
      answer = true;
      break;
    case DLG_STATE_WIFE_GOODS: {
      index = 38;
      args = {names.GetText(CNames::kNation, m_uPriceNation)};
      for (size_t i = 0; i < 4; ++i) {
        const SPrice& p = m_aPrices[i];
        const uint16_t base = GetGoodsBasePrice(p.goods);
        args.push_back(names.GetText(CNames::kGoods, p.goods));
        // Each of the top four goods shows its name, its price as a percentage of its base (150
        // against a base of 100 shows 150) and the price in gold.
        args.push_back(GroupDigits(base ? static_cast<int32_t>(int64_t{p.price} * 100 / base) : 0));
        args.push_back(FormatGoldInText(p.price));
      }
      break;
    }
    default:
      return;
  }
  // States that set no index, such as artifacts that are fully told, show no text but can still
  // offer the next answer.
  if (index >= 0) {
    page.SetVoice(kVoiceFiles[index]);
    page.SetText(Text(kTextKeys[index], args));
  }
  if (answer) page.AddAnswer(next, true);
}
