/*
 * Runs the trade window between two sides, each a town, a convoy or an office, on one of two
 * pages: goods, or cargo (arms, shot, sailors and settlers). Setup loads the goods page, the cargo
 * page and a slider kit, binds each row's symbol, arrow buttons and amount texts, and copies one
 * transfer slider onto each page. SetSide records a side and Update refills both sides' rows with
 * amounts and prices read from the simulation. An arrow click moves at most one transfer unit
 * through Transfer, which calls the convoy's or office's trade method and reports the measured
 * change as a menu event. A click on a row's symbol opens the slider instead, and releasing it
 * moves a rounded amount the same way.
 */
#include "Frontend2D/Screens/Trade/HandelsFenster.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Screens/Trade/TransferUnits.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
// The arrow buttons repeat while held down: the first repeat comes after kRepeatDelay, and later
// ones come every kRepeatRate, in the units the button takes.
constexpr int kRepeatRate = 200, kRepeatDelay = 250;
// Settlers travel as this goods kind, so the cargo page's settlers row uses it for prices,
// holdings, transfers and the reported event.
constexpr int32_t kSettlersGoods = NGoods::SIEDLER;

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
std::u16string Keyed(const char* key, const std::vector<std::u16string>& args) {
  return NPlexa::g_pStringMgr->Format(key, args);
}

// Shot kinds are the cargo rows from round shot to chain shot inclusive. Their rows count in tens
// of balls: the holding is divided by 10 for display and multiplied by 10 for prices and moves.
bool IsShot(int kind) { return kind >= CHandelsFenster::kRoundShot && kind <= CHandelsFenster::kChainShot; }

template <class T>
T* Control(const std::string& name, const char* className) {
  return FindControl<T>(name, className);
}

// The text is only set when it differs, and a null box is skipped, so unbound rows can be passed.
void SetTextIfChanged(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}

// Null entries are skipped, so controls that were never found or were forgotten in ObjectGone can
// be listed.
void ShowAll(std::initializer_list<CDrawable*> drawables, bool shown) {
  for (CDrawable* d : drawables)
    if (d) d->Show(shown);
}

}  // namespace

CHandelsFenster::CHandelsFenster() = default;

CHandelsFenster::~CHandelsFenster() = default;

// --- set-up ------------------------------------------------------------------------------------

