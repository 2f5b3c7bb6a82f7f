/*
 * Runs the shipyard screen, where the player buys, sells or repairs ships and renames or repairs
 * convoys in the current town. Each mode shows one sub-page, a list of entries filled from the
 * town and the player, a selected index m_selected, a picture of the entry's ship type, two arrows
 * and one action button. Update refills the mode's lists, keeps or corrects the selection and
 * writes the sub-page texts; it does nothing while the order text page is up (m_textInfo). A
 * change of selection fades the picture out and stores m_pendingType, and OnPictureFaded, called
 * by the picture's fade signal, loads that type and fades back in. OnAction carries out the deal
 * and may raise the order text page, which the next arrow press hides again.
 */
#include "Frontend2D/Screens/Shipyard/Werft.h"

#include <algorithm>

#include "Base/SfxPlayer.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/WerftSchiff.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/Event.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
// SetMode indexes this by the mode value itself, one caption per mode from buy to repair.
constexpr const char* kActionKeys[] = {"IDCV_WFT_KAUFEN", "IDCV_WFT_VERKAUFEN", "IDCV_WFT_UMBENENNEN", "IDCV_WFT_REPARIEREN"};
// The arrows' icons of the interface icon table and where they sit.
constexpr int32_t kPreviousIcon = 30, kNextIcon = 29;
// The action button's colour values for its enabled and disabled look, set together with Enable.
constexpr uint32_t kUsable = 0xFFFFFFFFu, kUnusable = 0x64FFFFFFu;
// Every sailor costs this much a day.
constexpr int32_t kSailorWage = 5;

// Localized text for a string key.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

template <class T>
T* Named(const char* format, int index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}

void SetText(NPlexa::CTextBox* box, const std::u16string& text) {
  // Both helpers do nothing for a null control, so callers need no checks once ObjectGone has
  // cleared a pointer.
  if (box) box->SetText(text);
}

void ShowIf(NPlexa::CDrawable* d, bool show) {
  if (d) d->Show(show);
}

// A ship's condition in whole percent of its maximum hull (both 16.16, so the product needs
// 64 bits).
int32_t ConditionPercent(const CSchiff& ship) {
  // A ship with no maximum hull shows 0 instead of dividing by zero; a hull of 450 out of 600
  // gives 75.
  return ship.GetMaxHull() > 0 ? int32_t(int64_t{ship.GetHull()} * 100 / ship.GetMaxHull()) : 0;
}

int32_t DailyCosts(const CKonvoi& convoy) {
  const CCaptain* captain = convoy.GetCaptainHandle().Get();
  // The captain's wages (0 without a captain), plus the GSpT sum, plus 5 per sailor: wages of 40,
  // a sum of 100 and 20 sailors give 240.
  return (captain ? captain->GetWages() : 0) + convoy.GetGSpTSum() + kSailorWage * convoy.GetCrew();
}

// Any negative index, and any index past the end, is out of range.
bool InRange(int32_t index, size_t size) { return index >= 0 && size_t(index) < size; }
}  // namespace

// Sets every pointer and marker to its empty state before Setup.
CWerft::CWerft() { ResetControls(); }

CWerft::~CWerft() = default;

// --- set-up and lifecycle ----------------------------------------------------------------------

