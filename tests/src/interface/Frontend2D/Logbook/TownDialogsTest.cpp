// The town information dialog, the town's demand page and the town panel of the top bar over a
// real town: the events shown and where, the prosperity's line, the player's own town with his
// flag, the licence's progress, the ten days of demand and the panel's flags and buttons.

#include <array>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Logbook/PageFigures.h"
#include "Frontend2D/Logbook/StadtInfo.h"
#include "Frontend2D/Logbook/StadtInfoDialog.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/TownFlags.h"
#include "WarehouseFixture.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"
#include "support/BmpFile.h"
#include "support/UserFolderScope.h"

namespace {
class TownDialogsTest : public WarehouseWindowTest {
 protected:
  CStadtInfoDialog* Dialog() const { return dynamic_cast<CStadtInfoDialog*>(menu->Slot(MENU_WND_TOWN_INFO).window); }
  // The player's trade counter in the town set as a save would hold it.
  static void SetCounter(CStadt& t, int32_t raw) {
    std::array<uint8_t, 5> bytes{};
    MemStream write(bytes.data(), bytes.size());
    write.WriteU8(0);
    write.WriteI32(raw);
    MemStream read(bytes.data(), bytes.size());
    t.GetTradeCounter().Load(read);
  }
  // A town of the player's without the licence, with his office.
  CStadtHandle UnlicensedTown(uint8_t nation = 0) {
    const CStadtHandle other = world.AddPlotTown(26, nation).GetHandle();
    CreateKontor(player, other);
    return other;
  }
};
}  // namespace

TEST_F(TownDialogsTest, NoEventsShowTheirLineAndOfSixEventsTheFirstFourArePlaced) {
  menu->OpenTownInfo(town);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(menu->GetModalCount(), 1);
  EXPECT_TRUE(Dialog()->PlacedEvents().empty());
  EXPECT_TRUE(Control("SID_no_events")->IsVisible());
  menu->CloseTownInfo();

  Town().SetStateBits(NTownState::kStrike | NTownState::kPlague | NTownState::kFamine | NTownState::kGoldRush |
                      NTownState::kRats | NTownState::kHarbourBattle);
  menu->OpenTownInfo(town);
  const auto& placed = Dialog()->PlacedEvents();
  ASSERT_EQ(placed.size(), 4u);
  // In the order of the icons: the strike, the siege from the sea, the plague, the famine.
  const char* expected[4] = {"SID_Event_00", "SID_Event_01", "SID_Event_02", "SID_Event_03"};
  const NPlexa::CPoint start = Control("SID_eventPosider")->Pos();
  int x = start.x;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(placed[i]->Name(), std::string(expected[i]));
    EXPECT_EQ(placed[i]->Pos(), (NPlexa::CPoint{x, start.y}));
    x += placed[i]->Width();
  }
  EXPECT_EQ(placed[0]->TooltipText(), Keyed("IDT_EVENT_IGM"));
  EXPECT_EQ(placed[1]->TooltipText(), Keyed("IDT_EVENT_ATTACK_SEASIDE"));
  for (const char* later : {"SID_Event_04", "SID_Event_07"}) EXPECT_FALSE(Control(later)->IsVisible()) << later;
  EXPECT_FALSE(Control("SID_no_events")->IsVisible());
}

TEST_F(TownDialogsTest, TheProsperityLineByLevel) {
  const std::u16string flow = u"<gs:TEXTFLUSS_KEINEHOEHE>", gap = u"     ";
  const std::u16string none = gap + u"<g:INTEXT_NO_PRODUCTION_800x600.screen>";
  const std::u16string leaving = gap + u"<g:INTEXT_SIEDLER_ABNAHME_800x600.screen>";
  const std::u16string coming = gap + u"<g:INTEXT_SIEDLER_ZUNAHME_800x600.screen>";
  auto bonus = [](int32_t b) {
    return u"<g:INTEXT_PRODUCTION_800x600.screen>" + KeyText("IDCV_SID_PROD_PLUS", {FormatNumber(b, true)});
  };
  const std::u16string lines[8] = {flow + none + leaving, flow + none + leaving, flow + none, flow + none,
                                   Keyed("IDCV_SID_KEINE_AUSWIRKUNG"), flow + bonus(5), flow + bonus(10) + coming,
                                   flow + bonus(15) + coming};
  for (int32_t level = 0; level < 8; ++level) EXPECT_EQ(CStadtInfoDialog::InfoLine(level), lines[level]) << level;
}

