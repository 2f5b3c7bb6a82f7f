/*
 * Shows the four nations in four fixed slots, ranked by population on each Update. Setup builds
 * one row per nation and finds each slot's controls and each nation's hidden icon template; Update
 * re-sorts the rows, copies a nation's template into an icon once, moves the icon to its row's
 * slot and fills that slot's texts. Rows own their icons, which ResetControls destroys.
 */
#include "Frontend2D/Logbook/NationPage.h"

#include <algorithm>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Haendler.h"
#include "Simulation/Nation.h"
#include "Simulation/Welt.h"
#include "plexa/DrawableFactory.h"
#include "plexa/TextBoxEx.h"

namespace {
// Put before every symbol of the war and standing texts.
constexpr const char* kBaseline = "<gs:TEXTFLUSS_BASELINE>";

// The low two bits pick one of four symbols counted from England's.
std::u16string NationSymbol(uint8_t nation) {
  return GetTextCache().symbols[size_t(INTEXT_NATION_ENGLAND + (nation & 3))];
}
// Widens byte by byte, which keeps the text only for plain ASCII.
std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }
}  // namespace

CNationPage::CNationPage() = default;
CNationPage::~CNationPage() = default;

// Example: at war with nations 0, 1 and 3 gives two symbols, a line break, then the third; the
// nation itself is skipped, and an unknown nation gives empty text.
std::u16string CNationPage::WarText(uint8_t nation) {
  const CNation* n = GetWelt().GetNation(nation);
  std::u16string text;
  if (!n) return text;
  int symbols = 0;
  for (uint8_t m = 0; m < CNation::kCount; ++m) {
    if (m == nation || !n->IsAtWar(m)) continue;
    text += Wide(kBaseline) + NationSymbol(m);
    if (++symbols == 2) text += u"<n>";
  }
  return text;
}

std::u16string CNationPage::StandingText(uint8_t nation, uint8_t level) {
  std::u16string text = u"<l>";
  // Level 0 gives one symbol, level 2 three.
  for (int i = 0; i <= level; ++i) text += Wide(kBaseline) + NationSymbol(nation);
  return text;
}

void CNationPage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_rows.clear();
  // Rows hold nations 0 to 3, while the controls' names count from 1.
  for (int i = 1; i <= 4; ++i) {
    m_rows.push_back(SRow{uint8_t(i - 1), nullptr, 0});
    SSlot& slot = m_slots[size_t(i - 1)];
    slot.place = NLogbook::Named<NPlexa::CDrawable>("CHN_Nat_%i", i, "CDrawable");
    slot.population = NLogbook::Named<NPlexa::CTextBox>("CHN_Pop_%i", i, "CTextBox");
    slot.towns = NLogbook::Named<NPlexa::CTextBox>("CHN_Towns_%i", i, "CTextBox");
    slot.strength = NLogbook::Named<NPlexa::CTextBox>("CHN_Strength_%i", i, "CTextBox");
    slot.military = NLogbook::Named<NPlexa::CTextBox>("CHN_Mili_%i", i, "CTextBox");
    slot.wars = NLogbook::Named<NPlexa::CTextBoxEx>("CHN_War_%i", i, "CTextBoxEx");
    slot.name = NLogbook::Named<NPlexa::CTextBox>("CHN_Verh_Nat_%i", i, "CTextBox");
    slot.reputation = NLogbook::Named<NPlexa::CTextBox>("CHN_Verh_Ansehen_%i", i, "CTextBox");
    slot.flags = NLogbook::Named<NPlexa::CTextBoxEx>("CHN_Verh_Flags_%i", i, "CTextBoxEx");
    slot.special = NLogbook::Named<NPlexa::CTextBoxEx>("CHN_Verh_Special_%i", i, "CTextBoxEx");
  }
  for (int n = 0; n < 4; ++n) {
    m_templates[size_t(n)] = NLogbook::Named<NPlexa::CDrawable>("CHN_Nation_Tmpl_%d", n + 1, "CStatic");
    // The templates stay hidden; only their copies are shown.
    m_templates[size_t(n)]->Show(false);
  }
}

void CNationPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CNationPage::ResetControls() {
  // Only the icons made in Update are destroyed; slots and templates are only forgotten.
  for (SRow& row : m_rows)
    if (row.icon) row.icon->Destroy();
  m_rows.clear();
  m_slots = {};
  m_templates = {};
}

void CNationPage::ObjectGone(NPlexa::CObject* object) {
  for (SRow& row : m_rows) Forget(row.icon, object);
  // One gone control clears the whole slot, and Update skips a slot without a place.
  for (SSlot& s : m_slots)
    if (s.place == object || s.population == object || s.towns == object || s.strength == object ||
        s.military == object || s.wars == object || s.name == object || s.reputation == object || s.flags == object ||
        s.special == object)
      s = SSlot{};
  for (auto*& t : m_templates) Forget(t, object);
  CBaseControl::ObjectGone(object);
}

void CNationPage::Update() {
  if (!IsShown()) return;
  for (SRow& row : m_rows) {
    const CNation* nation = GetWelt().GetNation(row.nation);
    row.inhabitants = nation ? nation->GetPopulation() : 0;
  }
  // After the sort, row k is the k-th largest nation and is filled into slot k.
  std::sort(m_rows.begin(), m_rows.end(), [](const SRow& a, const SRow& b) { return a.inhabitants > b.inhabitants; });
  const CHaendler* player = GetPlayerHandle().Get();
  for (size_t k = 0; k < m_rows.size() && k < m_slots.size(); ++k) {
    SRow& row = m_rows[k];
    const SSlot& slot = m_slots[k];
    const uint8_t n = row.nation;
    const CNation* nation = GetWelt().GetNation(n);
    if (!slot.place || !nation) continue;
    // The template is picked by nation, not by rank; the icon is made once, stays in the row and
    // is only moved when the ranking changes.
    if (!row.icon && m_templates[n]) {
      row.icon = NPlexa::g_pDrawableFab->CreateTypeCopy("CStatic", FormatText("CHN_NationsCapIcn_%02d", int32_t(n)),
                                                        GetScreen(), m_templates[n]);
      if (row.icon) {
        row.icon->Create();
        row.icon->Show(true);
      }
    }
    if (row.icon) row.icon->SetPos(slot.place->Pos());
    // Clamped so that a population above INT32_MAX shows as INT32_MAX instead of turning negative.
    slot.population->SetText(FormatNumber(int32_t(std::min<uint32_t>(row.inhabitants, INT32_MAX)), true));
    slot.towns->SetText(FormatNumber(int32_t(nation->GetNumTowns()), true));
    slot.strength->SetText(NLogbook::Text(FormatKey("IDCV_NATION_STRONGNESS_%d", nation->GetStrength(), 1)));
    // Convoys and those still to build are added in 64 bits, then clamped like the population.
    const uint64_t military = uint64_t(nation->GetNumMilitaryConvoys()) + nation->GetMilitaryToBuild();
    slot.military->SetText(FormatNumber(int32_t(std::min<uint64_t>(military, INT32_MAX)), true));
    slot.wars->SetText(WarText(n));
    slot.name->SetText(NationName(n));
    // Without a player the level is 0, which still shows one symbol.
    const uint8_t level = player ? player->GetRepLevel(n) : 0;
    slot.reputation->SetText(ReputationText(level));
    slot.flags->SetText(StandingText(n, level));
    bool marque = false;
    // HasLoM for any j from 0 to 3 with this nation shows the caption; otherwise the text is
    // emptied.
    for (uint8_t j = 0; j < 4 && player; ++j) marque = marque || player->HasLoM(j, n);
    slot.special->SetText(marque ? NLogbook::Text("IDCV_CHN_KAPERBRIEF") : std::u16string());
  }
}