void CHandelsFenster::Setup(NPlexa::CObject* parent) {
  // The cargo page lies over the goods page's rows; the goods page is the controller's screen.
  m_pGoodsScreen = SetupFromFile(parent, kGoodsScreen);
  m_pCargoScreen = SetupFromFile(parent, kCargoScreen);
  m_pSliderKit = SetupFromFile(parent, kSliderKit);
  // The goods page becomes the controller's screen, and Update tests that screen's visibility
  // before refilling anything.
  SetScreen(m_pGoodsScreen);
  // All three pages start hidden; the kit is never shown again here, and only its template
  // controls are used.
  for (CDrawable* page : {m_pGoodsScreen, m_pCargoScreen, m_pSliderKit}) page->Show(false);
  m_pCargoScreen->SetPos(kCargoPagePosition);

  // The kit's template slider and its info controls are found once, and CreateChildren gives them
  // to the template that is copied below.
  auto* slider = Control<CTransferSlider>("SBK_Slider_Tmpl", "CTransferSlider");
  auto* info = Control<NPlexa::CStatic>("SBK_Slider_Info_Tmpl", "CStatic");
  auto* text01 = Control<NPlexa::CTextBoxEx>("SBK_Slider_Info_Text01_Tmpl", "CTextBoxEx");
  auto* text02 = Control<NPlexa::CTextBoxEx>("SBK_Slider_Info_Text02_Tmpl", "CTextBoxEx");
  auto* text03 = Control<NPlexa::CTextBox>("SBK_Slider_Info_Text03_Tmpl", "CTextBox");
  auto* text04 = Control<NPlexa::CTextBox>("SBK_Slider_Info_Text04_Tmpl", "CTextBox");
  // The info static and the first two info texts are hidden before the children are created.
  ShowAll({info, text01, text02}, false);
  slider->CreateChildren(NPlexa::CPoint{0, 0}, info, text01, text02, text03, text04);
  // Here i = 1 names "HDFC_TransferSlider_102" on the goods page, and i = 2 names "..._202" on the
  // cargo page. m_pSlider[0] belongs to goods and m_pSlider[1] to cargo. The four handlers close
  // the slider, release it to the left, release it to the right, and follow its value.
  for (int i = 1; i <= 2; ++i) {
    CDrawable* page = i == 1 ? m_pGoodsScreen : m_pCargoScreen;
    m_pSlider[i - 1] = CopyTransferSlider(FormatText("HDFC_TransferSlider_%d02", i), page, *slider,
                                          {[this] { CloseSlider(); }, [this](int a) { OnSliderLeft(a); },
                                           [this](int a) { OnSliderRight(a); }, [this](int v) { OnSliderValue(v); }});
  }

  // Both colours are read from the first goods row as the screen lays it out. The left field's
  // colour marks a town's shortage in UpdateRow and the right field's is the normal colour, so
  // they must be read before any row is filled.
  const auto* firstLeft = Control<NPlexa::CTextBox>("HDF_MengenFeld_Links_01", "CTextBox");
  const auto* firstRight = Control<NPlexa::CTextBox>("HDF_MengenFeld_Rechts_01", "CTextBox");
  m_uHighlightColour = firstLeft->GetTextColor();
  m_uNormalColour = firstRight->GetTextColor();

  for (int kind = 0; kind < kGoodsRows; ++kind) BindRow(m_GoodsRows[kind], kind, false);

  // The three toggle buttons form a radio group: index 0, 1 and 2 mean 1, 10 and 100 units for
  // each click.
  m_pUnits = std::make_unique<CRadioButtonGroup>();
  for (const char* name : {"HDF_UNITS_1", "HDF_UNITS_10", "HDF_UNITS_100"}) {
    auto* button = Control<NPlexa::CButton>(name, "CButton");
    button->SetToggle(true);
    button->ToFront();
    m_pUnits->AddButton(button);
  }
  // Choosing a button writes the unit count and refills both sides, because each row's quoted
  // price depends on it.
  m_pUnits->SignalSelectionChanged().connect([this](int index) {
    TransferUnits() = index == 0 ? 1 : index == 1 ? 10 : 100;
    Update();
  });

  // The table is indexed by [side][k]. SetSide shows entry k for a side of kind k + 1, so each row
  // must follow the numeric order of the side kinds.
  static constexpr const char* kSymbols[2][3] = {
      {"HDF_Symbol_Konvoi_links", "HDF_Symbol_Lager_links", "HDF_Symbol_Stadt_links"},
      {"HDF_Symbol_Konvoi_rechts", "HDF_Symbol_Lager_rechts", "HDF_Symbol_Stadt_rechts"}};
  for (int side = 0; side < 2; ++side) {
    for (int kind = 0; kind < 3; ++kind) {
      m_pSymbols[side][kind] = FindAnyControl(kSymbols[side][kind]);
      // A missing symbol throws, as it does for the modal drawable and the message markers below.
      if (!m_pSymbols[side][kind]) ThrowControlMissing(kSymbols[side][kind]);
      m_pSymbols[side][kind]->Show(false);
    }
    m_pTitle[side] = Control<NPlexa::CTextBox>(side == 0 ? "HDF_Titel_Left" : "HDF_Titel_Right", "CTextBox");
    m_pAddInfo[side] = Control<NPlexa::CTextBoxEx>(side == 0 ? "HDF_AddInfo_Left" : "HDF_AddInfo_Right", "CTextBoxEx");
    // The extra info stays empty until UpdateAddInfo fills it for a convoy or an office side.
    m_pAddInfo[side]->SetText(u"");
  }
  // The modal drawable lies behind an open slider: OpenSlider shows it and brings it to the front,
  // and CloseSlider hides it.
  m_pModal = FindAnyControl("HDF_ModalDrawable");
  if (!m_pModal) ThrowControlMissing("HDF_ModalDrawable");
  m_pModal->Show(false);

  // Cargo rows are bound with their 0-based kind in the control names, and goods rows with kind +
  // 1 (see BindRow).
  for (int kind = 0; kind < kCargoRows; ++kind) BindRow(m_CargoRows[kind], kind, true);

  m_pSailorsBg = Control<NPlexa::CStatic>("HDC_MatrosenInfo_Bg", "CStatic");
  m_pSettlersBg = Control<NPlexa::CStatic>("HDC_SiedlerInfo_Bg", "CStatic");
  m_pMiniIcon[0] = Control<NPlexa::CStatic>("HDC_MiniIcon_1", "CStatic");
  m_pMiniIcon[1] = Control<NPlexa::CStatic>("HDC_MiniIcon_2", "CStatic");
  m_pMiniIconA[0] = Control<NPlexa::CStatic>("HDC_MiniIcon_A1", "CStatic");
  m_pMiniIconA[1] = Control<NPlexa::CStatic>("HDC_MiniIcon_A2", "CStatic");
  // These two texts are looked up under the class name CTextBoxEx but are held as CTextBox.
  m_pSailorsText = Control<NPlexa::CTextBox>("HDC_MatrosenInfo_Txt", "CTextBoxEx");
  m_pSettlersText = Control<NPlexa::CTextBox>("HDC_SiedlerInfo_Txt", "CTextBoxEx");
  m_pConvoyText = Control<NPlexa::CTextBox>("HDC_KonvoiTxt", "CTextBox");
  m_pCannonsText = Control<NPlexa::CTextBox>("HDC_CannonsTxt", "CTextBox");
  m_pCrewText[0] = Control<NPlexa::CTextBox>("HDC_MatrosenTxt_00", "CTextBox");
  m_pCrewText[1] = Control<NPlexa::CTextBox>("HDC_MatrosenTxt_01", "CTextBox");
  // The four markers HDC_MsgPos_01 to _04 are anchors: ShowExtraCargoRows puts the sailors and
  // settlers boxes at the first two when a town faces a convoy, and at the last two otherwise.
  for (int i = 0; i < 4; ++i) {
    const std::string name = FormatText("HDC_MsgPos_%02d", i + 1);
    m_pMessagePos[i] = FindAnyControl(name);
    if (!m_pMessagePos[i]) ThrowControlMissing(name);
    m_pMessagePos[i]->Show(false);
  }
  // The radio group is set to match the unit count that TransferUnits() already holds.
  SetUnits(TransferUnits());
}

// Goods controls are numbered from 1 and cargo controls from 0. For example, goods kind 0 binds
// "HDF_Ware_01" and cargo kind 0 binds "HDC_Ammo_00". The hover images, the tooltips and the goods
// markers ("HDF_P_%02d") use kind itself.
void CHandelsFenster::BindRow(SRow& row, int kind, bool cargo) {
  const int n = kind + 1;
  auto name = [&](const char* goodsFormat, const char* cargoFormat) {
    return cargo ? FormatText(cargoFormat, kind) : FormatText(goodsFormat, n);
  };
  row.symbol = Control<CStaticEx>(name("HDF_Ware_%02d", "HDC_Ammo_%02d"), "CStaticEx");
  row.symbol->SetHoverImage(cargo ? FormatText("imagesSD\\Cv2_Fracht_Gross_%02d.yor", kind)
                                  : FormatText("imagesSD\\Cv2_Waren_Gross_%02d.yor", kind));
  row.symbol->SetTTip(kOptionalTooltips, cargo ? FormatAmmo(kind) : GoodsName(kind));
  CStaticEx* symbol = row.symbol;
  // A click on the symbol opens the slider for this row; the arrow buttons move single units
  // instead.
  symbol->SignalClicked().connect([this, kind] { OpenSlider(kind); });
  // Hovering brings the symbol to the front so that its hover image covers its neighbours.
  symbol->SignalEntered().connect([symbol] { symbol->ToFront(); });
  if (!cargo) {
    row.marker = FindAnyControl(FormatText("HDF_P_%02d", kind));
    if (!row.marker) ThrowControlMissing(FormatText("HDF_P_%02d", kind));
    row.marker->Show(false);
    CDrawable* marker = row.marker;
    // Leaving the symbol raises the production marker over it again, so the marker is not hidden
    // after a hover.
    symbol->SignalLeft().connect([marker] { marker->ToFront(); });
  }
  // Button 0 moves goods from the right side to the left (OnMoveLeft) and button 1 moves them from
  // the left to the right. Each button's caption is the price of the goods it moves.
  row.button[0] = Control<NPlexa::CButton>(name("HDF_BtnLinks_%02d", "HDC_BtnLinks_Ammo_%02d"), "CButton");
  row.button[1] = Control<NPlexa::CButton>(name("HDF_BtnRechts_%02d", "HDC_BtnRechts_Ammo_%02d"), "CButton");
  for (int b = 0; b < 2; ++b) {
    // Holding a button repeats the click, so one press can move many units.
    row.button[b]->Repeat(true);
    row.button[b]->RepeatRate(kRepeatRate);
    row.button[b]->RepeatDelay(kRepeatDelay);
  }
  row.button[0]->ConnectClicked([this, kind] { OnMoveLeft(kind); });
  row.button[1]->ConnectClicked([this, kind] { OnMoveRight(kind); });
  row.amountText[0] =
      Control<NPlexa::CTextBox>(name("HDF_MengenFeld_Links_%02d", "HDC_MengenFeld_Links_Ammo_%02d"), "CTextBox");
  row.amountText[1] =
      Control<NPlexa::CTextBox>(name("HDF_MengenFeld_Rechts_%02d", "HDC_MengenFeld_Rechts_Ammo_%02d"), "CTextBox");
  if (!cargo) {
    // The right average box is "HDF_Avg_NN" and the left one carries a trailing "l". Both start
    // empty; cargo rows have none.
    row.averageText[1] = Control<NPlexa::CTextBox>(FormatText("HDF_Avg_%02d", n), "CTextBoxEx");
    row.averageText[0] = Control<NPlexa::CTextBox>(FormatText("HDF_Avg_%02dl", n), "CTextBoxEx");
    row.averageText[0]->SetText(u"");
    row.averageText[1]->SetText(u"");
  }
}

