// The conversation window drawn under the offscreen driver, page by page, with a test character
// on the game's content: a plain page, the convoy choice, the goods request, the amount, the
// town map over its page, the captain for hire and the treasure map; then with the game's own
// kinds the festival organiser's offer (a size chosen by a click) and a captain for hire. Each
// picture is checked where its page puts its parts. With CORVALA_SCREENSHOT_DIR set, they are
// written there as npc-dialog.png, npc-town-map.png, npc-festival.png and npc-captain.png
// (docs/screens/ keeps them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Npc/NpcCaptainInfo.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/Npc/NpcKarte.h"
#include "Frontend2D/Npc/NpcWarenStatus.h"
#include "../InterfaceFixture.h"
#include "Simulation/Captain.h"
#include "Simulation/CaptainServices.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "missions/npc/CelebNPC.h"
#include "missions/npc/NPCValueRange.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/ConvoyWorld.h"
#include "support/TestNpc.h"

namespace {

// Fixture with one town at (1200, 1500), one player, a set of test characters and the conversation
// window. TearDown drops them in the reverse of their creation: the window first, then the
// characters, then the world, so the window never outlives the character it shows.
class NpcDialogDraw : public InterfaceDrawTest {
 protected:
  // Tests take a button's centre pixel being far from this colour (more than 30 by ColourNear) as
  // proof that the button was painted.
  static constexpr uint32_t kClear = 0xFF1B2A36;

  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    world = std::make_unique<CConvoyWorld>();
    npcs = std::make_unique<CTestNpcs>();
    town = world->AddTownAt(0, CMapPos(1200, 1500)).GetHandle();
    player = world->AddPlayer().GetHandle();
    dialog = std::make_unique<CNpcDialog>();
  }
  void TearDown() override {
    dialog.reset();
    npcs.reset();
    world.reset();
    InterfaceDrawTest::TearDown();
  }
  // The character's page in the window as the game menu shows it, drawn.
  std::unique_ptr<NYor::CImage> Show(CTestNpc& npc, const std::string& save = "") { return Show(npc.GetHandle(), save); }
  // The character is set anew on every call, so each picture is built from a fresh page. Auto
  // height is off and the height and position are fixed, so the rectangles the tests measure land
  // at the same place in every run.
  std::unique_ptr<NYor::CImage> Show(CNPCHandle npc, const std::string& save = "") {
    dialog->SetNPC(npc, nullptr);
    dialog->SetAutoHeight(false);
    dialog->SetHeight(480);
    dialog->GetScreen()->SetPos(330, 40);
    return Draw(save);
  }
  // The fill callback captures the page type, the text and the extra step by value, so it stays
  // valid after this call returns. Every page gets the same title and one enabled "Agreed" answer
  // before `more` adds its own parts.
  CTestNpc& Character(int32_t type, int32_t page, const std::u16string& text,
                      std::function<void(CTestNpc&, CNPCDialogData&)> more = {}) {
    CTestNpc* npc = CTestNpcs::Make(type, town);
    npc->fill = [page, text, more](CTestNpc& self, CNPCDialogData& p) {
      p.SetType(page);
      p.SetTitle(u"Harbour of Havana");
      p.SetText(text);
      p.AddAnswer(u"Agreed", true);
      if (more) more(self, p);
    };
    return *npc;
  }
  // The game's own kinds in place of the test kind, and a player with a name to be greeted by.
  void UseRealKinds() {
    npcs.reset();  // first: it disconnects the services as it goes
    // Built from an empty kind list, not the default constructor SetUp uses, so characters come
    // from the game's own kinds.
    npcs = std::make_unique<CTestNpcs>(std::initializer_list<int32_t>{});
    player.Get()->SetNames(12, 7);
  }
  static const NPlexa::CDrawable* Part(const std::string& name) { return CBaseControl::FindDrawable(name); }
  static NPlexa::CPoint Centre(const NPlexa::CDrawable* d) {
    const NPlexa::CRect r = d->AbsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // An unset or empty variable gives an empty path.
  static std::string SavePath(const char* name) {
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return dir && *dir ? std::string(dir) + "/" + name : "";
  }
  // The sum of the three channels, from 0 to 765; a bound of 450 asks for an average above 150 per
  // channel.
  static int Brightness(uint32_t argb) { return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF); }
  // Pixels of the rectangle that are not the colour at its top left corner.
  static int Varied(const NYor::CImage& shot, const NPlexa::CRect& r) { return VariedPixels(shot, r); }

