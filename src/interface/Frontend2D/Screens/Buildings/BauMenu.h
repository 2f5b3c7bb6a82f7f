#pragma once
// The build menu: the page of the construction window on which the player picks a building of
// one of three categories for the town on screen, sees what it needs (wood and bricks at hand
// and to buy, their prices, the building's own cost and the total) and why it may not be
// built, and places it in the town view. The menu never builds: a building it may place puts
// the town view into placement mode, the town's building part builds where the player clicks,
// and every change of the town's buildings makes the menu check its choice again, so that the
// same building can be placed again and again while money and licence last.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <span>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Towns/Baukosten.h"

class CGameMenu;
class CStaticEx;
namespace NPlexa {
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CBauMenu : public CBaseControl, public IBuildMenuPage, public IGameMenuPage {
 public:
  static constexpr const char* kScreenFile = "BAUMENU_800x600.screen";
  static constexpr const char* kInfoFile = "BAUMENU_GEBAUDEINFO_800x600.screen";
  static constexpr const char* kHelpFile = "BAUMMENU_INFO_800x600.screen";
  static constexpr int kButtons = 5;
  static constexpr uint8_t kNoSelection = 255;
  static constexpr uint32_t kUsable = 0xFFFFFFFFu, kUnusable = 0x64FFFFFFu;
  static constexpr uint32_t kTotalColour = 0xFF131512u, kTotalTooDear = 0xFF780000u;

  // A building type's icon animation and the text key of its name (both empty for the market
  // stall, which is never offered). The town-view object of a type is NBuildings::GetObjectOfType.
  struct SBuildingRow {
    const char* icon;
    const char* name;
  };
  static const SBuildingRow& Row(uint8_t type);
  // The types a category lists, in button order (empty outside 1 to 3).
  static std::span<const uint8_t> Sequence(int32_t category);

  CBauMenu();
  ~CBauMenu() override;

  // The game menu whose ship panels give way while a building is placed.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void SetTown(CStadtHandle town) override { m_town = town; }
  CStadtHandle GetTown() const override { return m_town; }
  void SetCategory(int32_t category) override;
  int32_t GetCategory() const { return m_category; }
  // The building type of the selected entry, kNoSelection without one.
  uint8_t GetSelectedBuildingType() const;
  int32_t GetSelectedIndex() const { return m_selected; }
  bool IsPlacing() const { return m_placing; }
  // Deselects, shows the help and ends placement.
  void ShowHelp();
  void OnBuildingClicked(int index);

  // What the game menu asks: the category, the town and the selected type for the scripts; the
  // window stays open while the menu places, and a close request then only ends placement.
  int32_t GetMenuMode() const override { return m_category; }
  int32_t GetMenuHandle(int index) const override;
  bool HoldsControls() const override { return m_placing; }
  bool CancelPlacing() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The controls, for the tests and the pictures.
  CStaticEx* Button(int index) const { return index >= 0 && index < kButtons ? m_buttons[size_t(index)] : nullptr; }
  CStaticEx* Highlight() const { return m_highlight; }
  NPlexa::CDrawable* InfoScreen() const { return m_infoScreen; }
  NPlexa::CDrawable* HelpScreen() const { return m_helpScreen; }
  const CBaukosten& Costs(int index) const { return m_costs[size_t(index)]; }

 private:
  // The six figures of the information panel that show "empty" when 0.
  enum EField : int { kBricksNeeded, kBricksAtHand, kBricksToBuy, kBricksPrice, kWoodNeeded, kWoodAtHand, kWoodToBuy,
                      kWoodPrice, kBuildingCost, kTotal, kFieldCount };
  enum EWarning : int { kWarnBricks, kWarnWood, kWarnMoney, kWarningCount };

  void FillBuildingButtons();
  void RecheckSelection(bool force);
  void UpdateInfo();
  void StartPlacement();
  void StopPlacement();
  // The ship panels over the harbour: hidden while placing, so that they neither cover the
  // plots nor take the clicks meant for them.
  void ActivateShipPanels(bool active);
  void SetCaption(const char* key);
  void Grey(int index);

  CGameMenu* m_menu = nullptr;
  CStadtHandle m_town;
  std::array<CBaukosten, kButtons> m_costs;
  std::array<CStaticEx*, kButtons> m_buttons{};
  CStaticEx* m_highlight = nullptr;
  NPlexa::CPoint m_highlightOffset;
  std::array<NPlexa::CTextBoxEx*, kFieldCount> m_fields{};
  std::array<NPlexa::CStatic*, kWarningCount> m_warnings{};
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CTextBox* m_source = nullptr;
  NPlexa::CTextBoxEx* m_help = nullptr;
  NPlexa::CDrawable* m_infoScreen = nullptr;
  NPlexa::CDrawable* m_helpScreen = nullptr;
  int32_t m_category = 0;
  int m_selected = -1;
  bool m_placing = false;
  // Our own listener on the town's building changes: only it is cut when placement ends.
  sigc::connection m_changed;
};
