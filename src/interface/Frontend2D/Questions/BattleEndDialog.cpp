/*
 * Setup loads the screen, finds the goods and amount templates, a position marker, four value
 * boxes, the close button and the background, then hides the templates and the marker. The close
 * button asks for the dialog to close. Fill writes the ship counts, cannons and crew, then adds
 * the loot largest first through AddGood. Each AddGood adds a symbol and amount copy, re-centres
 * the row and, on the first goods, grows the dialog to clear the marker. Every height goes through
 * SnapHeight, and SetHeight moves the background and the close button with it.
 */
#include "Frontend2D/Questions/BattleEndDialog.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Simulation/Battles/BaseElement.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
// Heights snap to steps of 75 above the 225 minimum; 300 is the height before any goods are added.
constexpr int kMinimumHeight = 225, kHeightStep = 75, kMaximumHeight = 500, kStartHeight = 300;
constexpr int kButtonGap = 20;
// Goods number 19 is shown as a plain count instead of barrels.
constexpr uint8_t kSettlers = 19;
}  // namespace

CBattleEndDialog::CBattleEndDialog() = default;
CBattleEndDialog::~CBattleEndDialog() = default;

void CBattleEndDialog::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  m_goodsTemplate = FindControl<CStaticEx>("SED_Good_Tmpl", CStaticEx::StaticClassName().c_str());
  m_amountTemplate = FindControl<NPlexa::CTextBoxEx>("SED_GoodAmount_Tmpl", "CTextBoxEx");
  m_marker = FindControl("SED_Posider", "CDrawable");
  for (int i = 0; i < 4; ++i)
    m_values[i] = FindControl<NPlexa::CTextBox>(FormatText("SED_Value_%02d", i), "CTextBox");
  m_closeButton = FindControl<NPlexa::CButton>("SED_CloseBtn", "CButton");
  m_background = FindControl<NPlexa::CStatic>("SED_Bg", "CStatic");
  m_goodsTemplate->Show(false);
  m_amountTemplate->Show(false);
  m_marker->Show(false);
  // The close button requests closing instead of closing the dialog directly.
  m_closeButton->SignalClicked().connect(sigc::mem_fun(*this, &CBaseControl::RequestClose));
  // The start height of 300 sits exactly on a step, so it snaps to itself.
  SetHeight(kStartHeight);
}

void CBattleEndDialog::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CBattleEndDialog::ResetControls() {
  // The goods copies are destroyed while the screen still exists, before the base reset and the
  // pointers are dropped.
  DestroyEntries();
  CBaseControl::ResetControls();
  m_marker = nullptr;
  m_goodsTemplate = nullptr;
  m_amountTemplate = nullptr;
  m_background = nullptr;
  m_closeButton = nullptr;
  for (NPlexa::CTextBox*& box : m_values) box = nullptr;
}

void CBattleEndDialog::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_marker, object);
  Forget(m_goodsTemplate, object);
  Forget(m_amountTemplate, object);
  Forget(m_background, object);
  Forget(m_closeButton, object);
  for (NPlexa::CTextBox*& box : m_values) Forget(box, object);
  for (SEntry& entry : m_entries) {
    Forget(entry.symbol, object);
    Forget(entry.amount, object);
  }
}

void CBattleEndDialog::DestroyEntries() {
  for (SEntry& entry : m_entries) {
    if (entry.symbol) entry.symbol->Destroy();
    if (entry.amount) entry.amount->Destroy();
  }
  m_entries.clear();
}

void CBattleEndDialog::SetValue(int box, int32_t value) {
  // A box that was not found, or that has gone, is skipped silently.
  if (m_values[box]) m_values[box]->SetText(FormatNumber(value, true));
}

void CBattleEndDialog::SetShipCounts(int32_t first, int32_t second) {
  // Boxes 0 and 1 hold the ship counts, box 2 the cannons and box 3 the crew.
  SetValue(0, first);
  SetValue(1, second);
}

void CBattleEndDialog::SetCannons(int32_t cannons) { SetValue(2, cannons); }
void CBattleEndDialog::SetCrew(int32_t crew) { SetValue(3, crew); }

void CBattleEndDialog::SetCaption(const std::u16string& text) {
  FindControl<NPlexa::CTextBox>("SED_Cap", "CTextBox")->SetText(text);
}

