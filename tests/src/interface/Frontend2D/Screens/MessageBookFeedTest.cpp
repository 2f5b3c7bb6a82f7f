// The interface bar feeds the world's message system into the real message book: each message
// with its text, its town or convoy as the link and no separator after a town's header; the
// game menu's save line goes in without an id, before the messages still waiting; the game
// screen's views switch the book's modes, and the battle views leave the messages queued.

#include <gtest/gtest.h>

#include "../InterfaceFixture.h"
#include "Base/TextCache.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Screens/Interface/MessageBox.h"
#include "Frontend2D/Screens/TownPageParts.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/GameInfo.h"
#include "plexa/Text.h"
#include "support/GameMenuWorld.h"

namespace {
class MessageBookFeedTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    w.Build(false);
    RegisterTownPages(GetGameMenuParts());
    w.menu->ShowInterfaceBar(true);
    book = dynamic_cast<CMessageBox*>(w.menu->GetInterfaceBar()->GetMessageBox());
    ASSERT_NE(book, nullptr);
    GetMessageSystem().Clear();
  }
  void TearDown() override {
    GetMessageSystem().Clear();
    w.Tear();
    InterfaceTest::TearDown();
  }
  std::string Text(const CMessageBoxEntry* e) const { return NPlexa::Utf16ToUtf8(e->text); }

  gamemenu::SGameMenuWorld w;
  CMessageBox* book = nullptr;
};
}  // namespace

TEST_F(MessageBookFeedTest, TheBarWritesTheWorldsMessagesWithTheirLinksAndTheSaveLineFirst) {
  const int32_t town = int32_t(w.town.GetValue());
  GetMessageSystem().AddMessage(MessageSystem::kWarBegin, -1, 0, 1);
  GetMessageSystem().AddMessage(MessageSystem::kBuildingComplete, town, 3, -1);
  GetMessageSystem().AddMessage(MessageSystem::kFirstTownKind, town, -1, -1);  // under a header
  const int32_t first = CInterfaceBar::MessageCounter();
  w.menu->Update();
  EXPECT_EQ(GetMessageSystem().GetCount(), 0u);
  const auto& entries = book->Entries();
  ASSERT_EQ(entries.size(), 4u);
  std::vector<const CMessageBoxEntry*> e(entries.begin(), entries.end());
  EXPECT_EQ(e[0]->id, first);
  EXPECT_EQ(e[3]->id, first + 3);
  EXPECT_EQ(e[0]->link, 0);
  EXPECT_NE(Text(e[0]).find("at war"), std::string::npos) << Text(e[0]);
  EXPECT_EQ(e[1]->link, town);
  EXPECT_TRUE(e[1]->textBox->IsLinkMode());
  // The town's header leads its news without a separator between them.
  EXPECT_EQ(e[2]->link, town);
  EXPECT_FALSE(e[2]->separatorAfter);
  EXPECT_TRUE(e[3]->separatorAfter);
  // The first is being written; the save line comes before the others that wait.
  w.menu->AddMessage(u"The game has been saved.");
  ASSERT_EQ(book->Entries().size(), 5u);
  const CMessageBoxEntry* saved = *std::next(book->Entries().begin(), 0);
  EXPECT_EQ(saved->id, -1);
  EXPECT_TRUE(saved->separatorAfter);
  EXPECT_EQ(book->Current(), e[0]);
  // The mission line waits for the page to be empty.
  EXPECT_EQ(book->DefaultText(), NPlexa::g_pStringMgr->GetText("IDCV_NO_MSG"));
}

TEST_F(MessageBookFeedTest, TheBattleViewsSwitchTheBookAndLeaveTheMessagesQueued) {
  struct SCase {
    CGameScreen::EViewMode view;
    uint8_t gameKind;
    int32_t mode;
  };
  for (const SCase& c : {SCase{CGameScreen::VIEW_SEA_BATTLE, 0, CMessageBox::MODE_WINDROSE},
                         SCase{CGameScreen::VIEW_HARBOUR_BATTLE, 5, CMessageBox::MODE_FAINT_ROSE},
                         SCase{CGameScreen::VIEW_LAND_BATTLE, 0, CMessageBox::MODE_HOURGLASS}}) {
    SCOPED_TRACE(int(c.view));
    GetGameInfo().m_uGameKind = c.gameKind;
    w.screen->SetViewMode(c.view);
    EXPECT_EQ(book->GetDisplayMode(), c.mode);
    GetMessageSystem().AddMessage(MessageSystem::kWarBegin, -1, 0, 1);
    w.menu->Update();
    const bool taken = c.mode == CMessageBox::MODE_FAINT_ROSE;
    EXPECT_EQ(GetMessageSystem().GetCount(), taken ? 0u : 1u);
    w.screen->SetViewMode(CGameScreen::VIEW_CHART);
    EXPECT_EQ(book->GetDisplayMode(), CMessageBox::MODE_PAGE);
    w.menu->Update();
    EXPECT_EQ(GetMessageSystem().GetCount(), 0u);
    book->Clear(CMessageBox::CLEAR_NOW, false);
  }
  GetGameInfo().m_uGameKind = 0;
}