// --- closing -----------------------------------------------------------------------------------

void CHandelsFenster::Close() {
  // The cursor that OpenSlider hid is restored, and the selection and the radio group are dropped.
  m_Cursor.Restore();
  m_iSelectedRow = -1;
  m_pUnits.reset();
  // The screen is detached before the pages are destroyed, so the controller never holds a
  // destroyed page as its screen.
  SetScreen(nullptr);
  // The pages and the kit go; their controls are forgotten as they go (ObjectGone).
  for (CDrawable* page : {m_pGoodsScreen, m_pCargoScreen, m_pSliderKit})
    if (page) page->Destroy();
  CBaseControl::Close();
}

void CHandelsFenster::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  if (object == m_pSliderKit) m_pSliderKit = nullptr;
  // Only the loss of a page unbinds the rows. The kit's loss clears only its own pointer, and any
  // other object stops here.
  if (object != m_pGoodsScreen && object != m_pCargoScreen) return;
  // Either page going takes the window's controls with it: the window is unbound.
  m_pGoodsScreen = m_pCargoScreen = nullptr;
  // The goods rows run to kGoodsRows, and the cargo rows stop at kCargoRows as well.
  for (SRow* rows : {m_GoodsRows, m_CargoRows})
    for (int i = 0; i < kGoodsRows && (rows == m_GoodsRows || i < kCargoRows); ++i) {
      // Amounts and prices survive the unbinding. Every control pointer, the shortage flags and
      // the averages go back to their defaults.
      const SRow kept = rows[i];
      rows[i] = SRow{};
      for (int s = 0; s < 2; ++s) {
        rows[i].amount[s] = kept.amount[s];
        rows[i].price[s] = kept.price[s];
      }
    }
  for (auto& side : m_pSymbols)
    for (CDrawable*& symbol : side) symbol = nullptr;
  m_pSlider[0] = m_pSlider[1] = nullptr;
  m_pModal = nullptr;
  m_pAddInfo[0] = m_pAddInfo[1] = nullptr;
  m_pTitle[0] = m_pTitle[1] = nullptr;
  m_pSailorsBg = m_pSettlersBg = nullptr;
  m_pMiniIcon[0] = m_pMiniIcon[1] = nullptr;
  m_pMiniIconA[0] = m_pMiniIconA[1] = nullptr;
  m_pSailorsText = m_pSettlersText = m_pConvoyText = m_pCannonsText = nullptr;
  m_pCrewText[0] = m_pCrewText[1] = nullptr;
  for (CDrawable*& marker : m_pMessagePos) marker = nullptr;
}

// The cargo page is not the screen, so it is shown here, and only while the window is visible and
// on the cargo page.
void CHandelsFenster::Show(bool visible) {
  CBaseControl::Show(visible);
  if (m_pCargoScreen) m_pCargoScreen->Show(visible && m_bCargoPage);
}

// --- sides -------------------------------------------------------------------------------------

void CHandelsFenster::Reset() {
  // Both sides become unset (kind 0). The rows' numbers are cleared but their controls stay bound.
  m_Sides[0] = m_Sides[1] = SSide{};
  m_bPricesShown = false;
  for (SRow* rows : {m_GoodsRows, m_CargoRows})
    for (int i = 0; i < (rows == m_GoodsRows ? kGoodsRows : kCargoRows); ++i) {
      rows[i].amount[0] = rows[i].amount[1] = 0;
      rows[i].price[0] = rows[i].price[1] = 0;
      rows[i].average[0] = rows[i].average[1] = 0;
      // The production marks are the town's: a pairing without the town shows none.
      if (rows[i].marker) rows[i].marker->Show(false);
    }
}

uint32_t CHandelsFenster::GetSideHandle(int32_t side, int32_t kind) const {
  // The result is 0xFFFFFFFF for a side out of range, a side of another kind, or a query for kind
  // 0.
  if (side < 0 || side > 1 || m_Sides[side].kind != kind || kind == 0) return 0xFFFFFFFFu;
  return m_Sides[side].handle;
}

int32_t CHandelsFenster::GetMenuHandle(int index) const {
  // The result is -1 for an index out of range or an unset side; otherwise the handle is cast to
  // int32_t.
  if (index < 0 || index > 1 || m_Sides[index].kind == 0) return -1;
  return static_cast<int32_t>(m_Sides[index].handle);
}

