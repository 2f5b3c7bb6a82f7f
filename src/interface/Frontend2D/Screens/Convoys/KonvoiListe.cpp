/*
 * Keeps one scroll-list row per convoy of the player and fills each row from its convoy and
 * captain. Update runs only while the list is shown: SyncEntries drops rows whose convoy died or
 * changed owner and appends rows for new convoys, then the base list's Refresh runs, and the
 * empty-list image follows the row count. SortEntries first caches one value per row for the
 * current key and then reorders. Choosing a row passes its convoy to the game screen's selection
 * manager, and activating one emits convoyActivated. Setup must run first, since it builds the row
 * template the rows are copied from.
 */
#include "Frontend2D/Screens/Convoys/KonvoiListe.h"

#include <algorithm>
#include <vector>

#include "Base/TextCache.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Slider.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBox.h"

namespace {
constexpr uint32_t kTicksPerDay = 256;
constexpr int kHealthSteps = 101;

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
std::u16string Keyed(const char* key, const std::vector<std::u16string>& args) {
  return NPlexa::g_pStringMgr->Format(key, args);
}
// Whole days of ticks, halves rounded up.
std::u16string Days(int64_t ticks) { return FormatNumber(int32_t((ticks + kTicksPerDay / 2) / kTicksPerDay), true); }

// Adds the three skill levels in 32 bits, because the first term is widened before the additions.
// Both the rank symbol and the captains' sort order use this sum.
uint32_t SkillSum(const CCaptain& captain) {
  // The navigation level comes without the captive mark.
  return uint32_t{captain.GetSkill(CCaptain::CSKILL_NAVIGATION)} + captain.GetSkill(CCaptain::CSKILL_BARTER) +
         captain.GetSkill(CCaptain::CSKILL_COMBAT);
}

// Every row this list adds in SyncEntries is a CKonvoiListEntry, which is what makes the unchecked
// cast hold.
CKonvoiListEntry* AsRow(CScrollListEntry* entry) { return static_cast<CKonvoiListEntry*>(entry); }

// Writes only when the text differs and skips null or non-text-box controls, so refilling every
// row on each update leaves unchanged boxes alone.
void SetText(NPlexa::CDrawable* control, const std::u16string& text) {
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(control); box && box->Text() != text) box->SetText(text);
}
}  // namespace

// Inside the constructor this call resolves to CKonvoiListe's own ResetControls, so the object
// starts with no sort key and null control pointers.
CKonvoiListe::CKonvoiListe() { ResetControls(); }

CKonvoiListe::~CKonvoiListe() = default;

// Null when no game menu is set or the menu has no game screen. The selection hooks then do
// nothing.
CSelectionManager* CKonvoiListe::Selection() const {
  CGameScreen* screen = m_menu ? m_menu->GetGameScreen() : nullptr;
  return screen ? screen->GetSelectionManager() : nullptr;
}

void CKonvoiListe::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  auto* slider = FindControl<NPlexa::CSlider>("KVL_Scrollbar", "CSlider");
  NPlexa::CDrawable* area = FindControl("KVL_ScrollDrawable", "CScrollObject");
  SetLayout(-1, NPlexa::CPoint{0, 0}, false, 0, true);
  SetScrollArea(area, slider);
  // The row template lies hidden under the list's own screen and goes with it.
  m_entryTemplate = NPlexa::g_pDrawableFab->CreateType(GetScreen(), kEntryFile);
  // Without the row template no row could be built, so its absence is treated as an error.
  if (!m_entryTemplate) ThrowControlMissing(kEntryFile);
  m_entryTemplate->Create();
  m_entryTemplate->Show(false);
  SetEntryTemplate(m_entryTemplate);
  auto* bar = FindControl<CProgressBarEx>("KLE_ProgressBar", "CProgressBarEx");
  bar->SetImage(kHealthBarImage);
  bar->SetSteps(kHealthSteps);
  bar->SetAnimated(false);
  bar->SetBarPos(NPlexa::CPoint{0, 0});
  bar->SetPos(50);
  EnableSelection(true);
  SetKeyboardNavigation(true);
  // Scrolls by nearly one row per step. Example: a 40-pixel row gives an increment of 39, and a
  // row 1 pixel high still gives 1.
  slider->SetIncrement(std::max(1, m_entryTemplate->Height() - 1));
  SetEntrySlot([this](CScrollListEntry* entry) { OnActivate(entry); });
  m_image = FindControl("KVL_Image", "CStatic");
}

