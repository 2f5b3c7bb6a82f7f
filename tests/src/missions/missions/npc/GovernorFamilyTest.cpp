// The governor, his daughter (later the player's wife) and the wedding organiser on real towns
// and traders: the governor's topics and prices, the courtship and the wife's news, the feast
// and its date, the script functions that reach them, and their part of the save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Account.h"
#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/EventWedding.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Random.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/Governor.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "missions/npc/WeddingNPC.h"
#include "missions/npc/WifeNPC.h"
#include "plexa/StringManager.h"
#include "support/ConvoyWorld.h"
#include "support/DamagedSection.h"

namespace {

// The real characters: the services connected, the kinds as they registered themselves.
class CRealNpcs {
 public:
  // Connecting the NPC services here lets the fixture's member initialisers create governors and
  // families. Teardown runs in the reverse order: characters are cleared while the services are
  // still connected, and only then is the handler destroyed.
  CRealNpcs() { GetNPCServices().Connect(); }
  ~CRealNpcs() {
    GetNPCHandler()->Clear();
    GetNPCServices().Disconnect();
    DestroyNPCHandler();
  }
  // Copying is deleted so the connect and disconnect pair runs exactly once.
  CRealNpcs(const CRealNpcs&) = delete;
  CRealNpcs& operator=(const CRealNpcs&) = delete;
};

// Whether the page shows the key's text: its longest stretch without arguments when the game's
// texts are loaded, else the key's name the string manager shows for a missing key. A key
// ending in "_0" stands for its variants 00 to 09.
bool Shows(const CNPCDialogData& page, std::string key) {
  // Example: if the loaded text is "Hi %s, you have <n> ships", the scan keeps the runs "Hi ", ",
  // you have " and " ships", and the page counts as showing the key when it contains ", you have
  // ", the longest run. Placeholders and tags are skipped because the page shows them filled in.
  const std::u16string text = page.GetText();
  // Callers may end a key with ']' to mark it as exact. The bracket is dropped here, and the
  // missing-key search below appends "]" again anyway.
  if (!key.empty() && key.back() == ']') key.pop_back();
  std::vector<std::string> keys{key};
  // "ID_NPC_GOV_NOTHING_TO_DO_0" becomes the ten keys ..._00 to ..._09, and the key counts as
  // shown if any one of them is. Keys ending "_10", "_20" or "_03" end in two digits and are not
  // expanded.
  if (key.size() > 2 && key.compare(key.size() - 2, 2, "_0") == 0) {
    keys.clear();
    for (char v = '0'; v <= '9'; ++v) keys.push_back(key + v);
  }
  for (const std::string& k : keys) {
    const std::u16string known = NPlexa::g_pStringMgr->GetText(k.c_str());
    // A result that starts with '[' and has more than one character is taken as the string
    // manager's form for a missing key. In that case the page is searched for the key name itself.
    if (known.size() > 1 && known.front() == u'[') {
      const std::u16string name(k.begin(), k.end());
      // Appending "]" keeps "..._1" from matching inside "..._10]" or "..._11]".
      if (text.find(name + u"]") != std::u16string::npos) return true;
      continue;
    }
    // Splits the known text at each '%' or '<' and keeps the longest run found between those cuts.
    std::u16string longest, run;
    for (size_t i = 0; i <= known.size(); ++i) {
      // The position one past the end also counts as a cut, so the last run is compared too.
      const bool cut = i == known.size() || known[i] == u'%' || known[i] == u'<';
      if (!cut) {
        run += known[i];
        continue;
      }
      if (run.size() > longest.size()) longest = run;
      run.clear();
      // Skips the character after '%' as well, so a two-character placeholder such as "%s" adds
      // nothing to the next run.
      if (i < known.size() && known[i] == u'%') ++i;
      // Jumps to the closing '>'. If there is none, find gives npos and the scan stops, keeping
      // whatever longest run it has so far.
      if (i < known.size() && known[i] == u'<') i = known.find(u'>', i);
      if (i == std::u16string::npos) break;
    }
    // A text made only of placeholders and tags leaves longest empty, and then it never matches.
    if (!longest.empty() && text.find(longest) != std::u16string::npos) return true;
  }
  return false;
}

// A service the fixture leaves out, connected for one test.
template <void (*Connect)(), void (*Disconnect)()>
struct SConnected {
  // Connects on construction and disconnects on destruction, so a test that declares one gets the
  // service only for its own scope.
  SConnected() { Connect(); }
  ~SConnected() { Disconnect(); }
  SConnected(const SConnected&) = delete;
  SConnected& operator=(const SConnected&) = delete;
};
// Plain free functions, because the template takes function pointers and the captain services are
// reached through an accessor.
void ConnectCaptains() { GetCaptainServices().Connect(); }
void DisconnectCaptains() { GetCaptainServices().Disconnect(); }
// Clears the world's island list before disconnecting, so islands a test inserted do not outlast
// that test.
void DisconnectIslands() {
  GetWelt().Islands().Clear();
  PiratesIslands_Disconnect();
}
using SRealCaptains = SConnected<ConnectCaptains, DisconnectCaptains>;
using SRealIslands = SConnected<PiratesIslands_Connect, DisconnectIslands>;
using SRealSeaMarkers = SConnected<SeaMarkers_Connect, SeaMarkers_Disconnect>;

// Two governor seats, each with a governor and a daughter made by the real NPC services, plus one
// player trader with a large account. Pointers to the governor and daughter are looked up through
// the seat town's handles.
class GovernorFamily : public ::testing::Test {
 protected:
  GovernorFamily() {
    // Both towns get the governor-seat flag. The two governors and their families are created
    // before this body runs, by the member initialisers below.
    for (CStadt* town : {&seatTown, &otherSeatTown}) town->SetStateFlags(NTownFlags::kGovernorSeat);
    governor = Governor(seat);
    daughter = Daughter(seat);
    // The peace event must exist for the letter-of-marque topics. One test deletes it on purpose
    // to check what happens without it.
    CEventPeace::Create();
    // Gives the player 1,000,000, so no price in these tests is refused for want of money unless a
    // test sets a smaller account.
    Player().GetAccount().Init(1000000, true);
  }
  // The balance sheet is reached statically and tests write bounties into it, so it is reset to a
  // default sheet after each test.
  ~GovernorFamily() override { CAccount::GetSheet() = SBalanceSheet(); }

