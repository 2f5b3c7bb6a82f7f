/*
 * Drives the warehouse manager page, where the player chooses, per goods and per side (buying or
 * selling), whether the office trades that goods, together with an amount and a price limit. Setup
 * binds each row's edit boxes, toggle, mark, info texts and slider buttons, plus one shared
 * transfer slider and a minimum-stock button. ShowOffice sets the office, town and mode, and
 * FillRows redraws every row from the office's trade settings. Toggles, edits and the slider write
 * back through EnableTrade, SetTradeLimits and the settings flags, and a price is also remembered
 * on a trader. While an edit box has focus, the page switches off the game's hotkeys and pushes an
 * input lock, and gives both back on focus loss or Close.
 */
#include "Frontend2D/Logbook/LagerVerwalter.h"

#include <algorithm>
#include <string>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Logbook/PageFigures.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/Event.h"
#include "plexa/StringManager.h"
#include "plexa/Static.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
// The look a slider button is set back to once its drag ends.
constexpr int kLookUp = NPlexa::CButton::LOOK_NORMAL;

template <class T>
T* Indexed(const char* format, int32_t index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// A box's text as a whole number: digits only, anything else reads 0; at most 65,535 (a
// larger number is no limit the office keeps).
int32_t ReadNumber(const NPlexa::CEditBox* box) {
  if (!box || box->Text().empty()) return 0;
  int64_t value = 0;
  for (char16_t c : box->Text()) {
    if (c < u'0' || c > u'9') return 0;
    // Capping at every digit keeps the product small, so "70000" reads as 65,535 (7, 70, 700,
    // 7000, then capped) and never overflows.
    value = std::min<int64_t>(value * 10 + (c - u'0'), 0xFFFF);
  }
  return int32_t(value);
}

// The limits of one side of the office's settings for a goods: {amount, price}.
struct SLimits {
  int32_t amount = 0, price = 0;
};
// Buying reads upTo and maxPrice, selling reads keep and minPrice. Without settings, or with a
// goods index out of range, both limits are 0.
SLimits SideLimits(const CKontor& office, int32_t mode, int32_t goods) {
  const CKontor::STradeSettings* settings = office.GetTradeSettings();
  if (!settings || goods < 0 || goods >= NGoods::CARDWAREN) return {};
  const size_t g = size_t(goods);
  return mode == CKontor::kBuy ? SLimits{settings->upTo[g], settings->maxPrice[g]}
                               : SLimits{settings->keep[g], settings->minPrice[g]};
}

// Each side has its own bit in the office's settings flags, so the minimum-stock choice is kept
// separately for buying and selling.
uint8_t MinimumStockBit(int32_t mode) { return mode == CKontor::kBuy ? 0x1 : 0x2; }
}  // namespace

CLagerVerwalter::CLagerVerwalter() { ResetControls(); }

// The page filters its edit boxes' events; the destructor unhooks itself from any box still bound.
CLagerVerwalter::~CLagerVerwalter() {
  for (SRow& row : m_rows)
    for (NPlexa::CEditBox* box : {row.amount, row.price})
      if (box) box->RemoveEventFilter(this);
}

CKontor* CLagerVerwalter::Office() const { return m_office.Get(); }

void CLagerVerwalter::ShowOffice(CStadtHandle town, CKontorHandle office, int32_t mode) {
  // SetKontor fills the rows under the old mode first; SetMode then refills only if the mode
  // actually changed.
  SetKontor(office, town);
  SetMode(mode);
}

void CLagerVerwalter::SetKontor(CKontorHandle office, CStadtHandle town) {
  m_office = office;
  m_town = town;
  FillRows();
}

void CLagerVerwalter::SetMode(int32_t mode) {
  // A repeat of the current mode does nothing, so the fill SetKontor just did stands.
  if (mode == m_mode) return;
  m_mode = mode;
  FillRows();
}

// --- setup and reset ---------------------------------------------------------------------------

