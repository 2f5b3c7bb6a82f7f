#pragma once
// The shipyard: one page with four modes that the game menu shows as the tabs of the town's
// shipyard window. Mode 0 buys a ship in full repair from the town (one of each type), 1
// sells a single ship of the player's lying there, 2 renames a convoy of his lying there, 3
// repairs one of his convoys or single ships. The page shows one entry at a time (a ship or a
// convoy) with the picture of its ship type, its figures on the mode's information page and
// the action button; the arrows walk through the list (in mode 3 the convoys and the single
// ships as one ring). A purchase or a repair order is acknowledged on a page of its own until
// an arrow or a tab is clicked. Prices and repair quotes come from the town; the world changes
// only through the trader's, ship's and convoy's own operations.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CHaendler;
class CIconButton;
class CKonvoi;
class CSchiff;
class CStadt;
class CWerftSchiff;
namespace NPlexa {
class CButton;
class CEditBox;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CWerft : public CBaseControl, public IShipyardMenuPage {
 public:
  static constexpr const char* kScreenFile = "WERFT_800x600.screen";
  static constexpr const char* kBuySellFile = "WERFT_KAUFEN_INFO_800x600.screen";
  static constexpr const char* kRenameFile = "WERFT_RENAME_INFO_800x600.screen";
  static constexpr const char* kRepairFile = "WERFT_REPAIR_INFO_800x600.screen";
  static constexpr const char* kTextFile = "WERFT_TEXT_INFO_800x600.screen";
  static constexpr const char* kInputLock = "DockYard";
  enum EMode : int32_t { kNoMode = -1, kBuy = 0, kSell = 1, kRename = 2, kRepair = 3 };
  enum ETarget : int32_t { kNoTarget = -1, kConvoys = 0, kShips = 1 };
  // Selected index right after a mode change, and with nothing to select.
  static constexpr int32_t kFresh = -2, kNone = -1;
  static constexpr uint8_t kNoPicture = 255;
  // The picture's flag in the player's own colours.
  static constexpr uint8_t kPlayerFlag = 5;
  // The mission event of a purchase, and the sound of one refused for want of money.
  static constexpr int32_t kMenuShipBought = 20;
  static constexpr int kRefusedSound = 79;
  // The rename box takes at most this many pixels of text.
  static constexpr int kNameWidth = 160;
  // Masts of each ship type (0 to 17): n shows symbol n - 1, 0 symbol 0.
  static constexpr uint8_t kMasts[18] = {2, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 3, 2, 0};

  CWerft();
  ~CWerft() override;

  // Loads the page and its four information pages and binds every control (a missing one, or
  // one of another class, throws CException).
  void Setup(NPlexa::CObject* parent) override;
  // The input lock and the rename box's filter go, then the controls.
  void Close() override;
  // The refresh of the current mode; nothing while the page is hidden or acknowledges an order.
  void Update() override;
  // No mode and no target, nothing selected, every control forgotten; the hotkeys on.
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // The rename box's focus: the input lock and the hotkeys. Never takes the event.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;

  // The game menu's side.
  void SetTown(CStadtHandle town) override { m_town = town; }
  CStadtHandle GetTown() const override { return m_town; }
  void SetMode(int32_t mode) override;
  // The repair tab's target with the entry to preselect (an unset handle preselects nothing).
  void SetRepairTarget(int32_t kind, uint32_t handle) override;

  void SetRepairTarget(int32_t target);
  void SelectShipByHandle(CSchiffHandle ship);
  void SelectConvoyByHandle(CConvoyHandle convoy);
  void OnPrevious();
  void OnNext();
  void OnPictureFaded(bool fadedIn);
  void OnAction();
  void OnRenameConfirm();
  void OnRenameChanged();
  void ShowTextInfo();
  void HideTextInfo();
  void ShowMessage(bool show, const std::u16string& text);

  // Leading and trailing blanks (code 32) taken away; other white space stays.
  static void TrimSpaces(std::u16string& text);
  // A typed name as it would be stored: without '<' and '>' (the name shows in rich text,
  // which would read them as markup), then trimmed.
  static std::u16string CleanName(const std::u16string& typed);