void CWerft::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  NPlexa::CDrawable* place = FindControl("WFT_Posider", "CDrawable");
  // The files' order must match the sub-page indices, since page i is loaded from file i.
  const char* const files[] = {kBuySellFile, kRenameFile, kRepairFile, kTextFile};
  for (size_t i = 0; i < m_subPages.size(); ++i) {
    const char* file = files[i];
    NPlexa::CDrawable* page = NPlexa::g_pDrawableFab->CreateType(GetScreen(), file);
    // A missing screen file throws; a file of another class is destroyed before the throw, so it
    // does not stay in the screen.
    if (!page) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", file));
    if (std::string_view(page->ClassName()) != "CScreen") {
      page->Destroy();
      throw CException(0, NKestrand::FormatString("Invalid type! 'CScreen' expected! Could not load screen '%s'", file));
    }
    m_subPages[i] = page;
    page->Create();
  }
  // All sub-pages start hidden at the position of the "WFT_Posider" control; ShowModePage reveals
  // one of them.
  for (NPlexa::CDrawable* page : m_subPages) {
    page->Show(false);
    page->SetPos(place->Pos());
  }
  m_heartShield = FindControl<NPlexa::CStatic>("WKI_HerzSchild", "CStatic");
  m_heart = FindControl<NPlexa::CStatic>("WKI_Herz", "CStatic");
  m_draught[0] = FindControl<NPlexa::CStatic>("WKI_Tiefgang_00", "CStatic");
  m_draught[1] = FindControl<NPlexa::CStatic>("WKI_Tiefgang_01", "CStatic");
  m_draught[0]->Show(true);
  // Only the first draught picture shows until a ship's data picks one.
  m_draught[1]->Show(false);

  m_picture = FindControl<CWerftSchiff>("WFT_SchiffTyp", "CWerftSchiff");
  // The fade-finished signal drives each change of picture through OnPictureFaded.
  m_picture->SignalFadeFinished().connect([this](bool fadedIn) { OnPictureFaded(fadedIn); });

  m_previous = FindControl<CIconButton>("WFT_Dec", "CIconButton");
  m_next = FindControl<CIconButton>("WFT_Inc", "CIconButton");
  m_previous->ConnectClicked([this] { OnPrevious(); });
  m_next->ConnectClicked([this] { OnNext(); });
  const NPlexa::CPoint previousAt{4, 6}, nextAt{5, 6};
  m_previous->SetIcon(0, kPreviousIcon, &previousAt, true, true);
  m_next->SetIcon(0, kNextIcon, &nextAt, true, true);

  for (int i = 0; i < 4; ++i) m_masts[size_t(i)] = Named<NPlexa::CStatic>("WKI_Mast_%02d", i, "CStatic");
  // Only the fourth mast picture shows until a ship's data picks one.
  for (int i = 0; i < 4; ++i) m_masts[size_t(i)]->Show(i == 3);
  for (int i = 0; i < 10; ++i) m_buyTexts[size_t(i)] = Named<NPlexa::CTextBox>("WKI_Txt_%02d", i, "CTextBox");
  for (int i = 0; i < 6; ++i) m_renameTexts[size_t(i)] = Named<NPlexa::CTextBox>("WKR_Txt_%02d", i, "CTextBox");
  for (int i = 0; i < 8; ++i) m_repairTexts[size_t(i)] = Named<NPlexa::CTextBox>("WRP_Txt_%02d", i, "CTextBox");

  m_action = FindControl<NPlexa::CButton>("WFT_ActionBtn", "CButton");
  m_action->ConnectClicked([this] { OnAction(); });
  m_name = FindControl<NPlexa::CTextBox>("WFT_SchiffName", "CTextBox");
  m_nameBg = FindControl<NPlexa::CStatic>("WFT_NameBg", "CStatic");

  m_renameEdit = FindControl<NPlexa::CEditBox>("WKR_RenameEdit", "CEditBox");
  // The name is limited by its width in pixels, kNameWidth, not by a count of characters.
  m_renameEdit->MaxLengthPx(kNameWidth);
  m_renameEdit->SignalEnter().connect([this] { OnRenameConfirm(); });
  m_renameEdit->SignalChanged().connect([this] { OnRenameChanged(); });
  m_renameEdit->KillFocusOnEscape();

  m_messageBg = FindControl<NPlexa::CStatic>("WFT_Msg_Bg", "CStatic");
  m_message = FindControl<NPlexa::CTextBoxEx>("WFT_Msg", "CTextBoxEx");
  // Hides the message; with no mode set yet, no sub-page shows either.
  ShowMessage(false, u"");
  m_renameEdit->InstallEventFilter(this);
  // The flag records the filter, so Close removes it only while it is installed.
  m_filterInstalled = true;
}

void CWerft::Close() {
  // Releases the input lock in case the edit box still had focus when the screen closed.
  if (CGameScreen* screen = GetGameScreen()) screen->PopInputLock(kInputLock);
  // ObjectGone clears the flag when the edit box is destroyed, so no filter is removed from a
  // destroyed control.
  if (m_renameEdit && m_filterInstalled) m_renameEdit->RemoveEventFilter(this);
  m_filterInstalled = false;
  ResetControls();
  CBaseControl::Close();
}

void CWerft::ResetControls() {
  m_mode = kNoMode;
  m_repairTarget = kNoTarget;
  // kFresh rather than kNone, so the first buy list after opening selects its last entry.
  m_selected = kFresh;
  m_pendingType = kNoPicture;
  m_subPages.fill(nullptr);
  m_picture = nullptr;
  m_previous = m_next = nullptr;
  m_draught.fill(nullptr);
  m_masts.fill(nullptr);
  m_action = nullptr;
  m_name = nullptr;
  m_nameBg = nullptr;
  m_renameEdit = nullptr;
  m_heart = m_heartShield = nullptr;
  m_buyTexts.fill(nullptr);
  m_renameTexts.fill(nullptr);
  m_repairTexts.fill(nullptr);
  m_messageBg = nullptr;
  m_message = nullptr;
  m_textInfo = false;
  // Hotkeys are turned on again in case the screen closed while the edit box had focus and held
  // them off.
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
  CBaseControl::ResetControls();
}

void CWerft::ObjectGone(NPlexa::CObject* object) {
  for (auto& page : m_subPages) Forget(page, object);
  Forget(m_picture, object);
  Forget(m_previous, object);
  Forget(m_next, object);
  for (auto& d : m_draught) Forget(d, object);
  for (auto& m : m_masts) Forget(m, object);
  Forget(m_action, object);
  Forget(m_name, object);
  Forget(m_nameBg, object);
  // Compared while m_renameEdit still holds the pointer, before Forget runs on it.
  if (m_renameEdit && static_cast<NPlexa::CObject*>(m_renameEdit) == object) m_filterInstalled = false;
  Forget(m_renameEdit, object);
  Forget(m_heart, object);
  Forget(m_heartShield, object);
  for (auto& t : m_buyTexts) Forget(t, object);
  for (auto& t : m_renameTexts) Forget(t, object);
  for (auto& t : m_repairTexts) Forget(t, object);
  Forget(m_messageBg, object);
  Forget(m_message, object);
  CBaseControl::ObjectGone(object);
}

