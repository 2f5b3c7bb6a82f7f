// The question store on the game's own content: its queue, pausing and resuming, the boxes it
// shows through a game menu of the test, the answers it routes to battles and missions, its
// save part, and the texts of its catalogue.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/BattleEndDialog.h"
#include "Frontend2D/Questions/MissionHooks.h"
#include "Frontend2D/Questions/QuestionMenu.h"
#include "Frontend2D/Questions/QuestionScreens.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Screens/Trade/WarenMengen.h"
#include "../InterfaceFixture.h"
#include "AnswerBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/MissionCreateInfo.h"
#include "missions/MissionEventServices.h"
#include "missions/MissionHandler.h"
#include "missions/ScriptEnvironment.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "support/MessageBoxStack.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// The game menu as the store sees it: real message boxes on a stack, the real loot dialog and
// artifact display, and no encounter, troop or transfer screens (they come later).
class CTestMenu : public IQuestionMenu {
 public:
  void CloseAll(bool) override { ++closeAll; }
  void SetQuestionOpen(bool open) override { questionOpen = open; }
  CGenericDialog* ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool modal) override {
    return PushMessageBox(boxes, caption, text, modal);
  }
  void CloseMessageBox(CGenericDialog* box) override {
    if (boxes.empty()) return;
    EXPECT_EQ(box, nullptr);
    boxes.back()->Close();
    closed.push_back(std::move(boxes.back()));
    boxes.pop_back();
  }
  CBattleEndDialog* OpenBattleEndDialog() override { return screens.OpenBattleEndDialog(); }
  CArtifactDisplay* ShowArtifacts() override { return screens.ShowArtifacts(); }

  CGenericDialog* Box() const { return boxes.empty() ? nullptr : boxes.back().get(); }
  std::u16string Caption() const { return Box() && Box()->Caption() ? Box()->Caption()->Text() : u"<no box>"; }
  std::u16string Body() const { return Box() && Box()->TextBox() ? Box()->TextBox()->Text() : u"<no box>"; }
  // As the window's event handling clicks: a drawable destroyed by its own signal waits.
  void Click(int button) { Press(Box()->GetButton(button)); }
  static void Press(NPlexa::CButton* button) {
    NPlexa::CWindowManager::CBusy busy;
    button->SignalClicked().emit();
  }

  std::vector<std::unique_ptr<CGenericDialog>> boxes, closed;
  CQuestionScreens screens;
  int closeAll = 0;
  bool questionOpen = false;
};

// A goods popup's panel that only keeps its lines.
class CGoodsLines : public IQuestionGoodsPanel {
 public:
  explicit CGoodsLines(std::vector<std::pair<uint8_t, int32_t>>& lines) : m_lines(lines) {}
  void Setup(NPlexa::CDrawable*) override {}
  void AddGoods(uint8_t goods, int32_t amount) override { m_lines.emplace_back(goods, amount); }
  NPlexa::CDrawable* GetScreen() override { return nullptr; }
  void Close() override {}

 private:
  std::vector<std::pair<uint8_t, int32_t>>& m_lines;
};

class QuestionStoreTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    GetWelt().Battles().Install<CBattleArray>();
    store = std::make_unique<CQuestionStore>();
    store->SetMenu(&menu);
    GetWorldServices().questions = store.get();
    sync.SetClockSource([this] { return now; });
    sync.Resume();
  }
  void TearDown() override {
    GetWorldServices().questions = nullptr;
    store.reset();
    menu.boxes.clear();
    menu.screens.CloseAll();
    GetWelt().Battles().Uninstall();
    sync.Pause();
    sync.SetClockSource(nullptr);
    InterfaceTest::TearDown();
  }
  CAnswerBattle& NewBattle() {
    auto* battle = new CAnswerBattle();
    AddBattle(battle);
    return *battle;
  }
  // Adds a question and brings it on screen as the game menu's next updates would.
  uint32_t Ask(uint8_t type, uint32_t subject, int32_t p1 = 0, int32_t p2 = -1) {
    const uint32_t mark = store->Add(type, subject, p1, p2);
    store->Open();
    return mark;
  }

  CSynchronisation& sync = GetSynchronisation();
  CTestMenu menu;
  std::unique_ptr<CQuestionStore> store;
};
}  // namespace

