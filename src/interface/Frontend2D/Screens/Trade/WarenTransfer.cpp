/*
 * Runs the page that moves goods, arms, sailors and settlers between a left side (a convoy, or a
 * town's store when only a town is set) and a right convoy. Call SetMode before Setup, because
 * Setup builds the unit buttons according to the mode. Setup wires the controls. SetPage then
 * fills the scroll list with one SLine per kind, and FillEntry refreshes each line's two amounts.
 * The buttons, the slider and take-all all go through Move, which converts shown units back to
 * store units for shot and then refreshes the touched line. The step is shared through
 * TransferUnits(); Close restores 100 there if boarded mode had lowered it.
 */
#include "Frontend2D/Screens/Trade/WarenTransfer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Base/TextCache.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Slider.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
// Tooltip group for the captain-exchange button, set apart from the default group that the line
// symbols use.
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
// Hold-to-repeat timing for each line's arrow buttons: the first repeat comes after kRepeatDelay,
// then one every kRepeatRate.
constexpr int kRepeatRate = 200, kRepeatDelay = 250;
// Icon numbers handed to CIconButton::SetIcon for the take-all and captain-exchange buttons.
constexpr int32_t kAllIcon = 86, kExchangeIcon = 28;
constexpr NPlexa::CPoint kAllIconPosition{10, 5}, kExchangeIconPosition{10, 6};
// How far a line may stand out of the list's area and still light its symbol.
constexpr int kHoverMargin = 7;

struct SCargoLook {
  int32_t kind;
  const char* anim;
  const char* hover;
};
// Small animation and large hover image for each cargo kind. Kinds without a row here keep the
// template's symbol.
constexpr SCargoLook kCargoLooks[] = {
    {0, "scripts\\Cv2_Ware_Entermesser_klein.anim", "imagesSD\\Cv2_Fracht_Gross_00.yor"},
    {1, "scripts\\Cv2_Ware_Musketen_klein.anim", "imagesSD\\Cv2_Fracht_Gross_01.yor"},
    {2, "scripts\\Cv2_Ware_Kanonenkugeln_klein.anim", "imagesSD\\Cv2_Fracht_Gross_02.yor"},
    {3, "scripts\\Cv2_Ware_Streukugeln_klein.anim", "imagesSD\\Cv2_Fracht_Gross_03.yor"},
    {4, "scripts\\Cv2_Ware_Kettenkugeln_klein.anim", "imagesSD\\Cv2_Fracht_Gross_04.yor"},
    {5, "scripts\\Cv2_Ware_Kanonen_klein.anim", "imagesSD\\Cv2_Fracht_Gross_05.yor"},
    {6, "scripts\\Cv2_Ware_Matrosen_klein.anim", "imagesSD\\Cv2_Fracht_Gross_06.yor"},
    {19, "scripts\\Cv2_Ware_Siedler_klein.anim", "imagesSD\\Cv2_Fracht_Gross_07.yor"},
};

// Looks up a string key through the global string manager.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// Kinds 2 to 4 are the shot kinds (kRoundShot up to kChainShot). Stores count them singly, but the
// cargo page shows and moves them in tens.
bool IsShot(int32_t kind) { return kind >= 2 && kind <= 4; }

// Skips a null box and unchanged text, so repeated refreshes do not reset a box that already shows
// the right value.
void SetTextIfChanged(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}

}  // namespace

CWarenTransfer::CWarenTransfer() = default;

CWarenTransfer::~CWarenTransfer() = default;

// Sets up two-convoy mode; clearing the town makes GetAmounts and Move treat the left side as a
// convoy.
void CWarenTransfer::SetConvoys(CConvoyHandle left, CConvoyHandle right) {
  m_Left = left;
  m_Right = right;
  m_Town = CStadtHandle();
}

// Sets up town-and-convoy mode; clearing the left convoy makes every reader fall back to the
// town's store for the left side.
void CWarenTransfer::SetTownAndConvoy(CStadtHandle town, CConvoyHandle right) {
  m_Town = town;
  m_Right = right;
  m_Left = CConvoyHandle();
}

