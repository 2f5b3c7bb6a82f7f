/*
 * Checks the letter and chronicle classes on a world of real towns, traders, convoys and captains.
 * Each test builds a typed create record, makes the element through the handler, and reads the key
 * and arguments its text chose. It also reads the errors thrown on bad records and the text after
 * Reload, a save and read of the letter alone. Later tests let the game's own code make news
 * through CRealNews. The last two tests build every class's texts over all combinations of its
 * byte fields and round-trip one element of each of the 57 types. The fixture installs its town
 * and name seams and the letters' string table, and its destructor undoes them in reverse.
 */
#include "Simulation/Events/Letters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Simulation/Captain.h"
#include "Simulation/Events/Chronicle.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventStorm.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/MissionLetter.h"
#include "Simulation/Events/PirateChronicle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "support/DamagedImages.h"
#include "support/MailImage.h"
#include "support/LocaTables.h"
#include "support/NameFakes.h"
#include "support/NationWorld.h"
#include "support/RealNews.h"

// The letter and chronicle classes over a world of real towns, traders, convoys and captains
// (islands and characters played by fakes). The letters' own table answers every key with its
// name and arguments ("KEY{a|b}"), so a test reads which text a letter chose and what it put
// in; names and formats keep their real texts.
namespace {
// The towns ask the characters' types through their own seam.
struct STownNpcs : ITownNpcs {
  // Unknown characters have type 0. The other answers are fixed: kind 0, not important, no client.
  explicit STownNpcs(CFakeNpcs& npcs) : npcs(npcs) {}
  uint8_t GetType(CNPCHandle npc) const override {
    return npcs.Exists(npc) ? static_cast<uint8_t>(npcs.GetType(npc)) : 0;
  }
  uint8_t GetKind(CNPCHandle) const override { return 0; }
  bool IsImportant(CNPCHandle) const override { return false; }
  CHaendlerHandle GetClient(CNPCHandle) const override { return CHaendlerHandle(); }
  CFakeNpcs& npcs;
};

class LettersTest : public ::testing::Test {
 protected:
  LettersTest() {
    // Only the letters' table is loaded, so the key-and-arguments texts come from it; the
    // destructor empties the strings and builds the formats again.
    UseOnlyStrings(ReadLocaTables({"letters.txt"}));
    InitTextFormats();
    // Copies the current seams and replaces only the character seam, so the other town seams keep
    // their values.
    STownSeams seams = GetTownSeams();
    seams.npcs = &townNpcs;
    SetTownSeams(seams);
    handler.Reset();
    player = world.AddPlayer().GetHandle();
    town = world.AddTown(1).GetHandle();
    GetWelt().SetTownByNumber(town, 7);
    // The name seam points at the fixture's fake characters, so the destructor sets it back to
    // null before the world is destroyed.
    GetNameSeams().characters = &world.npcs;
  }
  ~LettersTest() override {
    handler.Reset();
    GetNameSeams().characters = nullptr;
    UseOnlyStrings("");
    InitTextFormats();
  }

  template <class R>
  CLetterBase* Make(R record, int32_t type) {
    // The type is set on the copy, so one record can be reused with several types; a class that
    // declines gives null.
    record.m_iType = type;
    return handler.CreateAndGet(record);
  }
  // The error a creation throws ("" when it throws none).
  template <class R>
  std::string Error(R record, int32_t type) {
    // Returns what() of a thrown CException, or an empty string when creation throws nothing.
    record.m_iType = type;
    try {
      handler.CreateElement(record);
    } catch (const CException& e) {
      return e.what();
    }
    return {};
  }
  static std::string Text(const CLetterBase* letter) { return CRealNews::Text(letter); }
  static std::string Header(const CLetterBase* letter) { return CRealNews::Header(letter); }
  std::vector<CLetterHandle> Mailbox() { return {player.Get()->GetLetters().begin(), player.Get()->GetLetters().end()}; }
  std::vector<CLetterHandle> Chronicle() { return {handler.GetChronicle().begin(), handler.GetChronicle().end()}; }
  static std::string Town(CStadtHandle town) { return NPlexa::Utf16ToUtf8(GetNames().GetTownName(town)); }
  static std::string Nation(uint32_t nation) { return NPlexa::Utf16ToUtf8(GetNames().GetText(CNames::kNation, nation)); }

  // The letter back from a save of itself alone.
  CLetterBase* Reload(const CLetterBase* letter) {
    const int32_t type = letter->GetType();
    std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { letter->Save(s); });
    MemStream in(image.data(), image.size());
    // The class's read function, as the handler holds it.
    const SLetterClass own = ReplaceLetterClass(type, {});
    ReplaceLetterClass(type, own);
    reloaded.reset(own.read(in, 2000));
    return reloaded.get();
  }

  CCaptainWorld world;
  STownNpcs townNpcs{world.npcs};
  LetterHandler& handler = GetLetterHandler();
  CHaendlerHandle player;
  CStadtHandle town;
  std::unique_ptr<CLetterBase> reloaded;
};

// Sets the one-byte fields of a class in order from a list of values (the rest keep theirs).
struct SByteSetter {
  const std::vector<uint8_t>& values;
  size_t next = 0;
  void operator()(uint8_t& v) {
    if (next < values.size()) v = values[next];
    ++next;
  }
  void operator()(auto&) {}
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

// ---------------------------------------------------------------------------------------
// Letters

TEST_F(LettersTest, AShipLostLetterTellsTheRouteAndTheLastShip) {
  CKonvoi& convoy = world.AddTraderConvoy(player, town, {TYP_BRIGG, TYP_BRIGG});
  SConvoyShipLostRecord lost;
  lost.convoy = convoy.GetConvoyHandle();
  lost.shipType = TYP_BRIGG;
  lost.barrels = 120;
  lost.cannons = 8;
  lost.sailors = 1500;
  const CLetterBase* first = Make(lost, 5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Mailbox(), std::vector{first->GetHandle()});
  EXPECT_TRUE(Has(Text(first), "ID_LETTER_CONVOY_SHIP_LOST_M{")) << Text(first);
  // Cannons and sailors appear as the last two arguments, the sailors grouped with a comma: 1500
  // gives "1,500".
  EXPECT_TRUE(Has(Text(first), "|8|1,500}")) << Text(first);
  EXPECT_FALSE(Has(Text(first), "_ADD"));
  EXPECT_EQ(Header(first), "ID_LETTER_CONVOY_SHIP_LOST_MHDR{}");

  // The last ship gone.
  while (convoy.GetShipCount() > 0) convoy.RemoveShip(convoy.GetShipHandle(0));
  CLetterBase* last = Make(lost, 5);
  EXPECT_TRUE(Text(last).ends_with("ID_LETTER_CONVOY_SHIP_LOST_ADD{}")) << Text(last);
  EXPECT_EQ(Text(Reload(last)), Text(last));
  // On an active route (ship type, empty flag, route flag) the "_A" texts.
  std::vector<uint8_t> onRoute{TYP_BRIGG, 1, 1};
  static_cast<CLetterConvoyShipLost*>(last)->Fields(SByteSetter{onRoute});
  EXPECT_TRUE(Text(last).starts_with("ID_LETTER_CONVOY_SHIP_LOST_A{")) << Text(last);
  EXPECT_EQ(Header(last), "ID_LETTER_CONVOY_SHIP_LOST_AHDR{}");

  lost.convoy = CConvoyHandle();
  // The refused creation delivers nothing, so the mailbox still holds the two letters made above.
  EXPECT_EQ(Error(lost, 5), "CLetterConvoyShipLost : received invalid convoy handle on creation");
  EXPECT_EQ(Mailbox().size(), 2u);
}

TEST_F(LettersTest, RatsListTheirGoodsTwoToALine) {
  const struct {
    int16_t lost[4];
    bool wheat, fruit, corn, meat;
    int breaks;
  } cases[] = {{{0, 5, 0, 7}, false, true, false, true, 0}, {{3, 5, 4, 7}, true, true, true, true, 2},
               {{3, 5, 0, 7}, true, true, false, true, 1}};
  for (const auto& c : cases) {
    SRatsRecord rats;
    rats.town = town;
    std::copy(std::begin(c.lost), std::end(c.lost), rats.lost);
    const std::string text = Text(Make(rats, 44));
    const auto goods = [](uint8_t g) { return "<t>" + NPlexa::Utf16ToUtf8(GoodsName(g)) + "<t>"; };
    EXPECT_EQ(Has(text, goods(0)), c.wheat) << text;
    EXPECT_EQ(Has(text, goods(1)), c.fruit) << text;
    EXPECT_EQ(Has(text, goods(4)), c.corn) << text;
    EXPECT_EQ(Has(text, goods(8)), c.meat) << text;
    int breaks = 0;
    // Counts each "<n>" by searching again from one past the previous match.
    for (size_t at = text.find("<n>"); at != std::string::npos; at = text.find("<n>", at + 1)) ++breaks;
    EXPECT_EQ(breaks, c.breaks) << text;
    if (c.breaks == 2) {
      EXPECT_TRUE(text.ends_with("<n>"));
    }
  }
  // From the town, to the player; a record of another type is refused.
  EXPECT_EQ(handler.GetElement(Mailbox().front())->GetSourceValue(), town.GetValue());
  SRatsRecord other;
  other.m_iType = 60;
  try {
    // The class checks the type in the record itself, so calling Create directly with type 60
    // throws.
    CLetterRats::Create(CLetterHandle(), other);
    ADD_FAILURE() << "a record of another class was taken";
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "CLetterRats::Create : received invalid create data class");
  }
}

