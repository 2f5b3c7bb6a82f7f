// The town's people in a game played by hand, through the game window's messages: a free game
// started from the menu opens in its start town; the market key opens the market with the festival organiser's tab and his offer, the church
// key the church with its three figures, where a prayer is heard, and in the tavern a captain for hire is hired onto the
// player's convoy by a click on his tab and one on the answer. The world runs while a tavern's
// page is open: a ship chosen for a captain that sails off with a convoy before the answer leaves
// the captain waiting, and a convoy handed to a pirate that sails off before the nations are
// confirmed is not made a pirate. In the church an amount typed on the donation page is given
// by one click on its answer. With CORVALA_SCREENSHOT_DIR set the captain's page in the tavern
// is written there as npc-rooms.png, the donation page with its typed amount as
// npc-donation.png.

#include <gtest/gtest.h>

#include "App/MainGame.h"
#include "App/SfxManager.h"
#include "Base/SfxPlayer.h"
#include "App/StartMenu.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InGameInterface.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/StadtZaehler.h"
#include "Synchronisation/Action.h"
#include "missions/npc/CaptainNPC.h"
#include "missions/npc/ChurchNPCs.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/PirateNPC.h"
#include "missions/npc/NPCServices.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "support/PlayHarness.h"
#include "support/PlayedGame.h"

namespace {
class NpcRoomsProgram : public play::CPlayedGameTest {
 protected:
  NpcRoomsProgram() : CPlayedGameTest("npc_rooms_program") {}
  // The room's tab window once its key opened it, with the tab keys it shows.
  CTabScreen* OpenRoom(int32_t action, EMenuWindow which) {
    Player().Press(g_DefaultHotkeys[action]);
    program.Frames(2);
    if (!GameMenu().IsOpen(which)) return nullptr;
    return GameMenu().GetInterfaceBar()->GetTabWindow();
  }
  static bool HasTab(const CTabScreen& tabs, CNPCHandle npc) { return tabs.FindTab(int32_t(npc.GetValue())) != nullptr; }
  // A free game begun: the player, his start town and the convoy lying there.
  void StartAtHome(CHaendler*& trader, CStadtHandle& home, CKonvoi*& convoy) {
    ASSERT_NO_FATAL_FAILURE(StartFreeGame());
    trader = GetPlayerHandle().Get();
    ASSERT_NE(trader, nullptr);
    home = trader->GetHomeTown();
    convoy = trader->GetConvoys().begin()->Get();
    ASSERT_NE(convoy, nullptr);
  }
  // The tavern opened and the character's page shown by a click on his tab.
  CNpcDialog* TalkTo(CNPCHandle npc) {
    CTabScreen* tavern = OpenRoom(8, MENU_WND_TAVERN);
    if (!tavern || !HasTab(*tavern, npc)) return nullptr;
    CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
    if (!dialog || !Player().Click(*tavern->GetTabButton(int32_t(npc.GetValue())))) return nullptr;
    program.Frames(2);
    return dialog->GetNPC() == npc ? dialog : nullptr;
  }
  // The convoy, manned, ordered to another town as the chart's order does; the world's frames
  // run until it has left the harbour.
  void SailOff(CKonvoi& convoy) {
    convoy.AddSailors(40);
    CStadtHandle other;
    const auto* towns = CStadtHandle::GetTable();
    for (CStadt* t = towns ? towns->First() : nullptr; t && !other.Get(); t = towns->Next(t->GetHandle()))
      if (t->GetHandle() != convoy.GetTownHandle()) other = t->GetHandle();
    ASSERT_NE(other.Get(), nullptr);
    CAction order;
    order.m_iType = CAction::kMoveTo;
    order.m_uFirst = convoy.GetHandle().GetValue();
    order.m_uSecond = other.GetValue();
    order.Submit();
    const CConvoyHandle handle = convoy.GetHandle();
    ASSERT_TRUE(program.UntilUndrawn([&] { return handle.Get() && !handle.Get()->GetTownHandle().Get(); }, 2000));
    program.Frames(1);
  }
  // The church opened and the donation's page shown by a click on its tab.
  CNpcDialog* OpenDonation(CStadt& town) {
    CTabScreen* church = OpenRoom(12, MENU_WND_CHURCH);
    const CNPCHandle donate = town.GetChurchDonateNPC();
    if (!church || !HasTab(*church, donate) || !Player().Click(*church->GetTabButton(int32_t(donate.GetValue()))))
      return nullptr;
    program.Frames(2);
    CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
    return dialog && dialog->GetNPC() == donate && dialog->AmountField() ? dialog : nullptr;
  }
  // The amount field emptied by Backspace and the amount typed into it.
  void TypeAmount(CNpcDialog& dialog, const std::u16string& amount) {
    NPlexa::CEditBox* field = dialog.AmountField();
    ASSERT_TRUE(Player().Click(*field));
    for (size_t i = field->Text().size(); i > 0; --i) Player().Press(win::VK_BACK);
    Player().Type(amount);
    ASSERT_EQ(field->Text(), amount);
  }
  // A click at the middle of the page's answer, which a disabled answer ignores.
  void ClickAnswer(CNpcDialog& dialog) {
    const NPlexa::CRect r = dialog.GetButton(0)->AbsRect();
    Player().ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    program.Frames(1);
  }
};
}  // namespace

