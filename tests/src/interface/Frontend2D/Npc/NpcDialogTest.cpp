// The conversation window with a test character on the game's content and a small world of
// real towns, convoys and offices: the page's texts and answers, the panels of the page types,
// what the player's clicks and keys pass to the character, the input lock of the amount field,
// the voice, a character that went meanwhile, a missing control, and the three panels of the
// pages (goods, captain, town map). Clicks go through the window's mouse messages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/SchiffAuswahl.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Npc/NpcCaptainInfo.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/Npc/NpcKarte.h"
#include "Frontend2D/Npc/NpcWarenStatus.h"
#include "../InterfaceFixture.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "kestrand/Exception.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Static.h"
#include "plexa/TTipDrawable.h"
#include "plexa/TextBoxEx.h"
#include "support/ConvoyWorld.h"
#include "support/GameMenuWorld.h"
#include "missions/npc/NPCValueRange.h"
#include "plexa/DrawableFactory.h"
#include "support/TestNpc.h"

namespace {

// Records each StopMusic and PlayFile call as one text line, so a test can compare the order and
// arguments of the voice calls; the other sound calls do nothing or return fixed values.
class CSoundLog : public IGameScreenSound {
 public:
  void StopMusic(int group, int subCategory, bool fade) override {
    log.push_back("stop " + std::to_string(group) + " " + std::to_string(subCategory) + (fade ? " fade" : ""));
  }
  void StopAllMusic(bool) override {}
  int GetMusicMode() override { return 0; }
  void StartMusicMode(int) override {}
  bool IsMusicPlaying(int, int) override { return false; }
  void PlayMusic(int, int) override {}
  void SetEffectScene(int) override {}
  // The line reads "play", group, file, sub-category and delay in milliseconds, separated by
  // spaces; an empty file name would still give a line with two spaces in a row.
  void PlayFile(int group, const std::string& file, int subCategory, uint32_t delayMs) override {
    log.push_back("play " + std::to_string(group) + " " + file + " " + std::to_string(subCategory) + " " +
                  std::to_string(delayMs));
  }
  std::vector<std::string> log;
};

// Each test starts with a fresh convoy world holding one town at index 0 and one player, a fresh
// set of test characters, and the sound peer pointed at this fixture's log.
class NpcDialogTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    world = std::make_unique<CConvoyWorld>();
    npcs = std::make_unique<CTestNpcs>();
    town = world->AddTownAt(0, CMapPos(1200, 1500)).GetHandle();
    player = world->AddPlayer().GetHandle();
    // The dialog reaches sound only through the game screen peers, so voices it starts or stops
    // land in `sound.log`.
    GetGameScreenPeers().sound = &sound;
  }
  // The dialog goes first, while the characters and the world it refers to still exist; the sound
  // peer is cleared before the log it points at is destroyed together with the fixture.
  void TearDown() override {
    dialog.reset();
    GetGameScreenPeers().sound = nullptr;
    npcs.reset();
    world.reset();
    InterfaceTest::TearDown();
  }

  // A character of the type in the town whose page the function fills, shown in the window.
  CTestNpc& Talk(int32_t type, std::function<void(CTestNpc&, CNPCDialogData&)> fill) {
    // The fill function is stored before Show, because SetNPC already builds the first page from
    // it (the first test sees `prepared` at 1).
    CTestNpc* npc = CTestNpcs::Make(type, town);
    npc->fill = std::move(fill);
    Show(npc->GetHandle());
    return *npc;
  }
  // As the game menu shows it: set up for the character, then as high as the tab page.
  void Show(CNPCHandle npc) {
    // One window is kept across calls, so a second Talk in the same test switches the existing
    // dialog to the new character instead of making another.
    if (!dialog) dialog = std::make_unique<CNpcDialog>();
    dialog->SetNPC(npc, nullptr);
    // Automatic height is switched off and the height is fixed to kPageHeight, so layouts are
    // measured against one known page height.
    dialog->SetAutoHeight(false);
    dialog->SetHeight(kPageHeight);
    dialog->GetScreen()->SetPos(300, 60);
  }
  // Every page gets the same title, so tests only vary type, text and the answers with their
  // enabled flags.
  static void Page(CNPCDialogData& page, int32_t type, const std::u16string& text,
                   std::initializer_list<std::pair<const char16_t*, bool>> answers = {}) {
    page.SetType(type);
    page.SetTitle(u"The harbour master");
    page.SetText(text);
    for (const auto& [answer, enabled] : answers) page.AddAnswer(answer, enabled);
  }
  // ASSERT_NE returns from this helper when the drawable is missing, so a missing control fails
  // the test instead of dereferencing null; a rect from 100 to 140 is clicked at 120.
  void ClickOn(const NPlexa::CDrawable* d) {
    ASSERT_NE(d, nullptr);
    const NPlexa::CRect r = d->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Gives null when no drawable has the name; the town map test relies on that to show that a
  // marker is absent.
  static NPlexa::CDrawable* Named(const std::string& name) { return CBaseControl::FindDrawable(name); }

  static constexpr int kPageHeight = 480;
  std::unique_ptr<CConvoyWorld> world;
  std::unique_ptr<CTestNpcs> npcs;
  std::unique_ptr<CNpcDialog> dialog;
  CSoundLog sound;
  CStadtHandle town;
  CHaendlerHandle player;
};