TEST_F(LettersTest, ABuildingLostLetterKeepsItsCountThroughASave) {
  CStadt& seat = world.AddTown(1);
  seat.SetStateFlags(NTownFlags::kSeat);
  const CNPCHandle viceroy = world.npcs.Create(CStadt::kViceroy, seat.GetHandle());
  // The fake viceroy gets first name 12 and last name 34; the text must carry name 12's text.
  world.npcs.npcs[viceroy.GetValue()].first = 12;
  world.npcs.npcs[viceroy.GetValue()].last = 34;
  SBuildingLostRecord lost;
  lost.town = town;
  lost.count = 3;
  const CLetterBase* letter = Make(lost, 43);
  const std::string text = Text(letter);
  EXPECT_TRUE(Has(text, "ID_LETTER_BUILDING_LOST_00{" + Nation(1) + "|" + Town(town) + "|3}")) << text;
  EXPECT_TRUE(Has(text, "ID_LETTER_BUILDING_LOST_02{}")) << "no town of the nation is marked";
  EXPECT_TRUE(Has(text, "ID_LETTER_BUILDING_LOST_03{" + NPlexa::Utf16ToUtf8(GetNames().GetText(CNames::kFirstName, 12))))
      << text;
  EXPECT_EQ(Text(Reload(letter)), text);
}

TEST_F(LettersTest, PirateInformationAndCelebrationsLeaveOutWhatTheyHaveNot) {
  CKonvoi& convoy = world.AddTraderConvoy(player, town, {TYP_BRIGG});
  SPirateInfoRecord info;
  info.convoy = convoy.GetConvoyHandle();
  info.count = 2;
  // With kNoAmount the amount's argument is left empty, which gives the "||" in the text.
  info.amount = CLetterPirateInfo::kNoAmount;
  EXPECT_TRUE(Has(Text(Make(info, 27)), "||ID_HANDELSROUTE_PIRATEN_VERSENKT{}}"))
      << Text(handler.GetElement(Mailbox().front()));
  info.amount = 500;
  info.active = 1;
  // With an amount and the active flag set, the text has no empty argument and uses the _AKTIV
  // key.
  const std::string dated = Text(Make(info, 27));
  EXPECT_FALSE(Has(dated, "||")) << dated;
  EXPECT_TRUE(Has(dated, "ID_HANDELSROUTE_PIRATEN_AKTIV")) << dated;

  SCelebDoneRecord celebration;
  celebration.recipient = player;
  celebration.town = town;
  celebration.level = 1;
  // Level 1 uses a text without arguments, while level 3 names the town.
  EXPECT_EQ(Text(Make(celebration, 12)), "ID_LETTER_CELEB_DONE_TEXT_01{}");
  celebration.level = 3;
  EXPECT_EQ(Text(Make(celebration, 12)), "ID_LETTER_CELEB_DONE_TEXT_03{" + Town(town) + "}");
}

TEST_F(LettersTest, CreationErrorsNameTheClassAndDeliverNothing) {
  const struct {
    std::string error;
    std::string expected;
  } cases[] = {
      {Error(SCreateRecord{}, 28), "THandler::CreateElement - Create function returned null pointer"},
      {Error(SCaptainLetterRecord{}, 1), "CLetterUpgradeCaptain::Create : received invalid captain handle"},
      {Error(SConvoyAmountRecord{}, 9), "CLetterTreasureFound::Create : received invalid convoy handle"},
      {Error(SCaptainLetterRecord{}, 10), "CLetterBuccCapture::Create : Received invalid captain handle"},
      {Error(SWelcomeRecord{}, 13), "CLetterWelcome::Create : received invalid npc handle"},
      {Error(SAutoTradeAttackedRecord{}, 42), "CLetterAutoTradeAttacked::Create : bad convoy handle"},
      {Error(SDeleteLoMRecord{}, 8), "CLetterDeleteLoM : received invalid trader handle on creation"},
      {Error(SMissionLetterRecord{{0}, u"", u"", 7, 3}, 15), "CLetterMission::Create - Invalid letter source!"},
  };
  // None of the failed creations left a letter in the table or the mailbox.
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected);
  EXPECT_TRUE(Mailbox().empty());
  EXPECT_EQ(handler.GetCount(), 0u);
}

// ---------------------------------------------------------------------------------------
// Mission letters, orders and maps

TEST_F(LettersTest, TreasureMapsDrawTheirKeyPieceAwayFromTheChartEdges) {
  // A 100 by 100 chart always gives key piece 0. A 300 by 300 chart over 200 draws from seed 5
  // gives all nine pieces.
  GetWelt().GetRandom().Seed(5);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CLetterTreasureMap::DrawKeyPiece(100, 100), 0);
  std::set<uint8_t> keys;
  for (int i = 0; i < 200; ++i) keys.insert(CLetterTreasureMap::DrawKeyPiece(300, 300));
  EXPECT_EQ(keys.size(), 9u);

  for (int i = 0; i < 50; ++i) {
    // Each new map holds exactly one piece, never the key piece, and comes from a nation.
    auto* map = static_cast<CLetterTreasureMap*>(Make(SMapLetterRecord{{0}, 300, 300, ""}, 6));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::popcount(map->GetPiecesHeld()), 1);
    EXPECT_FALSE(map->GetPiecesHeld() >> map->GetTreasurePiece() & 1) << "the first piece is never the key";
    EXPECT_EQ(map->GetSourceKind(), CLetterBase::kFromNation);
  }
  auto* map = static_cast<CLetterTreasureMap*>(handler.GetElement(Mailbox().front()));
  // With eight pieces held, the missing piece 4 is the only one left. AddRandomPiece takes it, and
  // a second call leaves all nine bits, 511.
  for (uint8_t piece = 0; piece < 9; ++piece)
    if (piece != 4) map->AddPiece(piece);
  map->AddRandomPiece();
  EXPECT_TRUE(map->IsComplete()) << "eight pieces get the ninth";
  map->AddRandomPiece();
  EXPECT_EQ(map->GetPiecesHeld(), 511);
  EXPECT_EQ(FindMapLetter(map->GetHandle()), static_cast<const IMapLetter*>(map));
}

