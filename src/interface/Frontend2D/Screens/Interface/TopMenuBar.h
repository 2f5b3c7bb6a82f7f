#pragma once
// The strip along the top of the running game: the player's money as a counter that rolls
// towards his balance, the date, a clock whose picture follows the time of day, his convoys at
// anchor and under way with a button each that jumps to the next one, the game speed with its
// two buttons, the logbook, chronicle and convoy-list buttons, the row of function buttons the
// game screen puts in per view, and the town panel of the town shown. The game menu makes it
// and updates it every frame; the game screen drives it as its top bar (IGameScreenTopBar),
// which it is from Setup to Close.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"

class CGameMenu;
class CGameScreen;
class CIconButton;
namespace NPlexa {
class CButton;
class CStatic;
class CTextBox;
}  // namespace NPlexa

// One function button of the row: its id (unique in the bar), its button and the wooden frame
// behind it.
class CTopMenuBarButton {
 public:
  int32_t id = -1;
  CIconButton* button = nullptr;
  NPlexa::CStatic* frame = nullptr;
};

class CTopMenuBar : public CTopMenuBarBase, public IGameScreenTopBar {
 public:
  static constexpr const char* kScreenFile = "scripts\\TopMenuBar_800x600.screen";
  static constexpr const char* kTooltipGroup = "TTGRP_OPTIONAL";
  // The gold counter steps every 100 ms; the clock's animation has a frame per 8 ticks.
  static constexpr uint32_t kGoldStepMs = 100;
  static constexpr int32_t kClockFrames = 32;

  CTopMenuBar();
  ~CTopMenuBar() override;

  void SetOwner(CGameMenu* owner) override { m_owner = owner; }
  // Loads the bar, binds its controls (the long templates, the speed buttons and the speed text
  // must be there, of their class; the others are skipped when missing) and becomes the game
  // screen's top bar.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // The counters, the speed, the date, the gold and the clock; nothing while not shown.
  void Update() override;
  // The town panel closed and deleted, the function buttons destroyed.
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void ReleaseFlagImage() override;
  void RefreshTooltips() override { SetTooltips(); }

  void SetTooltips();
  // The five fixed icon buttons, the two speed buttons and the town panel's buttons.
  void SetEnabled(bool enabled);
  // Any handle that is no town counts as the unset town; only while the panel exists.
  void SetTown(CStadtHandle town);
  // The panel is made on its first show; shown, it stands in front.
  void ShowTownPanel(bool show);
  void StopTownPanelAnimation();
  // False when a button of that id is there already.
  bool AddFunctionButton(int32_t id, const sigc::slot<void()>& click, const std::u16string& tooltip, int32_t icon,
                         bool isLong);
  void ClearFunctionButtons();
  void RemoveFunctionButton(int32_t id);

  // The game screen's side.
  void RemoveFunctionButtons() override { ClearFunctionButtons(); }
  void AddFunctionButton(int id, const std::u16string& tooltip, int icon, int flag, std::function<void()> onClick) override;
  void ShowTownPanel(bool show, CStadtHandle town) override;
  void EnableButtons(bool enable) override { SetEnabled(enable); }

  // The next convoy at anchor (busy false) or under way: every window closed, the convoy
  // selected alone and the chart centred on it; nothing when there is none.
  void JumpToNextConvoy(bool busy);

  // One step of the gold counter from shown towards target, in 64 bits (balances run to
  // two thousand million either way).
  static int64_t GoldStep(int64_t shown, int64_t target);
  // The number the speed text shows: 800 / tick length while the game runs on the chart or in
  // town, else 0.
  static int32_t SpeedFigure(bool running, int32_t viewMode, uint32_t tickLength);

  int32_t ShownGold() const { return m_shownGold; }
  const std::vector<std::unique_ptr<CTopMenuBarButton>>& FunctionButtons() const { return m_buttons; }
  CTownPanelBase* TownPanel() const { return m_townPanel.get(); }
  int32_t ClockFrame() const;

 private:
  void LayoutFunctionButtons();
  void UpdateGold();
  void UpdateClock();
  CGameScreen* Screen() const;

  CGameMenu* m_owner = nullptr;
  NPlexa::CTextBox* m_date = nullptr;
  NPlexa::CTextBox* m_goldText = nullptr;
  CIconButton* m_gold = nullptr;
  CIconButton* m_clock = nullptr;
  CIconButton* m_atAnchor = nullptr;
  CIconButton* m_underWay = nullptr;
  CIconButton* m_convoyList = nullptr;
  NPlexa::CDrawable* m_buttonTemplate = nullptr;
  CIconButton* m_longButtonTemplate = nullptr;
  NPlexa::CDrawable* m_frameTemplate = nullptr;
  NPlexa::CStatic* m_longFrameTemplate = nullptr;
  uint32_t m_nextGoldStep = 0;
  bool m_goldStarted = false;
  int32_t m_shownGold = 0;
  uint32_t m_shownDate = 0;
  // The town the game screen gave last, for a panel made after it.
  CStadtHandle m_town;
  std::unique_ptr<CTownPanelBase> m_townPanel;
  std::vector<std::unique_ptr<CTopMenuBarButton>> m_buttons;
  NPlexa::CTextBox* m_underWayText = nullptr;
  NPlexa::CTextBox* m_atAnchorText = nullptr;
  NPlexa::CButton* m_speedUp = nullptr;
  NPlexa::CButton* m_speedDown = nullptr;
  NPlexa::CTextBox* m_speedText = nullptr;
};
