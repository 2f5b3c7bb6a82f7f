/*
 * Builds the goods selection from three copies of the station goods window and moves goods records
 * between them, keeping the edited station's three lists in step. Setup creates the windows and
 * makes only the ordered one reorderable. It makes every window a partner of every window, itself
 * included, and sends all their drop requests to OnDropRequested; SetStation then fills the
 * windows from the station. Each move between windows edits copies of the windows' lists, hands
 * them back through SetGoods, writes all three into the station with StoreLists and emits
 * GoodsChanged, and also ManualListChanged when the ordered window takes part. Drops reach the
 * windows through this control's event filter, which Setup installs and Close removes.
 */
#include "Frontend2D/AutoTrade/AutoHandelWarenAuswahl.h"

#include <algorithm>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Frontend2D/AutoTrade/AutoHandelWaren.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
constexpr int kUpIcon = 26, kDownIcon = 27;
constexpr CPoint kUpAt{7, 5}, kDownAt{8, 6};
// The two modes' pictures on their check buttons: the console's marks of the same modes.
constexpr int kHammerIcon = 23, kHouseIcon = 22;
// Name prefixes of the window copies, indexed like EWindow: Pal1_ for the automatic, Pal2_ for the
// excluded and Pal3_ for the ordered window, so the three copies' control names stay apart.
constexpr const char* kCopyPrefixes[3] = {"Pal1_", "Pal2_", "Pal3_"};

// Takes the record out of the list; false when it is not there.
bool Take(DraftGoodsList& list, const CAutoTradeDraftGood* good) {
  // Records are compared by pointer, not by goods id, and only the first match is erased.
  auto it = std::find(list.begin(), list.end(), good);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}
}  // namespace

CAutoHandelWarenAuswahl::CAutoHandelWarenAuswahl() = default;

// Close deletes the windows and nulls their slots, but it runs only while a screen exists; the
// loop deletes whatever is left, and a null slot is deleted harmlessly.
CAutoHandelWarenAuswahl::~CAutoHandelWarenAuswahl() {
  if (GetScreen()) Close();
  for (CAutoHandelWaren*& window : m_windows) {
    delete window;
    window = nullptr;
  }
}

// Rounds up to a multiple of 50, never below 100: h = 101 gives 50 x (2 + 50/50) = 150, h = 150
// gives 150, h = 151 gives 50 x (2 + 100/50) = 200.
int32_t CAutoHandelWarenAuswahl::StepHeight(int32_t h) {
  if (h <= 100) return 100;
  return 50 * (2 + (h - 100 + 49) / 50);
}

