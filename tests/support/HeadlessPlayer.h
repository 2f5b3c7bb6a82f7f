#pragma once
// A player without a screen for runs of the whole game. It stands in for the game menu at
// the question store, so the world asks it what it would ask a person: every question is shown
// as the store shows it (a real message box, or the screen's stand-in when the screen cannot
// be had) and answered with the box's first button, the way a click answers it, at once after
// the tick that asked it, except that it fights when a fight is offered: it then lets the
// played battle run with its ships on automatic control. Each question leaves a line in its log. Its turn (every seventh day
// of a year run) trades a few barrels at the market its convoy lies at and sends the convoy to
// another town by the sea chart's order. It draws from a generator of its own: the world's
// draws stay those of a game without it.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Questions/QuestionMenu.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Simulation/Battles/OceanBattle.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Random.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Action.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/WindowManager.h"
#include "support/MessageBoxStack.h"

class CHeadlessPlayer : public IQuestionMenu {
 public:
  // More questions than this after one tick means one keeps coming back unanswered.
  static constexpr int kMaxQuestionsPerTick = 256;
  // Barrels sold of each goods aboard, and bought of each of the goods drawn, in a turn.
  static constexpr int32_t kTradeBarrels = 5;
  static constexpr int kGoodsBoughtPerTurn = 2;
  static constexpr int32_t kCrewHiredPerTurn = 10;

  struct SFigures {
    uint32_t questions = 0, turns = 0, barrelsSold = 0, barrelsBought = 0, voyagesOrdered = 0, battlesFought = 0;
  };

  explicit CHeadlessPlayer(uint32_t seed) {
    m_Random.Seed(seed);
    // Message boxes are drawables of the game's own classes, in a window of their own.
    RegisterStartMenuDrawables();
    RegisterMainGameDrawables();
    if (!NPlexa::CContextObject::Context()) {
      m_pClient = std::make_unique<CClient>();
      NPlexa::CContextObject::SetContext(m_pClient.get());
    }
    if (CQuestionStore* store = GetQuestionStore()) store->SetMenu(this);
  }
  ~CHeadlessPlayer() override {
    if (CQuestionStore* store = GetQuestionStore(); store && store->GetMenu() == this) store->SetMenu(nullptr);
    m_Boxes.clear();
    m_Closed.clear();
    if (m_pClient && NPlexa::CContextObject::Context() == m_pClient.get()) NPlexa::CContextObject::SetContext(nullptr);
  }
  CHeadlessPlayer(const CHeadlessPlayer&) = delete;
  CHeadlessPlayer& operator=(const CHeadlessPlayer&) = delete;

  // Answers every question the store holds, as the game menu's updates would show them and a
  // person would click. Throws std::runtime_error when questions keep coming unanswered.
  void AnswerQuestions() {
    CQuestionStore* store = GetQuestionStore();
    if (!store) return;
    m_Closed.clear();
    for (int n = 0; !store->Questions().empty(); ++n) {
      if (n == kMaxQuestionsPerTick) throw std::runtime_error("CHeadlessPlayer: questions keep coming unanswered");
      const QuestionRecord question = store->Questions().front();
      // The first call after a new question only pauses the game; the next shows it.
      store->Open();
      store->Open();
      if (store->Questions().empty() || store->Questions().front().m_nId != question.m_nId) {
        // Its screen could not be had (its battle was answered with 0) or its battle or
        // mission was gone.
        Log(question, "taken without a screen");
        continue;
      }
      if (!store->IsQuestionOpen()) throw std::runtime_error("CHeadlessPlayer: a question the store does not show");
      if (!m_Boxes.empty()) {
        int index = 0;
        const std::u16string fight = NPlexa::g_pStringMgr ? NPlexa::g_pStringMgr->GetText("IDCV_SBD_KAEMPFEN") : u"";
        for (int i = 0; i < m_Boxes.back()->ButtonCount(); ++i)
          if (question.m_nType == 0 && m_Boxes.back()->GetButton(i)->Caption() == fight) index = i;
        Log(question, index ? "fights" : "first button");
        NPlexa::CButton* button = m_Boxes.back()->GetButton(index);
        if (!button) throw std::runtime_error("CHeadlessPlayer: a question box without buttons");
        NPlexa::CWindowManager::CBusy busy;
        button->SignalClicked().emit();
      } else {
        // Nothing on screen: the question waits for code that answers it.
        Log(question, "first answer");
        store->OnJa();
      }
    }
    LetBattlesRun();
  }