void CLagerVerwalter::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  // The allowed characters come from a string-table entry and are applied to both boxes of every
  // row.
  const std::u16string digits = Text("IDCV_NUMBERS");
  for (int32_t i = 0; i < kRows; ++i) {
    SRow& row = m_rows[size_t(i)];
    row.amount = Indexed<NPlexa::CEditBox>("LWV_Edit_Fass_%02d", i, "CEditBox");
    // Every change of the text writes straight to the office; an amount edit leaves the remembered
    // price alone, while a price edit updates it.
    row.amount->SignalChanged().connect([this, i] { ApplyAmountEdit(i); });
    row.price = Indexed<NPlexa::CEditBox>("LWV_Edit_Gold_%02d", i, "CEditBox");
    row.price->SignalChanged().connect([this, i] { ApplyPriceEdit(i); });
    for (NPlexa::CEditBox* box : {row.amount, row.price}) {
      box->InstallEventFilter(this);
      box->AllowedChars(digits);
      // Escape leaves the box, which gives the game its keys back: a box that holds them would
      // otherwise keep them until the window closes.
      box->KillFocusOnEscape();
    }
    const char* iconButton = CIconButton::StaticClassName().c_str();
    row.goods = Indexed<CIconButton>("LWV_IcnBtn_%02d", i, iconButton);
    // Toggling a goods icon switches trading of that goods on or off for the current side.
    row.goods->SignalToggled().connect([this, i](bool on) { OnTradeToggled(on, i); });
    row.goods->SetTTip(kOptionalTooltips, GoodsName(i));
    row.mark = Indexed<NPlexa::CStatic>("LWV_P_%02d", i, "CStatic");
    row.stock = Indexed<NPlexa::CTextBoxEx>("LWV_InfoTxt1_%02d", i, "CTextBoxEx");
    row.growth = Indexed<NPlexa::CTextBoxEx>("LWV_InfoTxt2_%02d", i, "CTextBoxEx");
    row.amountSlider = Indexed<CIconButton>("LVW_FassSliderBtn_%02d", i, iconButton);
    row.amountSlider->ConnectClicked([this, i] { OnAmountSlider(i); });
    row.priceSlider = Indexed<CIconButton>("LVW_PriceSliderBtn_%02d", i, iconButton);
    row.priceSlider->ConnectClicked([this, i] { OnPriceSlider(i); });
  }
  // Tab would move on to the game's own key of it while the page is up: the page takes it.
  m_hotkeys = std::make_unique<CHotkeyTable>();
  // ResetControls drops this table, so the tab key is held only from Setup until Close.
  m_hotkeys->Install();
  const sigc::slot<int()> nothing = [] { return 1; };
  m_hotkeys->AddHotkey(kTabAction, kTabKey, &nothing, nullptr);
  m_slider = FindControl<CTransferSlider>("LWV_TransferSlider", CTransferSlider::StaticClassName().c_str());
  m_slider->Show(false);
  // The base slider's range fixes the track at 0 to 2 × kMiddle places, while OpenSlider's own
  // SetRange call sets how many positions share them.
  m_slider->CSlider::SetRange(0, 2 * CTransferSlider::kMiddle);
  // The three amount signals all close the slider through OnSliderDone; ConnectAmount follows each
  // move through OnSliderValue.
  m_slider->ConnectFourthAmount([this](int) { OnSliderDone(); });
  m_slider->ConnectLeftAmount([this](int) { OnSliderDone(); });
  m_slider->ConnectRightAmount([this](int) { OnSliderDone(); });
  m_slider->ConnectAmount([this](int position) { OnSliderValue(position); });
  m_slider->SetTwoSided(false);
  m_slider->ShowChildren(false);
  // The growth colours are sampled from two controls on the screen, as on the stock page.
  m_rising = TakeSampleColour("LVW_Color1");
  m_falling = TakeSampleColour("LVW_Color2");
  m_minimumStock = FindControl<NPlexa::CButton>("LVW_Mindesbestand", "CButton");
  // Kept hidden until ShowHint finds at least one traded goods.
  m_minimumStock->Show(false);
  m_minimumStock->SignalToggled().connect([this](bool on) { OnMinimumStockToggled(on); });
  m_minimumStock->ConnectClicked([] { PlaySfx(SFX_TYP_MENUCLICK_SOUND); });
}

void CLagerVerwalter::Close() {
  // The cursor hidden by an open slider is restored, and any keys the page took are returned
  // before the controls are cleared.
  m_cursor.Restore();
  GiveKeysBack();
  ResetControls();
  CBaseControl::Close();
}

