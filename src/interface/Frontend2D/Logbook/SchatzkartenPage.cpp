/*
 * Shows the player's treasure maps and script letters one at a time, newest delivery first, with
 * next and previous buttons. Update rebuilds the list of letter handles from the player's letters
 * and keeps the same letter in view while it is still there. ShowMap clamps m_index, then hands
 * the letter to the map control and its header to the name box. ApplyNoMap switches to the no-map
 * text and image when the list is empty.
 */
#include "Frontend2D/Logbook/SchatzkartenPage.h"

#include <algorithm>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TreasureMap.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Haendler.h"
#include "plexa/TextBox.h"

namespace {
constexpr int32_t kArrowRightIcon = 29, kArrowLeftIcon = 30;

// Null when there is no current letter handler.
const CLetterBase* LetterOf(CLetterHandle handle) {
  LetterHandler* handler = LetterHandler::Current();
  return handler ? handler->GetElement(handle) : nullptr;
}
}  // namespace

CSchatzkartenPage::CSchatzkartenPage() = default;
CSchatzkartenPage::~CSchatzkartenPage() = default;

void CSchatzkartenPage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  // m_noMap goes back to kUnapplied on each setup; ApplyNoMap switches its controls only when
  // NLogbook::ApplyState returns true for this state.
  m_noMap = NLogbook::kUnapplied;
  m_map = FindControl<CTreasureMap>("LSP_TreasureMap", "CTreasureMap");
  m_name = FindControl<NPlexa::CTextBox>("LSP_KarteName", "CTextBox");
  m_next = FindControl<CIconButton>("LSP_Btn_Inc", "CIconButton");
  m_previous = FindControl<CIconButton>("LSP_Btn_Dec", "CIconButton");
  const NPlexa::CPoint nextAt{4, 6}, previousAt{5, 6};
  m_next->ConnectClicked([this] { ShowNext(); });
  m_next->SetIcon(0, kArrowRightIcon, &nextAt, true, true);
  m_previous->ConnectClicked([this] { ShowPrevious(); });
  m_previous->SetIcon(0, kArrowLeftIcon, &previousAt, true, true);
  EnableButtons();
}

void CSchatzkartenPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CSchatzkartenPage::ObjectGone(NPlexa::CObject* object) {
  Forget(m_map, object);
  Forget(m_name, object);
  Forget(m_previous, object);
  Forget(m_next, object);
  CBaseControl::ObjectGone(object);
}

void CSchatzkartenPage::EnableButtons() {
  const int32_t count = int32_t(m_maps.size());
  // With no maps, count - 1 is -1, so both buttons are disabled; at the last map only previous
  // stays enabled.
  if (m_next) m_next->Enable(m_index < count - 1);
  if (m_previous) m_previous->Enable(m_index > 0);
}

void CSchatzkartenPage::Update() {
  if (!IsShown() || !m_map) return;
  // The handle in view is taken before the rebuild, so the same letter stays in view when its
  // place in the list moves.
  const CLetterHandle shown =
      m_index >= 0 && m_index < int32_t(m_maps.size()) ? m_maps[size_t(m_index)] : CLetterHandle();
  m_maps.clear();
  if (CHaendler* player = GetPlayerHandle().Get())
    for (CLetterHandle handle : player->GetLetters()) {
      const CLetterBase* letter = LetterOf(handle);
      if (letter && (letter->GetType() == kTreasureMapType || letter->GetType() == kScriptLetterType))
        m_maps.push_back(handle);
    }
  // Sorted by delivery time, latest first.
  std::sort(m_maps.begin(), m_maps.end(), [](CLetterHandle a, CLetterHandle b) {
    return LetterOf(a)->GetDeliveryTime() > LetterOf(b)->GetDeliveryTime();
  });
  // Example: maps A, B, C with B in view at index 1; a newer letter D gives D, A, B, C, and
  // m_index becomes 2. A letter that is gone leaves m_index as it was, and ShowMap resets it to 0
  // if it is out of range.
  if (const auto it = std::find(m_maps.begin(), m_maps.end(), shown); shown != CLetterHandle() && it != m_maps.end())
    m_index = int32_t(it - m_maps.begin());
  ShowMap();
  ApplyNoMap(m_maps.empty());
  EnableButtons();
  // The arrows are shown only with two or more maps.
  const bool several = m_maps.size() >= 2;
  m_next->Show(several);
  m_previous->Show(several);
}

void CSchatzkartenPage::ShowMap() {
  if (!m_map) return;
  m_map->Show(!m_maps.empty());
  if (m_maps.empty()) {
    m_map->SetLetter(CLetterHandle());
    return;
  }
  if (m_index < 0 || m_index >= int32_t(m_maps.size())) m_index = 0;
  const CLetterHandle handle = m_maps[size_t(m_index)];
  m_map->SetLetter(handle);
  if (const CLetterBase* letter = LetterOf(handle); letter && m_name) {
    std::u16string header;
    letter->GetHeader(header);
    m_name->SetText(header);
  }
}

void CSchatzkartenPage::ShowPrevious() {
  // Bounds are checked here too, so a click that arrives while a button is in the wrong state does
  // nothing.
  if (m_index <= 0) return;
  --m_index;
  EnableButtons();
  ShowMap();
}

void CSchatzkartenPage::ShowNext() {
  if (m_index >= int32_t(m_maps.size()) - 1) return;
  ++m_index;
  EnableButtons();
  ShowMap();
}

void CSchatzkartenPage::ApplyNoMap(bool none) {
  if (!NLogbook::ApplyState(m_noMap, none)) return;
  NLogbook::ShowControl("LSP_MapTxt", none);
  NLogbook::ShowControl("LSP_NoProblems_Image", none);
  NLogbook::ShowControl("LSP_NameBg", !none);
  NLogbook::ShowControl("LSP_KarteName", !none);
}
