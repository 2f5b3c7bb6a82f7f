/*
 * Lists pirate hideouts and meeting points from the world's islands, plus pirates the player holds
 * a bounty against whose entry is not yet listed. Update walks every island: a listed island is
 * refilled or removed once it no longer qualifies, and a new qualifying island is added with its
 * handle value as id. A second pass over the pirate indices adds a destroyed entry, keyed by the
 * index, for each nonzero bounty, and removes that entry once the bounty is zero. FillRecord turns
 * an island into a record, FillEntry writes a record into its controls, and SortEntries puts the
 * most ships first.
 */
#include "Frontend2D/Logbook/ChronikPiraten.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBox.h"

using NLogbook::Text;

namespace {
// The name list that GetNames().GetText reads pirate names from, indexed by the island's name
// index or the pirate index.
constexpr uint32_t kPirateNames = 9;
constexpr const char* kPlayerPirateFlag = "images\\interface\\piraten\\spielerpirat.yor";

CPirateListEntry* Record(CScrollListEntry* entry) { return static_cast<CPirateListEntry*>(entry); }

// The player's reward against a pirate; none for an index outside the thirty.
int32_t RewardAgainst(int32_t pirate) {
  const CHaendler* player = GetPlayerHandle().Get();
  // A missing player, a negative index or an index at or past kPirates all give 0.
  if (!player || pirate < 0 || pirate >= CChronikPiraten::kPirates) return 0;
  return player->GetAccount().GetBounty(uint32_t(pirate));
}
}  // namespace

CChronikPiraten::CChronikPiraten() = default;
CChronikPiraten::~CChronikPiraten() = default;

// A flagged island always qualifies; any other island qualifies only when its strength exceeds
// kListedStrength.
bool CChronikPiraten::Qualifies(const CPiratesIsland& island) {
  return island.IsFlagged() || island.GetStrength() > kListedStrength;
}

void CChronikPiraten::FillRecord(CPirateListEntry& record, const CPiratesIsland& island) {
  const CPiratesIsland::SConvoyCount count = island.GetConvoyCount();
  // Values are held at their fields' range: 300 convoys show as 255, and a strength or owed booty
  // above INT32_MAX shows as INT32_MAX.
  record.convoys = uint8_t(std::min<uint16_t>(count.convoys, 255));
  record.ships = count.ships;
  record.strength = int32_t(std::min<uint32_t>(island.GetStrength(), INT32_MAX));
  // A flagged island is a meeting point, named after a person and showing the booty owed and its
  // town. Any other island takes its pirate name (255 leaves the name empty), the player's bounty
  // on that pirate, and whether it is known.
  const bool meeting = island.IsFlagged();
  if (meeting)
    record.name = PersonName(island.GetFirstNameIndex(), island.GetNameIndex());
  else if (island.GetNameIndex() != 255)
    record.name = GetNames().GetText(kPirateNames, island.GetNameIndex());
  record.date = NLogbook::DayOf(island.GetActiveSince());
  record.meetingPoint = meeting ? 1 : 0;
  record.money = meeting ? int32_t(std::min<uint32_t>(island.GetBootyOwed(), INT32_MAX))
                         : RewardAgainst(island.GetNameIndex());
  if (meeting)
    record.town = island.GetTown();
  else
    record.known = (island.GetFlags() & CPiratesIsland::kKnown) ? 1 : 0;
  // 255 becomes -1, so both the bounty pass and the flag loader see no pirate.
  record.pirate = island.GetNameIndex() == 255 ? -1 : island.GetNameIndex();
}

void CChronikPiraten::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  auto* slider = FindControl<NPlexa::CSlider>("CHP_Scrollbar", "CSlider");
  NPlexa::CDrawable* area = FindControl("CHP_ScrollDrawable", "CScrollObject");
  SetLayout(10, NPlexa::CPoint{0, 10}, false, 0, true);
  SetScrollArea(area, slider);
  m_entryTemplate = LoadHiddenScreen(kEntryFile, GetScreen());
  SetEntryTemplate(m_entryTemplate);
  ShowEmptyMessage();
}

void CChronikPiraten::Close() {
  CScrollListControl::ResetControls();
  m_entryTemplate = nullptr;
  CScrollListControl::Close();
}

void CChronikPiraten::ObjectGone(NPlexa::CObject* object) {
  Forget(m_entryTemplate, object);
  CScrollListControl::ObjectGone(object);
}