void CHandelsFenster::SetSide(int32_t side, int32_t kind, uint32_t handle) {
  if (side < 0 || side > 1) return;
  // The side is cleared first, so a handle that does not resolve leaves the side unset (kind 0).
  m_Sides[side] = SSide{};
  // The side's symbol shows only for kinds 1 to 3; any other kind hides all three.
  for (int k = 0; k < 3; ++k)
    if (m_pSymbols[side][k]) m_pSymbols[side][k]->Show(k + 1 == kind);
  if (NPlexa::CTextBox* title = m_pTitle[side]) {
    if (kind == kTown)
      title->SetText(TownName(CStadtHandle(handle)));
    else if (kind == kConvoy)
      title->SetText(Text("IDCV_KONVOI"));
    else if (kind == kOffice)
      title->SetText(Text("IDCV_LAGER"));
  }
  // The handle is stored even when it does not resolve. Because the kind stays 0 in that case,
  // FindSide and Update ignore the side.
  m_Sides[side].handle = handle;
  const bool resolves = (kind == kConvoy && CConvoyHandle(handle).Get()) ||
                        (kind == kOffice && CKontorHandle(handle).Get()) || (kind == kTown && CStadtHandle(handle).Get());
  if (!resolves) return;
  m_Sides[side].kind = kind;
  // Only the page on view is refilled; the other page is refilled by Update after the page
  // changes.
  if (m_bCargoPage)
    FillCargoRows(side);
  else
    FillGoodsRows(side);
  const bool town = FindSide(kTown) >= 0;
  // The sailors and settlers rows need a town facing a convoy on the cargo page. Their info boxes
  // need a town facing either a convoy or an office.
  ShowExtraCargoRows(m_bCargoPage && town && FindSide(kConvoy) >= 0, m_bCargoPage && town && FindSide(kOffice) >= 0);
  Update();
}

// Only sides that already hold a different convoy switch to the chosen one; town, office and unset
// sides keep what they hold.
void CHandelsFenster::OnConvoySelected(CConvoyHandle convoy) {
  for (int side = 0; side < 2; ++side)
    if (m_Sides[side].kind == kConvoy && m_Sides[side].handle != convoy.GetValue())
      SetSide(side, kConvoy, convoy.GetValue());
}

int CHandelsFenster::FindSide(int32_t kind) const {
  // When both sides hold the same kind, side 0 is found.
  for (int side = 0; side < 2; ++side)
    if (m_Sides[side].kind == kind) return side;
  return -1;
}

CStadtHandle CHandelsFenster::SidesTown() const {
  const int side = FindSide(kTown);
  // With no town side, an empty handle is returned, whose Get() callers test.
  return side >= 0 ? CStadtHandle(m_Sides[side].handle) : CStadtHandle();
}

CConvoyHandle CHandelsFenster::SidesConvoy() const {
  const int side = FindSide(kConvoy);
  return side >= 0 ? CConvoyHandle(m_Sides[side].handle) : CConvoyHandle();
}

// The goods page stays shown on both pages because it is the screen the cargo page lies over. Only
// the goods symbols give way to the cargo symbols.
void CHandelsFenster::SetCargoPage(bool cargo) {
  m_bCargoPage = cargo;
  if (m_pGoodsScreen) m_pGoodsScreen->Show(true);
  if (m_pCargoScreen) m_pCargoScreen->Show(cargo);
  for (SRow& row : m_GoodsRows)
    if (row.symbol) row.symbol->Show(!cargo);
  for (SRow& row : m_CargoRows)
    if (row.symbol) row.symbol->Show(cargo);
  const bool town = FindSide(kTown) >= 0;
  ShowExtraCargoRows(cargo && town && FindSide(kConvoy) >= 0, cargo && town && FindSide(kOffice) >= 0);
}

void CHandelsFenster::SetUnits(int32_t n) {
  TransferUnits() = n;
  Update();
  // The mapping sends 1 to 0, 10 to 1 and any other value to 2, capped at the last button. For
  // example, n = 100 selects button 2, but only button 1 in a group of two buttons.
  if (m_pUnits && m_pUnits->GetCount() > 0) m_pUnits->Select(std::min(n == 1 ? 0 : n == 10 ? 1 : 2, m_pUnits->GetCount() - 1));
}

int32_t CHandelsFenster::GetAmountStep() const { return TransferUnits(); }

// --- refresh -----------------------------------------------------------------------------------

void CHandelsFenster::Update() {
  // A missing or hidden screen skips the whole refill, including the add info and the cargo info.
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  for (int side = 0; side < 2; ++side) {
    if (m_Sides[side].kind == 0) continue;
    if (m_bCargoPage)
      FillCargoRows(side);
    else
      FillGoodsRows(side);
  }
  UpdateAddInfo();
  UpdateCargoInfo();
}

CHandelsFenster::SRow* CHandelsFenster::RowOf(int row) {
  // Indices outside RowCount() give null, so -1 (no selection) is accepted by every caller.
  if (row < 0 || row >= RowCount()) return nullptr;
  return &Rows()[row];
}