// Same answer count means the same button objects with new captions and states; a larger count
// adds buttons, and a click passes the answer's index to the character.
TEST_F(NpcDialogTest, AnswersKeepTheirButtonsWhileTheirNumberStaysAndGoToTheCharacter) {
  std::vector<std::pair<const char16_t*, bool>> answers = {{u"Hire", true}, {u"Leave", true}};
  std::u16string foot = u"Wages are paid daily.";
  // The fill captures `answers` and `foot` by reference, so changing them and calling RefreshPage
  // shows the new content without a new character.
  CTestNpc& npc = Talk(CNPC::TYPE_TAVERN, [&](CTestNpc&, CNPCDialogData& page) {
    page.SetType(1);
    page.SetTitle(u"A sailor");
    page.SetText(u"Need a hand?");
    page.SetSubText(foot);
    for (const auto& [text, enabled] : answers) page.AddAnswer(text, enabled);
  });
  EXPECT_EQ(npc.prepared, 1);
  EXPECT_EQ(npc.GetTrader(), player);
  EXPECT_EQ(dialog->Caption()->Text(), u"A sailor");
  EXPECT_TRUE(dialog->FootLine()->IsVisible());
  ASSERT_EQ(dialog->ButtonCount(), 2);
  NPlexa::CButton* first = dialog->GetButton(0);
  // Still two answers: the first button object must be reused, now captioned "Sign on" and
  // disabled, and the emptied foot text hides the foot line.
  answers = {{u"Sign on", false}, {u"Go", true}};
  foot.clear();
  dialog->RefreshPage();
  EXPECT_EQ(dialog->GetButton(0), first);
  EXPECT_EQ(first->Caption(), u"Sign on");
  EXPECT_FALSE(first->IsEnabled());
  EXPECT_FALSE(dialog->FootLine()->IsVisible());

  answers = {{u"One", true}, {u"Two", true}, {u"Three", true}};
  dialog->RefreshPage();
  ASSERT_EQ(dialog->ButtonCount(), 3);
  EXPECT_EQ(dialog->GetButton(2)->Caption(), u"Three");
  ClickOn(dialog->GetButton(2));
  // The click on the third button reaches the character as index 2; the second value of the pair
  // is -1 in this case.
  EXPECT_EQ(npc.answers, (std::vector<std::pair<int32_t, int32_t>>{{2, -1}}));
  // Closing ends the conversation: a character that is not finished stays.
  dialog->Close();
  EXPECT_EQ(npc.ended, 1);
  EXPECT_EQ(npc.GetTrader(), CHaendlerHandle());
  EXPECT_EQ(dialog->GetNPC(), CNPCHandle());
}

