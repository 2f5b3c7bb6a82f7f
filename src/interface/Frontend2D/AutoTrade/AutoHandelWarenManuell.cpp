/*
 * Edits the manual trade orders of a station's goods records: one row per record, with an amount
 * box and, for market trades, a price box, always showing one side (unload or load) chosen in
 * m_side. AddRow copies a row template into a scroll client, lays the rows out and resizes the
 * screen. Edits come from the boxes, the arrow and percent buttons, the office/market buttons and
 * a value slider; they write the record's field for the current side through Amount, Price and
 * AtMarket, refresh the row and emit OrdersChanged, the slider doing so when it closes. Prices
 * that are set are also written to the player's price limit. Setup installs an event filter and an
 * input lock that Close removes again.
 */
#include "Frontend2D/AutoTrade/AutoHandelWarenManuell.h"

#include <algorithm>
#include <functional>

#include "Base/TextFormat.h"
#include "Frontend2D/AutoTrade/AutoTradeCenter.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/MarketPrice.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Slider.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "win/Window.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
constexpr int kSwitchIcon = 28;
constexpr CPoint kSwitchAt{10, 6};
constexpr uint32_t kRepeatRate = 200, kRepeatDelay = 250;
constexpr int32_t kRowGap = 5;
constexpr int32_t kSliderBelow = 12;
// How far OpenPriceSlider moves the system cursor to the left, and the jump the slider is then
// told to ignore.
constexpr int32_t kCursorJump = 300;
constexpr int32_t kMaxPrice = 32767;

void MakeRepeat(NPlexa::CButton* button) {
  button->Repeat(true);
  button->RepeatRate(kRepeatRate);
  button->RepeatDelay(kRepeatDelay);
}

// The leading number of a text (after blanks, with a sign), 0 for none; bounded so that a long
// row of digits does not overflow.
int64_t LeadingNumber(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  // A sign with no digits after it gives 0.
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
  return negative ? -value : value;
}
}  // namespace

CAutoHandelWarenManuell::CAutoHandelWarenManuell() = default;

CAutoHandelWarenManuell::~CAutoHandelWarenManuell() {
  if (GetScreen()) Close();
}

// References into the record: kUnload picks the unload fields and any other side the load fields,
// so callers write through the result.
int32_t& CAutoHandelWarenManuell::Amount(CAutoTradeDraftGood& good, int32_t side) {
  return side == kUnload ? good.unloadAmount : good.loadAmount;
}
int32_t& CAutoHandelWarenManuell::Price(CAutoTradeDraftGood& good, int32_t side) {
  return side == kUnload ? good.unloadPrice : good.loadPrice;
}
uint8_t& CAutoHandelWarenManuell::AtMarket(CAutoTradeDraftGood& good, int32_t side) {
  return side == kUnload ? good.unloadAtMarket : good.loadAtMarket;
}

// Cycles upward through 0, the steps, the maximum, kMax and back to 0: with maximum 100 and step
// 20, 90 gives 100, 100 gives kMax, and kMax gives 0.
int32_t CAutoHandelWarenManuell::AmountUp(int32_t amount, int32_t maximum, int32_t step) {
  if (amount == maximum) return kMax;
  if (amount == kMax) return 0;
  return std::min(amount + step, maximum);
}

// The reverse cycle: kMax gives the maximum, 0 gives kMax, and any other amount drops by a step to
// no less than 0, so 15 with step 20 gives 0.
int32_t CAutoHandelWarenManuell::AmountDown(int32_t amount, int32_t maximum, int32_t step) {
  if (amount == kMax) return maximum;
  if (amount == 0) return kMax;
  return std::max(amount - step, 0);
}

int32_t CAutoHandelWarenManuell::ParseAmount(const std::u16string& text, const std::u16string& maxText) {
  // The localized max text, compared after LowerAscii, means kMax; otherwise the leading number is
  // taken with negatives raised to 0: "40 units" gives 40 and "-5" gives 0.
  if (!maxText.empty() && LowerAscii(text) == LowerAscii(maxText)) return kMax;
  return int32_t(std::max<int64_t>(LeadingNumber(text), 0));
}

