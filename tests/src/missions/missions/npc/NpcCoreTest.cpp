// The NPC base and handler on real towns and traders: names, nation, the town's list, the
// conversation's start and end, removal with its signal and the town view's markers, the
// world's services for characters that exist and for handles that name none, the wandering
// characters and the characters' timer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "plexa/StringManager.h"
#include "support/TestNpc.h"
#include "support/TraderWorld.h"

namespace {

using CTownView = CTestTownView;

// Each test gets a fresh trader world with towns `town` and `other` and one player. It also gets a
// log of every character the removal signal reports, and name texts that are added here and taken
// away again in the destructor.
class NpcCore : public ::testing::Test {
 protected:
  NpcCore() {
    // The lambda captures `this`, so the destructor cuts the connection before `removed` goes
    // away; any removal later in a test's teardown is then no longer recorded.
    m_Removed = GetNPCRemovedSignal().connect([this](CNPCHandle npc) { removed.push_back(npc); });
    // The keys give first-name index 3 and last-name index 7, which the first test reads back
    // through SetName(3, ...) and SetName(..., 7).
    const char names[] = "ID_VNAME_003=Ana\nID_NNAME_007=Cruz\n";
    // The length leaves out the array's terminating null.
    NPlexa::g_pStringMgr->Add("npccore", names, sizeof names - 1);
  }
  ~NpcCore() override {
    m_Removed.disconnect();
    NPlexa::g_pStringMgr->Remove("npccore");
  }
  // Copies the town's list in its own order into a vector, so a whole list can be compared with
  // one EXPECT_EQ.
  static std::vector<CNPCHandle> Listed(CStadtHandle town) {
    const auto& list = town.Get()->GetNpcs();
    return {list.begin(), list.end()};
  }

  CTraderWorld world;
  CTestNpcs npcs;
  CNPCServices& services = GetNPCServices();
  // Members are built in declaration order, so `world` exists before the towns and the player are
  // added to it.
  const CStadtHandle town = world.AddTown(1).GetHandle();
  const CStadtHandle other = world.AddTown(2).GetHandle();
  const CHaendlerHandle player = world.AddPlayer().GetHandle();
  std::vector<CNPCHandle> removed;