TEST_F(LettersTest, TheTreasureSearchSkipsCompleteMapsAndDeletionKeepsToItsTypes) {
  auto* first = static_cast<CLetterTreasureMap*>(Make(SMapLetterRecord{{0}, 300, 300, ""}, 6));
  auto* second = static_cast<CLetterTreasureMap*>(Make(SMapLetterRecord{{0}, 600, 300, ""}, 6));
  for (uint8_t piece = 0; piece < 9; ++piece) first->AddPiece(piece);
  // The search skips a complete map and gives the empty handle once no map is incomplete.
  EXPECT_EQ(NMissionLetters::FindIncompleteMap(), second->GetHandle());
  for (uint8_t piece = 0; piece < 9; ++piece) second->AddPiece(piece);
  EXPECT_EQ(NMissionLetters::FindIncompleteMap(), CLetterHandle());

  // A script map (type 7) takes its header key from the record's string and its position from the
  // record.
  const CLetterBase* script = Make(SMapLetterRecord{{0}, 10, 20, "ID_CHRONICLES_PLAGUE_HDR"}, 7);
  EXPECT_EQ(Header(script), "ID_CHRONICLES_PLAGUE_HDR{}");
  EXPECT_EQ(dynamic_cast<const IMapLetter*>(script)->GetMapPosition(), CMapPos(10, 20));
  const CLetterHandle log = Make(SMissionLetterRecord{{0}, u"a", u"b", 2, 3}, 15)->GetHandle();
  // DeleteOfType deletes only when the letter's type is in the list and returns true once. The two
  // treasure maps are what remain.
  EXPECT_FALSE(NMissionLetters::DeleteOfType(log, {6, 7}));
  EXPECT_TRUE(NMissionLetters::DeleteOfType(script->GetHandle(), {6, 7}));
  EXPECT_TRUE(NMissionLetters::DeleteOfType(log, {15}));
  EXPECT_FALSE(NMissionLetters::DeleteOfType(log, {15})) << "gone already";
  EXPECT_EQ(Mailbox().size(), 2u);
}

TEST_F(LettersTest, MissionLettersKeepTheScriptsTextsAndEndWithTheirOutcome) {
  CLetterBase* other = Make(SMissionLetterRecord{{0}, u"other", u"", town.GetValue(), 1}, 15);
  CLetterBase* log = Make(SMissionLetterRecord{{0}, u"Sail", u"Title", 2, CLetterBase::kCategoryOrder}, 15);
  ASSERT_TRUE(other && log);
  // Source value 2 is taken as a nation, and a town handle's value as a town.
  EXPECT_EQ(log->GetSourceKind(), CLetterBase::kFromNation);
  EXPECT_EQ(log->GetSourceValue(), 2u);
  EXPECT_EQ(other->GetSourceKind(), CLetterBase::kFromTown);
  EXPECT_EQ(log->GetStyle(), 2);

  // A new text moves it to the front.
  other->SetText(u"news");
  EXPECT_EQ(Mailbox().front(), other->GetHandle());
  log->SetHeader(u"New title");
  EXPECT_EQ(Header(log), "New title");

  // The order is the current mission when hidden logs are not asked for. The line prefixes the
  // IDCV_AKTUELLE_MISSION text to the letter's text.
  EXPECT_EQ(NMissionLetters::FindCurrentMission(player, false), log);
  EXPECT_EQ(NMissionLetters::FindCurrentMission(player, true), nullptr);
  EXPECT_EQ(NPlexa::Utf16ToUtf8(NMissionLetters::CurrentMissionLine(player, false)),
            NPlexa::Utf16ToUtf8(NPlexa::g_pStringMgr->GetText("IDCV_AKTUELLE_MISSION")) + "Sail");

  // Each completion appends once and marks the log done; it is no current mission then.
  EXPECT_TRUE(NMissionLetters::Complete(log->GetHandle(), u" Done."));
  EXPECT_EQ(Text(log), "Sail Done.");
  EXPECT_TRUE(log->IsRead());
  EXPECT_TRUE(NMissionLetters::Complete(log->GetHandle(), u" Done."));
  EXPECT_EQ(Text(log), "Sail Done. Done.");
  // An outcome after a line that ends in its full stop starts a line of its own.
  log->SetText(u"Paid on completion: 750 gold.");
  EXPECT_TRUE(NMissionLetters::Complete(log->GetHandle(), u"The task is done."));
  EXPECT_EQ(Text(log), "Paid on completion: 750 gold.\nThe task is done.");
  // A treasure map is no mission letter, so Complete refuses it; the log is read now, so no
  // current mission is left.
  EXPECT_FALSE(NMissionLetters::Complete(Make(SMapLetterRecord{{0}, 300, 300, ""}, 6)->GetHandle(), u"x"));
  EXPECT_EQ(NMissionLetters::FindCurrentMission(player, false), nullptr);

  // A hidden log is the current mission until it is done, shown with its own text.
  CLetterBase* hidden = Make(SMissionLetterRecord{{0}, u"Hidden", u"", 1, CLetterBase::kCategoryHiddenLog}, 15);
  // Asked for hidden logs, the search finds this one; its line is its own text without the prefix.
  EXPECT_EQ(NMissionLetters::FindCurrentMission(player, true), hidden);
  EXPECT_EQ(NPlexa::Utf16ToUtf8(NMissionLetters::CurrentMissionLine(player, true)), "Hidden");
  hidden->SetRead(true);
  EXPECT_EQ(NMissionLetters::FindCurrentMission(player, false), nullptr);

  // Texts outside the basic plane survive a save.
  log->SetText(u"\U0001F6A2 \u00e9");
  EXPECT_EQ(Text(Reload(log)), Text(log));
  EXPECT_EQ(Reload(log)->GetCategory(), CLetterBase::kCategoryOrder);
}

TEST_F(LettersTest, AnAnnexationOrderIsDoneOnceReadAndAchievedOnlyThen) {
  CStadt& seat = world.AddTown(2);
  const CNPCHandle viceroy = world.npcs.Create(CStadt::kViceroy, seat.GetHandle());
  const CNPCHandle governor = world.npcs.Create(CStadt::kGovernor, seat.GetHandle());
  SAnnexationOrderRecord order;
  order.npc = governor;
  order.target = 3;
  // The record's character is a governor, so no order is made.
  EXPECT_EQ(Make(order, 47), nullptr) << "only a viceroy gives orders";
  order.npc = viceroy;
  auto* letter = dynamic_cast<CLetterAnnexationOrder*>(Make(order, 47));
  ASSERT_NE(letter, nullptr);
  // The ordering nation is the nation of the viceroy's seat, and the source is that seat town.
  EXPECT_EQ(letter->GetOrderingNation(), 2);
  EXPECT_EQ(letter->GetTargetNation(), 3);
  EXPECT_EQ(letter->GetSourceValue(), seat.GetHandle().GetValue());

  // Which annexation closes it is the nations' test; the letter itself is achieved only once
  // it is done, and tells its outcome only then.
  letter->MarkAchieved();
  EXPECT_FALSE(letter->IsAchieved());
  EXPECT_FALSE(Has(Text(letter), "ID_MISSION_"));
  letter->SetRead(true);
  const auto outcome = [](const char* key) { return NPlexa::Utf16ToUtf8(NPlexa::g_pStringMgr->GetText(key)); };
  // Once read but not achieved, the text ends with the failed outcome; achieved, it ends with the
  // achieved one.
  EXPECT_TRUE(Text(letter).ends_with("}" + outcome("ID_MISSION_FAILED"))) << Text(letter);
  letter->MarkAchieved();
  EXPECT_TRUE(Text(letter).ends_with("}" + outcome("ID_MISSION_ACHIEVED"))) << Text(letter);
  EXPECT_TRUE(static_cast<CLetterAnnexationOrder*>(Reload(letter))->IsAchieved());
}

// ---------------------------------------------------------------------------------------
// Chronicle entries