void CChronikPiraten::ShowEmptyMessage() {
  const bool empty = Entries().empty();
  NLogbook::ShowControl("CHP_NoEntry_1", empty);
  NLogbook::ShowControl("CHP_MsgBg", empty);
}

void CChronikPiraten::Update() {
  if (!IsShown() || !m_entryTemplate) return;
  GetWelt().Islands().WalkTakingNextAfter([&](CIslandHandle handle) {
    const CPiratesIsland* island = handle.Get();
    if (!island) return;
    const int id = int(handle.GetValue());
    // An island that is already listed is refilled and refreshed on every update, so its counts
    // and money follow the island.
    if (CScrollListEntry* entry = FindEntry(id)) {
      if (Qualifies(*island)) {
        FillRecord(*Record(entry), *island);
        FillEntry(entry);
        Refresh();
      } else {
        RemoveEntry(id, true);
        ShowEmptyMessage();
      }
      return;
    }
    if (!Qualifies(*island)) return;
    auto* record = new CPirateListEntry;
    FillRecord(*record, *island);
    if (AddEntry(id, record, true, true)) ShowEmptyMessage();
  });
  for (int32_t pirate = 0; pirate < kPirates; ++pirate) {
    const int32_t reward = RewardAgainst(pirate);
    const bool hasId = FindEntry(pirate) != nullptr;
    if (reward != 0 && !hasId) {
      // A pirate whose island entry already carries this pirate index gets no second, destroyed
      // entry.
      const bool listed = std::any_of(Entries().begin(), Entries().end(), [&](CScrollListEntry* e) { return Record(e)->pirate == pirate; });
      if (listed) continue;
      auto* record = new CPirateListEntry;
      record->name = GetNames().GetText(kPirateNames, uint32_t(pirate));
      record->money = reward;
      record->destroyed = 1;
      record->pirate = pirate;
      if (AddEntry(pirate, record, true, true)) ShowEmptyMessage();
    } else if (reward == 0 && hasId) {
      RemoveEntry(pirate, true);
      ShowEmptyMessage();
    }
  }
}

void CChronikPiraten::SortEntries() {
  ReorderEntries([](const CScrollListEntry* a, const CScrollListEntry* b) {
    // Orders by ship count, most first.
    return static_cast<const CPirateListEntry*>(a)->ships > static_cast<const CPirateListEntry*>(b)->ships;
  });
}

void CChronikPiraten::FillEntry(CScrollListEntry* entry) {
  const CPirateListEntry* record = Record(entry);
  auto set = [&](const char* name, const std::u16string& text) {
    if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, name))) box->SetText(text);
  };
  const bool meeting = record->meetingPoint != 0;
  set("CHP_Name", record->name);
  set("CHP_DatumTxt", record->destroyed ? Text("IDCV_NIL_VALUE")
                                        : DateTextShort(SDate{record->date.year, record->date.day, record->date.month}));
  set("CHP_Ort", Text(meeting ? "IDCV_CHP_TREFFPUNKT" : "IDCV_CHP_VERSTECK"));
  std::u16string place;
  if (meeting)
    GetTownName(place, record->town);
  else
    place = Text(record->destroyed ? "IDCV_CHP_DESTROYED" : record->known ? "IDCV_CHP_BEKANNT" : "IDCV_CHP_UNBEKANNT");
  set("CHP_OrtTxt", place);
  set("CHP_KonvoiCnt", FormatNumber(record->convoys, true));
  set("CHP_ShipCnt", FormatNumber(record->ships, true));
  set("CHP_BeuteTxt", FormatGold(record->money, false));
  set("CHP_Beute", Text(meeting ? "IDCV_CHP_BEUTEANTEIL" : "IDCV_CHP_BELOHUNG"));
  // The flag loads only once per entry, since a control that already has a texture is left alone.
  // Meeting points show the player's flag, and others show their numbered picture; for example,
  // pirate 7 loads "pirat07.yor". An entry with no pirate index gets no flag.
  if (auto* flag = dynamic_cast<CDynamicImg*>(FindEntryControl(entry->id, "CHP_PiratenFlagge")); flag && !flag->HasTexture()) {
    // The picture's own rectangle is its source (LoadImage sets it).
    if (meeting)
      flag->LoadImage(kPlayerPirateFlag);
    else if (record->pirate >= 0 && record->pirate < kPirates)
      flag->LoadImage(FormatText("images\\interface\\piraten\\pirat%02d.yor", record->pirate));
  }
}
