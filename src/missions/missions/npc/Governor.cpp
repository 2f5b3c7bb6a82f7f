/*
 * Runs the governor of a town's palace and the conversation he leads through a fixed sequence of
 * topics. These are pirate bounties, the report on his running mission, a destroyed pirate island,
 * a captive's ransom, buying back reputation, pirate-hunt news, a daughter's wedding, a mission
 * offer, buccaneer news and letters of marque. PrepareDialog gathers the partner, the daughter,
 * the missions he owns, a pirate island and a buccaneer convoy into m_Data and tells both missions
 * the talk has started. ProcessAnswer then walks a state machine until a state has something to
 * show, and DialogData builds that state's page. Only m_Data.met and the reserved island are
 * saved; ResetDialog clears everything else between conversations.
 */
#include "missions/npc/Governor.h"

#include <memory>
#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Names.h"
#include "Simulation/Nation.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/NPCDialogData.h"
#include "missions/events/EventNPCDestroy.h"
#include "missions/events/EventNPCDlgButton.h"
#include "missions/events/EventNPCDlgEnd.h"
#include "missions/events/EventNPCDlgStart.h"
#include "missions/events/EventNPCFeedback.h"
#include "missions/events/EventText.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"
#include "missions/npc/WifeNPC.h"
#include "plexa/StringManager.h"

namespace {
const bool g_registered = RegisterNPCKind(CNPC::TYPE_GOVERNOR, &CGovernor::Create, &ReadNPCKind<CGovernor>);

// Formats a key with arguments through the global string manager; a call without arguments uses an
// empty list.
std::u16string Text(const char* key, const std::vector<std::u16string>& args = {}) {
  return NPlexa::g_pStringMgr->Format(key, args);
}

uint32_t Random() { return GetWelt().GetRandom().Next(); }

// True only while the mission handler still holds an element for the handle.
bool Names(CMissionHandle mission) { return GetMissionHandler()->GetElement(mission) != nullptr; }

// Returns the NPC as a CWifeNPC only when it exists and its type is TYPE_WIFE; otherwise it
// returns null.
CWifeNPC* Daughter(CNPCHandle npc) {
  CNPC* character = GetNPCHandler()->GetElement(npc);
  return character && character->GetType() == CNPC::TYPE_WIFE ? static_cast<CWifeNPC*>(character) : nullptr;
}

// The three-way choice of the texts that come in variants 00 to 02.
std::u16string Variant(const char* stem, uint32_t r) {
  // Appends the remainder of r divided by 3 to the stem: r = 7 gives the stem followed by _01.
  const std::string key = std::string(stem) + "_0" + char('0' + r % 3);
  return Text(key.c_str());
}

std::u16string IslandPlace(const CPiratesIsland& island) {
  const CMapPos pos = island.GetPos();
  // Names the map region containing the island's position, not the island itself.
  return GetNames().GetMapPositionText(GetMapPosDescrIdx(pos.x, pos.y).region, false);
}
}  // namespace

CGovernor::CGovernor(CNPCHandle handle) : CNPC(handle, TYPE_GOVERNOR) { ResetData(); }
CGovernor::~CGovernor() = default;

CNPC* CGovernor::Create(CNPCHandle handle, const SCreateRecord& record) {
  const auto& r = static_cast<const SNPCCreateRecord&>(record);
  if (r.m_iType != TYPE_GOVERNOR) return nullptr;
  const CStadtHandle town(r.m_auValues[0]);
  const CStadt* place = town.Get();
  // Refuses towns that do not resolve, towns whose nation is 4 or higher, and towns that already
  // have a governor, so a town never gets two.
  if (!place || place->GetNation() >= 4 || place->GetGovernor() != CNPCHandle()) return nullptr;
  auto governor = std::make_unique<CGovernor>(handle);
  if (!governor->CreateIn(town, PLACE_PALACE, 0, static_cast<uint8_t>(10 + place->GetNation()))) return nullptr;
  return governor.release();
}

void CGovernor::ResetDialog() {
  // Keeps the two values that outlive a conversation and resets all the other fields to their
  // defaults.
  const uint8_t met = m_Data.met;
  const CIslandHandle reserved = m_Data.reservedIsland;
  m_Data = SGovernorData();
  m_Data.met = met;
  m_Data.reservedIsland = reserved;
}

void CGovernor::ResetData() {
  m_Data.met = 0;
  m_Data.reservedIsland = CIslandHandle();
  ResetDialog();
}

void CGovernor::MemoryWrite(MemStream& stream) const {
  CNPC::MemoryWrite(stream);
  stream.WriteU8(m_Data.met);
  m_Data.reservedIsland.MemoryWrite(stream);
}

