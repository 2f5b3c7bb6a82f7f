// The viceroy in the palace of a new game's viceroy's seat, with the nations' real towns, seats,
// town sites and annexation timer: his welcome and portrait, the price of reputation, letters of
// marque, the town founded for the player and its new land, the annexation he orders (timer,
// mission count, letter 47, letter of marque), its outcome told once and a taken seat's viceroy
// moved on, and the war convoy he takes into service.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScriptWorldFixture.h"
#include "Simulation/ConvoyCreate.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LetterBase.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Nation.h"
#include "Simulation/PlayerData.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Towns/StadtCreate.h"
#include "Simulation/Towns/TownFlags.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/ViceroyNPC.h"

using namespace scriptworld;

namespace {

class Viceroy : public CScriptWorldFixture {
 protected:
  void SetUp() override {
    CScriptWorldFixture::SetUp();
    for (uint8_t n = 0; n < 4; ++n) {
      CNation& nation = *GetWelt().GetNation(n);
      military[n] = std::vector<CConvoyHandle>(nation.GetMilitaryConvoys().begin(), nation.GetMilitaryConvoys().end());
      toBuild[n] = nation.GetMilitaryToBuild();
      for (uint8_t m = 0; m < 4; ++m) relations[n][m] = nation.GetRelationByte(m);
    }
    AllAtPeace();
  }
  void TearDown() override {
    for (uint8_t n = 0; n < 4; ++n) {
      CNation& nation = *GetWelt().GetNation(n);
      for (CConvoyHandle c : std::vector<CConvoyHandle>(nation.GetMilitaryConvoys().begin(), nation.GetMilitaryConvoys().end()))
        nation.GetMilitaryConvoys().Remove(c);
      for (CConvoyHandle c : military[n]) nation.GetMilitaryConvoys().Append(c);
      nation.SetMilitaryToBuild(toBuild[n]);
      for (uint8_t m = 0; m < 4; ++m) nation.SetRelationByte(m, relations[n][m]);
    }
    for (CStadtHandle t : seatsCleared) t->SetStateFlags(NTownFlags::kGovernorSeat);
    for (CStadtHandle t : seatsAdded) t->ClearStateFlags(NTownFlags::kGovernorSeat);
    seatsCleared.clear();
    seatsAdded.clear();
    CScriptWorldFixture::TearDown();
  }