TEST_F(TownDialogsTest, APlayerTownFliesHisFlagAndCountsHisPalace) {
  ASSERT_NO_FATAL_FAILURE(Warehouses(1));
  menu->OpenTownInfo(town);
  EXPECT_EQ(Dialog()->FlagImage(), CFlag::NationFlagImage(Town().GetNation()));
  EXPECT_EQ(Text("SID_Lagerhaeuser"), u"1");
  menu->CloseTownInfo();
  Town().SetStateBits(NTownState::kFounded);
  menu->OpenTownInfo(town);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->FlagImage(), CFlag::kUserFlag);
  EXPECT_EQ(Text("SID_Lagerhaeuser"), u"2");
  EXPECT_FALSE(Control("SID_Baukuchen")->IsVisible());
  EXPECT_EQ(Text("SID_StadtTyp"), Keyed(FormatKey("IDCV_SID_SPIELERSTADT_%02d", Town().GetEffectiveNation(), 0).c_str()));
}

TEST_F(TownDialogsTest, WithoutTheLicenceThePieShowsTheTradeReached) {
  struct SCase {
    int32_t share;  // percent of the limit
    int32_t frame;
  };
  const CStadtHandle other = UnlicensedTown();
  CStadt& t = *other.Get();
  const int32_t limit = t.GetTradeCounter().GetLimit().GetRaw();
  ASSERT_GT(limit, 0);
  for (const SCase& c : {SCase{0, 0}, SCase{50, 7}, SCase{100, 15}, SCase{250, 15}}) {
    SCOPED_TRACE(c.share);
    SetCounter(t, int32_t(int64_t{limit} * c.share / 100));
    menu->OpenTownInfo(other);
    ASSERT_NE(Dialog(), nullptr);
    auto* pie = Control<NPlexa::CStatic>("SID_Baukuchen");
    EXPECT_TRUE(pie->IsVisible());
    EXPECT_EQ(pie->Animation()->Frame(), c.frame);
    EXPECT_EQ(Text("SID_Betriebe"), FormatPercent(c.share));
    EXPECT_EQ(Text("SID_Noname_06"), Keyed("IDCV_SID_HANDELSERFOLG"));
    EXPECT_FALSE(Control("SID_Lagerhaeuser")->IsVisible());
    menu->CloseTownInfo();
  }
  // Without a human player there is no limit and no progress.
  const SLicenceProgress none = GetLicenceProgress(100, 0, 16);
  EXPECT_EQ(none.frame, 0);
  EXPECT_EQ(none.percent, 0);
}