TEST_F(QuestionStoreTest, TheFirstQuestionPausesAtOnceAndShowsAtTheNextOpen) {
  ASSERT_TRUE(sync.IsRunning());
  EXPECT_EQ(store->Add(20, 0, 0, -1), 1u);
  EXPECT_FALSE(sync.IsRunning());
  EXPECT_EQ(menu.Box(), nullptr);
  // A second question changes nothing visible.
  EXPECT_EQ(store->Add(22, 500, 0, -1), 2u);
  EXPECT_EQ(menu.Box(), nullptr);
  store->Open();
  ASSERT_NE(menu.Box(), nullptr);
  EXPECT_EQ(menu.Caption(), Text("ID_QST_SHIP_SENDTO_HDR"));
  EXPECT_EQ(menu.closeAll, 1);
  EXPECT_TRUE(store->IsQuestionOpen());
  EXPECT_TRUE(menu.questionOpen);
  store->Open();
  EXPECT_EQ(menu.boxes.size(), 1u);
  // The answer shows the next one at once; the game runs again only after the last.
  menu.Click(0);
  ASSERT_EQ(menu.boxes.size(), 1u);
  EXPECT_EQ(menu.Caption(), Text("ID_SEAMAP_POPUP_TREASURE_HDR"));
  EXPECT_NE(menu.Body().find(u"500"), std::u16string::npos);
  EXPECT_FALSE(sync.IsRunning());
  menu.Click(0);
  EXPECT_TRUE(menu.boxes.empty());
  EXPECT_FALSE(menu.questionOpen);
  EXPECT_TRUE(sync.IsRunning());
  EXPECT_EQ(store->Add(20, 0, 0, -1), 3u);
  // The world's form gives the running id itself.
  EXPECT_EQ(store->AddQuestion(20, 0, 0, 0xFFFFFFFF), 3);
}

TEST_F(QuestionStoreTest, WithoutItsGameMenuNothingOpensAndTheGameStaysPaused) {
  store->SetMenu(nullptr);
  Ask(35, 0);
  store->Open();
  EXPECT_TRUE(menu.boxes.empty());
  EXPECT_FALSE(store->IsQuestionOpen());
  EXPECT_FALSE(sync.IsRunning());
  sync.Resume();
  EXPECT_FALSE(sync.IsRunning());
  store->SetMenu(&menu);
  store->Open();
  EXPECT_EQ(menu.boxes.size(), 1u);
}

TEST_F(QuestionStoreTest, BattleAnswersGoToTheBattleAndAVanishedBattlesQuestionIsDropped) {
  CAnswerBattle& battle = NewBattle();
  const uint32_t subject = battle.GetHandle().GetValue();
  // Raid or annex: Raid answers 0, Annex 1.
  Ask(4, subject, 1, -1);
  ASSERT_EQ(menu.Box()->ButtonCount(), 2);
  menu.Click(1);
  // A fork: Yes 0, No 1; a lost town battle only acknowledges with 0.
  Ask(38, subject, 0, 0);
  menu.Click(0);
  Ask(3, subject);
  menu.Click(0);
  EXPECT_EQ(battle.answers, (std::vector<int32_t>{1, 0, 0}));
  // A raid's notice answers 0 when acknowledged.
  Ask(6, subject, 700);
  EXPECT_NE(menu.Body().find(u"700"), std::u16string::npos);
  menu.Click(0);
  EXPECT_EQ(battle.answers.size(), 4u);
  // Its battle gone before it opened: logged and removed, the game runs on.
  const uint32_t gone = subject + 1;
  Ask(5, gone, 2, 100);
  EXPECT_TRUE(menu.boxes.empty());
  EXPECT_TRUE(store->Questions().empty());
  EXPECT_TRUE(sync.IsRunning());
}