  int32_t GetMode() const { return m_mode; }
  int32_t GetRepairTarget() const { return m_repairTarget; }
  int32_t GetSelected() const { return m_selected; }
  bool IsTextInfoShown() const { return m_textInfo; }
  const std::vector<CSchiffHandle>& Ships() const { return m_ships; }
  const std::vector<CConvoyHandle>& Convoys() const { return m_convoys; }
  CWerftSchiff* Picture() const { return m_picture; }
  NPlexa::CButton* ActionButton() const { return m_action; }
  NPlexa::CEditBox* RenameBox() const { return m_renameEdit; }
  NPlexa::CTextBox* NameText() const { return m_name; }
  CIconButton* PreviousButton() const { return m_previous; }
  CIconButton* NextButton() const { return m_next; }
  NPlexa::CDrawable* SubPage(int index) const { return m_subPages[size_t(index)]; }
  NPlexa::CTextBox* BuyText(int i) const { return m_buyTexts[size_t(i)]; }
  NPlexa::CTextBox* RenameText(int i) const { return m_renameTexts[size_t(i)]; }
  NPlexa::CTextBox* RepairText(int i) const { return m_repairTexts[size_t(i)]; }
  NPlexa::CStatic* MastSymbol(int i) const { return m_masts[size_t(i)]; }
  NPlexa::CTextBoxEx* Message() const { return m_message; }

 private:
  enum ESubPage { kBuySellPage = 0, kRenamePage = 1, kRepairPage = 2, kTextPage = 3 };
  void ShowModePage();
  void FillShipList();
  void FillConvoyList();
  void SelectShip(int32_t index);
  void SelectConvoy(int32_t index);
  void SelectEntry(int32_t index, uint8_t type, const std::u16string& name);
  void RefreshShipSelection();
  void RefreshConvoySelection();
  void ShowBuySellInfo();
  // What the player is paid for a ship of his sold here: the yard's price and his arms aboard.
  static int32_t SalePrice(const CStadt& town, const CSchiff& ship, const CHaendler& player);
  void ShowRenameInfo();
  void ShowRepairInfo();
  void UpdateArrows();
  bool Rename();
  void EnableAction(bool enabled);
  void SetName(const std::u16string& text);
  void ShowOrderText(const char* key);
  bool ShowsConvoys() const { return m_mode == kRename || (m_mode == kRepair && m_repairTarget == kConvoys); }
  CSchiff* SelectedShip() const;
  CKonvoi* SelectedConvoy() const;
  void StepThrough(bool forward);

  int32_t m_mode = kNoMode;
  std::array<NPlexa::CDrawable*, 4> m_subPages{};
  CWerftSchiff* m_picture = nullptr;
  CIconButton* m_previous = nullptr;
  CIconButton* m_next = nullptr;
  std::vector<CSchiffHandle> m_ships;
  std::vector<CConvoyHandle> m_convoys;
  CStadtHandle m_town;
  std::array<NPlexa::CStatic*, 2> m_draught{};
  std::array<NPlexa::CStatic*, 4> m_masts{};
  NPlexa::CButton* m_action = nullptr;
  NPlexa::CTextBox* m_name = nullptr;
  NPlexa::CStatic* m_nameBg = nullptr;
  NPlexa::CEditBox* m_renameEdit = nullptr;
  NPlexa::CStatic* m_heart = nullptr;
  NPlexa::CStatic* m_heartShield = nullptr;
  int32_t m_selected = kFresh;
  uint8_t m_pendingType = kNoPicture;
  std::array<NPlexa::CTextBox*, 10> m_buyTexts{};
  std::array<NPlexa::CTextBox*, 6> m_renameTexts{};
  std::array<NPlexa::CTextBox*, 8> m_repairTexts{};
  int32_t m_repairTarget = kNoTarget;
  NPlexa::CStatic* m_messageBg = nullptr;
  NPlexa::CTextBoxEx* m_message = nullptr;
  bool m_textInfo = false;
  bool m_filterInstalled = false;
};
