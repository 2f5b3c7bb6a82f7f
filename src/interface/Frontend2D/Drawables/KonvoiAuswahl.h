#pragma once
// The convoy card: one of the convoys the owner offers, with its ship symbol, sailors, cannons
// and ships, its name with the captain's rank, and its condition. The NPC conversation window
// and the information pages let the player point at one of his convoys with it.

#include <array>

#include "Frontend2D/Drawables/SelectionPanel.h"
#include "Simulation/Templates/Handles.h"

namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa
class CStaticEx;
class CProgressBarEx;

class CKonvoiAuswahl : public TSelectionPanel<CConvoyHandle> {
 public:
  static constexpr const char* kScreenFile = "KONVOI_AUSWAHL_800x600.screen";
  static constexpr int kSymbols = 18;
  enum ESortOrder { SORT_SYMBOL = 1, SORT_CANNONS = 2 };

  void Setup(NPlexa::CObject* parent) override;
  void SetHighlightEnabled(bool enabled);

  void AddKonvoi(uint32_t handle) { Add(handle); }
  void RemoveKonvoi(CConvoyHandle handle) { Remove(handle); }
  void ClearKonvois() { ClearCandidates(); }
  void SelectKonvoi(CConvoyHandle handle) { Select(handle); }
  void SortKonvois(int order);
  sigc::signal<void(CConvoyHandle)>& SignalClicked() { return m_clicked; }

  // The in-text symbol of a captain's rank for the sum of his three skills: entry 11 + n of the
  // shared symbols, n = (sum mod 256) x 4 / 15.
  static int RankSymbol(uint32_t skillSum);

  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

 private:
  void ShowHighlight(bool show);

  sigc::signal<void(CConvoyHandle)> m_clicked;
  NPlexa::CTextBox* m_pCrew = nullptr;
  NPlexa::CTextBox* m_pCannons = nullptr;
  NPlexa::CTextBox* m_pShips = nullptr;
  NPlexa::CTextBoxEx* m_pName = nullptr;
  std::array<CStaticEx*, kSymbols> m_apSymbols{};
  CStaticEx* m_pHighlight = nullptr;
  CProgressBarEx* m_pBar = nullptr;
  bool m_bHighlightEnabled = false;
};