 private:
  sigc::connection m_Removed;
};

TEST_F(NpcCore, ACharacterIsNamedGivenANationAndListedByItsTownOnce) {
  CTestNpc* npc = CTestNpcs::Make(CNPC::TYPE_TAVERN, town);
  ASSERT_NE(npc, nullptr);
  const CNPCHandle h = npc->GetHandle();
  EXPECT_TRUE(npc->IsAlive());
  EXPECT_EQ(npc->GetActivity(), CNPC::PLACE_TAVERN);
  EXPECT_EQ(npc->GetNation(), 1);
  // An ordinary character's first name stays below 130; the governor's daughter below is held to
  // the narrower band 100 to 129.
  EXPECT_LT(npc->GetFirstName(), 130);
  EXPECT_EQ(Listed(town), std::vector<CNPCHandle>{h});

  std::u16string name;
  // With kNoName as the last name, GetName yields the first name alone.
  npc->SetName(3, CNPC::kNoName);
  npc->GetName(name);
  EXPECT_EQ(name, u"Ana");
  npc->SetName(3, 7);
  npc->GetName(name);
  EXPECT_EQ(name, u"Ana Cruz");

  // Nation 4 is refused and leaves the nation unchanged, while nation 3 is accepted; the test
  // takes no further reading of either value.
  EXPECT_FALSE(npc->SetNation(4));
  EXPECT_EQ(npc->GetNation(), 1);
  EXPECT_TRUE(npc->SetNation(3));
  // The flags are bits: setting two and clearing one leaves exactly the other in GetFlags.
  npc->SetFlag(CNPC::NPC_FLAG_GOV_STD_FEEDBACK_FAILED | CNPC::NPC_FLAG_GOV_IMPORTANT);
  npc->ClearFlag(CNPC::NPC_FLAG_GOV_STD_FEEDBACK_FAILED);
  EXPECT_EQ(npc->GetFlags(), CNPC::NPC_FLAG_GOV_IMPORTANT);
  EXPECT_TRUE(npc->HasFlags(CNPC::NPC_FLAG_GOV_IMPORTANT));

  // No town: it stays where it is. Its own town: it is listed there once. Another: it moves.
  EXPECT_TRUE(npc->SetTown(CStadtHandle()));
  EXPECT_TRUE(npc->SetTown(town));
  EXPECT_EQ(Listed(town), std::vector<CNPCHandle>{h});
  EXPECT_TRUE(npc->SetTown(other));
  EXPECT_TRUE(Listed(town).empty());
  EXPECT_EQ(Listed(other), std::vector<CNPCHandle>{h});
  EXPECT_EQ(npc->GetTown(), other);
  // A town list that lost it by other means: the move is refused and it stays.
  other.Get()->GetNpcs().Remove(h);
  // SetTown returns false when the current town's list no longer holds the character, and GetTown
  // keeps the old town.
  EXPECT_FALSE(npc->SetTown(town));
  EXPECT_EQ(npc->GetTown(), other);

  // The governor's daughter takes a special first name.
  const CNPCHandle governor = services.Create(CNPC::TYPE_GOVERNOR, town);
  const CNPCHandle daughter = services.CreateGovernorFamily(governor);
  ASSERT_TRUE(services.Exists(daughter));
  EXPECT_GE(CTestNpcs::Get(daughter)->GetFirstName(), 100);
  EXPECT_LT(CTestNpcs::Get(daughter)->GetFirstName(), 130);
  // A null governor handle yields a null handle, not an exception.
  EXPECT_EQ(services.CreateGovernorFamily(CNPCHandle()), CNPCHandle());
}

TEST_F(NpcCore, AKindThatIsMissingOrRefusesMakesNoCharacter) {
  // No kind is registered under 16 here, so Create answers with the null handle.
  EXPECT_EQ(services.Create(16, town), CNPCHandle());
  // A kind registers once.
  EXPECT_TRUE(RegisterNPCKind(99, CTestNpc::Create<1>, CTestNpc::Read<1>));
  // A second registration under the same number throws instead of replacing the first.
  EXPECT_THROW(RegisterNPCKind(99, CTestNpc::Create<1>, CTestNpc::Read<1>), CException);
  EXPECT_TRUE(GetNPCHandler()->IsRegistered(99));
  // Without a town nothing is made, and the count of test characters stays at 0, so no half-built
  // character is left behind.
  EXPECT_EQ(services.Create(CNPC::TYPE_TAVERN, CStadtHandle()), CNPCHandle());
  EXPECT_EQ(CTestNpcs::Count(), 0u);
  // A kind whose create function expects another type fails through the handler's own text.
  GetNPCHandler()->ReplaceType(CNPC::TYPE_TAVERN, CTestNpc::Create<CNPC::TYPE_CAPTAIN>, CTestNpc::Read<CNPC::TYPE_CAPTAIN>);
  try {
    GetNPCHandler()->CreateElement(SNPCCreateRecord(CNPC::TYPE_TAVERN, town.GetValue()));
    ADD_FAILURE() << "created";
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "THandler::CreateElement - Create function returned null pointer");
  }
  EXPECT_EQ(services.Create(CNPC::TYPE_TAVERN, town), CNPCHandle());
  EXPECT_TRUE(Listed(town).empty());
  // A captain for hire carries his captain.
  const CCaptainHandle captain = CCaptainHandle::Make(4, 2);
  const CNPCHandle hired = services.CreateCaptain(town, captain);
  EXPECT_EQ(services.GetCaptain(hired), captain);
  EXPECT_EQ(services.GetType(hired), CNPC::TYPE_CAPTAIN);
  // The hired captain reports the captain's type but the tavern as its place.
  EXPECT_EQ(services.GetKind(hired), CNPC::PLACE_TAVERN);
}