  std::unique_ptr<CConvoyWorld> world;
  std::unique_ptr<CTestNpcs> npcs;
  std::unique_ptr<CNpcDialog> dialog;
  CStadtHandle town;
  CHaendlerHandle player;
};

TEST_F(NpcDialogDraw, APlainPageAndAConvoyPage) {
  auto shot = Show(Character(CNPC::TYPE_TAVERN, 1, u"Fair winds, captain. What brings you to the tavern?"));
  const NPlexa::CPoint button = Centre(dialog->GetButton(0));
  EXPECT_FALSE(ColourNear(shot->At(button.x, button.y), kClear, 30));
  const NPlexa::CRect text = dialog->TextBox()->AbsRect();
  EXPECT_GT(Varied(*shot, text), 20) << "the text is drawn";

  // Listed by FillConvoys below as the player's convoy in this town; the test then expects the
  // convoy choice to show it.
  CKonvoi& convoy = world->AddTraderConvoy(player, town, {7, 3});
  CTestNpc& market = Character(CNPC::TYPE_MARKET, CNPCDialogData::DIALOG_CONVOY, u"Which convoy shall carry it?",
                               [](CTestNpc& self, CNPCDialogData& page) { self.list.WritePage(page); });
  market.list.FillConvoys(player, town);
  shot = Show(market);
  ASSERT_EQ(dialog->ConvoyChoice()->Current(), convoy.GetHandle());
  const NPlexa::CRect card = dialog->ConvoyChoice()->GetScreen()->AbsRect();
  EXPECT_GT(Varied(*shot, card), 200) << "the convoy card";
  // The card lies between the buttons, inside the window.
  EXPECT_LT(dialog->PrevButton()->AbsRect().right, card.right);
  EXPECT_GT(dialog->NextButton()->AbsRect().left, card.left);
  EXPECT_TRUE(dialog->GetScreen()->AbsRect().Contains({card.left, card.top}));
}

TEST_F(NpcDialogDraw, TheGoodsRequestAndTheAmount) {
  CKonvoi& convoy = world->AddTraderConvoy(player, town, {7});
  // Only goods kind 2 is loaded, 40 of it; kinds 3 and 18, also asked for below, are not aboard.
  convoy.AddGoods(2, 40);
  CTestNpc& market = Character(CNPC::TYPE_MARKET, CNPCDialogData::DIALOG_GOODS,
                               u"The church needs wood, bricks and tools for its roof. Will you bring them?",
                               [](CTestNpc& self, CNPCDialogData& page) {
                                 page.SetSubText(u"Paid on delivery: 4,000 gold.");
                                 self.list.WritePage(page);
                               });
  market.goods.emplace();
  market.goods->SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  for (auto [goods, amount] : {std::pair{2, 30}, std::pair{3, 20}, std::pair{18, 10}}) market.goods->AddGoods(goods, amount);
  market.list.FillConvoys(player, town);
  auto shot = Show(market, SavePath("npc-dialog.png"));
  CNpcWarenStatus* row = dialog->GoodsPanel();
  ASSERT_EQ(row->Entries().size(), 3u);
  for (const auto& entry : row->Entries()) EXPECT_GT(Varied(*shot, entry.symbol->AbsRect()), 40) << int(entry.kind);
  // Wood is aboard; the others are not: they carry the stop sign.
  EXPECT_EQ(row->Entries()[0].stop, nullptr);
  ASSERT_NE(row->Entries()[1].stop, nullptr);
  const NPlexa::CPoint stop = Centre(row->Entries()[1].stop);
  // The stop sign's centre is compared with the top row of the picture at the symbol's left edge,
  // so the sign must stand out from that column's background by more than 20.
  EXPECT_FALSE(ColourNear(shot->At(stop.x, stop.y), shot->At(row->Entries()[1].symbol->AbsRect().left, 0), 20));
  EXPECT_GT(Varied(*shot, dialog->ConvoyChoice()->GetScreen()->AbsRect()), 200);
  EXPECT_TRUE(dialog->FootLine()->IsVisible());

  CNPCValueRange range;
  // With a maximum of 9000 and a value of 2500, the field is expected to show the bare digits
  // "2500".
  range.SetMaximum(9000);
  range.SetValue(2500);
  shot = Show(Character(CNPC::TYPE_TREASURER, CNPCDialogData::DIALOG_AMOUNT, u"How much do you wish to give?",
                        [&range](CTestNpc&, CNPCDialogData& page) { range.WritePage(page); }));
  ASSERT_EQ(dialog->AmountField()->Text(), u"2500");
  EXPECT_GT(Varied(*shot, dialog->AmountField()->AbsRect()), 10) << "the digits";
}