// Index 0 is the left partner (the town when one is set, otherwise the left convoy); any other
// index is the right convoy.
uint32_t CWarenTransfer::GetPartnerHandle(int32_t index) const {
  if (index == 0) return m_Town.Get() ? m_Town.GetValue() : m_Left.GetValue();
  return m_Right.GetValue();
}

// True when either a left convoy or a town can supply the left side's amounts.
bool CWarenTransfer::HasLeft() const { return m_Left.Get() || m_Town.Get(); }

// --- set-up ------------------------------------------------------------------------------------

void CWarenTransfer::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  // The slider and the scroll area from the main screen file must exist before SetScrollArea links
  // them.
  auto* slider = FindControl<NPlexa::CSlider>("WTF_Scrollbar", "CSlider");
  m_pArea = FindControl("WTF_ScrollDrawable", "CScrollObject");
  SetLayout(0, NPlexa::CPoint{0, 0}, false, 17, false);
  // The line screen is loaded hidden and used as the template that AddEntry copies for every line.
  m_pTemplate = LoadHiddenScreen(kLineFile, GetScreen());
  SetEntryTemplate(m_pTemplate);
  SetScrollArea(m_pArea, slider);

  m_pUnits = std::make_unique<CRadioButtonGroup>();
  // The 1 and 10 buttons are always radio buttons; whether 100 joins them depends on the mode
  // below.
  for (const char* name : {"WTF_UNITS_1", "WTF_UNITS_10"}) {
    auto* button = FindControl<NPlexa::CButton>(name, "CButton");
    button->SetToggle(true);
    m_pUnits->AddButton(button);
  }
  auto* hundred = FindControl<NPlexa::CButton>("WTF_UNITS_100", "CButton");
  auto* all = FindControl<CIconButton>("WTF_UNITS_ALL", "CIconButton");
  // Boarded mode swaps the 100 button for a take-all button, so the group has two buttons instead
  // of three.
  if (m_iMode == kBoardedMode) {
    hundred->Show(false);
    all->SetIcon(0, kAllIcon, &kAllIconPosition, true, true);
    all->ToFront();
    all->Show(true);
    all->ConnectClicked([this] { TakeAll(); });
  } else {
    hundred->SetToggle(true);
    m_pUnits->AddButton(hundred);
    hundred->Show(true);
    all->Show(false);
  }
  // A choice made by the user ends the boarded-mode memory of 100. Group index 0, 1 and 2 map to
  // steps 1, 10 and 100.
  m_pUnits->SignalSelectionChanged().connect([this](int index) {
    m_bRememberedHundred = false;
    TransferUnits() = index == 0 ? 1 : index == 1 ? 10 : 100;
  });
  // Boarded mode has no 100 button, so a stored 100 is lowered to 10. The flag lets Close put 100
  // back.
  int32_t units = TransferUnits();
  if (m_iMode == kBoardedMode && units == 100) {
    m_bRememberedHundred = true;
    units = 10;
  }
  SetUnits(units);

  // The screen's slider is only a template: it is hidden, and a copy placed in the scroll area
  // gets the close, release-left, release-right and value callbacks.
  auto* tmpl = FindControl<CTransferSlider>("WTF_WerSlider", "CTransferSlider");
  tmpl->Show(false);
  m_pSlider = CopyTransferSlider("WTF_WertSliderCopy", m_pArea, *tmpl,
                                 {[this] { CloseSlider(); }, [this](int a) { OnSliderLeft(a); },
                                  [this](int a) { OnSliderRight(a); }, [this](int v) { OnSliderValue(v); }});

  m_pAddInfo[1] = FindControl<NPlexa::CTextBoxEx>("WTF_AddInfo_Right", "CTextBoxEx");
  m_pAddInfo[0] = FindControl<NPlexa::CTextBoxEx>("WTF_AddInfo_Left", "CTextBoxEx");
  // Four capacity groups, each with a cannons text, a ships text and their two icons. Indices 0
  // and 1 belong to the right convoy and 2 and 3 to the left (see UpdateAddInfo).
  for (int i = 0; i < 4; ++i) {
    m_Capacity[i].cannons = FindControl<NPlexa::CTextBox>(FormatText("WTF_mc_txt_%i", i), "CTextBox");
    m_Capacity[i].ships = FindControl<NPlexa::CTextBox>(FormatText("WTF_ms_txt_%i", i), "CTextBox");
    m_Capacity[i].cannonsIcon = FindControl<NPlexa::CStatic>(FormatText("WTF_mc_%i", i), "CStatic");
    m_Capacity[i].shipsIcon = FindControl<NPlexa::CStatic>(FormatText("WTF_ms_%i", i), "CStatic");
  }
}