void CAutoHandelWarenAuswahl::Setup(NPlexa::CObject* parent) {
  // When the screen does not load, nothing is created and every slot of m_windows stays null.
  if (!SetupFromFile(parent, kScreenFile)) return;
  CDrawable* screen = GetScreen();
  for (size_t n = 0; n < m_windows.size(); ++n) {
    // Owned by this control; it is deleted in Close or in the destructor.
    auto* window = new CAutoHandelWaren();
    m_windows[n] = window;
    window->CreateCopy(kCopyPrefixes[n], CAutoHandelWaren::kScreenFile, screen);
    // The copy is moved onto the placeholder AHW_WarenFenster_1, _2 or _3 of the selection screen;
    // without one it is left where it is.
    if (CDrawable* place = FindChildControl(*screen, FormatText("AHW_WarenFenster_%d", int32_t(n + 1)), "CDrawable"))
      if (window->GetScreen()) window->GetScreen()->SetPos(place->Pos());
    window->SetDragEnabled(true);
  }
  CAutoHandelWaren* ordered = m_windows[kOrdered];
  // Only the ordered window keeps the player's order; the other two are sorted by goods id
  // whenever SetGoods is called.
  m_windows[kAutomatic]->m_bReorderable = false;
  m_windows[kExcluded]->m_bReorderable = false;
  ordered->m_bReorderable = true;
  ordered->m_bHideStop = true;
  // A reorder inside the ordered window rewrites only the station's ordered list
  // (OnOrderedReordered).
  ordered->OrderChanged.connect([this] { OnOrderedReordered(); });
  for (CAutoHandelWaren* window : m_windows) {
    // Every window accepts drops from all three, itself among them.
    for (CAutoHandelWaren* other : m_windows) window->AddPartner(other);
    // All three windows report to one handler, which tells them apart by the window pointers it
    // receives.
    window->DropRequested.connect(sigc::mem_fun(*this, &CAutoHandelWarenAuswahl::OnDropRequested));
  }

  m_buttonBar = CreateSubScreen(screen, kButtonsFile);
  m_buttonBar->Show(true);
  m_barTop = FindChildControl(*screen, "AHW_BtnLeiste_oben", "CDrawable");
  m_barBottom = FindChildControl(*screen, "AHW_BtnLeiste_unten", "CDrawable");
  m_manual = FindChildControl<NPlexa::CButton>(*screen, "AHW_BtnManuell", "CButton");
  // The manual button shows only while collapsed, so a click on it expands the selection.
  m_manual->ConnectClicked([this] { SetExpanded(!m_bExpanded); });
  m_background = FindChildControl(*screen, "AHW_BgPergament", "CStatic");

  m_up1 = FindChildControl<CIconButton>(*screen, "AHW_Hoch_1", "CIconButton");
  m_down1 = FindChildControl<CIconButton>(*screen, "AHW_Runter_1", "CIconButton");
  m_up2 = FindChildControl<CIconButton>(*screen, "AHW_Hoch_2", "CIconButton");
  m_down2 = FindChildControl<CIconButton>(*screen, "AHW_Runter_2", "CIconButton");
  m_up1->SetIcon(0, kUpIcon, &kUpAt, true, true);
  m_down1->SetIcon(0, kDownIcon, &kDownAt, true, true);
  m_up2->SetIcon(0, kUpIcon, &kUpAt, true, true);
  m_down2->SetIcon(0, kDownIcon, &kDownAt, true, true);
  // The first pair moves goods between the automatic and excluded windows, the second pair between
  // the excluded and ordered windows; SetExpanded hides the second pair while collapsed.
  m_up1->ConnectClicked([this] { MoveAllToAutomatic(); });
  m_down1->ConnectClicked([this] { MoveAllToExcluded(); });
  m_up2->ConnectClicked([this] { MoveOrderedToExcluded(); });
  m_down2->ConnectClicked([this] { MoveExcludedToOrdered(); });

  auto* house = FindChildControl<CIconButton>(*screen, "AHW_CheckBtn_Haus", "CIconButton");
  auto* hammer = FindChildControl<CIconButton>(*screen, "AHW_CheckBtn_Hammer", "CIconButton");
  house->SetIcon(0, kHouseIcon, nullptr, true, true);
  hammer->SetIcon(0, kHammerIcon, nullptr, true, true);
  m_house = house;
  // OnHouse and OnHammer uncheck the other button, so at most one mode button stays checked.
  m_house->SignalToggled().connect([this](bool on) { OnHouse(on); });
  m_house->ConnectClicked([] { PlaySfx(SFX_TYP_MENUCLICK_SOUND); });
  m_hammer = hammer;
  m_hammer->SignalToggled().connect([this](bool on) { OnHammer(on); });
  m_hammer->ConnectClicked([] { PlaySfx(SFX_TYP_MENUCLICK_SOUND); });
  m_frame = FindChildControl(*screen, "AHW_U3", "CStatic");
  m_frameBg = FindChildControl(*screen, "AHW_BG_U3", "CStatic");

  // The full height as loaded, taken before SetExpanded(false) shrinks the screen.
  m_expandedHeight = screen->Height();
  // The flag records that the filter was installed, so Close removes it only then.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_bFiltering = true;
  }
  SetExpanded(false);
}

void CAutoHandelWarenAuswahl::SetStation(CAutoTradeDraftStation& station) {
  // Kept until Close; StoreLists and OnOrderedReordered write the windows' lists back into this
  // station.
  m_station = &station;
  Give(m_windows[kAutomatic], station.automaticList);
  Give(m_windows[kExcluded], station.excludedList);
  Give(m_windows[kOrdered], station.orderedList);
}

void CAutoHandelWarenAuswahl::Give(CAutoHandelWaren* window, const DraftGoodsList& goods) {
  if (window) window->SetGoods(goods);
}

void CAutoHandelWarenAuswahl::RefreshModeButtons() {
  if (!m_station) return;
  if (m_house) m_house->SetChecked(m_station->mode == CAutoTradeDraftStation::kModeSkip);
  if (m_hammer) m_hammer->SetChecked(m_station->mode == CAutoTradeDraftStation::kModeRepair);
}