void CKonvoiListe::Close() {
  ResetControls();
  CBaseControl::Close();
}

// Key 0 lies outside 1..6, so SortEntries leaves the order alone until a tab sets a key. The
// cached pointers are nulled after the base reset because they point into the screen that reset
// releases.
void CKonvoiListe::ResetControls() {
  convoyActivated.clear();
  m_sortKey = 0;
  CScrollListControl::ResetControls();
  m_image = nullptr;
  m_entryTemplate = nullptr;
}

// Any value is stored. A key outside 1..6 only makes SortEntries return early during the Refresh.
void CKonvoiListe::SetSortKey(int32_t key) {
  m_sortKey = key;
  Refresh();
}

void CKonvoiListe::ScrollToSelection() {
  if (Selected()) EnsureVisible(Selected(), 1, false);
}

void CKonvoiListe::OnActivate(CScrollListEntry* entry) {
  // A null entry emits an empty handle.
  convoyActivated.emit(entry ? AsRow(entry)->convoy : CConvoyHandle());
}

// Linear search over the rows. Returns null when the convoy has no row.
CKonvoiListEntry* CKonvoiListe::FindConvoy(CConvoyHandle convoy) const {
  for (CScrollListEntry* entry : Entries())
    if (AsRow(entry)->convoy == convoy) return AsRow(entry);
  return nullptr;
}

// --- the rows ----------------------------------------------------------------------------------

void CKonvoiListe::Update() {
  if (!IsShown()) return;
  SyncEntries();
  Refresh();
  // Runs after the sync, so the image reflects the rows as they now stand.
  if (m_image) m_image->Show(Entries().empty());
}

void CKonvoiListe::SyncEntries() {
  // Keeps the player's own order of convoys and skips dead handles. New rows are appended in this
  // order.
  std::vector<CConvoyHandle> owned;
  if (const CHaendler* player = GetPlayerHandle().Get())
    for (CConvoyHandle handle : player->GetConvoys())
      if (handle.Get()) owned.push_back(handle);
  // A sorted copy of the handle values, so each ownership test below is a binary search.
  std::vector<uint32_t> sorted;
  sorted.reserve(owned.size());
  for (CConvoyHandle handle : owned) sorted.push_back(handle.GetValue());
  std::sort(sorted.begin(), sorted.end());
  const auto isOwned = [&sorted](CConvoyHandle h) { return std::binary_search(sorted.begin(), sorted.end(), h.GetValue()); };

  std::vector<int> gone;
  std::vector<uint32_t> listed;
  for (CScrollListEntry* entry : Entries()) {
    const CConvoyHandle convoy = AsRow(entry)->convoy;
    // A row leaves when its convoy is gone or no longer belongs to the player.
    if (!convoy.Get() || !isOwned(convoy))
      gone.push_back(entry->id);
    else
      listed.push_back(convoy.GetValue());
  }
  // Removal waits until the walk over Entries is done, so the list is not changed while it is
  // being iterated.
  for (int id : gone) RemoveEntry(id, false);
  std::sort(listed.begin(), listed.end());
  // The health bars are clipped to the scroll area widened by 10 pixels on the left. Without a
  // scroll area the rect stays empty.
  NPlexa::CRect clip = ScrollArea() ? ScrollArea()->AbsRect() : NPlexa::CRect{};
  clip.left -= 10;
  for (CConvoyHandle handle : owned) {
    if (std::binary_search(listed.begin(), listed.end(), handle.GetValue())) continue;
    auto* row = new CKonvoiListEntry;
    row->convoy = handle;
    // Ids only ever increase and are never reused, even when AddEntry fails.
    const int id = m_nextId++;
    if (!AddEntry(id, row, true, false)) continue;
    // Inserting into the sorted list keeps it sorted, so a handle that appears twice in owned gets
    // only one row.
    listed.insert(std::upper_bound(listed.begin(), listed.end(), handle.GetValue()), handle.GetValue());
    // The controls are looked up by the row's id, which exists only once AddEntry has built the
    // row.
    FindRowControls(*row);
    if (auto* bar = dynamic_cast<CProgressBarEx*>(row->controls.health)) bar->SetLimitRect(clip);
  }
}