int32_t CAutoHandelWarenManuell::ParsePrice(const std::u16string& text) {
  // Negative figures become 0 before OrderPrice.
  return CAutoTradeCenter::OrderPrice(int32_t(std::max<int64_t>(LeadingNumber(text), 0)));
}

int32_t CAutoHandelWarenManuell::ScalePrice(int32_t price, int32_t percent) {
  // Done in 64 bits so that percent x price cannot overflow: 200 at 105 gives 210, and 210 at 95
  // gives 19950 / 100 = 199 before OrderPrice.
  return CAutoTradeCenter::OrderPrice(int32_t(int64_t(percent) * price / 100));
}

int32_t CAutoHandelWarenManuell::StepHeight(int32_t a) {
  // Capped at 500, then rounded up to a multiple of 50, never below 200: 201 gives 50 x (4 +
  // 50/50) = 250, 480 gives 500, and 900 gives 500.
  a = std::min(a, 500);
  if (a <= 200) return 200;
  return 50 * (4 + (a - 200 + 49) / 50);
}

// --- setting up ------------------------------------------------------------------------------

void CAutoHandelWarenManuell::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  CDrawable* screen = GetScreen();
  m_background = FindChildControl(*screen, "AHM_BgPergament", "CStatic");
  m_posider = FindChildControl(*screen, "AHM_Posider", "CDrawable");
  auto* percentReset = FindChildControl<NPlexa::CButton>(*screen, "AHM_Einladen_Pro", "CButton");
  // SetPercent(100) resets the market prices on the current side to the goods' base prices.
  percentReset->ConnectClicked([this] { SetPercent(100); });

  m_scrollBar = FindChildControl<NPlexa::CSlider>(*screen, "AHM_VerticalSlider", "CSlider");
  // The slider value is the scroll offset, and the rows are shifted up by that much.
  m_scrollBar->SignalValueChanged().connect([this](int value) {
    m_scrollOffset = value;
    LayoutRows(-value);
  });
  // UpdateScrollBar shows the bar only once the rows overflow the scroll client.
  m_scrollBar->Show(false);
  for (NPlexa::CButton* arrow : {m_scrollBar->DecreaseButton(), m_scrollBar->IncreaseButton()})
    if (arrow) MakeRepeat(arrow);

  m_valueSlider = FindChildControl<CTransferSlider>(*screen, "AHM_WerSlider", CTransferSlider::StaticClassName().c_str());
  m_valueSlider->Show(false);
  // The base CSlider range is fixed at 2 x kMiddle places, the scale SetValue uses when a slider
  // opens; the transfer range is set again at each opening.
  m_valueSlider->CSlider::SetRange(0, 2 * CTransferSlider::kMiddle);
  // The fourth, left and right amount signals only close the slider; just ConnectAmount applies a
  // value.
  m_valueSlider->ConnectFourthAmount([this](int) { CloseSlider(); });
  m_valueSlider->ConnectLeftAmount([this](int) { CloseSlider(); });
  m_valueSlider->ConnectRightAmount([this](int) { CloseSlider(); });
  m_valueSlider->ConnectAmount([this](int value) { ApplySliderValue(value); });
  m_valueSlider->SetTwoSided(false);
  m_valueSlider->ShowChildren(false);

  // Button 0 is the unload side and button 1 the load side, since SelectSide maps any nonzero
  // index to kLoad.
  m_sides.AddButton(FindChildControl<NPlexa::CButton>(*screen, "AHM_Btn_Ausladen", "CButton"));
  m_sides.AddButton(FindChildControl<NPlexa::CButton>(*screen, "AHM_Btn_Einladen", "CButton"));
  m_sides.SignalSelectionChanged().connect([this](int index) { SelectSide(index); });

  auto* allMarket = FindChildControl<CIconButton>(*screen, "AHM_Ausladen_Wechsel", "CIconButton");
  allMarket->ConnectClicked([this] { ToggleAllMarket(); });
  allMarket->SetIcon(0, kSwitchIcon, &kSwitchAt, true, true);
  struct SRepeat {
    const char* name;
    std::function<void()> click;
  };
  // AHM_Ausladen_INC and _DEC step every row's amount, and AHM_Einladen_DEC and _INC scale the
  // market prices by 95 and 105 percent, always on the side selected.
  const SRepeat repeats[] = {{"AHM_Ausladen_INC", [this] { AmountsUp(); }},
                             {"AHM_Ausladen_DEC", [this] { AmountsDown(); }},
                             {"AHM_Einladen_DEC", [this] { SetPercent(95); }},
                             {"AHM_Einladen_INC", [this] { SetPercent(105); }}};
  for (const SRepeat& r : repeats) {
    auto* button = FindChildControl<NPlexa::CButton>(*screen, r.name, "CButton");
    MakeRepeat(button);
    button->ConnectClicked(r.click);
  }

  // A hidden sub-screen placed at AHM_Posider: each row is a copy of it, and it gives the rows
  // their x, first y and height.
  m_rowTemplate = CreateSubScreen(screen, kRowFile);
  m_rowTemplate->SetPos(m_posider->Pos());
  m_rowTemplate->Show(false);
  m_scrollClient = FindChildControl(*screen, "AHM_ScrollClient", "CDrawable");
  // Shown for kMax in the amount boxes and accepted in them as kMax.
  m_maxText = NPlexa::g_pStringMgr->GetText("IDCV_MAX");

  m_percent = 100;
  // No rows exist yet, so SetPercent changes no price here.
  SetPercent(100);
  percentReset->SetCaption(FormatPercent(100));

  // Without a convoy, the maximum and the step keep their initial values; they set the arrows'
  // cycle and the amount slider's scale.
  if (const CKonvoi* convoy = m_convoy.Get()) {
    m_amountMaximum = convoy->GetCargoCapacity();
    m_amountStep = 20;
  }
  m_sides.Select(kLoad);
  // Set directly as well, so m_side is kLoad whether or not Select raises the selection signal.
  m_side = kLoad;
  RefreshRows();

  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_bFiltering = true;
  }
  // Keys stay blocked and the input lock pushed while the window is open; Close clears and pops
  // them.
  if (CGameScreen* game = GetGameScreen()) {
    game->SetKeyBlock();
    game->PushInputLock(kInputLock);
  }
}