  // The viceroy of a nation, in his seat.
  static CViceroyNPC& Of(uint8_t nation) {
    CViceroyNPC* found = nullptr;
    for (CNPC* npc = GetNPCHandler()->GetFirst(); npc; npc = GetNPCHandler()->GetNext(npc->GetHandle()))
      if (npc->GetType() == CNPC::TYPE_VICEROY && npc->GetNation() == nation) found = static_cast<CViceroyNPC*>(npc);
    EXPECT_NE(found, nullptr) << int(nation);
    return *found;
  }
  static CNation& Nation(uint8_t n) { return *GetWelt().GetNation(n); }
  static void Relation(uint8_t a, uint8_t b, uint8_t relation) {
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}})
      Nation(x).SetRelationByte(y, static_cast<uint8_t>((Nation(x).GetRelationByte(y) & ~CNation::kRelationMask) | relation));
  }
  static void AllAtPeace() {
    for (uint8_t a = 0; a < 4; ++a)
      for (uint8_t b = 0; b < 4; ++b)
        if (a != b) Relation(a, b, CNation::kPeace);
  }
  // Strength 0, 1 or 2 from the military plan alone.
  static void Strength(uint8_t n, uint8_t strength) {
    CNation& nation = Nation(n);
    for (CConvoyHandle c : std::vector<CConvoyHandle>(nation.GetMilitaryConvoys().begin(), nation.GetMilitaryConvoys().end()))
      nation.GetMilitaryConvoys().Remove(c);
    const uint32_t towns = nation.GetNumTowns();
    nation.SetMilitaryToBuild(strength == 0 ? 0 : strength == 1 ? towns : towns + 10);
    ASSERT_EQ(nation.GetStrength(), strength);
  }
  // The nation's governor's seats made `count`.
  void Seats(uint8_t n, uint8_t count) {
    uint8_t kept = 0;
    for (CStadtHandle t : Nation(n).GetTowns()) {
      if (!t->HasFlags(NTownFlags::kGovernorSeat)) continue;
      if (kept < count) {
        ++kept;
      } else {
        t->ClearStateFlags(NTownFlags::kGovernorSeat);
        seatsCleared.push_back(t);
      }
    }
    for (CStadtHandle t : Nation(n).GetTowns()) {
      if (kept >= count) break;
      if (t->HasFlags(NTownFlags::kGovernorSeat) || t->HasFlags(NTownFlags::kViceroySeat)) continue;
      t->SetStateFlags(NTownFlags::kGovernorSeat);
      seatsAdded.push_back(t);
      ++kept;
    }
    ASSERT_EQ(Nation(n).CountMarkedTowns(), count);
  }
  static void AnnexCount(uint8_t n, uint16_t count) { Player().GetPlayerData()->SetAnnexCounter(n, count); }
  static int32_t Talk(CViceroyNPC& viceroy) {
    viceroy.EndDialog(GetPlayerHandle());
    viceroy.StartDialog(GetPlayerHandle());
    return viceroy.GetDialogState();
  }
  static int32_t Answer(CViceroyNPC& viceroy, int32_t answer) {
    viceroy.ProcessAnswer(answer, -1);
    return viceroy.GetDialogState();
  }
  static CNPCDialogData Page(CViceroyNPC& viceroy) {
    CNPCDialogData page;
    viceroy.DialogData(page);
    return page;
  }
  static std::string Text(CViceroyNPC& viceroy) {
    const std::u16string t = Page(viceroy).GetText();
    return std::string(t.begin(), t.end());
  }
  static std::string Voice(CViceroyNPC& viceroy, size_t text) { return CViceroyNPC::VoiceFile(text, viceroy.GetNation()); }
  // A player convoy lying in the town: ships of the line, their cannons.
  static CConvoyHandle Convoy(CStadtHandle town, int ships, int32_t cannons) {
    const CConvoyHandle handle =
        CConvoyCreate::NewKonvoiFromShip(CreateSchiff(town, GetPlayerHandle(), TYP_LINIENSCHIFF), CCaptainHandle());
    CKonvoi& convoy = *handle.Get();
    for (int i = 1; i < ships; ++i) convoy.AddShip(CreateSchiff(town, GetPlayerHandle(), TYP_LINIENSCHIFF));
    convoy.AddArms(NGoods::KANONEN, cannons);
    return handle;
  }

  std::array<std::vector<CConvoyHandle>, 4> military;
  std::array<uint32_t, 4> toBuild{};
  std::array<std::array<uint8_t, 4>, 4> relations{};
  std::vector<CStadtHandle> seatsCleared, seatsAdded;
};

TEST_F(Viceroy, EveryNationsSeatHasHisViceroyAndASecondIsRefused) {
  uint32_t seats = 0;
  for (CStadtHandle t : Towns()) {
    if (!t->HasFlags(NTownFlags::kViceroySeat)) continue;
    ++seats;
    const CNPC* viceroy = GetNPCHandler()->GetElement(t->GetViceroy());
    ASSERT_NE(viceroy, nullptr) << t.GetValue();
    EXPECT_EQ(viceroy->GetType(), CNPC::TYPE_VICEROY);
    EXPECT_EQ(viceroy->GetNation(), t->GetNation());
    EXPECT_EQ(viceroy->GetActivity(), CNPC::PLACE_PALACE);
    EXPECT_EQ(viceroy->Data().m_uPortrait, CViceroyNPC::kPortraitBase + t->GetNation());
    EXPECT_EQ(&Of(t->GetNation()), viceroy);
    EXPECT_EQ(GetNPCHandler()->TryCreateElement(SNPCCreateRecord(CNPC::TYPE_VICEROY, t.GetValue())), CNPCHandle());
  }
  EXPECT_EQ(seats, 4u);
}

