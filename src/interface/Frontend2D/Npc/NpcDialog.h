#pragma once
// The conversation window: one page of a conversation with a character at a time. The
// character fills the page for its state; the window shows its texts and answers and, by the
// page's type, a panel below the text (a convoy, ship, store or captain choice, the goods
// asked for, loan offers, an amount, a town map button, the nations, the festival sizes or a
// treasure map). Every action of the player goes to the character, after which the page is
// shown again. The window keeps the character's handle, not the character: one that a script
// or a timer removed meanwhile leaves an empty page.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Frontend2D/Drawables/GenericDialog.h"
#include "Simulation/Templates/Handles.h"
#include "missions/NPCDialogData.h"

class CGameMenu;
class CIconButton;
class CKonvoiAuswahl;
class CNPC;
class CNpcCaptainInfo;
class CNpcKarte;
class CNpcWarenStatus;
class CRadioButtonGroup;
class CSchiffAuswahl;
class CStaticEx;
namespace NPlexa {
class CEditBox;
class CTextBox;
}  // namespace NPlexa

class CNpcDialog : public CGenericDialog {
 public:
  static constexpr const char* kLockName = "NpcDialog";
  static constexpr const char* kTreasureMap = "scripts/Cv2_Img_Schatzkarte.anim";
  static constexpr int32_t kVoiceGroup = 9, kVoiceCategory = 16;

  CNpcDialog();
  ~CNpcDialog() override;

  // Ends a running conversation, drops the input lock and the page, then closes the window.
  void Close() override;
  void Update() override {}
  // Back to no character and no page; the hotkeys work again.
  void ResetControls() override;
  // Removes the whole page: the answers, the panels, the sub-screens and the town map.
  void ClearButtons() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Starts the conversation of the player with the character and shows its first page.
  virtual void SetNPC(CNPCHandle npc, NPlexa::CObject* parent);
  CNPCHandle GetNPC() const { return m_Npc; }
  // The game menu whose modal state the town map takes (none: the map's own).
  void SetGameMenu(CGameMenu* menu) { m_pMenu = menu; }

  // The character's page again: texts, foot line and answers.
  void RefreshPage();
  // The whole page again: its panel too.
  void BuildPage();
  // The game menu's answer to a page that changed by itself: the page again when it is this
  // character's.
  void OnNPCChanged(CNPCHandle npc);

  // The player's actions.
  void OnAnswer(int32_t answer);
  void OnNext();
  void OnPrev();
  // Typing goes to the character at once (its answers follow the typed amount) but leaves the
  // field as typed: the limits show in the field when the amount is confirmed (Enter, leaving
  // the field, a spin button or an answer), so the field can be cleared and typed into. An
  // answer to an amount the limits corrected only shows the correction; nothing is paid.
  // Whether the confirmed amount is the one typed.
  void OnAmountTyped();
  bool ConfirmAmount();
  void OnFestivalSize(int32_t size);
  void OnLoanChosen(int32_t offer);
  void OnNationButton();
  void OpenTownMap();
  void OnTownChosen(int32_t index);
  void CloseTownMap();

  const CNPCDialogData& Page() const { return m_Page; }
  CIconButton* NextButton() const { return m_pNext; }
  CIconButton* PrevButton() const { return m_pPrev; }
  NPlexa::CEditBox* AmountField() const { return m_pAmount; }
  NPlexa::CTextBoxEx* NoneSelectedText() const { return m_pNoneText; }
  CKonvoiAuswahl* ConvoyChoice() const { return m_pConvoyChoice.get(); }
  CSchiffAuswahl* ShipChoice() const { return m_pShipChoice.get(); }
  CNpcCaptainInfo* CaptainInfo() const { return m_pCaptainInfo.get(); }
  CNpcWarenStatus* GoodsPanel() const { return m_pGoodsPanel.get(); }
  CNpcKarte* TownMap() const { return m_pTownMap.get(); }
  NPlexa::CDrawable* StorePanel() const { return m_pStorePanel; }
  NPlexa::CDrawable* LoanScreen() const { return m_pLoanScreen; }
  CRadioButtonGroup* LoanButtons() const { return m_pLoanButtons.get(); }
  const std::vector<NPlexa::CDrawable*>& LoanLines() const { return m_LoanLines; }
  NPlexa::CDrawable* SubScreen() const { return m_SubScreens.empty() ? nullptr : m_SubScreens.front(); }

 private:
  CNPC* Npc() const;
  void StartConversation();
  void EndConversation();
  void PlayVoice();
  void StopVoice();
  // A sub-screen file under the dialog's screen; throws the screen's error when it does not load.
  NPlexa::CDrawable* LoadSubScreen(const char* file);
  // The choice pages' parts of a sub-screen whose control names begin with the prefix.
  void BindChoice(const char* prefix);
  void BuildConvoyPage(int32_t type);
  void BuildFestivalPage();
  void BuildGoodsPage();
  void BuildLoanPage();
  void BuildAmountPage();
  void BuildNationPage();
  void BuildCaptainPage();
  // The show operations of the page types.
  void ShowConvoy();
  void ShowShip();
  void ShowGoodsAndStore();
  void ShowAmount();
  void ShowCaptain();
  void ShowNations();
  void ShowFestival();
  // After a step of the next or previous button: the page and what its value shows.
  void ShowStep();
  void ShowNoneSelected(bool show);
  // A convoy or ship card showing the one candidate the value names, or the none-selected text.
  template <class TPanel>
  void ShowCard(TPanel& card, int32_t value);
  void EnableSpinButtons();
  NPlexa::CDrawable* PlaceAtMarker(CBaseControl& panel, NPlexa::CDrawable* marker);

  CNPCDialogData m_Page;
  CNPCHandle m_Npc;
  CGameMenu* m_pMenu = nullptr;
  CIconButton* m_pNext = nullptr;
  CIconButton* m_pPrev = nullptr;
  std::unique_ptr<CKonvoiAuswahl> m_pConvoyChoice;
  std::unique_ptr<CSchiffAuswahl> m_pShipChoice;
  std::unique_ptr<CNpcCaptainInfo> m_pCaptainInfo;
  std::unique_ptr<CNpcWarenStatus> m_pGoodsPanel;
  std::unique_ptr<CNpcKarte> m_pTownMap;
  // The map closed last, kept while its own click may still be running.
  std::unique_ptr<CNpcKarte> m_pClosedMap;
  NPlexa::CEditBox* m_pAmount = nullptr;
  bool m_bAmountTyped = false;  // the field holds typing not yet confirmed
  NPlexa::CDrawable* m_pStorePanel = nullptr;
  NPlexa::CDrawable* m_pLoanScreen = nullptr;
  NPlexa::CDrawable* m_pLoanLine = nullptr;
  std::vector<NPlexa::CDrawable*> m_LoanLines;
  std::vector<NPlexa::CDrawable*> m_SubScreens;
  NPlexa::CTextBoxEx* m_pNoneText = nullptr;
  NPlexa::CStatic* m_pNoneBg = nullptr;
  std::array<NPlexa::CButton*, 4> m_apNations{};
  std::array<CStaticEx*, 3> m_apFestivalIcons{};
  std::array<NPlexa::CTextBox*, 3> m_apFestivalHighlights{};
  std::unique_ptr<CRadioButtonGroup> m_pLoanButtons;
};
