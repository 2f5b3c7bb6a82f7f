// The general in the palace of a new game's town, with its real garrison, soldier fund and
// cannon towers: the refusal, the soldiers' cover and the soldiers missing, the towers' cover
// from ten down to below four, the donation's range, and a town of soldiers only.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptWorldFixture.h"
#include "Simulation/Haendler.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/GeneralNPC.h"
#include "missions/npc/NPCHandler.h"

using namespace scriptworld;

namespace {

class General : public CScriptWorldFixture {
 protected:
  void SetUp() override {
    CScriptWorldFixture::SetUp();
    // A town of the new game, its own towers taken down (the suite has a game of its own).
    for (const CStadtHandle t : Towns())
      if (t->GetNation() < 4 && t->GetPopulation() > 200) {
        town = t;
        break;
      }
    ASSERT_NE(town.Get(), nullptr);
    std::vector<CHouseHandle> own;
    town->GetHouseList().ForEach([&](const CHouse& h) {
      if (h.GetType() == NBuildings::kCannonTower) own.push_back(h.GetHandle());
    });
    for (CHouseHandle h : own) town->GetHouseList().RemoveHouse(h);
    general = static_cast<CGeneralNPC*>(GetNPCHandler()->GetElement(town->GetGeneral()));
    ASSERT_NE(general, nullptr);
    Player().SetReputation(town->GetNation(), 60);
  }
  void TearDown() override {
    for (CHouseHandle h : towers) town->GetHouseList().RemoveHouse(h);
    CScriptWorldFixture::TearDown();
  }
  // Towers in the town, the first `built` of them finished.
  void Towers(uint8_t count, uint8_t built) {
    for (uint8_t i = 0; i < count; ++i) {
      towers.push_back(town->GetHouseList().Add(CKontorHandle(), NBuildings::kCannonTower, 0, 0, i, town));
      if (i < built) town->GetHouseList().Get(towers.back())->Complete();
    }
  }
  int32_t Talk() {
    general->EndDialog(GetPlayerHandle());
    general->StartDialog(GetPlayerHandle());
    return general->GetDialogState();
  }
  std::string Text() {
    CNPCDialogData page;
    general->DialogData(page);
    const std::u16string& t = page.GetText();
    return std::string(t.begin(), t.end());
  }