void CKonvoiListe::FindRowControls(CKonvoiListEntry& row) {
  CKonvoiListEntry::SControls& c = row.controls;
  const int id = row.id;
  c.name = FindEntryControl(id, "KLE_Name");
  c.rank = FindEntryControl(id, "KLE_cap");
  c.cannons = FindEntryControl(id, "KLE_CanonsTxt");
  c.crew = FindEntryControl(id, "KLE_CrewTxt");
  c.cargo = FindEntryControl(id, "KLE_FassTxt");
  c.ships = FindEntryControl(id, "KLE_ShipsTxt");
  c.situation = FindEntryControl(id, "KLE_Situation");
  c.icon = FindEntryControl(id, "KLE_KonvoiIcon");
  c.health = FindEntryControl(id, "KLE_ProgressBar");
  c.crewSymbol = FindEntryControl(id, "KLE_Maennel");
  c.cargoSymbol = FindEntryControl(id, "KLE_Fass");
  c.wheel = FindEntryControl(id, "KLE_Rad");
  c.sack = FindEntryControl(id, "KLE_Sack");
  c.cannonColumn = FindEntryControl(id, "KLE5");
  // The eight situation symbols are named KLE_Symbol_00 to KLE_Symbol_07, matching the ESituation
  // values.
  for (int32_t i = 0; i < kSituationSymbols; ++i) c.symbols[size_t(i)] = FindEntryControl(id, FormatText("KLE_Symbol_%02d", i));
}

// Nulls every cached pointer that refers to the destroyed object, so FillEntry never touches a
// dead control. The base class then handles its own state.
void CKonvoiListe::ObjectGone(NPlexa::CObject* object) {
  Forget(m_image, object);
  Forget(m_entryTemplate, object);
  for (CScrollListEntry* entry : Entries()) {
    CKonvoiListEntry::SControls& c = AsRow(entry)->controls;
    for (NPlexa::CDrawable** control : {&c.name, &c.rank, &c.cannons, &c.crew, &c.cargo, &c.ships, &c.situation, &c.icon,
                                        &c.health, &c.crewSymbol, &c.cargoSymbol, &c.wheel, &c.sack, &c.cannonColumn})
      Forget(*control, object);
    for (NPlexa::CDrawable*& symbol : c.symbols) Forget(symbol, object);
  }
  CScrollListControl::ObjectGone(object);
}

void CKonvoiListe::ShowEntryControl(CScrollListEntry* entry, const char* name, bool show) {
  if (NPlexa::CDrawable* control = FindEntryControl(entry->id, name)) control->Show(show);
}