bool CWerft::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Only the rename edit box's events count, and only while this screen is shown.
  if (!event || !m_renameEdit || target != m_renameEdit || !IsShown()) return false;
  // Typing a name must not reach the game's keys.
  const int type = event->Type();
  if (type == NPlexa::EVENT_FOCUS_GAINED || type == NPlexa::EVENT_FOCUS_LOST) {
    const bool gained = type == NPlexa::EVENT_FOCUS_GAINED;
    if (CGameScreen* screen = GetGameScreen()) {
      // The lock is pushed when the box gains focus and popped when it loses it; Close pops it as
      // well.
      if (gained)
        screen->PushInputLock(kInputLock);
      else
        screen->PopInputLock(kInputLock);
    }
    // Hotkeys are off exactly while the box has focus.
    if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(!gained);
  }
  // Returns false for every event; the filter only watches.
  return false;
}

// --- modes, pages and the message --------------------------------------------------------------

void CWerft::ShowModePage() {
  // Buy and sell share one sub-page; the text page is left as it is.
  ShowIf(m_subPages[kBuySellPage], m_mode == kBuy || m_mode == kSell);
  ShowIf(m_subPages[kRenamePage], m_mode == kRename);
  ShowIf(m_subPages[kRepairPage], m_mode == kRepair);
}

void CWerft::ShowMessage(bool show, const std::u16string& text) {
  ShowIf(m_messageBg, show);
  ShowIf(m_message, show);
  if (show && m_message) m_message->SetText(text);
  // While the message shows, it replaces the mode's sub-page as well as the action button, the
  // arrows and the name; the text page is always hidden here.
  ShowIf(m_subPages[kBuySellPage], !show && (m_mode == kBuy || m_mode == kSell));
  ShowIf(m_subPages[kRenamePage], !show && m_mode == kRename);
  ShowIf(m_subPages[kRepairPage], !show && m_mode == kRepair);
  ShowIf(m_subPages[kTextPage], false);
  for (NPlexa::CDrawable* d : std::initializer_list<NPlexa::CDrawable*>{m_action, m_previous, m_next, m_name, m_nameBg})
    ShowIf(d, !show);
}

void CWerft::EnableAction(bool enabled) {
  if (!m_action) return;
  m_action->Enable(enabled);
  // The colour shows the state alongside Enable.
  m_action->SetColorValue(enabled ? kUsable : kUnusable);
}

void CWerft::SetName(const std::u16string& text) { SetText(m_name, text); }

void CWerft::SetMode(int32_t mode) {
  // The same mode, no mode and anything outside buy..repair are ignored, which keeps
  // kActionKeys[mode] below within range.
  if (mode == m_mode || mode == kNoMode || mode < kBuy || mode > kRepair) return;
  // The text page is closed under the old mode before the lists are cleared.
  HideTextInfo();
  m_ships.clear();
  m_convoys.clear();
  m_mode = mode;
  ShowModePage();
  if (m_action) m_action->SetCaption(Text(kActionKeys[mode]));
  EnableAction(true);
  SetName(u"");
  // Only a picture that showed an entry fades out, and its type is cleared at once.
  if (m_selected >= 0 && m_picture) {
    m_picture->FadeOut();
    m_picture->SetShipType(kNoPicture);
  }
  // kFresh lets Update pick the mode's starting entry.
  m_selected = kFresh;
  // In repair mode, nothing is selected or shown until SetRepairTarget chooses convoys or ships,
  // since Update skips both branches and ShowRepairInfo returns on kNoTarget.
  m_repairTarget = kNoTarget;
  Update();
}

// The flag is cleared before Update, which returns while the text page is up.
void CWerft::HideTextInfo() {
  if (!m_textInfo) return;
  m_textInfo = false;
  Update();
  ShowIf(m_subPages[kTextPage], false);
  ShowModePage();
}

void CWerft::ShowTextInfo() {
  for (int page : {kBuySellPage, kRenamePage, kRepairPage}) ShowIf(m_subPages[size_t(page)], false);
  ShowIf(m_subPages[kTextPage], true);
  // The action stays off while the text page shows; once the page is hidden, the next Update turns
  // it on again as the data allow.
  EnableAction(false);
  m_textInfo = true;
}

void CWerft::SetRepairTarget(int32_t target) {
  // Acts only in repair mode, only for a different target, and only for convoys or ships.
  if (m_mode != kRepair || target == m_repairTarget || (target != kConvoys && target != kShips)) return;
  // Turning to the ships, or choosing a target for the first time, starts at the first entry.
  if (target == kShips || m_repairTarget == kNoTarget) {
    m_repairTarget = target;
    m_selected = 0;
  } else {
    // Back to the convoys: the last one.
    m_repairTarget = kConvoys;
    // Going back from the ships to the convoys lands on the last convoy, the one just before the
    // first ship in StepThrough's ring. With no convoys the selection is kNone, and Update then
    // falls back to the ships.
    m_selected = m_convoys.empty() ? kNone : int32_t(m_convoys.size()) - 1;
  }
  Update();
}

void CWerft::SetRepairTarget(int32_t kind, uint32_t handle) {
  // The kind is switched first. The handle then selects its entry if its object still exists and
  // it is in the list; otherwise the default from the switch stays.
  SetRepairTarget(kind);
  if (kind == kShips && CSchiffHandle(handle).Get()) SelectShipByHandle(CSchiffHandle(handle));
  if (kind == kConvoys && CConvoyHandle(handle).Get()) SelectConvoyByHandle(CConvoyHandle(handle));
}

