#pragma once
// The ship card: one of the ships the owner offers, with its type's symbol, sailors, cannons,
// speed and name, and its hull's condition.

#include <array>

#include "Frontend2D/Drawables/SelectionPanel.h"
#include "Simulation/Templates/Handles.h"

namespace NPlexa {
class CStatic;
class CTextBox;
}  // namespace NPlexa
class CProgressBarEx;

class CSchiffAuswahl : public TSelectionPanel<CSchiffHandle> {
 public:
  static constexpr const char* kScreenFile = "SCHIFF_AUSWAHL_800x600.screen";
  static constexpr int kSymbols = 18;
  enum ESortOrder { SORT_TYPE = 1 };

  void Setup(NPlexa::CObject* parent) override;

  void AddSchiff(uint32_t handle) { Add(handle); }
  void RemoveSchiff(CSchiffHandle handle) { Remove(handle); }
  void ClearSchiffe() { ClearCandidates(); }
  void SelectSchiff(CSchiffHandle handle) { Select(handle); }
  void SortSchiffe(int order);

  // The bar's position for a hull: hull x 99 / maximum, 0 for a ship without a maximum.
  static uint32_t ConditionStep(int32_t hull, int32_t maxHull);

  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

 private:
  NPlexa::CTextBox* m_pCrew = nullptr;
  NPlexa::CTextBox* m_pCannons = nullptr;
  NPlexa::CTextBox* m_pSpeed = nullptr;
  NPlexa::CTextBox* m_pType = nullptr;
  std::array<NPlexa::CStatic*, kSymbols> m_apSymbols{};
  CProgressBarEx* m_pBar = nullptr;
};