// In a town, repairing wins: the text is the town with the days left, and the route mark can show
// beside the repair symbol. Otherwise an active route wins over guarding and landing. At sea,
// battle wins over route, and route wins over sailing.
CKonvoiListe::SSituation CKonvoiListe::Situation(const CKonvoi& convoy, uint32_t now) {
  SSituation s;
  const bool route = convoy.HasActiveAutoTradeRoute();
  const int32_t state = convoy.GetState();
  if (convoy.GetTown()) {
    const std::u16string town = TownName(convoy.GetTownHandle());
    if (state == SHIPSTATE_TOWNREP) {
      s.symbol = kRepairing;
      s.text = Keyed("IDCV_KLIST_STADT_KLAMMERN", {town, Days(convoy.GetRepairTicksLeft())});
      s.routeMark = route;
    } else {
      s.text = town;
      s.symbol = route ? kRoute : state == SHIPSTATE_GUARD ? kGuarding : state == SHIPSTATE_LANDUNG ? kLanding : kIdle;
    }
    return s;
  }
  s.text = Text("IDCV_AUF_SEE");
  if (state == SHIPSTATE_BATTLE) {
    s.symbol = kFighting;
  } else if (route) {
    s.symbol = kRoute;
  } else {
    // The ticks to arrival, across the wrap of the clock.
    const int64_t ticks = static_cast<int32_t>(convoy.GetArrivalTick() - now);
    if (ticks > 0) {
      s.symbol = kSailing;
      const CStadtHandle destination = convoy.GetDestTown();
      s.text = destination.Get() ? Keyed("IDCV_ZUR_STADT_KLAMMERN", {TownName(destination), Days(ticks)})
                                 : Keyed("IDCV_AUF_SEE_KLAMMERN", {Days(ticks)});
    } else {
      s.symbol = kIdle;
    }
  }
  return s;
}

void CKonvoiListe::FillEntry(CScrollListEntry* entry) {
  CKonvoiListEntry* row = AsRow(entry);
  const CKonvoi* convoy = row->convoy.Get();
  const CCaptain* captain = convoy ? convoy->GetCaptainHandle().Get() : nullptr;
  // A row whose convoy or captain is missing keeps what it showed last.
  if (!convoy || !captain) return;
  const CKonvoiListEntry::SControls& c = row->controls;
  // In the captains' order the name and the three number columns show the captain's name and his
  // combat, navigation and barter skills instead of the convoy's name, cannons, crew and cargo
  // space. The ship count column stays the same in both orders.
  const bool captains = m_sortKey == kByCaptain;

  // rankSymbol starts at -1, so the first fill always writes the rank.
  const int32_t rank = CKonvoiAuswahl::RankSymbol(SkillSum(*captain));
  if (rank != row->rankSymbol) {
    row->rankSymbol = rank;
    SetText(c.rank, IntextSymbolText(uint32_t(rank)));
  }
  SetText(c.name, captains ? CaptainName(convoy->GetCaptainHandle(), false) : ConvoyName(row->convoy));
  SetText(c.cannons,
          FormatNumber(captains ? captain->GetSkill(CCaptain::CSKILL_COMBAT) : convoy->GetArmsAmount(NGoods::KANONEN), true));
  SetText(c.crew, FormatNumber(captains ? captain->GetSkill(CCaptain::CSKILL_NAVIGATION) : convoy->GetCrew(), true));
  SetText(c.cargo, FormatNumber(captains ? captain->GetSkill(CCaptain::CSKILL_BARTER) : convoy->GetCargoCapacity(), true));
  SetText(c.ships, FormatNumber(convoy->GetShipCount(), true));

  if (c.situation) {
    const SSituation s = Situation(*convoy, GetWelt().GetGameTime());
    for (int32_t i = 0; i < kSituationSymbols; ++i)
      if (NPlexa::CDrawable* symbol = c.symbols[size_t(i)]) symbol->Show(i == s.symbol || (i == kRouteMark && s.routeMark));
    SetText(c.situation, s.text);
  }

  // shipType starts at -1, so the first fill always loads the icon. Afterwards the animation and
  // tooltip are reloaded only when the largest ship type changes.
  if (auto* icon = dynamic_cast<NPlexa::CStatic*>(c.icon); icon && convoy->GetLargestType() != row->shipType) {
    row->shipType = convoy->GetLargestType();
    icon->LoadAnimation(FormatText("scripts\\Cv2_SchiffsTyp_%02d.anim", row->shipType));
    icon->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, ShipTypeName(row->shipType));
  }
  if (auto* bar = dynamic_cast<CProgressBarEx*>(c.health)) {
    bar->SetPos(convoy->GetCondition());
    bar->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, Keyed("IDT_IFB_HEALTH", {FormatPercent(convoy->GetCondition())}));
  }
  // The column symbols swap with the order: crew and cargo symbols for convoys, wheel and sack for
  // captains.
  for (NPlexa::CDrawable* symbol : {c.crewSymbol, c.cargoSymbol})
    if (symbol) symbol->Show(!captains);
  for (NPlexa::CDrawable* symbol : {c.wheel, c.sack})
    if (symbol) symbol->Show(captains);
  if (c.cannonColumn)
    c.cannonColumn->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, Text(captains ? "IDT_KVL_KAMPFERFAHRUNG" : "IDT_IFB_KANONENZAHL"));
}