  static CHaendler& Player() { return *GetPlayerHandle().Get(); }
  static CGovernor* Governor(CStadtHandle town) {
    return static_cast<CGovernor*>(GetNPCHandler()->GetElement(town->GetGovernor()));
  }
  static CWifeNPC* Daughter(CStadtHandle town) {
    return static_cast<CWifeNPC*>(GetNPCHandler()->GetElement(town->GetGovernorFamilyNPC()));
  }
  // Each call fills a new page from the character's current dialog state, so it shows what the
  // last answer led to.
  static CNPCDialogData Page(CNPC& npc) {
    CNPCDialogData page;
    npc.DialogData(page);
    return page;
  }
  // Answers every page, declining offers, until the farewell; the pages shown in turn.
  std::vector<CNPCDialogData> TalkThrough(CNPC& npc, bool decline = true) {
    // The 40-page cap stops a dialog that never reaches a page without answers. With exactly two
    // answers and decline set, answer 1 is taken; with any other count, answer 0 is taken.
    std::vector<CNPCDialogData> pages;
    npc.StartDialog(player);
    for (int i = 0; i < 40; ++i) {
      pages.push_back(Page(npc));
      const size_t answers = pages.back().GetAnswerCount();
      // A page with no answers is the farewell, and it ends the walk.
      if (answers == 0) break;
      npc.ProcessAnswer(answers == 2 && decline ? 1 : 0, -1);
    }
    npc.EndDialog(player);
    return pages;
  }
  // Returns true as soon as any one page in the conversation shows the key.
  static bool AnyShows(const std::vector<CNPCDialogData>& pages, const std::string& key) {
    for (const CNPCDialogData& page : pages)
      if (Shows(page, key)) return true;
    return false;
  }
  // Buys licence slot 0 at the town's trade counter for the town's nation.
  void GrantLicence(CStadtHandle town) { town->GetTradeCounter().BuyLicence(0, town->GetNation()); }
  // Sets the wife directly on the player data, skipping the courtship and the wedding event.
  void Marry(CWifeNPC& wife) { Player().GetPlayerData()->SetWife(wife.GetHandle()); }
  static void SetTime(uint32_t ticks) { GetWelt().SetTime(ticks); }
  // The kind of the newest message, or -1 when the message book is empty.
  static int32_t LastMessage() {
    const MessageSystem& book = GetMessageSystem();
    return book.GetCount() ? book.GetAt(book.GetCount() - 1).kind : -1;
  }
  static uint32_t Now() { return GetWelt().GetGameTime(); }

  // Members initialise in the order they are declared: world, NPC services, towns, handles, then
  // the governors and families. Destruction runs in reverse, so the NPCs are cleared before the
  // world goes.
  CConvoyWorld world;
  CRealNpcs npcs;
  CStadt& seatTown = world.AddTown(0);
  CStadt& otherSeatTown = world.AddTown(0);
  const CStadtHandle seat = seatTown.GetHandle(), otherSeat = otherSeatTown.GetHandle();
  const CHaendlerHandle player = world.AddPlayer().GetHandle();
  CNPCServices& services = GetNPCServices();
  CNPCHandle made = services.Create(CNPC::TYPE_GOVERNOR, seat);
  // The family is built from the governor's handle, so each daughter belongs to the governor
  // created just above.
  CNPCHandle family = services.CreateGovernorFamily(made);
  CNPCHandle otherMade = services.Create(CNPC::TYPE_GOVERNOR, otherSeat);
  CNPCHandle otherFamily = services.CreateGovernorFamily(otherMade);
  CGovernor* governor = nullptr;
  CWifeNPC* daughter = nullptr;
};

// ---------------------------------------------------------------------------------------
// Creation

TEST_F(GovernorFamily, ASeatHasOneGovernorAndADaughterWithTheirPortraitsAndPlaces) {
  ASSERT_NE(governor, nullptr);
  ASSERT_NE(daughter, nullptr);
  EXPECT_EQ(governor->GetActivity(), CNPC::PLACE_PALACE);
  EXPECT_EQ(governor->GetPortrait(), 10);
  EXPECT_EQ(daughter->GetActivity(), CNPC::PLACE_PALACE);
  EXPECT_EQ(daughter->GetLastName(), governor->GetLastName());
  EXPECT_GE(daughter->GetFirstName(), 100);
  EXPECT_LT(daughter->GetFirstName(), 130);
  // The daughter's portrait depends on the low bit of her handle's serial. An even serial gives 64
  // and an odd one gives 65.
  const uint8_t b = daughter->GetHandle().GetSerial() & 1;
  EXPECT_EQ(daughter->GetPortrait(), 64 + b);
  // A second governor, one for a town that does not exist, a daughter without her governor:
  // none is made.
  EXPECT_EQ(services.Create(CNPC::TYPE_GOVERNOR, seat), CNPCHandle());
  EXPECT_EQ(services.Create(CNPC::TYPE_GOVERNOR, CStadtHandle()), CNPCHandle());
  EXPECT_EQ(services.CreateGovernorFamily(CNPCHandle()), CNPCHandle());
  // A governor cannot be moved to a seat that already has one.
  EXPECT_FALSE(governor->SetTown(otherSeat)) << "that town has its governor";
  // The wedding organiser needs the town's daughter.
  const CStadtHandle plain = world.AddTown(1).GetHandle();
  EXPECT_EQ(services.Create(CNPC::TYPE_WEDDING, plain), CNPCHandle());
}

// ---------------------------------------------------------------------------------------
// The governor's topics

TEST_F(GovernorFamily, TheWelcomeFollowsTheFirstVisitAnywhereThenHereThenFriendship) {
  // A reputation of 75 leads to the friendly welcome once both first-visit welcomes have been
  // used.
  Player().SetReputation(0, 75);
  CGovernor& other = *Governor(otherSeat);
  // The first governor the player ever meets gives the global welcome and sets the met flag on the
  // trader. The other governor then gives the local first-visit welcome, and only on a second
  // visit the friendly one.
  EXPECT_TRUE(Shows(TalkThrough(*governor).front(), "ID_NPC_GOV_WELCOME_FIRST_VISIT_GLOBAL"));
  EXPECT_TRUE(Player().GetFlags() & CGovernor::TRADER_FLAG_GOVERNOR_MET);
  EXPECT_TRUE(Shows(TalkThrough(other).front(), "ID_NPC_GOV_WELCOME_FIRST_VISIT_LOCAL"));
  EXPECT_TRUE(Shows(TalkThrough(other).front(), "ID_NPC_GOV_WELCOME_FRIENDLY_0"));
  // At reputation 30 the same governor greets the player as unpopular instead.
  Player().SetReputation(0, 30);
  EXPECT_TRUE(Shows(TalkThrough(other).front(), "ID_NPC_GOV_WELCOME_UNPOPULAR"));
}

TEST_F(GovernorFamily, EachBountyHasItsPageAndEachNextBooksOne) {
  // Two bounties, at indices 3 and 17. The first answer opens the page for the lowest index, and
  // each acceptance pays that bounty and moves to the next.
  CAccount::GetSheet().bounties[3] = 4000;
  CAccount::GetSheet().bounties[17] = 9000;
  const int32_t before = Player().GetMoney();
  governor->StartDialog(player);
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_PIRATE_BOUNTY);
  EXPECT_EQ(governor->GovernorData().pirateIdx, 3);
  EXPECT_EQ(governor->GovernorData().amount, 4000);
  // Accepting pays 4000 and moves to index 17. Accepting again pays 9000, so money ends at before
  // + 13000 and slot 17 is cleared.
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(Player().GetMoney(), before + 4000);
  EXPECT_EQ(governor->GovernorData().pirateIdx, 17);
  EXPECT_TRUE(Shows(Page(*governor), "ID_NPC_GOV_PIRATE_DEFEATED"));
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(Player().GetMoney(), before + 13000);
  EXPECT_EQ(CAccount::GetSheet().bounties[17], 0);
  EXPECT_NE(governor->GetDialogState(), CGovernor::DLG_STATE_PIRATE_BOUNTY);
  governor->EndDialog(player);
}