// The player's rank only rises, so the cases go up the ranks.
TEST_F(Viceroy, WelcomePortraitAndPriceFollowReputationRankAndSeats) {
  CHaendler& me = Player();
  ASSERT_EQ(me.GetRank(), 0);
  CViceroyNPC& viceroy = Of(0);
  const uint8_t n = viceroy.GetNation();
  EXPECT_EQ(viceroy.GetPortrait(), CViceroyNPC::kUnwelcomePortrait) << "no partner";

  // Rank 0, level 0, one seat: the hostile welcome, then the price 0 x 10,000 x 3 + 10,000.
  Seats(n, 1);
  me.SetReputation(n, 10);
  EXPECT_EQ(Talk(viceroy), CViceroyNPC::kWelcome);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 3));
  EXPECT_EQ(viceroy.GetPortrait(), CViceroyNPC::kPortraitBase + n);
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kReputationOffer);
  EXPECT_EQ(viceroy.GetValue(), 10000);
  EXPECT_EQ(Page(viceroy).GetAnswerCount(), 2u);
  // Too poor: the offer stays, nothing moves; with the gold: paid, and the name is good again.
  me.GetAccount().Init(9999, true);
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kReputationOffer);
  EXPECT_EQ(me.GetMoney(), 9999);
  me.GetAccount().Init(25000, true);
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kReputationBought);
  EXPECT_EQ(me.GetMoney(), 15000);
  EXPECT_EQ(me.GetReputation(n), 80);

  // Rank 3 with two seats: turned away, no voice, no answer, the stern portrait.
  me.SetRank(3);
  me.SetReputation(n, 80);
  Seats(n, 2);
  EXPECT_EQ(Talk(viceroy), CViceroyNPC::kWelcome);
  CNPCDialogData page = Page(viceroy);
  EXPECT_EQ(page.GetAnswerCount(), 0u);
  EXPECT_EQ(page.GetVoice(), "");
  EXPECT_FALSE(page.GetText().empty());
  EXPECT_EQ(viceroy.GetPortrait(), CViceroyNPC::kUnwelcomePortrait);

  // Level 3 and rank 4: a friend, whatever the seats.
  me.SetRank(4);
  Seats(n, 3);
  EXPECT_EQ(Talk(viceroy), CViceroyNPC::kWelcome);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 1));
  EXPECT_EQ(viceroy.GetPortrait(), CViceroyNPC::kPortraitBase + n);
  EXPECT_EQ(Page(viceroy).GetTitle().empty(), false);

  // Level 1, one seat: neutral. Level 2 and rank 16: 100 x 10,000 x 1 + 10,000.
  Seats(n, 1);
  me.SetReputation(n, 30);
  EXPECT_EQ(Talk(viceroy), CViceroyNPC::kWelcome);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 2));
  me.SetRank(16);
  me.SetReputation(n, 60);
  EXPECT_EQ(Talk(viceroy), CViceroyNPC::kWelcome);
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kReputationOffer);
  EXPECT_EQ(viceroy.GetValue(), 1010000);
  // The digits of the price, whatever groups them.
  std::string digits;
  for (char c : Text(viceroy))
    if (c >= '0' && c <= '9') digits += c;
  EXPECT_NE(digits.find("1010000"), std::string::npos) << Text(viceroy);
  // Declined: the closing words.
  EXPECT_EQ(Answer(viceroy, 1), CViceroyNPC::kClosing);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 20));
  viceroy.EndDialog(GetPlayerHandle());
}

TEST_F(Viceroy, LettersOfMarqueOnlyInWarAndNoneAgainstANationAlreadyCovered) {
  CHaendler& me = Player();
  CViceroyNPC& viceroy = Of(1);
  const uint8_t n = viceroy.GetNation();
  const uint8_t a = static_cast<uint8_t>((n + 1) % 4), b = static_cast<uint8_t>((n + 2) % 4),
                other = static_cast<uint8_t>((n + 3) % 4);
  Seats(n, 1);
  AnnexCount(n, 0);
  for (uint8_t i = 0; i < 4; ++i) me.SetReputation(i, 80);
  // At peace with all: no letters.
  Talk(viceroy);
  EXPECT_NE(Answer(viceroy, 0), CViceroyNPC::kLettersOfMarque);
  EXPECT_EQ(viceroy.GetMarqueTargets(), 0);
  // At war with a and b; a letter of another nation already covers b.
  Relation(n, a, CNation::kWar);
  Relation(n, b, CNation::kWar);
  me.SetLoM(other, b, 0);
  ASSERT_TRUE(me.HasLoMAgainst(b));
  const int32_t money = me.GetMoney();
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kLettersOfMarque);
  EXPECT_EQ(viceroy.GetMarqueTargets(), 1 << a);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 6));
  Answer(viceroy, 0);
  EXPECT_TRUE(me.HasLoM(n, a));
  EXPECT_FALSE(me.HasLoM(n, b));
  EXPECT_EQ(me.GetMoney(), money) << "granted free";
  // Two seats: no letters at all.
  Relation(n, other, CNation::kWar);
  Seats(n, 2);
  Talk(viceroy);
  EXPECT_NE(Answer(viceroy, 0), CViceroyNPC::kLettersOfMarque);
  viceroy.EndDialog(GetPlayerHandle());
}

