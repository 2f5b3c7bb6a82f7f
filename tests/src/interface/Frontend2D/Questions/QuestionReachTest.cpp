// Every question the store can open, as the running game's menu shows it, at both layout
// resolutions and with every text variant its type has (the mission popups with the longest
// text the game ships): each of its buttons is reachable by a click (a point of it that the
// window's hit testing gives to the button), the text stays above the button bar, the box lies
// on the display, and a click on its last button, made through the window's mouse input,
// answers it.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../InterfaceFixture.h"
#include "AnswerBattle.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/GameMenuQuestions.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Questions/TownBattleTroops.h"
#include "Simulation/Konvoi.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "support/BuildTree.h"
#include "support/GameMenuWorld.h"
#include "support/ClickPoints.h"

namespace {
// A battle of the player's convoy at the world's town and at a pirates' island.
class CPlaceBattle : public CAnswerBattle {
 public:
  CPlaceBattle(CStadtHandle town, CIslandHandle island, CConvoyHandle convoy)
      : m_town(town), m_island(island), m_convoy(convoy) {}
  CStadtHandle GetTown() const override { return m_town; }
  CIslandHandle GetIsland() const override { return m_island; }
  CConvoyHandle GetConvoy(int32_t side) const override { return side == 0 ? m_convoy : CConvoyHandle(); }

 private:
  CStadtHandle m_town;
  CIslandHandle m_island;
  CConvoyHandle m_convoy;
};

// Every island is a pirate's with the longest name index.
class CNamedIslands : public INameIslands {
 public:
  bool GetIsland(CIslandHandle, SIslandNames& out) const override {
    out.flags = 0;
    out.name = 29;
    return true;
  }
};

// The longest text of the shipped tables that a box can show: the questions', the missions'
// and the letters'.
std::string LongestShippedKey() {
  std::string longest;
  size_t length = 0;
  for (const char* table : {"questions", "missions", "letters"}) {
    std::ifstream file(SourcePath("data/loca/") + table + ".txt");
    for (std::string line; std::getline(file, line);) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos || line[0] == '#') continue;
      const std::string key = line.substr(0, equals);
      const size_t shown = NPlexa::g_pStringMgr->GetText(key.c_str()).size();
      if (shown > length) length = shown, longest = key;
    }
  }
  return longest;
}

struct SAsk {
  uint8_t type;
  int32_t param1, param2;
  const char* what;
};

class QuestionReachTest : public InterfaceTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    w.Build();
    if (GetParam() == 1) {
      client->OnSizeChange(1280, 1024);
      LoadResolutionLayout(1);
    }
    GetWelt().SetTime(1000);
    // With a fighting ship: the town attack offers both sides, on buttons of the middle size.
    w.world->AddTraderConvoy(w.player, w.town, {2}).GetShip(0)->SetBattleShip(true);
    w.player.Get()->SetHomeTown(w.town);
    GetNameSeams().islands = &islands;
    ConnectQuestionStore(w.menu.get(), &store);
    GetWorldServices().questions = &store;
    const CMissionHandle mission(NHandle::Make(CMissionHandle::kType, 3, 1));
    store.Hooks().missionLive = [](CMissionHandle) { return true; };
    const std::string longest = LongestShippedKey();
    store.Hooks().popupText = [this, longest](CMissionHandle, int32_t, SPopupText& out) {
      out.header = NPlexa::g_pStringMgr->GetText("ID_QST_WELCOME_HDR");
      out.body = NPlexa::g_pStringMgr->GetText(longest.c_str());
      out.buttons.assign(size_t(popupButtons), NPlexa::g_pStringMgr->GetText("IDCV_SBD_ABBRECHEN"));
    };
    missionSubject = mission.GetValue();
    sync.SetClockSource([this] { return clock; });
    sync.Resume();
  }
  void TearDown() override {
    ConnectQuestionStore(nullptr, &store);
    GetWorldServices().questions = nullptr;
    GetNameSeams().islands = nullptr;
    w.Tear();
    sync.Pause();
    sync.SetClockSource(nullptr);
    InterfaceTest::TearDown();
  }
  NPlexa::CRect Display() const { return NPlexa::CRect{0, 0, client->DisplayYSize(), client->DisplayXSize()}; }
  uint32_t Subject(uint8_t type) {
    switch (type) {
      case 21:
      case 23: return missionSubject;
      case 22: return 1234567;  // gold
      case 24: return 1;
      case 26: return 5;  // the artifact
      case 32:
      case 35: return (*w.player.Get()->GetConvoys().begin()).GetValue();
      case 33:
      case 36:
      case 37:
      case 39: return 0;
      default: {
        auto* battle = new CPlaceBattle(w.town, CIslandHandle::Make(2, 1), *w.player.Get()->GetConvoys().begin());
        return AddBattle(battle).GetValue();
      }
    }
  }
  // The buttons of what the question opened: a message box's, the encounter dialog's, the
  // artifact display's, or the
  // loot dialog's close button, the troop dialog's OK.
  std::vector<const NPlexa::CDrawable*> OpenButtons(const NPlexa::CDrawable** box) {
    std::vector<const NPlexa::CDrawable*> buttons;
    const CGenericDialog* dialog = nullptr;
    if (!w.menu->MessageBoxes().empty())
      dialog = w.menu->MessageBoxes().back().box;
    else if (const CGenericDialog* encounter = w.menu->GetEncounterDialog())
      dialog = encounter;
    else if (const CBaseControl* window = w.menu->Slot(MENU_WND_ARTIFACTS).window)
      dialog = dynamic_cast<const CGenericDialog*>(window);
    if (dialog) {
      for (int i = 0; i < dialog->ButtonCount(); ++i) buttons.push_back(dialog->GetButton(i));
      *box = dialog->GetScreen();
      const NPlexa::CDrawable* text = dialog->IsTextScrolling()
                                          ? CBaseControl::FindDrawable(dialog->ControlName("ScrollDrawable"))
                                          : dialog->TextBox();
      if (text && text->IsVisible()) {
        EXPECT_LE(text->AbsRect().bottom, dialog->ButtonBar()->AbsRect().top) << "the text lies over the buttons";
      }
      return buttons;
    }
    if (CTownBattleTroops* troops = w.menu->GetTownBattleTroops()) {
      *box = troops->GetScreen();
      buttons.push_back(troops->GetOkButton());
      return buttons;
    }
    if (const CBaseControl* loot = w.menu->Slot(MENU_WND_BATTLE_END).window) {
      *box = loot->GetScreen();
      if (const NPlexa::CDrawable* close = CBaseControl::FindDrawable("SED_CloseBtn")) buttons.push_back(close);
    }
    return buttons;
  }

  gamemenu::SGameMenuWorld w;
  CNamedIslands islands;
  CQuestionStore store;
  CSynchronisation& sync = GetSynchronisation();
  uint32_t clock = 5000;
  uint32_t missionSubject = 0;
  int popupButtons = 0;
};
}  // namespace