TEST_F(GovernorFamily, AReputationIsSoldByLevelAndRankThenTheDaughtersTopicFollows) {
  Player().SetRank(5);
  GrantLicence(seat);
  // An accepted courtship with a visit just now makes the daughter's wedding offer the page after
  // the reputation purchase.
  daughter->MutableWifeData().courtship = CWifeNPC::kAccepted;
  daughter->MutableWifeData().lastVisit = Now();
  struct Case {
    int32_t reputation, price;
  } cases[] = {{10, 160000}, {30, 85000}};
  for (const Case& c : cases) {
    Player().SetReputation(0, c.reputation);
    // The account is one short of the price, so the pay answer is flagged unavailable, and
    // choosing it keeps the same page.
    Player().GetAccount().Init(c.price - 1, true);
    governor->StartDialog(player);
    governor->ProcessAnswer(0, -1);
    ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_BAD_REP) << c.reputation;
    EXPECT_EQ(governor->GovernorData().amount, c.price);
    CNPCDialogData page = Page(*governor);
    ASSERT_EQ(page.GetAnswerCount(), 2u);
    EXPECT_FALSE(page.GetAnswers()[0].flag) << "the player cannot pay";
    governor->ProcessAnswer(0, -1);  // refused: the offer stands
    EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_BAD_REP);
    // The account now holds exactly the price, so paying leaves the money at 0.
    Player().GetAccount().Init(c.price, true);
    EXPECT_TRUE(Page(*governor).GetAnswers()[0].flag);
    governor->ProcessAnswer(0, -1);
    EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_NEW_REP);
    EXPECT_EQ(Player().GetReputation(0), 60);
    EXPECT_EQ(Player().GetMoney(), 0);
    governor->ProcessAnswer(0, -1);
    EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_WEDDING_OFFER) << "licence and rank allow it";
    governor->EndDialog(player);
  }
}

TEST_F(GovernorFamily, TheFarewellNamesReputationThenLicenceThenRank) {
  struct Case {
    int32_t reputation;
    bool licence;
    uint32_t rank;
    const char* farewell;
  } cases[] = {
      // The licence, once granted, stays: the cases without it come first.
      {30, false, 0, "ID_NPC_GOV_DIALOG_END_UNPOPULAR"}, {60, false, 5, "ID_NPC_GOV_NO_LICENCE"},
      {20, true, 5, "ID_NPC_GOV_DIALOG_END_HOSTILE"},    {60, true, 1, "ID_NPC_GOV_LOW_LEVEL"},
      {60, true, 2, "ID_NPC_GOV_NOTHING_TO_DO_0"},
  };
  // At peace with everyone: no letter of marque to offer.
  for (uint8_t n = 1; n < 4; ++n) GetWelt().GetNation(0)->SetRelationByte(n, 0);
  // Cases run in order on the same governor. Once a licence is granted it stays, which is why the
  // cases without one come first.
  for (const Case& c : cases) {
    if (c.licence) GrantLicence(seat);
    Player().SetReputation(0, c.reputation);
    Player().SetRank(c.rank);
    const std::vector<CNPCDialogData> pages = TalkThrough(*governor);
    EXPECT_TRUE(Shows(pages.back(), c.farewell)) << c.farewell;
    EXPECT_EQ(pages.back().GetAnswerCount(), 0u);
  }
  // Two answers: the other farewell.
  CAccount::GetSheet().bounties[1] = 100;
  // A bounty adds a second answer to the opening page, and that turns the farewell into the
  // NOTHING_MORE variant.
  EXPECT_TRUE(Shows(TalkThrough(*governor).back(), "ID_NPC_GOV_NOTHING_MORE_TO_DO_0"));
}

TEST_F(GovernorFamily, LettersOfMarqueSkipNationsAboutToChangeAndOfferTheNextOnDeclining) {
  GrantLicence(seat);
  Player().SetReputation(0, 60);
  Player().SetRank(2);
  CEventPeace& peace = *CEventPeace::Find();
  // All three nations are at war with nation 0 until day 60. Nation 1 is then reset to change on
  // day 29, which falls inside the 30-day window the offer skips.
  for (uint8_t n : {1, 2, 3}) peace.SetRelation(0, n, CNation::kWar, Now() + 60 * CWelt::kTicksPerDay);
  peace.SetRelation(0, 1, CNation::kWar, Now() + 29 * CWelt::kTicksPerDay);
  // The daughter's page holds the conversation while the player's rank falls to 0.
  daughter->MutableWifeData().courtship = CWifeNPC::kAccepted;
  daughter->MutableWifeData().lastVisit = Now();
  governor->StartDialog(player);
  governor->ProcessAnswer(0, -1);
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_WEDDING_OFFER);
  // The rank drops to 0 and the money to 19999, one short of the 20000 fee, while the wedding
  // offer page is still open.
  Player().SetRank(0);
  Player().GetAccount().Init(19999, true);
  // Declining the wedding offer leads straight to the letter-of-marque offer. Rank 0 does not stop
  // it at this point.
  governor->ProcessAnswer(1, -1);
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_LOM_OFFER);
  EXPECT_EQ(governor->GovernorData().lomNation, 2) << "nation 1 changes within 30 days";
  EXPECT_EQ(governor->GovernorData().amount, 20000);
  CNPCDialogData page = Page(*governor);
  EXPECT_TRUE(Shows(page, "ID_NPC_GOV_LOM_OFFER"));
  EXPECT_FALSE(page.GetAnswers()[0].flag);
  // Too poor: answer 0 leaves the offer for nation 2 unchanged. Declining with answer 1 moves the
  // offer on to nation 3.
  governor->ProcessAnswer(0, -1);  // too poor: the same offer
  EXPECT_EQ(governor->GovernorData().lomNation, 2);
  governor->ProcessAnswer(1, -1);
  EXPECT_EQ(governor->GovernorData().lomNation, 3);
  EXPECT_TRUE(Shows(Page(*governor), "ID_NPC_GOV_NEXT_LOM_OFFER"));
  // Exactly the fee, so buying the letter for nation 3 leaves the money at 0.
  Player().GetAccount().Init(20000, true);
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_LOM_BOUGHT);
  EXPECT_TRUE(Player().HasLoM(0, 3));
  EXPECT_EQ(Player().GetMoney(), 0);
  // Nation 1 was skipped, nation 2 declined and nation 3 bought, so no nation is left and the
  // dialog ends.
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_DIALOG_END) << "no nation left";
  governor->EndDialog(player);
}