TEST_F(Viceroy, ATownAfterTwoAnnexationsOnTheMapsSiteThenNewLandByTheCount) {
  CHaendler& me = Player();
  for (uint8_t i = 0; i < 4; ++i) me.SetReputation(i, 80);
  // A site taken while the map shows: the map stays and nothing is founded.
  CViceroyNPC& first = Of(2);
  Seats(2, 2);
  AnnexCount(2, 2);
  Talk(first);
  ASSERT_EQ(Answer(first, 0), CViceroyNPC::kTownOffer);
  const uint32_t sites = first.GetSiteNumbers();
  EXPECT_EQ(sites >> 24, Nation(2).GetChosenTown(0));
  EXPECT_EQ(sites & 0xFF, Nation(2).GetChosenTown(3));
  EXPECT_EQ(Page(first).GetType(), CNPCDialogData::DIALOG_TOWNS);
  EXPECT_EQ(Page(first).GetValue(), static_cast<int32_t>(sites));
  ASSERT_NE(FoundTown(static_cast<uint8_t>(sites & 0xFF), 2).Get(), nullptr);
  first.SetChoice(1);
  EXPECT_EQ(first.GetDialogState(), CViceroyNPC::kTownOffer);
  EXPECT_EQ(first.GetPlayerTown(), CStadtHandle());
  first.EndDialog(GetPlayerHandle());
  // Every site of the nation is spent now: no offer of an empty map.
  Talk(first);
  EXPECT_NE(Answer(first, 0), CViceroyNPC::kTownOffer);
  first.EndDialog(GetPlayerHandle());

  CViceroyNPC& viceroy = Of(3);
  const uint8_t n = viceroy.GetNation();
  Seats(n, 2);
  AnnexCount(n, 1);
  Talk(viceroy);
  EXPECT_NE(Answer(viceroy, 0), CViceroyNPC::kTownOffer) << "one annexation is not enough";
  AnnexCount(n, 2);
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kTownOffer);
  EXPECT_EQ(Page(viceroy).GetAnswerCount(), 0u);
  // Map town 2 is byte 2 from the lowest: the nation's second site.
  const uint8_t site = Nation(n).GetChosenTown(1);
  ASSERT_NE(site, 255);
  viceroy.SetChoice(2);
  ASSERT_EQ(viceroy.GetDialogState(), CViceroyNPC::kTownFounded);
  CStadt* town = viceroy.GetPlayerTown().Get();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->GetTownNumber(), site);
  EXPECT_TRUE(town->HasState(NTownState::kFounded));
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 9));
  viceroy.EndDialog(GetPlayerHandle());

  // Never again once the town stands; ten annexations: five quarters, 125 per cent.
  const uint8_t stage = town->GetPlanStage();
  ASSERT_LT(stage, 3);
  AnnexCount(n, 10);
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kLandGrant);
  EXPECT_EQ(viceroy.GetValue(), 5);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 10));
  EXPECT_NE(Text(viceroy).find("125"), std::string::npos) << Text(viceroy);
  Answer(viceroy, 0);
  EXPECT_EQ(town->GetPlanStage(), stage + 1);
  // Eight: four quarters, all the land.
  AnnexCount(n, 8);
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kLandGrant);
  EXPECT_EQ(viceroy.GetValue(), 4);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 11));
  // Stage 3 grants nothing more.
  while (town->GetPlanStage() < 3) town->AdvancePlanStage();
  AnnexCount(n, 40);
  Talk(viceroy);
  EXPECT_NE(Answer(viceroy, 0), CViceroyNPC::kLandGrant);
  viceroy.EndDialog(GetPlayerHandle());

  // The player's town and the service start outlive a save.
  const auto save = [] { return MemStream::SaveTwoPass([](MemStream& s) { SavePart(&SSaveParts::npcs).Save(s); }); };
  std::vector<uint8_t> image = save();
  MemStream in(image.data(), image.size());
  SavePart(&SSaveParts::npcs).Load(in, 2000);
  EXPECT_EQ(Of(n).GetPlayerTown(), town->GetHandle());
  EXPECT_EQ(save(), image);
}