void CHandelsFenster::FillGoodsRows(int side) {
  const int other = 1 - side;
  const SSide& s = m_Sides[side];
  const SSide& o = m_Sides[other];
  // A price can only come from a town. With no town on either side, every price stays 0 and the
  // buttons show no caption.
  const CStadtHandle otherTown = o.kind == kTown ? CStadtHandle(o.handle) : CStadtHandle();
  for (int k = 0; k < kGoodsRows; ++k) {
    SRow& row = m_GoodsRows[k];
    const uint8_t goods = static_cast<uint8_t>(k);
    int32_t amount = 0;
    int32_t average = 0;
    bool shortage = false;
    if (s.kind == kTown) {
      const CStadt* town = CStadtHandle(s.handle).Get();
      // An unresolved town, convoy or office leaves the row with its earlier values.
      if (!town) continue;
      amount = town->GetGoods().GetUnits(goods);
      shortage = town->IsGoodsScarce(goods);
      // The production marker shows when bit k of the town's goods mask is set; only the first 16
      // kinds can show one.
      if (row.marker) row.marker->Show(k < 16 && (town->GetGoodsMask() >> k & 1) != 0);
    } else if (s.kind == kConvoy) {
      const CKonvoi* convoy = CConvoyHandle(s.handle).Get();
      if (!convoy) continue;
      amount = convoy->GetGoods(goods);
      // A convoy's average purchase price is shown only on the right side; an office's average
      // price shows on either side.
      if (side == 1 && amount > 0) average = convoy->GetAveragePrice(goods);
    } else if (s.kind == kOffice) {
      const CKontor* office = CKontorHandle(s.handle).Get();
      if (!office) continue;
      amount = office->GetStore().GetUnits(goods);
      if (amount > 0) average = office->GetAveragePrice(goods);
    }
    // The price is quoted for what one click moves. With a unit of 10, a holding of 4 is quoted
    // for 4, while holdings of 0 or of 25 are quoted for 10.
    const int32_t n = amount > 0 && amount < TransferUnits() ? amount : TransferUnits();
    int32_t price = 0;
    // A town side is quoted its own buying price. A convoy or an office facing a town is quoted
    // the sell price of that other town.
    if (s.kind == kTown)
      price = GetBuyUnitPrice(CStadtHandle(s.handle), k, n, nullptr);
    else if (otherTown.Get())
      price = GetSellUnitPrice(otherTown, k, n, nullptr);
    row.amount[side] = amount;
    row.shortage[side] = shortage;
    row.average[side] = average;
    // The button that moves toward the other side carries this side's price.
    row.price[other] = price;
    UpdateRow(row, k);
  }
}

void CHandelsFenster::FillCargoRows(int side) {
  const int other = 1 - side;
  const SSide& s = m_Sides[side];
  const SSide& o = m_Sides[other];
  const CStadtHandle otherTown = o.kind == kTown ? CStadtHandle(o.handle) : CStadtHandle();
  // The sailors and settlers rows only take part when a town faces a convoy, in either order.
  const bool townConvoy = (s.kind == kTown && o.kind == kConvoy) || (s.kind == kConvoy && o.kind == kTown);
  for (int k = 0; k < kCargoRows; ++k) {
    // Skipped rows keep their earlier values; ShowExtraCargoRows hides them in this case.
    if ((k == kSailors || k == kSettlers) && !townConvoy) continue;
    SRow& row = m_CargoRows[k];
    const uint8_t kind = static_cast<uint8_t>(k);
    int32_t amount = 0;
    // The sailors row is never priced, so its buttons carry no caption.
    bool priced = k != kSailors;
    if (s.kind == kTown) {
      const CStadt* town = CStadtHandle(s.handle).Get();
      if (!town) continue;
      // From a town, the sailors row reads the sailors available to the player, the settlers row
      // reads the town's surplus, and any other row reads the stock of that weapon kind.
      amount = k == kSailors    ? town->GetSailors(GetPlayerHandle())
               : k == kSettlers ? town->GetSettlerSurplus()
                                : town->GetGoods().GetWeaponCount(kind);
    } else if (s.kind == kConvoy) {
      const CKonvoi* convoy = CConvoyHandle(s.handle).Get();
      if (!convoy) continue;
      amount = k == kSailors ? convoy->GetCrew() : k == kSettlers ? convoy->GetGoods(kSettlersGoods) : convoy->GetArmsAmount(kind);
    } else if (s.kind == kOffice) {
      const CKontor* office = CKontorHandle(s.handle).Get();
      if (!office) continue;
      // An office only ever faces the sailors and settlers rows through the skip above, so it only
      // counts weapons.
      amount = office->GetStore().GetWeaponCount(kind);
    }
    // A holding of 35 balls shows as 3, and the 5 left over can never be moved from this row.
    if (IsShot(k)) amount /= 10;
    const int32_t n = amount > 0 && amount < TransferUnits() ? amount : TransferUnits();
    int32_t price = 0;
    if (priced) {
      if (s.kind == kTown)
        price = GetBuyUnitPrice(CStadtHandle(s.handle), k, n, nullptr);
      else if (otherTown.Get())
        price = GetSellUnitPrice(otherTown, k, n, nullptr);
    }
    row.amount[side] = amount;
    // Cargo rows never show a shortage colour.
    row.shortage[side] = false;
    row.price[other] = price;
    UpdateRow(row, k);
  }
}

int32_t CHandelsFenster::GetBuyUnitPrice(CStadtHandle town, int kind, int32_t n, int32_t* total) const {
  int32_t sum = 0;
  // The count is clamped to 0..32767 so that it fits the int16_t that GetBuyPrice takes.
  const int32_t count = std::clamp<int32_t>(n, 0, 32767);
  // Goods and settlers are priced as goods, with settlers priced as kSettlersGoods. Other cargo is
  // priced as weapons, and shot counts ten balls for each unit.
  if (!m_bCargoPage || kind == kSettlers) {
    const uint8_t goods = static_cast<uint8_t>(m_bCargoPage ? kSettlersGoods : kind);
    sum = GetBuyPrice(goods, town, static_cast<int16_t>(count), GetPlayerHandle(), SidesConvoy());
  } else {
    sum = GetWeaponBuyPrice(town, static_cast<uint8_t>(kind), IsShot(kind) ? count * 10 : count);
  }
  if (total) *total = sum;
  return UnitPrice(sum, count);
}

int32_t CHandelsFenster::GetSellUnitPrice(CStadtHandle town, int kind, int32_t n, int32_t* total) const {
  int32_t sum = 0;
  const int32_t count = std::clamp<int32_t>(n, 0, 32767);
  if (m_bCargoPage && kind == kSettlers) {
    // Settlers are not sold: the town pays the fare of those it needs.
    const CHaendler* player = GetPlayerHandle().Get();
    // The unit figure is the fare for one settler and the total is the fare for count settlers;
    // both are 0 when there is no player.
    const int32_t unit = player ? player->GetSettlerPrice(town, 1) : 0;
    if (total) *total = player ? player->GetSettlerPrice(town, count) : 0;
    return unit;
  }
  if (!m_bCargoPage)
    sum = GetSellPrice(static_cast<uint8_t>(kind), town, static_cast<int16_t>(count));
  else
    sum = GetWeaponSellPrice(town, static_cast<uint8_t>(kind), IsShot(kind) ? count * 10 : count);
  if (total) *total = sum;
  return UnitPrice(sum, count);
}