TEST_F(QuestionStoreTest, ADialogThatCannotBeOpenedOffersItsChoicesInABox) {
  CAnswerBattle& battle = NewBattle();
  const uint32_t subject = battle.GetHandle().GetValue();
  // The battle has no convoys: the player is attacked, and has no escort for a town or island.
  struct SCase {
    uint8_t type;
    std::vector<const char*> keys;
    int32_t cancel;
  } cases[] = {{0, {"IDCV_SBD_AUSWEICHEN", "IDCV_SBD_KAEMPFEN"}, 1},
               {10, {"IDCV_SBD_AUSWEICHEN", "IDCV_SBD_KAEMPFEN"}, 1},
               {13, {"IDCV_SBD_ABBRECHEN"}, 1},
               {2, {"IDCV_SBD_ABBRECHEN", "IDCV_SBD_ANGRIFF_LANDSEITE"}, 0},
               {9, {"IDCV_SBD_ABBRECHEN"}, 0}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(int(c.type));
    Ask(c.type, subject, 1, -1);
    ASSERT_NE(menu.Box(), nullptr);
    ASSERT_EQ(menu.Box()->ButtonCount(), int(c.keys.size()));
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(menu.Box()->GetButton(int(i))->Caption(), Text(c.keys[i]));
    menu.Click(0);
    ASSERT_FALSE(battle.answers.empty());
    EXPECT_EQ(battle.answers.back(), c.cancel);
    EXPECT_TRUE(menu.boxes.empty());
  }
  // Fighting is the same answer as in the dialog.
  Ask(0, subject, 1, -1);
  menu.Click(1);
  EXPECT_EQ(battle.answers.back(), 0);
}

TEST_F(QuestionStoreTest, TheLootDialogAnswersWhenItClosesAndAMissingResultAnswersOnce) {
  CAnswerBattle& battle = NewBattle();
  const uint32_t subject = battle.GetHandle().GetValue();
  battle.result.ships[0] = 2;
  battle.result.goods[3] = 300;
  Ask(31, subject, 0);
  CBattleEndDialog* dialog = menu.screens.GetBattleEndDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->GoodsCount(), 1u);
  EXPECT_EQ(dialog->AmountAt(0)->Text(), FormatBarrels(300, false));
  EXPECT_TRUE(battle.answers.empty());
  dialog->RequestClose();
  EXPECT_EQ(battle.answers, std::vector<int32_t>{0});
  EXPECT_TRUE(store->Questions().empty());
  // No result block for side 1: answered once with 0 and removed, not offered again.
  Ask(34, subject, 1);
  store->Open();
  store->Open();
  EXPECT_EQ(battle.answers, (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(store->Questions().empty());
  EXPECT_EQ(menu.screens.GetBattleEndDialog(), nullptr);
}

TEST_F(QuestionStoreTest, AnArtifactFoundAtSeaShowsAloneAndClosingAnswers) {
  Ask(26, 0x105);
  CArtifactDisplay* display = menu.screens.GetArtifacts();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetCurrent(), 5);
  EXPECT_FALSE(display->IsBrowsing());
  EXPECT_FALSE(display->RightArrow()->IsVisible());
  EXPECT_TRUE(display->Picture(5)->IsVisible());
  EXPECT_FALSE(display->Picture(4)->IsVisible());
  CTestMenu::Press(display->GetButton(0));
  EXPECT_TRUE(store->Questions().empty());
  EXPECT_TRUE(sync.IsRunning());
}