  CStadtHandle town;
  CGeneralNPC* general = nullptr;
  std::vector<CHouseHandle> towers;
};

TEST_F(General, ATenthOfTheTownUnderArmsAsksForSoldiersInTens) {
  EXPECT_EQ(general->GetTown(), town);
  EXPECT_EQ(general->GetNation(), town->GetNation());
  Player().SetReputation(town->GetNation(), 40);
  EXPECT_EQ(Talk(), CGeneralNPC::DLG_STATE_GENERAL_BAD_REP);
  EXPECT_GE(general->GetPortrait(), 60) << "stern";
  Player().SetReputation(town->GetNation(), 60);
  EXPECT_LT(general->GetPortrait(), 60);

  // A town of 400 inhabitants and 40 soldiers, scaled to this one: cover 4/9.
  const int32_t people = town->GetPopulation(), soldiers = people / 10, civilians = people - soldiers;
  town->SetSoldiers(static_cast<uint16_t>(soldiers));
  const uint32_t fund = town->GetCounters().GetGrowthFund();
  const int32_t ordered = static_cast<int32_t>(fund / 1000);
  Towers(10, 10);
  ASSERT_EQ(Talk(), CGeneralNPC::DLG_STATE_GENERAL_SOLDIERS);
  const CGeneralData& d = general->Judgement();
  EXPECT_EQ(d.m_usSoldiersOrdered, ordered);
  EXPECT_NEAR(d.m_fSoldierCover, (soldiers + ordered) * 4.0 / civilians, 1e-5);
  EXPECT_FLOAT_EQ(d.m_fCannonCover, 1.0f);
  EXPECT_EQ(d.m_usSoldiersMissing, civilians / 4 - soldiers - ordered);
  EXPECT_EQ(general->Donation().GetMinimum(), 10000);
  EXPECT_EQ(general->Donation().GetMaximum(), d.m_usSoldiersMissing / 10 * 10000);
  EXPECT_EQ(general->Donation().GetStep(), 10000);
  EXPECT_EQ(general->Donation().GetValue(), 10000) << "the entry starts at its minimum";
  EXPECT_NE(Text().find("far too weak"), std::string::npos) << Text();
  general->SelectNext();
  EXPECT_EQ(general->Donation().GetValue(), 20000);
  general->SetChoice(10000000);
  EXPECT_EQ(general->Donation().GetValue(), general->Donation().GetMaximum());

  // DONATE waits for the money; given, the town's soldier fund has it.
  general->SetChoice(10000);
  Player().GetAccount().Init(9999, true);
  CNPCDialogData page;
  general->DialogData(page);
  ASSERT_EQ(page.GetAnswerCount(), 1u);
  EXPECT_FALSE(page.GetAnswers()[0].flag);
  general->ProcessAnswer(0, -1);
  EXPECT_EQ(general->GetDialogState(), CGeneralNPC::DLG_STATE_GENERAL_SOLDIERS);
  Player().GetAccount().Init(10000, true);
  general->ProcessAnswer(0, -1);
  EXPECT_EQ(general->GetDialogState(), CGeneralNPC::DLG_STATE_GENERAL_THX_SOLDIERS);
  EXPECT_EQ(Player().GetMoney(), 0);
  EXPECT_EQ(town->GetCounters().GetGrowthFund(), fund + 10000);
  Talk();
  EXPECT_EQ(general->Judgement().m_usSoldiersOrdered, (fund + 10000) / 1000);
  general->EndDialog(GetPlayerHandle());
}

TEST_F(General, TowersCoverFromTenDownAndNineteenMissingSoldiersAreTooFew) {
  const int32_t people = town->GetPopulation();
  // Nineteen soldiers short: no soldiers' page.
  const int32_t soldiers = (people - 72) / 5;  // civilians / 4 − soldiers: 18 or 19
  town->SetSoldiers(static_cast<uint16_t>(soldiers));
  struct Case {
    uint8_t count, built;
    int32_t state;
  } cases[] = {{10, 10, CGeneralNPC::DLG_STATE_GENERAL_SUMMARY}, {4, 2, CGeneralNPC::DLG_STATE_GENERAL_CANNONS}, {3, 3, CGeneralNPC::DLG_STATE_GENERAL_CANNONS}};
  for (const Case& c : cases) {
    for (CHouseHandle h : towers) town->GetHouseList().RemoveHouse(h);
    towers.clear();
    Towers(c.count, c.built);
    const int32_t state = Talk();
    const CGeneralData& d = general->Judgement();
    ASSERT_LT(d.m_usSoldiersMissing / 10, 2) << d.m_usSoldiersMissing;
    const float expected = c.built >= 10 ? 1.0f : (c.count - 4) * 1000.0f / float(people - soldiers);
    EXPECT_FLOAT_EQ(d.m_fCannonCover, expected) << int(c.count);
    EXPECT_EQ(d.m_usTowersOrdered, c.count - c.built);
    EXPECT_EQ(state, c.state);
    if (c.state == CGeneralNPC::DLG_STATE_GENERAL_SUMMARY) continue;
    EXPECT_EQ(general->Donation().GetMaximum(), (10 - c.count) * 50000);
    EXPECT_EQ(general->Donation().GetStep(), 50000);
  }
}

// A town whose garrison is all its people (or more, in a damaged save): no civilians to divide
// by, and no soldiers asked for.
TEST_F(General, ATownOfSoldiersOnlyAsksForNoSoldiers) {
  Towers(10, 10);
  for (const uint16_t soldiers : {town->GetPopulation(), uint16_t(town->GetPopulation() + 50)}) {
    town->SetSoldiers(soldiers);
    EXPECT_EQ(Talk(), CGeneralNPC::DLG_STATE_GENERAL_SUMMARY) << soldiers;
    EXPECT_FLOAT_EQ(general->Judgement().m_fSoldierCover, 1.0f);
    EXPECT_EQ(general->Judgement().m_usSoldiersMissing, 0);
    EXPECT_NE(Text().find("as strong as it needs to be"), std::string::npos) << Text();
  }
  general->EndDialog(GetPlayerHandle());
}

}  // namespace