// --- the lists ---------------------------------------------------------------------------------

void CWerft::FillShipList() {
  m_ships.clear();
  const CStadt* town = m_town.Get();
  if (!town) return;
  const CHaendlerHandle player = GetPlayerHandle();
  if (m_mode == kBuy) {
    // One ship of each type, the first in full repair the town offers.
    for (CSchiffHandle handle : town->GetForSale()) {
      const CSchiff* ship = handle.Get();
      // Damaged ships on sale are not offered.
      if (!ship || ship->GetHull() < ship->GetMaxHull()) continue;
      // A type that is already listed is skipped, so the list holds one entry per type: the first
      // full ship of that type in the town's order.
      const bool typeListed = std::any_of(m_ships.begin(), m_ships.end(), [ship](CSchiffHandle listed) {
        const CSchiff* other = listed.Get();
        return other && other->GetType() == ship->GetType();
      });
      if (!typeListed) m_ships.push_back(handle);
    }
  } else if (m_mode == kSell || m_mode == kRepair) {
    for (CSchiffHandle handle : town->GetShips()) {
      const CSchiff* ship = handle.Get();
      if (!ship || ship->GetOwner() != player) continue;
      // Selling lists every own ship in town except those in SHIPSTATE_TOWNREP; repair lists the
      // own ships whose repair quote has a nonzero tick count.
      if (m_mode == kSell ? ship->GetState() != SHIPSTATE_TOWNREP : town->QuoteShipRepair(handle).ticks != 0)
        m_ships.push_back(handle);
    }
  }
  // Ascending by type, so the largest type ends up last; a pair involving a vanished ship compares
  // equal and keeps its order.
  std::stable_sort(m_ships.begin(), m_ships.end(), [](CSchiffHandle a, CSchiffHandle b) {
    const CSchiff* sa = a.Get();
    const CSchiff* sb = b.Get();
    return sa && sb && sa->GetType() < sb->GetType();
  });
}

void CWerft::FillConvoyList() {
  m_convoys.clear();
  const CStadt* town = m_town.Get();
  const CHaendler* player = GetPlayerHandle().Get();
  // Any convoy of the player outside this town empties the list.
  if (!town || !player || player->HasConvoyOutsideTown(m_town)) return;
  for (CConvoyHandle handle : player->GetConvoys()) {
    const CKonvoi* convoy = handle.Get();
    // Only convoys lying in this town that do not run an active automatic trade route are listed.
    if (!convoy || !convoy->GetTown() || convoy->GetTownHandle() != m_town || convoy->HasActiveAutoTradeRoute()) continue;
    // Repair also needs a quote of at least one day and a convoy that is not already in
    // SHIPSTATE_TOWNREP.
    if (m_mode == kRepair && (town->QuoteConvoyRepair(handle).days < 1 || convoy->GetState() == SHIPSTATE_TOWNREP))
      continue;
    m_convoys.push_back(handle);
  }
  // Sorted by display name through pairs, then written back in place; convoys with equal names
  // keep the player's order.
  std::vector<std::pair<std::u16string, CConvoyHandle>> named;
  for (CConvoyHandle handle : m_convoys) named.emplace_back(ConvoyName(handle), handle);
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < named.size(); ++i) m_convoys[i] = named[i].second;
}

// Null whenever m_selected is out of range or the ship is gone.
CSchiff* CWerft::SelectedShip() const { return InRange(m_selected, m_ships.size()) ? m_ships[size_t(m_selected)].Get() : nullptr; }

CKonvoi* CWerft::SelectedConvoy() const {
  return InRange(m_selected, m_convoys.size()) ? m_convoys[size_t(m_selected)].Get() : nullptr;
}

void CWerft::SelectShip(int32_t index) {
  // Selecting the current index again does nothing; an index out of range clears the selection.
  if (index == m_selected) return;
  const CSchiff* ship = InRange(index, m_ships.size()) ? m_ships[size_t(index)].Get() : nullptr;
  if (ship)
    SelectEntry(index, ship->GetType(), ShipTypeName(ship->GetType()));
  else
    SelectEntry(kNone, kNoPicture, {});
}

void CWerft::SelectConvoy(int32_t index) {
  if (index == m_selected) return;
  const CKonvoi* convoy = InRange(index, m_convoys.size()) ? m_convoys[size_t(index)].Get() : nullptr;
  if (convoy)
    SelectEntry(index, convoy->GetLargestType(), ConvoyName(convoy->GetHandle()));
  else
    SelectEntry(kNone, kNoPicture, {});
}

// The picture fades to the new entry's type (at once when nothing was shown); with no entry
// the picture fades out and the action is off.
void CWerft::SelectEntry(int32_t index, uint8_t type, const std::u16string& name) {
  if (index != kNone) {
    m_pendingType = type;
    // A negative m_selected counts as nothing shown, so the new type loads at once instead of
    // waiting for a fade-out.
    const bool nothingBefore = m_selected < 0;
    // Set before OnPictureFaded, which loads the picture only for an index in range.
    m_selected = index;
    if (!m_textInfo) {
      // With nothing to fade, the pending type loads at once; otherwise it loads when the fade
      // signal reports the finished fade-out.
      if (nothingBefore)
        OnPictureFaded(false);
      else if (m_picture)
        m_picture->FadeOut();
    }
    SetName(name);
  } else {
    if (m_selected >= 0 && !m_textInfo && m_picture) m_picture->FadeOut();
    EnableAction(false);
    m_selected = kNone;
    // With no entry, the name shows the nil text.
    SetName(Text("IDCV_NIL_VALUE"));
  }
  // Update keeps this index, since it is now in range, and fills the texts for it.
  Update();
}