TEST_F(NpcDialogDraw, TheTownMapOverItsPage) {
  // The loaded table stays global until SeaMarkerPosTables_Clear at the end of the test.
  GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).LoadFromIni(CSeaMarkerPosTable::kTownPositions);
  // Numbers 0, 3, … 39, so 14 lookups. A number without an entry is skipped, and the town's first
  // argument cycles through 0 to 3 by the number modulo 4.
  for (uint8_t number = 0; number < 40; number += 3) {
    CMapPos pos;
    if (!GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).GetEntry(number, pos)) continue;
    CStadt& known = world->AddTownAt(number % 4, pos);
    known.SetStateBits(NTownState::kKnown);
  }
  CTestNpc& viceroy = Character(CNPC::TYPE_VICEROY, CNPCDialogData::DIALOG_TOWNS, u"Choose the town to be taken.",
                                [](CTestNpc&, CNPCDialogData& page) { page.SetValue(4 | 12 << 8 | 23 << 16 | 31 << 24); });
  Show(viceroy);
  dialog->OpenTownMap();
  CNpcKarte* map = dialog->TownMap();
  ASSERT_NE(map, nullptr);
  map->SetPos(300, 160);
  auto shot = Draw(SavePath("npc-town-map.png"));
  // The chart's sea in the middle of the map, a highlighted town ringed in gold.
  const NPlexa::CRect area = map->GetScreen()->AbsRect();
  int sea = 0;
  // Samples 8 pixels apart along the middle row, keeping 40 pixels clear of each side. A sample
  // counts as sea when blue exceeds red by more than 20.
  for (int x = area.left + 40; x < area.right - 40; x += 8) {
    const uint32_t c = shot->At(x, (area.top + area.bottom) / 2);
    sea += (c & 0xFF) > ((c >> 16) & 0xFF) + 20;
  }
  EXPECT_GT(sea, 5);
  for (int i = 0; i < 4; ++i) {
    const NPlexa::CDrawable* marker = CBaseControl::FindDrawable("AHK_StadtDrawable_add_" + std::to_string(i));
    ASSERT_NE(marker, nullptr) << i;
    const NPlexa::CRect r = marker->AbsRect();
    // Sampled 4 pixels inside the marker's left edge at mid-height; gold there means red above
    // blue by more than 40.
    const uint32_t ring = shot->At(r.left + 4, (r.top + r.bottom) / 2);
    EXPECT_GT(int((ring >> 16) & 0xFF), int(ring & 0xFF) + 40) << i << std::hex << " 0x" << ring;
  }
  SeaMarkerPosTables_Clear();
}

TEST_F(NpcDialogDraw, TheCaptainForHireAndTheTreasureMap) {
  // Connected for this test only. The characters are reset before Disconnect at the end, in the
  // same order UseRealKinds relies on.
  GetCaptainServices().Connect();
  CCaptain* captain = CreateTavernCaptain(town, 7, 0, CCaptain::kDrawNames);
  ASSERT_NE(captain, nullptr);
  CTestNpc& hire = *CTestNpcs::Get(captain->GetTavernNpc());
  CKonvoi& convoy = world->AddTraderConvoy(player, town, {4});
  hire.list.FillShips(player, town);
  // Replaces the callback of the tavern character the captain brings, so the page carries the
  // captain layout and the list of ships filled above.
  hire.fill = [](CTestNpc& self, CNPCDialogData& page) {
    page.SetType(CNPCDialogData::DIALOG_CAPTAIN);
    page.SetTitle(u"A captain for hire");
    page.SetText(u"I know these waters. Give me a ship and I will sail it for you.");
    page.AddAnswer(u"Agreed", true);
    self.list.WritePage(page);
  };
  auto shot = Show(hire);
  CNpcCaptainInfo* info = dialog->CaptainInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetCaptain(), captain->GetHandle());
  auto* wages = static_cast<NPlexa::CTextBox*>(CBaseControl::FindDrawable("NGC_Gold"));
  // The wages must appear as FormatNumber formats them with its second argument true.
  EXPECT_EQ(wages->Text(), FormatNumber(captain->GetWages(), true));
  EXPECT_GT(Varied(*shot, info->GetScreen()->AbsRect()), 200);
  EXPECT_EQ(dialog->ConvoyChoice()->Current(), convoy.GetHandle());

  CTestNpc& finder = Character(CNPC::TYPE_TAVERN, CNPCDialogData::DIALOG_TMAP, u"Here is the last piece of the map.");
  shot = Show(finder);
  // Parchment where the map lies: light and warm.
  const NPlexa::CDrawable* picture = CBaseControl::FindDrawable("AD2_BgImg");
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->IsVisible());
  const NPlexa::CPoint middle = Centre(picture);
  // Sampled 80 pixels left of and 50 below the picture's centre.
  const uint32_t paper = shot->At(middle.x - 80, middle.y + 50);
  EXPECT_GT(Brightness(paper), 450) << std::hex << paper;
  EXPECT_GT(int((paper >> 16) & 0xFF), int(paper & 0xFF));
  dialog->Close();
  npcs.reset();
  GetCaptainServices().Disconnect();
}

