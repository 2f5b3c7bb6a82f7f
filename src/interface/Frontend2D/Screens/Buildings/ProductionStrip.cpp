/*
 * Builds and maintains the row of production lines for a town's goods. Rebuild makes a copy of the
 * line template for each good the mask names, up to kMaxLines. Each copy is laid out centred in
 * cells as wide as the posider. Refresh dims every line, then lights and fills those whose good
 * the office produces, and rewires the hover and click signals. All control pointers are raw and
 * are nulled through ObjectGone; DeleteLines destroys the copies.
 */
#include "Frontend2D/Screens/Buildings/ProductionStrip.h"

#include <utility>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/ProductionTables.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
constexpr uint8_t kLastTradeable = 18;

// Sets text only when it differs from what the box already shows, so a refresh that changes
// nothing does not rewrite the box.
void SetIfChanged(NPlexa::CTextBoxEx* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}
}  // namespace

// Walks goods 0 to kLastTradeable and stops once `limit` goods are found. Goods 16 to 18 are never
// pushed, because the 16-bit mask has no bit for them. Example: mask 0b1010 with limit 5 gives {1,
// 3}.
std::vector<uint8_t> ProducedGoods(uint16_t productionMask, size_t limit) {
  std::vector<uint8_t> goods;
  for (uint8_t g = 0; g <= kLastTradeable && goods.size() < limit; ++g)
    if (g < 16 && (productionMask >> g & 1u)) goods.push_back(g);
  return goods;
}

// Destroys the lines of any earlier page before taking the new controls, so no copy is left under
// a page the strip no longer knows.
void CProductionStrip::Bind(CDrawable* page, CDrawable* posider, CDrawable* lineTemplate) {
  DeleteLines();
  m_page = page;
  m_posider = posider;
  m_template = lineTemplate;
}

void CProductionStrip::Reset() {
  DeleteLines();
  m_page = m_posider = m_template = nullptr;
}

// Nulls every held pointer, the strip's own and each line's, that points at the departing object,
// so later code sees nullptr instead of a dead control.
void CProductionStrip::ObjectGone(NPlexa::CObject* object) {
  auto forget = [object](auto*& part) {
    if (part && static_cast<const NPlexa::CObject*>(part) == object) part = nullptr;
  };
  forget(m_page);
  forget(m_posider);
  forget(m_template);
  for (SLine& line : m_lines) {
    forget(line.screen);
    forget(line.icon);
    forget(line.output);
    forget(line.cost);
    forget(line.warning);
    forget(line.highlight);
  }
}

void CProductionStrip::Rebuild(uint16_t productionMask) {
  // Without a page or template no copy can be made, so the lines stay as they are.
  if (!m_page || !m_template) return;
  // Counted up to the lines there can be: a town of six goods has five lines, and counting all
  // six would make them again at every refresh.
  const std::vector<uint8_t> goods = ProducedGoods(productionMask, kMaxLines);
  // Only the count is compared. A mask that swaps one good for another at the same count keeps the
  // old lines.
  if (goods.size() == m_lines.size()) return;
  DeleteLines();
  for (uint8_t g : goods) Add(g);
}

void CProductionStrip::Add(uint8_t goods) {
  // Gives each copy and its children a unique prefix, e.g. good 7 becomes "Good_07_", and the
  // children are then found as "Good_07_LUE_Txt1" and so on.
  const std::string prefix = FormatText("Good_%02d_", goods);
  CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", prefix, m_page, m_template);
  if (!copy) ThrowControlMissing(prefix);
  copy->Create();
  copy->Show(true);
  SLine line;
  line.screen = copy;
  line.goods = goods;
  m_lines.push_back(line);
  SLine& added = m_lines.back();
  const std::string& staticEx = CStaticEx::StaticClassName();
  added.icon = FindChildControl<CStaticEx>(*copy, prefix + "LUE_Good", staticEx.c_str());
  added.output = FindChildControl<NPlexa::CTextBoxEx>(*copy, prefix + "LUE_Txt1", "CTextBoxEx");
  added.cost = FindChildControl<NPlexa::CTextBoxEx>(*copy, prefix + "LUE_Txt2", "CTextBoxEx");
  added.warning = FindChildControl<NPlexa::CStatic>(*copy, prefix + "LUE_Warn", "CStatic");
  added.highlight = FindChildControl<CStaticEx>(*copy, prefix + "LUE_hl", staticEx.c_str());
  added.highlight->Show(false);
  added.icon->LoadAnimation(FormatText("scripts\\Cv2_Waren_Gross_%02d.anim", goods));
  added.icon->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(goods));
  added.highlight->SetTTip(kOptionalTooltips, GoodsName(goods));
  // Lays out again after each addition, so the row is centred on the current count.
  Layout();
  m_template->Show(false);
}