// A damaged save without its peace event: logged, and the letters of marque are left out.
TEST_F(GovernorFamily, WithoutThePeaceEventTheLettersOfMarqueAreSkipped) {
  GrantLicence(seat);
  Player().SetReputation(0, 60);
  Player().SetRank(2);
  CEventIterator peace(CEventPeace::kClassId);
  ASSERT_NE(peace.Next(), nullptr);
  // RemoveElement hands back the removed event, and the test deletes it.
  delete GetEventSystem().RemoveElement(peace.GetHandle());
  ASSERT_EQ(CEventPeace::Find(), nullptr);
  // Nation 0 is still at war with nation 1, so only the missing event can explain why no offer
  // appears.
  GetWelt().GetNation(0)->SetRelationByte(1, CNation::kWar);
  const std::vector<CNPCDialogData> pages = TalkThrough(*governor);
  EXPECT_FALSE(AnyShows(pages, "LOM_OFFER"));
  EXPECT_TRUE(Shows(pages.back(), "ID_NPC_GOV_NOTHING_TO_DO_0"));
}

TEST_F(GovernorFamily, ACaptiveOfHisNationIsRansomedAtItsPrice) {
  // Captains are not part of the fixture, so they are connected for this test only.
  const SRealCaptains captains;
  Player().SetRank(5);  // factor 10
  CKonvoi& beaten = world.AddSeaConvoy(CONVOY_MILITARY, 0, CMapPos(1000, 1000), {7});
  CCaptain& captive = *CCaptainHandle::GetTable()->Insert().Get();
  captive.Clear();
  captive.SetConvoy(beaten.GetHandle());
  captive.SetCaptive();
  ASSERT_TRUE(Player().GetPlayerData()->GetCaptains().Contains(captive.GetHandle()));
  const CCaptainHandle held = captive.GetHandle();
  // Example: for a handle value of 7, 7 % 3 = 1, and (1 + 4) * 10 + 10 = 60, so the price is
  // 60000. Across all handle values the price is 50000, 60000 or 70000.
  const int32_t price = static_cast<int32_t>(((held.GetValue() % 3) + 4) * 10 + 10) * 1000;
  const int32_t before = Player().GetMoney();
  governor->StartDialog(player);
  governor->ProcessAnswer(0, -1);
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_RELEASE_BUCC);
  EXPECT_EQ(governor->GovernorData().amount, price);
  EXPECT_TRUE(Shows(Page(*governor), "ID_NPC_GOV_RELEASE_BUCC"));
  governor->ProcessAnswer(0, -1);
  EXPECT_EQ(Player().GetMoney(), before + price);
  // After the ransom the captive's handle no longer resolves.
  EXPECT_EQ(held.Get(), nullptr) << "the captive is handed over";
  governor->EndDialog(player);
  // None left: no ransom page.
  EXPECT_FALSE(AnyShows(TalkThrough(*governor), "ID_NPC_GOV_RELEASE_BUCC"));
}

TEST_F(GovernorFamily, AKnownPiratesIslandIsToldUntilThePlayerConfirms) {
  const SRealIslands islands;
  // A discovered island, not yet reported, is what the governor tells the player about.
  CPiratesIsland& island = *CIslandHandle::GetTable()->Insert().Get();
  island.Discover();
  // At reputation 60 any of the "_0" variants counts as shown. At reputation 30 only the exact key
  // "_03" does.
  for (const auto& [reputation, key] : {std::pair{60, "ID_NPC_GOV_PIRATE_HUNT_INFO_0"}, {30, "ID_NPC_GOV_PIRATE_HUNT_INFO_03"}}) {
    Player().SetReputation(0, reputation);
    governor->StartDialog(player);
    // Declines up to five pages until the hunt information page is reached.
    for (int i = 0; i < 5 && governor->GetDialogState() != CGovernor::DLG_STATE_PIRATE_HUNT_INFO; ++i)
      governor->ProcessAnswer(1, -1);  // declining the reputation's offer
    ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_PIRATE_HUNT_INFO) << reputation;
    // The low-reputation flag is expected exactly when reputation is below 50.
    EXPECT_EQ(governor->GovernorData().pirateHuntLowRep, reputation < 50);
    const CNPCDialogData page = Page(*governor);
    EXPECT_TRUE(Shows(page, key)) << key;
    EXPECT_TRUE(Shows(page, "ID_NPC_GOV_PIRATE_HUNT_INFO_ADD")) << "not told before";
    governor->EndDialog(player);
  }
  // Confirmed: the island counts as reported and the player as told.
  EXPECT_TRUE(AnyShows(TalkThrough(*governor, false), "ID_NPC_GOV_PIRATE_HUNT_INFO_0"));
  EXPECT_TRUE(island.GetFlags() & CPiratesIsland::kHuntMission);
  EXPECT_TRUE(Player().GetFlags() & CGovernor::TRADER_FLAG_PIRATE_HUNT_TOLD);
  EXPECT_FALSE(AnyShows(TalkThrough(*governor), "ID_NPC_GOV_PIRATE_HUNT_INFO_0"));
}

TEST_F(GovernorFamily, BuccaneerNewsComesOncePerConvoyAtRankFiveAndAtWarOnly) {
  // A buccaneer of nation 1 hunting the governor's nation, lying in its order town.
  const CStadtHandle home = world.AddTown(1).GetHandle();
  CKonvoi& buccaneer = world.AddTraderConvoy(world.AddTrader(1).GetHandle(), home, {7, 7});
  buccaneer.SetType(CONVOY_BUCCANEER, 1);
  // Packs two 16-bit fields: 0 in the upper half and 1 in the lower half.
  buccaneer.SetSpecialValue(uint32_t{0} << 16 | 1);
  buccaneer.SetOrderTown(home);
  // Only convoys in their nation's military list are looked at for this news.
  GetWelt().GetNation(1)->GetMilitaryConvoys().AddUnique(buccaneer.GetHandle());
  CNation& own = *GetWelt().GetNation(0);
  // The news follows the daughter's topic, which licence and reputation open.
  GrantLicence(seat);
  Player().SetReputation(0, 60);
  // Each call runs a whole new conversation with the governor.
  auto told = [&] { return AnyShows(TalkThrough(*governor), "ID_NPC_GOV_BUCC_INFO_02"); };
  own.SetRelationByte(1, CNation::kWar);
  Player().SetRank(4);
  EXPECT_FALSE(told()) << "rank 4";
  own.SetRelationByte(1, 0);
  Player().SetRank(5);
  EXPECT_FALSE(told()) << "at peace";
  // The failed rank and peace attempts left the convoy unmarked, so it can still be told once the
  // conditions hold.
  EXPECT_FALSE(buccaneer.GetConvoyFlags() & CKonvoi::kFlagBuccaneerFresh) << "not told yet";
  own.SetRelationByte(1, CNation::kWar);
  EXPECT_TRUE(told());
  EXPECT_TRUE(buccaneer.GetConvoyFlags() & CKonvoi::kFlagBuccaneerFresh);
  // Once marked, the convoy is not told again, even though the war and rank still hold.
  EXPECT_FALSE(told()) << "once per convoy";
  // At sea without a course no town applies: no page, but the convoy counts as told.
  CKonvoi& roaming = world.AddSeaConvoy(CONVOY_MILITARY, 1, CMapPos(1000, 1000), {7, 7});
  roaming.SetType(CONVOY_BUCCANEER, 1);
  roaming.SetSpecialValue(uint32_t{0} << 16 | 1);
  GetWelt().GetNation(1)->GetMilitaryConvoys().AddUnique(roaming.GetHandle());
  EXPECT_FALSE(AnyShows(TalkThrough(*governor), "ID_NPC_GOV_BUCC_INFO_INTRO"));
  EXPECT_TRUE(roaming.GetConvoyFlags() & CKonvoi::kFlagBuccaneerFresh);
  // The convoys are taken out of nation 1's list so that list does not keep their handles after
  // the test.
  for (CKonvoi* c : {&buccaneer, &roaming}) GetWelt().GetNation(1)->GetMilitaryConvoys().Remove(c->GetHandle());
}

