// The encounter dialog before a battle, opened by the running game's menu: the situation line
// for every kind of convoy met at sea, both sides' figures in each mode (which sailors count),
// the relation line with and without a letter of marque, the town's rank line, the hideout's
// clan, and the one dialog a second request gets.

#include <gtest/gtest.h>

#include <string>

#include "MenuWorldTest.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/PirateFlag.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/GameMenuWorld.h"
#include "support/IslandsScope.h"

namespace {

class BattleEncounterDialogTest : public CMenuWorldTest {
 protected:
  // A convoy of corvettes at sea; the first `fighting` of them carry the fighting mark.
  CKonvoi& Sea(int32_t type, uint8_t nation, int ships = 1, int fighting = 1) {
    const CMapPos at(420, 400);
    CKonvoi& convoy = ships == 1   ? w.world->AddSeaConvoy(type, nation, at, {TYP_KORVETTE})
                      : ships == 2 ? w.world->AddSeaConvoy(type, nation, at, {TYP_KORVETTE, TYP_KORVETTE})
                                   : w.world->AddSeaConvoy(type, nation, at, {TYP_KORVETTE, TYP_KORVETTE, TYP_KORVETTE});
    for (int i = 0; i < ships; ++i) convoy.GetShip(uint32_t(i))->SetBattleShip(i < fighting);
    return convoy;
  }
  CKonvoi& Own() {
    CKonvoi& own = w.world->AddTraderConvoy(w.player, w.town, {TYP_KORVETTE, TYP_FLEUTE, TYP_FLEUTE});
    own.FullyEquip();
    own.GetShip(0)->SetBattleShip(true);
    return own;
  }
  static bool Shown(const char* control) { return CBaseControl::FindDrawable(control)->IsVisible(); }
  static std::u16string Num(int32_t n) { return FormatNumber(n, true); }

};

}  // namespace

TEST_F(BattleEncounterDialogTest, TheSituationLineFollowsTheOtherConvoysKindInRowOrder) {
  struct SCase {
    int32_t type;
    uint8_t nation;
    bool pirateFlag;
    const char* attacking;
    const char* attacked;
  };
  const SCase cases[] = {
      {CONVOY_MILITARY, 1, false, "IDCV_SBD_SIT_ATTACK_MIL_1", "IDCV_SBD_SIT_DEF_MIL_1"},
      {CONVOY_MILITARY, 4, false, "", ""},  // a military convoy of no nation: the empty row
      {CONVOY_PIRATE, 4, false, "IDCV_SBD_SIT_ATTACK_PIRATEN", "IDCV_SBD_SIT_DEF_PIRAT"},
      {CONVOY_ISLAND_PIRATE, 4, false, "IDCV_SBD_SIT_ATTACK_PIRATEN", "IDCV_SBD_SIT_DEF_PIRAT"},
      {CONVOY_TREASURE, 3, false, "IDCV_SBD_SIT_ATTACK_SCHATZFLOTTE", ""},
      {CONVOY_MISSION, 0, true, "IDCV_SBD_SIT_ATTACK_PIRATEN", "IDCV_SBD_SIT_DEF_PIRAT"},  // the pirate row first
      {CONVOY_MISSION, 0, false, "IDCV_SBD_SIT_ATTACK_MISSIONCONVOY", "IDCV_SBD_SIT_DEF_MISSIONCONVOY"},
      {CONVOY_BUCCANEER, 2, false, "IDCV_SBD_SIT_ATTACK_FREIBEUTER_2", ""},
      {CONVOY_TRANSPORT, 0, false, "IDCV_SBD_SIT_ATTACK_TRANSPORT_0", ""},
  };
  for (const SCase& c : cases) {
    CKonvoi& other = Sea(c.type, c.nation);
    if (c.pirateFlag) other.SetConvoyFlags(CONVOY_FLAG_PIRATE);
    EXPECT_EQ(CBattleEncounterDialog::SituationKey(other, true), c.attacking) << c.type << " " << int(c.nation);
    EXPECT_EQ(CBattleEncounterDialog::SituationKey(other, false), c.attacked) << c.type << " " << int(c.nation);
  }
  // A computer trader's convoy under his nation; the player's own nation (5) has no row.
  CKonvoi& merchant = w.world->AddTraderConvoy(w.world->AddTrader(3).GetHandle(), w.town, {TYP_FLEUTE});
  ASSERT_EQ(merchant.GetNationByte(), 3);
  EXPECT_EQ(CBattleEncounterDialog::SituationKey(merchant, true), "IDCV_SBD_SIT_ATTACK_HAENDLER_3");
  EXPECT_EQ(CBattleEncounterDialog::SituationKey(merchant, false), "");

  // In the dialog: the mission convoy's text names it; an empty row clears the line.
  CKonvoi& own = Own();
  CKonvoi& mission = Sea(CONVOY_MISSION, 0);
  w.menu->OpenEncounterSea(mission.GetHandle(), own.GetHandle(), false);
  EXPECT_EQ(TextOf("SBD_SubCaption"), KeyText("IDCV_SBD_SIT_DEF_MISSIONCONVOY", {ConvoyName(mission.GetHandle())}));
  w.menu->CloseBattleEncounter();
  w.menu->OpenEncounterSea(merchant.GetHandle(), own.GetHandle(), false);
  EXPECT_EQ(TextOf("SBD_SubCaption"), u"");
}