void CLagerVerwalter::ResetControls() {
  m_hotkeys.reset();
  // After a reset no slider row is active and the slider kind is back to price.
  m_activeRow = -1;
  m_sliderKind = 0;
  for (SRow& row : m_rows) {
    for (NPlexa::CEditBox* box : {row.amount, row.price})
      if (box) box->RemoveEventFilter(this);
    // Filters are removed before the row is cleared, since the cleared pointers could no longer
    // reach the boxes.
    row = SRow();
  }
  m_slider = nullptr;
  m_minimumStock = nullptr;
  // kNoMode makes FillRows and every handler do nothing until a mode is set, and it makes the next
  // SetMode always refill.
  m_mode = kNoMode;
  CBaseControl::ResetControls();
}

void CLagerVerwalter::ObjectGone(NPlexa::CObject* object) {
  for (SRow& row : m_rows) {
    Forget(row.amount, object);
    Forget(row.price, object);
    Forget(row.goods, object);
    Forget(row.mark, object);
    Forget(row.stock, object);
    Forget(row.growth, object);
    Forget(row.amountSlider, object);
    Forget(row.priceSlider, object);
  }
  Forget(m_slider, object);
  Forget(m_minimumStock, object);
  CBaseControl::ObjectGone(object);
}

bool CLagerVerwalter::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Only events for edit boxes on a shown page matter, and returning false lets every event go on
  // to the box.
  if (!IsShown() || !event || !dynamic_cast<NPlexa::CEditBox*>(target)) return false;
  // The keys are taken only once, however many focus events arrive before the focus is lost.
  if (event->Type() == NPlexa::EVENT_FOCUS_GAINED && !m_keysTaken) {
    if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(false);
    if (CGameScreen* screen = GetGameScreen()) screen->PushInputLock(kInputLock);
    m_keysTaken = true;
  } else if (event->Type() == NPlexa::EVENT_FOCUS_LOST) {
    GiveKeysBack();
  }
  return false;
}

// Only what the page took goes back: a close while the in-game menu has the keys switched
// off leaves them off.
void CLagerVerwalter::GiveKeysBack() {
  if (!m_keysTaken) return;
  if (CGameScreen* screen = GetGameScreen()) screen->PopInputLock(kInputLock);
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
  m_keysTaken = false;
}

// --- the rows ----------------------------------------------------------------------------------

void CLagerVerwalter::FillRows() {
  const CKontor* office = Office();
  const CStadt* town = m_town.Get();
  // Rows need the minimum-stock button found by Setup; before Setup, or with no mode, nothing is
  // filled.
  if (m_mode == kNoMode || !office || !town || !m_minimumStock) return;
  const bool buying = m_mode == kBuying;
  bool anyEnabled = false;
  for (int32_t i = 0; i < kRows; ++i) {
    SRow& row = m_rows[size_t(i)];
    ShowLimits(i);
    HideStockInfo(i);
    // Both small labels of a row read the same text for the current side.
    for (const char* label : {"LWV_Min1Text_%02d", "LWV_Min2Text_%02d"})
      Indexed<NPlexa::CTextBox>(label, i, "CTextBox")->SetText(Text(buying ? "IDCV_MAX_P" : "IDCV_ABK_MIN"));
    // A traded goods shows its editors, while an untraded one shows its stock and growth instead.
    const bool enabled = office->IsTradeEnabled(m_mode, uint8_t(i));
    row.goods->SetChecked(enabled);
    if (enabled) {
      row.goods->SetColorValue(kTraded);
      anyEnabled = true;
    } else {
      ShowStockInfo(i);
      row.goods->SetColorValue(kUntraded);
    }
    ShowProductionMark(row.mark, *town, i);
    ShowRowEditors(i, enabled);
  }
  FindControl<NPlexa::CTextBox>("LWV_Caption", "CTextBox")->SetText(Text(buying ? "IDCV_WARENEINKAUF" : "IDCV_WARENVERKAUF"));
  ShowHint(anyEnabled);
  FindControl<NPlexa::CTextBox>("LWV_Hinweis", "CTextBox")->SetText(Text(buying ? "IDCV_LWE_HINWEIS_01" : "IDCV_LWV_HINWEIS_02"));
  // The checkbox reads this side's bit only; with flags 0x3 it is checked on both sides.
  m_minimumStock->SetChecked((office->GetSettingsFlags() & MinimumStockBit(m_mode)) != 0);
}