TEST_F(LettersTest, AnAnnexationEntryCountsTheTownsAndKeepsTheRankOfItsDay) {
  CStadt& second = world.AddTown(1);
  player.Get()->SetRank(3);
  SAnnexationRecord annex;
  annex.town = town;
  annex.oldNation = 1;
  annex.newNation = 2;
  // With the town moved to nation 2, nation 1 keeps one town besides this one and the _01 text is
  // chosen; a third town gives _00.
  town.Get()->AddToNation(2, false);
  const CLetterBase* two = Make(annex, 25);
  EXPECT_TRUE(Has(Text(two), "ID_CHRONICLES_TOWN_ANNEX_01{")) << "one town left: " << Text(two);
  world.AddTown(1);
  const CLetterBase* three = Make(annex, 25);
  EXPECT_TRUE(Has(Text(three), "ID_CHRONICLES_TOWN_ANNEX_00{")) << Text(three);
  EXPECT_TRUE(Text(three).ends_with("|" + Nation(1) + "|2}")) << Text(three);
  EXPECT_TRUE(Text(three).ends_with("}")) << "no seat, names 255: no added sentence";
  EXPECT_FALSE(Has(Text(three), "_ADD_"));

  // Rank 3 stays, the name is today's.
  player.Get()->SetRank(7);
  player.Get()->SetNames(4, 9);
  const std::string rank3 = NPlexa::Utf16ToUtf8(GetNames().GetText(CNames::kRank, 3));
  EXPECT_TRUE(Has(Text(three), "{" + rank3 + "|" + NPlexa::Utf16ToUtf8(player.Get()->GetName()) + "|")) << Text(three);

  // With a new seat and governor names the _ADD_01 sentence names the nation and the seat; without
  // a seat the _ADD_00 sentence is used.
  annex.newSeat = second.GetHandle();
  annex.governorFirst = 5;
  annex.governorLast = 6;
  EXPECT_TRUE(Has(Text(Make(annex, 25)), "ID_CHRONICLES_TOWN_ANNEX_ADD_01{" + Nation(1) + "|" + Town(second.GetHandle())));
  annex.newSeat = CStadtHandle();
  EXPECT_TRUE(Has(Text(Make(annex, 25)), "ID_CHRONICLES_TOWN_ANNEX_ADD_00{"));

  // Nation 4 is refused before the empty town is checked. With nation 0 the town error comes next.
  annex.newNation = 4;
  annex.town = CStadtHandle();
  EXPECT_EQ(Error(annex, 25), "CChronicleAnnexation::Create : received invalid nation id(s)");
  annex.newNation = 0;
  EXPECT_EQ(Error(annex, 25), "CChronicleAnnexation::Create : received invalid town handle");
  // Entries are public and in no mailbox.
  EXPECT_EQ(Chronicle().size(), 4u);
  EXPECT_TRUE(Mailbox().empty());
}

TEST_F(LettersTest, TownNationAndPlayerEntriesChooseTheirTexts) {
  // From the creator: the world's change of a relation.
  GetWelt().SetNationRelation(1, 2, 0);
  // Setting war makes a WAR_BEGIN entry, and setting the relation back to 0 makes a WAR_END entry
  // in front of it.
  GetWelt().SetNationRelation(1, 2, CNation::kWar);
  ASSERT_FALSE(Chronicle().empty());
  const CLetterBase* war = handler.GetElement(Chronicle().front());
  EXPECT_EQ(Text(war), "ID_CHRONICLES_WAR_BEGIN{" + Nation(1) + "|" + Nation(2) + "}");
  EXPECT_EQ(Header(war), "ID_CHRONICLES_WAR_BEGIN_HDR{}");
  GetWelt().SetNationRelation(1, 2, 0);
  EXPECT_EQ(Header(handler.GetElement(Chronicle().front())), "ID_CHRONICLES_WAR_END_HDR{}");
  EXPECT_EQ(Error(SNationRelationsRecord{{0}, 1, 4}, 20),
            "CChronicleNationRelations::Create : received invalid nation number(s)");

  // Goods id 16 is refused and 15 is accepted. A set flag adds the _ADD sentence.
  EXPECT_EQ(Error(SLowPriceRecord{{0}, town, 16, 0}, 45), "CChronicleLowPrice::Create : received invalid goods id");
  EXPECT_TRUE(Has(Text(Make(SLowPriceRecord{{0}, town, 15, 1}, 45)), "ID_CHRONICLES_LOWPRICE_ADD{}"));
  // A new governor entry needs a governor in the town and the governor-seat flag; without them
  // creation fails.
  EXPECT_EQ(Error(STownLetterRecord{{0}, town}, 46), "CChronicleNewGovernor::Create - Bad town handle or no gov present");
  world.npcs.Create(CStadt::kGovernor, town);
  town.Get()->SetStateFlags(NTownFlags::kGovernorSeat);
  EXPECT_EQ(Header(Make(STownLetterRecord{{0}, town}, 46)), "ID_CHRONICLES_NEW_GOVERNOR_HDR{" + Town(town) + "}");

  const struct {
    uint32_t rank;
    std::string second;
  } ranks[] = {{1, "ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_00{}"},
               {0, "ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_01{" + std::to_string(CHaendler::kRankTable[0].maxConvoys) +
                       "|" + std::to_string(CHaendler::kRankTable[0].maxLicences) + "}"},
               {12, "ID_CHRONICLES_PLAYER_LEVELUP_TEXT_01_04{}"}};
  for (const auto& r : ranks) {
    player.Get()->SetRank(r.rank);
    EXPECT_TRUE(Text(Make(SCreateRecord{}, 58)).ends_with(r.second)) << r.rank;
  }

  SStormRecord storm;
  storm.direction = 2;
  EXPECT_EQ(Text(Make(storm, 40)), "ID_CHRONICLES_NEW_STORM_SW{}");
  storm.direction = 0x100;
  // The direction is kept as one byte, so 0x100 is stored as 0 and gives the NE text.
  EXPECT_EQ(Text(Make(storm, 40)), "ID_CHRONICLES_NEW_STORM_NE{}") << "only the low byte is kept";
  EXPECT_TRUE(Mailbox().empty());

  // The scripts clear the entries of one type.
  const size_t entries = Chronicle().size();
  // Both storm entries made above are type 40, so the chronicle shrinks by two and none of type 40
  // remain.
  NMissionLetters::ClearChronicles(40);
  EXPECT_EQ(Chronicle().size(), entries - 2);
  for (CLetterHandle entry : Chronicle()) EXPECT_NE(handler.GetElement(entry)->GetType(), 40);
}