TEST_F(NpcDialogTest, AConvoyPageWithoutAConvoySaysSoAndHidesItsButtons) {
  // sizeof counts the closing NUL, so one is taken off to add only the text; the table is removed
  // again once the three page types are checked.
  const char texts[] = "ID_CONVOY_SELECT_NONE=No convoy\nID_CONVOY_OFFICE_SELECT_NONE=No store\n";
  NPlexa::g_pStringMgr->Add("npcdialog", texts, sizeof texts - 1);
  // The page type comes from `self.value`, so the test switches page types by setting `npc.value`
  // and rebuilding with ClearButtons and BuildPage.
  CTestNpc& npc = Talk(CNPC::TYPE_MARKET, [](CTestNpc& self, CNPCDialogData& page) {
    Page(page, self.value, u"Which convoy?");
    self.list.WritePage(page);
  });
  npc.value = CNPCDialogData::DIALOG_CONVOY;
  dialog->ClearButtons();
  dialog->BuildPage();
  // A convoy page with an empty list shows the "none" text and hides the convoy card and both step
  // buttons.
  ASSERT_NE(dialog->NoneSelectedText(), nullptr);
  EXPECT_EQ(dialog->NoneSelectedText()->Text(), u"No convoy");
  EXPECT_TRUE(dialog->NoneSelectedText()->IsVisible());
  EXPECT_FALSE(dialog->ConvoyChoice()->GetScreen()->IsVisible());
  EXPECT_FALSE(dialog->NextButton()->IsVisible());
  EXPECT_FALSE(dialog->PrevButton()->IsVisible());

  npc.value = CNPCDialogData::DIALOG_STORE;
  dialog->ClearButtons();
  dialog->BuildPage();
  EXPECT_EQ(dialog->NoneSelectedText()->Text(), u"No store");
  EXPECT_FALSE(dialog->StorePanel()->IsVisible());
  // A festival page has no "none" text, unlike the convoy and store pages.
  npc.value = CNPCDialogData::DIALOG_FESTIVAL;
  dialog->ClearButtons();
  dialog->BuildPage();
  EXPECT_TRUE(dialog->Page().GetNoneSelectedText().empty());
  NPlexa::g_pStringMgr->Remove("npcdialog");

  // Two convoys and the office: the card shows the current one, the buttons step through them.
  CKonvoi& a = world->AddTraderConvoy(player, town, {7});
  CKonvoi& b = world->AddTraderConvoy(player, town, {3});
  CKontor& office = *CreateKontor(player, town);
  // The list now holds convoy a, convoy b and the office in that order, so the store page opens on
  // a with Next enabled.
  npc.list.FillConvoysAndOffice(player, town);
  npc.value = CNPCDialogData::DIALOG_STORE;
  dialog->ClearButtons();
  dialog->BuildPage();
  EXPECT_EQ(dialog->ConvoyChoice()->Current(), a.GetHandle());
  EXPECT_TRUE(dialog->NextButton()->IsVisible() && dialog->NextButton()->IsEnabled());
  EXPECT_FALSE(dialog->NoneSelectedText()->IsVisible());
  // Each Next is passed to the character (`nexts`) and moves the card one place; the second Next
  // reaches the office, whose handle becomes the page value and swaps the convoy card for the
  // store panel.
  ClickOn(dialog->NextButton());
  EXPECT_EQ(npc.nexts, 1);
  EXPECT_EQ(dialog->ConvoyChoice()->Current(), b.GetHandle());
  ClickOn(dialog->NextButton());
  EXPECT_EQ(dialog->Page().GetValue(), int32_t(office.GetHandle().GetValue()));
  EXPECT_TRUE(dialog->StorePanel()->IsVisible());
  EXPECT_FALSE(dialog->ConvoyChoice()->GetScreen()->IsVisible());
  // Prev goes back from the office to convoy b and is counted in `prevs`.
  ClickOn(dialog->PrevButton());
  EXPECT_EQ(npc.prevs, 1);
  EXPECT_EQ(dialog->ConvoyChoice()->Current(), b.GetHandle());
}

