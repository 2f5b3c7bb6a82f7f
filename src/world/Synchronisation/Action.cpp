/*
 * Carries out the player's queued convoy orders, creates the human player's trader at game start,
 * and holds the chain of blocks that queues the orders. Execute picks a Do method by the order's
 * type. Each Do method first checks that the world services it needs exist and that its handles
 * are still live; a stale order is dropped, some of them logged as skipped. DoCreatePlayer finds
 * the start town, then builds the trader, its warehouse, ship, convoy, gold and names, and
 * announces it by a chronicle letter.
 */
#include "Synchronisation/Action.h"

#include <algorithm>
#include <new>

#include "Base/Refusals.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventExpropriation.h"
#include "Simulation/Events/EventTownOffice.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/TraderCreation.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace {
// An order whose convoy or trader is gone by the time it runs (sunk by this frame's ticks,
// say) or whose point is not at sea is dropped: the player's click simply has no effect.
void Skip(const char* what) {
  // Made once on first use; each skip writes a level-2 log line and notes the text with the
  // refusal.
  static CRefusal s_Skipped("CAction", "order skipped: its convoy, trader or point is gone");
  NKestrand::Log().Printf(2, "%s - order skipped\n", what);
  s_Skipped.Note(what);
}
}  // namespace

namespace {
// The town the game information's start town number names, else the first governor's seat of
// nation 0 that is no viceroy's. A number from the options file is taken only when it is one.
CStadtHandle FindStartTown(int32_t number) {
  // Only a number inside the town-number range that names a live town is taken; anything else
  // falls to the walk.
  if (number >= 0 && number < static_cast<int32_t>(CWelt::kTownNumbers))
    if (const CStadtHandle town = GetTownHandleByNumber(static_cast<uint8_t>(number)); town.Get()) return town;
  CStadtHandle found;
  // The walk cannot be stopped by a void step, so the check on found makes each later step return
  // at once and keeps the first match.
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    if (found.Get() || !town || town->GetNation() != 0) return;
    if (town->HasFlags(NTownFlags::kGovernorSeat) && !town->HasFlags(NTownFlags::kViceroySeat)) found = handle;
  });
  return found;
}
}  // namespace

CHaendlerHandle CAction::DoCreatePlayer() {
  CGameInfo& info = GetGameInfo();
  const CStadtHandle start = FindStartTown(info.m_iStartTown);
  if (!start.Get()) throw CException(0, "CAction::DoCreatePlayer : received invalid parameters");
  // The game information keeps the start town as the handle's raw value.
  info.m_iTown = static_cast<int32_t>(start.GetValue());
  CHaendler* created = CHaendler::Create();
  // When no trader record can be created, the unset handle is returned before any player state is
  // set.
  if (!created) return CHaendlerHandle();
  // Records may move while the ship and the convoy are made: the handle is kept.
  const CHaendlerHandle player = created->GetHandle();
  SetPlayerHandle(player);
  created->SetHomeTown(start);
  CHouse::SetLevelDelay(20);
  created->SetNation(CHaendler::kNoNation);
  // The reputation seed is drawn from the synchronisation object's random source.
  created->InitReputations(start.Get()->GetNation(), GetSynchronisation().GetRandom().Next());
  CStadt& town = *start.Get();
  // The player knows the town he sets out from, with his warehouse and his ship in it.
  town.MarkVisible();
  town.GrantLicence(0);
  town.CreateBuilding(player, NBuildings::kWarehouse, false);
  bool finished = false;
  // ForEach has no early exit, so the flag makes sure only the first unfinished warehouse is
  // completed.
  town.GetHouseList().ForEach([&](CHouse& house) {
    if (finished || house.GetType() != NBuildings::kWarehouse || house.IsBuilt()) return;
    house.Complete();
    finished = true;
  });
  // The office's enterprises are updated only after the warehouse counts as built.
  if (CKontor* office = FindKontor(player, start)) office->UpdateEnterprises();

  const NTraderCreation::SStartConditions conditions = NTraderCreation::GetStartConditions(
      info.m_uLevel, static_cast<uint8_t>(std::clamp<int32_t>(info.m_iStartKind, 0, 2)));
  const CSchiffHandle ship = CreateSchiff(start, player, conditions.shipType);
  info.m_SelectedConvoy = CConvoyCreate::NewKonvoiFromShip(ship, CCaptainHandle());
  // The record is looked up again through the handle, because the ship and convoy creation above
  // may have moved it.
  CHaendler& record = *player.Get();
  record.GetAccount().Init(conditions.gold, true);
  if (CSchiff* first = ship.Get()) first->RemoveCrew(255, 0);
  record.SetAttribute(info.m_uAttribute);
  record.ResetPlayerData();
  CNames& names = GetNames();
  record.SetNames(static_cast<uint8_t>(names.AddCustomName(0, info.m_sFirstName)),
                  static_cast<uint8_t>(names.AddCustomName(1, info.m_sSurname)));
  record.UpdateWealth(record.GetMoney());
  // A negative company value leaves the start value unset.
  if (record.GetCompanyValue() >= 0) record.GetPlayerData()->SetStartValue(record.GetCompanyValue());
  SNewPlayerRecord letter;
  letter.m_iType = NLetterType::kChronicleNewPlayer;
  letter.town = start;
  letter.trader = player;
  GetLetterHandler().CreateAndGet(letter);
  CEventExpropriation::Create();
  CEventTownOffice::Create();
  return player;
}