TEST_F(LettersTest, PirateAndBuccaneerEntriesStoreTheWinnerOfTheirDay) {
  // Pirate id 30 is out of range, and so is winner 4 with pirate 0; both give the same error.
  EXPECT_EQ(Error(SPirateKilledRecord{{0}, {}, 30, 0}, 22), "CChroniclePirateKilled::Create : received invalid pirate id");
  EXPECT_EQ(Error(SPirateKilledRecord{{0}, {}, 0, 4}, 22), "CChroniclePirateKilled::Create : received invalid pirate id");
  const auto* navy = static_cast<const CChroniclePirateKilled*>(Make(SPirateKilledRecord{{0}, {}, 3, 2}, 22));
  // Without a trader the winning nation is stored offset: nation 2 gives 130. With the player the
  // winner is the player's rank, 5.
  EXPECT_EQ(navy->GetWinner(), 130);
  EXPECT_TRUE(Has(Text(navy), "ID_CHRONICLES_PIRATE_DESTROYED_02{"));
  player.Get()->SetRank(5);
  const auto* trader = static_cast<const CChroniclePirateKilled*>(Make(SPirateKilledRecord{{0}, player, 3, 2}, 22));
  EXPECT_EQ(trader->GetWinner(), 5);
  EXPECT_TRUE(Has(Text(trader), "ID_CHRONICLES_PIRATE_DESTROYED_00{"));

  // A buccaneer: a convoy of that type whose captain bears a buccaneer's name.
  CKonvoi& buccaneer = world.AddSeaConvoy(CONVOY_MILITARY, 1, CMapPos(1000, 1000), {TYP_BRIGG});
  buccaneer.SetType(CONVOY_BUCCANEER, 1);
  CKonvoi& navyConvoy = world.AddSeaConvoy(CONVOY_MILITARY, 1, CMapPos(1000, 1000), {TYP_BRIGG});
  SBuccaneerDestroyedRecord destroyed{{0}, navyConvoy.GetConvoyHandle(), 2};
  // The navy convoy is not a buccaneer, so its class declines and the handler reports a null
  // creation.
  EXPECT_EQ(Error(destroyed, 49), "THandler::CreateElement - Create function returned null pointer");
  destroyed.convoy = buccaneer.GetConvoyHandle();
  // Winner 255 stands for the player, and the player's rank 5 is stored; winner 2 is stored as the
  // nation.
  destroyed.winner = 255;
  const auto* byPlayer = static_cast<const CChronicleBuccaneerDestroyed*>(Make(destroyed, 49));
  ASSERT_NE(byPlayer, nullptr);
  EXPECT_EQ(byPlayer->GetWinner(), 5);
  EXPECT_TRUE(byPlayer->IsByPlayer());
  destroyed.winner = 2;
  const auto* byNation = static_cast<const CChronicleBuccaneerDestroyed*>(Make(destroyed, 49));
  EXPECT_EQ(byNation->GetWinner(), 2);
  EXPECT_FALSE(byNation->IsByPlayer());
  // The key holds the buccaneer's nation as two digits, padded with a zero below 10.
  EXPECT_TRUE(Has(Text(byNation), "ID_CHRONICLES_BUCCANEER_DESTROYED_NAT_" + std::string(buccaneer.GetNation() < 10 ? "0" : "") +
                                      std::to_string(buccaneer.GetNation()) + "_02{"))
      << Text(byNation);

  SBuccaneerAttackTownRecord deed{{0}, town, buccaneer.GetConvoyHandle(), 12, 0, 1, 0};
  // Kind 0 has no text and shows "ERROR". Kind 1 failed gives the FAILED text on land or at sea,
  // and succeeded on land gives LAND.
  EXPECT_EQ(Text(Make(deed, 48)), "ERROR");
  deed.kind = 1;
  for (uint8_t land : {0, 1}) {
    deed.success = 0;
    deed.land = land;
    EXPECT_TRUE(Text(Make(deed, 48)).starts_with("ID_CHRONICLES_BUCC_ATTACK_FAILED{")) << int{land};
  }
  deed.success = 1;
  EXPECT_TRUE(Text(Make(deed, 48)).starts_with("ID_CHRONICLES_BUCC_ATTACK_LAND{"));
  deed.kind = 4;
  deed.number = 1234;
  // Kind 4 shows the number grouped: 1234 gives "1,234".
  EXPECT_TRUE(Text(Make(deed, 48)).ends_with("|1,234}"));

  // A navy's add flag is not saved.
  SConvoyAttackRecord sunk{{0}, navyConvoy.GetConvoyHandle(), buccaneer.GetConvoyHandle(), 1};
  const CLetterBase* entry = Make(sunk, 35);
  EXPECT_TRUE(Has(Text(entry), "ID_CHRONICLES_MILITARY_DESTROYED_ADD{"));
  // The entry shows the _ADD sentence when made, but the flag is not in its save, so the reloaded
  // copy lacks it.
  EXPECT_FALSE(Has(Text(Reload(entry)), "_ADD"));
  EXPECT_EQ(Error(SConvoyAttackRecord{}, 34), "CChronicleMilitaryAttackTrader::Create : Bad convoy handle");
}

TEST_F(LettersTest, IslandEntriesReadTheIslandSeam) {
  convoyfake::CIsland& island = world.islands.Add(CMapPos(2000, 1500));
  island.portShips = 4;
  world.islands.AddConvoy(island.self, world.AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(2000, 1500), {TYP_BRIGG}).GetConvoyHandle());
  const CLetterBase* growth = Make(SIslandRecord{{0}, island.self, 0}, 29);
  // With four port ships and one convoy at the island, the growth text shows 5.
  EXPECT_EQ(Text(growth), "ID_CHRONICLES_PIRATE_ISLAND_GROWTH{" +
                              NPlexa::Utf16ToUtf8(GetNames().GetText(CNames::kPirateName, 3)) + "|5}");
  const CLetterBase* known = Make(SIslandRecord{{0}, island.self, 0}, 30);
  const int32_t region = GetMapPosDescrIdx(2000, 1500).region;
  // The known entry ends with the region text for the island's position.
  EXPECT_TRUE(Text(known).ends_with(" " + NPlexa::Utf16ToUtf8(GetNames().GetMapPositionText(region, false))));
  EXPECT_TRUE(Has(Text(Make(SIslandRecord{{0}, island.self, 1}, 32)), "ID_CHRONICLES_PIRATE_ISLAND_DESTROYED_00{"));
  EXPECT_EQ(Error(SIslandRecord{{0}, CIslandHandle::Make(9, 1), 0}, 31),
            "CChroniclePirateIslandNew::Create : received invalid island handle");
  SPirateHuntRecord hunt{{0}, 1, island.self};
  EXPECT_TRUE(Has(Text(Make(hunt, 50)), "IDM_GOV_PIRATE_HUNT_TEXT{"));
  hunt.island = CIslandHandle::Make(9, 1);
  // With an island handle that names nothing, creation fails inside the handle fetch rather than
  // in the class's own check.
  EXPECT_TRUE(Has(Error(hunt, 50), "CIslandHandle::Fetch->() - object pointer is 0"));
}

// ---------------------------------------------------------------------------------------
// Made by their creators, through the real news services

// The towns' conditions and licence, the player's rank and the town-full letter: each creator
// makes one element of its type the first time; a repeat, or a condition a buccaneer caused
// (his convoy reports the deed itself), makes none.
TEST_F(LettersTest, TownsAndThePlayerMakeTheirNewsFromTheirCreators) {
  // The real news services stay in use while news lives, for the whole test.
  CRealNews news;
  CStadt& place = *town.Get();
  CStadt& struck = world.AddTown(2);
  CHaendler& me = *player.Get();
  me.SetHomeTown(town);
  const std::string name = Town(town);
  const struct {
    const char* what;
    std::function<void()> run;
    std::vector<int32_t> chronicle, mailbox;  // the types it adds, newest first
    std::string header;                       // of the newest element it adds ("": any)
  } cases[] = {
      {"plague", [&] { place.SetPlague(true); }, {16}, {}, "ID_CHRONICLES_PLAGUE_HDR{" + name + "}"},
      {"plague again", [&] { place.SetPlague(true); }, {}, {}, ""},
      {"a buccaneer's plague", [&] { struck.SetPlague(false); }, {}, {}, ""},
      {"gold rush", [&] { place.SetGoldRush(); }, {17}, {}, "ID_CHRONICLES_GOLDRUSH_HDR{" + name + "}"},
      {"rats", [&] { place.SetRats(true); }, {36}, {}, "ID_CHRONICLES_RATS_HDR{" + name + "}"},
      {"a buccaneer's rats", [&] { struck.SetRats(false); }, {}, {}, ""},
      {"licence", [&] { place.GrantLicence(0); }, {51}, {}, "ID_CHRONICLES_NEW_LICENCE_HDR{}"},
      {"licence held", [&] { place.GrantLicence(0); }, {}, {}, ""},
      {"rank 1", [&] { me.SetRank(1); }, {58}, {}, ""},
      {"rank 2", [&] { me.SetRank(2); }, {58}, {55}, "ID_LETTER_REP_HDR{}"},
      {"rank 3", [&] { me.SetRank(3); }, {58}, {}, ""},
      {"town full", [&] { me.SendTownFullLetter(town); }, {}, {60}, "ID_LETTER_TOWNFULL_HDR{" + name + "}"},
      {"town full again", [&] { me.SendTownFullLetter(struck.GetHandle()); }, {}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Counts before each case, so only the elements the case adds are compared.
    const size_t entries = CRealNews::Chronicle().size(), letters = CRealNews::Mailbox(player).size();
    c.run();
    const std::vector<int32_t> chronicle = CRealNews::Types(CRealNews::Chronicle());
    const std::vector<int32_t> mailbox = CRealNews::Types(CRealNews::Mailbox(player));
    ASSERT_EQ(chronicle.size(), entries + c.chronicle.size());
    ASSERT_EQ(mailbox.size(), letters + c.mailbox.size());
    // Both lists are newest first, so the first n types are the ones just added.
    const auto added = [](const std::vector<int32_t>& all, size_t n) { return std::vector<int32_t>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)); };
    EXPECT_EQ(added(chronicle, c.chronicle.size()), c.chronicle);
    EXPECT_EQ(added(mailbox, c.mailbox.size()), c.mailbox);
    const CLetterBase* newest = !c.mailbox.empty()     ? CRealNews::Mailbox(player).front()
                                : !c.chronicle.empty() ? CRealNews::Chronicle().front()
                                                       : nullptr;
    if (!c.header.empty()) {
      EXPECT_EQ(Header(newest), c.header);
    }
  }
  // Famine: a peopled town without food, day by day, until it starves.
  CKontor& office = *CreateKontor(world.AddTrader(1).GetHandle(), town);
  world.Furnish(office, NGoods::HOLZ, NGoods::RUM);
  place.RecountHousing();
  place.SetPopulationFromHousing();
  ASSERT_GT(place.GetPopulation(), 0);
  for (uint8_t g : {NGoods::WEIZEN, NGoods::FRUCHT, NGoods::MAIS, NGoods::FLEISCH}) place.GetGoods().SetUnits(g, 0);
  const size_t before = CRealNews::Chronicle().size();
  // At most 12 daily satisfaction updates, until famine starts; one more update must not add a
  // second starvation entry.
  for (int day = 0; day < 12 && !place.HasState(NTownState::kFamine); ++day) place.UpdateSatisfaction();
  ASSERT_TRUE(place.HasState(NTownState::kFamine));
  place.UpdateSatisfaction();
  ASSERT_EQ(CRealNews::Chronicle().size(), before + 1) << "once, when it starts";
  EXPECT_EQ(Header(CRealNews::Chronicle().front()), "ID_CHRONICLES_STARVATION_HDR{" + name + "}");

  // The licence's entry names the town and the rank of its day; the rank letter comes from
  // the home town.
  const std::vector<const CLetterBase*> entries = CRealNews::Chronicle();
  const auto licence = std::find_if(entries.begin(), entries.end(), [](const CLetterBase* entry) {
    return entry->GetType() == NLetterType::kChronicleNewLicence;
  });
  ASSERT_NE(licence, entries.end());
  EXPECT_TRUE(Text(*licence).ends_with("|" + name + "}")) << Text(*licence);
  EXPECT_TRUE(Has(Text(*licence), "{" + NPlexa::Utf16ToUtf8(GetNames().GetText(CNames::kRank, 0)) + "|")) << Text(*licence);
  // The mailbox is newest first, so its back is the oldest letter, the rank 2 letter (type 55),
  // which comes from the home town.
  const CLetterBase* rep = CRealNews::Mailbox(player).back();
  EXPECT_EQ(rep->GetType(), NLetterType::kRep);
  EXPECT_EQ(rep->GetSourceValue(), town.GetValue());
}