// ---------------------------------------------------------------------------------------
// The daughter and the wife

TEST_F(GovernorFamily, TheFourthVisitOffersAndAnAcceptanceLapsesAfterTenDays) {
  // Each of the first three visits shows the daughter's welcome with one answer that spends time
  // with her, and each one counts as a visit.
  for (uint8_t visit = 0; visit < 3; ++visit) {
    daughter->StartDialog(player);
    const CNPCDialogData page = Page(*daughter);
    EXPECT_TRUE(Shows(page, "ID_NPC_WIFE_WELCOME_DAUGHTER_0"));
    EXPECT_EQ(page.GetAnswerCount(), 1u);
    daughter->ProcessAnswer(0, -1);
    EXPECT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_SPEND_TIME);
    daughter->EndDialog(player);
  }
  EXPECT_EQ(daughter->WifeData().visits, 3);
  daughter->StartDialog(player);
  // The fourth visit brings the proposal. Answer 0 accepts it, and that page has no answers.
  EXPECT_TRUE(Shows(Page(*daughter), "ID_NPC_WIFE_OFFER_0"));
  daughter->ProcessAnswer(0, -1);
  EXPECT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_ACCEPTED);
  EXPECT_EQ(Page(*daughter).GetAnswerCount(), 0u);
  daughter->EndDialog(player);
  EXPECT_EQ(daughter->WifeData().courtship, CWifeNPC::kAccepted);
  EXPECT_TRUE(daughter->IsAcceptancePending());
  // Moves the clock past the acceptance window. The next line checks that the pending state lapses
  // with no conversation needed.
  SetTime(Now() + 2561);
  EXPECT_FALSE(daughter->IsAcceptancePending());
  // Starting a conversation after the lapse resets the courtship, so the proposal is offered
  // again.
  daughter->StartDialog(player);
  EXPECT_EQ(daughter->WifeData().courtship, CWifeNPC::kNoCourtship);
  EXPECT_TRUE(Shows(Page(*daughter), "ID_NPC_WIFE_OFFER_0"));
  daughter->EndDialog(player);
}

TEST_F(GovernorFamily, TheWifeTellsOfTheTreasureOneStepAConversation) {
  Marry(*daughter);
  daughter->MutableWifeData().lastVisit = Now();
  // Gives the player 12 artifacts, n = 0 to 11.
  for (uint32_t n = 0; n < 12; ++n) Player().AddArtifact(n);
  // One step per conversation, with exact keys for 1, 5 and 10 artifacts. After the three steps
  // the level reads 2.
  for (const char* key : {"ID_NPC_WIFE_ARTIFACTS_1]", "ID_NPC_WIFE_ARTIFACTS_5]", "ID_NPC_WIFE_ARTIFACTS_10]"}) {
    daughter->StartDialog(player);
    EXPECT_TRUE(Shows(Page(*daughter), "ID_NPC_WIFE_WELCOME_WIFE_00_0"));
    daughter->ProcessAnswer(0, -1);
    EXPECT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_ARTIFACTS);
    EXPECT_TRUE(Shows(Page(*daughter), key)) << key;
    daughter->EndDialog(player);
  }
  EXPECT_EQ(daughter->WifeData().artifactLevel, 2);
  // Told, and told again only within seven days.
  SetTime(Now() + 1792);
  daughter->StartDialog(player);
  daughter->ProcessAnswer(0, -1);
  EXPECT_NE(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_ARTIFACTS);
  daughter->EndDialog(player);
}

// The sea markers of a kind on the chart.
uint32_t Markers(uint8_t kind) {
  uint32_t n = 0;
  // Visits every marker on the chart. Handles that do not resolve are skipped.
  GetWelt().SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle h) {
    if (const CSeaMarker* marker = h.Get(); marker && marker->GetKind() == kind) ++n;
  });
  return n;
}

TEST_F(GovernorFamily, TwentyArtifactsShowTheLastLevelOnceWithOneBottle) {
  const SRealSeaMarkers markers;
  Marry(*daughter);
  for (uint32_t n = 0; n < 20; ++n) Player().AddArtifact(n);
  // Starting at level 3 skips the earlier steps, so 20 artifacts lead straight to the last page.
  daughter->MutableWifeData().artifactLevel = 3;
  // Walks the wife's pages from the welcome: whether the artifacts page came.
  auto artifactsPage = [&](const char* key) {
    daughter->StartDialog(player);
    daughter->ProcessAnswer(0, -1);
    const bool shown = daughter->GetDialogState() == CWifeNPC::DLG_STATE_WIFE_ARTIFACTS;
    if (shown) {
      const CNPCDialogData page = Page(*daughter);
      EXPECT_TRUE(Shows(page, key)) << key;
      EXPECT_EQ(page.GetVoice(), "music/voice/Gemahlin_8a.mp3");
    }
    daughter->EndDialog(player);
    return shown;
  };
  EXPECT_TRUE(artifactsPage("ID_NPC_WIFE_ARTIFACTS_20"));
  // Showing the last level places one bottle marker and sets the level to 5. Later conversations
  // neither repeat the page nor add another bottle.
  EXPECT_EQ(Markers(CSeaMarker::kBottle), 1u);
  EXPECT_EQ(daughter->WifeData().artifactLevel, 5);
  EXPECT_FALSE(artifactsPage("ID_NPC_WIFE_ARTIFACTS_20")) << "told for good";
  SetTime(Now() + 10 * CWelt::kTicksPerDay);
  EXPECT_FALSE(artifactsPage("ID_NPC_WIFE_ARTIFACTS_20"));
  EXPECT_EQ(Markers(CSeaMarker::kBottle), 1u);
}