void CWerft::SelectShipByHandle(CSchiffHandle ship) {
  // Ships can be selected by handle in buy and sell mode, and in repair mode only while the ships
  // are the target.
  if (m_mode != kBuy && m_mode != kSell && !(m_mode == kRepair && m_repairTarget == kShips)) return;
  const auto found = std::find(m_ships.begin(), m_ships.end(), ship);
  // A handle that is not in the list leaves the selection as it is.
  if (found != m_ships.end()) SelectShip(int32_t(found - m_ships.begin()));
}

void CWerft::SelectConvoyByHandle(CConvoyHandle convoy) {
  if (!ShowsConvoys()) return;
  const auto found = std::find(m_convoys.begin(), m_convoys.end(), convoy);
  if (found != m_convoys.end()) SelectConvoy(int32_t(found - m_convoys.begin()));
}

void CWerft::RefreshShipSelection() {
  // An empty list clears the selection; when the selection is already kNone, SelectShip returns at
  // once, which ends the chain of Select and Update calls.
  if (m_ships.empty()) {
    SelectShip(kNone);
    return;
  }
  // A valid index is kept; the name and picture follow the ship now at that index, which can
  // differ after a sale or a purchase.
  if (InRange(m_selected, m_ships.size())) {
    const CSchiff* ship = m_ships[size_t(m_selected)].Get();
    if (!ship || m_textInfo) return;
    SetName(ShipTypeName(ship->GetType()));
    if (m_picture && m_picture->GetShipType() != ship->GetType()) {
      m_picture->FadeOut();
      m_pendingType = ship->GetType();
    }
    return;
  }
  // A fresh buy list opens on its largest ship.
  SelectShip(m_mode == kBuy && m_selected == kFresh ? int32_t(m_ships.size()) - 1 : 0);
}

void CWerft::RefreshConvoySelection() {
  if (m_convoys.empty()) {
    SelectConvoy(kNone);
    return;
  }
  if (InRange(m_selected, m_convoys.size())) {
    const CKonvoi* convoy = m_convoys[size_t(m_selected)].Get();
    if (!convoy || m_textInfo) return;
    SetName(ConvoyName(convoy->GetHandle()));
    if (m_picture && m_picture->GetShipType() != convoy->GetLargestType()) {
      m_picture->FadeOut();
      m_pendingType = convoy->GetLargestType();
    }
    return;
  }
  // Repair starts on the last convoy, matching SetRepairTarget's return to the convoys; rename
  // starts on the first.
  SelectConvoy(m_mode == kRepair ? int32_t(m_convoys.size()) - 1 : 0);
}

// --- the refresh -------------------------------------------------------------------------------

void CWerft::Update() {
  // Nothing is refreshed while the screen is hidden or the text page shows.
  if (!GetScreen() || !GetScreen()->IsShown() || m_textInfo) return;
  switch (m_mode) {
    case kBuy:
    case kSell:
      FillShipList();
      RefreshShipSelection();
      ShowBuySellInfo();
      break;
    case kRename:
      FillConvoyList();
      RefreshConvoySelection();
      ShowRenameInfo();
      break;
    case kRepair:
      // Both lists are filled in repair mode, since the arrows step through them as one ring.
      FillConvoyList();
      FillShipList();
      // An empty convoy list falls over to the ships, and the other way round. With both lists
      // empty, the target ends on the other list, nothing is selected, and ShowRepairInfo shows
      // the no-repair message.
      if (m_repairTarget == kConvoys) {
        RefreshConvoySelection();
        if (m_selected == kNone) {
          m_repairTarget = kShips;
          RefreshShipSelection();
        }
      } else if (m_repairTarget == kShips) {
        RefreshShipSelection();
        if (m_selected == kNone) {
          m_repairTarget = kConvoys;
          RefreshConvoySelection();
        }
      }
      if (!m_textInfo) ShowRepairInfo();
      break;
    default: break;
  }
  UpdateArrows();
}

void CWerft::UpdateArrows() {
  // Repair counts both lists together; the arrows are enabled only with at least two entries.
  const size_t entries =
      m_mode == kRepair ? m_ships.size() + m_convoys.size() : m_mode == kRename ? m_convoys.size() : m_ships.size();
  for (CIconButton* arrow : {m_previous, m_next})
    if (arrow) arrow->Enable(entries >= 2);
}