void CGovernor::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_Data.met = stream.ReadU8();
  m_Data.reservedIsland.MemoryRead(stream);
  // Only the two saved fields come from the stream; the rest of m_Data starts from defaults after
  // a load.
  ResetDialog();
}

bool CGovernor::SetTown(CStadtHandle town) {
  const CStadt* place = town.Get();
  // A town that already names a governor cannot receive this one, and the base move is not
  // attempted.
  if (!place || place->GetGovernor() != CNPCHandle()) return false;
  return CNPC::SetTown(town);
}

void CGovernor::Destroy() {
  // A governor in a conversation is not removed (the base refuses): his missions must not hear
  // of a removal that does not happen.
  if (const CHaendler* partner = GetTrader().Get(); partner && partner->IsPresent()) return CNPC::Destroy();
  const CNPCHandle self = GetHandle();
  std::vector<CMissionHandle> owned;
  CMissionHandler* missions = GetMissionHandler();
  // The owned missions are collected first, so the walk over the handler finishes before any
  // mission handles the removal event.
  for (CMission* m = missions->GetFirst(); m; m = missions->GetNext(m->GetHandle()))
    if (m->GetOwner() == self) owned.push_back(m->GetHandle());
  for (CMissionHandle mission : owned) {
    CEventNPCDestroy event(self);
    CallMission(mission, event);
  }
  CNPC::Destroy();
}

// ---------------------------------------------------------------------------------------
// Facts of the partner

CHaendler* CGovernor::Partner() const {
  CHaendler* trader = m_Data.trader.Get();
  // A trader who is not present counts as no partner, so each fact below falls back to 0 or false.
  return trader && trader->IsPresent() ? trader : nullptr;
}

uint8_t CGovernor::RepLevel() const {
  const CHaendler* trader = Partner();
  return trader ? trader->GetRepLevel(GetNation()) : 0;
}

uint8_t CGovernor::Rank() const {
  const CHaendler* trader = Partner();
  return trader ? trader->GetRank() : 0;
}

int32_t CGovernor::RankFactor() const {
  const CHaendler* trader = Partner();
  return trader ? trader->GetRewardFactor(0) : 0;
}

bool CGovernor::Affords(int32_t amount) const {
  const CHaendler* trader = Partner();
  return trader && trader->GetMoney() >= amount;
}

// Returns −1 if the mission is missing. After the event, the mission is looked up again because
// the call may have removed it. A mission that is gone is reported as MSTATE_ENDED; otherwise its
// new state is returned.
int32_t CGovernor::CallMission(CMissionHandle mission, CMissionEvent& event) {
  CMissionHandler* missions = GetMissionHandler();
  CMission* m = missions->GetElement(mission);
  if (!m) return -1;
  m->CallReported(event);
  int32_t state = CMission::MSTATE_ENDED;
  CMission::RunReported("a governor's mission", [&] {
    if (CMission* again = missions->GetElement(mission)) state = again->GetState();
  });
  return state;
}

// ---------------------------------------------------------------------------------------
// The conversation