// Restores the cursor and the remembered step of 100 before tearing down the controls.
void CWarenTransfer::Close() {
  m_Cursor.Restore();
  if (m_bRememberedHundred) TransferUnits() = 100;
  ResetControls();
  CScrollListControl::Close();
}

// Drops every cached control and puts mode, open slider kind and the remembered-hundred flag back
// to their defaults. A later Setup therefore needs SetMode again.
void CWarenTransfer::ResetControls() {
  m_bRememberedHundred = false;
  m_iOpenKind = -1;
  if (m_pCaptainPanel) m_pCaptainPanel->Destroy();
  m_pCaptainPanel = nullptr;
  m_iMode = kNoMode;
  m_pUnits.reset();
  m_pAddInfo[0] = m_pAddInfo[1] = nullptr;
  m_pSlider = nullptr;
  for (SCapacity& group : m_Capacity) group = SCapacity{};
  CScrollListControl::ResetControls();
  m_pArea = m_pTemplate = nullptr;
}

// After the base class has handled the vanished object, passes every cached control pointer,
// including all four capacity groups, to Forget along with it.
void CWarenTransfer::ObjectGone(NPlexa::CObject* object) {
  CScrollListControl::ObjectGone(object);
  Forget(m_pAddInfo[0], object);
  Forget(m_pAddInfo[1], object);
  Forget(m_pSlider, object);
  Forget(m_pCaptainPanel, object);
  Forget(m_pArea, object);
  Forget(m_pTemplate, object);
  for (SCapacity& group : m_Capacity) {
    Forget(group.cannons, object);
    Forget(group.ships, object);
    Forget(group.cannonsIcon, object);
    Forget(group.shipsIcon, object);
  }
}

// Maps a step to a radio index. 1 gives 0, and 10 gives 1. 100 gives 1 when the group has fewer
// than three buttons (boarded mode), so the step becomes 10. Any other value gives 2 (step 100).
// The group is selected only when it actually has a button at that index.
void CWarenTransfer::SetUnits(int32_t n) {
  const int count = m_pUnits ? m_pUnits->GetCount() : 0;
  int index = 2;
  if (n == 1) {
    index = 0;
  } else if (n == 10 || (n == 100 && count < 3)) {
    index = 1;
  }
  TransferUnits() = index == 0 ? 1 : index == 1 ? 10 : 100;
  if (count > index) m_pUnits->Select(index);
}

int32_t CWarenTransfer::GetAmountStep() const { return TransferUnits(); }

// --- the lines -----------------------------------------------------------------------------------

void CWarenTransfer::GetAmounts(int32_t kind, int32_t& left, int32_t& right) const {
  // Both outputs start at 0, so a missing side reads as empty. The town is used only when there is
  // no left convoy.
  left = right = 0;
  const CKonvoi* l = m_Left.Get();
  const CStadt* town = l ? nullptr : m_Town.Get();
  const CKonvoi* r = m_Right.Get();
  const uint8_t k = static_cast<uint8_t>(kind);
  // On the goods page, and for settlers on any page, amounts come from the goods stores.
  if (m_iPage != kCargoPage || kind == kSettlers) {
    left = l ? l->GetGoods(k) : town ? town->GetGoods().GetUnits(k) : 0;
    right = r ? r->GetGoods(k) : 0;
    return;
  }
  // Sailors are counted as convoy crew; a town side has none and reads as 0.
  if (kind == kSailors) {
    left = l ? l->GetCrew() : 0;
    right = r ? r->GetCrew() : 0;
    return;
  }
  left = l ? l->GetArmsAmount(k) : town ? town->GetGoods().GetWeaponCount(k) : 0;
  right = r ? r->GetArmsAmount(k) : 0;
  // Shot is shown in tens with integer division: 125 balls in store show as 12.
  if (IsShot(kind)) {
    left /= 10;
    right /= 10;
  }
}