void CWerft::ShowBuySellInfo() {
  const CSchiff* ship = SelectedShip();
  if (!ship) {
    // With nothing selected, the message replaces the sub-page.
    ShowMessage(true, Text(m_mode == kBuy ? "IDCV_WFT_MSG_NO_BUY" : "IDCV_WFT_MSG_NO_SELL"));
    return;
  }
  ShowMessage(false, u"");
  const CStadt* town = m_town.Get();
  const CHaendler* player = GetPlayerHandle().Get();
  if (!town || !player) return;
  const SShipTypeTable& types = ShipTypes();
  // The type is capped at CARDKLASSEN - 1, so every table lookup below stays in range.
  const uint8_t type = std::min<uint8_t>(ship->GetType(), CARDKLASSEN - 1);
  const bool buying = m_mode == kBuy;
  const CSchiffHandle handle = m_ships[size_t(m_selected)];
  // Buying shows the town's asking price; selling shows SalePrice.
  const int32_t price = buying ? town->GetShipPrice(handle, player->GetHandle()) : SalePrice(*town, *ship, *player);
  SetText(m_buyTexts[0], FromToText(types.vmin[type], types.vmax[type]));
  SetText(m_buyTexts[1], FormatNumber(types.guns[type], true));
  SetText(m_buyTexts[2], FormatNumber(types.crew[type], true));
  SetText(m_buyTexts[3], FormatNumber(2 * types.fass[type], true));
  SetText(m_buyTexts[4], FormatNumber(types.gspt[type], true));
  // When buying, this text shows the type's heal value times 2 / 10 (450 gives 90); when selling,
  // it shows the ship's condition.
  SetText(m_buyTexts[5], buying ? FormatNumber(types.heal[type] * 2 / 10, true) : FormatPercent(ConditionPercent(*ship)));
  SetText(m_buyTexts[6], FormatPercent(types.agil[type]));
  SetText(m_buyTexts[9], GroupDigits(price));
  ShowIf(m_heart, !buying);
  ShowIf(m_heartShield, buying);
  // A draught value of 0 shows the first picture; any other value shows the second.
  ShowIf(m_draught[0], types.tief[type] == 0);
  ShowIf(m_draught[1], types.tief[type] != 0);
  const uint8_t masts = kMasts[type];
  // A mast count of 0 or 1 shows the first picture, and any count n above that shows picture n-1:
  // three masts show "WKI_Mast_02".
  for (int i = 0; i < 4; ++i) ShowIf(m_masts[size_t(i)], i == (masts == 0 ? 0 : masts - 1));
  // In his own town the player is served whatever his money, standing or troubles.
  const bool ownTown = town->HasState(NTownState::kFounded);
  // Outside a founded town, buying needs money strictly above the price, so 5000 against 5000
  // leaves the button off. Both deals also need no convoy outside the town and a reputation level
  // of 1 or more with the town's nation.
  EnableAction(ownTown || ((!buying || player->GetMoney() > price) && !player->HasConvoyOutsideTown(m_town) &&
                           player->GetRepLevel(town->GetNation()) >= 1));
}

int32_t CWerft::SalePrice(const CStadt& town, const CSchiff& ship, const CHaendler& player) {
  // The yard pays for the hull; the guns and cutlasses aboard the market buys with it.
  const int32_t hull = town.GetShipValue(ship.GetHandle(), player.GetHandle());
  // A negative hull value is passed on as it is, without the arms; a hull value of 8000 with arms
  // worth 1200 gives 9200.
  return hull < 0 ? hull : hull + ship.GetArmsSaleValue();
}

void CWerft::ShowRenameInfo() {
  const CKonvoi* convoy = SelectedConvoy();
  if (!convoy) {
    ShowMessage(true, Text("IDCV_WFT_MSG_NO_RENAME"));
    EnableAction(false);
    // Without a convoy, the edit box is disabled as well.
    if (m_renameEdit) m_renameEdit->Enable(false);
    return;
  }
  ShowMessage(false, u"");
  SetText(m_renameTexts[0], FormatNumber(convoy->GetShipCount(), true));
  SetText(m_renameTexts[1], FormatNumber(convoy->GetArmsAmount(NGoods::KANONEN), true));
  SetText(m_renameTexts[2], FormatNumber(convoy->GetCrew(), true));
  SetText(m_renameTexts[3], FormatNumber(convoy->GetCargoCapacity(), true));
  SetText(m_renameTexts[4], FormatNumber(DailyCosts(*convoy), true));
  SetText(m_renameTexts[5], FormatPercent(convoy->GetCondition()));
  // A typed name keeps the state its duplicate test gave the button.
  if (m_renameEdit && m_renameEdit->Text().empty()) EnableAction(true);
  if (m_renameEdit) m_renameEdit->Enable(true);
}