void CAction::Submit() const { GetSynchronisation().QueueAction(*this); }

void CAction::Execute() const {
  switch (m_iType) {
    case kMoveTo: DoConvoyMoveTo(); break;
    case kAttack: DoConvoyAttack(); break;
    case kWaypoint: DoConvoyWaypoint(); break;
    case kUseWaypointList: DoConvoyUseWaypointList(); break;
    // kUnset and any other type do nothing.
    default: break;
  }
}

void CAction::AskStopRepair(uint32_t position) const {
  if (IWorldQuestions* questions = GetWorldServices().questions)
    questions->AddQuestion(IWorldQuestions::kStopRepair, m_uFirst, m_uSecond, position);
}

void CAction::DoConvoyMoveTo() const {
  IWorldConvoys* convoys = GetWorldServices().convoys;
  const CConvoyHandle convoy(m_uFirst);
  // A missing service or a stale convoy returns silently, without Skip.
  if (!convoys || !GetWelt().Convoys().IsLive(convoy)) return;
  const int32_t state = convoys->GetState(convoy);
  if (state == IWorldConvoys::kStateInBattle) return;
  if (state == IWorldConvoys::kStateRepairing) {
    // x goes into the high 16 bits and y into the low 16 bits: x = 100, y = -1 gives 0x0064FFFF.
    AskStopRepair(static_cast<uint32_t>(static_cast<uint16_t>(m_sX)) << 16 | static_cast<uint16_t>(m_sY));
    return;
  }
  if (!convoys->CheckReadyToSail(convoy)) return;
  convoys->SwitchOffAutoTrade(convoy);
  // Read before the voyage starts, since starting it may take the convoy out of town.
  const bool inTown = convoys->LiesInTown(convoy);
  const CStadtHandle town(m_uSecond);
  // A second handle naming a live town sails there; otherwise the convoy sails to the map
  // position.
  const bool accepted = GetWelt().Towns().IsLive(town) ? convoys->StarteFahrtZu(convoy, town)
                                                        : convoys->SailTo(convoy, m_sX, m_sY);
  if (inTown || accepted) convoys->MarkVisible(convoy);
}

void CAction::DoConvoyAttack() const {
  IWorldConvoys* convoys = GetWorldServices().convoys;
  const CConvoyHandle attacker(m_uFirst), target(m_uSecond);
  if (!convoys || !GetWelt().Convoys().IsLive(attacker) || !GetWelt().Convoys().IsLive(target))
    return Skip("CAction::DoConvoyAttack : received invalid convoy handle(s)");
  convoys->SetAttackTarget(attacker, target);
}

