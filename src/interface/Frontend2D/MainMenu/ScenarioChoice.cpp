/*
 * Builds the scenario page's scroll list and keeps the start plank and the information panel in
 * step with its selection. Setup loads the page and the entry template, then adds one
 * CScenarioListItem per scenario, with the entry id set to the scenario index. FillEntry, the
 * selection handlers and ApplySelected all read that id back. Each change of selection passes
 * through UpdateSelectionState, which enables the start plank and fills the panel from the
 * scenario manager. The board and the panel arrive through SetBoard and SetInfoPanel and may be
 * absent; UpdateSelectionState checks both before use.
 */
#include "Frontend2D/MainMenu/ScenarioChoice.h"

#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MainMenuScreen.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/ScenarioInfoPanel.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Options.h"
#include "missions/ScenarioManager.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"

namespace {
constexpr const char* kName = "SZE_TxtName";
constexpr const char* kState = "SZE_TxtState";
}  // namespace

// Bit i of the options' scenarioGoals mask marks scenario i: with a mask of 5, scenarios 0 and 2
// are done and scenario 1 is not.
bool CScenarioChoice::IsDone(uint32_t index) {
  // A shift past bit 31 would be undefined: the mask has no mark for later scenarios.
  return index < kMarkedScenarios && (GetOptions().Settings().scenarioGoals >> index & 1u) != 0;
}

void CScenarioChoice::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  auto* slider = FindControl<NPlexa::CSlider>("SZA_ScrollBar", "CSlider");
  NPlexa::CDrawable* area = FindControl("SZA_Liste", "CScrollObject");
  SetLayout(0, NPlexa::CPoint{0, 0}, false, 0, false);
  SetScrollArea(area, slider);
  m_entryTemplate = LoadEntryTemplate(kEntryFile, "SZE", m_looks);
  const CScenarioManager& scenarios = GetScenarioManager();
  for (uint32_t i = 0; i < scenarios.GetCount(); ++i) {
    auto* item = new CScenarioListItem;
    scenarios.GetTitle(i, item->title);
    item->done = IsDone(i);
    // The entry id is the scenario index, which UpdateSelectionState and ApplySelected turn back
    // into a scenario.
    AddEntry(int(i), item, true, true);
  }
  SetEntrySlot(sigc::mem_fun(*this, &CScenarioChoice::OnActivate));
  EnableSelection(true);
  // Brings the start plank and the panel in line with the selection the list starts with.
  UpdateSelectionState();
}

void CScenarioChoice::Close() {
  // The page's own pointers are dropped before the base closes the controls they point into.
  ResetControls();
  CScrollListControl::Close();
}

void CScenarioChoice::ResetControls() {
  m_entryTemplate = nullptr;
  m_looks = {};
  m_board = nullptr;
  CScrollListControl::ResetControls();
}

void CScenarioChoice::ObjectGone(NPlexa::CObject* object) {
  Forget(m_entryTemplate, object);
  m_looks.Forget(object);
  CScrollListControl::ObjectGone(object);
}

void CScenarioChoice::ApplyLook(CScrollListEntry* entry, NPlexa::CDrawable* look) {
  CopyLook(entry, look, {kName, kState});
}

void CScenarioChoice::FillEntry(CScrollListEntry* entry) {
  // The cast holds because Setup adds only CScenarioListItem entries to this list.
  const auto* item = static_cast<const CScenarioListItem*>(entry);
  if (auto* name = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, kName))) name->SetText(item->title);
  if (auto* state = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, kState)))
    state->SetText(NPlexa::g_pStringMgr->GetText(item->done ? "IDCV_MM_SCENARIO_DONE" : "IDCV_MM_SCENARIO_UNDONE"));
  // The selected entry keeps the look OnEntrySelected gave it; every other entry gets the look of
  // its row.
  if (entry != Selected()) ApplyLook(entry, m_looks.ForRow(size_t(IndexOf(entry))));
}

void CScenarioChoice::OnEntrySelected(CScrollListEntry* entry) {
  ApplyLook(entry, m_looks.selected);
  UpdateSelectionState();
  // The panel is shown only while the menu has a screen.
  if (CMainMenuScreen* stage = m_menu ? m_menu->Screen() : nullptr)
    stage->ShowInfoPanel(m_infoPanel, CMainMenuScreen::PANEL_SCENARIO);
}

void CScenarioChoice::OnEntryDeselected(CScrollListEntry* entry) {
  // An entry no longer in the list (index below zero) keeps its look.
  if (const int index = IndexOf(entry); index >= 0) ApplyLook(entry, m_looks.ForRow(size_t(index)));
  UpdateSelectionState();
  // Choosing another entry keeps the panel where it is.
  if (IsChangingSelection()) return;
  if (CMainMenuScreen* stage = m_menu ? m_menu->Screen() : nullptr) stage->HideInfoPanel(true);
}

void CScenarioChoice::UpdateSelectionState() {
  const CScrollListEntry* selected = Selected();
  if (m_board) m_board->EnableButton(CMainMenu::BUTTON_START, selected != nullptr);
  if (!m_infoPanel) return;
  if (!selected) {
    m_infoPanel->SetTexts(u"", u"");
    return;
  }
  std::u16string title, description;
  // The texts come from the manager by the entry's id, not from the title stored in the item.
  GetScenarioManager().GetTitle(uint32_t(selected->id), title);
  GetScenarioManager().GetDescription(uint32_t(selected->id), description);
  m_infoPanel->SetTexts(title, description);
}

void CScenarioChoice::ApplySelected() {
  const CScrollListEntry* selected = Selected();
  if (!selected) return;
  const uint32_t index = uint32_t(selected->id);
  // A scenario the manager refuses leaves the game kind as it was.
  if (!GetScenarioManager().Choose(index)) return;
  // Game kinds start two past the scenario index: scenario 0 gives kind 2, scenario 3 gives kind
  // 5.
  GetGameInfo().m_uGameKind = uint8_t(index + 2);
}

void CScenarioChoice::OnActivate(CScrollListEntry*) {
  // Only opens the set-up page; applying the chosen scenario is left to ApplySelected.
  if (m_menu) m_menu->ShowNewGame();
}