void CWerft::ShowRepairInfo() {
  // With no repair target chosen, the sub-page keeps whatever texts it last had.
  if (m_repairTarget == kNoTarget) return;
  const CStadt* town = m_town.Get();
  const CHaendler* player = GetPlayerHandle().Get();
  const CKonvoi* convoy = m_repairTarget == kConvoys ? SelectedConvoy() : nullptr;
  const CSchiff* ship = m_repairTarget == kShips ? SelectedShip() : nullptr;
  if (!convoy && !ship) {
    ShowMessage(true, Text("IDCV_WFT_MSG_NO_REPAIR"));
    EnableAction(false);
    return;
  }
  ShowMessage(false, u"");
  if (!town || !player) return;
  // The quote comes from the town for either kind; its days and price fill the last two texts.
  SRepairQuote quote;
  if (convoy) {
    quote = town->QuoteConvoyRepair(convoy->GetHandle());
    SetText(m_repairTexts[0], FormatNumber(convoy->GetShipCount(), true));
    SetText(m_repairTexts[1], FormatNumber(convoy->GetArmsAmount(NGoods::KANONEN), true));
    SetText(m_repairTexts[2], FormatNumber(convoy->GetCrew(), true));
    SetText(m_repairTexts[3], FormatNumber(convoy->GetCargoCapacity(), true));
    SetText(m_repairTexts[4], FormatNumber(DailyCosts(*convoy), true));
    SetText(m_repairTexts[5], FormatPercent(convoy->GetCondition()));
  } else {
    quote = town->QuoteShipRepair(ship->GetHandle());
    // A single ship has no ship count, so that text shows the nil value.
    SetText(m_repairTexts[0], Text("IDCV_NIL_VALUE"));
    SetText(m_repairTexts[1], FormatNumber(ship->GetGuns(), true));
    SetText(m_repairTexts[2], FormatNumber(ship->GetCrew(), true));
    SetText(m_repairTexts[3], FormatNumber(2 * ship->GetFass(), true));
    SetText(m_repairTexts[4], FormatNumber(ship->GetGSpT(), true));
    SetText(m_repairTexts[5], FormatPercent(ConditionPercent(*ship)));
  }
  SetText(m_repairTexts[6], FormatNumber(int32_t(quote.days), true));
  SetText(m_repairTexts[7], GroupDigits(quote.price));
  // Outside a founded town, the quote must be non-negative and no more than the player's money;
  // here money equal to the price is enough, unlike buying.
  EnableAction(town->HasState(NTownState::kFounded) || (quote.price >= 0 && quote.price <= player->GetMoney()));
}

// --- the picture and the arrows ----------------------------------------------------------------

void CWerft::OnPictureFaded(bool fadedIn) {
  // Only the end of a fade-out with a pending type loads a picture; ends of fade-ins, and any fade
  // while the text page shows, are ignored.
  if (fadedIn || m_textInfo || m_pendingType == kNoPicture || !m_picture) return;
  // The selection must be valid in the list on show, or the pending type keeps waiting.
  if (!InRange(m_selected, ShowsConvoys() ? m_convoys.size() : m_ships.size())) return;
  m_picture->SetShipType(m_pendingType);
  m_picture->FadeIn();
  // A ship bought from a town shows the town's flag; the player's own ships and town his own.
  const CStadt* town = m_town.Get();
  const bool townsShip = m_mode == kBuy && town && !town->HasState(NTownState::kFounded);
  // A ship bought in a town not founded by the player shows the town's nation; every other case
  // shows kPlayerFlag.
  m_picture->SetNation(townsShip ? town->GetNation() : kPlayerFlag);
  // Cleared so that a second fade signal changes nothing.
  m_pendingType = kNoPicture;
}

void CWerft::StepThrough(bool forward) {
  if (m_mode == kRepair) {
    // The convoys and the single ships as one ring.
    const bool onConvoys = m_repairTarget == kConvoys;
    // own is the size of the target's list, other the size of the other list.
    const int32_t own = int32_t(onConvoys ? m_convoys.size() : m_ships.size());
    const int32_t other = int32_t(onConvoys ? m_ships.size() : m_convoys.size());
    if (own == 0 || m_repairTarget == kNoTarget) return;
    const int32_t step = forward ? m_selected + 1 : m_selected - 1;
    // With 2 convoys and 3 ships, stepping forward from convoy 1 gives step 2, past the convoys,
    // so the target turns to the ships at index 0; stepping backward from ship 0 turns to the
    // convoys at index 1.
    if (step >= 0 && step < own) {
      onConvoys ? SelectConvoy(step) : SelectShip(step);
    } else if (other > 0) {
      // Across to the other list: the entry there shows at once, so the action never acts on
      // another entry than the one shown.
      m_repairTarget = onConvoys ? kShips : kConvoys;
      // m_selected is set directly, and Update's refresh keeps it, fading the picture when the
      // type differs.
      m_selected = forward ? 0 : other - 1;
      Update();
    } else {
      // With the other list empty, the step wraps inside the own list.
      const int32_t wrapped = forward ? 0 : own - 1;
      onConvoys ? SelectConvoy(wrapped) : SelectShip(wrapped);
    }
    return;
  }
  const int32_t n = int32_t(m_mode == kRename ? m_convoys.size() : m_ships.size());
  if (n == 0) return;
  int32_t index = forward ? m_selected + 1 : m_selected - 1;
  // Forward past the end wraps to 0; backward from 0, or from any negative index, goes to the last
  // entry.
  if (forward && index >= n) index = 0;
  if (!forward && m_selected <= 0) index = n - 1;
  if (m_mode == kRename) {
    SelectConvoy(index);
    // Changing convoy clears a half-typed name.
    if (m_renameEdit) m_renameEdit->SetText(u"");
  } else {
    SelectShip(index);
  }
}

void CWerft::OnNext() {
  StepThrough(true);
  // After an order, the arrow also closes the text page, and that page's Update refreshes the
  // lists and the arrows.
  if (m_textInfo)
    HideTextInfo();
  else
    UpdateArrows();
}

void CWerft::OnPrevious() {
  StepThrough(false);
  if (m_textInfo)
    HideTextInfo();
  else
    UpdateArrows();
}

// --- the actions -------------------------------------------------------------------------------