TEST_F(NpcDialogDraw, TheFestivalOffersItsThreeSizes) {
  UseRealKinds();
  const CNPCHandle organiser = GetNPCServices().Create(CNPC::TYPE_CELEB, town);
  ASSERT_TRUE(GetNPCServices().Exists(organiser));
  auto shot = Show(organiser);
  ASSERT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_FESTIVAL);
  EXPECT_EQ(dialog->Caption()->Text(), NPlexa::g_pStringMgr->GetText("ID_NPC_CELEB_HDR"));
  // The three size icons, in the order klein, mittel, gross; each must hold more than 30 varied
  // pixels.
  for (const char* size : {"klein", "mittel", "gross"}) {
    const NPlexa::CDrawable* icon = Part(std::string("NFG_Icn_Fest_") + size);
    ASSERT_NE(icon, nullptr) << size;
    EXPECT_GT(Varied(*shot, icon->AbsRect()), 30) << size;
  }
  // The small size is chosen: its highlight shows, the others do not.
  EXPECT_TRUE(Part("NFG_HL_Fest_klein")->IsVisible());
  EXPECT_FALSE(Part("NFG_HL_Fest_gross")->IsVisible());
  EXPECT_GT(Varied(*shot, dialog->TextBox()->AbsRect()), 20);
  EXPECT_TRUE(dialog->FootLine()->IsVisible());
  ASSERT_NE(dialog->GetButton(0), nullptr);

  // A click on the grand festival chooses it.
  const NPlexa::CRect grand = Part("NFG_Icn_Fest_gross")->AbsRect();
  // A click at the centre of the third icon is expected to set the page value to 2. The foot line
  // then gives the barrel amount of CCelebNPC::AmountFor(2, 0).
  Click((grand.left + grand.right) / 2, (grand.top + grand.bottom) / 2);
  shot = Draw(SavePath("npc-festival.png"));
  EXPECT_EQ(dialog->Page().GetValue(), 2);
  EXPECT_TRUE(Part("NFG_HL_Fest_gross")->IsVisible());
  EXPECT_EQ(dialog->FootLine()->Text(),
            NPlexa::g_pStringMgr->Format("ID_NPC_CELEB_SIZE_02", {FormatBarrelsInText(CCelebNPC::AmountFor(2, 0))}));
  dialog->Close();
}

TEST_F(NpcDialogDraw, TheCaptainForHireShowsHisRecordAndTheChoice) {
  UseRealKinds();
  GetCaptainServices().Connect();
  CCaptain* captain = CreateTavernCaptain(town, 7, 0, CCaptain::kDrawNames);
  ASSERT_NE(captain, nullptr);
  CKonvoi& convoy = world->AddTraderConvoy(player, town, {4});
  // No fill here: the real captain kind builds the page, and the test checks it comes out as the
  // captain page with the convoy choice.
  auto shot = Show(captain->GetTavernNpc(), SavePath("npc-captain.png"));
  ASSERT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_CAPTAIN);
  CNpcCaptainInfo* info = dialog->CaptainInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetCaptain(), captain->GetHandle());
  EXPECT_GT(Varied(*shot, info->GetScreen()->AbsRect()), 200);
  EXPECT_EQ(dialog->ConvoyChoice()->Current(), convoy.GetHandle());
  EXPECT_GT(Varied(*shot, dialog->ConvoyChoice()->GetScreen()->AbsRect()), 200);
  EXPECT_GT(Varied(*shot, dialog->TextBox()->AbsRect()), 20);
  // With a convoy in the town, the foot line is expected to show the convoy note text.
  EXPECT_EQ(dialog->FootLine()->Text(), NPlexa::g_pStringMgr->GetText("ID_NPC_CAPTAIN_NOTE_CONVOY"));
  dialog->Close();
  // The characters go before the captain services are disconnected, as in the earlier captain
  // test.
  npcs.reset();
  GetCaptainServices().Disconnect();
}

}  // namespace