  // A played battle waiting for the player to begin: it runs, his ships on their own.
  void LetBattlesRun() {
    CBattleArray* battles = GetBattleArray();
    if (!battles) return;
    for (CBaseElement* e = battles->First(); e; e = battles->Next(e->GetHandle())) {
      if (e->GetType() != BATTLE_OCEAN || static_cast<COceanBattle*>(e)->GetState() != COceanBattle::kReady) continue;
      GetSynchronisation().Resume();
      COceanBattle::FightOnAutomatic(*e->GetSeaBattle());
      ++m_Figures.battlesFought;
    }
  }

  // The player's turn: its first convoy, when it lies in a town, sells a few barrels of what
  // it carries, buys a few of two goods and is sent to another town.
  void TakeTurn() {
    ++m_Figures.turns;
    CHaendler* player = GetPlayerHandle().Get();
    if (!player) return;
    CKonvoi* convoy = nullptr;
    for (CConvoyHandle h : player->GetConvoys())
      if (CKonvoi* c = h.Get(); c && c->GetState() == SHIPSTATE_TOWN) {
        convoy = c;
        break;
      }
    if (!convoy) return;
    // A ship bought without crew would never sail: hands from the town's tavern first.
    convoy->HireSailors(kCrewHiredPerTurn);
    for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g)
      if (convoy->GetGoods(g) > 0) m_Figures.barrelsSold += uint32_t(convoy->SellGoods(g, kTradeBarrels));
    for (int i = 0; i < kGoodsBoughtPerTurn; ++i) {
      const auto g = static_cast<uint8_t>(m_Random.Next() % NGoods::CARDWAREN);
      if (g != NGoods::SIEDLER) m_Figures.barrelsBought += uint32_t(convoy->BuyGoods(g, kTradeBarrels));
    }
    std::vector<CStadtHandle> towns;
    const CStadtHandle here = convoy->GetTownHandle();
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle h) {
      if (!(h == here)) towns.push_back(h);
    });
    if (towns.empty()) return;
    CAction order;
    order.m_iType = CAction::kMoveTo;
    order.m_uFirst = convoy->GetHandle().GetValue();
    order.m_uSecond = towns[m_Random.Next() % towns.size()].GetValue();
    order.Submit();
    ++m_Figures.voyagesOrdered;
  }

  const std::vector<std::string>& QuestionLog() const { return m_Log; }
  const SFigures& Figures() const { return m_Figures; }

  // IQuestionMenu: real message boxes kept on a stack; the other screens are not there, and
  // the store shows its stand-in for them.
  void CloseAll(bool) override {
    while (!m_Boxes.empty()) CloseMessageBox(nullptr);
  }
  CGenericDialog* ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool modal) override {
    return PushMessageBox(m_Boxes, caption, text, modal);
  }
  void CloseMessageBox(CGenericDialog* box) override {
    if (m_Boxes.empty()) return;
    CGenericDialog* closing = box ? box : m_Boxes.back().get();
    for (auto it = m_Boxes.begin(); it != m_Boxes.end(); ++it)
      if (it->get() == closing) {
        (*it)->Close();
        // Closed from inside its own button's signal: it is freed at the next answering.
        m_Closed.push_back(std::move(*it));
        m_Boxes.erase(it);
        return;
      }
  }
  CBattleEndDialog* OpenBattleEndDialog() override { return nullptr; }
  CArtifactDisplay* ShowArtifacts() override { return nullptr; }

 private:
  class CClient : public NPlexa::CW32SkarnelClient {
   public:
    CClient() { OnSizeChange(1024, 768); }
  };

  void Log(const QuestionRecord& q, const char* how) {
    ++m_Figures.questions;
    const CWelt& world = GetWelt();
    m_Log.push_back("tick " + std::to_string(world.GetGameTime()) + ": question " + std::to_string(q.m_nId) +
                    " type " + std::to_string(q.m_nType) + " subject " + std::to_string(q.m_Subject) + " (" +
                    std::to_string(q.m_nParam1) + ", " + std::to_string(q.m_nParam2) + "): " + how);
  }

  CRandom m_Random;
  std::unique_ptr<CClient> m_pClient;
  MessageBoxStack m_Boxes, m_Closed;
  std::vector<std::string> m_Log;
  SFigures m_Figures;
};