CWarenTransfer::SLine* CWarenTransfer::FindLine(int32_t kind) const { return static_cast<SLine*>(FindEntry(kind)); }

// Selector 1 looks only at the left side, 2 only at the right, and any other value at both. Only
// market goods are checked, and the first one with units returns true.
bool CWarenTransfer::HasGoods(int32_t selector) const {
  const CKonvoi* l = m_Left.Get();
  const CStadt* town = l ? nullptr : m_Town.Get();
  const CKonvoi* r = m_Right.Get();
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
    const int32_t left = l ? l->GetGoods(g) : town ? town->GetGoods().GetUnits(g) : 0;
    const int32_t right = r ? r->GetGoods(g) : 0;
    if ((selector != 2 && left > 0) || (selector != 1 && right > 0)) return true;
  }
  return false;
}

// Returns at once while no screen is loaded. Asking for the current page only refreshes the info
// texts, keeping the list and any open slider.
void CWarenTransfer::SetPage(int32_t page) {
  if (!GetScreen()) return;
  if (page == m_iPage) {
    UpdateAddInfo();
    return;
  }
  CloseSlider();
  ClearEntries();
  m_iPage = page;
  // The goods page lists only goods present on either side. The cargo page lists every kind in
  // kCargoOrder, but leaves out sailors and settlers when the left side is a town without a left
  // convoy.
  if (HasLeft()) {
    if (page == kGoodsPage) {
      for (int32_t g = 0; g < NGoods::kMarketGoods; ++g) {
        int32_t left = 0, right = 0;
        GetAmounts(g, left, right);
        if (left > 0 || right > 0) AddLine(g);
      }
    } else if (page == kCargoPage) {
      for (int32_t kind : kCargoOrder)
        if (!m_Town.Get() || m_Left.Get() || (kind != kSailors && kind != kSettlers)) AddLine(kind);
    }
  }
  Refresh();
  // The town frame and title are used only when there is no left convoy.
  const bool town = !m_Left.Get() && m_Town.Get();
  // The "x10" labels are shown only on the cargo page, where shot amounts are in tens.
  for (int i = 0; i < 3; ++i)
    if (CDrawable* d = FindControl(FormatText("WTF_x10_%i", i), "CTextBox")) d->Show(page == kCargoPage);
  FindControl("WTF_Left_Stadt", "CStatic")->Show(town);
  FindControl("WTF_Left_Konvoi", "CStatic")->Show(!town);
  auto* left = FindControl<NPlexa::CTextBox>("WTF_Titel_Left", "CTextBox");
  auto* right = FindControl<NPlexa::CTextBox>("WTF_Titel_Right", "CTextBox");
  left->SetText(m_iMode == kBoardedMode ? Text("IDCV_STF_GEENTERT") : town ? TownName(m_Town) : ConvoyName(m_Left));
  right->SetText(ConvoyName(m_Right));
  const CKonvoi* l = m_Left.Get();
  const CKonvoi* r = m_Right.Get();
  const CHaendlerHandle player = GetPlayerHandle();
  // Captains can be exchanged only on the cargo page, between two convoys that both have a captain
  // and both belong to the player.
  ShowCaptainPanel(page == kCargoPage && l && r && l->HasCaptain() && r->HasCaptain() && l->GetOwner() == player &&
                   r->GetOwner() == player);
  ShowCapacity(page == kCargoPage);
  UpdateAddInfo();
}