void CHandelsFenster::UpdateRow(SRow& row, int kind) {
  for (int side = 0; side < 2; ++side) {
    if (NPlexa::CTextBox* text = row.amountText[side]) {
      SetTextIfChanged(text, FormatNumber(row.amount[side], true));
      // Only a town side's amount can turn the shortage colour.
      const bool highlight = m_Sides[side].kind == kTown && row.shortage[side];
      text->SetTextColor(highlight ? m_uHighlightColour : m_uNormalColour);
    }
    if (NPlexa::CButton* button = row.button[side])
      button->SetCaption(row.price[side] > 0 ? FormatNumber(row.price[side], true) : std::u16string());
    if (NPlexa::CTextBox* average = row.averageText[side])
      SetTextIfChanged(average, row.average[side] > 0 ? FormatNumber(row.average[side], true) : std::u16string());
  }
  // Moving right needs goods on the left, and moving left needs goods on the right.
  bool toRight = row.amount[0] > 0;
  // A convoy on the right that is already at its cannon capacity or its maximum crew accepts no
  // more cannons or sailors, so the right button is disabled.
  if (m_bCargoPage && m_Sides[1].kind == kConvoy && (kind == kCannons || kind == kSailors)) {
    if (const CKonvoi* convoy = CConvoyHandle(m_Sides[1].handle).Get()) {
      if (kind == kCannons && convoy->GetArmsAmount(NGoods::KANONEN) >= convoy->GetCannonCapacity()) toRight = false;
      if (kind == kSailors && convoy->GetCrew() >= convoy->GetMaxCrew()) toRight = false;
    }
  }
  const bool enabled[2] = {row.amount[1] > 0, toRight};
  for (int b = 0; b < 2; ++b)
    if (NPlexa::CButton* button = row.button[b]) {
      button->Enable(enabled[b]);
      button->SetColorValue(enabled[b] ? kUsableColour : kUnusableColour);
    }
}

void CHandelsFenster::ShowExtraCargoRows(bool townConvoy, bool townOffice) {
  // The sailors and settlers rows are only offered when a town faces a convoy.
  for (int k : {kSailors, kSettlers}) {
    SRow& row = m_CargoRows[k];
    ShowAll({row.button[0], row.button[1], row.symbol, row.amountText[0], row.amountText[1]}, townConvoy);
  }
  const bool shown = townConvoy || townOffice;
  // With a town facing a convoy, markers 0 and 1 anchor the sailors and settlers boxes; otherwise
  // markers 2 and 3 do.
  const int first = townConvoy ? 0 : 2;
  CDrawable* const boxes[2][2] = {{m_pSailorsBg, m_pSailorsText}, {m_pSettlersBg, m_pSettlersText}};
  for (int i = 0; i < 2; ++i) {
    CDrawable* bg = boxes[i][0];
    CDrawable* text = boxes[i][1];
    if (!bg || !text) continue;
    if (CDrawable* marker = m_pMessagePos[first + i]) {
      // The text keeps its offset from its background. For example, a background at y = 100, a
      // text at 112 and a marker at 300 move to 300 and 312.
      const int distance = text->Pos().y - bg->Pos().y;
      bg->SetPos(bg->Pos().x, marker->Pos().y);
      text->SetPos(text->Pos().x, marker->Pos().y + distance);
    }
    bg->Show(shown);
    text->Show(shown);
  }
}

void CHandelsFenster::UpdateCargoInfo() {
  if (!m_bCargoPage || !m_pCargoScreen) return;
  const CStadt* town = nullptr;
  // The sailors and settlers texts are only filled while visible and with a town side, and town
  // stays null in every other case.
  if (m_pSailorsText && m_pSailorsText->IsVisible()) {
    town = SidesTown().Get();
    if (town) {
      SetTextIfChanged(m_pSailorsText, Keyed("IDCV_HDC_MATROSEN_JOIN", {FormatNumber(town->GetSailorCount(), true),
                                                                        FormatNumber(town->GetSailors(GetPlayerHandle()), true)}));
      const int32_t needed = town->GetSettlersNeeded();
      SetTextIfChanged(m_pSettlersText,
                       needed == 0 ? Text("IDCV_HDC_SIEDLER_NO_NEED") : Keyed("IDCV_HDC_SIEDLER_NEED", {FormatNumber(needed, true)}));
    }
  }
  const CKonvoi* convoy = SidesConvoy().Get();
  ShowAll({m_pConvoyText, m_pCannonsText, m_pMiniIcon[0], m_pMiniIcon[1]}, convoy != nullptr);
  // The crew texts and the second pair of mini icons need both a convoy and the town found above,
  // so they also stay hidden while the sailors text is hidden.
  ShowAll({m_pMiniIconA[0], m_pMiniIconA[1], m_pCrewText[0], m_pCrewText[1]}, convoy && town);
  if (!convoy) return;
  // The first figure counts the battle ships only and the second counts all ships, for both the
  // cannons and the crew.
  SetTextIfChanged(m_pCannonsText, FormatNumber(convoy->SumCannonCapacity(CConvoyShips::kBattleShips), true));
  SetTextIfChanged(m_pConvoyText, FormatNumber(convoy->SumCannonCapacity(CConvoyShips::kAllShips), true));
  SetTextIfChanged(m_pCrewText[0], FormatNumber(convoy->SumCrewCapacity(CConvoyShips::kBattleShips), true));
  SetTextIfChanged(m_pCrewText[1], FormatNumber(convoy->SumCrewCapacity(CConvoyShips::kAllShips), true));
}

void CHandelsFenster::UpdateAddInfo() {
  for (int side = 0; side < 2; ++side) {
    std::u16string text;
    // A town side and an unset side get an empty text.
    if (m_Sides[side].kind == kConvoy) {
      if (const CKonvoi* convoy = CConvoyHandle(m_Sides[side].handle).Get())
        text = RelationText(convoy->GetLoad(), convoy->GetCargoCapacity()) + Text("INTEXT_FASS");
    } else if (m_Sides[side].kind == kOffice) {
      if (const CKontor* office = CKontorHandle(m_Sides[side].handle).Get()) {
        const int64_t barrel = NGoods::GetBarrelSize();
        // Used space is rounded up to whole barrels: a load of 250 with a barrel size of 100 gives
        // 3.
        const int64_t used = (office->GetStore().GetTotalLoad() + barrel - 1) / barrel;
        const CKontorGewerbe& building = office->GetBuilding();
        // An office that stores without a warehouse shows the IDCV_LEER text in place of a
        // capacity.
        const std::u16string capacity = building.StoresWithoutWarehouse() ? Text("IDCV_LEER")
                                                                          : FormatNumber(building.GetCapacity(), true);
        text = Keyed("IDCV_FORMAT_RELATION", {FormatNumber(static_cast<int32_t>(used), true), capacity}) +
               Text("INTEXT_FASS");
      }
    }
    if (m_pAddInfo[side] && m_pAddInfo[side]->Text() != text) m_pAddInfo[side]->SetText(text);
  }
}