TEST_F(BattleEncounterDialogTest, AtSeaBothSidesShowTheirFightingShipsAndTheStandingWithTheOtherNation) {
  CKonvoi& own = Own();
  CKonvoi& navy = Sea(CONVOY_MILITARY, 1, 3, 2);
  CHaendler& player = *w.player.Get();
  // An Englishman's letter of marque against France: it needs a standing at home.
  player.SetNation(0);
  player.SetReputation(player.GetNation(), 60);
  player.SetLoM(player.GetNation(), 1, 0);
  ASSERT_TRUE(player.HasLoM(player.GetNation(), 1));
  CBattleEncounterDialog* dialog = w.menu->OpenEncounterSea(navy.GetHandle(), own.GetHandle(), false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  EXPECT_EQ(w.menu->GetModalCount(), 1);
  // Fighting ships, the others, and the cannons and sailors of the fighting ships.
  const int32_t left[4] = {2, 1, navy.SumCannons(CConvoyShips::kBattleShips), navy.SumSailors(CConvoyShips::kBattleShips)};
  const int32_t right[4] = {1, 2, own.SumCannons(CConvoyShips::kBattleShips), own.SumSailors(CConvoyShips::kBattleShips)};
  ASSERT_NE(own.SumSailors(CConvoyShips::kBattleShips), own.SumSailors(CConvoyShips::kAllShips));
  for (int row = 0; row < CBattleEncounterDialog::kSeaRows; ++row) {
    EXPECT_EQ(TextOf(FormatText("SBD_InfoTxt_%02d_l", row).c_str()), Num(left[row])) << row;
    EXPECT_EQ(TextOf(FormatText("SBD_InfoTxt_%02d_r", row).c_str()), Num(right[row])) << row;
  }
  EXPECT_EQ(TextOf("SBD_LeftSideCap"), ConvoyName(navy.GetHandle()));
  EXPECT_EQ(TextOf("SBD_RightSideCap"), ConvoyName(own.GetHandle()));
  EXPECT_EQ(TextOf("SBD_SubCaption"), KeyText("IDCV_SBD_SIT_DEF_MIL_1"));
  // France, the player's standing there and the letter he holds against it.
  EXPECT_TRUE(Shown("SBD_RelationTxt"));
  EXPECT_EQ(TextOf("SBD_RelationTxt"), KeyText("IDCV_SBD_RELATION", {NationName(1), ReputationText(player.GetRepLevel(1)),
                                                                      KeyText("IDCV_SBD_KAPERBRIEF")}));

  // A second request gets the open dialog, whatever it asks for.
  EXPECT_EQ(w.menu->OpenEncounterTown(w.town, own.GetHandle()), dialog);
  EXPECT_EQ(w.menu->GetOpenCount(), 1);
  w.menu->CloseBattleEncounter();
  EXPECT_EQ(w.menu->GetOpenCount(), 0);
  EXPECT_EQ(w.menu->GetModalCount(), 0);

  // No letter against Holland: no letter text. Pirates (4) and the player's own nation (5): no
  // relation line at all.
  ASSERT_FALSE(player.HasLoM(player.GetNation(), 2));
  for (uint8_t nation : {uint8_t(2), uint8_t(4), uint8_t(5)}) {
    w.menu->OpenEncounterSeaAlt(Sea(CONVOY_MILITARY, nation).GetHandle(), own.GetHandle());
    EXPECT_EQ(Shown("SBD_RelationTxt"), nation == 2) << int(nation);
    if (nation == 2) {
      EXPECT_EQ(TextOf("SBD_RelationTxt"), KeyText("IDCV_SBD_RELATION", {NationName(2), ReputationText(player.GetRepLevel(2)), u""}));
    }
    EXPECT_EQ(TextOf("SBD_SubCaption"), KeyText("IDCV_SBD_SIT_DEF_SMUGGLE"));
    w.menu->CloseBattleEncounter();
  }
}

TEST_F(BattleEncounterDialogTest, ATownCountsAllTheAttackersSailorsAHideoutOnlyThoseOfItsFightingShips) {
  CIslandsScope islands;
  CKonvoi& own = Own();
  CStadt& town = *w.town.Get();
  town.SetSoldiers(340);
  const int32_t all = own.SumSailors(CConvoyShips::kAllShips), fighting = own.SumSailors(CConvoyShips::kBattleShips);
  ASSERT_NE(all, fighting);
  struct SRank {
    uint32_t flags;
    const char* key;
  };
  for (const SRank& rank : {SRank{0, "IDCV_SBD_KOLONIALSTADT"}, SRank{NTownFlags::kGovernorSeat, "IDCV_SBD_GOUVTOWN"},
                            SRank{NTownFlags::kGovernorSeat | NTownFlags::kViceroySeat, "IDCV_SBD_VIZEKING"}}) {
    town.SetStateFlags(rank.flags);
    w.menu->OpenEncounterTown(w.town, own.GetHandle());
    EXPECT_EQ(TextOf("SAD_SubCaption"), KeyText(rank.key, {TownName(w.town)}));
    EXPECT_EQ(TextOf("SAD_InfoTxt_00_r"), Num(1));
    EXPECT_EQ(TextOf("SAD_InfoTxt_01_r"), Num(own.SumCannons(CConvoyShips::kBattleShips)));
    EXPECT_EQ(TextOf("SAD_InfoTxt_02_r"), Num(all));
    EXPECT_EQ(TextOf("SAD_InfoTxt_01_l"), Num(340));
    EXPECT_TRUE(Shown("SAD_Symbol_01_l_stadt"));
    EXPECT_FALSE(Shown("SAD_Symbol_01_l_schiffe"));
    EXPECT_TRUE(Shown("SAD_RelationTxt"));
    EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(CBaseControl::FindDrawable("SAD_Frage"))->Text(), u"");
    w.menu->CloseBattleEncounter();
  }

  // The hideout: its towers and the pirate ships lying there; the fighting ships' sailors.
  const CIslandHandle handle = CIslandHandle::GetTable()->Insert();
  CPiratesIsland& island = *handle.Get();
  island.SetNameIndex(7);
  for (int i = 0; i < 3; ++i) island.GetShips().Append(CreateSchiff(CStadtHandle(), CHaendlerHandle(), TYP_KORVETTE));
  CBattleEncounterDialog* dialog = w.menu->OpenEncounterTownAlt(handle, own.GetHandle());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetMode(), CBattleEncounterDialog::kIsland);
  EXPECT_EQ(TextOf("SAD_InfoTxt_02_r"), Num(fighting));
  EXPECT_EQ(TextOf("SAD_InfoTxt_00_l"), Num(island.CountTowers()));
  EXPECT_EQ(TextOf("SAD_InfoTxt_01_l"), Num(3));
  EXPECT_EQ(TextOf("SAD_SubCaption"), KeyText("IDCV_SAD_PIRATENVERSTECK_CAP", {PirateName(7)}));
  EXPECT_EQ(static_cast<NPlexa::CTextBoxEx*>(CBaseControl::FindDrawable("SAD_Frage"))->Text(),
            KeyText("IDCV_SAD_PIRATENVERSTECK_ANGRIFFSSEITE"));
  EXPECT_FALSE(Shown("SAD_RelationTxt"));
  EXPECT_FALSE(Shown("SAD_Symbol_01_l_stadt"));
  EXPECT_TRUE(Shown("SAD_Symbol_01_l_schiffe"));
  w.menu->CloseBattleEncounter();

  // A pirate of number 255 has no name; a flagged island flies the player's pirate flag.
  EXPECT_EQ(PirateName(255), u"");
  EXPECT_FALSE(PirateName(7).empty());
  EXPECT_EQ(PirateFlagImage(island), "images\\interface\\piraten\\pirat07.yor");
  island.MakeFlagged(1, 7, 50);
  EXPECT_EQ(PirateFlagImage(island), "images\\interface\\piraten\\spielerpirat.yor");
}