// A loan falls due: the debtor who can pay hears by letter 4 what he paid back, the creditor
// of a loan without a debtor by letter 3 what came back to him; a debtor short of the gold
// gets no letter until the day he pays.
TEST_F(LettersTest, LoansThatFallDueWriteToTheTraderWhoseGoldMoved) {
  CRealNews news;
  CHaendler& me = *player.Get();
  // Starts with 1000 gold, less than the 1300 the borrowed loan asks back.
  me.GetAccount().Init(1000, true);
  const uint32_t now = GetWelt().GetGameTime();
  LoanOffer borrowed;
  borrowed.town = town;
  borrowed.debtor = player;
  borrowed.amount = 1000;
  borrowed.repayment = 1300;
  borrowed.termDays = 30;
  LoanOffer lent = borrowed;
  lent.debtor = CHaendlerHandle();
  lent.creditor = player;
  lent.repayment = 1200;
  ASSERT_NE(CEventLoan::Schedule(borrowed, now + 10), CEventHandle());
  ASSERT_NE(CEventLoan::Schedule(lent, now + 20), CEventHandle());
  const auto runTo = [](uint32_t time) {
    GetWelt().SetTime(time);
    GetEventSystem().RunDue(time);
  };
  // At now + 10 the debtor cannot pay and gets no letter. After 5000 more gold, the lent loan pays
  // the creditor at now + 20, and the borrowed loan is paid one day after its first due time.
  runTo(now + 10);
  EXPECT_TRUE(CRealNews::Mailbox(player).empty()) << "1,000 gold do not pay back 1,300";
  me.GetAccount().Book(5000, CAccount::kOther);
  runTo(now + 20);
  runTo(now + 10 + CWelt::kTicksPerDay);
  const std::vector<const CLetterBase*> mailbox = CRealNews::Mailbox(player);
  // Newest first: letter 4 from the later payoff, then letter 3. Money is 1000 + 5000 + 1200 -
  // 1300 = 5900.
  ASSERT_EQ(CRealNews::Types(mailbox), (std::vector<int32_t>{4, 3}));
  EXPECT_TRUE(CRealNews::Chronicle().empty());
  EXPECT_EQ(me.GetMoney(), 1000 + 5000 + 1200 - 1300);
  for (const CLetterBase* letter : mailbox) {
    EXPECT_EQ(letter->GetSourceValue(), town.GetValue());
    EXPECT_TRUE(Text(letter).ends_with("|" + Town(town) + "}")) << Text(letter);
  }
  EXPECT_TRUE(Text(mailbox[0]).starts_with("ID_LETTER_AUTO_LOAN_PAYOFF_TEXT{")) << Text(mailbox[0]);
  EXPECT_TRUE(Text(mailbox[1]).starts_with("ID_LETTER_TOWN_LOAN_PAYOFF_TEXT{")) << Text(mailbox[1]);
  EXPECT_EQ(Text(Reload(mailbox[0])), Text(mailbox[0]));
}

// Each storm is news; the entry tells from which side of the chart it came.
TEST_F(LettersTest, EveryStormIsNewsOfTheSideItCameFrom) {
  CRealNews news;
  CRandom random;
  // Keeps no storms, so each Work adds exactly one new storm, found by comparing handle sets.
  world.KeepStorms(0, random);
  auto& event = *static_cast<CEventStorm*>(GetEventSystem().GetElement(CEventStorm::Create()));
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    std::set<uint32_t> before;
    GetWelt().Storms().WalkTakingNextFirst([&](CUnwetterHandle storm) { before.insert(storm.GetValue()); });
    event.Work();
    CUnwetterHandle made;
    GetWelt().Storms().WalkTakingNextFirst([&](CUnwetterHandle storm) {
      if (!before.count(storm.GetValue())) made = storm;
    });
    ASSERT_NE(made.Get(), nullptr);
    const CMapPos from = made.Get()->GetPos();
    // A storm starting at x -300 or y 4200 counts as coming from the south-west side; any other
    // start counts as north-east.
    const bool westOrSouth = from.x == -300 || from.y == 4200;
    ASSERT_EQ(CRealNews::Chronicle().size(), size_t(i + 1));
    const std::string text = Text(CRealNews::Chronicle().front());
    EXPECT_EQ(text, westOrSouth ? "ID_CHRONICLES_NEW_STORM_SW{}" : "ID_CHRONICLES_NEW_STORM_NE{}")
        << from.x << "," << from.y;
    seen.insert(text);
  }
  // Over 16 storms both sides must have come up.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(Mailbox().empty());
}

// ---------------------------------------------------------------------------------------
// Every class, its texts and its save block