// The list is keyed by kind, so the line's child controls are named with the prefix
// "Entry_<kind>_". When AddEntry refuses the kind, no controls are wired.
void CWarenTransfer::AddLine(int32_t kind) {
  auto* line = new SLine;
  line->kind = kind;
  if (!AddEntry(kind, line, true, false)) return;
  CDrawable* row = line->drawable;
  const std::string prefix = FormatText("Entry_%i_", kind);
  auto* toLeft = FindChildControl<NPlexa::CButton>(*row, prefix + "WTL_BtnLinks_Tmpl", "CButton");
  auto* toRight = FindChildControl<NPlexa::CButton>(*row, prefix + "WTL_BtnRechts_Tmpl", "CButton");
  for (NPlexa::CButton* button : {toLeft, toRight}) {
    button->Repeat(true);
    button->RepeatRate(kRepeatRate);
    button->RepeatDelay(kRepeatDelay);
  }
  // Each press moves the current shared step, which is read at click time so a later step change
  // applies at once.
  toLeft->ConnectClicked([this, kind] { MoveRightToLeft(kind, TransferUnits()); });
  toRight->ConnectClicked([this, kind] { MoveLeftToRight(kind, TransferUnits()); });
  auto* symbol = FindChildControl<CStaticEx>(*row, prefix + "WTL_WareTmpl", "CStaticEx");
  // Goods symbols come from numbered files with the goods index written as two digits, for example
  // 7 gives "..._07".
  if (m_iPage == kGoodsPage) {
    symbol->LoadAnimation(FormatText("scripts\\Cv2_Waren_Klein_%02d.anim", kind));
    symbol->SetHoverImage(FormatText("imagesSD\\Cv2_Waren_Gross_%02d.yor", kind));
    symbol->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(kind));
  } else {
    for (const SCargoLook& look : kCargoLooks)
      if (look.kind == kind) {
        symbol->LoadAnimation(look.anim);
        symbol->SetHoverImage(look.hover);
      }
    // Cargo tooltips come from FormatAmmo instead of the goods name.
    symbol->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, FormatAmmo(kind));
  }
  symbol->SignalClicked().connect([this, kind] { OpenSlider(kind); });
  // On hover the symbol moves to the front. Its large hover image is suppressed when the row lies
  // scrolled outside the list's visible area.
  symbol->SignalEntered().connect([this, symbol, row] {
    symbol->ToFront();
    if (!InsideList(*row)) symbol->HideHover();
  });
}

// The row counts as inside when its top, measured from the area's top, lies in [-kHoverMargin,
// area height - row height + kHoverMargin). With an area of 300 and a row of 20, that is [-7,
// 287).
bool CWarenTransfer::InsideList(const CDrawable& line) const {
  if (!m_pArea) return false;
  const int top = line.AbsPos().y - m_pArea->AbsPos().y;
  return top >= -kHoverMargin && top < kHoverMargin - line.Height() + m_pArea->Height();
}

void CWarenTransfer::FillEntry(CScrollListEntry* entry) {
  const auto* line = static_cast<const SLine*>(entry);
  // Amounts are written only when both sides exist. The info texts are refreshed in every case.
  if (HasLeft() && m_Right.Get()) {
    int32_t left = 0, right = 0;
    GetAmounts(line->kind, left, right);
    if (entry->drawable) {
      const std::string prefix = FormatText("Entry_%i_", entry->id);
      SetTextIfChanged(dynamic_cast<NPlexa::CTextBox*>(entry->drawable->FindChild(prefix + "WTL_MengenFeld_Links_Tmpl")),
                       FormatNumber(left, true));
      SetTextIfChanged(dynamic_cast<NPlexa::CTextBox*>(entry->drawable->FindChild(prefix + "WTL_MengenFeld_Rechts_Tmpl")),
                       FormatNumber(right, true));
    }
  }
  UpdateAddInfo();
}

// --- moves ---------------------------------------------------------------------------------------

void CWarenTransfer::MoveLeftToRight(int32_t kind, int32_t n) { Move(kind, n, true); }
void CWarenTransfer::MoveRightToLeft(int32_t kind, int32_t n) { Move(kind, n, false); }