TEST_F(QuestionStoreTest, MissionPopupsShowTheirButtonsAndReportThePressedOne) {
  std::vector<std::u16string> buttons;
  std::vector<std::pair<uint32_t, int32_t>> closed;
  std::vector<std::pair<uint8_t, int32_t>> goodsLines;
  const CMissionHandle mission(NHandle::Make(CMissionHandle::kType, 3, 1));
  store->Hooks().missionLive = [mission](CMissionHandle asked) { return asked == mission; };
  store->Hooks().popupText = [&](CMissionHandle, int32_t number, SPopupText& out) {
    EXPECT_EQ(number, 0);
    out.header = u"Header";
    out.body = u"Body";
    out.buttons = buttons;
  };
  store->Hooks().popupClose = [&](CMissionHandle, uint32_t id, int32_t button) { closed.emplace_back(id, button); };
  for (size_t n = 0; n <= 4; ++n) {
    SCOPED_TRACE(n);
    buttons.assign(n, u"B");
    const uint32_t id = Ask(21, mission.GetValue()) - 1;
    ASSERT_NE(menu.Box(), nullptr);
    EXPECT_EQ(menu.Caption(), u"Header");
    const int shown = n == 0 ? 1 : int(std::min<size_t>(n, 3));
    ASSERT_EQ(menu.Box()->ButtonCount(), shown);
    menu.Click(shown - 1);
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.back(), std::make_pair(id, int32_t(shown - 1)));
  }
  // A goods popup: goods 3, 25 and 7 with 10, 5 and 0 give the one line of goods 3.
  store->Hooks().makeGoodsPanel = [&] { return std::make_unique<CGoodsLines>(goodsLines); };
  const int32_t goods[3] = {3, 25, 7}, amounts[3] = {10, 5, 0};
  const auto [p1, p2] = EncodePopupGoods(goods, amounts);
  buttons.clear();
  Ask(23, mission.GetValue(), p1, p2);
  EXPECT_EQ(goodsLines, (std::vector<std::pair<uint8_t, int32_t>>{{3, 10}}));
  menu.Click(0);
  // A popup of a mission that is gone is dropped.
  Ask(21, NHandle::Make(CMissionHandle::kType, 4, 1));
  EXPECT_TRUE(store->Questions().empty());
}

TEST_F(QuestionStoreTest, AGoodsPopupShowsItsGoodsInTheAmountsPanelInsideItsBox) {
  // The game's own panel: goods 3, 25 and 7 with 10, 5 and 0 show the one goods 3.
  const CMissionHandle mission(NHandle::Make(CMissionHandle::kType, 3, 1));
  store->Hooks().missionLive = [mission](CMissionHandle asked) { return asked == mission; };
  CWarenMengen* shown = nullptr;
  store->Hooks().makeGoodsPanel = [&shown] {
    auto panel = std::make_unique<CWarenMengen>();
    shown = panel.get();
    return panel;
  };
  const int32_t goods[3] = {3, 25, 7}, amounts[3] = {10, 5, 0};
  const auto [p1, p2] = EncodePopupGoods(goods, amounts);
  Ask(23, mission.GetValue(), p1, p2);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->Goods().size(), 1u);
  EXPECT_EQ(shown->Goods().front().kind, 3);
  ASSERT_NE(menu.Box(), nullptr);
  EXPECT_TRUE(menu.Box()->GetScreen()->IsAncestorOf(shown->GetScreen()));
  menu.Click(0);
  EXPECT_TRUE(store->Questions().empty());
}

TEST_F(QuestionStoreTest, MissionScriptPopupsShowThroughTheStoreAndTheAnswersReachTheScript) {
  // The real route: the script asks through the world, the store asks the mission for the
  // texts when it opens the box, and the pressed button comes back as OnPopupClose.
  const std::string table = "PT_HDR=News from @I$PAY$\nPT_A=The harbour waits\nPT_B=.\nPT_Y=Sail\nPT_N=Stay\n";
  NPlexa::g_pStringMgr->Add("popuptest", table.data(), table.size());
  GetMissionHandler()->Reset();
  ConnectMissionPopups(store->Hooks(), true);
  std::vector<std::pair<uint8_t, int32_t>> goodsLines;
  store->Hooks().makeGoodsPanel = [&] { return std::make_unique<CGoodsLines>(goodsLines); };
  GetMissionsEnv().DoString(
      "ASK = Script_Register('Ask', 'G', MTYPE_GLOBAL)\n"
      "function ASK.OnInit(m) return 1 end\n"
      "function ASK.OnCreate(m) m.PAY = 500 Global_CreatePopup() Global_CreateGoodsPopup({3, 7}, {200, 50}) end\n"
      "function ASK.OnPopupText(m, n) return 'PT_HDR', {'PT_A', 'PT_B'}, {'PT_Y', 'PT_N'} end\n"
      "function ASK.OnPopupClose(m, q, a) ANSWERS = (ANSWERS or '') .. q .. ':' .. a .. ' ' end",
      "test");
  const CMissionHandle mission =
      GetMissionHandler()->CreateMission(CMissionCreateInfo(CStadtHandle(), CHaendlerHandle(), "Ask"));
  ASSERT_NE(mission, CMissionHandle());
  ASSERT_EQ(store->Questions().size(), 2u);
  store->Open();
  EXPECT_EQ(menu.Caption(), u"News from 500");
  EXPECT_EQ(menu.Body(), u"The harbour waits.");
  ASSERT_EQ(menu.Box()->ButtonCount(), 2);
  menu.Click(1);
  store->Open();
  EXPECT_EQ(goodsLines, (std::vector<std::pair<uint8_t, int32_t>>{{3, 200}, {7, 50}}));
  menu.Click(0);
  EXPECT_TRUE(store->Questions().empty());
  GetMissionsEnv().GetGlobal("ANSWERS");
  EXPECT_STREQ(GetMissionsEnv().ToString(-1), "0:1 1:0 ");
  GetMissionsEnv().Pop(1);
  ConnectMissionPopups(store->Hooks(), false);
  GetMissionHandler()->Reset();
}