void CGovernor::PrepareDialog() {
  const CHaendler* trader = GetTrader().Get();
  // Only a present trader is recorded, so Partner stays null for the whole conversation otherwise.
  m_Data.trader = trader && trader->IsPresent() ? GetTrader() : CHaendlerHandle();
  m_Data.pirateIdx = 0;
  m_Data.lomNation = 0;
  m_Data.daughter = CNPCHandle();
  if (const CStadt* town = GetTown().Get()) {
    // The first wife-type NPC standing in the town is taken as his daughter.
    for (CNPCHandle npc : town->GetNpcs()) {
      if (Daughter(npc)) {
        m_Data.daughter = npc;
        break;
      }
    }
  }
  const CNPCHandle self = GetHandle();
  CMissionHandler* missions = GetMissionHandler();
  for (CMission* m = missions->GetFirst(); m; m = missions->GetNext(m->GetHandle())) {
    if (m->GetOwner() != self) continue;
    const int32_t state = m->GetState();
    const bool open = state == CMission::MSTATE_RUNNING || state == CMission::MSTATE_FAILED ||
                      state == CMission::MSTATE_ACHIEVED;
    // Running, failed and achieved missions fill the running slot, and offering missions fill the
    // offered slot. Missions in any other state are skipped before the slot is touched.
    CMissionHandle& slot = open ? m_Data.runningMission : m_Data.offeredMission;
    if (!open && state != CMission::MSTATE_OFFERING) continue;
    // A script can leave one mission achieved while another runs: the first one is talked of.
    if (slot != CMissionHandle()) {
      NKestrand::Log().Printf(1, open ? "CGovernor::PrepareDialog - Multiple running missions found!\n"
                                      : "CGovernor::PrepareDialog - Multiple offered missions found!\n");
      continue;
    }
    slot = m->GetHandle();
  }
  GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle handle) {
    const CPiratesIsland* island = handle.Get();
    if (m_Data.pirateIsland != CIslandHandle() || !island) return;
    // Keeps the first island that resolves, is known, and is not already the subject of a hunt
    // mission.
    if ((island->GetFlags() & CPiratesIsland::kKnown) && !(island->GetFlags() & CPiratesIsland::kHuntMission))
      m_Data.pirateIsland = handle;
  });
  // A damaged save without its peace event: the letters of marque are left out.
  m_Data.peaceMissing = CEventPeace::Find() == nullptr;
  if (m_Data.peaceMissing) NKestrand::Log().Printf(1, "CGovernor::PrepareDialog - missing EVENT_PEACE\n");
  for (uint8_t n = 0; n < 4; ++n) {
    const CNation* nation = GetWelt().GetNation(n);
    if (n == GetNation() || !nation) continue;
    // Looks for a buccaneer convoy of another nation that hunts this nation and has not been
    // marked fresh. The break ends only the inner loop, so a match in a later nation replaces an
    // earlier one.
    for (CConvoyHandle h : nation->GetMilitaryConvoys()) {
      const CKonvoi* convoy = h.Get();
      if (convoy && convoy->GetType() == CONVOY_BUCCANEER && convoy->GetHuntedNation() == GetNation() &&
          !(convoy->GetConvoyFlags() & CKonvoi::kFlagBuccaneerFresh)) {
        m_Data.buccConvoy = h;
        break;
      }
    }
  }
  SetDialogState(DLG_STATE_WELCOME);
  // Either slot may be empty; the start event then reaches no mission.
  for (CMissionHandle mission : {m_Data.offeredMission, m_Data.runningMission}) {
    CEventNPCDlgStart event(self);
    CallMission(mission, event);
  }
}

void CGovernor::OnDialogEnd() {
  const CNPCHandle self = GetHandle();
  for (CMissionHandle mission : {m_Data.offeredMission, m_Data.runningMission}) {
    CEventNPCDlgEnd event(self);
    CallMission(mission, event);
  }
  // Marks the meeting both on the partner, read as a first visit anywhere, and on this governor,
  // read as a first visit here, for the next welcome text.
  if (CHaendler* trader = Partner()) trader->SetFlag(TRADER_FLAG_GOVERNOR_MET);
  m_Data.met = 1;
  RefreshNPCMarker(GetTown(), PLACE_PALACE);
  ResetDialog();
  SetDialogState(0);
}

int32_t CGovernor::AfterPirateHunt() const {
  const CStadt* town = GetTown().Get();
  const bool licence = town && town->GetTradeCounter().HoldsLicence();
  // The wedding topic follows only with a trade licence in this town, reputation level 2 or above,
  // and rank 2 or above; otherwise the talk ends.
  return licence && RepLevel() >= 2 && Rank() >= 2 ? DLG_STATE_WEDDING_OFFER : DLG_STATE_DIALOG_END;
}

bool CGovernor::ChooseBuccaneerNews() {
  const CKonvoi* convoy = m_Data.buccConvoy.Get();
  if (!convoy) return false;
  const CStadtHandle here = convoy->GetTownHandle(), order = convoy->GetOrderTown();
  const CStadtHandle next = convoy->GetTradeDestTown(), raided = convoy->GetBuccaneerTown();
  CStadtHandle destination;
  if (convoy->GetCourse()) {
    destination = convoy->GetRouteTownB();
    if (!destination.Get()) CNavData::FindTownAt(convoy->GetDestination(), destination);
  }
  // Cases are tried in order. A convoy lying in its order town reports that town with text 02. A
  // convoy sailing to its trade destination reports the order town with text 01. A convoy heading
  // back to its order town reports the raided town with text 00. Any other position gives no news.
  if (here.Get() && here == order) {
    m_Data.buccTown = order;
    m_Data.buccInfoIdx = 2;
  } else if (next.Get() && destination == next) {
    m_Data.buccTown = order;
    m_Data.buccInfoIdx = 1;
  } else if (raided.Get() && destination == order) {
    m_Data.buccTown = raided;
    m_Data.buccInfoIdx = 0;
  } else {
    return false;
  }
  return true;
}