void CLagerVerwalter::ShowLimits(int32_t i) {
  const CKontor* office = Office();
  SRow& row = m_rows[size_t(i)];
  if (!office || !row.amount || !row.price) return;
  // With no settings yet, both boxes are blanked rather than showing the zero SideLimits would
  // give.
  if (!office->GetTradeSettings()) {
    row.amount->SetText(u"");
    row.price->SetText(u"");
    return;
  }
  const SLimits limits = SideLimits(*office, m_mode, i);
  row.amount->SetText(FormatNumber(limits.amount, false));
  row.price->SetText(FormatNumber(limits.price, false));
}

// Editors, their backgrounds, labels, icons and slider buttons all show or hide together with the
// row's trade toggle.
void CLagerVerwalter::ShowRowEditors(int32_t i, bool shown) {
  SRow& row = m_rows[size_t(i)];
  for (CDrawable* d : {static_cast<CDrawable*>(row.amount), static_cast<CDrawable*>(row.price)})
    if (d) d->Show(shown);
  for (const char* name : {"LWV_Edit1Bg_%02d", "LWV_Edit2Bg_%02d", "LWV_Min1Text_%02d", "LWV_Min2Text_%02d"})
    Indexed<NPlexa::CTextBox>(name, i, "CTextBox")->Show(shown);
  for (const char* name : {"LWV_IcnFass_%02d", "LWV_IcnGold_%02d"}) Indexed<NPlexa::CStatic>(name, i, "CStatic")->Show(shown);
  for (CDrawable* d : {static_cast<CDrawable*>(row.amountSlider), static_cast<CDrawable*>(row.priceSlider)})
    if (d) d->Show(shown);
}

void CLagerVerwalter::HideStockInfo(int32_t i) {
  SRow& row = m_rows[size_t(i)];
  if (row.stock) row.stock->Show(false);
  if (row.growth) row.growth->Show(false);
}

void CLagerVerwalter::ShowStockInfo(int32_t i) {
  const CKontor* office = Office();
  SRow& row = m_rows[size_t(i)];
  if (!office || !row.stock || !row.growth) return;
  const int32_t units = office->GetStore().GetUnits(uint8_t(i));
  // An empty stock gives an empty text, which hides the box. Otherwise barrels and the average
  // price go into one formatted line.
  row.stock->SetText(units <= 0 ? std::u16string()
                                : KeyText("IDCV_FORMAT_LAGER_GOOD", {FormatBarrels(units, false),
                                                                     FormatGold(office->GetAveragePrice(uint8_t(i)), false)}));
  row.stock->Show(!row.stock->Text().empty());
  // The growth box is shown only when SetGrowthText returns true.
  row.growth->Show(SetGrowthText(*row.growth, DailyGrowth(office->GetStore(), uint8_t(i)), m_rising, m_falling));
}

void CLagerVerwalter::ShowHint(bool anyEnabled) {
  if (!m_minimumStock) return;
  m_minimumStock->Show(anyEnabled);
  const bool buying = m_mode == kBuying;
  // Four hints: one per side while no goods is traded, and one per side once any goods is.
  const char* hint = anyEnabled ? (buying ? "IDCV_LWV_HINWEIS_04" : "IDCV_LWV_HINWEIS_03")
                                : (buying ? "IDCV_LWE_HINWEIS_00" : "IDCV_LWV_HINWEIS_01");
  FindControl<NPlexa::CTextBoxEx>("LWV_Hinweis_Text", "CTextBoxEx")->SetText(Text(hint));
  // The tooltip is set only when the button is shown.
  if (anyEnabled) m_minimumStock->SetTTip(kOptionalTooltips, Text(buying ? "IDT_LWV_HINWEIS_01" : "IDT_LWV_HINWEIS_00"));
}

// --- the player's settings ---------------------------------------------------------------------