TEST_F(GovernorFamily, ThePiratesPageMarksABandAtSeaOnceAndIsSkippedWhileTheMarkerStands) {
  const SRealSeaMarkers markers;
  const SRealIslands islands;
  Marry(*daughter);
  // Walks the wife's pages from the welcome; the pirates page when it came.
  auto piratesPage = [&](CNPCDialogData& page) {
    daughter->StartDialog(player);
    bool shown = false;
    // Stops at the goods page, which has no answers and closes the wife's news. Up to five answers
    // are given before that.
    for (int i = 0; i < 5 && !shown && daughter->GetDialogState() != CWifeNPC::DLG_STATE_WIFE_GOODS; ++i) {
      daughter->ProcessAnswer(0, -1);
      shown = daughter->GetDialogState() == CWifeNPC::DLG_STATE_WIFE_PIRATES;
      if (shown) page = Page(*daughter);
    }
    daughter->EndDialog(player);
    return shown;
  };
  CNPCDialogData page;
  // With no band at sea she still has a pirates page, and it says there is none.
  ASSERT_TRUE(piratesPage(page)) << "no band: she says so";
  EXPECT_TRUE(Shows(page, "ID_NPC_WIFE_PIRATES_00"));
  // A flagged island (active without growth) with two convoys at sea.
  CPiratesIsland& island = *CIslandHandle::GetTable()->Insert().Get();
  island.MakeFlagged(3, 5, 0);
  const CMapPos sea(1200, 900);
  for (int i = 0; i < 2; ++i)
    island.GetIslandConvoys().AddUnique(world.AddSeaConvoy(CONVOY_MILITARY, 1, sea, {7, 7}).GetHandle());
  ASSERT_TRUE(island.IsActive());
  ASSERT_TRUE(island.HasConvoyAtSea());
  ASSERT_TRUE(piratesPage(page));
  EXPECT_TRUE(Shows(page, "ID_NPC_WIFE_PIRATES_02"));
  EXPECT_EQ(page.GetVoice(), "music/voice/Gemahlin_11a.mp3");
  EXPECT_EQ(Markers(CSeaMarker::kPiratePosition), 1u);
  // While that marker stands, the pirates page is left out.
  EXPECT_FALSE(piratesPage(page)) << "the band is marked already";
  EXPECT_EQ(Markers(CSeaMarker::kPiratePosition), 1u);
}

TEST_F(GovernorFamily, TheGoodsPageOfOneDayNamesOneNationAndNoGoodsTwice) {
  Marry(*daughter);
  std::vector<uint8_t> nations;
  // Two conversations 10 ticks apart are expected to give the same nation's price list.
  for (int talk = 0; talk < 2; ++talk) {
    daughter->StartDialog(player);
    for (int i = 0; i < 5 && daughter->GetDialogState() != CWifeNPC::DLG_STATE_WIFE_GOODS; ++i)
      daughter->ProcessAnswer(0, -1);
    ASSERT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_GOODS);
    const CNPCDialogData page = Page(*daughter);
    EXPECT_TRUE(Shows(page, "ID_NPC_WIFE_GOODS"));
    EXPECT_EQ(page.GetAnswerCount(), 0u);
    EXPECT_EQ(page.GetVoice(), "music/voice/Gemahlin_13a.mp3");
    nations.push_back(daughter->GetPriceNation());
    // Twenty slots, enough for every goods index in the list. Entries priced 0 are skipped, and
    // any index seen twice fails the test.
    std::vector<bool> listed(20, false);
    for (const CWifeNPC::SPrice& p : daughter->GetPriceList()) {
      if (p.price == 0) continue;
      EXPECT_FALSE(listed[p.goods]) << "goods " << int(p.goods) << " listed twice";
      listed[p.goods] = true;
    }
    daughter->EndDialog(player);
    SetTime(Now() + 10);
  }
  // Both talks name the same nation, and that nation is below 4.
  EXPECT_EQ(nations[0], nations[1]);
  EXPECT_LT(nations[0], 4);
}

TEST_F(GovernorFamily, TheTreasureFleetIsToldOnlyWhileItLiesInATown) {
  Marry(*daughter);
  CNation& spain = *GetWelt().GetNation(3);
  // Walks the wife's pages from the welcome: whether the fleet's page came, and its text.
  auto fleetPage = [&] {
    daughter->StartDialog(player);
    bool shown = false;
    for (int i = 0; i < 5 && daughter->GetDialogState() != CWifeNPC::DLG_STATE_WIFE_GOODS; ++i) {
      daughter->ProcessAnswer(0, -1);
      // Remembers whether the treasure fleet page came up anywhere on the way to the goods page.
      shown = shown || daughter->GetDialogState() == CWifeNPC::DLG_STATE_WIFE_TREASURE_FLEET;
    }
    daughter->EndDialog(player);
    return shown;
  };
  EXPECT_FALSE(fleetPage()) << "no treasure fleet";
  CKonvoi& atSea = world.AddSeaConvoy(CONVOY_MILITARY, 3, CMapPos(1000, 1000), {7});
  spain.GetTreasureFleets().AddUnique(atSea.GetHandle());
  EXPECT_FALSE(fleetPage()) << "the first fleet is at sea";
  spain.GetTreasureFleets().Remove(atSea.GetHandle());
  // A convoy lying in a town counts as the docked treasure fleet once it is in nation 3's list.
  CKonvoi& docked = world.AddTraderConvoy(player, otherSeat, {7});
  spain.GetTreasureFleets().AddUnique(docked.GetHandle());
  daughter->StartDialog(player);
  for (int i = 0; i < 5 && daughter->GetDialogState() != CWifeNPC::DLG_STATE_WIFE_TREASURE_FLEET; ++i)
    daughter->ProcessAnswer(0, -1);
  ASSERT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_TREASURE_FLEET);
  const CNPCDialogData page = Page(*daughter);
  EXPECT_TRUE(Shows(page, "ID_NPC_WIFE_TREASURE_FLEET"));
  EXPECT_EQ(page.GetVoice(), "music/voice/Gemahlin_12a.mp3");
  daughter->EndDialog(player);
  // Removed from nation 3's fleet list so the list does not keep the convoy's handle after the
  // test.
  spain.GetTreasureFleets().Remove(docked.GetHandle());
}