TEST_F(BattleEncounterDialogTest, ASideThatIsGoneEndsTheFillQuietlyAndAWrongHandleReadsAsNone) {
  CKonvoi& own = Own();
  // A town handle where a convoy belongs is no convoy: the left side stays as loaded.
  CBattleEncounterDialog* dialog = w.menu->OpenEncounterSea(CConvoyHandle(w.town.GetValue()), own.GetHandle(), true);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->LeftConvoy(), CConvoyHandle());
  EXPECT_EQ(TextOf("SBD_RightSideCap"), u"");
  w.menu->CloseBattleEncounter();
  dialog = w.menu->OpenEncounterTown(CStadtHandle(), own.GetHandle());
  EXPECT_EQ(TextOf("SAD_RightSideCap"), u"");
  EXPECT_TRUE(Shown("SAD_Symbol_01_l_stadt"));
  w.menu->CloseBattleEncounter();
}

TEST_F(BattleEncounterDialogTest, EachOpenerClosesTheMenusScreensFirstAndGivesItsModesThirdValue) {
  CKonvoi& own = Own();
  CKonvoi& navy = Sea(CONVOY_MILITARY, 1);
  struct SCase {
    const char* opener;
    int32_t mode;
    uint8_t third;
  };
  const auto open = [&](const std::string& opener) -> CBattleEncounterDialog* {
    if (opener == "sea, attacking") return w.menu->OpenEncounterSea(navy.GetHandle(), own.GetHandle(), true);
    if (opener == "sea, attacked") return w.menu->OpenEncounterSea(navy.GetHandle(), own.GetHandle(), false);
    if (opener == "smuggler") return w.menu->OpenEncounterSeaAlt(navy.GetHandle(), own.GetHandle());
    if (opener == "town") return w.menu->OpenEncounterTown(w.town, own.GetHandle());
    return w.menu->OpenEncounterTownAlt(CIslandHandle(), own.GetHandle());
  };
  // A plain window of the menu's own.
  const auto logbook = [&] {
    auto* window = new CBaseControl;
    window->SetScreen(gamemenu::LoadScreenText("CScreen LOGBOOK 100 100 200 100\n", nullptr));
    w.menu->AttachWindow(MENU_WND_LOGBOOK, window, {});
  };
  for (const SCase& c : {SCase{"sea, attacking", CBattleEncounterDialog::kSea, 1},
                         SCase{"sea, attacked", CBattleEncounterDialog::kSea, 0},
                         SCase{"smuggler", CBattleEncounterDialog::kSmuggler, 0},
                         SCase{"town", CBattleEncounterDialog::kTown, 1},
                         SCase{"hideout", CBattleEncounterDialog::kIsland, 1}}) {
    logbook();
    CBattleEncounterDialog* dialog = open(c.opener);
    ASSERT_NE(dialog, nullptr) << c.opener;
    EXPECT_FALSE(w.menu->IsOpen(MENU_WND_LOGBOOK)) << c.opener;
    EXPECT_EQ(dialog->GetMode(), c.mode) << c.opener;
    EXPECT_EQ(dialog->PlayerAttacks(), c.third) << c.opener;
    EXPECT_NE(dialog->GetModalBackground(), nullptr) << c.opener;
    EXPECT_EQ(w.menu->GetOpenCount(), 1) << c.opener;
    EXPECT_EQ(w.menu->GetModalCount(), 1) << c.opener;
    // A second request gets the open dialog and closes nothing.
    logbook();
    EXPECT_EQ(open("town"), dialog) << c.opener;
    EXPECT_TRUE(w.menu->IsOpen(MENU_WND_LOGBOOK)) << c.opener;
    EXPECT_EQ(dialog->GetMode(), c.mode) << c.opener;
    w.menu->CloseLogbook();
    w.menu->CloseBattleEncounter();
    EXPECT_EQ(w.menu->GetOpenCount(), 0) << c.opener;
    EXPECT_EQ(w.menu->GetModalCount(), 0) << c.opener;
  }
}
