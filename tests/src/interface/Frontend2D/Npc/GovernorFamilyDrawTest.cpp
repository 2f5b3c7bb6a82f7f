// The governor's and the wife's pages in the conversation window, drawn under the offscreen
// driver with the real characters and the game's texts: the governor's offer of a better
// reputation to a player who cannot pay it (ACCEPT shown disabled beside an enabled DECLINE),
// and the wife's report of one nation's best prices. With CORVALA_SCREENSHOT_DIR set they are
// written there as npc-governor.png and npc-wife.png (docs/screens/ keeps them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "../InterfaceFixture.h"
#include "Simulation/Events/EventPeace.h"
#include "Simulation/Haendler.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "missions/npc/Governor.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCServices.h"
#include "missions/npc/WifeNPC.h"
#include "plexa/TextBoxEx.h"
#include "support/ConvoyWorld.h"

namespace {

class GovernorFamilyDraw : public InterfaceDrawTest {
 protected:
  void SetUp() override {
    InterfaceDrawTest::SetUp();
    InitTextFormats();
    world = std::make_unique<CConvoyWorld>();
    GetNPCServices().Connect();
    CStadt& seat = world->AddTownAt(0, CMapPos(1200, 1500));
    seat.SetStateFlags(NTownFlags::kGovernorSeat);
    town = seat.GetHandle();
    player = world->AddPlayer().GetHandle();
    CEventPeace::Create();
    const CNPCHandle governor = GetNPCServices().Create(CNPC::TYPE_GOVERNOR, town);
    GetNPCServices().CreateGovernorFamily(governor);
    dialog = std::make_unique<CNpcDialog>();
  }
  void TearDown() override {
    dialog.reset();
    GetNPCHandler()->Clear();
    GetNPCServices().Disconnect();
    DestroyNPCHandler();
    world.reset();
    InterfaceDrawTest::TearDown();
  }
  // The window on the character's page: the conversation starts unless it runs already.
  std::unique_ptr<NYor::CImage> Show(CNPCHandle npc, const char* name) {
    if (!(dialog->GetNPC() == npc)) dialog->SetNPC(npc, nullptr);
    dialog->SetAutoHeight(false);
    dialog->SetHeight(480);
    dialog->GetScreen()->SetPos(330, 40);
    const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
    return Draw(dir && *dir ? std::string(dir) + "/" + name : "");
  }
  // The mean spread between the strongest and the weakest colour channel: 0 for grey.
  static int Colourfulness(const NYor::CImage& shot, const NPlexa::CRect& r) {
    int64_t sum = 0, n = 0;
    for (int y = r.top; y < r.bottom; y += 2)
      for (int x = r.left; x < r.right; x += 2, ++n) {
        const uint32_t c = shot.At(x, y);
        const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
        sum += std::max({red, green, blue}) - std::min({red, green, blue});
      }
    return n ? static_cast<int>(sum / n) : 0;
  }
  static int Varied(const NYor::CImage& shot, const NPlexa::CRect& r) { return VariedPixels(shot, r); }
  CHaendler& Player() { return *player.Get(); }

  std::unique_ptr<CConvoyWorld> world;
  std::unique_ptr<CNpcDialog> dialog;
  CStadtHandle town;
  CHaendlerHandle player;
};

TEST_F(GovernorFamilyDraw, TheReputationOfferWithItsAcceptDisabledForAPoorPlayer) {
  Player().SetReputation(0, 10);
  Player().SetRank(5);
  Player().GetAccount().Init(1000, true);
  auto* governor = static_cast<CGovernor*>(GetNPCHandler()->GetElement(town->GetGovernor()));
  ASSERT_NE(governor, nullptr);
  dialog->SetNPC(governor->GetHandle(), nullptr);
  dialog->OnAnswer(0);  // the welcome's NEXT: the offer follows
  dialog->BuildPage();
  ASSERT_EQ(governor->GetDialogState(), CGovernor::DLG_STATE_BAD_REP);
  auto shot = Show(governor->GetHandle(), "npc-governor.png");
  ASSERT_EQ(dialog->Page().GetAnswerCount(), 2u);
  EXPECT_FALSE(dialog->Page().GetAnswers()[0].flag);
  EXPECT_TRUE(dialog->Page().GetAnswers()[1].flag);
  const NPlexa::CRect accept = dialog->GetButton(0)->AbsRect(), decline = dialog->GetButton(1)->AbsRect();
  // The disabled answer is drawn grey beside the brown of the one that can be chosen.
  EXPECT_LT(Colourfulness(*shot, accept) + 30, Colourfulness(*shot, decline));
  EXPECT_GT(Varied(*shot, dialog->TextBox()->AbsRect()), 20) << "the offer's text is drawn";
  const std::u16string text = dialog->Page().GetText();
  EXPECT_NE(text.find(u"160,000"), std::u16string::npos) << "rank 5 at level 0";
}

TEST_F(GovernorFamilyDraw, TheWifesGoodsPage) {
  auto* wife = static_cast<CWifeNPC*>(GetNPCHandler()->GetElement(town->GetGovernorFamilyNPC()));
  ASSERT_NE(wife, nullptr);
  Player().GetPlayerData()->SetWife(wife->GetHandle());
  dialog->SetNPC(wife->GetHandle(), nullptr);
  for (int i = 0; i < 5 && wife->GetDialogState() != CWifeNPC::DLG_STATE_WIFE_GOODS; ++i) dialog->OnAnswer(0);
  dialog->BuildPage();
  ASSERT_EQ(wife->GetDialogState(), CWifeNPC::DLG_STATE_WIFE_GOODS);
  auto shot = Show(wife->GetHandle(), "npc-wife.png");
  EXPECT_EQ(dialog->Page().GetAnswerCount(), 0u);
  const std::u16string text = dialog->Page().GetText();
  EXPECT_NE(text.find(u"fetch the best prices"), std::u16string::npos);
  EXPECT_GT(Varied(*shot, dialog->TextBox()->AbsRect()), 60) << "four goods and their prices";
}

}  // namespace