// Does nothing without a right convoy, without any left side, or for n <= 0. A left-to-right move
// from a town is the right convoy taking from the town; the opposite direction is giving to it.
void CWarenTransfer::Move(int32_t kind, int32_t n, bool toRight) {
  CKonvoi* left = m_Left.Get();
  CKonvoi* right = m_Right.Get();
  const CStadtHandle town = left ? CStadtHandle() : m_Town;
  if (!right || (!left && !town.Get()) || n <= 0) return;
  const uint8_t k = static_cast<uint8_t>(kind);
  if (m_iPage != kCargoPage || kind == kSettlers) {
    if (toRight)
      left ? left->TransferGoods(*right, k, n) : right->TakeGoodsFromTown(town, k, n);
    else
      left ? right->TransferGoods(*left, k, n) : right->GiveGoodsToTown(town, k, n);
  } else if (kind == kSailors) {
    // Sailors move only between two convoys; with a town side the request is ignored.
    if (left) toRight ? left->TransferSailors(*right, n) : right->TransferSailors(*left, n);
  } else {
    // Converts shown tens back to store units: moving 3 shot moves 30 balls.
    const int32_t count = IsShot(kind) ? n * 10 : n;
    if (toRight)
      left ? left->TransferArms(*right, k, count) : right->TakeArmsFromTown(town, k, count);
    else
      left ? right->TransferArms(*left, k, count) : right->GiveArmsToTown(town, k, count);
  }
  // Refreshes just the touched line. Without a line, only the capacity texts change.
  if (SLine* line = FindLine(kind))
    FillEntry(line);
  else
    UpdateAddInfo();
}

// Collects all kinds before any move, then moves each to the right with the largest request:
// kAllGoods, or kAllCargo, which becomes 32760 balls for shot.
void CWarenTransfer::TakeAll() {
  std::vector<int32_t> kinds;
  for (CScrollListEntry* entry : Entries()) kinds.push_back(static_cast<SLine*>(entry)->kind);
  for (int32_t kind : kinds) {
    // Sailors and settlers are skipped on the cargo page when a town is set, matching the lines
    // that SetPage leaves out.
    if (m_iPage == kCargoPage && m_Town.Get() && (kind == kSailors || kind == kSettlers)) continue;
    MoveLeftToRight(kind, m_iPage == kCargoPage ? kAllCargo : kAllGoods);
  }
}

void CWarenTransfer::CheckTogether() {
  // Checks only in together mode, with two convoys and a loaded screen. Closing is requested when
  // a convoy is gone, either one is not in a town, or the towns differ.
  if (m_iMode != kTogetherMode || m_Town.Get() || !GetScreen()) return;
  const CKonvoi* left = m_Left.Get();
  const CKonvoi* right = m_Right.Get();
  if (!left || !right || !left->GetTown() || !right->GetTown() || !(left->GetTownHandle() == right->GetTownHandle()))
    RequestClose();
}

// --- the slider ----------------------------------------------------------------------------------

void CWarenTransfer::OpenSlider(int32_t kind) {
  SLine* line = FindLine(kind);
  auto* symbol = line && line->drawable ? dynamic_cast<CStaticEx*>(line->drawable->FindChild(
                                               FormatText("Entry_%i_WTL_WareTmpl", line->id)))
                                         : nullptr;
  // Opens nothing without a slider or without the line's symbol. Otherwise it makes the page modal
  // and records the kind the release callbacks will act on.
  if (!m_pSlider || !symbol) return;
  SetModal(true);
  m_iOpenKind = kind;
  m_pSlider->Show(true);
  m_pSlider->ToFront();
  const NPlexa::CPoint at = symbol->AbsPos();
  // Centres the slider under the symbol, 6 pixels below its top. A symbol at x 100 with width 40
  // and a slider of width 60 gives x = 100 + 20 - 30 + 1 = 91.
  m_pSlider->SetAbsPos(NPlexa::CPoint{at.x + std::abs(symbol->Width()) / 2 - std::abs(m_pSlider->Width()) / 2 + 1, at.y + 6});
  int32_t left = 0, right = 0;
  GetAmounts(kind, left, right);
  // Without two convoys sailors cannot move, so the slider range is zero on both ends.
  if (kind == kSailors && !(m_Left.Get() && m_Right.Get())) left = right = 0;
  m_pSlider->SetButtonNumber(0);
  // The right side's amount is passed first and the left side's second; negative amounts are
  // clamped to 0.
  m_pSlider->SetRange(static_cast<uint32_t>(std::max(0, right)), static_cast<uint32_t>(std::max(0, left)));
  m_pSlider->BeginDrag();
  m_Cursor.Hide();
  symbol->HideHover();
}