void CLagerVerwalter::OnTradeToggled(bool on, int32_t i) {
  CKontor* office = Office();
  if (!office || m_mode == kNoMode || i < 0 || i >= kRows) return;
  // Turning a goods on can make it the first traded one, so the hint and button come up. Turning
  // one off leaves them as they are until the next FillRows.
  if (on) ShowHint(true);
  // CreateTradeSettings runs before the goods is enabled and any limit is written.
  office->CreateTradeSettings();
  office->EnableTrade(m_mode, uint8_t(i), on);
  ShowRowEditors(i, on);
  const SLimits limits = SideLimits(*office, m_mode, i);
  int32_t price = limits.price;
  // A stored price of zero or less falls back to the trader's remembered limit, or 0 when there is
  // no trader.
  if (price <= 0) {
    // The remembered price: the player's for his purchases, the office owner's for its sales.
    const CHaendler* trader = (m_mode == kBuying ? GetPlayerHandle() : office->GetOwner()).Get();
    price = trader ? trader->GetPriceLimit(uint8_t(i), uint8_t(m_mode)) : 0;
  }
  // The stored amount is kept, floored at 0 before the narrowing cast.
  office->SetTradeLimits(m_mode, uint8_t(i), uint16_t(price), uint16_t(std::max(limits.amount, 0)));
  // Rereads the limits just written back into the boxes.
  ShowLimits(i);
  SRow& row = m_rows[size_t(i)];
  if (!on) {
    ShowStockInfo(i);
    if (row.goods) row.goods->SetColorValue(kUntraded);
  } else {
    HideStockInfo(i);
    if (row.goods) row.goods->SetColorValue(kTraded);
  }
}

void CLagerVerwalter::OnMinimumStockToggled(bool on) {
  CKontor* office = Office();
  if (!office || m_mode == kNoMode) return;
  const uint8_t bit = MinimumStockBit(m_mode);
  // Sets or clears only this side's bit; clearing 0x2 from flags 0x3 leaves 0x1.
  office->SetSettingsFlags(uint8_t(on ? office->GetSettingsFlags() | bit : office->GetSettingsFlags() & ~bit));
}

void CLagerVerwalter::ApplyAmountEdit(int32_t i) { ApplyRow(i, false); }

void CLagerVerwalter::ApplyPriceEdit(int32_t i) { ApplyRow(i, true); }

// Writes both boxes every time, whichever one changed, and a box holding a non-digit writes 0.
// With remember set, the price also becomes the office owner's remembered limit for this goods and
// side.
void CLagerVerwalter::ApplyRow(int32_t i, bool remember) {
  CKontor* office = Office();
  if (!office || m_mode == kNoMode || i < 0 || i >= kRows) return;
  const SRow& row = m_rows[size_t(i)];
  const int32_t price = ReadNumber(row.price), amount = ReadNumber(row.amount);
  office->SetTradeLimits(m_mode, uint8_t(i), uint16_t(price), uint16_t(amount));
  if (!remember) return;
  if (CHaendler* owner = office->GetOwner().Get()) owner->SetPriceLimit(uint8_t(i), uint8_t(m_mode), uint16_t(price));
}

// --- the sliders -------------------------------------------------------------------------------

void CLagerVerwalter::OpenSlider(int32_t i, CIconButton* button, int32_t positions, int32_t position) {
  // Matched by SetModal(false) in OnSliderDone.
  SetModal(true);
  CDrawable* parent = dynamic_cast<CDrawable*>(m_slider->Parent());
  const NPlexa::CPoint origin = parent ? parent->AbsPos() : NPlexa::CPoint{};
  // Places the slider at the button plus kSliderOffset, in the coordinates of the slider's parent.
  m_slider->SetPos(button->AbsPos() - origin + kSliderOffset);
  m_slider->Show(true);
  m_slider->ToFront();
  m_slider->SetTwoSided(false);
  // A negative position count becomes 0, and the track then sits at place 0.
  m_positions = std::max(positions, 0);
  // The track's 200 places are spread over the positions: the place of a position reads back
  // as that position.
  m_slider->SetRange(0, uint32_t(m_positions));
  m_activeRow = i;
  position = std::clamp(position, 0, m_positions);
  const int32_t places = 2 * CTransferSlider::kMiddle;
  // Converts a position to a track place, rounding up: with 80 positions and position 25, (25 ×
  // 200 + 79) / 80 = 63.
  m_slider->SetValue(m_positions ? (position * places + m_positions - 1) / m_positions : 0);
  m_slider->BeginDrag();
  // The row's box shows the starting value at once, before any move.
  OnSliderValue(position);
  // Hidden for the drag; OnSliderDone and Close restore the cursor.
  m_cursor.Hide();
}