TEST_P(QuestionReachTest, EveryButtonOfEveryQuestionCanBeClicked) {
  const SAsk asks[] = {
      {0, 1, -1, "sea encounter, in its dialog"},
      {2, 1, -1, "town attack, in its dialog"},
      {3, 0, -1, "town battle lost"},
      {4, 1, 1234567, "town surrenders: raid or annex"},
      {4, 0, 1234567, "town surrenders: raided"},
      {5, 3, 1234567, "town defeated at sea: raid or annex"},
      {5, 0, 1234567, "town defeated on land: raided"},
      {6, 1234567, -1, "town raided"},
      {7, 2, -1, "town annexed"},
      {8, 2, -1, "duel for the town"},
      {9, 0, -1, "troops, in their dialog"},
      {10, 1, -1, "smugglers, in their dialog"},
      {11, 1, 1234567, "duel won: raid or annex"},
      {11, 0, 1234567, "duel won: raided"},
      {12, 0, -1, "duel for the town lost"},
      {13, 1, -1, "island attack, in its dialog"},
      {14, 0, -1, "island battle lost"},
      {15, 0, -1, "duel on the island"},
      {16, 1234567, 0, "duel on the island won"},
      {16, 1234567, 1, "duel on the island won, the captain taken"},
      {17, 0, -1, "duel on the island lost"},
      {18, 1234567, -1, "island won"},
      {19, 0x18, -1, "convoy damaged"},
      {19, 0x20, -1, "convoy overloaded"},
      {20, 0, -1, "sent to"},
      {21, 0, -1, "mission popup"},
      {22, 0, -1, "treasure"},
      {23, 0, 0, "mission goods popup"},
      {24, 0, -1, "treasure map"},
      {26, 0, -1, "artifact found"},
      {28, 29, 3, "buccaneer captured"},
      {29, 9, -1, "all ships taken"},
      {30, 0x090909, 1234567, "sea battle won with a treasure fleet's bounty"},
      {31, 0, -1, "battle's loot"},
      {32, 0, -1, "bonus ship"},
      {33, 0, -1, "welcome"},
      {34, 0, -1, "battle's loot, the other side"},
      {35, 0, 0, "stop the repair"},
      {36, 0, -1, "duel starts"},
      {37, 0, 1, "duel lost"},
      {38, 0, -1, "sea battle fork"},
      {39, 0, -1, "unknown type"},
  };
  const NPlexa::CRect display = Display();
  for (const SAsk& ask : asks)
    for (int buttons : (ask.type == 21 || ask.type == 23) ? std::vector<int>{1, 2, 3} : std::vector<int>{0}) {
      SCOPED_TRACE(std::string(ask.what) + ", " + std::to_string(buttons) + " buttons");
      popupButtons = buttons;
      store.Add(ask.type, Subject(ask.type), ask.param1, ask.param2);
      w.menu->Update();
      w.menu->Update();
      ASSERT_TRUE(store.IsQuestionOpen());
      const NPlexa::CDrawable* box = nullptr;
      const std::vector<const NPlexa::CDrawable*> shown = OpenButtons(&box);
      ASSERT_NE(box, nullptr);
      ASSERT_FALSE(shown.empty());
      const NPlexa::CRect r = box->AbsRect();
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= display.right && r.bottom <= display.bottom)
          << r.left << "," << r.top << " " << r.right << "," << r.bottom;
      std::optional<NPlexa::CPoint> last;
      for (const NPlexa::CDrawable* button : shown) {
        last = play::ClickPoint(Window(), *button, display);
        EXPECT_TRUE(last) << button->Name() << " cannot be clicked";
        // Its caption fits inside the face's edges (8 pixels each side): a longer one is cut.
        if (const auto* b = dynamic_cast<const NPlexa::CButton*>(button); b && !b->Caption().empty()) {
          const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(b->FontName());
          ASSERT_NE(font, nullptr);
          EXPECT_LE(font->GetStrSize(b->Caption()).x, b->Width() - 16) << button->Name() << " cuts its caption";
        }
      }
      // The last button: "no" where there is a choice (a "yes" to stop a repair would sail).
      ASSERT_TRUE(last);
      Click(last->x, last->y);
      // A dialog's own close button closes it after its signal returns, in the next frame.
      w.menu->UpdateFrame();
      w.menu->Update();
      EXPECT_TRUE(store.Questions().empty()) << "the click answered";
      EXPECT_TRUE(w.menu->MessageBoxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, QuestionReachTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("At1024x768") : std::string("At1280x1024");
                         });
