/*
 * Draws the four colonial nations from the nation statistic as a line diagram. SetKind picks
 * inhabitants, towns or goods and swaps in the matching console screen and its controls. Update
 * then chooses DrawNations or DrawGoods, and both hand per-sample and per-year readers to
 * DrawSeries, which builds the time axis and points before the value axis and curves are set. The
 * period buttons and goods arrows only change m_period or m_goods and call Update again. Setup
 * must run first: SetKind does nothing without a screen, and Update does nothing without the
 * diagram.
 */
#include "Frontend2D/Logbook/StatisticPage.h"

#include <algorithm>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/DrawClient.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Events/EventNationStatistic.h"
#include "Simulation/Nation.h"
#include "Simulation/Welt.h"
#include "plexa/DrawableFactory.h"
#include "plexa/TextBoxEx.h"

using NLogbook::Text;

namespace {
// Samples are monthly, and twelve of them make one year on both period views.
constexpr int32_t kSamplesPerYear = 12;
// Pixel margins of the plot inside the diagram control, used by SetupAxes; the time-label room is
// taken off the bottom and right.
constexpr int32_t kPlotInset = 25;
constexpr int32_t kTimeLabelRoom = 16;
constexpr int32_t kArrowLeftIcon = 30, kArrowRightIcon = 29;
constexpr uint32_t kGoldSymbolColour = 0x96FFFFFFu;

struct SKind {
  const char* console;
  const char* caption;
};
// Indexed by EKind: the console screen and caption for inhabitants, towns and goods, in that
// order. Inhabitants and towns share one console.
constexpr SKind kKinds[] = {{CStatisticPage::kConsoleFile, "IDCV_CHB_EINWOHNERSTATISTIK"},
                            {CStatisticPage::kConsoleFile, "IDCV_CHB_STAEDTESTATISTIK"},
                            {CStatisticPage::kGoodsConsoleFile, "IDCV_CHB_WARENSTATISTIK"}};

// Clamps a 64-bit value into int32, so sums and scaled values never wrap when they are handed to
// the diagram.
int32_t Held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

const std::array<uint32_t, 4>& CStatisticPage::SeriesColours() {
  // Built once on the first call and shared by the legend lines and every curve.
  static const std::array<uint32_t, 4> colours = [] {
    std::array<uint32_t, 4> c{};
    const uint32_t base[4] = {0xFFFFFFFFu, 0xFF6400B4u, 0xFFFF3200u, 0xFFEBD200u};
    for (size_t i = 0; i < 4; ++i) c[i] = (base[i] & 0x00FFFFFFu) | 0xDC000000u;
    return c;
  }();
  return colours;
}

const CStatisticPage::SGoodsGroup& CStatisticPage::GroupOf(int32_t goods) {
  static const SGoodsGroup groups[5] = {{{50, 100, 150, 200}, 80},
                                        {{80, 130, 180, 230}, 100},
                                        {{200, 350, 500, 650}, 300},
                                        {{100, 200, 300, 400}, 150},
                                        {{400, 600, 800, 1000}, 500}};
  // Goods indices are clamped to 0 to 18 and grouped by four. Goods 9 falls in group 2 (marks 200
  // to 650, cost 300), and goods 18 falls in group 4.
  return groups[std::clamp(goods, 0, kGoodsKinds - 1) / 4];
}

int32_t CStatisticPage::NiceCeiling(int32_t value) {
  // In 64 bits: the next round number above a value near the 32-bit top lies beyond it.
  const int64_t a = value;
  // The largest unit the value exceeds sets the rounding: 1234 is over 1000, so it becomes 1000 +
  // 1000 = 2000. A value of 100 exceeds no unit and falls through.
  for (int64_t unit : {1000000, 100000, 10000, 1000, 100})
    if (a > unit) return Held(a / unit * unit + unit);
  // Values up to 10 get a top of 10; otherwise 45 gives 50 and 100 gives 110.
  if (a <= 10) return 10;
  return Held(a / 10 * 10 + 10);
}

CStatisticPage::SYearAxis CStatisticPage::YearAxis(int32_t years) {
  // Up to ten years, every year is a tick. Above that the step grows so about ten ticks remain: 23
  // years give step 3 and length 3 * 8 + 1 = 25, while 5 years give step 1 and length 5.
  const int32_t step = years <= 10 ? 1 : years / 10 + 1;
  return SYearAxis{step, step * ((years + step - 1) / step) + (years > 10 ? 1 : 0)};
}

std::u16string CStatisticPage::ValueLabel(int32_t tick, int32_t top, int64_t maximum) {
  int64_t label = int64_t(tick) * top / 4;
  // Above a maximum of 10,000 the labels are in thousands: with a top of 20000, tick 2 is 10000 /
  // 1000 = 10.
  if (maximum > 10000) label /= 1000;
  return FormatNumber(Held(label), true);
}

CStatisticPage::CStatisticPage() = default;
CStatisticPage::~CStatisticPage() = default;

void CStatisticPage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_diagram = FindControl<CVorluneDiagramm>("CHB_Diagramm", "CVorluneDiagramm");
  m_periods = std::make_unique<CRadioButtonGroup>();
  m_periods->AddButton(FindControl<NPlexa::CButton>("CHB_Btn_MOnate", "CButton"));
  m_periods->AddButton(FindControl<NPlexa::CButton>("CHB_Btn_Jahre", "CButton"));
  // Months are selected before the signal is connected, so this first selection triggers no
  // Update.
  m_periods->Select(0);
  m_periods->SignalSelectionChanged().connect([this](int index) { OnPeriodSelected(index); });
  for (int i = 0; i < 4; ++i) {
    CDrawClient* line = NLogbook::Named<CDrawClient>("CHB_Line_%02d", i, "CDrawClient");
    const int w = line->Width(), h = line->Height();
    // Each legend line gets a horizontal stroke through its middle, in its nation's series colour.
    line->AddLine(NPlexa::CPoint{0, h / 2}, NPlexa::CPoint{w, h / 2}, 1, 3, SeriesColours()[size_t(i)]);
    m_legendLines[size_t(i)] = line;
  }
  m_axisFont = FindControl<NPlexa::CTextBox>("CHB_AchsenFont", "CTextBox");
  m_axisFont->Show(false);
  m_consolePlace = FindControl("CHB_StatisticConsole", "CDrawable");
  SetKind(kNone);
  m_caption = FindControl<NPlexa::CTextBox>("CHB_CapTxt", "CTextBox");
  // The period starts at months again on each Setup, matching the button selected above.
  m_period = kMonths;
}

void CStatisticPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CStatisticPage::ResetControls() {
  if (m_periods) m_periods->Clear();
  // The console is created by SetKind and destroyed here; the other pointers are only cleared.
  if (m_console) m_console->Destroy();
  m_console = nullptr;
  m_diagram = nullptr;
  m_legendTexts = {};
  m_legendLines = {};
  m_consolePlace = nullptr;
  m_caption = nullptr;
  m_right = m_left = nullptr;
  m_goldSymbol = nullptr;
  m_axisFont = nullptr;
}

void CStatisticPage::ObjectGone(NPlexa::CObject* object) {
  Forget(m_diagram, object);
  for (auto*& t : m_legendTexts) Forget(t, object);
  for (auto*& l : m_legendLines) Forget(l, object);
  Forget(m_consolePlace, object);
  Forget(m_console, object);
  Forget(m_caption, object);
  Forget(m_right, object);
  Forget(m_left, object);
  Forget(m_goldSymbol, object);
  Forget(m_axisFont, object);
  CBaseControl::ObjectGone(object);
}

void CStatisticPage::SetKind(int32_t kind) {
  // Calling with the current kind does nothing, so a tab change back to the same kind keeps the
  // console.
  if (kind == m_kind || !GetScreen()) return;
  m_kind = kind;
  // Each real change rebuilds the console from its screen file and looks up the gold symbol again,
  // which stays hidden until data is drawn.
  if (m_console) m_console->Destroy();
  m_console = nullptr;
  m_goldSymbol = FindControl<CColorStatic>("CHB_Y_Gold", "CColorStatic");
  m_goldSymbol->SetColor(kGoldSymbolColour);
  m_goldSymbol->Show(false);
  m_legendTexts = {};
  m_right = m_left = nullptr;
  // kNone or any unknown kind clears the caption and hides the diagram, and no console is created.
  if (kind < kInhabitants || kind > kGoods) {
    if (m_caption) m_caption->SetText(u"");
    if (m_diagram) m_diagram->Show(false);
    return;
  }
  if (m_diagram) m_diagram->Show(true);
  // kKinds is indexed by kind, which was checked to lie in 0 to 2 above.
  m_console = NPlexa::g_pDrawableFab->CreateType(GetScreen(), kKinds[kind].console);
  if (!m_console) return;
  m_console->Create();
  if (m_consolePlace) m_console->SetPos(m_consolePlace->Pos());
  if (kind == kGoods) {
    m_left = FindControl<CIconButton>("CHB_Left", "CIconButton");
    m_right = FindControl<CIconButton>("CHB_Right", "CIconButton");
    const NPlexa::CPoint leftAt{4, 6}, rightAt{5, 6};
    m_left->SetIcon(0, kArrowLeftIcon, &leftAt, true, true);
    m_right->SetIcon(0, kArrowRightIcon, &rightAt, true, true);
    m_left->ConnectClicked([this, button = m_left] { OnGoodsButton(button); });
    m_right->ConnectClicked([this, button = m_right] { OnGoodsButton(button); });
    ShowGoodsName();
  } else {
    // Only inhabitants and towns have legend numbers. For goods these texts stay null and Update
    // skips them.
    for (int i = 0; i < 4; ++i)
      m_legendTexts[size_t(i)] = NLogbook::Named<NPlexa::CTextBoxEx>("CHB_PopulationTxtEx_%02d", i, "CTextBoxEx");
  }
  if (m_caption) m_caption->SetText(Text(kKinds[kind].caption));
  NLogbook::ShowControl("CHB_Symbol_Haus", kind == kTowns);
  NLogbook::ShowControl("CHB_Symbol_Einwohner", kind == kInhabitants);
  // Draws at once with the new kind.
  Update();
}

