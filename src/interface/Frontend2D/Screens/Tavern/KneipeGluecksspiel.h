#pragma once
// The gambling tab of a town's tavern: the player stakes one to five units of gold (the unit by
// his rank), sees his five cards, hears the pirate's bid, may outbid him and name trump, plays
// the tricks by clicking his cards and wins the pot or loses the stake. The page runs the card
// game as a sequence of phases, shows each phase's situation text, books the money, keeps the
// tavern's house balance and locks the tavern's other tabs while a game runs.

#include <cstdint>
#include <memory>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ValueSpinner.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Screens/Tavern/Gluecksspiel.h"

class CGameMenu;
class CHaendler;
class CIconButton;
class CKartenTisch;
class CScrollListControl;
class CTabScreen;
namespace NPlexa {
class CButton;
class CEditBox;
class CStatic;
class CTextBoxEx;
}  // namespace NPlexa

class CKneipeGluecksspiel : public CBaseControl, public ITownMenuPage, public IGameMenuPage {
 public:
  static constexpr const char* kScreenFile = "KNEIPE_GLUECKSSPIEL_800x600.screen";
  static constexpr const char* kOutbidFile = "GLUECKSSPIEL_RADIO_800x600.screen";
  static constexpr const char* kStakeFile = "NPC_GOLD_EINGABE_800x600.screen";
  static constexpr const char* kRulesFile = "KNEIPE_GLUECKSSPIEL_REGELN_800x600.screen";
  static constexpr int32_t kGamblingTab = 0xF9F9;
  static constexpr int32_t kStakeSteps = 5;
  // The most units of stake the tavern's balance may lose before it stops playing.
  static constexpr int32_t kHouseLimitUnits = 5;
  static constexpr uint8_t kEndAlpha = 40;

  enum EPhase : uint8_t {
    kReset = 0,
    kChecking = 1,
    kStaking = 2,
    kNoMoney = 3,
    kTavernClosed = 4,
    kBidding = 5,
    kChoosingTrump = 6,
    kPirateLed = 7,
    kPlayerTurn = 8,
    kPirateAnswered = 9,
    kPlayerWon = 10,
    kPirateWon = 11,
  };

  CKneipeGluecksspiel();
  ~CKneipeGluecksspiel() override;

  // The game menu whose question flag the refund reads and whose tab window the page locks.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void SetTown(CStadtHandle town) override { m_town = town; }
  CStadtHandle GetTown() const override { return m_town; }
  // The page keeps its controls (a right click leaves the tavern open) while a game runs.
  bool HoldsControls() const override { return m_running; }

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override {}
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Phase 4 in the scenario that forbids gambling, else phase 1; then Continue.
  void Restart();
  // Moves the game on from the current phase.
  void Continue();
  // Shows the current phase.
  void Refresh();
  void OnCardChosen(const SKarte* card);
  // The rules window over the page (the rules button), and back to the game (its own button).
  void OpenRules();
  void CloseRules();

  // The stake unit of a rank: 1,000 up to rank 2, then 2,000, 5,000, 10,000 and 20,000 from
  // rank 12.
  static int32_t StakeUnit(uint8_t rank);
  // The stake typed: a whole number of decimal digits only, else 0.
  static int32_t ReadStake(const std::u16string& text);

  CGluecksspiel& Game() { return m_game; }
  uint8_t Phase() const { return m_phase; }
  bool IsRunning() const { return m_running; }
  int32_t Stake() const { return m_stake; }
  CKartenTisch* Table() const { return m_table.get(); }
  CScrollListControl* RulesWindow() const { return m_rules.get(); }
  NPlexa::CButton* ContinueButton() const { return m_continue; }
  NPlexa::CButton* RulesButton() const { return m_rulesButton; }
  NPlexa::CButton* NewGameButton() const { return m_newGame; }
  NPlexa::CButton* OutbidButton() const { return m_outbid; }
  NPlexa::CDrawable* OutbidPanel() const { return m_outbidPanel; }
  NPlexa::CDrawable* StakePanel() const { return m_stakePanel; }
  NPlexa::CEditBox* StakeBox() const { return m_stakeBox; }
  NPlexa::CTextBoxEx* SituationText() const { return m_text; }
  CValueSpinner& StakeChooser() { return m_chooser; }

 private:
  CHaendler* Player() const;
  int32_t Unit() const;
  bool TavernPlays() const;
  void OnStakeStep(int index);
  void OnStakeText();
  void ResolveTrick();
  CTabScreen* TabWindow() const;
  void LockTabs(bool lock);
  void HideAll();
  void ShowPoints();
  std::u16string ResultText() const;
  NPlexa::CDrawable* CreatePanel(const char* file);

  CGluecksspiel m_game;
  NPlexa::CButton* m_rulesButton = nullptr;
  NPlexa::CButton* m_continue = nullptr;
  NPlexa::CButton* m_newGame = nullptr;
  std::unique_ptr<CKartenTisch> m_table;
  NPlexa::CTextBoxEx* m_text = nullptr;
  NPlexa::CTextBoxEx* m_opponentPoints = nullptr;
  NPlexa::CStatic* m_opponentFrame = nullptr;
  NPlexa::CTextBoxEx* m_playerPoints = nullptr;
  NPlexa::CStatic* m_playerFrame = nullptr;
  NPlexa::CStatic* m_wonPicture = nullptr;
  NPlexa::CStatic* m_lostPicture = nullptr;
  NPlexa::CStatic* m_cardPicture = nullptr;
  uint8_t m_phase = kReset;
  CValueSpinner m_chooser;
  NPlexa::CDrawable* m_outbidPanel = nullptr;
  NPlexa::CDrawable* m_stakePanel = nullptr;
  NPlexa::CButton* m_outbid = nullptr;
  NPlexa::CEditBox* m_stakeBox = nullptr;
  CIconButton* m_spinDec = nullptr;
  CIconButton* m_spinInc = nullptr;
  std::unique_ptr<CScrollListControl> m_rules;
  CStadtHandle m_town;
  bool m_running = false;
  // The stake as checked when it was typed or chosen (0: none that may be played).
  int32_t m_stake = 0;
  // The situation text's own place; the stake phase narrows it beside the card picture.
  NPlexa::CPoint m_textPos;
  int m_textWidth = 0;
  int m_textHeight = 0;
  CGameMenu* m_menu = nullptr;
  std::vector<int32_t> m_lockedTabs;
};