int32_t CGovernor::SearchLoMOffer() {
  const CEventPeace* peace = CEventPeace::Find();
  if (!peace) {
    NKestrand::Log().Printf(1, "DLG_STATE_LOM_OFFER in CGovernor::ProcessAnswer : no valid EVENT_PEACE present!\n");
    m_Data.nextLoMOffer = false;
    return DLG_STATE_DIALOG_END;
  }
  const CNation* own = GetWelt().GetNation(GetNation());
  const CHaendler* trader = Partner();
  const uint32_t deadline = GetWelt().GetGameTime() + kLoMNoticeTicks;
  // Resumes from m_Data.lomNation, so a declined nation is not offered again. It skips its own
  // nation, nations not at war, letters the partner already holds, and peace dates earlier than
  // the notice deadline.
  for (uint8_t i = m_Data.lomNation; i < 4; ++i) {
    if (i == GetNation() || !own || own->GetRelation(i) != CNation::kWar) continue;
    if (trader && trader->HasLoM(GetNation(), i)) continue;
    if (peace->ChangeDate(GetNation(), i) < deadline) continue;
    m_Data.lomNation = i;
    // With a reward factor of 2 the price is (2 + 4) × 5000 = 30000.
    m_Data.amount = (RankFactor() + 4) * 5000;
    return 0;
  }
  m_Data.nextLoMOffer = false;
  return DLG_STATE_DIALOG_END;
}