// A negative value means taking from the right side, a positive one from the left. Any partial
// amount is rounded by RoundTransferAmount. The full amount, and zero, are shown unchanged, so the
// whole stock can still be chosen.
void CWarenTransfer::OnSliderValue(int value) {
  if (!m_pSlider || m_iOpenKind < 0) return;
  int32_t left = 0, right = 0;
  GetAmounts(m_iOpenKind, left, right);
  int32_t v = value;
  const int32_t giving = v < 0 ? right : left;
  if (v != 0 && std::abs(v) < giving) v = RoundTransferAmount(v, giving);
  m_pSlider->SetButtonNumber(std::abs(v));
  m_pSlider->UpdateTexts();
}

void CWarenTransfer::OnSliderLeft(int amount) { ReleaseSlider(amount, false); }
void CWarenTransfer::OnSliderRight(int amount) { ReleaseSlider(amount, true); }

// Applies the same rounding as the preview, so the amount moved matches the number shown. A zero
// amount just closes the slider.
void CWarenTransfer::ReleaseSlider(int amount, bool toRight) {
  if (m_iOpenKind >= 0 && amount > 0) {
    int32_t left = 0, right = 0;
    GetAmounts(m_iOpenKind, left, right);
    const int32_t giving = toRight ? left : right;
    Move(m_iOpenKind, amount < giving ? RoundTransferAmount(amount, giving) : amount, toRight);
  }
  CloseSlider();
}

// Runs every step even when no slider is open, so it also serves as the reset before a page
// change.
void CWarenTransfer::CloseSlider() {
  m_iOpenKind = -1;
  if (m_pSlider) m_pSlider->Show(false);
  SetModal(false);
  m_Cursor.Restore();
}

// --- add-info, capacity and captains ---------------------------------------------------------------

void CWarenTransfer::UpdateAddInfo() {
  // The info boxes read only the convoy handles, so with a town on the left the left box is
  // hidden.
  const CConvoyHandle sides[2] = {m_Left, m_Right};
  for (int i = 0; i < 2; ++i) {
    NPlexa::CTextBoxEx* box = m_pAddInfo[i];
    if (!box) continue;
    const CKonvoi* convoy = sides[i].Get();
    box->Show(convoy != nullptr);
    if (!convoy) continue;
    SetTextIfChanged(box, NPlexa::g_pStringMgr->Format("IDCV_WTF_CAPA", {FormatNumber(convoy->GetLoad(), true),
                                                                        FormatNumber(convoy->GetCargoCapacity(), true),
                                                                        IntextSymbolText(INTEXT_FASS)}));
  }
  if (m_iPage != kCargoPage) return;
  // Group pair 0/1 reads the right convoy and pair 2/3 the left. In each pair, the first group
  // gets cannon capacity and the second crew capacity. Within a group, the "cannons" text holds
  // the battle-ship sum and the "ships" text the all-ship sum.
  const CKonvoi* groups[2] = {m_Right.Get(), m_Left.Get()};
  for (int g = 0; g < 2; ++g) {
    const CKonvoi* convoy = groups[g];
    if (!convoy) continue;
    SCapacity& cannons = m_Capacity[2 * g];
    SCapacity& crew = m_Capacity[2 * g + 1];
    SetTextIfChanged(cannons.cannons, FormatNumber(convoy->SumCannonCapacity(CConvoyShips::kBattleShips), true));
    SetTextIfChanged(cannons.ships, FormatNumber(convoy->SumCannonCapacity(CConvoyShips::kAllShips), true));
    SetTextIfChanged(crew.cannons, FormatNumber(convoy->SumCrewCapacity(CConvoyShips::kBattleShips), true));
    SetTextIfChanged(crew.ships, FormatNumber(convoy->SumCrewCapacity(CConvoyShips::kAllShips), true));
  }
}