TEST_F(NpcDialogTest, TheAmountFieldHoldsTheKeysWhileItHasTheFocus) {
  // The hotkey table and a game screen exist only for this test, so the dialog has something to
  // switch off while the field has focus; both are removed at the end.
  CreateHotkeyTable();
  CGameScreen screen;
  SetGameScreen(&screen);
  CNPCValueRange range;
  range.SetMaximum(5000);
  range.SetValue(1200);
  CTestNpc& npc = Talk(CNPC::TYPE_TREASURER, [&](CTestNpc&, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_AMOUNT, u"How much?", {{u"Agreed", true}});
    range.WritePage(page);
  });
  // Each choice the dialog reports is written back into the range, so the next page built from it
  // shows the amount that was typed.
  npc.onChoice = [&](CTestNpc&, int32_t value) { range.SetValue(value); };
  NPlexa::CEditBox* field = dialog->AmountField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Text(), u"1200");
  EXPECT_TRUE(dialog->NextButton()->IsRepeat());

  // Focus on the field switches the hotkeys off and locks the game screen's input, so typed digits
  // go to the field only.
  ClickOn(field);
  EXPECT_FALSE(GetHotkeyTable()->IsEnabled());
  EXPECT_TRUE(screen.IsInputLocked());
  client->MsgChar(u'9');  // 12009, more than the character allows: the field keeps it until confirmed
  client->MsgChar(u'x');  // not a digit: not typed
  EXPECT_EQ(field->Text(), u"12009");
  // The character has the typed amount at once (its answers follow it), and holds it to its most.
  ASSERT_EQ(npc.choices.size(), 1u);
  EXPECT_EQ(npc.choices.back(), 12009);
  // With 12009 above the maximum of 5000, Next is disabled.
  EXPECT_FALSE(dialog->NextButton()->IsEnabled());
  // Leaving the field confirms the amount within the limits and gives the keys back.
  Window().SetFocus(nullptr);
  ASSERT_EQ(npc.choices.size(), 2u);
  EXPECT_EQ(npc.choices.back(), 12009);
  // Losing focus reports a second choice, still 12009 in the character's list, while the field's
  // text is limited to the maximum of 5000.
  EXPECT_EQ(field->Text(), u"5000");
  EXPECT_FALSE(dialog->NextButton()->IsEnabled());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
  EXPECT_FALSE(screen.IsInputLocked());
  // Closing the dialog while the field has focus also releases the lock and gives the hotkeys
  // back.
  ClickOn(field);
  EXPECT_TRUE(screen.IsInputLocked());
  dialog->Close();
  EXPECT_FALSE(screen.IsInputLocked());
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
  SetGameScreen(nullptr);
  DestroyHotkeyTable();
}

TEST_F(NpcDialogTest, LoanOffersBecomeCheckedLinesAndNoOfferNoLine) {
  CTestNpc& npc = Talk(CNPC::TYPE_TREASURER, [](CTestNpc&, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_LOANS, u"Choose a loan.", {{u"Take it", true}});
  });
  // The page was built before any offer existed, so it has no loan lines at all.
  EXPECT_TRUE(dialog->LoanLines().empty());
  // Three offers: 1000, 2000 and 3000 paid out, 1300, 2600 and 3900 paid back, over 90, 180 and
  // 270 days.
  for (int32_t i = 0; i < 3; ++i) {
    LoanOffer loan;
    loan.amount = 1000 * (i + 1);
    loan.repayment = 1300 * (i + 1);
    loan.termDays = uint16_t(90 * (i + 1));
    npc.loans.push_back(loan);
  }
  // The offers are read only when the page is built again.
  dialog->ClearButtons();
  dialog->BuildPage();
  ASSERT_EQ(dialog->LoanLines().size(), 3u);
  EXPECT_EQ(dialog->LoanButtons()->GetSelected(), 0);
  auto* text = static_cast<NPlexa::CTextBoxEx*>(Named("NPK_Credit_01_NPK_Txt"));
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->Text().find(u"6 months"), std::u16string::npos) << std::string(text->Text().begin(), text->Text().end());
  // Each line sits below the one before it.
  EXPECT_GT(dialog->LoanLines()[1]->Pos().y, dialog->LoanLines()[0]->Pos().y);
  ClickOn(Named("NPK_Credit_02_NPK_CheckBtn"));
  EXPECT_EQ(npc.choices, std::vector<int32_t>{2});
  EXPECT_EQ(dialog->LoanButtons()->GetSelected(), 2);
}