// --- moving goods ------------------------------------------------------------------------------

void CHandelsFenster::OnMoveLeft(int row) {
  const SRow* r = RowOf(row);
  if (!r) return;
  // One click moves at most one unit, and less when less is held. With a unit of 10 and 4 held on
  // the right, 4 move left.
  const int32_t n = std::min(r->amount[1], TransferUnits());
  if (n > 0) Transfer(1, 0, row, n);
}

void CHandelsFenster::OnMoveRight(int row) {
  const SRow* r = RowOf(row);
  if (!r) return;
  // This mirrors OnMoveLeft, moving from side 0 to side 1.
  const int32_t n = std::min(r->amount[0], TransferUnits());
  if (n > 0) Transfer(0, 1, row, n);
}

namespace {
// What the move of one row's kind changes, read before and after: a convoy's or an office's
// holding of it (the town's side would count other traders' trades too).
int32_t Holding(int32_t kind, uint32_t handle, bool cargo, int row) {
  const uint8_t k = static_cast<uint8_t>(row);
  if (kind == ITradeMenuPage::kConvoy) {
    const CKonvoi* convoy = CConvoyHandle(handle).Get();
    if (!convoy) return 0;
    // On the goods page the row index is the goods kind.
    if (!cargo) return convoy->GetGoods(k);
    if (row == CHandelsFenster::kSailors) return convoy->GetCrew();
    if (row == CHandelsFenster::kSettlers) return convoy->GetGoods(NGoods::SIEDLER);
    return convoy->GetArmsAmount(k);
  }
  if (kind == ITradeMenuPage::kOffice) {
    const CKontor* office = CKontorHandle(handle).Get();
    if (!office) return 0;
    return cargo ? office->GetStore().GetWeaponCount(k) : office->GetStore().GetUnits(k);
  }
  return 0;
}
}  // namespace

void CHandelsFenster::Transfer(int from, int to, int row, int32_t n) {
  // Only a move between the two different sides of a valid row, with a positive amount, goes on.
  if (from < 0 || from > 1 || to != 1 - from || n <= 0 || !RowOf(row)) return;
  const SSide& a = m_Sides[from];
  const SSide& b = m_Sides[to];
  const bool cargo = m_bCargoPage;
  // Shot moves in balls, so 3 units of shot move 30 balls.
  const int32_t count = cargo && IsShot(row) ? n * 10 : n;
  const uint8_t kind = static_cast<uint8_t>(row);
  const uint8_t goods = static_cast<uint8_t>(cargo && row == kSettlers ? kSettlersGoods : row);
  // The convoy, the office and the town are each taken from whichever side holds them. A side that
  // does not resolve yields null or an empty handle.
  CKonvoi* convoy = a.kind == kConvoy ? CConvoyHandle(a.handle).Get() : b.kind == kConvoy ? CConvoyHandle(b.handle).Get() : nullptr;
  CKontor* office = a.kind == kOffice ? CKontorHandle(a.handle).Get() : b.kind == kOffice ? CKontorHandle(b.handle).Get() : nullptr;
  const CStadtHandle town = a.kind == kTown ? CStadtHandle(a.handle) : b.kind == kTown ? CStadtHandle(b.handle) : CStadtHandle();
  // A convoy trades only where it lies, in the town of the window's other side; a store into
  // an office needs the convoy lying in the office's town (the store would refuse it with an
  // exception).
  if (convoy) {
    const CStadtHandle place = office ? office->GetTown() : town;
    if (convoy->GetState() != SHIPSTATE_TOWN || !(convoy->GetTownHandle() == place) || !place.Get()) return;
  }
  // The side measured: the convoy when there is one, else the office.
  const int measured = a.kind == kConvoy || (a.kind == kOffice && b.kind != kConvoy) ? from : to;
  // The holding is read before the trade, so that the trade methods' results do not matter and
  // only the real change counts.
  const int32_t before = Holding(m_Sides[measured].kind, m_Sides[measured].handle, cargo, row);
  int32_t menu = 0;
  // Six pairings trade: town to convoy and back, town to office and back, and office to convoy and
  // back. Each pairing calls the trade method of the convoy or the office.
  if (a.kind == kTown && b.kind == kConvoy && convoy) {
    menu = kMenuBuy;
    if (!cargo || row == kSettlers)
      convoy->BuyGoods(goods, count);
    else if (row == kSailors)
      convoy->HireSailors(count);
    else
      convoy->BuyArms(kind, count);
  } else if (a.kind == kConvoy && b.kind == kTown && convoy) {
    menu = kMenuSell;
    if (!cargo || row == kSettlers)
      convoy->SellGoods(goods, count);
    else if (row == kSailors)
      convoy->DischargeSailors(count);
    else
      convoy->SellArms(kind, count);
  } else if (a.kind == kTown && b.kind == kOffice && office) {
    menu = kMenuBuy;
    if (cargo)
      office->BuyWeaponsFromTown(kind, count);
    else
      office->BuyGoodsFromTown(goods, count);
  } else if (a.kind == kOffice && b.kind == kTown && office) {
    menu = kMenuSell;
    if (cargo)
      office->SellWeaponsToTown(kind, count);
    else
      office->SellGoodsToTown(goods, count);
  } else if (a.kind == kOffice && b.kind == kConvoy && office && convoy) {
    menu = kMenuLoad;
    if (cargo)
      convoy->TakeArmsFromKontor(kind, count);
    else
      convoy->TakeFromKontor(goods, count);
  } else if (a.kind == kConvoy && b.kind == kOffice && office && convoy) {
    menu = kMenuStore;
    if (cargo)
      convoy->StoreArms(kind, count);
    else if (goods < kSettlersGoods && FindKontor(convoy->GetOwner(), convoy->GetTownHandle()) == office)
      convoy->StoreGoods(goods, count);
  }
  // A pairing that matched none of the branches (two towns, or an unresolved convoy or office)
  // does nothing and reports nothing.
  if (menu == 0) return;
  // The holding can grow or shrink, so the change is taken as an absolute value.
  const int32_t moved = std::abs(Holding(m_Sides[measured].kind, m_Sides[measured].handle, cargo, row) - before);
  Update();
  // The missions learn what really moved (balls for shot), and nothing of a move that moved
  // nothing.
  if (moved == 0) return;
  // Settlers are reported as their goods kind and every other row as its index. The amount is the
  // measured change, so shot reports balls.
  RaiseGameMenuEvent(menu, 0, true, cargo && row == kSettlers ? kSettlersGoods : row, moved);
}