// --- rows --------------------------------------------------------------------------------------

bool CAutoHandelWarenManuell::HasOffice() const { return FindKontor(GetPlayerHandle(), m_town) != nullptr; }

CAutoHandelWarenManuell::SRow* CAutoHandelWarenManuell::FindRow(const CAutoTradeDraftGood* good) {
  // Rows are matched by record pointer; AddRow never adds a null record, so FindRow(nullptr) finds
  // none.
  for (SRow& row : m_rows)
    if (row.good == good) return &row;
  return nullptr;
}

CAutoHandelWarenManuell::SRow* CAutoHandelWarenManuell::FindRowOf(const NPlexa::CObject* control) {
  // Either edit box identifies its row.
  for (SRow& row : m_rows)
    if (static_cast<const NPlexa::CObject*>(row.amount) == control || static_cast<const NPlexa::CObject*>(row.price) == control)
      return &row;
  return nullptr;
}

void CAutoHandelWarenManuell::AddRow(CAutoTradeDraftGood* good, CAutoTradeDraftGood* before) {
  CDrawable* screen = GetScreen();
  // A record that already has a row is not added twice, and without a template or scroll client no
  // row is made.
  if (!good || !screen || !m_rowTemplate || !m_scrollClient || FindRow(good)) return;
  if (good->good < 0 || good->good > kSettlers) return;
  const CHaendler* player = GetPlayerHandle().Get();
  for (int32_t side : {kUnload, kLoad}) {
    // The unload half trades as kind 0, the load half as kind 1.
    if (Price(*good, side) < 1 && player) Price(*good, side) = player->GetPriceLimit(uint8_t(good->good), uint8_t(side));
    // An unset amount starts at 0 so that the box shows a number.
    if (Amount(*good, side) == CAutoTradeDraftGood::kUnset) Amount(*good, side) = 0;
  }
  const std::string name = FormatText("AHM_ManuellHandelZeile_%d", good->good);
  // The row screen is named after the goods id, and its controls are found by that name plus the
  // template's suffixes.
  CDrawable* drawable = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", name, m_scrollClient, m_rowTemplate);
  if (!drawable) ThrowControlMissing(name);
  drawable->Create();
  drawable->Show(true);
  // Without an office in this town, and always for the settlers, both sides trade at the market.
  if (!HasOffice() || good->good == kSettlers) good->unloadAtMarket = good->loadAtMarket = 1;

  SRow row;
  row.good = good;
  row.row = drawable;
  row.amount = FindChildControl<NPlexa::CEditBox>(*drawable, name + "AMZ_Edit_left", "CEditBox");
  row.price = FindChildControl<NPlexa::CEditBox>(*drawable, name + "AMZ_Edit_right", "CEditBox");
  row.priceBg = FindChildControl(*drawable, name + "AMZ_EditBg_right", "CTextBox");
  row.amountButton = FindChildControl<CIconButton>(*drawable, name + "AMZ_MengenBtn_left", "CIconButton");
  row.priceButton = FindChildControl<CIconButton>(*drawable, name + "AMZ_MengenBtn_right", "CIconButton");
  row.office = FindChildControl<NPlexa::CButton>(*drawable, name + "AMZ_Lager", "CButton");
  row.market = FindChildControl<NPlexa::CButton>(*drawable, name + "AMZ_Stadt", "CButton");
  row.picture = FindChildControl<NPlexa::CStatic>(*drawable, name + "AMZ_Ware", "CStatic");
  // Escape leaves a box (its figure is taken as typed), which gives the game its keys back.
  for (NPlexa::CEditBox* box : {row.amount, row.price}) box->KillFocusOnEscape();
  // The callbacks capture the record, not the row: rows sit in a vector whose insert and erase
  // move them, so each callback looks its row up again.
  row.amount->SignalEnter().connect([this, good] {
    if (SRow* r = FindRow(good)) CommitAmount(*r);
  });
  row.price->SignalEnter().connect([this, good] {
    if (SRow* r = FindRow(good)) CommitPrice(*r);
  });
  row.amountButton->ConnectMouseDown([this, good] { OpenAmountSlider(good); });
  row.priceButton->ConnectMouseDown([this, good] { OpenPriceSlider(good); });
  row.office->ConnectClicked([this, good] {
    if (SRow* r = FindRow(good)) SetMarket(*r, true);
  });
  row.market->ConnectClicked([this, good] {
    if (SRow* r = FindRow(good)) SetMarket(*r, false);
  });
  // The settlers' picture is the trade window's cargo symbol.
  row.picture->LoadAnimation(good->good == kSettlers ? std::string("scripts\\Cv2_Ware_Siedler_klein.anim")
                                                     : FormatText("scripts\\Cv2_Waren_Klein_%02d.anim", good->good));
  row.picture->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(good->good));

  // Inserted in front of the row of before; a null before, or one without a row, appends.
  auto at = m_rows.end();
  if (before)
    at = std::find_if(m_rows.begin(), m_rows.end(), [before](const SRow& r) { return r.good == before; });
  m_rows.insert(at, row);
  // LayoutRows returns the y below the last row, shifted by -m_scrollOffset; adding the offset
  // back gives the content height whatever the scroll, e.g. a return of 270 at offset 30 gives
  // 300.
  const int32_t content = LayoutRows(-m_scrollOffset) + m_scrollOffset;
  ResizeScreen(content);
  UpdateScrollBar(content);
  // Looked up again, since the vector holds a copy of row.
  if (SRow* added = FindRow(good)) RefreshRow(*added);
}