TEST_F(NpcDialogTest, SizesNationsAndTheVoiceOfAPage) {
  CTestNpc& npc = Talk(CNPC::TYPE_CELEB, [](CTestNpc& self, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_FESTIVAL, u"How large a feast?");
    // The page value follows the character's last choice and is 0 before any, which highlights the
    // small feast.
    page.SetValue(self.choices.empty() ? 0 : self.choices.back());
    page.SetVoice("music/voice/Fest_01.mp3");
  });
  // Showing a page with a voice first stops the voice channel, then plays the file with no delay.
  EXPECT_EQ(sound.log, (std::vector<std::string>{"stop 9 16", "play 9 music/voice/Fest_01.mp3 16 0"}));
  EXPECT_TRUE(Named("NFG_HL_Fest_klein")->IsVisible());
  // The large feast icon passes choice 2 and moves the highlight from the small feast to the large
  // one.
  ClickOn(Named("NFG_Icn_Fest_gross"));
  EXPECT_EQ(npc.choices, std::vector<int32_t>{2});
  EXPECT_FALSE(Named("NFG_HL_Fest_klein")->IsVisible());
  EXPECT_TRUE(Named("NFG_HL_Fest_gross")->IsVisible());
  sound.log.clear();
  // Closing stops the voice again and plays nothing.
  dialog->Close();
  EXPECT_EQ(sound.log, std::vector<std::string>{"stop 9 16"});

  CTestNpc& viceroy = Talk(CNPC::TYPE_VICEROY, [](CTestNpc& self, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_NATIONS, u"Against whom?");
    // The value is a bit mask with one bit per nation button: 0b0101 checks buttons 0 and 2.
    page.SetValue(self.choices.empty() ? 0b0101 : self.choices.back());
  });
  // Nation buttons are named NPN_Btn_00 to NPN_Btn_03.
  auto nation = [](int i) { return static_cast<NPlexa::CButton*>(Named("NPN_Btn_0" + std::to_string(i))); };
  EXPECT_TRUE(nation(0)->IsChecked() && nation(2)->IsChecked());
  EXPECT_FALSE(nation(1)->IsChecked() || nation(3)->IsChecked());
  // Each click toggles its bit and reports the whole mask: clicking 3 gives 0b0101 | 0b1000 =
  // 0b1101, then clicking 0 clears bit 0 and gives 0b1100.
  ClickOn(nation(3));
  EXPECT_EQ(viceroy.choices, std::vector<int32_t>{0b1101});
  ClickOn(nation(0));
  EXPECT_EQ(viceroy.choices.back(), 0b1100);
  EXPECT_FALSE(nation(0)->IsChecked());
}

TEST_F(NpcDialogTest, ACharacterThatWentLeavesAnEmptyPage) {
  CTestNpc& npc = Talk(CNPC::TYPE_CAPTAIN, [](CTestNpc&, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_CONVOY, u"Sign me on.", {{u"Yes", true}});
  });
  const CNPCHandle handle = npc.GetHandle();
  // A reset of the world takes every character without a word.
  GetNPCHandler()->RemoveElement(handle);
  // With its character gone, a click empties the page to type 0 with no buttons, and the later
  // Next, typed-amount and Close calls still run; Close leaves the dialog without a screen.
  ClickOn(dialog->GetButton(0));
  EXPECT_EQ(dialog->Page().GetType(), 0);
  EXPECT_EQ(dialog->ButtonCount(), 0);
  dialog->OnNext();
  dialog->OnAmountTyped();
  dialog->Close();
  EXPECT_EQ(dialog->GetScreen(), nullptr);
}

TEST_F(NpcDialogTest, AControlOfAnotherClassIsTheConventionsError) {
  // A drawable of that name loaded first, but no icon button.
  auto* impostor = NPlexa::g_pDrawableFab->CreateTypeRaw("CStatic", "NKS_SpinInc", nullptr);
  impostor->Create();
  try {
    Talk(CNPC::TYPE_CAPTAIN, [](CTestNpc&, CNPCDialogData& page) { Page(page, CNPCDialogData::DIALOG_CONVOY, u"?"); });
    ADD_FAILURE() << "built";
  } catch (const CException& e) {
    // The exception names the drawable the page could not use as its control.
    EXPECT_EQ(e.Text(), "?::CreateControl : Could not load drawable: 'NKS_SpinInc'");
  }
  impostor->Destroy();
}