namespace {
// Builds the texts of a class for every combination of its byte fields' values and finds no
// key missing and no place left unfilled.
template <class T>
void CheckTexts(std::vector<std::vector<uint8_t>> ranges, std::set<std::string>& keys) {
  // at works as an odometer over the ranges, so every combination is built once: {any, any} gives
  // 16 letters, and empty ranges give exactly one.
  std::vector<uint8_t> values(ranges.size());
  std::vector<size_t> at(ranges.size(), 0);
  for (;;) {
    for (size_t i = 0; i < ranges.size(); ++i) values[i] = ranges[i][at[i]];
    T letter{CLetterHandle()};
    // Only classes that have Fields get values set; the others are built once with their defaults.
    if constexpr (requires { letter.Fields(std::declval<SByteSetter&>()); }) {
      SByteSetter setter{values};
      letter.Fields(setter);
    }
    std::u16string text, header;
    letter.GetText(text);
    letter.GetHeader(header);
    for (const std::u16string* s : {&text, &header}) {
      const std::string utf8 = NPlexa::Utf16ToUtf8(*s);
      // A '[' or '%' left in a text or header means a key or place the table did not fill.
      EXPECT_EQ(utf8.find('['), std::string::npos) << T::kName << ": " << utf8;
      EXPECT_EQ(utf8.find("%"), std::string::npos) << T::kName << ": " << utf8;
      keys.insert(T::kName);
    }
    size_t i = 0;
    for (; i < ranges.size(); ++i) {
      // Advances the first index and carries into the next when one wraps. When the last wraps
      // too, every combination has been built.
      if (++at[i] < ranges[i].size()) break;
      at[i] = 0;
    }
    if (i == ranges.size()) return;
  }
}

std::vector<uint8_t> Range(uint8_t from, uint8_t to) {
  std::vector<uint8_t> r;
  // Counting in int lets a range end at 255 without wrapping the loop variable.
  for (int v = from; v <= to; ++v) r.push_back(static_cast<uint8_t>(v));
  return r;
}
}  // namespace

TEST_F(LettersTest, EveryClassBuildsItsTextsOverItsFieldsFromTheGamesTables) {
  // Loads the game's full tables in place of the fixture's letters table, so real keys and formats
  // are checked.
  UseOnlyStrings(ReadLocaTables());
  player.Get()->SetNames(3, 4);
  const auto any = Range(0, 3);
  const auto flag = Range(0, 1);
  std::set<std::string> checked;
  CheckTexts<CLetterUpgradeCaptain>({any, any}, checked);
  CheckTexts<CLetterFreeLoan>({flag}, checked);
  CheckTexts<CLetterLoanPayoff>({}, checked);
  CheckTexts<CLetterAutoLoanPayoff>({}, checked);
  CheckTexts<CLetterConvoyShipLost>({Range(0, 17), flag, {0}}, checked);
  CheckTexts<CLetterConvoyShipLost>({{1}, flag, flag}, checked);
  CheckTexts<CLetterTreasureMap>({}, checked);
  CheckTexts<CLetterDeleteLoM>({flag, any}, checked);
  CheckTexts<CLetterTreasureFound>({}, checked);
  CheckTexts<CLetterBuccCapture>({Range(0, 49), any}, checked);
  CheckTexts<CLetterBuccFlee>({Range(0, 49)}, checked);
  CheckTexts<CLetterCelebDone>({Range(0, 3)}, checked);
  CheckTexts<CLetterWelcome>({any, any}, checked);
  CheckTexts<CLetterTreasureRaid>({}, checked);
  CheckTexts<CLetterPirateInfo>({any, any, any, flag}, checked);
  CheckTexts<CLetterAutoTradeReport>({}, checked);
  // Pirates or navy by name or nation; the rows all shown or all left out.
  for (uint8_t counts : {0, 2}) {
    // 17 fields all set to the same count, 0 or 2, so the rows are either all shown or all left
    // out. The first two fields and the two flags at the end vary.
    std::vector<std::vector<uint8_t>> report(17, {counts});
    report[0] = flag;
    report[1] = any;
    report.push_back(flag);  // disband
    report.push_back(flag);  // lost
    CheckTexts<CLetterAutoTradeAttacked>(report, checked);
  }
  CheckTexts<CLetterBuildingLost>({any, any, flag, any}, checked);
  CheckTexts<CLetterRats>({}, checked);
  CheckTexts<CLetterWifeLeave>({any, any, flag}, checked);
  CheckTexts<CLetterRep>({}, checked);
  CheckTexts<CLetterHostile>({any}, checked);
  CheckTexts<CLetterTownFull>({}, checked);
  CheckTexts<CLetterAnnexationOrder>({any, any, flag, flag}, checked);
  CheckTexts<CLetterPirateHunt>({Range(0, 29), Range(0, 47), flag}, checked);
  CheckTexts<CLetterWedding>({any, any, Range(0, 2)}, checked);
  CheckTexts<CChronicleEpidemic>({}, checked);
  CheckTexts<CChronicleGoldrush>({}, checked);
  CheckTexts<CChronicleTreasureFleetTown>({}, checked);
  CheckTexts<CChronicleStarvation>({}, checked);
  CheckTexts<CChronicleRats>({}, checked);
  CheckTexts<CChronicleNewPlayer>({any, any, Range(0, 16), any}, checked);
  CheckTexts<CChronicleNationRelations>({any, any, Range(0, 2)}, checked);
  CheckTexts<CChronicleAnnexation>({any, any, Range(0, 3), Range(0, 3), Range(0, 16), {3, 255}, {3, 255}}, checked);
  CheckTexts<CChronicleIndiansAttackTown>({}, checked);
  CheckTexts<CChronicleNewStorm>({Range(0, 2)}, checked);
  CheckTexts<CChronicleLowPrice>({Range(0, 15), flag}, checked);
  CheckTexts<CChronicleNewGovernor>({any, any, any}, checked);
  CheckTexts<CChronicleNewLicence>({Range(0, 16)}, checked);
  CheckTexts<CChronicleNewTown>({Range(0, 16), any}, checked);
  CheckTexts<CChroniclePlayerLevelup>({Range(0, 16)}, checked);
  CheckTexts<CChroniclePirateKilled>({Range(0, 29), {0, 5, 16, 128, 129, 130, 131}}, checked);
  CheckTexts<CChroniclePirateWins>({Range(0, 29), any}, checked);
  CheckTexts<CChroniclePirateIslandGrowth>({Range(0, 29), Range(0, 2)}, checked);
  CheckTexts<CChroniclePirateIslandKnown>({Range(0, 29), Range(0, 47)}, checked);
  CheckTexts<CChroniclePirateIslandNew>({Range(0, 29)}, checked);
  CheckTexts<CChroniclePirateIslandDestroyed>({Range(0, 29), flag, Range(0, 16)}, checked);
  CheckTexts<CChroniclePirateAttackTrader>({Range(0, 29)}, checked);
  CheckTexts<CChronicleMilitaryAttackTrader>({any, any}, checked);
  CheckTexts<CChronicleMilitaryDestroyed>({any, any}, checked);
  CheckTexts<CChronicleMilitaryAttackTown>({any, flag, flag}, checked);
  CheckTexts<CChroniclePirateAttackTown>({any, flag}, checked);
  CheckTexts<CChronicleBuccaneerAttackTown>({Range(0, 49), any, Range(1, 11), flag, flag}, checked);
  CheckTexts<CChronicleBuccaneerDestroyed>({Range(0, 49), Range(0, 5), any, {0}}, checked);
  CheckTexts<CChronicleBuccaneerDestroyed>({{7}, Range(0, 5), Range(0, 16), {1}}, checked);
  CheckTexts<CChroniclePlayerAttackTown>({Range(0, 16), flag, flag}, checked);
  CheckTexts<CChronicleTreasureFleetDefeated>({}, checked);
  // 55 class names are checked; the two classes with the scripts' texts make the 57 types.
  EXPECT_EQ(checked.size() + 2, 57u) << "every class but the two with the scripts' texts";
}