void CStatisticPage::ShowGoodsName() {
  NLogbook::SetControlText("CHB_Ware", Text(FormatKey("IDCV_WARE_%02d", m_goods, 0)));
}

void CStatisticPage::OnPeriodSelected(int index) {
  m_period = index;
  Update();
}

void CStatisticPage::OnGoodsButton(CIconButton* button) {
  if (!button) return;
  // The arrows wrap round: right from 18 gives 0, and left from 0 gives 18.
  if (button == m_right)
    m_goods = (m_goods + 1) % kGoodsKinds;
  else if (button == m_left)
    m_goods = (m_goods + kGoodsKinds - 1) % kGoodsKinds;
  else
    return;
  ShowGoodsName();
  Update();
}

void CStatisticPage::ApplyNoData(bool noData) {
  // The message controls are touched only when ApplyState returns true, so repeating the same
  // state leaves them alone. The gold symbol shows only with data on the goods kind.
  if (NLogbook::ApplyState(m_noData, noData)) {
    NLogbook::ShowControl("CHB_MsgBg", noData);
    NLogbook::ShowControl("CHB_MsgTxt", noData);
  }
  if (m_goldSymbol) m_goldSymbol->Show(!noData && m_kind == kGoods);
}

void CStatisticPage::Update() {
  // Skipped while the page is hidden, while there is no kind, or before Setup has found the
  // diagram.
  if (!IsShown() || m_kind == kNone || !m_diagram) return;
  const CEventNationStatistic* stats = CEventNationStatistic::GetInstance();
  // Without a statistic instance, the diagram is emptied and the no-data message is shown.
  if (!stats) {
    m_diagram->Reset();
    ApplyNoData(true);
  } else if (m_kind == kGoods) {
    DrawGoods(*stats);
  } else {
    DrawNations(*stats);
  }
  // The legend numbers are the nations' current totals, not values taken from the diagram.
  for (size_t i = 0; i < m_legendTexts.size(); ++i) {
    if (!m_legendTexts[i]) continue;
    const CNation* nation = GetWelt().GetNation(uint32_t(i));
    // A missing nation shows 0.
    const uint32_t value = !nation ? 0 : m_kind == kInhabitants ? nation->GetPopulation() : nation->GetNumTowns();
    m_legendTexts[i]->SetText(FormatNumber(Held(value), true));
  }
}