TEST_F(NpcRoomsProgram, TheMarketAndTheChurchShowTheirPeopleAndACaptainIsHiredInTheTavern) {
  StartFreeGame();
  if (HasFatalFailure()) return;
  play::CPlayHarness& player = Player();

  // A new game opens in its start town, where the start convoy lies.
  const CHaendler* trader = GetPlayerHandle().Get();
  ASSERT_NE(trader, nullptr);
  const CStadtHandle home = trader->GetHomeTown();
  ASSERT_EQ(GetGameScreen()->GetCurrentTown(), home);
  const CConvoyHandle convoy = *trader->GetConvoys().begin();

  // The market: the festival organiser's tab, and his page in the conversation window.
  CStadt& town = *home.Get();
  const CNPCHandle organiser = town.GetFestivalNPC();
  CTabScreen* market = OpenRoom(7, MENU_WND_MARKET);
  ASSERT_NE(market, nullptr);
  EXPECT_TRUE(HasTab(*market, organiser));
  CNpcDialog* dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNPC(), organiser);
  EXPECT_EQ(dialog->Caption()->Text(), NPlexa::g_pStringMgr->GetText("ID_NPC_CELEB_HDR"));
  const NPlexa::CRect page = dialog->GetScreen()->AbsRect();
  const play::SPicture shot = program.Grab();
  EXPECT_GT(shot.Differing(page, shot.At(page.left + 2, page.top + 2), 40, 4), 100) << "the page is drawn";
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_MARKET));

  // The church: its three figures.
  CTabScreen* church = OpenRoom(12, MENU_WND_CHURCH);
  ASSERT_NE(church, nullptr);
  for (CNPCHandle figure : {town.GetChurchPrayNPC(), town.GetChurchBlessNPC(), town.GetChurchDonateNPC()})
    EXPECT_TRUE(HasTab(*church, figure)) << figure.GetValue();
  // A prayer's only answer is its sound: the click starts it, and the chapel's page stays for
  // the next prayer.
  const CNPCHandle chapel = town.GetChurchPrayNPC();
  ASSERT_TRUE(player.Click(*church->GetTabButton(int32_t(chapel.GetValue()))));
  program.Frames(2);
  dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_EQ(dialog->GetNPC(), chapel);
  ASSERT_NE(dialog->GetButton(0), nullptr);
  ASSERT_EQ(GetSfxManager().Instances(SFX_TYP_EREIGNIS_BETEN), 0);
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  EXPECT_EQ(GetSfxManager().Instances(SFX_TYP_EREIGNIS_BETEN), 1) << "the prayer is heard";
  EXPECT_EQ(static_cast<CChurchPrayNPC*>(GetNPCHandler()->GetElement(chapel))->GetPrayers(), 1);
  program.Frames(1);
  EXPECT_EQ(dialog->GetNPC(), chapel);
  EXPECT_EQ(dialog->Caption()->Text(), NPlexa::g_pStringMgr->GetText("ID_NPC_CPRAY_HDR"));
  ASSERT_NE(dialog->GetButton(0), nullptr);
  EXPECT_TRUE(dialog->GetButton(0)->IsEnabled());
  player.Press(win::VK_ESCAPE);
  program.Frames(2);

  // The tavern: a captain waits; his tab, then the answer, puts him in command of the convoy.
  CCaptain* captain = nullptr;
  for (CNPCHandle npc : town.GetNpcs())
    if (CNPC* character = GetNPCHandler()->GetElement(npc); character && character->GetType() == CNPC::TYPE_CAPTAIN)
      captain = character->GetCaptain().Get();
  if (!captain) captain = CreateTavernCaptain(home, 4, town.GetNation(), CCaptain::kDrawNames);
  ASSERT_NE(captain, nullptr);
  const CNPCHandle hire = captain->GetTavernNpc();
  CTabScreen* tavern = OpenRoom(8, MENU_WND_TAVERN);
  ASSERT_NE(tavern, nullptr);
  ASSERT_TRUE(HasTab(*tavern, hire));
  // Each room sets the shared conversation window up anew.
  dialog = GameMenu().GetSharedNpcDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(player.Click(*tavern->GetTabButton(int32_t(hire.GetValue()))));
  program.Frames(2);
  ASSERT_EQ(dialog->GetNPC(), hire);
  ASSERT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_CAPTAIN);
  ASSERT_EQ(dialog->Page().GetValue(), int32_t(convoy.GetValue()));
  program.Screenshot("npc-rooms.png");
  ASSERT_NE(dialog->GetButton(0), nullptr);
  ASSERT_TRUE(player.Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(convoy.Get()->GetCaptainHandle(), captain->GetHandle());
  player.Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TAVERN));
  EXPECT_FALSE(GetNPCServices().Exists(hire)) << "hired, his character leaves with the conversation";
  EXPECT_EQ(captain->GetConvoyHandle(), convoy);
}