void CAutoHandelWarenManuell::RefreshRow(SRow& row) {
  if (m_side != kUnload && m_side != kLoad) return;
  CAutoTradeDraftGood& good = *row.good;
  const int32_t amount = Amount(good, m_side);
  row.amount->SetText(amount == kMax ? m_maxText : FormatNumber(amount, false));
  const bool market = AtMarket(good, m_side) != 0;
  // Price controls show only for market trades of goods other than the settlers.
  const bool priced = market && good.good != kSettlers;
  for (CDrawable* part : {static_cast<CDrawable*>(row.price), row.priceBg, static_cast<CDrawable*>(row.priceButton)})
    part->Show(priced);
  // Exactly one of the two buttons shows: the office button during an office trade, whose click
  // switches to the market, and the market button the other way round.
  row.office->Show(!market);
  row.market->Show(market);
  if (market) row.price->SetText(FormatNumber(Price(good, m_side), false));
}

void CAutoHandelWarenManuell::RefreshRows() {
  for (SRow& row : m_rows) RefreshRow(row);
}

int32_t CAutoHandelWarenManuell::LayoutRows(int32_t offset) {
  if (!m_rowTemplate || !m_scrollClient) return 0;
  // Rows stack from the template's position relative to the scroll client, each template height +
  // 5 apart: template 40 high at y 10, offset 0, three rows land at 10, 55 and 100, returning 145.
  int32_t y = offset + (m_rowTemplate->Pos().y - m_scrollClient->Pos().y);
  const int32_t x = m_rowTemplate->Pos().x - m_scrollClient->Pos().x;
  for (SRow& row : m_rows) {
    row.row->SetPos(x, y);
    y += m_rowTemplate->Height() + kRowGap;
  }
  return y;
}