void CStatisticPage::SetupAxes() {
  // The time labels stand below the plot and half beyond its last tick, inside the control:
  // drawing keeps to its rectangle.
  m_diagram->SetPlotRect(NPlexa::CRect{kPlotInset, kPlotInset, m_diagram->Height() - kTimeLabelRoom,
                                       m_diagram->Width() - kTimeLabelRoom});
  m_diagram->SetLabelShifts(3, -3);
}

bool CStatisticPage::DrawSeries(const CEventNationStatistic& stats,
                                const std::function<int64_t(uint32_t, uint8_t)>& sample,
                                const std::function<int64_t(uint32_t, uint8_t)>& year, int64_t cap,
                                std::array<std::vector<NPlexa::CPoint>, 4>& points, int64_t& maximum,
                                int32_t& costEnd) {
  const int32_t samples = stats.GetSampleCount();
  const int32_t startYear = CWelt::CalcDate(stats.GetStartTime()).year;
  maximum = 0;
  if (m_period == kMonths) {
    // The first year's samples are never drawn: the newest twelve after them.
    const int32_t n = samples - kSamplesPerYear;
    // With exactly twelve samples only the first year exists, and that year is never drawn.
    if (n == 0) return false;
    const int32_t shown = std::min(n, kSamplesPerYear);
    for (uint8_t nation = 0; nation < 4; ++nation)
      for (int32_t j = 0; j < shown; ++j) {
        // For example, with 30 samples n is 18 and shown is 12, so the points come from samples 18
        // to 29 at x 0 to 11.
        const int64_t v = std::min(sample(uint32_t(samples - shown + j), nation), cap);
        points[nation].push_back(NPlexa::CPoint{j, Held(v)});
        maximum = std::max(maximum, v);
      }
    m_diagram->SetHorizontalAxis(0, kSamplesPerYear - 1, 1, 0, true);
    for (int32_t i = 0; i < kSamplesPerYear; ++i)
      m_diagram->SetHorizontalLabel(i, MonthAbbreviation(n > kSamplesPerYear ? (i + n - kSamplesPerYear) % kSamplesPerYear : i));
    // The production-cost line ends at the last drawn month.
    costEnd = shown - 1;
    return true;
  }
  // A year counts once the month after its last has its sample.
  const int32_t years = samples > 0 ? (samples - 1) / kSamplesPerYear : 0;
  if (years <= 1) return false;
  for (uint8_t nation = 0; nation < 4; ++nation) {
    // The maximum comes from every monthly sample, uncapped, while the points are year values
    // capped at cap.
    for (int32_t s = 0; s < samples; ++s) maximum = std::max(maximum, sample(uint32_t(s), nation));
    for (int32_t y = 0; y < years; ++y) points[nation].push_back(NPlexa::CPoint{y, Held(std::min(year(uint32_t(y), nation), cap))});
  }
  const SYearAxis axis = YearAxis(years);
  m_diagram->SetHorizontalAxis(0, axis.length - 1, axis.step, 0, true);
  for (int32_t i = 0; i < m_diagram->GetHorizontalTickCount(); ++i)
    m_diagram->SetHorizontalLabel(i, FormatNumber(startYear + i * axis.step, false));
  costEnd = axis.length;
  return true;
}