TEST_F(TownDialogsTest, TheDemandPageShowsTenDaysOfNeedBesideTheStock) {
  // Nobody lives in the town: only the wood its businesses use is needed.
  world.SetPeople(Town(), 0);
  Town().InitRegion(0, 0, 0xFFFF);
  Town().GetGoods().SetDailyRawMaterials(NGoods::HOLZ, uint32_t(NGoods::GetBarrelSize()) * 3);
  menu->OpenTownInhabitants();
  ASSERT_TRUE(menu->IsOpen(MENU_WND_TOWN_INHABITANTS));
  EXPECT_EQ(Text("SEI_Caption"), Keyed("IDCV_SEI_WARENIN", {GetNames().GetTownName(town)}));
  int shownDemand = 0;
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(i);
    const float demand = CStadtInfoEinwohnerInfo::TenDayDemand(Town(), uint8_t(i));
    const float expected = float(double(int64_t{Town().GetDailyConsumption(uint8_t(i))} +
                                        Town().GetGoods().GetDailyRawMaterials(uint8_t(i))) *
                                 10 / NGoods::GetBarrelSize());
    EXPECT_EQ(demand, expected);
    EXPECT_EQ(Text(Row("SEI_GoodInfo_%02d", i)), FormatBarrels(Town().GetGoods().GetUnits(uint8_t(i)), false));
    // A goods nobody needs shows its stock only.
    EXPECT_EQ(Control(Row("SEI_GoodInfo_%02d_r", i))->IsVisible(), demand > 0);
    EXPECT_EQ(Control(Row("SEI_Icn_%02d", i))->IsVisible(), demand > 0);
    if (demand > 0) {
      EXPECT_EQ(Text(Row("SEI_GoodInfo_%02d_r", i)), FormatBarrelsDecimal(demand, 1));
    }
    shownDemand += demand > 0;
    // Every goods is made in this town but those beyond the 16 bits of the production mask.
    EXPECT_EQ(Control(Row("SEI_P_%02d", i))->IsVisible(), i < 16);
  }
  EXPECT_EQ(shownDemand, 1);
  EXPECT_EQ(CStadtInfoEinwohnerInfo::TenDayDemand(Town(), NGoods::HOLZ), 30.0f);
  // People eat: their goods are needed as well.
  world.SetPeople(Town(), 2000);
  menu->Update();
  EXPECT_TRUE(Control(Row("SEI_GoodInfo_%02d_r", NGoods::WEIZEN))->IsVisible());
  // The game menu's update keeps the open page current.
  Town().GetGoods().AlterAmount(NGoods::HOLZ, NGoods::GetBarrelSize() * 7);
  menu->Update();
  EXPECT_EQ(Text(Row("SEI_GoodInfo_%02d", NGoods::HOLZ)), FormatBarrels(Town().GetGoods().GetUnits(NGoods::HOLZ), false));
}

TEST_F(TownDialogsTest, ThePanelShowsTheStandingAndInThePlayersTownHisFourFlags) {
  TempTree tree("town_panel_flag");
  CUserFolderScope folders(tree);
  WriteBmp(GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile, 64, 32, 0x20C040);
  CStadtInfo panel;
  panel.Setup(nullptr);
  // The other town is of another nation, where the player's standing is poor.
  const CStadtHandle other = UnlicensedTown(1);
  player.Get()->SetReputation(Town().GetNation(), 60);  // level 2
  player.Get()->SetReputation(1, 0);
  SetCounter(*other.Get(), other.Get()->GetTradeCounter().GetLimit().GetRaw() * 2);
  struct SCase {
    CStadtHandle where;
    bool own;
    int32_t flags;
  };
  for (const SCase& c : {SCase{town, false, 3}, SCase{other, false, 1}, SCase{town, true, 4}}) {
    SCOPED_TRACE(c.flags);
    if (c.own) Town().SetStateBits(NTownState::kFounded);
    panel.SetTown(c.where);
    panel.Update();
    panel.Update();  // pictures loaded on a change of nation show from the next update
    EXPECT_EQ(panel.TransparencyButton()->IsEnabled(), !c.own);
    EXPECT_EQ(Control<NPlexa::CButton>("SIN_StadtBtn")->Caption(), GetNames().GetTownName(c.where));
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(panel.FlagFrame(k)->IsVisible(), k < c.flags) << k;
      EXPECT_EQ(panel.FlagPicture(k)->IsVisible(), k < c.flags) << k;
      EXPECT_EQ(panel.FlagPicture(k)->TooltipText().empty(), c.own) << k;
    }
    const bool licensed = c.where.Get()->GetTradeCounter().HoldsLicence();
    EXPECT_EQ(Control("SIN_BauAni")->IsVisible(), !licensed);
  }
  // His own flag is his file; after he changed it the next update reads it again.
  EXPECT_EQ(panel.LoadedNation(), CStadtInfo::kPlayerNation);
  panel.ReleaseFlags();
  EXPECT_EQ(panel.LoadedNation(), -1);
  panel.Update();
  EXPECT_EQ(panel.LoadedNation(), CStadtInfo::kPlayerNation);
  // Above the limit the small pie stands on its last frame and the tooltip passes 100 percent.
  panel.SetTown(other);
  panel.Update();
  auto* pie = Control<NPlexa::CStatic>("SIN_BauAni");
  EXPECT_EQ(pie->Animation()->Frame(), pie->Animation()->FrameCnt() - 1);
  EXPECT_EQ(pie->TooltipText(), Keyed("IDT_TOP_BAULIZENZ_FORTSCHRITT", {FormatPercent(200)}));
  panel.Close();
}