TEST_F(NpcDialogTest, TheGoodsRowShowsSymbolsAmountsAndStops) {
  CKonvoi& convoy = world->AddTraderConvoy(player, town, {7});
  // The convoy carries 30 of good 4; the market asks for 20 of good 4 and 10 of good 5, which the
  // convoy does not carry.
  convoy.AddGoods(4, 30);
  CTestNpc* npc = CTestNpcs::Make(CNPC::TYPE_MARKET, town);
  npc->goods.emplace();
  npc->goods->SetDirection(CNPCGoodsTransfer::TRANSFER_TO_MARKET);
  npc->goods->AddGoods(4, 20);
  npc->goods->AddGoods(5, 10);
  // The list holds only convoys, so the goods page compares the request with the convoy's cargo.
  npc->list.FillConvoys(player, town);
  npc->fill = [](CTestNpc& self, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_GOODS, u"Bring me these.", {{u"Deliver", true}});
    self.list.WritePage(page);
  };
  Show(npc->GetHandle());
  CNpcWarenStatus* row = dialog->GoodsPanel();
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Entries().size(), 2u);
  EXPECT_EQ(row->Entries()[0].stop, nullptr);  // 30 aboard
  ASSERT_NE(row->Entries()[1].stop, nullptr);  // none aboard
  EXPECT_TRUE(row->Entries()[1].stop->IsVisible());
  EXPECT_TRUE(row->Entries()[0].amount->IsVisible());
  // Symbols in cells of the marker's width, centred in the row.
  const int cell = Named("NWS_Posider")->Width();
  EXPECT_EQ(row->Entries()[1].symbol->Pos().x - row->Entries()[0].symbol->Pos().x, cell);
  const int rowWidth = row->GetScreen()->Width();
  // Both symbols fill a block two cells wide, centred in the row, with each symbol centred in its
  // cell: a row 200 wide, cells 40 and a 32-wide symbol put the first at 60 + 4 = 64.
  EXPECT_EQ(row->Entries()[0].symbol->Pos().x, (rowWidth - 2 * cell) / 2 + (cell - row->Entries()[0].symbol->Width()) / 2);
  // The stop sign keeps the same distance to its symbol as the template drawables NWS_IcnStop and
  // NWS_GoodIcn.
  EXPECT_EQ(row->Entries()[1].stop->Pos().x - row->Entries()[1].symbol->Pos().x,
            Named("NWS_IcnStop")->Pos().x - Named("NWS_GoodIcn")->Pos().x);
  // An unlimited request: the symbol alone.
  row->Clear();
  // An amount of -1 is an unlimited request: no amount text and no stop sign.
  row->AddGood(7, -1, true);
  ASSERT_EQ(row->Entries().size(), 1u);
  EXPECT_TRUE(row->Entries()[0].symbol->IsVisible());
  EXPECT_FALSE(row->Entries()[0].amount->IsVisible());
  EXPECT_EQ(row->Entries()[0].stop, nullptr);
}