void CLagerVerwalter::OnPriceSlider(int32_t i) {
  const SRow* row = i >= 0 && i < kRows ? &m_rows[size_t(i)] : nullptr;
  if (!row || !row->priceSlider || !m_slider || m_mode == kNoMode) return;
  // Kind 0 is price and 1 is amount; OnSliderValue and OnSliderDone branch on it.
  m_sliderKind = 0;
  const SPriceBand band = GetPriceBand(uint8_t(i));
  m_minimumPrice = band.minimum;
  m_step = band.step;
  int32_t current = ReadNumber(row->price);
  // A box value outside the band starts the slider at the goods' base price.
  if (current < band.minimum || current > band.maximum) current = GetGoodsBasePrice(uint8_t(i));
  // With a minimum of 20, a step of 2 and a current price of 35, the slider starts at position (35
  // - 20) / 2 = 7.
  OpenSlider(i, row->priceSlider, band.Positions(), (current - band.minimum) / band.step);
}

void CLagerVerwalter::OnAmountSlider(int32_t i) {
  const CKontor* office = Office();
  const SRow* row = i >= 0 && i < kRows ? &m_rows[size_t(i)] : nullptr;
  if (!office || !row || !row->amountSlider || !m_slider || m_mode == kNoMode) return;
  m_sliderKind = 1;
  const uint16_t warehouses = office->GetBuilding().GetWarehouses();
  // Step and maximum grow with the warehouses: up to 2 gives 10 of 800, 3 or 4 gives 20 of 1600,
  // and more gives 50 of 4000. Each case yields 80 positions.
  m_step = warehouses <= 2 ? 10 : warehouses <= 4 ? 20 : 50;
  const int32_t maximum = warehouses <= 2 ? 800 : warehouses <= 4 ? 1600 : 4000;
  // The current amount is truncated to a step: 135 with a step of 20 starts at position 6.
  OpenSlider(i, row->amountSlider, maximum / m_step, SideLimits(*office, m_mode, i).amount / m_step);
}

void CLagerVerwalter::OnSliderValue(int32_t position) {
  if (m_activeRow < 0 || m_activeRow >= kRows) return;
  SRow& row = m_rows[size_t(m_activeRow)];
  if (m_sliderKind == 1) {
    // Shown only: the amount is applied when the drag ends.
    if (row.amount) row.amount->SetText(FormatNumber(m_step * position, false));
    return;
  }
  // The price follows the band: a minimum of 20, a step of 2 and position 7 give 34.
  const int32_t price = m_minimumPrice + m_step * position;
  if (row.price) row.price->SetText(FormatNumber(price, false));
  // The player's remembered price moves on each step, unlike the amount. The max with 0 keeps a
  // negative mode out of the unsigned cast.
  if (CHaendler* player = GetPlayerHandle().Get()) player->SetPriceLimit(uint8_t(m_activeRow), uint8_t(std::max(m_mode, 0)), uint16_t(price));
}

void CLagerVerwalter::OnSliderDone() {
  // A done signal with no open slider is ignored.
  if (m_activeRow < 0 || m_activeRow >= kRows) return;
  const int32_t i = m_activeRow;
  if (m_slider) m_slider->Show(false);
  SetModal(false);
  m_cursor.Restore();
  SRow& row = m_rows[size_t(i)];
  if (row.priceSlider) row.priceSlider->SetState(kLookUp);
  if (row.amountSlider) row.amountSlider->SetState(kLookUp);
  // The final value goes from the row's box through the same path as a typed edit, so a price also
  // ends up as the owner's remembered limit.
  if (m_sliderKind == 1)
    ApplyAmountEdit(i);
  else
    ApplyPriceEdit(i);
  // Clearing the active row makes later slider signals do nothing until the next slider opens.
  m_sliderKind = 0;
  m_activeRow = -1;
}

// --- the window's interval ---------------------------------------------------------------------

void CLagerVerwalter::Update() {
  const CKontor* office = Office();
  if (!IsShown() || !office || m_mode == kNoMode) return;
  // Each pass refreshes only the stock and growth of untraded goods; the limit boxes are not
  // rewritten here.
  for (int32_t i = 0; i < kRows; ++i)
    if (office->IsTradeEnabled(m_mode, uint8_t(i)))
      HideStockInfo(i);
    else
      ShowStockInfo(i);
}