void CGovernor::ProcessAnswer(int32_t answer, int32_t extra) {
  const CNPCHandle self = GetHandle();
  // Entering a state sets the answer to −1, so the next case sees no button press and only decides
  // whether to show itself or move on. Answer 0 is accept or next, and answer 1 is decline.
  auto enter = [&](int32_t state) {
    SetDialogState(state);
    answer = -1;
  };
  // Every pass either enters a state or shows one; a state entered again with an answer of -1
  // always shows or moves on, so the loop ends. The bound guards a state nobody set.
  for (int pass = 0; pass < 256; ++pass) {
    CHaendler* trader = Partner();
    switch (GetDialogState()) {
      case DLG_STATE_WELCOME:
        enter(DLG_STATE_PIRATE_BOUNTY);
        continue;
      case DLG_STATE_PIRATE_BOUNTY: {
        // Pays the shown bounty and steps past it, then searches from there for the next pirate
        // with a nonzero bounty. Each such pirate gets its own page.
        if (answer == 0) {
          if (trader) trader->GetAccount().PayBounty(m_Data.pirateIdx);
          ++m_Data.pirateIdx;
        }
        for (; m_Data.pirateIdx < kPirates; ++m_Data.pirateIdx) {
          const int32_t bounty = trader ? trader->GetAccount().GetBounty(m_Data.pirateIdx) : 0;
          if (bounty == 0) continue;
          m_Data.amount = bounty;
          SetDialogState(DLG_STATE_PIRATE_BOUNTY);
          goto show;
        }
        enter(DLG_STATE_MISSION_REPORT);
        continue;
      }
      case DLG_STATE_MISSION_REPORT:
        if (answer == 0) {
          // The feedback flags are cleared before the mission hears the button, so a standard
          // feedback text is shown only once.
          ClearFlag(NPC_FLAG_GOV_STD_FEEDBACK_ACHIEVED | NPC_FLAG_GOV_STD_FEEDBACK_FAILED);
          CEventNPCDlgButton event(self, 0, 0);
          CallMission(m_Data.runningMission, event);
          enter(DLG_STATE_PIRATE_HUNT_COMPLETED);
          continue;
        }
        // Shows the report while the mission still exists or a standard feedback flag is set;
        // otherwise the topic is skipped.
        if (Names(m_Data.runningMission) || (GetFlags() & (NPC_FLAG_GOV_STD_FEEDBACK_ACHIEVED | NPC_FLAG_GOV_STD_FEEDBACK_FAILED))) {
          CEventNPCFeedback event(self);
          CallMission(m_Data.runningMission, event);
          goto show;
        }
        enter(DLG_STATE_PIRATE_HUNT_COMPLETED);
        continue;
      case DLG_STATE_PIRATE_HUNT_COMPLETED:
        if (answer == 0) {
          if (trader) trader->ClearFlag(TRADER_FLAG_PIRATE_ISLAND_DESTROYED);
          enter(DLG_STATE_RELEASE_BUCC);
          continue;
        }
        // The topic is shown only while the partner carries the destroyed-island flag, which
        // answer 0 clears.
        if (trader && (trader->GetFlags() & TRADER_FLAG_PIRATE_ISLAND_DESTROYED)) goto show;
        enter(DLG_STATE_RELEASE_BUCC);
        continue;
      case DLG_STATE_RELEASE_BUCC: {
        if (answer == 0) {
          // The captive may have been freed while the page showed: then there is no ransom.
          CCaptain* captive = m_Data.captive.Get();
          if (captive && captive->IsCaptive()) {
            captive->Destroy();
            if (trader) trader->GetAccount().Book(m_Data.amount, CAccount::kOther);
          }
          enter(DLG_STATE_BAD_REP);
          continue;
        }
        if (answer == 1) {
          enter(DLG_STATE_BAD_REP);
          continue;
        }
        CPlayerData* data = trader ? trader->GetPlayerData() : nullptr;
        if (data) {
          for (CCaptainHandle h : data->GetCaptains()) {
            const CCaptain* captain = h.Get();
            if (!captain || captain->GetNation() != GetNation()) continue;
            m_Data.captive = h;
            // The ransom depends on the captain handle and the rank: handle value 7 with factor 2
            // gives ((1 + 4) × 2 + 10) × 1000 = 20000. Only a captain of this governor's nation is
            // offered.
            m_Data.amount = static_cast<int32_t>(((h.GetValue() % 3) + 4) * RankFactor() + 10) * 1000;
            goto show;
          }
        }
        enter(DLG_STATE_BAD_REP);
        continue;
      }
      case DLG_STATE_BAD_REP:
        // Affords is true only with a partner, so the trader used here is never null. Paying sets
        // the reputation with his nation to 60.
        if (answer == 0 && Affords(m_Data.amount)) {
          trader->GetAccount().Book(-m_Data.amount, CAccount::kOther);
          trader->SetReputation(GetNation(), 60);
          SetDialogState(DLG_STATE_NEW_REP);
          goto show;
        }
        if (answer == 1) {
          enter(DLG_STATE_PIRATE_HUNT_INFO);
          continue;
        }
        if (RepLevel() >= 2) {
          enter(DLG_STATE_PIRATE_HUNT_INFO);
          continue;
        }
        // The price rises as reputation falls. With factor 2 it is 2 × 7500 × 2 + 10000 = 40000 at
        // level 0, and 25000 at level 1.
        m_Data.amount = RankFactor() * 7500 * (2 - RepLevel()) + 10000;
        goto show;
      case DLG_STATE_NEW_REP:
        enter(DLG_STATE_PIRATE_HUNT_INFO);
        continue;
      case DLG_STATE_PIRATE_HUNT_INFO:
        if (answer == 0) {
          if (trader) trader->SetFlag(TRADER_FLAG_PIRATE_HUNT_TOLD);
          // Accepting marks the island for a hunt, so PrepareDialog passes over it in later
          // conversations.
          if (CPiratesIsland* island = m_Data.pirateIsland.Get()) island->SetHuntMission(true);
        } else if (m_Data.pirateIsland.Get()) {
          // Level 1 or lower picks the low-reputation hunt text.
          m_Data.pirateHuntLowRep = RepLevel() <= 1;
          goto show;
        }
        enter(AfterPirateHunt());
        continue;
      case DLG_STATE_WEDDING_OFFER: {
        CWifeNPC* daughter = Daughter(m_Data.daughter);
        if (answer == 0) {
          if (daughter) daughter->AgreeWedding();
          SetDialogState(DLG_STATE_WEDDING_RESULT);
          goto show;
        }
        if (answer == 1) {
          enter(DLG_STATE_MISSION_OFFER);
          continue;
        }
        const bool married = trader && GetNPCHandler()->GetElement(trader->GetWife());
        // Skipped when the partner already has a wife, there is no daughter, or she is not waiting
        // for an answer.
        if (married || !daughter || !daughter->IsAcceptancePending()) {
          enter(DLG_STATE_MISSION_OFFER);
          continue;
        }
        goto show;
      }
      case DLG_STATE_WEDDING_RESULT:
        enter(DLG_STATE_MISSION_OFFER);
        continue;
      case DLG_STATE_MISSION_OFFER:
        if (answer == 0) {
          if (!Names(m_Data.offeredMission)) {
            SetDialogState(DLG_STATE_MISSION_FEEDBACK);
            goto show;
          }
          CEventNPCDlgButton event(self, 0, extra);
          // Moves on to feedback when the mission reports running or ended. Any other state shows
          // the offer again: on re-entry the answer is −1 and the mission still exists.
          const int32_t state = CallMission(m_Data.offeredMission, event);
          if (state == CMission::MSTATE_RUNNING || state == CMission::MSTATE_ENDED) {
            SetDialogState(DLG_STATE_MISSION_FEEDBACK);
            goto show;
          }
          enter(DLG_STATE_MISSION_OFFER);
          continue;
        }
        // Declining, or a mission that has disappeared, passes to the buccaneer news.
        if (answer == 1 || !Names(m_Data.offeredMission)) {
          enter(DLG_STATE_BUCC_INFO);
          continue;
        }
        goto show;
      case DLG_STATE_MISSION_FEEDBACK:
        enter(DLG_STATE_BUCC_INFO);
        continue;
      case DLG_STATE_BUCC_INFO: {
        if (answer == 0) {
          enter(DLG_STATE_LOM_OFFER);
          continue;
        }
        CKonvoi* convoy = m_Data.buccConvoy.Get();
        const CNation* own = GetWelt().GetNation(GetNation());
        // Requires a rank above 4 and war with the convoy's nation. The convoy is marked fresh
        // even when no news is found, so later conversations skip it.
        if (convoy && Rank() > 4 && own && own->IsAtWar(convoy->GetNationByte())) {
          convoy->SetConvoyFlags(CKonvoi::kFlagBuccaneerFresh);
          if (ChooseBuccaneerNews()) goto show;
        }
        enter(DLG_STATE_LOM_OFFER);
        continue;
      }
      case DLG_STATE_LOM_OFFER:
        if (m_Data.peaceMissing) {
          enter(DLG_STATE_DIALOG_END);
          continue;
        }
        if (answer == 0) {
          if (Affords(m_Data.amount)) {
            trader->SetLoM(GetNation(), m_Data.lomNation, m_Data.amount);
            enter(DLG_STATE_LOM_BOUGHT);
            continue;
          }
          goto show;
        }
        // Declining moves to the next nation without calling enter: the state stays put and
        // SearchLoMOffer resumes one nation further on.
        if (answer == 1) {
          m_Data.nextLoMOffer = true;
          ++m_Data.lomNation;
          answer = -1;
          continue;
        }
        // Returns 0 when an offer was found and prepared; any other value is the state to go to
        // instead.
        if (const int32_t next = SearchLoMOffer(); next != 0) {
          enter(next);
          continue;
        }
        goto show;
      case DLG_STATE_LOM_BOUGHT:
        // After a purchase the search resumes at the following nation, and the page says next
        // offer instead of naming the first one.
        if (answer == 0) {
          ++m_Data.lomNation;
          m_Data.nextLoMOffer = true;
          enter(DLG_STATE_LOM_OFFER);
          continue;
        }
        goto show;
      case DLG_STATE_DIALOG_END:
      default:
        goto show;
    }
  }
show:
  // Counts the pages shown this conversation; the closing page uses the count to tell an empty
  // talk from a finished one.
  ++m_Data.answerCount;
}