// --- the transfer slider -------------------------------------------------------------------------

void CHandelsFenster::ShowSliderPrices(CTransferSlider& slider, bool shown) {
  // The slider's child controls and its price labels are shown or hidden together.
  slider.ShowChildren(shown);
  ShowAll({slider.Icon(), slider.LeftText(), slider.RightText(), slider.FirstLabel(), slider.SecondLabel()}, shown);
}

void CHandelsFenster::OpenSlider(int row) {
  SRow* r = RowOf(row);
  CTransferSlider* slider = ActiveSlider();
  // A slider needs a valid row, a slider for the page on view, and a bound symbol to sit beside.
  if (!r || !slider || !r->symbol) return;
  m_iSelectedRow = row;
  if (m_pModal) {
    m_pModal->Show(true);
    m_pModal->ToFront();
  }
  slider->Show(true);
  slider->ToFront();
  const bool town = FindSide(kTown) >= 0;
  // A settlers row facing a town labels the first price as a fare; every other row labels it as a
  // unit price.
  slider->SetLabels(Text(m_bCargoPage && town && row == kSettlers ? "IDCV_FAHRTGELD" : "IDCV_STUECKPREIS"),
                    Text("IDCV_GESAMTPREIS"));
  slider->SetPos(r->symbol->Pos() + kSliderOffset);
  // Prices need a town side, and the sailors row on the cargo page never shows them.
  m_bPricesShown = town && !(m_bCargoPage && row == kSailors);
  ShowSliderPrices(*slider, m_bPricesShown);
  slider->SetButtonNumber(0);
  slider->SetNumbers(0, 0);
  slider->SetFlagged(false);
  // The first bound is the right side's holding and the second is the left side's, with negative
  // holdings taken as 0.
  slider->SetRange(static_cast<uint32_t>(std::max(0, r->amount[1])), static_cast<uint32_t>(std::max(0, r->amount[0])));
  slider->UpdateTexts();
  // The numbers and texts are set to zero again once the drag has begun.
  slider->BeginDrag();
  slider->SetNumbers(0, 0);
  slider->UpdateTexts();
  r->symbol->HideHover();
  // The cursor stays hidden until CloseSlider or Close restores it.
  m_Cursor.Hide();
}

void CHandelsFenster::OnSliderValue(int value) {
  CTransferSlider* slider = ActiveSlider();
  SRow* r = RowOf(m_iSelectedRow);
  if (!slider || !r || !slider->IsVisible()) return;
  int32_t v = value;
  // A negative value moves from the right side and a positive value from the left, and it is
  // limited by the giving side's holding.
  const int32_t giving = v < 0 ? r->amount[1] : r->amount[0];
  // Only an amount below the whole holding is rounded, so the whole holding can always be chosen
  // exactly.
  if (v != 0 && std::abs(v) < giving) v = RoundTransferAmount(v, giving);
  const int32_t shown = std::abs(v);
  slider->SetButtonNumber(shown);
  int32_t unit = 0, total = 0;
  if (m_bPricesShown && v != 0) {
    const int townSide = FindSide(kTown);
    const CStadtHandle town = SidesTown();
    // Goods leaving the town are quoted at its buying price, and goods reaching it at its selling
    // price.
    const bool leavesTown = (townSide == 0 && v > 0) || (townSide == 1 && v < 0);
    unit = leavesTown ? GetBuyUnitPrice(town, m_iSelectedRow, shown, &total)
                      : GetSellUnitPrice(town, m_iSelectedRow, shown, &total);
  }
  slider->SetNumbers(unit, total);
  const CHaendler* player = GetPlayerHandle().Get();
  // The product is taken in 64 bits: a unit price of 40,000 times 60,000 units would overflow
  // int32_t.
  slider->SetFlagged(player && int64_t{player->GetMoney()} < int64_t{unit} * v);
  slider->UpdateTexts();
}

// A left release gives from side 1 and a right release from side 0.
void CHandelsFenster::OnSliderLeft(int amount) { ReleaseSlider(amount, 1); }
void CHandelsFenster::OnSliderRight(int amount) { ReleaseSlider(amount, 0); }

void CHandelsFenster::ReleaseSlider(int amount, int giver) {
  CTransferSlider* slider = ActiveSlider();
  SRow* r = RowOf(m_iSelectedRow);
  if (r && slider && slider->IsVisible()) {
    // The amount is rounded against the giver's holding, as OnSliderValue rounds it for display.
    const int32_t n = RoundTransferAmount(amount, r->amount[giver]);
    if (n > 0) Transfer(giver, 1 - giver, m_iSelectedRow, n);
  }
  // The slider closes whether or not anything moved.
  CloseSlider();
}

void CHandelsFenster::CloseSlider() {
  if (m_pModal) m_pModal->Show(false);
  // Both pages' sliders are hidden, not just the one on view.
  for (CTransferSlider* slider : m_pSlider)
    if (slider) slider->Show(false);
  m_iSelectedRow = -1;
  m_Cursor.Restore();
}

// --- registration --------------------------------------------------------------------------------

FnMenuPage MakeTradePageCreator() {
  // Each call of the returned factory makes a new trade window, and the menu it is given is not
  // used.
  return [](CGameMenu&) { return std::make_unique<CHandelsFenster>(); };
}