TEST_F(Viceroy, AnAcceptedAnnexationStartsTheTimerMailsTheOrderAndItsOutcomeIsToldOnce) {
  CHaendler& me = Player();
  CViceroyNPC& viceroy = Of(0);
  const uint8_t n = viceroy.GetNation();
  // The weakest enemy with more than one town.
  uint8_t target = 4;
  for (uint8_t t = 0; t < 4; ++t)
    if (t != n && Nation(t).GetNumTowns() >= 2 && target == 4) target = t;
  ASSERT_LT(target, 4);
  for (uint8_t i = 0; i < 4; ++i) me.SetReputation(i, 80);
  Seats(n, 2);
  AnnexCount(n, 0);
  Relation(n, target, CNation::kWar);
  Strength(n, 2);
  Strength(target, 0);
  ASSERT_EQ(Nation(n).SelectNationForAnnexation(), target);

  // The war ends while the offer shows: nothing is started, the offer is obsolete.
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kAnnexOffer);
  Relation(n, target, CNation::kPeace);
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kAnnexObsolete);
  EXPECT_EQ(Nation(n).GetAnnexationTimer(), nullptr);
  Relation(n, target, CNation::kWar);

  const uint16_t missions = me.GetMissionsAccepted();
  const size_t letters = me.GetLetters().GetCount();
  ASSERT_FALSE(me.HasLoM(n, target));
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kAnnexOffer);
  EXPECT_EQ(viceroy.GetTarget(), target);
  EXPECT_EQ(viceroy.GetAnnexVariant(), Nation(target).CountMarkedTowns());
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kAnnexAccepted);
  ASSERT_NE(Nation(n).GetAnnexationTimer(), nullptr);
  EXPECT_EQ(static_cast<uint32_t>(viceroy.GetValue()), GetEventSystem().GetDueTime(Nation(n).GetAnnexationTimerHandle()));
  EXPECT_EQ(me.GetMissionsAccepted(), missions + 1);
  EXPECT_TRUE(me.HasLoM(n, target)) << "granted, free";
  EXPECT_EQ(viceroy.GetVariant(), 1);
  ASSERT_GE(me.GetLetters().GetCount(), letters + 1);
  CLetterBase* order = nullptr;
  for (CLetterHandle l : me.GetLetters())
    if (CLetterBase* letter = GetLetterHandler().GetElement(l); letter && letter->GetType() == NLetterType::kAnnexationOrder)
      order = letter;
  ASSERT_NE(order, nullptr);
  // On to the closing words of a campaign just taken.
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kClosing);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 18));
  viceroy.EndDialog(GetPlayerHandle());

  // The campaign succeeds; the feedback page says so.
  CStadtHandle taken;
  for (CStadtHandle t : Nation(target).GetTowns())
    if (!t->HasFlags(NTownFlags::kViceroySeat) && !taken.Get()) taken = t;
  ASSERT_TRUE(Nation(n).AnnexTown(taken));
  EXPECT_EQ(Nation(n).GetAnnexResult(), CNation::kAnnexSucceeded);
  viceroy.StartDialog(GetPlayerHandle());
  viceroy.SetDialogState(CViceroyNPC::kFeedback);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 28));
  viceroy.EndDialog(GetPlayerHandle());
  // Closing on the welcome still clears it: told at most once.
  Nation(n).StartAnnexationTimer(target);
  ASSERT_TRUE(Nation(n).AnnexTown([&] {
    for (CStadtHandle t : Nation(target).GetTowns())
      if (!t->HasFlags(NTownFlags::kViceroySeat)) return t;
    return CStadtHandle();
  }()));
  ASSERT_EQ(Nation(n).GetAnnexResult(), CNation::kAnnexSucceeded);
  EXPECT_EQ(Talk(viceroy), CViceroyNPC::kWelcome);
  viceroy.EndDialog(GetPlayerHandle());
  EXPECT_EQ(Nation(n).GetAnnexResult(), CNation::kAnnexNone);

  // Taking the target's viceroy's seat moves its viceroy to another seat of his nation.
  CViceroyNPC& beaten = Of(target);
  const CStadtHandle oldSeat = beaten.GetTown();
  ASSERT_GE(Nation(target).CountMarkedTowns(), 1);
  Nation(n).StartAnnexationTimer(target);
  ASSERT_TRUE(Nation(n).AnnexTown(oldSeat));
  const CStadt* newSeat = beaten.GetTown().Get();
  ASSERT_NE(newSeat, nullptr);
  EXPECT_NE(beaten.GetTown(), oldSeat);
  EXPECT_EQ(newSeat->GetNation(), target);
  EXPECT_TRUE(newSeat->HasFlags(NTownFlags::kViceroySeat));
  EXPECT_EQ(newSeat->GetViceroy(), beaten.GetHandle());
  EXPECT_FALSE(oldSeat->GetNpcs().Contains(beaten.GetHandle()));
}