void CGovernor::MissionPage(CMissionHandle mission, CNPCDialogData& page) {
  CMission* m = GetMissionHandler()->GetElement(mission);
  if (!m) return;
  // The mission writes into the same page, so callers restore the governor's title after it.
  CEventText event(GetHandle(), m_Data.trader, page);
  m->CallReported(event);
}

void CGovernor::DialogData(CNPCDialogData& page) {
  page.Clear();
  page.SetType(CNPCDialogData::DIALOG_STANDARD);
  std::u16string name;
  GetName(name);
  const std::u16string title = Text("ID_NPC_GOV_HDR", {name});
  page.SetTitle(title);
  const CHaendler* trader = Partner();
  const CNames& names = GetNames();
  const uint8_t level = RepLevel();
  const std::u16string nationName = names.GetText(CNames::kNation, GetNation());
  const std::u16string next = Text("ID_NPC_NEXT"), accept = Text("ID_NPC_ACCEPT"), decline = Text("ID_NPC_DECLINE");
  std::u16string text;
  auto acceptDecline = [&](bool acceptEnabled) {
    page.AddAnswer(accept, acceptEnabled);
    page.AddAnswer(decline, true);
  };
  switch (GetDialogState()) {
    case DLG_STATE_WELCOME: {
      const std::u16string partner = TraderTitleName(m_Data.trader);
      // Partner-less conversations have level 0 and get the hostile text. Only level 3 and above
      // reach the first-visit and friendly variants, and the partner's global flag is checked
      // before this governor's own met mark.
      if (level == 0) {
        text = Text("ID_NPC_GOV_WELCOME_HOSTILE", {partner});
      } else if (level == 1) {
        text = Text("ID_NPC_GOV_WELCOME_UNPOPULAR", {partner});
      } else if (level == 2) {
        text = Text(Random() % 2 ? "ID_NPC_GOV_WELCOME_NEUTRAL_01" : "ID_NPC_GOV_WELCOME_NEUTRAL_00", {partner});
      } else if (!trader || !(trader->GetFlags() & TRADER_FLAG_GOVERNOR_MET)) {
        text = Text("ID_NPC_GOV_WELCOME_FIRST_VISIT_GLOBAL", {partner});
      } else if (!m_Data.met) {
        text = Text("ID_NPC_GOV_WELCOME_FIRST_VISIT_LOCAL", {partner});
      } else {
        text = Text(Random() % 2 ? "ID_NPC_GOV_WELCOME_FRIENDLY_01" : "ID_NPC_GOV_WELCOME_FRIENDLY_00", {partner});
      }
      page.AddAnswer(next, true);
      break;
    }
    case DLG_STATE_PIRATE_BOUNTY:
      text = Text("ID_NPC_GOV_PIRATE_DEFEATED",
                  {names.GetText(CNames::kPirateName, m_Data.pirateIdx), FormatGoldInText(m_Data.amount)});
      page.AddAnswer(next, true);
      break;
    case DLG_STATE_MISSION_REPORT: {
      CMission* running = GetMissionHandler()->GetElement(m_Data.runningMission);
      if (running && running->GetState() == CMission::MSTATE_RUNNING) {
        text = Text("ID_NPC_GOV_MISSION_RUNNING");
      } else if (running) {
        // A mission that is no longer running writes the whole page itself; only the title is put
        // back.
        MissionPage(m_Data.runningMission, page);
        page.SetTitle(title);
        return;
      } else if (HasFlags(NPC_FLAG_GOV_STD_FEEDBACK_FAILED)) {
        text = Variant("ID_NPC_GOV_MISSION_COMPLETED_KO", Random());
      } else if (HasFlags(NPC_FLAG_GOV_STD_FEEDBACK_ACHIEVED)) {
        text = Variant("ID_NPC_GOV_MISSION_COMPLETED_OK", Random());
      } else {
        break;
      }
      page.AddAnswer(next, true);
      break;
    }
    case DLG_STATE_RELEASE_BUCC: {
      const CCaptain* captive = m_Data.captive.Get();
      text = Text("ID_NPC_GOV_RELEASE_BUCC",
                  {FormatGoldInText(m_Data.amount), captive ? CaptainName(m_Data.captive, false) : u""});
      acceptDecline(true);
      break;
    }
    case DLG_STATE_BAD_REP:
      text = level == 0 ? Text("ID_NPC_GOV_BAD_REP_HOSTILE", {nationName, FormatGoldInText(m_Data.amount)})
                        : Text("ID_NPC_GOV_BAD_REP_UNPOPULAR", {FormatGoldInText(m_Data.amount)});
      acceptDecline(Affords(m_Data.amount));
      break;
    case DLG_STATE_NEW_REP:
      text = Text("ID_NPC_GOV_NEW_REP", {nationName});
      page.AddAnswer(next, true);
      break;
    case DLG_STATE_WEDDING_OFFER: {
      std::u16string daughter;
      if (const CWifeNPC* wife = Daughter(m_Data.daughter)) wife->GetName(daughter);
      text = Text("ID_NPC_GOV_WEDDING_OFFER", {daughter});
      acceptDecline(true);
      break;
    }
    case DLG_STATE_WEDDING_RESULT: {
      const CWifeNPC* daughter = Daughter(m_Data.daughter);
      text = Text(daughter && daughter->IsPromised() ? "ID_NPC_GOV_WEDDING_OK" : "ID_NPC_GOV_WEDDING_EXPIRED");
      page.AddAnswer(next, true);
      break;
    }
    case DLG_STATE_MISSION_OFFER:
      if (!Names(m_Data.offeredMission)) {
        text = Text("ID_NPC_GOV_OFFER_OBSOLETE");
        page.AddAnswer(next, true);
        break;
      }
      text = Variant("ID_NPC_GOV_MISSION_OFFER", Random());
      MissionPage(m_Data.offeredMission, page);
      page.SetTitle(title);
      // The variant greeting is placed before whatever text the mission wrote.
      page.SetText(NNpcKind::Joined(text, page.GetText()));
      return;
    case DLG_STATE_MISSION_FEEDBACK:
      if (!Names(m_Data.offeredMission)) {
        text = Text("ID_NPC_GOV_FEEDB_OBSOLETE");
        page.AddAnswer(next, true);
        break;
      }
      MissionPage(m_Data.offeredMission, page);
      page.SetTitle(title);
      return;
    case DLG_STATE_BUCC_INFO: {
      const CKonvoi* convoy = m_Data.buccConvoy.Get();
      const uint8_t buccNation = convoy ? convoy->GetNationByte() : 255;
      const std::u16string buccNationName = names.GetText(CNames::kNation, buccNation);
      const std::u16string buccaneer = convoy ? CaptainName(convoy->GetCaptainHandle(), false) : u"";
      const std::u16string town = names.GetTownName(m_Data.buccTown);
      text = Text("ID_NPC_GOV_BUCC_INFO_INTRO", {buccNationName});
      switch (m_Data.buccInfoIdx) {
        case 0: text = NNpcKind::Joined(text, Text("ID_NPC_GOV_BUCC_INFO_00", {buccNationName, buccaneer, town})); break;
        case 1: text = NNpcKind::Joined(text, Text("ID_NPC_GOV_BUCC_INFO_01", {buccaneer, town})); break;
        case 2: text = NNpcKind::Joined(text, Text("ID_NPC_GOV_BUCC_INFO_02", {buccaneer, buccNationName, town})); break;
        // Only indices 0 to 2 are ever set by ChooseBuccaneerNews; any other value throws.
        default: throw CException(0, "CGovernor::DialogData - invalid value for m_ucBuccInfoIdx");
      }
      text = NNpcKind::Joined(text, Text("ID_NPC_GOV_BUCC_INFO_QST"));
      if (!trader || !trader->HasLoM(GetNation(), buccNation)) text = NNpcKind::Joined(text, Text("ID_NPC_GOV_BUCC_INFO_ADD"));
      page.AddAnswer(next, true);
      break;
    }
    case DLG_STATE_LOM_OFFER: {
      static constexpr const char* kInTheNameOf[4] = {
          "ID_NPC_GOV_IN_THE_NAME_OF_ENGLAND", "ID_NPC_GOV_IN_THE_NAME_OF_FRANCE", "ID_NPC_GOV_IN_THE_NAME_OF_HOLLAND",
          "ID_NPC_GOV_IN_THE_NAME_OF_SPAIN"};
      text = m_Data.nextLoMOffer ? Text("ID_NPC_GOV_NEXT_LOM_OFFER")
                                 : Text("ID_NPC_GOV_LOM_OFFER", {names.GetText(CNames::kNation, m_Data.lomNation)});
      // Masking with 3 keeps the index within the four-entry table for any nation byte.
      text = NNpcKind::Joined(text, Text(kInTheNameOf[GetNation() & 3], {FormatGoldInText(m_Data.amount)}));
      acceptDecline(Affords(m_Data.amount));
      break;
    }
    case DLG_STATE_LOM_BOUGHT: {
      static constexpr const char* kGranted[4] = {"ID_NPC_GOV_ENGLISH", "ID_NPC_GOV_FRENCH", "ID_NPC_GOV_DUTCH",
                                                  "ID_NPC_GOV_SPANISH"};
      text = Text(kGranted[m_Data.lomNation & 3], {nationName});
      page.AddAnswer(next, true);
      break;
    }
    case DLG_STATE_PIRATE_HUNT_COMPLETED:
      text = Text("ID_NPC_GOV_PIRATE_HUNT_COMPLETED");
      page.AddAnswer(next, true);
      break;
    case DLG_STATE_PIRATE_HUNT_INFO: {
      const uint32_t k = Random() % 3;
      const CPiratesIsland* island = m_Data.pirateIsland.Get();
      const std::u16string pirate = island ? names.GetText(CNames::kPirateName, island->GetNameIndex()) : u"";
      const std::u16string place = island ? IslandPlace(*island) : u"";
      // The low-reputation flag overrides the random choice; otherwise k picks one of three
      // variants, and only variant 01 also names his nation.
      if (m_Data.pirateHuntLowRep) text = Text("ID_NPC_GOV_PIRATE_HUNT_INFO_03", {pirate, place});
      else if (k == 1) text = Text("ID_NPC_GOV_PIRATE_HUNT_INFO_01", {pirate, place, nationName});
      else text = Text(k == 0 ? "ID_NPC_GOV_PIRATE_HUNT_INFO_00" : "ID_NPC_GOV_PIRATE_HUNT_INFO_02", {pirate, place});
      if (!trader || !(trader->GetFlags() & TRADER_FLAG_PIRATE_HUNT_TOLD)) text = NNpcKind::Joined(text, Text("ID_NPC_GOV_PIRATE_HUNT_INFO_ADD"));
      page.AddAnswer(next, true);
      break;
    }
    case DLG_STATE_DIALOG_END: {
      const CStadt* town = GetTown().Get();
      if (level == 0) text = Text("ID_NPC_GOV_DIALOG_END_HOSTILE");
      else if (level == 1) text = Text("ID_NPC_GOV_DIALOG_END_UNPOPULAR");
      else if (!town || !town->GetTradeCounter().HoldsLicence()) text = Text("ID_NPC_GOV_NO_LICENCE");
      else if (Rank() < 2) text = Text("ID_NPC_GOV_LOW_LEVEL");
      else if (m_Data.answerCount <= 1) text = Variant("ID_NPC_GOV_NOTHING_TO_DO", Random());
      else text = Variant("ID_NPC_GOV_NOTHING_MORE_TO_DO", Random());
      break;
    }
    default:
      break;
  }
  page.SetText(text);
}