TEST_F(NpcCore, AConversationNeedsAPresentTraderAndAFinishedCharacterLeavesAtItsEnd) {
  CTestNpc* npc = CTestNpcs::Make(CNPC::TYPE_CAPTAIN, town);
  ASSERT_NE(npc, nullptr);
  const CNPCHandle h = npc->GetHandle();
  try {
    // This handle names no trader in the world, so StartDialog throws before any conversation
    // starts.
    npc->StartDialog(CHaendlerHandle::Make(40, 3));
    ADD_FAILURE() << "started";
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "CNPC::StartDialog - bad trader handle");
  }
  // Without a conversation the end does nothing at all.
  npc->finished = true;
  npc->EndDialog(player);
  EXPECT_EQ(npc->ended, 0);
  ASSERT_TRUE(services.Exists(h));

  npc->StartDialog(player);
  // StartDialog calls the character's preparation once and sets both its trader and its client to
  // the player.
  EXPECT_EQ(npc->prepared, 1);
  EXPECT_EQ(services.GetTrader(h), player);
  EXPECT_EQ(services.GetClient(h), player);
  // A character somebody talks to is not removed, and nothing of it changes.
  try {
    services.Destroy(h);
    ADD_FAILURE() << "destroyed";
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "CNPC::Destroy - NPC is talking to someone!");
  }
  EXPECT_TRUE(services.Exists(h));
  EXPECT_EQ(Listed(town), std::vector<CNPCHandle>{h});
  EXPECT_TRUE(removed.empty());

  // Ending the finished character's conversation removes it from the services and from its town's
  // list, and the signal reports it exactly once.
  npc->EndDialog(player);
  EXPECT_FALSE(services.Exists(h));
  EXPECT_TRUE(Listed(town).empty());
  EXPECT_EQ(removed, std::vector<CNPCHandle>{h});

  // A character that is not finished counts the end, clears its trader and stays in the world.
  CTestNpc* staying = CTestNpcs::Make(CNPC::TYPE_TAVERN, town);
  staying->StartDialog(player);
  staying->EndDialog(CHaendlerHandle());  // the argument is not looked at
  EXPECT_EQ(staying->ended, 1);
  EXPECT_EQ(staying->GetTrader(), CHaendlerHandle());
  EXPECT_TRUE(services.Exists(staying->GetHandle()));
}

TEST_F(NpcCore, ARemovedCharacterRecomputesTheMarkerOfItsPlaceWhereTheViewShowsItsTown) {
  CTownView view;
  view.shown = town;
  town.Get()->SetStateFlags(NTownFlags::kGovernorSeat);
  // Makes a character of the given type in `where` and sets whether it counts as important for the
  // markers.
  auto make = [&](int32_t type, bool important, CStadtHandle where) {
    CTestNpc* npc = CTestNpcs::Make(type, where);
    npc->important = important;
    return npc->GetHandle();
  };
  const CNPCHandle tavern = make(CNPC::TYPE_TAVERN, true, town);
  const CNPCHandle pirate = make(CNPC::TYPE_PIRATE, true, town);
  const CNPCHandle market = make(CNPC::TYPE_MARKET, true, town);
  const CNPCHandle festival = make(CNPC::TYPE_CELEB, false, town);
  const CNPCHandle church = make(CNPC::TYPE_CHURCH_PRAY, true, town);
  const CNPCHandle governor = make(CNPC::TYPE_GOVERNOR, true, town);
  const CNPCHandle away = make(CNPC::TYPE_TAVERN, true, other);
  // Creating the important characters in the governor's seat has already set these three town
  // markers.
  EXPECT_TRUE(town.Get()->HasMarkedNPC3());
  EXPECT_TRUE(town.Get()->HasMarkedViceroy());  // the market's marker
  EXPECT_TRUE(town.Get()->IsGovernorMarked());

  using M = std::vector<std::pair<int32_t, bool>>;
  // Each case gives the (place, on) pairs the view receives when that one character is removed.
  // The cases run in order, so each result depends on who is still there: the tavern's removal
  // keeps place 3 on, and the pirate's removal then turns it off.
  const struct {
    CNPCHandle npc;
    M markers;
  } cases[] = {
      {tavern, {{3, true}}},  // the pirate is still there
      {pirate, {{3, false}}},
      {church, {}},
      {market, {{2, false}}},
      {festival, {{2, false}}},
      {governor, {{1, false}}},
      {away, {}},  // another town
  };
  for (const auto& c : cases) {
    // Clearing before each removal leaves only that removal's recomputed markers in the view; the
    // handle's index names the failing case.
    view.markers.clear();
    services.Destroy(c.npc);
    EXPECT_EQ(view.markers, c.markers) << c.npc.GetIndex();
  }
  // Removing the market and the festival also cleared the town's viceroy marker.
  EXPECT_FALSE(town.Get()->HasMarkedViceroy());
  EXPECT_EQ(removed.size(), 7u);
}