TEST_F(LettersTest, EveryClassSavesAndLoadsByteForByteAndDamagedBlocksAreRefused) {
  // One element of every class: the world it needs first.
  CStadt& seat = world.AddTown(1);
  seat.SetStateFlags(NTownFlags::kSeat);
  const CNPCHandle viceroy = world.npcs.Create(CStadt::kViceroy, seat.GetHandle());
  world.npcs.Create(CStadt::kGovernor, seat.GetHandle());
  const CNPCHandle bride = world.npcs.Create(CStadt::kGovernorFamily, seat.GetHandle());
  player.Get()->GetPlayerData()->SetWife(bride);
  player.Get()->SetHomeTown(town);
  CKonvoi& own = world.AddTraderConvoy(player, town, {TYP_BRIGG});
  CKonvoi& navy = world.AddSeaConvoy(CONVOY_MILITARY, 2, CMapPos(1000, 1000), {TYP_BRIGG});
  CKonvoi& buccaneer = world.AddSeaConvoy(CONVOY_MILITARY, 1, CMapPos(1000, 1000), {TYP_BRIGG});
  buccaneer.SetType(CONVOY_BUCCANEER, 1);
  CKonvoi& pirate = world.AddSeaConvoy(CONVOY_PIRATE, 4, CMapPos(2000, 1500), {TYP_BRIGG});
  const CIslandHandle island = world.islands.Add(CMapPos(2000, 1500)).self;
  const CCaptainHandle captain = own.GetCaptainHandle();
  const CStadtHandle home = seat.GetHandle();
  LoanOffer loan;
  loan.town = town;
  loan.debtor = player;
  loan.creditor = player;
  loan.amount = 5000;

  // Moves time 77 ticks on, so the saved delivery times differ from the start time.
  GetWelt().SetTime(GetWelt().GetGameTime() + 77);
  std::vector<CLetterBase*> made{
      Make(SCaptainLetterRecord{{0}, captain}, 1),
      Make(SFreeLoanRecord{{0}, player, town, 1}, 2),
      Make(SLoanRecord{{0}, loan}, 3),
      Make(SLoanRecord{{0}, loan}, 4),
      Make(SConvoyShipLostRecord{{0}, own.GetConvoyHandle(), TYP_BRIGG, 1, 2, 3}, 5),
      Make(SMapLetterRecord{{0}, 300, 300, ""}, 6),
      Make(SMapLetterRecord{{0}, 30, 40, "ID_LETTER_REP_HDR"}, 7),
      Make(SDeleteLoMRecord{{0}, 1, 2, town, player}, 8),
      Make(SConvoyAmountRecord{{0}, own.GetConvoyHandle(), 900}, 9),
      Make(SCaptainLetterRecord{{0}, captain}, 10),
      Make(SBuccFleeRecord{{0}, captain, own.GetConvoyHandle()}, 11),
      Make(SCelebDoneRecord{{0}, player, town, 2}, 12),
      Make(SWelcomeRecord{{0}, player, viceroy}, 13),
      Make(SConvoyAmountRecord{{0}, own.GetConvoyHandle(), 1200}, 14),
      Make(SMissionLetterRecord{{0}, u"body", u"subject", home.GetValue(), 3}, 15),
      Make(STownLetterRecord{{0}, town}, 16),
      Make(STownLetterRecord{{0}, town}, 17),
      Make(STownLetterRecord{{0}, town}, 18),
      Make(SNewPlayerRecord{{0}, town, player}, 19),
      Make(SNationRelationsRecord{{0}, 0, 3}, 20),
      Make(SPirateKilledRecord{{0}, player, 4, 1}, 22),
      Make(SPirateWinsRecord{{0}, 4, 2}, 23),
      Make(STownLetterRecord{{0}, town}, 24),
      Make(SAnnexationRecord{{0}, town, 1, 2, home, 3, 4}, 25),
      Make(SPirateInfoRecord{{0}, 300, 2, 1, own.GetConvoyHandle()}, 27),
      Make(SIslandRecord{{0}, island, 0}, 29),
      Make(SIslandRecord{{0}, island, 0}, 30),
      Make(SIslandRecord{{0}, island, 0}, 31),
      Make(SIslandRecord{{0}, island, 1}, 32),
      Make(SConvoyAttackRecord{{0}, pirate.GetConvoyHandle(), own.GetConvoyHandle(), 0}, 33),
      Make(SConvoyAttackRecord{{0}, navy.GetConvoyHandle(), own.GetConvoyHandle(), 0}, 34),
      Make(SConvoyAttackRecord{{0}, navy.GetConvoyHandle(), buccaneer.GetConvoyHandle(), 1}, 35),
      Make(STownLetterRecord{{0}, town}, 36),
      Make(STownAttackRecord{{0}, navy.GetConvoyHandle(), town, 1, 0}, 37),
      Make(STownAttackRecord{{0}, pirate.GetConvoyHandle(), town, 0, 0}, 38),
      Make(SIndiansAttackRecord{{0}, town, 40}, 39),
      Make(SStormRecord{{0}, 1}, 40),
      Make(SAutoTradeAttackedRecord{{0}, own.GetConvoyHandle(), {1, 3, 2, 1}, {10, 2, 30}, 1, 4000}, 42),
      Make(SBuildingLostRecord{{0}, town, 2}, 43),
      Make(SRatsRecord{{0}, town, {1, 2, 3, 4}}, 44),
      Make(SLowPriceRecord{{0}, town, 5, 1}, 45),
      Make(STownLetterRecord{{0}, home}, 46),
      Make(SAnnexationOrderRecord{{0}, viceroy, 3, 99999, 0}, 47),
      Make(SBuccaneerAttackTownRecord{{0}, town, buccaneer.GetConvoyHandle(), 4, 0, 1, 50}, 48),
      Make(SBuccaneerDestroyedRecord{{0}, buccaneer.GetConvoyHandle(), 2}, 49),
      Make(SPirateHuntRecord{{0}, 1, island}, 50),
      Make(STownLetterRecord{{0}, town}, 51),
      Make(SNewTownRecord{{0}, town, 1}, 52),
      Make(SWifeLeaveRecord{{0}, 1}, 53),
      Make(STownAttackRecord{{0}, {}, town, 1, 1}, 54),
      Make(SCreateRecord{}, 55),
      Make(SCreateRecord{}, 56),
      Make(SWeddingRecord{{0}, home, 20, 12345}, 57),
      Make(SCreateRecord{}, 58),
      Make(SHostileRecord{{0}, 2}, 59),
      Make(STownLetterRecord{{0}, town}, 60),
  };
  // The route report cannot be created; it comes from old saves.
  const SLetterClass report = ReplaceLetterClass(28, {[](CLetterHandle handle, const SCreateRecord&) -> CLetterBase* {
                                                        auto letter = std::make_unique<CLetterAutoTradeReport>(handle);
                                                        letter->Deliver(GetPlayerHandle());
                                                        return letter.release();
                                                      },
                                                      CLetterAutoTradeReport::Read});
  made.push_back(Make(SCreateRecord{}, 28));
  ReplaceLetterClass(28, report);
  std::set<int32_t> types;
  for (const CLetterBase* letter : made) {
    ASSERT_NE(letter, nullptr) << "letter " << made.size();
    types.insert(letter->GetType());
  }
  // One element of each of the 57 types must exist.
  EXPECT_EQ(types.size(), 57u);
  // Removes the element of type 4, leaving a free slot in the saved table.
  handler.RemoveElement(made[3]->GetHandle());  // a free slot

  const auto save = mailimage::Save;
  // Loads, then builds every text: whatever a save holds, no text reads past a table.
  const auto load = [](const std::vector<uint8_t>& image) {
    mailimage::Load(image);
    LetterHandler& letters = GetLetterHandler();
    std::u16string text;
    for (CLetterBase* letter = letters.GetFirst(); letter; letter = letters.GetNext(letter->GetHandle())) {
      letter->GetText(text);
      letter->GetHeader(text);
    }
  };
  const std::vector<uint8_t> image = save();
  const std::vector<CLetterHandle> mailbox = Mailbox(), chronicle = Chronicle();
  std::vector<std::string> texts;
  for (CLetterHandle handle : mailbox) texts.push_back(Text(handler.GetElement(handle)));
  load(image);
  EXPECT_EQ(save(), image);
  EXPECT_EQ(Mailbox(), mailbox);
  EXPECT_EQ(Chronicle(), chronicle);
  // Each mailbox letter gives the same text after the load as before.
  for (size_t i = 0; i < mailbox.size(); ++i) EXPECT_EQ(Text(handler.GetElement(mailbox[i])), texts[i]);

  const size_t traders = MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Traders().Save(s); }).size();
  CRandom random;
  random.Seed(3101);
  // Makes 3000 damaged copies from seed 3101, with the traders' block size passed as the last
  // argument; afterwards the intact image is loaded again and must save unchanged.
  ExpectDamagedImagesLoadOrAreRefused(image, 3000, random, load, traders);
  load(image);
  EXPECT_EQ(save(), image);
}