void CWerft::TrimSpaces(std::u16string& text) {
  // Only the space character is trimmed: "  Sea Wolf  " becomes "Sea Wolf", and a name of spaces
  // only becomes empty.
  if (text.empty()) return;
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

std::u16string CWerft::CleanName(const std::u16string& typed) {
  // Angle brackets are dropped anywhere in the name before trimming: " <Gull> " becomes "Gull".
  std::u16string name;
  for (char16_t c : typed)
    if (c != u'<' && c != u'>') name.push_back(c);
  TrimSpaces(name);
  return name;
}

bool CWerft::Rename() {
  CKonvoi* convoy = SelectedConvoy();
  if (!convoy || !m_renameEdit) return false;
  const std::u16string name = CleanName(m_renameEdit->Text());
  // An empty cleaned name keeps the old name and still counts as done.
  if (name.empty()) return true;
  // The name is added to the custom names, and the convoy keeps the returned index cast to
  // int16_t.
  convoy->SetNameIndex(static_cast<int16_t>(GetNames().AddCustomName(CNames::kCustomName, name)));
  SetName(ConvoyName(convoy->GetHandle()));
  // Clearing the edit lets ShowRenameInfo turn the action on again.
  m_renameEdit->SetText(u"");
  return true;
}

void CWerft::OnRenameConfirm() {
  // Enter renames only in rename mode.
  if (m_mode == kRename) Rename();
}

void CWerft::OnRenameChanged() {
  if (!m_renameEdit) return;
  // Names are compared in their LowerAscii form, after the same cleaning a rename applies.
  const std::u16string typed = LowerAscii(CleanName(m_renameEdit->Text()));
  bool taken = false;
  // The selected convoy's own name is not counted, so typing it again keeps the action on.
  for (size_t i = 0; i < m_convoys.size() && !taken; ++i)
    taken = int32_t(i) != m_selected && LowerAscii(ConvoyName(m_convoys[i])) == typed;
  EnableAction(!taken);
}

void CWerft::ShowOrderText(const char* key) {
  ShowTextInfo();
  // The text page replaces the sub-page and disables the action until an arrow hides it.
  FindControl<NPlexa::CTextBoxEx>("WTI_Text", "CTextBoxEx")->SetText(Text(key));
}

void CWerft::OnAction() {
  CStadt* town = m_town.Get();
  CHaendler* player = GetPlayerHandle().Get();
  CSchiffHandle bought;
  switch (m_mode) {
    case kBuy: {
      CSchiff* ship = SelectedShip();
      if (!town || !ship || !player) break;
      const CSchiffHandle handle = ship->GetHandle();
      const int32_t price = town->GetShipPrice(handle, player->GetHandle());
      // The same strict test as the button: money equal to the price is refused with the refusal
      // sound.
      if (player->GetMoney() <= price) {
        PlaySfx(kRefusedSound);
        break;
      }
      player->BuyShipFromTown(m_town, handle, price);
      // Acknowledged and told to the scripts only when the ship became his.
      if (ship->GetOwner() == player->GetHandle()) {
        bought = handle;
        ShowOrderText("IDCV_WTI_SCHIFF_KAUFEN");
      }
      break;
    }
    case kSell: {
      const CSchiff* ship = SelectedShip();
      if (!town || !ship || !player) break;
      // The town pays GetShipValue here.
      player->SellShipToTown(m_town, ship->GetHandle(), town->GetShipValue(ship->GetHandle(), player->GetHandle()));
      break;
    }
    case kRename:
      // Without a convoy nothing happens, not even Update.
      if (!SelectedConvoy()) return;
      Rename();
      break;
    case kRepair:
      if (m_repairTarget == kShips) {
        CSchiff* ship = SelectedShip();
        if (!ship) return;
        if (!town || !player) break;
        const SRepairQuote quote = town->QuoteShipRepair(ship->GetHandle());
        // Paid only when the ship actually starts its repair.
        if (ship->StartRepair(quote.ticks)) {
          player->GetAccount().Book(-quote.price, CAccount::kShipUpkeep);
          ShowOrderText("IDCV_WTI_SCHIFF_REPARATUR");
        }
      } else if (m_repairTarget == kConvoys) {
        CKonvoi* convoy = SelectedConvoy();
        if (!convoy) return;
        if (!town || !player) break;
        const SRepairQuote quote = town->QuoteConvoyRepair(convoy->GetHandle());
        // Only a convoy lying in the town or guarding it starts its repair: only then is it paid.
        const int32_t state = convoy->GetState();
        if (state != SHIPSTATE_TOWN && state != SHIPSTATE_GUARD) break;
        // The convoy is held in harbour for the quoted ticks and paid for at once.
        convoy->SetHarbourDelay(quote.ticks);
        player->GetAccount().Book(-quote.price, CAccount::kShipUpkeep);
        ShowOrderText("IDCV_WTI_KONVOI_REPARATUR");
      }
      break;
    default: break;
  }
  // After an order that raised the text page, this Update returns without refreshing; the lists
  // follow when the page is hidden.
  Update();
  // The event carries the bought ship's handle value and the town's handle value.
  if (bought.Get())
    RaiseGameMenuEvent(kMenuShipBought, 0, true, int32_t(bought.GetValue()), int32_t(m_town.GetValue()));
}