void CAutoHandelWarenManuell::ResizeScreen(int32_t contentHeight) {
  CDrawable* screen = GetScreen();
  // The client's top plus the content plus 10, stepped by StepHeight and so at most 500; the
  // scroll bar covers whatever is beyond.
  const int32_t a = m_scrollClient->Pos().y + contentHeight + 10;
  const NPlexa::CRect rect = NPlexa::CRect::At(0, 0, screen->Width(), StepHeight(a));
  screen->SetRect(rect);
  if (m_background) m_background->SetRect(rect);
}

void CAutoHandelWarenManuell::UpdateScrollBar(int32_t contentHeight) {
  if (!m_scrollBar) return;
  // Example: content 400 in a client 300 high shows the bar with range 0 to 100; with no overflow
  // the bar stays hidden and keeps its old range.
  const int32_t overflow = contentHeight - m_scrollClient->Height();
  m_scrollBar->Show(overflow >= 1);
  if (overflow >= 1) m_scrollBar->SetRange(0, overflow);
}

void CAutoHandelWarenManuell::DestroyRows() {
  // Taken out first: a destroyed row reaches ObjectGone, which edits the list.
  std::vector<SRow> rows;
  rows.swap(m_rows);
  for (SRow& row : rows)
    if (row.row) row.row->Destroy();
  // The rows are gone, so the scroll starts over from the top.
  m_scrollOffset = 0;
}

void CAutoHandelWarenManuell::ResetControls() {
  DestroyRows();
  m_edited = nullptr;
  // An edit box may have turned the hotkeys off when it gained focus; they are turned back on
  // here.
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
}

// --- the player's changes ------------------------------------------------------------------------

void CAutoHandelWarenManuell::SelectSide(int32_t index) {
  // Index 0 is the unload side and any other index the load side.
  const int32_t side = index != 0 ? kLoad : kUnload;
  if (side == m_side) return;
  m_side = side;
  // Keeps the side buttons in step when SelectSide is called directly.
  if (m_sides.GetSelected() != index) m_sides.Select(index);
  RefreshRows();
}