void CAction::DoConvoyWaypoint() const {
  SWorldServices& services = GetWorldServices();
  const CHaendlerHandle trader(m_uSecond);
  const CConvoyHandle convoy(m_uFirst);
  if (!services.traders || !services.convoys || !GetWelt().Traders().IsLive(trader))
    return Skip("CAction::DoConvoyWaypoint : received invalid trader handle");
  // A stale convoy, or one the trader does not own, clears the trader's list without a Skip.
  if (!GetWelt().Convoys().IsLive(convoy) || !(services.convoys->GetOwner(convoy) == trader)) {
    services.traders->ClearWaypoints(trader);
    return;
  }
  // Switching to another convoy throws away the list laid for the previous one.
  if (!(services.traders->GetWaypointConvoy(trader) == convoy)) {
    services.traders->SetWaypointConvoy(trader, convoy);
    services.traders->ClearWaypoints(trader);
  }
  // The casts make negative positions large: x = -1 becomes 65535 >= 4864, so the end marker takes
  // the route-start path below.
  if (static_cast<uint16_t>(m_sX) < kMapWidth && static_cast<uint16_t>(m_sY) < kMapHeight) {
    // A point on land is skipped and the list laid so far is kept.
    if (!services.convoys->IsSea(m_sX, m_sY))
      return Skip("CAction::DoConvoyWaypoint : received invalid destination point");
    services.traders->AppendWaypoint(trader, m_sX, m_sY);
    return;
  }
  const int32_t state = services.convoys->GetState(convoy);
  // The end marker goes to the last selected convoy whatever its state: one in battle stays.
  if (state == IWorldConvoys::kStateInBattle) {
    services.traders->ClearWaypoints(trader);
    return;
  }
  if (state == IWorldConvoys::kStateRepairing) {
    AskStopRepair(0);
    return;
  }
  // The list is cleared whether or not the route could be started.
  if (services.convoys->CheckReadyToSail(convoy)) services.convoys->SailRoute(convoy, trader);
  services.traders->ClearWaypoints(trader);
}

void CAction::DoConvoyUseWaypointList() const {
  SWorldServices& services = GetWorldServices();
  const CHaendlerHandle trader(m_uFirst);
  const CConvoyHandle convoy(m_uSecond);
  if (!services.traders || !services.convoys || !GetWelt().Traders().IsLive(trader) ||
      !GetWelt().Convoys().IsLive(convoy))
    return Skip("CAction::DoConvoyUseWaypointList : received invalid handle(s)");
  // A convoy the trader does not own, or an empty list, is ignored without a Skip.
  if (services.traders->HasWaypoints(trader) && services.convoys->GetOwner(convoy) == trader)
    services.convoys->SailRoute(convoy, trader);
}

CActionBlock::CActionBlock() {
  for (CAction& record : m_aRecords) {
    record.m_iType = CAction::kUnset;
    record.m_uFirst = record.m_uSecond = 0xFFFFFFFFu;
    record.m_sX = record.m_sY = -1;
  }
}

void CActionBlock::Append(const CAction& action) {
  CActionBlock* block = this;
  // Walks the chain to the first block with room. Allocation uses nothrow, so a failed allocation
  // drops the action instead of throwing.
  while (block->m_uCount >= kRecords) {
    if (!block->m_pNext) {
      block->m_pNext.reset(new (std::nothrow) CActionBlock);
      if (!block->m_pNext) return;
    }
    block = block->m_pNext.get();
  }
  block->m_aRecords[block->m_uCount++] = action;
}

void CActionBlock::Clear() {
  // Only the count is reset; the moves below free the chained blocks one by one.
  m_uCount = 0;
  // One block after another, so that a long chain does not free itself recursively.
  std::unique_ptr<CActionBlock> next = std::move(m_pNext);
  while (next) next = std::move(next->m_pNext);
}