void CAutoHandelWarenAuswahl::Resize(int32_t height) {
  CDrawable* screen = GetScreen();
  // The width stays the screen's own; only the height is stepped, and the background gets the same
  // rect.
  const NPlexa::CRect rect = NPlexa::CRect::At(0, 0, screen->Width(), StepHeight(height));
  screen->SetRect(rect);
  if (m_background) m_background->SetRect(rect);
}

void CAutoHandelWarenAuswahl::SetExpanded(bool expanded) {
  CDrawable* screen = GetScreen();
  CAutoHandelWaren* ordered = m_windows[kOrdered];
  if (!screen || !ordered || !ordered->GetScreen()) return;
  if (expanded) {
    Resize(m_expandedHeight);
    if (m_buttonBar && m_barBottom) m_buttonBar->SetPos(m_barBottom->Pos());
  } else {
    // The ordered window and everything below it fall outside.
    Resize(ordered->GetScreen()->Pos().y);
    if (m_buttonBar && m_barTop) m_buttonBar->SetPos(m_barTop->Pos());
  }
  // These parts belong to the ordered half and are shown only while expanded.
  for (CDrawable* part : {static_cast<CDrawable*>(m_up2), static_cast<CDrawable*>(m_down2), m_frame, m_frameBg,
                          ordered->GetScreen()})
    if (part) part->Show(expanded);
  if (m_manual) m_manual->Show(!expanded);
  m_bExpanded = expanded;
}

void CAutoHandelWarenAuswahl::StoreLists() {
  if (!m_station) return;
  m_windows[kAutomatic]->GetGoods(m_station->automaticList);
  m_windows[kExcluded]->GetGoods(m_station->excludedList);
  m_windows[kOrdered]->GetGoods(m_station->orderedList);
}

void CAutoHandelWarenAuswahl::OnDropRequested(CAutoHandelWaren* target, CAutoHandelWaren* source, int32_t good,
                                              int32_t index) {
  if (!target || !source) return;
  DraftGoodsList from, to;
  source->GetGoods(from);
  target->GetGoods(to);
  // The goods is looked up by goods id in the source's list; if the source does not hold it,
  // nothing moves.
  auto it = std::find_if(from.begin(), from.end(), [good](const CAutoTradeDraftGood* g) { return g->good == good; });
  if (it != from.end()) {
    CAutoTradeDraftGood* record = *it;
    // A goods off for the whole route is not traded automatically anywhere: refused silently.
    if (target == m_windows[kAutomatic] && source == m_windows[kExcluded] && record->excluded) return;
    // The ordered flag follows the goods only when it moves (a full window or an index past the
    // end moves nothing).
    if (to.size() < size_t(CAutoHandelWaren::kGoods) && index >= 0 && size_t(index) <= to.size()) {
      // Example: dropping goods 5 at index 0 of an ordered window holding two records puts it in
      // front of them and sets its ordered flag to 1.
      Take(from, record);
      to.insert(to.begin() + index, record);
      if (target == m_windows[kOrdered]) record->ordered = 1;
      if (source == m_windows[kOrdered]) record->ordered = 0;
      // The source gets its list back before the target gets its own.
      source->SetGoods(from);
      target->SetGoods(to);
      StoreLists();
      if (source == m_windows[kOrdered] || target == m_windows[kOrdered]) ManualListChanged.emit();
    }
  }
  // Emitted also when nothing moved because of the size or index check; only the refusal of an
  // excluded goods returns without it.
  GoodsChanged.emit(0);
}

void CAutoHandelWarenAuswahl::MoveAllToAutomatic() {
  DraftGoodsList automatic, excluded, kept;
  m_windows[kAutomatic]->GetGoods(automatic);
  m_windows[kExcluded]->GetGoods(excluded);
  // Goods switched off for the whole route stay in the excluded window; all the others join the
  // automatic goods.
  for (CAutoTradeDraftGood* good : excluded) (good->excluded ? kept : automatic).push_back(good);
  Give(m_windows[kAutomatic], automatic);
  Give(m_windows[kExcluded], kept);
  StoreLists();
  GoodsChanged.emit(0);
}

void CAutoHandelWarenAuswahl::MoveAllToExcluded() {
  DraftGoodsList automatic, excluded;
  m_windows[kAutomatic]->GetGoods(automatic);
  m_windows[kExcluded]->GetGoods(excluded);
  // No such check is needed in this direction; every automatic goods is appended and the automatic
  // window is emptied.
  excluded.insert(excluded.end(), automatic.begin(), automatic.end());
  Give(m_windows[kAutomatic], {});
  Give(m_windows[kExcluded], excluded);
  StoreLists();
  GoodsChanged.emit(0);
}