void CProductionStrip::Layout() {
  if (!m_posider || !m_page || m_lines.empty()) return;
  const int32_t cell = m_posider->Width();
  const int32_t n = int32_t(m_lines.size());
  const int32_t x0 = (m_page->Width() - cell * n) / 2;
  for (int32_t i = 0; i < n; ++i)
    if (CDrawable* line = m_lines[size_t(i)].screen)
      line->SetPos(x0 + i * cell + (cell - line->Width()) / 2, m_posider->Pos().y);
}

void CProductionStrip::Refresh(const CKontor& office, const std::function<void(uint8_t)>& open) {
  // First pass puts every line in the "not made" state. Only lines the second pass finds in
  // production get lit again.
  for (SLine& line : m_lines) {
    if (line.icon) line.icon->SetDrawColor(kNotMade);
    for (CDrawable* d : {static_cast<CDrawable*>(line.output), static_cast<CDrawable*>(line.cost),
                         static_cast<CDrawable*>(line.warning)})
      if (d) d->Show(false);
  }
  for (SLine& line : m_lines) {
    if (!line.icon || !line.highlight) continue;
    // Uses the first enterprise of this good in the office's list.
    const CEnterprise* e = office.GetEnterprises().GetFirst();
    while (e && e->GetKind() != line.goods) e = e->GetNext();
    const uint8_t perBuilding = NProduction::GetWorkersPerEnterprise(line.goods);
    // A good counts as made when full buildings (capacity over workers per building, or 0 when
    // that figure is 0) plus pending ones is non-zero.
    if (e && (perBuilding ? e->GetCapacity() / perBuilding : 0) + e->GetPending() != 0) {
      // Daily production in units divided by the barrel size, shown with one decimal.
      const double barrels = double(office.GetStore().GetDailyProduction(line.goods)) / NGoods::GetBarrelSize();
      SetIfChanged(line.output, FormatBarrelsDecimal(float(barrels), 1));
      SetIfChanged(line.cost, FormatGold(office.GetProductionCost(line.goods), false));
      line.icon->SetDrawColor(kMade);
      if (line.output) line.output->Show(true);
      if (line.cost) line.cost->Show(true);
      uint8_t percent = 100;
      // The warning shows only when GetUtilisation reports true; its tooltip carries the percent
      // it filled in.
      if (e->GetUtilisation(percent) && line.warning) {
        line.warning->Show(true);
        line.warning->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, KeyText("IDT_LUE_AUSLASTUNG_DOWN", {FormatPercent(percent)}));
      }
    }
    CStaticEx* highlight = line.highlight;
    const uint8_t goods = line.goods;
    // Clears earlier handlers before connecting, so repeated refreshes do not stack duplicate
    // callbacks. The click lambda keeps its own copy of `open`.
    line.icon->SignalEntered().clear();
    line.icon->SignalLeft().clear();
    highlight->SignalEntered().clear();
    highlight->SignalLeft().clear();
    highlight->SignalClicked().clear();
    line.icon->SignalEntered().connect([highlight] { highlight->Show(true); });
    line.icon->SignalLeft().connect([highlight] { highlight->Show(false); });
    highlight->SignalEntered().connect([highlight] { highlight->Show(true); });
    highlight->SignalLeft().connect([highlight] { highlight->Show(false); });
    highlight->SignalClicked().connect([open, goods] {
      if (open) open(goods);
    });
  }
}

void CProductionStrip::DeleteLines() {
  // std::exchange empties m_lines before any Destroy runs, so an ObjectGone call made during
  // Destroy finds no lines to walk.
  for (SLine& line : std::exchange(m_lines, {}))
    if (line.screen) line.screen->Destroy();
}