TEST_F(NpcRoomsProgram, AShipThatSailedOffBeforeTheHireLeavesTheCaptainWaitingInTheTavern) {
  CHaendler* trader = nullptr;
  CStadtHandle home;
  CKonvoi* convoy = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartAtHome(trader, home, convoy));
  // A rank that allows a second convoy, and a ship bought to lie in the harbour.
  trader->SetRank(1);
  const CSchiffHandle ship = CreateSchiff(home, trader->GetHandle(), TYP_KORVETTE);
  ASSERT_NE(ship.Get(), nullptr);
  CCaptain* captain = CreateTavernCaptain(home, 4, home.Get()->GetNation(), CCaptain::kDrawNames);
  ASSERT_NE(captain, nullptr);
  const CCaptainHandle record = captain->GetHandle();
  const CNPCHandle hire = captain->GetTavernNpc();

  // His page: the convoy first, the next button gives the ship, which he would take.
  CNpcDialog* dialog = TalkTo(hire);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->Page().GetValue(), int32_t(convoy->GetHandle().GetValue()));
  ASSERT_TRUE(Player().Click(*dialog->NextButton()));
  program.Frames(2);
  ASSERT_EQ(dialog->Page().GetValue(), int32_t(ship.GetValue()));
  ASSERT_NE(dialog->GetButton(0), nullptr);

  // Meanwhile the ship joins the convoy, which sails: no convoy can be made of it any more.
  ASSERT_TRUE(convoy->TakeShip(ship));
  ASSERT_NO_FATAL_FAILURE(SailOff(*convoy));
  const size_t convoys = trader->GetConvoys().GetCount();
  ASSERT_NE(dialog->GetButton(0), nullptr);
  ASSERT_TRUE(Player().Click(*dialog->GetButton(0)));
  program.Frames(2);

  // Nothing hired: the offer stands with nothing left to choose, and he waits in the tavern.
  EXPECT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_CAPTAIN);
  EXPECT_EQ(dialog->Page().GetAnswerCount(), 0u);
  EXPECT_EQ(trader->GetConvoys().GetCount(), convoys);
  ASSERT_NE(record.Get(), nullptr);
  EXPECT_EQ(record.Get()->GetConvoyHandle().Get(), nullptr);
  EXPECT_EQ(record.Get()->GetTavernNpc(), hire);
  EXPECT_EQ(ship.Get()->GetConvoy(), convoy->GetHandle());
  Player().Press(win::VK_ESCAPE);
  program.Frames(2);
  EXPECT_FALSE(GameMenu().IsOpen(MENU_WND_TAVERN));
  EXPECT_TRUE(GetNPCServices().Exists(hire)) << "unhired, he stays in the tavern";
  EXPECT_EQ(record.Get()->GetTavernNpc(), hire);
}