void CAutoHandelWarenAuswahl::MoveOrderedToExcluded() {
  DraftGoodsList ordered, excluded;
  m_windows[kOrdered]->GetGoods(ordered);
  m_windows[kExcluded]->GetGoods(excluded);
  for (CAutoTradeDraftGood* good : ordered) {
    // The ordered flag is cleared as a goods leaves the ordered window, as in OnDropRequested.
    good->ordered = 0;
    excluded.push_back(good);
  }
  Give(m_windows[kOrdered], {});
  Give(m_windows[kExcluded], excluded);
  StoreLists();
  ManualListChanged.emit();
  GoodsChanged.emit(0);
}

void CAutoHandelWarenAuswahl::MoveExcludedToOrdered() {
  DraftGoodsList ordered, excluded;
  m_windows[kOrdered]->GetGoods(ordered);
  m_windows[kExcluded]->GetGoods(excluded);
  for (CAutoTradeDraftGood* good : excluded) {
    // The goods join the ordered window behind its own goods, in the excluded window's order.
    good->ordered = 1;
    ordered.push_back(good);
  }
  Give(m_windows[kOrdered], ordered);
  Give(m_windows[kExcluded], {});
  StoreLists();
  ManualListChanged.emit();
  GoodsChanged.emit(0);
}

void CAutoHandelWarenAuswahl::OnOrderedReordered() {
  // Only the ordered list changes on a reorder, so the other two are not rewritten.
  if (m_station) m_windows[kOrdered]->GetGoods(m_station->orderedList);
  ManualListChanged.emit();
  GoodsChanged.emit(0);
}

void CAutoHandelWarenAuswahl::OnHammer(bool on) {
  if (on) {
    if (m_house) m_house->SetChecked(false);
    StationModeChanged.emit(CAutoTradeDraftStation::kModeRepair);
  } else {
    // Unchecking either button returns the station to normal mode; the station itself is changed
    // only by whoever receives StationModeChanged.
    StationModeChanged.emit(CAutoTradeDraftStation::kModeNormal);
  }
}

void CAutoHandelWarenAuswahl::OnHouse(bool on) {
  if (on) {
    if (m_hammer) m_hammer->SetChecked(false);
    StationModeChanged.emit(CAutoTradeDraftStation::kModeSkip);
  } else {
    StationModeChanged.emit(CAutoTradeDraftStation::kModeNormal);
  }
}

bool CAutoHandelWarenAuswahl::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // Every drop is offered to all three windows, and each one decides in HandleDrop whether it
  // applies.
  if (!event || event->Type() != NPlexa::EVENT_DROP) return false;
  for (CAutoHandelWaren* window : m_windows)
    if (window) window->HandleDrop(event);
  // Every HandleDrop call runs before any EndDrag, so each window still has its drag state while
  // the drop is handled.
  for (CAutoHandelWaren* window : m_windows)
    if (window) window->EndDrag();
  // Returns false, so the drop goes on to its target as well.
  return false;
}

void CAutoHandelWarenAuswahl::Close() {
  if (m_bFiltering) {
    // The filter is removed before the windows are deleted, so no drop reaches a deleted window.
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_bFiltering = false;
  }
  for (CAutoHandelWaren*& window : m_windows) {
    if (!window) continue;
    if (window->GetScreen()) window->Close();
    delete window;
    window = nullptr;
  }
  m_station = nullptr;
  // Pointers into the closed screen are cleared, so later calls find null instead of stale
  // controls.
  m_buttonBar = m_background = m_barTop = m_barBottom = m_frame = m_frameBg = nullptr;
  m_manual = m_hammer = m_house = nullptr;
  m_up1 = m_down1 = m_up2 = m_down2 = nullptr;
  CBaseControl::Close();
}

void CAutoHandelWarenAuswahl::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  // Each cached control pointer is compared with the object that went away.
  for (CDrawable** part : {&m_buttonBar, &m_background, &m_barTop, &m_barBottom, &m_frame, &m_frameBg})
    Forget(*part, object);
  Forget(m_manual, object);
  Forget(m_hammer, object);
  Forget(m_house, object);
  Forget(m_up1, object);
  Forget(m_down1, object);
  Forget(m_up2, object);
  Forget(m_down2, object);
}