void CKonvoiListe::SortEntries() {
  if (m_sortKey < kByName || m_sortKey > kByCaptain) return;
  // Each row's value read once, then a stable sort: rows that compare equal keep their order.
  for (CScrollListEntry* entry : Entries()) {
    CKonvoiListEntry* row = AsRow(entry);
    const CKonvoi* convoy = row->convoy.Get();
    const CCaptain* captain = convoy ? convoy->GetCaptainHandle().Get() : nullptr;
    // A row counts as gone when its convoy is gone, or, in the captains' order only, when its
    // captain is missing. Gone rows get no fresh sort value.
    row->gone = !convoy || (m_sortKey == kByCaptain && !captain);
    if (row->gone) continue;
    switch (m_sortKey) {
      case kByName: row->sortName = LowerAscii(ConvoyName(row->convoy)); break;
      case kByShips: row->sortValue = convoy->GetShipCount(); break;
      case kByCannons: row->sortValue = convoy->GetArmsAmount(NGoods::KANONEN); break;
      case kByCrew: row->sortValue = convoy->GetCrew(); break;
      case kByCargo: row->sortValue = convoy->GetCargoCapacity(); break;
      // This branch is reached only for kByCaptain, because of the range check above.
      default: row->sortValue = SkillSum(*captain); break;
    }
  }
  const bool byName = m_sortKey == kByName;
  ReorderEntries(
      [byName](const CScrollListEntry* a, const CScrollListEntry* b) {
        const auto* ra = static_cast<const CKonvoiListEntry*>(a);
        const auto* rb = static_cast<const CKonvoiListEntry*>(b);
        // A live row sorts before a gone one, and two gone rows compare equal.
        if (ra->gone || rb->gone) return !ra->gone && rb->gone;
        // Names sort ascending after ASCII lowercasing. Every numeric key sorts descending, so
        // larger values come first.
        return byName ? ra->sortName < rb->sortName : ra->sortValue > rb->sortValue;
      },
      true);
}

// --- hovering, choosing ------------------------------------------------------------------------

void CKonvoiListe::OnEntryHovered(CScrollListEntry* entry) { ShowEntryControl(entry, "KLE_HL", true); }

void CKonvoiListe::OnEntryUnhovered(CScrollListEntry* entry) { ShowEntryControl(entry, "KLE_HL", false); }

void CKonvoiListe::OnEntrySelected(CScrollListEntry* entry) {
  ShowEntryControl(entry, "KLE_BgHL", true);
  ShowEntryControl(entry, "KLE_Ship_hl", true);
  // Selecting a row also selects its convoy in the game screen's selection, and deselecting clears
  // the selected convoys.
  if (CSelectionManager* selection = Selection()) selection->SelectConvoy(AsRow(entry)->convoy);
}

void CKonvoiListe::OnEntryDeselected(CScrollListEntry* entry) {
  ShowEntryControl(entry, "KLE_BgHL", false);
  ShowEntryControl(entry, "KLE_Ship_hl", false);
  if (CSelectionManager* selection = Selection()) selection->ClearConvoys(true);
}