// Groups 0 and 1 need a right convoy; groups 2 and 3 need a left convoy owned by the player.
// Groups 1 and 3 stay hidden whenever a town is set.
void CWarenTransfer::ShowCapacity(bool shown) {
  const bool town = m_Town.Get() != nullptr;
  const CKonvoi* left = m_Left.Get();
  for (int i = 0; i < 4; ++i) {
    bool on = shown && (i < 2 ? m_Right.Get() != nullptr : left && left->GetOwner() == GetPlayerHandle());
    if ((i == 1 || i == 3) && town) on = false;
    const SCapacity& group = m_Capacity[i];
    for (CDrawable* d : {static_cast<CDrawable*>(group.cannons), static_cast<CDrawable*>(group.ships),
                         static_cast<CDrawable*>(group.cannonsIcon), static_cast<CDrawable*>(group.shipsIcon)})
      if (d) d->Show(on);
  }
}

// The panel is loaded once, on first show, at the position of the screen's placeholder, which is
// then hidden. Later calls only show it and refresh the names.
void CWarenTransfer::ShowCaptainPanel(bool shown) {
  if (!shown) {
    if (m_pCaptainPanel) m_pCaptainPanel->Show(false);
    return;
  }
  if (!m_pCaptainPanel) {
    CDrawable* panel = LoadHiddenScreen(kCaptainFile, GetScreen());
    m_pCaptainPanel = panel;
    CDrawable* place = FindControl("WTF_KapiPosider", "CDrawable");
    panel->SetPos(place->Pos());
    place->Show(false);
    auto* exchange = FindChildControl<CIconButton>(*panel, "WTL_Kapi_Tausch", "CIconButton");
    exchange->SetIcon(0, kExchangeIcon, &kExchangeIconPosition, true, true);
    exchange->SetTTip(kOptionalTooltips, Text("IDT_CAPTAIN_EXCHANGE"));
    exchange->ConnectClicked([this] { ExchangeCaptains(); });
  }
  m_pCaptainPanel->Show(true);
  FillCaptains();
}

// For each side, writes the captain's rank symbol (from the sum of the navigation, barter and
// combat values), when the captain interface knows the captain, followed by the name. A missing
// convoy gives an empty text.
void CWarenTransfer::FillCaptains() {
  const CConvoyHandle convoys[2] = {m_Left, m_Right};
  const char* names[2] = {"WTL_Kapi_Links", "WTL_Kapi_Rechts"};
  const INameCaptains* captains = GetNameSeams().captains;
  for (int i = 0; i < 2; ++i) {
    if (!m_pCaptainPanel) return;
    auto* box = FindChildControl<NPlexa::CTextBoxEx>(*m_pCaptainPanel, names[i], "CTextBoxEx");
    const CKonvoi* convoy = convoys[i].Get();
    SCaptainNames captain;
    std::u16string text;
    if (convoy && captains && captains->GetCaptain(convoy->GetCaptainHandle(), captain))
      text = IntextSymbolText(uint32_t(CKonvoiAuswahl::RankSymbol(uint32_t(captain.navigation) + captain.barter + captain.combat)));
    if (convoy) text += u"<n:16>" + CaptainName(convoy->GetCaptainHandle(), false);
    SetTextIfChanged(box, text);
  }
}

// Needs both convoys. After the exchange, the captain names and both titles are written again.
void CWarenTransfer::ExchangeCaptains() {
  CKonvoi* left = m_Left.Get();
  CKonvoi* right = m_Right.Get();
  if (!left || !right) return;
  left->ExchangeCaptains(*right);
  FillCaptains();
  FindControl<NPlexa::CTextBox>("WTF_Titel_Left", "CTextBox")
      ->SetText(m_iMode == kBoardedMode ? Text("IDCV_STF_GEENTERT") : ConvoyName(m_Left));
  FindControl<NPlexa::CTextBox>("WTF_Titel_Right", "CTextBox")->SetText(ConvoyName(m_Right));
}

// The creator ignores the game menu it receives and returns a fresh page with no mode and no
// partners set.
FnMenuPage MakeGoodsTransferPageCreator() {
  return [](CGameMenu&) { return std::make_unique<CWarenTransfer>(); };
}