TEST_F(QuestionStoreTest, AnUnknownTypeShowsAnEmptyBoxWhoseOkOnlyClosesIt) {
  Ask(39, 0);
  ASSERT_NE(menu.Box(), nullptr);
  EXPECT_EQ(menu.Caption(), u"");
  EXPECT_EQ(menu.Body(), u"");
  ASSERT_EQ(menu.Box()->ButtonCount(), 1);
  EXPECT_EQ(menu.Box()->GetButton(0)->Caption(), Text("IDCV_OK"));
  menu.Click(0);
  EXPECT_TRUE(store->Questions().empty());
  EXPECT_TRUE(sync.IsRunning());
}

TEST_F(QuestionStoreTest, ThreeQueuedQuestionsSaveAs59BytesAndLoadBackInOrder) {
  store->Add(19, 11, 0x18, -1);
  store->Add(35, 12, 13, 0x00100020);
  store->Add(26, 7, 0, -1);
  const std::vector<uint8_t> saved = MemStream::SaveTwoPass([&](MemStream& s) { store->Save(s); });
  EXPECT_EQ(saved.size(), 59u);

  CQuestionStore loaded;
  loaded.SetMenu(&menu);
  std::vector<uint8_t> copy = saved;
  MemStream in(copy.data(), copy.size());
  loaded.Load(in, 2000);
  ASSERT_EQ(loaded.Questions().size(), 3u);
  std::vector<int32_t> ids;
  for (const QuestionRecord& q : loaded.Questions()) ids.push_back(q.m_nId);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(std::next(loaded.Questions().begin())->m_nParam2, 0x00100020);
  EXPECT_EQ(loaded.GetNextId(), 3u);
  EXPECT_FALSE(loaded.IsQuestionOpen());
  loaded.Open();
  EXPECT_EQ(menu.Caption(), Text("ID_QST_CONVOY_LOW_HP_HDR"));
  EXPECT_EQ(loaded.Add(20, 0, 0, -1), 4u);
  menu.boxes.clear();
}

TEST_F(QuestionStoreTest, DamagedQuestionSectionsThrowTheLoadErrorAndNeverCrash) {
  for (uint8_t type : {0, 21, 31}) store->Add(type, 1000u + type, type, -1);
  const std::vector<uint8_t> saved = MemStream::SaveTwoPass([&](MemStream& s) { store->Save(s); });
  std::mt19937 random(20261214);
  int refused = 0, accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> bytes = saved;
    const int kind = round % 3;
    if (kind == 0) bytes.resize(random() % bytes.size());
    const int flips = 1 + int(random() % 4);
    for (int i = 0; i < flips && !bytes.empty(); ++i) bytes[random() % bytes.size()] = uint8_t(random());
    if (kind == 2 && bytes.size() >= 4) bytes[random() % 4] = 0xFF;
    CQuestionStore target;
    MemStream in(bytes.data(), bytes.size());
    try {
      target.Load(in, 2000);
      ++accepted;
      // What loads keeps the queue's order.
      int64_t previous = -1;
      for (const QuestionRecord& q : target.Questions()) {
        EXPECT_GT(int64_t(uint32_t(q.m_nId)), previous);
        EXPECT_LT(uint32_t(q.m_nId), target.GetNextId());
        previous = uint32_t(q.m_nId);
      }
    } catch (const CLoadExeption&) {
      ++refused;
      EXPECT_TRUE(target.Questions().empty());
    }
  }
  EXPECT_GT(refused, 1000);
  EXPECT_GT(accepted, 100);
}