void CAutoHandelWarenManuell::AmountsUp() {
  // m_side < 0 means no side is chosen, and every edit method then does nothing.
  if (m_side < 0) return;
  for (SRow& row : m_rows) {
    int32_t& amount = Amount(*row.good, m_side);
    amount = AmountUp(amount, m_amountMaximum, m_amountStep);
    RefreshRow(row);
    OrdersChanged.emit(0);
  }
}

void CAutoHandelWarenManuell::AmountsDown() {
  if (m_side < 0) return;
  for (SRow& row : m_rows) {
    int32_t& amount = Amount(*row.good, m_side);
    amount = AmountDown(amount, m_amountMaximum, m_amountStep);
    RefreshRow(row);
    OrdersChanged.emit(0);
  }
}

void CAutoHandelWarenManuell::SetPlayerPriceLimit(int32_t good, int32_t side, int32_t price) {
  if (CHaendler* player = GetPlayerHandle().Get())
    player->SetPriceLimit(uint8_t(good), uint8_t(side), uint16_t(CAutoTradeCenter::OrderPrice(price)));
}

void CAutoHandelWarenManuell::SetPercent(int32_t percent) {
  // Stored even when no side is chosen.
  m_percent = uint16_t(percent);
  if (m_side < 0) return;
  for (SRow& row : m_rows) {
    CAutoTradeDraftGood& good = *row.good;
    if (good.good == kSettlers || !AtMarket(good, m_side)) continue;
    int32_t& price = Price(good, m_side);
    // The prices compound: each press scales the price it finds. Kept within 16 bits.
    price = percent == 100 ? int32_t(GetGoodsBasePrice(uint8_t(good.good))) : ScalePrice(price, percent);
    SetPlayerPriceLimit(good.good, m_side, price);
  }
  OrdersChanged.emit(0);
  RefreshRows();
  OrdersChanged.emit(0);
}

void CAutoHandelWarenManuell::ToggleAllMarket() {
  // While m_allMarket is set, a press moves every row except the settlers to the office and is
  // refused without an office; otherwise every row goes to the market. The flag flips on each
  // press that is not refused.
  if (m_side < 0 || (m_allMarket && !HasOffice())) return;
  for (SRow& row : m_rows) {
    if (row.good->good != kSettlers || !m_allMarket) AtMarket(*row.good, m_side) = m_allMarket ? 0 : 1;
    RefreshRow(row);
  }
  m_allMarket = !m_allMarket;
  OrdersChanged.emit(0);
}

void CAutoHandelWarenManuell::SetMarket(SRow& row, bool market) {
  if (m_side < 0) return;
  // The office only where the player has one, and never for the settlers.
  if (!market && (!HasOffice() || row.good->good == kSettlers)) return;
  AtMarket(*row.good, m_side) = market ? 1 : 0;
  RefreshRow(row);
  OrdersChanged.emit(0);
}

void CAutoHandelWarenManuell::CommitAmount(SRow& row) {
  if (m_side < 0) return;
  // The box's text is parsed, so an unreadable entry becomes 0.
  Amount(*row.good, m_side) = ParseAmount(row.amount->Text(), m_maxText);
  RefreshRow(row);
  OrdersChanged.emit(0);
}

void CAutoHandelWarenManuell::CommitPrice(SRow& row) {
  // Prices can be edited only for market trades; the typed price also becomes the player's price
  // limit.
  if (m_side < 0 || !AtMarket(*row.good, m_side)) return;
  const int32_t price = ParsePrice(row.price->Text());
  Price(*row.good, m_side) = price;
  SetPlayerPriceLimit(row.good->good, m_side, price);
  RefreshRow(row);
  OrdersChanged.emit(0);
}

// --- the value slider ------------------------------------------------------------------------