TEST_F(NpcDialogTest, TheTownMapMarksKnownTownsAndTheFourNamedOnesAndTellsWhichWasChosen) {
  // The town positions are loaded for the map's markers and cleared again at the end of the test.
  GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).LoadFromIni(CSeaMarkerPosTable::kTownPositions);
  town.Get()->SetStateBits(NTownState::kKnown);
  // Town 1 at x 4860 is known; its marker ends exactly kEdgeGap short of the map's right edge.
  const CStadtHandle edge = world->AddTownAt(1, CMapPos(4860, 2000)).GetHandle();
  edge.Get()->SetStateBits(NTownState::kKnown);
  world->AddTownAt(2, CMapPos(2000, 2000));  // not known: no marker
  NPlexa::CTTipManager& tooltips = client->GetTTipManager();
  // A tooltip drawable with a delay of 600 is installed, so the test can see the map swap in its
  // own tooltip and give this one back unchanged.
  auto& before = *static_cast<NPlexa::CTTipDrawable*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CTTipDrawable", "Before", nullptr));
  before.Create();
  before.SetTTipDelay(600);
  tooltips.SetTooltipDrawable(&before);

  // Towns 2, 250 (no place on the chart), 5 and 0 in the page's value, lowest byte first.
  CTestNpc& npc = Talk(CNPC::TYPE_VICEROY, [](CTestNpc&, CNPCDialogData& page) {
    Page(page, CNPCDialogData::DIALOG_TOWNS, u"Which town?");
    // The bytes from the lowest up are towns 2, 250, 5 and 0.
    page.SetValue(2 | 250 << 8 | 5 << 16 | 0 << 24);
  });
  // NPB_Button on the towns page opens the map, which comes with a modal background.
  ClickOn(Named("NPB_Button"));
  CNpcKarte* map = dialog->TownMap();
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map->GetModalBackground(), nullptr);
  const int width = map->GetScreen()->Width();
  NPlexa::CDrawable* atEdge = Named("AHK_StadtDrawable_" + std::to_string(edge.Get()->GetTownNumber()));
  ASSERT_NE(atEdge, nullptr);
  EXPECT_EQ(atEdge->Pos().x + atEdge->Width(), width - CNpcKarte::kEdgeGap);
  EXPECT_NE(Named("AHK_StadtDrawable_" + std::to_string(town.Get()->GetTownNumber())), nullptr);
  // Extra markers exist for bytes 0, 2 and 3, and byte 1 (town 250) gets none; clicking add_2
  // later passes 2, the byte's index, not town number 5.
  for (int i : {0, 2, 3}) EXPECT_NE(Named("AHK_StadtDrawable_add_" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(Named("AHK_StadtDrawable_add_1"), nullptr);

  // The map's own tooltip serves while the mouse is over it.
  const NPlexa::CRect area = map->GetScreen()->AbsRect();
  // Inside the map the map's own tooltip with kOwnDelay is used; moving outside restores the
  // earlier tooltip with its delay of 600.
  client->MsgMouseMove(area.left + 20, area.top + 20, 0);
  ASSERT_NE(tooltips.TooltipDrawable(), &before);
  EXPECT_EQ(tooltips.TooltipDrawable()->TTipDelay(), CNpcKarte::kOwnDelay);
  client->MsgMouseMove(area.right + 40, area.top + 20, 0);
  EXPECT_EQ(tooltips.TooltipDrawable(), &before);
  EXPECT_EQ(before.TTipDelay(), 600u);

  // Choosing a town passes the choice, closes the map, rebuilds the page with its button and
  // restores the earlier tooltip.
  ClickOn(Named("AHK_StadtDrawable_add_2"));
  EXPECT_EQ(npc.choices, std::vector<int32_t>{2});
  EXPECT_EQ(dialog->TownMap(), nullptr);
  EXPECT_NE(Named("NPB_Button"), nullptr);  // the page again
  EXPECT_EQ(tooltips.TooltipDrawable(), &before);
  dialog->Close();
  tooltips.SetTooltipDrawable(nullptr);
  before.Destroy();
  SeaMarkerPosTables_Clear();
}

// The game menu's one conversation window: its town map is modal in the menu's count, and
// closing the room that shows it ends the conversation and deletes the window.
class NpcDialogInTheGameMenu : public InterfaceTest {
 protected:
  // Builds the game menu world; the test characters are released before that world is torn down.
  void SetUp() override {
    InterfaceTest::SetUp();
    w.Build(false);
  }
  void TearDown() override {
    npcs.reset();
    w.Tear();
    InterfaceTest::TearDown();
  }
  gamemenu::SGameMenuWorld w;
  std::unique_ptr<CTestNpcs> npcs = std::make_unique<CTestNpcs>();
};

TEST_F(NpcDialogInTheGameMenu, TheRoomsWindowEndsItsConversationWhenTheRoomCloses) {
  CGameMenu& menu = *w.menu;
  CTestNpc* npc = CTestNpcs::Make(CNPC::TYPE_TAVERN, w.town);
  npc->fill = [](CTestNpc&, CNPCDialogData& page) {
    page.SetType(CNPCDialogData::DIALOG_TOWNS);
    page.SetText(u"Where to?");
  };
  // The tavern window is attached first; the menu owns the shared dialog, and the test keeps only
  // a reference to it.
  menu.AttachWindow(MENU_WND_TAVERN, new CBaseControl, {}, -1, -1, false);
  menu.SetSharedNpcDialog(std::make_unique<CNpcDialog>());
  CNpcDialog& dialog = *menu.GetSharedNpcDialog();
  dialog.SetNPC(npc->GetHandle(), nullptr);
  EXPECT_EQ(npc->GetTrader(), w.player);
  const int32_t modal = menu.GetModalCount();
  // Opening the town map raises the menu's modal count by one, and closing it brings the count
  // back.
  dialog.OpenTownMap();
  EXPECT_EQ(menu.GetModalCount(), modal + 1);
  dialog.CloseTownMap();
  EXPECT_EQ(menu.GetModalCount(), modal);
  // Closing the pub deletes the shared dialog, ends the conversation once and clears the
  // character's trader.
  menu.ClosePub();
  EXPECT_EQ(menu.GetSharedNpcDialog(), nullptr);
  EXPECT_EQ(npc->ended, 1);
  EXPECT_EQ(npc->GetTrader(), CHaendlerHandle());
}

}  // namespace