void CBattleEndDialog::AddGood(uint8_t goods, int32_t amount) {
  // Goods beyond kMaxGoods are dropped; since Fill adds them largest first, the smallest amounts
  // are the ones lost.
  if (m_entries.size() >= kMaxGoods || !GetScreen() || !m_goodsTemplate || !m_amountTemplate) return;
  SEntry entry;
  entry.goods = goods;
  entry.symbol = static_cast<CStaticEx*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      CStaticEx::StaticClassName(), FormatText("Good_%02d_Symbol", int32_t(goods)), GetScreen(), m_goodsTemplate));
  entry.amount = static_cast<NPlexa::CTextBoxEx*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      "CTextBoxEx", FormatText("Good_%02d_Fass", int32_t(goods)), GetScreen(), m_amountTemplate));
  // An entry is all or nothing: if one copy fails, the other is destroyed and nothing is added.
  if (!entry.symbol || !entry.amount) {
    if (entry.symbol) entry.symbol->Destroy();
    if (entry.amount) entry.amount->Destroy();
    return;
  }
  entry.symbol->Create();
  entry.symbol->LoadAnimation(FormatText("scripts\\Cv2_Waren_Gross_%02d.anim", int32_t(goods)));
  entry.symbol->Show(true);
  entry.amount->Create();
  entry.amount->Show(true);
  entry.amount->SetText(goods == kSettlers ? FormatNumber(amount, true) : FormatBarrels(amount, false));
  entry.amount->FuncCreateSubDrawables();
  m_entries.push_back(entry);
  // Only the first goods resizes the dialog, to the marker's bottom plus 50. A marker at y 180
  // with height 40 gives 270, which snaps to 300.
  if (m_entries.size() == 1 && m_marker) SetHeight(m_marker->Pos().y + m_marker->Height() + 50);
  LayoutEntries();
}

int CBattleEndDialog::SnapHeight(int height) {
  height = std::min(height, kMaximumHeight);
  // Heights at or below 225 become 225; above that they round up to the next step, so 226 becomes
  // 300 and 375 stays 375.
  if (height <= kMinimumHeight) return kMinimumHeight;
  return kMinimumHeight + (height - kMinimumHeight + kHeightStep - 1) / kHeightStep * kHeightStep;
}

int CBattleEndDialog::SetHeight(int height) {
  const int snapped = SnapHeight(height);
  NPlexa::CDrawable* screen = GetScreen();
  // Without a screen the snapped value is still returned, but nothing is resized.
  if (!screen) return snapped;
  screen->SetSize(screen->Width(), snapped);
  if (m_background) m_background->SetSize(screen->Width(), snapped);
  // The close button stays kButtonGap above the bottom edge: a height of 300 and a 30-high button
  // put it at y 250.
  if (m_closeButton) m_closeButton->SetPos(m_closeButton->Pos().x, snapped - m_closeButton->Height() - kButtonGap);
  return snapped;
}

void CBattleEndDialog::LayoutEntries() {
  NPlexa::CDrawable* screen = GetScreen();
  if (m_entries.empty() || !screen || !m_marker || !m_goodsTemplate || !m_amountTemplate) return;
  const int cell = m_marker->Width();
  // The row is centred in cells of the marker's width: a screen 600 wide with 3 cells of 80 starts
  // at x 180.
  int x = (screen->Width() - cell * int(m_entries.size())) / 2;
  for (SEntry& entry : m_entries) {
    if (entry.symbol) entry.symbol->SetPos(x + (cell - entry.symbol->Width()) / 2, m_goodsTemplate->Pos().y);
    if (entry.amount) entry.amount->SetPos(x + (cell - entry.amount->Width()) / 2, m_amountTemplate->Pos().y);
    x += cell;
  }
}

std::vector<std::pair<uint8_t, int32_t>> CBattleEndDialog::OrderLoot(const SBattleResultBlock& block) {
  // Amounts are kept in full: a low byte would order and show 300 as 44.
  std::vector<std::pair<uint8_t, int32_t>> loot;
  for (int goods = 0; goods < SBattleResultBlock::kGoods; ++goods)
    if (block.goods[goods] != 0) loot.emplace_back(uint8_t(goods), int32_t(block.goods[goods]));
  std::sort(loot.begin(), loot.end(), [](const auto& a, const auto& b) {
    // The largest amount comes first, and ties put the higher goods number first: 3:50, 7:50 and
    // 1:300 become 1:300, 7:50, 3:50.
    return a.second != b.second ? a.second > b.second : a.first > b.first;
  });
  return loot;
}

void CBattleEndDialog::Fill(const SBattleResultBlock& block) {
  SetShipCounts(block.ships[0], block.ships[1]);
  SetCannons(block.cannons);
  SetCrew(block.crew);
  for (const auto& [goods, amount] : OrderLoot(block)) AddGood(goods, amount);
}