void CAutoHandelWarenManuell::OpenAmountSlider(CAutoTradeDraftGood* good) {
  SRow* row = FindRow(good);
  if (!row || !m_valueSlider || m_side < 0) return;
  CDrawable* screen = GetScreen();
  const CPoint at = row->amount->AbsPos() - screen->AbsPos();
  // Centred under the amount box, 12 below its top.
  m_valueSlider->SetPos(at.x + (row->amount->Width() - m_valueSlider->Width()) / 2, at.y + kSliderBelow);
  m_valueSlider->Show(true);
  m_valueSlider->ToFront();
  m_valueSlider->IgnoreNextMove(false, 0);
  // A maximum below 1000 gets step 5 up to 300, else 10; from 1000 up, step 10 over 0 to 1000.
  // Capacity 250 gives step 5 and 50 positions, the top one meaning kMax.
  int32_t m = m_amountMaximum;
  if (m < 1000) {
    m_sliderStep = m > 300 ? 10 : 5;
  } else {
    m_sliderStep = 10;
    m = 1000;
  }
  m_sliderTop = m / m_sliderStep;
  m_valueSlider->SetRange(0, uint32_t(m_sliderTop));
  m_edited = good;
  m_sliderMode = kAmountSlider;
  const int32_t amount = Amount(*good, m_side);
  const int32_t start = std::clamp((amount == kMax ? m : amount) / m_sliderStep, 0, m_sliderTop);
  const int32_t places = 2 * CTransferSlider::kMiddle;
  // start x places / top, rounded up, turns the start position into slider places.
  m_valueSlider->SetValue(m_sliderTop ? (start * places + m_sliderTop - 1) / m_sliderTop : 0);
  m_valueSlider->BeginDrag();
  // The cursor is hidden during an amount drag; CloseSlider restores it.
  if (m_cursorShown) {
    m_cursor.Hide();
    m_cursorShown = false;
  }
}

void CAutoHandelWarenManuell::OpenPriceSlider(CAutoTradeDraftGood* good) {
  SRow* row = FindRow(good);
  // Opens only when no slider is visible and the cursor is still shown.
  if (!row || !m_valueSlider || m_side < 0 || m_valueSlider->IsVisible() || !m_cursorShown) return;
  m_cursor.Hide();
  m_cursorShown = false;
  win::POINT cursor{0, 0};
  win::GetCursorPos(&cursor);
  // The system cursor jumps 300 to the left and the slider ignores that next move, so the jump is
  // not read as a drag.
  win::SetCursorPos(cursor.x - kCursorJump, cursor.y);
  m_valueSlider->IgnoreNextMove(true, kCursorJump);
  CDrawable* screen = GetScreen();
  const CPoint at = row->priceBg->AbsPos() - screen->AbsPos();
  m_valueSlider->SetPos(at.x + (row->priceBg->Width() - m_valueSlider->Width()) / 2, at.y + kSliderBelow);
  m_valueSlider->Show(true);
  m_valueSlider->ToFront();
  // The band's minimum is the lower of its own and the base price, so the base price is on it.
  const SPriceBand band = GetPriceBand(uint8_t(good->good));
  m_priceMinimum = band.minimum;
  m_sliderStep = band.step;
  m_sliderTop = band.Positions();
  m_valueSlider->SetRange(0, uint32_t(m_sliderTop));
  m_edited = good;
  m_sliderMode = kPriceSlider;
  const int32_t base = GetGoodsBasePrice(uint8_t(good->good));
  // Starts at the base price: minimum 80, step 5 and base 100 give position 4.
  const int32_t start = std::clamp((base - m_priceMinimum) / m_sliderStep, 0, m_sliderTop);
  const int32_t places = 2 * CTransferSlider::kMiddle;
  m_valueSlider->SetValue(m_sliderTop ? (start * places + m_sliderTop - 1) / m_sliderTop : 0);
  m_valueSlider->BeginDrag();
  // Opening the price slider already sets the price for the base price position, even without a
  // drag.
  ApplySliderValue(start);
}

