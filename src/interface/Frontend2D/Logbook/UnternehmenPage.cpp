/*
 * Shows the player's company. Update writes ten counters, the number of towns with offices and the
 * wealth from the player data, then draws one of five graphs from the player statistic's records.
 * MakeGraph turns the records into points, quartering wealth once it reaches 2^31, and DrawDiagram
 * scales the axes from the result. The up and down buttons step the shared graph kind and redraw.
 * Update uses the controls that Setup finds.
 */
#include "Frontend2D/Logbook/UnternehmenPage.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Events/EventPlayerStatistic.h"
#include "Simulation/Haendler.h"
#include "Simulation/PlayerData.h"
#include "plexa/TextBoxEx.h"

using NLogbook::Text;

namespace {
struct SKind {
  const char* caption;
  uint32_t colour;
};
// Indexed by graph kind: the caption key and curve colour for wealth, licences, workers, tenants
// and cargo.
constexpr SKind kKindLooks[CUnternehmenPage::kKinds] = {{"IDCV_VERMOEGEN", 0xFFFF0000u},
                                                        {"IDCV_KONZESSIONEN", 0xFF009600u},
                                                        {"IDCV_ARBEITER", 0xFF0000FFu},
                                                        {"IDCV_MIETER", 0xFF969600u},
                                                        {"IDCV_LADERAUM", 0xFF9600C8u}};
constexpr int32_t kDownIcon = 27, kUpIcon = 26;
// 2^31, the first wealth value that no longer fits a positive int32.
constexpr int64_t kQuarterFrom = int64_t{1} << 31;

int64_t ValueOf(const CEventPlayerStatistic::SRecord& r, int32_t kind) {
  switch (kind) {
    case 0: return r.wealth;
    case 1: return r.licences;
    case 2: return r.workers;
    case 3: return r.tenants;
    // Kind 4 and any other value read the cargo.
    default: return r.cargo;
  }
}
int32_t Held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

// The graph the player chose last, for the program run: the page opens on it in any game, and
// nothing of the game depends on it.
int32_t& CUnternehmenPage::GraphKind() {
  static int32_t kind = 0;
  return kind;
}

CUnternehmenPage::SGraph CUnternehmenPage::MakeGraph(const CEventPlayerStatistic* stats, int32_t kind) {
  std::vector<int64_t> values;
  // Without a statistic instance the value list stays empty, and so does the graph.
  if (stats)
    // The records before the count, then the current values.
    for (uint32_t i = 0; i <= stats->GetCount(); ++i)
      values.push_back(ValueOf(stats->GetRecord(i < stats->GetCount() ? i : CEventPlayerStatistic::kCurrent), kind));
  return MakeGraph(values, kind == 0);
}

CUnternehmenPage::SGraph CUnternehmenPage::MakeGraph(const std::vector<int64_t>& values, bool wealth) {
  SGraph graph;
  for (size_t i = 0; i < values.size(); ++i) {
    int64_t v = values[i];
    // Only the wealth graph is quartered, and only once.
    if (wealth && !graph.quartered && v >= kQuarterFrom) {
      // The wealth outgrew 32 bits: everything again from the first sample, in quarters.
      graph.quartered = true;
      graph.points.clear();
      graph.maximum = 0;
      // Set to the largest size_t so the loop's ++i wraps it to 0 and the first sample is read
      // again. Values {1e9, 3e9} thus become {2.5e8, 7.5e8}.
      i = size_t(-1);
      continue;
    }
    if (graph.quartered) v >>= 2;
    // The x value is the sample's index, and the maximum and minimum are taken over the scaled
    // values.
    graph.points.push_back(NPlexa::CPoint{int32_t(i), int32_t(uint32_t(uint64_t(v)))});
    graph.maximum = std::max(graph.maximum, v);
    graph.minimum = std::min(graph.minimum, v);
  }
  return graph;
}

CUnternehmenPage::CUnternehmenPage() = default;
CUnternehmenPage::~CUnternehmenPage() = default;

void CUnternehmenPage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_diagram = FindControl<CVorluneDiagramm>("LOU_Diagramm", "CVorluneDiagramm");
  // Ten counters, LOU_Txt_00 to LOU_Txt_09, which Update fills in the order of its counters array.
  for (int i = 0; i < 10; ++i) m_counters[size_t(i)] = NLogbook::Named<NPlexa::CTextBox>("LOU_Txt_%02i", i, "CTextBox");
  m_towns = FindControl<NPlexa::CTextBox>("LOU_inStaedten", "CTextBox");
  m_wealth = FindControl<NPlexa::CTextBoxEx>("LOU_Vermoegen", "CTextBoxEx");
  m_caption = FindControl<NPlexa::CTextBox>("LOU_DiagramCaption", "CTextBox");
  m_down = FindControl<CIconButton>("LOU_BtnDown", "CIconButton");
  // The down button moves to the next graph kind, and the up button to the previous one.
  m_down->ConnectClicked([this] { OnNextKind(); });
  const NPlexa::CPoint downAt{8, 6}, upAt{7, 5};
  m_down->SetIcon(0, kDownIcon, &downAt, true, true);
  m_down->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_INC_GRAPH"));
  m_up = FindControl<CIconButton>("LOU_BtnUp", "CIconButton");
  m_up->ConnectClicked([this] { OnPreviousKind(); });
  m_up->SetIcon(0, kUpIcon, &upAt, true, true);
  m_up->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_DEC_GRAPH"));
  // The buttons reflect the remembered kind at once, even before the first Update.
  EnableButtons();
}

void CUnternehmenPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CUnternehmenPage::ResetControls() {
  m_diagram = nullptr;
  m_counters = {};
  m_towns = m_caption = nullptr;
  m_wealth = nullptr;
  m_down = m_up = nullptr;
}

void CUnternehmenPage::ObjectGone(NPlexa::CObject* object) {
  Forget(m_diagram, object);
  for (auto*& c : m_counters) Forget(c, object);
  Forget(m_towns, object);
  Forget(m_caption, object);
  Forget(m_wealth, object);
  Forget(m_down, object);
  Forget(m_up, object);
  CBaseControl::ObjectGone(object);
}

void CUnternehmenPage::Update() {
  if (!IsShown() || !m_diagram) return;
  const CHaendler* player = GetPlayerHandle().Get();
  const CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  // With no player or no player data, the page is left as it was.
  if (!data) return;
  const CPlayerData::SStatistics& s = data->GetStatistics();
  const int32_t counters[10] = {s.warehouses, s.residentialHouses, s.enterprises, s.residents, s.officeWorkers,
                                s.ships,      s.cannons,           s.cargo,       s.convoys,   s.sailors};
  for (size_t i = 0; i < 10; ++i) m_counters[i]->SetText(FormatNumber(counters[i], true));
  // Exactly one office town takes the singular text; any other count takes the numbered text.
  m_towns->SetText(s.offices == 1 ? Text("IDCV_LOU_IN_EINER_STADT")
                                  : KeyText("IDCV_LOU_IN_X_STAEDTEN", {FormatNumber(s.offices, true)}));
  m_wealth->SetText(FormatGold(player->GetWealth(), false));
  // Folds any value back into 0 to 4 before it indexes kKindLooks: -1 becomes ((-1 % 5) + 5) % 5 =
  // 4.
  GraphKind() = ((GraphKind() % kKinds) + kKinds) % kKinds;
  SetCaption();
  DrawDiagram();
}

void CUnternehmenPage::SetCaption() {
  if (m_caption) m_caption->SetText(Text(kKindLooks[GraphKind()].caption));
}

void CUnternehmenPage::DrawDiagram() {
  if (!m_diagram) return;
  const SGraph graph = MakeGraph(CEventPlayerStatistic::GetInstance(), GraphKind());
  // Adds a fifth of headroom over the maximum, held at kAxisTop: a maximum of 1000 gives 1200 and
  // an axis top of 1201.
  const int64_t top = std::min(graph.maximum * 6 / 5, kAxisTop);
  m_diagram->Reset();
  m_diagram->SetVerticalAxis(Held(graph.minimum), Held(top + 1), 0, 0, true);
  // One tick per point; an empty graph still gets an axis from 0 to 0.
  m_diagram->SetHorizontalAxis(0, std::max<int32_t>(int32_t(graph.points.size()) - 1, 0), 0, 0, true);
  // The plot fills the whole control, with no margins.
  m_diagram->SetPlotRect(NPlexa::CRect{0, 0, m_diagram->Height(), m_diagram->Width()});
  m_diagram->AddCurve(kKindLooks[GraphKind()].colour, graph.points, 2, u"", 0);
}

void CUnternehmenPage::EnableButtons() {
  // Up is disabled at the first kind, and down at the last.
  if (m_up) m_up->Enable(GraphKind() > 0);
  if (m_down) m_down->Enable(GraphKind() < kKinds - 1);
}

void CUnternehmenPage::OnNextKind() {
  // The diagram and caption change only when the kind moves, while the buttons are refreshed
  // either way.
  if (GraphKind() < kKinds - 1) {
    ++GraphKind();
    DrawDiagram();
    SetCaption();
  }
  EnableButtons();
}

void CUnternehmenPage::OnPreviousKind() {
  if (GraphKind() > 0) {
    --GraphKind();
    DrawDiagram();
    SetCaption();
  }
  EnableButtons();
}