TEST_F(QuestionStoreTest, TheCatalogueBuildsTheTextsOfEachCase) {
  auto view = [](uint8_t type, uint32_t subject, int32_t p1, int32_t p2) {
    QuestionRecord q;
    q.m_nType = type;
    q.m_Subject = subject;
    q.m_nParam1 = p1;
    q.m_nParam2 = p2;
    return BuildQuestionView(q);
  };
  // A convoy not ready: the first problem in order names the texts; no known bit: empty.
  SQuestionView v = view(19, 0, 0x18 | 0x01, -1);
  EXPECT_EQ(v.header, Text("ID_QST_CONVOY_LOW_HP_HDR"));
  EXPECT_EQ(v.body, Text("ID_QST_CONVOY_LOW_HP"));
  v = view(19, 0, 0x80, -1);
  EXPECT_EQ(v.header, u"");
  EXPECT_EQ(v.body, u"");
  EXPECT_EQ(v.mode, 4);
  EXPECT_EQ(v.buttons[0], Text("IDCV_OK"));
  // A won sea battle: no treasure fleet, then one whose bounty is 0, then one with a bounty.
  v = view(30, 0, 0, -1);
  EXPECT_EQ(v.header, Text("ID_QST_SEABATTLE_WON_HDR"));
  EXPECT_EQ(v.body, Text("ID_QST_SEABATTLE_WON_NO_CAPTURE"));
  v = view(30, 0, 0, 0);
  EXPECT_EQ(v.header, Text("ID_QST_SEABATTLE_WONTREASURE_HDR"));
  EXPECT_EQ(v.body, Text("ID_QST_SEABATTLE_WON_NO_CAPTURE"));
  v = view(30, 0, 2, 5000);
  EXPECT_EQ(v.body, NPlexa::g_pStringMgr->Format("ID_QST_SEABATTLE_WONTREASURE_BOUNTY", {FormatGoldInText(5000)}) +
                        u"\n\n" + NPlexa::g_pStringMgr->Format("ID_QST_SEABATTLE_WON_CAPTURE_TRA_01", {u"2"}));
  v = view(30, 0, 0x010000, -1);
  EXPECT_EQ(v.body, Text("ID_QST_SEABATTLE_WON_NO_CAPTURE_01"));
  // The bonus ship: the bottle says whether she joined.
  v = view(32, 0, CSeaMarker::kBonusShipJoined, -1);
  EXPECT_EQ(v.body, Text("ID_SEAMAP_POPUP_BONUSSHIP_TEXT") + Text("ID_SEAMAP_POPUP_BONUSSHIP_ADD_01"));
  v = view(32, 0, 0, -1);
  EXPECT_EQ(v.body, Text("ID_SEAMAP_POPUP_BONUSSHIP_TEXT") + Text("ID_SEAMAP_POPUP_BONUSSHIP_ADD_00"));
  // Stop the repair: Yes and No; the captured buccaneer's nation key keeps its blank.
  v = view(35, 0, 0, 0);
  EXPECT_EQ(v.mode, 5);
  EXPECT_EQ(v.buttons[1], Text("IDCV_NEIN"));
  EXPECT_TRUE(NPlexa::g_pStringMgr->Exists("ID_QST_BUCC_CAP_NATION_ 0"));
  // Every key the catalogue names has its English text.
  for (int type = 0; type < 40; ++type) {
    const SQuestionType& row = GetQuestionType(uint8_t(type));
    for (const char* key : {row.header, row.body})
      if (key) {
        EXPECT_TRUE(NPlexa::g_pStringMgr->Exists(key)) << key;
      }
  }
  // The goods of a goods popup.
  EXPECT_EQ(DecodePopupGoods(0, 0).size(), 0u);
  const int32_t goods[3] = {19, 0, 18}, amounts[3] = {65535, 1, 65535};
  const auto [p1, p2] = EncodePopupGoods(goods, amounts);
  EXPECT_EQ(DecodePopupGoods(p1, p2), (std::vector<std::pair<uint8_t, int32_t>>{{19, 65535}, {0, 1}, {18, 65535}}));
}