TEST_F(NpcCore, AHandleThatNamesNoCharacterChangesNothingAndAnswersNothing) {
  // `engaged` and `marriageable` are set so that the live character answers true, in contrast to
  // the dead handles below.
  CTestNpc* npc = CTestNpcs::Make(CNPC::TYPE_PIRATE, town);
  npc->engaged = true;
  npc->marriageable = true;
  const CNPCHandle live = npc->GetHandle();
  const CNPCHandle gone = CTestNpcs::Make(CNPC::TYPE_PIRATE, town)->GetHandle();
  services.Destroy(gone);
  // Only the loop's calls should reach the log, so the one real removal is dropped from it.
  removed.clear();
  EXPECT_TRUE(services.IsEngaged(live));
  EXPECT_TRUE(services.AcceptsMarriage(live));
  // The handles are the null handle, a removed character, the live index with the next serial, and
  // an index with no character. Each gets the zero, null or false answer, and SetTown and Destroy
  // change nothing.
  for (const CNPCHandle h : {CNPCHandle(), gone, CNPCHandle::Make(live.GetIndex(), live.GetSerial() + 1),
                             CNPCHandle::Make(900, 0)}) {
    SCOPED_TRACE(h.GetValue());
    EXPECT_FALSE(services.Exists(h));
    EXPECT_EQ(services.GetType(h), 0);
    EXPECT_EQ(services.GetTown(h), CStadtHandle());
    EXPECT_EQ(services.GetCaptain(h), CCaptainHandle());
    EXPECT_EQ(services.GetTrader(h), CHaendlerHandle());
    EXPECT_FALSE(services.IsEngaged(h));
    EXPECT_FALSE(services.AcceptsMarriage(h));
    EXPECT_FALSE(services.IsImportant(h));
    // Both are preset to 1; the test checks only that the call fails.
    uint8_t first = 1, last = 1;
    EXPECT_FALSE(services.GetNameIndexes(h, first, last));
    services.SetTown(h, other);
    services.Destroy(h);
  }
  // No dead handle fires the signal or moves the live character out of `town` or into `other`.
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(Listed(town), std::vector<CNPCHandle>{live});
  EXPECT_TRUE(Listed(other).empty());
}

TEST_F(NpcCore, TheWanderingCharactersAreMadeOnceAndFollowTheTownThatAsks) {
  // The viceroy and the wife are not made on request.
  EXPECT_EQ(services.GetWandering(CNPC::TYPE_VICEROY, town), CNPCHandle());
  EXPECT_EQ(services.GetWandering(CNPC::TYPE_WIFE, town), CNPCHandle());
  // The town's own accessor asks the world, which asks the characters.
  const CNPCHandle general = town.Get()->GetGeneral();
  ASSERT_TRUE(services.Exists(general));
  EXPECT_EQ(services.GetType(general), CNPC::TYPE_GENERAL);
  // The general is made once. When `other` asks, the same character moves to `other`'s list and
  // out of `town`'s.
  EXPECT_EQ(other.Get()->GetGeneral(), general);
  EXPECT_TRUE(Listed(town).empty());
  EXPECT_EQ(Listed(other), std::vector<CNPCHandle>{general});
  // A founded town has no building master; another one has.
  other.Get()->SetStateBits(NTownState::kFounded);
  // Once the founded bit is set, that town's request for a building master yields the null handle.
  EXPECT_EQ(other.Get()->GetBuildingMaster(), CNPCHandle());
  const CNPCHandle master = town.Get()->GetBuildingMaster();
  EXPECT_TRUE(services.Exists(master));
  for (int32_t type = CNPC::TYPE_TREASURER; type <= CNPC::TYPE_CHURCH_DONATE; ++type)
    EXPECT_TRUE(services.Exists(services.GetWandering(uint8_t(type), town))) << type;
  // Every character made so far in this test is a wandering one: the general, the master and those
  // of the type range.
  EXPECT_EQ(CTestNpcs::Count(), 6u);
  // Removed, it is made again at the next question.
  services.Destroy(general);
  const CNPCHandle again = town.Get()->GetGeneral();
  EXPECT_TRUE(services.Exists(again));
  EXPECT_NE(again, general);
}

TEST_F(NpcCore, TheTimerCallsItsCharacterWhileItExists) {
  CTestNpc* npc = CTestNpcs::Make(CNPC::TYPE_TAVERN, town);
  const CNPCHandle h = npc->GetHandle(), gone = CTestNpcs::Make(CNPC::TYPE_MARKET, town)->GetHandle();
  const uint32_t now = GetWelt().GetGameTime();
  CEventHandle first, second;
  // Both events fall due at the same time; `gone` is removed before they run.
  CEventNPC::Create(first, 0, h, now + 5);
  CEventNPC::Create(second, 0, gone, now + 5);
  services.Destroy(gone);
  // Running the due events calls only the surviving character's timer once. Afterwards neither
  // event exists, including the one whose character was gone.
  GetEventSystem().RunDue(now + 5);
  EXPECT_EQ(npc->timers, 1);
  EXPECT_EQ(GetEventSystem().GetElement(first), nullptr);
  EXPECT_EQ(GetEventSystem().GetElement(second), nullptr);
}

}  // namespace