void CStatisticPage::DrawNations(const CEventNationStatistic& stats) {
  m_diagram->Reset();
  ApplyNoData(false);
  const bool towns = m_kind == kTowns;
  // For towns each sample reads the nation's share; for inhabitants it reads the nation's value.
  auto sample = [&](uint32_t s, uint8_t n) -> int64_t { return towns ? stats.GetShare(s, n) : stats.GetValue(s, n); };
  auto year = [&](uint32_t y, uint8_t n) -> int64_t {
    if (!towns) return stats.GetYearAverage(y, n);
    // The towns' yearly average over the year's samples.
    int64_t sum = 0, count = 0;
    // The loop stops at the sample count, so a partial year divides by the samples it has, and a
    // year with none gives 0.
    for (uint32_t s = y * kSamplesPerYear; s < (y + 1) * kSamplesPerYear && s < stats.GetSampleCount(); ++s, ++count)
      sum += stats.GetShare(s, n);
    return count ? sum / count : 0;
  };
  std::array<std::vector<NPlexa::CPoint>, 4> points;
  int64_t maximum = 0;
  int32_t costEnd = 0;
  // Nations get no real cap, because INT64_MAX leaves every value as it is.
  if (!DrawSeries(stats, sample, year, INT64_MAX, points, maximum, costEnd)) {
    ApplyNoData(true);
    return;
  }
  // The top in 64 bits: seven sixths of a large maximum lie beyond 32 bits.
  const int32_t top = NiceCeiling(Held(maximum * 7 / 6));
  // Four even steps: a maximum of 6000 gives 7000, then a top of 8000 with ticks every 2000.
  m_diagram->SetVerticalAxis(0, top, top / 4, 0, true);
  SetupAxes();
  for (size_t n = 0; n < 4; ++n) m_diagram->AddCurve(SeriesColours()[n], points[n], 2, u"", 0);
  // Five labels, for ticks 0 to 4.
  for (int32_t i = 0; i <= 4; ++i) m_diagram->SetVerticalLabel(i, ValueLabel(i, top, maximum));
}

void CStatisticPage::DrawGoods(const CEventNationStatistic& stats) {
  m_diagram->Reset();
  ApplyNoData(false);
  // The arrows keep m_goods within 0 to 18, so the cast to uint8_t keeps its value.
  const SGoodsGroup& group = GroupOf(m_goods);
  const uint8_t goods = uint8_t(m_goods);
  auto sample = [&](uint32_t s, uint8_t n) -> int64_t { return stats.GetGoodsValue(s, goods, n); };
  auto year = [&](uint32_t y, uint8_t n) -> int64_t { return stats.GetYearGoodsAverage(y, goods, n); };
  std::array<std::vector<NPlexa::CPoint>, 4> points;
  int64_t maximum = 0;
  int32_t costEnd = 0;
  // Goods values are capped at the group's top mark, so the curves stay within the axis.
  if (!DrawSeries(stats, sample, year, group.marks[3], points, maximum, costEnd)) {
    ApplyNoData(true);
    return;
  }
  // The axis spans the group's marks in three steps: group 2 runs from 200 to 650 by 150.
  m_diagram->SetVerticalAxis(group.marks[0], group.marks[3], (group.marks[3] - group.marks[0]) / 3, 0, true);
  SetupAxes();
  // The production cost is drawn as a flat line at the group's cost, from x 0 to costEnd, before
  // the nations' curves.
  m_diagram->AddCurve(kProductionCostColour, {NPlexa::CPoint{0, group.cost}, NPlexa::CPoint{costEnd, group.cost}}, 1,
                      Text("IDCV_CHB_PRODUKTIONSKOSTEN"), 15);
  for (size_t n = 0; n < 4; ++n) m_diagram->AddCurve(SeriesColours()[n], points[n], 2, u"", 0);
  // The labels are the four marks themselves.
  for (int32_t i = 0; i < 4; ++i) m_diagram->SetVerticalLabel(i, FormatNumber(group.marks[size_t(i)], true));
}