TEST_F(Viceroy, OnlyAFiveShipConvoyWithHundredFiftyCannonsIsTakenAndServesItsDays) {
  CHaendler& me = Player();
  CViceroyNPC& viceroy = Of(1);
  const uint8_t n = viceroy.GetNation();
  const CStadtHandle seat = viceroy.GetTown();
  uint8_t enemy = 4;
  for (uint8_t t = 0; t < 4; ++t)
    if (t != n && Nation(t).GetNumTowns() >= 2 && enemy == 4) enemy = t;
  for (uint8_t i = 0; i < 4; ++i) me.SetReputation(i, 80);
  Seats(n, 2);
  AnnexCount(n, 0);
  Relation(n, enemy, CNation::kWar);
  Strength(n, 1);
  Strength(enemy, 0);

  // No convoy in the harbour: the request, then the no-convoy page.
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kConvoyRequest);
  EXPECT_EQ(viceroy.GetTarget(), enemy);
  EXPECT_EQ(viceroy.GetVariant(), 1) << "the enemy is weak";
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kNoConvoy);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 17));

  // Four or six ships, or 149 cannons, are not listed.
  const CConvoyHandle four = Convoy(seat, 4, 200), six = Convoy(seat, 6, 200), short_ = Convoy(seat, 5, 149),
                      good = Convoy(seat, 5, 200), second = Convoy(seat, 5, 160);
  ASSERT_EQ(good->GetShipCount(), 5);
  ASSERT_GE(good->GetCannonCapacity(), 150);
  ASSERT_GE(good->GetArmsAmount(NGoods::KANONEN), 150);
  EXPECT_EQ(short_->GetArmsAmount(NGoods::KANONEN), 149);
  Talk(viceroy);
  Answer(viceroy, 0);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kConvoySelect);
  EXPECT_EQ(viceroy.GetConvoyList().Entries(), (std::vector<uint32_t>{good.GetValue(), second.GetValue()}));
  CNPCDialogData page = Page(viceroy);
  EXPECT_EQ(page.GetType(), CNPCDialogData::DIALOG_CONVOY);
  EXPECT_EQ(page.GetValue(), static_cast<int32_t>(good.GetValue()));
  // The chosen one sails away before the click: the list is drawn again without it.
  viceroy.SelectNext();
  CConvoyCreate::DeleteKonvoi(second);
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kConvoySelect);
  EXPECT_EQ(viceroy.GetConvoyList().Entries(), std::vector<uint32_t>{good.GetValue()});
  // Handed over: the nation's for 3,840 ticks, the page counting from sixteen days.
  const uint32_t now = GetWelt().GetGameTime();
  EXPECT_EQ(Answer(viceroy, 0), CViceroyNPC::kConvoyHandedOver);
  EXPECT_EQ(good->GetType(), CONVOY_MILITARY);
  EXPECT_TRUE(good->GetConvoyFlags() & CKonvoi::kFlagRepairOrdered);
  EXPECT_EQ(good->GetHarbourWait(), 3840u);
  EXPECT_TRUE(Nation(n).GetMilitaryConvoys().Contains(good));
  EXPECT_EQ(viceroy.GetServiceStart(), now);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 16));
  viceroy.EndDialog(GetPlayerHandle());
  Talk(viceroy);
  ASSERT_EQ(Answer(viceroy, 0), CViceroyNPC::kConvoyRequest);
  EXPECT_EQ(viceroy.GetVariant(), 3);
  EXPECT_EQ(viceroy.DaysOfServiceLeft(), 16u);
  EXPECT_EQ(Page(viceroy).GetVoice(), Voice(viceroy, 32));
  EXPECT_NE(Text(viceroy).find("16"), std::string::npos) << Text(viceroy);
  EXPECT_EQ(Page(viceroy).GetAnswerCount(), 1u);
  viceroy.EndDialog(GetPlayerHandle());
  for (CConvoyHandle c : {four, six, short_}) CConvoyCreate::DeleteKonvoi(c);
  // Past the sixteen days the page counts 0, not a wrapped number.
  CSynchronisation& sync = GetSynchronisation();
  for (uint32_t tick = 0; GetWelt().GetGameTime() < now + CViceroyNPC::kServiceShown + 64; ++tick) sync.DoTick(tick % 8 == 7);
  EXPECT_EQ(Of(n).DaysOfServiceLeft(), 0u);
}

}  // namespace