TEST_F(GovernorFamily, AvailabilityKidnappingAndTheOtherDaughters) {
  CWifeNPC& other = *Daughter(otherSeat);
  Player().SetReputation(0, 75);
  Player().SetRank(6);
  GrantLicence(seat);
  GrantLicence(otherSeat);
  // Moves the clock forward 3000 ticks before checking availability. Both daughters start out
  // available.
  SetTime(Now() + 3000);
  EXPECT_TRUE(daughter->IsAvailable());
  EXPECT_TRUE(other.IsAvailable());
  // An accepted daughter hides every daughter, herself too, until her father agrees.
  other.MutableWifeData().courtship = CWifeNPC::kAccepted;
  other.MutableWifeData().lastVisit = Now();
  EXPECT_FALSE(daughter->IsAvailable());
  EXPECT_FALSE(other.IsAvailable());
  // Agreeing turns the accepted courtship into a promise and brings the organiser to the other
  // seat's market. The promised daughter shows again; this one stays hidden.
  other.AgreeWedding();
  EXPECT_EQ(other.WifeData().courtship, CWifeNPC::kPromised);
  EXPECT_TRUE(other.IsPromised());
  EXPECT_TRUE(other.IsAvailable());
  EXPECT_FALSE(daughter->IsAvailable());
  EXPECT_NE(otherSeatTown.GetNpcs().GetCount(), 2u) << "the wedding organiser came to the market";
  // Married, kidnapped, released.
  Marry(other);
  EXPECT_TRUE(other.IsAvailable());
  EXPECT_FALSE(daughter->IsAvailable());
  // A kidnapped wife is unavailable. Her release, 5 ticks later, resets her last visit to the
  // current time.
  other.SetKidnapped(true);
  EXPECT_FALSE(other.IsAvailable());
  SetTime(Now() + 5);
  other.SetKidnapped(false);
  EXPECT_TRUE(other.IsAvailable());
  EXPECT_EQ(other.WifeData().lastVisit, Now());
  const uint8_t b = other.GetHandle().GetSerial() & 1;
  // The married wife's portrait follows the same low serial bit, from 73 up. The daughter's
  // portrait remains 64 or 65.
  EXPECT_EQ(other.GetPortrait(), 73 + b);
  EXPECT_EQ(daughter->GetPortrait(), 64 + (daughter->GetHandle().GetSerial() & 1));
}

// ---------------------------------------------------------------------------------------
// The wedding

class Wedding : public GovernorFamily {
 protected:
  // People in the town: a computer trader's furnished offices house them, the rest leave.
  void SetPopulation(CStadt& town, uint16_t people) {
    // Adds computer-trader offices, each furnished and counted, until the town can house the
    // wanted number of people.
    while (town.GetHousingCapacity() < people) {
      CKontor& office = *CreateKontor(world.AddTrader(town.GetNation()).GetHandle(), town.GetHandle());
      world.Furnish(office, 1, 2);
      town.RecountHousing();
    }
    // Sets the population exactly, so people beyond the wanted number leave.
    town.RebalanceWorkers(people);
    ASSERT_EQ(town.GetPopulation(), people);
  }
  CWeddingNPC* Organiser() {
    // Looks only at the first seat's NPCs and returns the first wedding organiser it finds, or
    // null.
    for (CNPCHandle npc : seatTown.GetNpcs())
      if (CNPC* c = GetNPCHandler()->GetElement(npc); c && c->GetType() == CNPC::TYPE_WEDDING)
        return static_cast<CWeddingNPC*>(c);
    return nullptr;
  }
  CWeddingNPC& Promise() {
    // Accepting and agreeing creates the organiser. Its absence is reported as a failure, and the
    // reference returned is then a null reference.
    daughter->MutableWifeData().courtship = CWifeNPC::kAccepted;
    daughter->AgreeWedding();
    CWeddingNPC* organiser = Organiser();
    EXPECT_NE(organiser, nullptr);
    return *organiser;
  }
  void RunUntil(uint32_t tick) {
    // The clock is set before the due events run, so events scheduled up to that tick see the new
    // time.
    GetWelt().SetTime(tick);
    GetEventSystem().RunDue(tick);
  }
};

TEST_F(Wedding, TheFeastAsksOneOfEachGoodsAHundredCitizens) {
  // Both cases fit people / 100 + 1 of each goods: 99 people give 0 + 1 = 1, and 1000 people give
  // 10 + 1 = 11.
  for (const auto& [people, amount] : {std::pair<uint16_t, int16_t>{99, 1}, {1000, 11}}) {
    SetPopulation(seatTown, people);
    CWeddingNPC& organiser = Promise();
    const CNPCGoodsTransfer& goods = *organiser.GetGoodsTransfer();
    ASSERT_EQ(goods.GetCount(), 5);
    EXPECT_EQ(goods.GetDirection(), CNPCGoodsTransfer::TRANSFER_TO_MARKET);
    for (uint8_t i = 0; i < 5; ++i) {
      uint8_t kind = 0;
      int16_t n = 0;
      bool available = false;
      goods.GetEntry(i, 0, kind, n, available);
      EXPECT_EQ(kind, CWeddingNPC::kFeastGoods[i]);
      EXPECT_EQ(n, amount) << people;
    }
    EXPECT_TRUE(organiser.IsImportant());
    EXPECT_EQ(organiser.GetActivity(), CNPC::PLACE_MARKET);
    EXPECT_EQ(organiser.GetBride(), daughter->GetHandle());
    const CLetterBase* letter = organiser.GetLetter().Get();
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->GetType(), 57);
    // The organiser is removed and the courtship reset, so the next round can promise again.
    services.Destroy(organiser.GetHandle());
    daughter->MutableWifeData().courtship = CWifeNPC::kNoCourtship;
  }
}

TEST_F(Wedding, DeliveredADayBeforeTheDateTheWeddingTakesPlaceAndSheIsTheWife) {
  CKontor& office = *CreateKontor(player, seat);
  // Fifty units of each feast goods, well above what the default population asks for.
  for (uint8_t g : CWeddingNPC::kFeastGoods) office.AddGoodsUnits(g, 50);
  CWeddingNPC& organiser = Promise();
  const CNPCHandle handle = organiser.GetHandle();
  const CLetterHandle letter = organiser.GetLetter();
  // Runs the clock to one tick before the date. The organiser is still there at that point.
  RunUntil(Now() + CWeddingNPC::kWeddingTicks - 1);
  ASSERT_TRUE(services.Exists(handle));
  organiser.StartDialog(player);
  CNPCDialogData page = Page(organiser);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_GOODS);
  // The goods page names the player's office in the town as the source of the goods.
  EXPECT_EQ(static_cast<uint32_t>(page.GetValue()), office.GetHandle().GetValue());
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  EXPECT_TRUE(page.GetAnswers()[0].flag);
  organiser.ProcessAnswer(0, -1);
  EXPECT_EQ(organiser.GetDialogState(), CWeddingNPC::kStateDelivered);
  // Delivery took one unit of goods 0 from the office.
  EXPECT_EQ(office.GetUnits(0), 49);
  EXPECT_FALSE(organiser.IsImportant());
  EXPECT_TRUE(Shows(Page(organiser), "ID_NPC_WEDDING_COMPLETE"));
  organiser.EndDialog(player);
  // A finished organiser is removed when the conversation ends, not at delivery.
  EXPECT_FALSE(services.Exists(handle)) << "finished: it leaves with the conversation";
  EXPECT_EQ(LastMessage(), CWeddingNPC::kMessageDelivered);
  const auto* wedding = static_cast<const CLetterWedding*>(letter.Get());
  ASSERT_NE(wedding, nullptr);
  std::u16string text;
  wedding->GetText(text);
  // Delivery alone does not marry the player. The wedding event, run 16 ticks later, makes her the
  // wife.
  EXPECT_EQ(Player().GetWife(), CNPCHandle());
  RunUntil(Now() + 16);
  EXPECT_EQ(Player().GetWife(), daughter->GetHandle());
  EXPECT_FALSE(daughter->IsPromised());
  daughter->StartDialog(player);
  EXPECT_EQ(daughter->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_WELCOME_WIFE);
  daughter->EndDialog(player);
}