void CAutoHandelWarenManuell::ApplySliderValue(int32_t value) {
  SRow* row = FindRow(m_edited);
  if (!row || !m_valueSlider || !m_valueSlider->IsVisible() || m_side < 0) return;
  if (m_sliderMode == kAmountSlider) {
    // With step 5 and top 50, position 49 gives 245, and position 50 gives kMax.
    Amount(*row->good, m_side) = value < m_sliderTop ? value * m_sliderStep : kMax;
  } else if (m_sliderMode == kPriceSlider) {
    // A price position maps to position x step + minimum, through OrderPrice, and also becomes the
    // player's limit.
    const int32_t price = CAutoTradeCenter::OrderPrice(value * m_sliderStep + m_priceMinimum);
    Price(*row->good, m_side) = price;
    SetPlayerPriceLimit(row->good->good, m_side, price);
  }
  RefreshRow(*row);
}

void CAutoHandelWarenManuell::RestoreCursor() {
  // Restores only a cursor that was hidden, so calling it twice is harmless.
  if (m_cursorShown) return;
  m_cursor.Restore();
  m_cursorShown = true;
}

void CAutoHandelWarenManuell::CloseSlider() {
  if (m_valueSlider) m_valueSlider->Show(false);
  RestoreCursor();
  // OrdersChanged is emitted only when a row was being edited; both slider buttons get their
  // normal look back.
  if (SRow* row = FindRow(m_edited)) {
    row->amountButton->SetState(NPlexa::CButton::LOOK_NORMAL);
    row->priceButton->SetState(NPlexa::CButton::LOOK_NORMAL);
    m_edited = nullptr;
    OrdersChanged.emit(0);
  }
  m_edited = nullptr;
  m_sliderMode = kNoSlider;
}

// --- events and closing ----------------------------------------------------------------------

bool CAutoHandelWarenManuell::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  if (!event || !GetScreen()) return false;
  switch (event->Type()) {
    case NPlexa::EVENT_FOCUS_LOST:
      // Leaving an edit box commits its figure and turns the hotkeys back on; entering one turns
      // them off.
      if (dynamic_cast<NPlexa::CEditBox*>(target)) {
        if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
        if (SRow* row = FindRowOf(target)) {
          if (target == row->amount)
            CommitAmount(*row);
          else
            CommitPrice(*row);
        }
      }
      return false;
    case NPlexa::EVENT_FOCUS_GAINED:
      if (dynamic_cast<NPlexa::CEditBox*>(target))
        if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(false);
      return false;
    case NPlexa::EVENT_MOUSE_WHEEL: {
      if (!m_scrollBar || !m_scrollBar->IsVisible()) return false;
      const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
      // A negative wheel delta adds the bar's up increment and a positive one subtracts its down
      // increment, clamped to the range; the event is taken only while the bar shows.
      const int32_t step = mouse->WheelDelta() < 0 ? m_scrollBar->UpIncrement() : -m_scrollBar->DownIncrement();
      m_scrollBar->SetValue(std::clamp(m_scrollBar->Value() + step, m_scrollBar->Min(), m_scrollBar->Max()));
      m_scrollOffset = m_scrollBar->Value();
      LayoutRows(-m_scrollOffset);
      return true;
    }
    default:
      return false;
  }
}

void CAutoHandelWarenManuell::Close() {
  // Cursor, key block and input lock, and filter are undone before the rows are destroyed and the
  // screen closes.
  RestoreCursor();
  if (CGameScreen* game = GetGameScreen()) {
    game->ClearKeyBlock();
    game->PopInputLock(kInputLock);
  }
  if (m_bFiltering) {
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
    m_bFiltering = false;
  }
  ResetControls();
  m_sides.Clear();
  m_background = m_posider = m_scrollClient = m_rowTemplate = nullptr;
  m_scrollBar = nullptr;
  m_valueSlider = nullptr;
  CBaseControl::Close();
}

void CAutoHandelWarenManuell::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_background, object);
  Forget(m_posider, object);
  Forget(m_scrollClient, object);
  Forget(m_rowTemplate, object);
  Forget(m_scrollBar, object);
  Forget(m_valueSlider, object);
  // A destroyed row screen also drops its row from the list.
  m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                              [object](const SRow& r) { return static_cast<const NPlexa::CObject*>(r.row) == object; }),
               m_rows.end());
}