TEST_F(NpcRoomsProgram, AConvoyThatSailedOffBeforeThePiratesDealIsNotMadeAPirate) {
  CHaendler* trader = nullptr;
  CStadtHandle home;
  CKonvoi* convoy = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartAtHome(trader, home, convoy));
  const CConvoyHandle own = convoy->GetHandle();
  const CNPCHandle pirate = GetNPCServices().Create(CNPC::TYPE_PIRATE, home);
  ASSERT_TRUE(GetNPCServices().Exists(pirate));

  // The convoy handed over by the page's answer: the nations are asked next.
  CNpcDialog* dialog = TalkTo(pirate);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->Page().GetValue(), int32_t(own.GetValue()));
  ASSERT_NE(dialog->GetButton(0), nullptr);
  ASSERT_TRUE(Player().Click(*dialog->GetButton(0)));
  program.Frames(2);
  ASSERT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_NATIONS);

  // The convoy sails before the nations are confirmed: the pirate asks for a convoy again.
  ASSERT_NO_FATAL_FAILURE(SailOff(*convoy));
  ASSERT_NE(dialog->GetButton(0), nullptr);
  ASSERT_TRUE(Player().Click(*dialog->GetButton(0)));
  program.Frames(2);
  EXPECT_EQ(dialog->Page().GetType(), CNPCDialogData::DIALOG_CONVOY);
  EXPECT_EQ(dialog->Page().GetAnswerCount(), 0u);
  const auto* character = static_cast<const CPirateNPC*>(GetNPCHandler()->GetElement(pirate));
  ASSERT_NE(character, nullptr);
  EXPECT_FALSE(character->HasIsland());
  ASSERT_NE(own.Get(), nullptr);
  EXPECT_EQ(own.Get()->GetType(), CONVOY_PLAYER);
  EXPECT_EQ(own.Get()->GetOwner(), trader->GetHandle());
}

// An amount typed in the church's donation page is given by one click on its answer: the page
// opens at nothing with the answer disabled, and the typed amount enables it. A spin button steps
// once from the typed amount; an amount above what the church takes is shown corrected at the
// click, and given at the next.
TEST_F(NpcRoomsProgram, ATypedDonationIsGivenWithOneClick) {
  CHaendler* trader = nullptr;
  CStadtHandle home;
  CKonvoi* convoy = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartAtHome(trader, home, convoy));
  // A rank whose donation goal is 30,000, and 40,000 to give.
  trader->SetRank(2);
  ASSERT_EQ(CStadtZaehler::GetRankLimit(), 30000);
  trader->GetAccount().Init(40000, true);
  CStadt& town = *home.Get();
  const uint32_t given = town.GetCounters().GetDonations();
  auto* donation = static_cast<CChurchDonateNPC*>(GetNPCHandler()->GetElement(town.GetChurchDonateNPC()));
  ASSERT_NE(donation, nullptr);

  CNpcDialog* dialog = OpenDonation(town);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(donation->GetDialogState(), 2);
  EXPECT_EQ(dialog->Page().GetValue(), 0);
  ASSERT_NE(dialog->GetButton(0), nullptr);
  EXPECT_FALSE(dialog->GetButton(0)->IsEnabled()) << "nothing to give yet";
  ASSERT_NO_FATAL_FAILURE(TypeAmount(*dialog, u"5000"));
  program.Frames(1);
  program.Screenshot("npc-donation.png");
  ClickAnswer(*dialog);
  EXPECT_EQ(trader->GetMoney(), 35000) << "the typed 5,000 given";
  EXPECT_EQ(town.GetCounters().GetDonations(), given + 5000);
  EXPECT_EQ(donation->GetDialogState(), 3);
  // The field went with the page while it had the keys: the game has them back.
  EXPECT_TRUE(GetHotkeyTable()->IsEnabled());
  EXPECT_FALSE(GetGameScreen()->IsInputLocked());
  Player().Press(win::VK_ESCAPE);
  program.Frames(2);
  ASSERT_FALSE(GameMenu().IsOpen(MENU_WND_CHURCH));

  // A new conversation: 25,000 still to give.
  dialog = OpenDonation(town);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(donation->GetDialogState(), 2);
  NPlexa::CEditBox* field = dialog->AmountField();
  ASSERT_NO_FATAL_FAILURE(TypeAmount(*dialog, u"5000"));
  ASSERT_TRUE(Player().Click(*dialog->NextButton()));
  program.Frames(1);
  EXPECT_EQ(field->Text(), u"6000") << "one step up from the typed amount";
  EXPECT_EQ(dialog->Page().GetValue(), 6000);
  // More than the church takes: the click shows the most it takes and gives nothing; the next
  // click gives that.
  ASSERT_NO_FATAL_FAILURE(TypeAmount(*dialog, u"99999"));
  ClickAnswer(*dialog);
  EXPECT_EQ(trader->GetMoney(), 35000);
  EXPECT_EQ(field->Text(), u"25000");
  ClickAnswer(*dialog);
  EXPECT_EQ(trader->GetMoney(), 10000);
  EXPECT_EQ(town.GetCounters().GetDonations(), given + 30000);
  EXPECT_EQ(donation->GetDialogState(), 3);
}