TEST_F(Wedding, AtTheDateTheEngagementFailsEvenMidConversationAndTheJiltedDaughterLeavesLater) {
  CWeddingNPC& organiser = Promise();
  const CNPCHandle handle = organiser.GetHandle();
  std::vector<CNPCHandle> changed;
  // Records every NPC changed while the connection stands.
  sigc::connection c = GetNPCChangedSignal().connect([&](CNPCHandle npc) { changed.push_back(npc); });
  organiser.StartDialog(player);
  EXPECT_FALSE(Page(organiser).GetAnswers()[0].flag) << "nothing to deliver from";
  organiser.ProcessAnswer(0, -1);  // refused: nothing changes
  EXPECT_EQ(organiser.GetDialogState(), CWeddingNPC::kStateGoods);
  // Reaching the date ends the engagement even with the conversation still open. Only the
  // organiser reports a change.
  RunUntil(Now() + CWeddingNPC::kWeddingTicks);
  EXPECT_EQ(changed, std::vector<CNPCHandle>{handle});
  EXPECT_EQ(organiser.GetDialogState(), CWeddingNPC::kStateEnded);
  EXPECT_TRUE(Shows(Page(organiser), "ID_NPC_WEDDING_ENDED"));
  EXPECT_EQ(daughter->WifeData().courtship, CWifeNPC::kJilted);
  EXPECT_EQ(daughter->GetPortrait(), CWifeNPC::kJiltedPortrait);
  EXPECT_EQ(LastMessage(), CWeddingNPC::kMessageEnded);
  organiser.EndDialog(player);
  EXPECT_FALSE(services.Exists(handle));
  // Disconnected here so that no later change reaches the lambda and its captured vector.
  c.disconnect();
  const CNPCHandle jilted = daughter->GetHandle();
  // Now() is already the wedding date, so the jilted daughter's time counts from there. One tick
  // short she remains; at the full time she is gone and the town's family handle is cleared.
  RunUntil(Now() + CWifeNPC::kJiltedTicks - 1);
  EXPECT_TRUE(services.Exists(jilted));
  RunUntil(Now() + 1);
  EXPECT_FALSE(services.Exists(jilted));
  EXPECT_EQ(seatTown.GetGovernorFamilyNPC(), CNPCHandle());
}

// A damaged save can hold a wedding whose bride is gone: at the date it ends as failed, and
// the organiser leaves, without an exception from the clock.
TEST_F(Wedding, ADateWithTheBrideGoneEndsAsFailed) {
  CWeddingNPC& organiser = Promise();
  const CNPCHandle handle = organiser.GetHandle();
  const CLetterHandle letter = organiser.GetLetter();
  // The bride is destroyed before the date, so the date finds only her stale handle.
  services.Destroy(daughter->GetHandle());
  EXPECT_NO_THROW(RunUntil(Now() + CWeddingNPC::kWeddingTicks));
  EXPECT_FALSE(services.Exists(handle));
  EXPECT_EQ(LastMessage(), CWeddingNPC::kMessageEnded);
  ASSERT_NE(letter.Get(), nullptr);
  // The wedding letter is left in place and marked read.
  EXPECT_TRUE(letter.Get()->IsRead());
}

// ---------------------------------------------------------------------------------------
// The save

class GovernorFamilySave : public Wedding {
 protected:
  static std::vector<uint8_t> Save() {
    // Saves only the NPC part of the save into a byte buffer.
    return MemStream::SaveTwoPass([](MemStream& s) { SavePart(&SSaveParts::npcs).Save(s); });
  }
  static bool Load(std::vector<uint8_t> section) {
    MemStream in(section.data(), section.size());
    SavePart(&SSaveParts::npcs).Load(in, 2000);
    // True only when the load consumed every byte of the section.
    return in.GetRemaining() == 0;
  }
};

TEST_F(GovernorFamilySave, EveryStateSavesLoadsAndSavesTheSame) {
  // The other daughter courted and kidnapped, this one promised with her organiser, the
  // governor met and marked.
  CWifeNPC& other = *Daughter(otherSeat);
  // A full wife record for the other daughter; its fourth field is artifactTalk, read back as 777
  // below. The record pairs an accepted courtship with the kidnapped flag.
  other.MutableWifeData() = {1234, 2, 3, 777, CWifeNPC::kAccepted, CWifeNPC::kFlagKidnapped, CEventHandle()};
  Promise();
  // One conversation marks the governor as having met the player, and that is saved.
  TalkThrough(*governor);
  governor->SetFlag(CNPC::NPC_FLAG_GOV_IMPORTANT);
  const std::vector<uint8_t> first = Save();
  ASSERT_TRUE(Load(first));
  // Saving again after a load must give byte-identical data.
  EXPECT_EQ(Save(), first);
  EXPECT_EQ(Daughter(otherSeat)->WifeData().artifactTalk, 777u);
  EXPECT_EQ(Governor(seat)->GovernorData().met, 1);
  ASSERT_NE(Organiser(), nullptr);
  EXPECT_TRUE(Organiser()->IsImportant());
  // Mid-conversation: loaded without partner, then the same bytes again.
  Governor(seat)->StartDialog(player);
  Governor(seat)->ProcessAnswer(0, -1);
  Organiser()->StartDialog(player);
  ASSERT_TRUE(Load(Save()));
  // After the load, neither the governor nor the organiser has a conversation partner. Saving then
  // loading again still gives the same bytes.
  EXPECT_EQ(Governor(seat)->GetTrader(), CHaendlerHandle());
  EXPECT_EQ(Organiser()->GetTrader(), CHaendlerHandle());
  const std::vector<uint8_t> after = Save();
  ASSERT_TRUE(Load(after));
  EXPECT_EQ(Save(), after);
}

TEST_F(GovernorFamilySave, DamagedSectionsAreRefusedWithALoadErrorNeverACrash) {
  Promise();
  Daughter(otherSeat)->MutableWifeData().courtship = CWifeNPC::kJilted;
  const std::vector<uint8_t> good = Save();
  CRandom random;
  // A fixed seed makes the 3000 damaged buffers the same on every run.
  random.Seed(8080);
  int refused = 0, loaded = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> damaged = good;
    DamageSection(damaged, random);
    MemStream in(damaged.data(), damaged.size());
    try {
      SavePart(&SSaveParts::npcs).Load(in, 2000);
      ++loaded;
      // A load that gets through must leave characters that can be saved and queried. Each NPC is
      // walked and asked for its portrait, availability and importance.
      Save();
      for (CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle())) {
        npc->GetPortrait();
        npc->IsAvailable();
        npc->IsImportant();
      }
    } catch (const CLoadExeption&) {
      ++refused;
    }
  }
  // Most damaged buffers must be refused with a load error, and at least some must still load.
  EXPECT_GT(refused, 1000);
  EXPECT_GT(loaded, 50);
}

}  // namespace
