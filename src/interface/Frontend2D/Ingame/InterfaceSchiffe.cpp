/*
 * Shows a grid of ship slots that list one convoy's ships, the ships of the running sea battle or
 * the player's ships in a town, chosen by the mode. Setup copies a hidden template screen once per
 * slot, with three bars, five signs, a type symbol and a count each. Update refills the slots from
 * the world and FillSlot draws one slot. SelectEntry and DeselectEntry keep the selected slot, the
 * selection frame, the host and the selection manager in step; the selection manager's signal
 * comes back through OnShipSelected. Mouse presses and moves reach the panel through an event
 * filter installed in Setup, which Close and the destructor remove.
 */
#include "Frontend2D/Ingame/InterfaceSchiffe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
// Indexed by bar number minus one, in the order hull, cannons, sailors that FillSlot fills.
constexpr const char* kBarImages[3] = {"imagesSD\\Cv2_Progress_Small_Rot.yor", "imagesSD\\Cv2_Progress_Small_Schwarz.yor",
                                       "imagesSD\\Cv2_Progress_Small_Blau.yor"};
// The tint LoadBattlePortraits gives each flag image behind the slots.
constexpr uint32_t kPortraitColour = 0x41FFFFFFu;
// Indexed by nation byte 0 to 4; entry 4 is the pirates' flag.
constexpr const char* kNationFlags[5] = {"images\\interface\\nation00.yor", "images\\interface\\nation01.yor",
                                         "images\\interface\\nation02.yor", "images\\interface\\nation03.yor",
                                         "images\\interface\\nation_piraten.yor"};
constexpr const char* kPlayerPirateFlag = "images\\interface\\piraten\\spielerpirat.yor";
// The island's flag bit: its pirates fly the player's pirate flag.
constexpr uint8_t kIslandPlayerFlag = 0x10;

// The player's flag is a file in the user run folder; LoadBattlePortraits compares names against
// this exact string.
std::string PlayerFlag() { return GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp"; }

// A nation byte's flag: the four nations and the pirates from the table, the player's own;
// a byte above 5 (255: no nation) has none.
std::string NationFlag(uint32_t nation) {
  if (nation < 5) return kNationFlags[nation];
  // Other bytes get an empty name, which LoadBattlePortraits skips.
  return nation == SPIELER_NATION ? PlayerFlag() : std::string();
}

// Empty when there is no island interface or the island has no harbour. Otherwise, when the player
// flag bit is set, the player's pirate flag; else the pirate name index as two digits, e.g. index
// 7 gives "pirat07.yor".
std::string IslandFlag(CIslandHandle island) {
  const IShipIslands* islands = GetShipSeams().islands;
  if (!islands || !const_cast<IShipIslands*>(islands)->GetHarbour(island)) return "";
  if (islands->GetFlags(island) & kIslandPlayerFlag) return kPlayerPirateFlag;
  return FormatText("images\\interface\\piraten\\pirat%02d.yor", int32_t(islands->GetPirateNameIndex(island)));
}

// Edges count as inside, and the rect's corners may come in either order.
bool Inside(const NPlexa::CRect& r, const CPoint& p) {
  return p.x >= std::min(r.left, r.right) && p.x <= std::max(r.left, r.right) && p.y >= std::min(r.top, r.bottom) &&
         p.y <= std::max(r.top, r.bottom);
}

// Escort ships first, then the larger type, more cannons, more sailors.
bool ShipBefore(CSchiffHandle a, CSchiffHandle b) {
  // A null handle sorts after a valid one and two nulls compare equal, so the order stays strict
  // for stable_sort.
  const CSchiff* x = a.Get();
  const CSchiff* y = b.Get();
  if (!x || !y) return x && !y;
  if (x->IsBattleShip() != y->IsBattleShip()) return x->IsBattleShip();
  // A higher type number comes first.
  if (x->GetType() != y->GetType()) return x->GetType() > y->GetType();
  if (x->GetCannons() != y->GetCannons()) return x->GetCannons() > y->GetCannons();
  return x->GetSailors() > y->GetSailors();
}

std::u16string Format(const char* key, std::initializer_list<std::u16string> args) {
  return NPlexa::g_pStringMgr->Format(key, std::vector<std::u16string>(args));
}

// Null when there is no game screen; every caller checks.
CSelectionManager* Selection() {
  const CGameScreen* screen = GetGameScreen();
  return screen ? screen->GetSelectionManager() : nullptr;
}
}  // namespace

CInterfaceSchiffe::CInterfaceSchiffe() = default;

// The filter is removed only if Setup installed it.
CInterfaceSchiffe::~CInterfaceSchiffe() {
  m_selection.disconnect();
  if (m_filtering)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
}

// --- set-up --------------------------------------------------------------------------------

void CInterfaceSchiffe::Setup(NPlexa::CObject* parent) {
  // On failure nothing below runs, so every control pointer stays null.
  if (!SetupFromFile(parent, kScreenFile)) return;
  CDrawable* screen = GetScreen();
  // The hidden template is the source for every slot copy and is destroyed in Close.
  m_template = LoadHiddenScreen(kPanelFile, screen);
  if (!m_template) ThrowControlMissing(kPanelFile);
  for (int n = 1; n <= 3; ++n) {
    auto* bar = FindChildControl<CProgressBarEx>(*m_template, FormatText("SSI_ProgressBar_%02d", n), "CProgressBarEx");
    bar->SetImage(kBarImages[n - 1]);
    bar->SetSteps(100);
    bar->SetPos(0);
    bar->SetPos(50);
  }
  const CDrawable* positer = FindChildControl<CDrawable>(*screen, "INS_Positer", "CDrawable");
  // The positer's position is slot 0's corner and its size is the grid step; abs guards against a
  // rect stored with reversed corners.
  m_origin = positer->Pos();
  m_cell = CPoint{std::abs(positer->Width()), std::abs(positer->Height())};
  for (int i = 0; i < kSlots; ++i) {
    ShipInfoSlot& slot = m_slots[size_t(i)];
    const std::string name = FormatText("SchiffInfo_%02d_", i);
    CDrawable* panel = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", name, screen, m_template);
    if (!panel) ThrowControlMissing(name);
    panel->Create();
    panel->Show(false);
    // Slot i goes to column i % kPerRow, row i / kPerRow; e.g. slot kPerRow+1 lands one cell right
    // of and one cell below the origin.
    panel->SetPos(m_origin.x + (i % kPerRow) * m_cell.x, m_origin.y + (i / kPerRow) * m_cell.y);
    slot.panel = panel;
    // Children of the copy are found under the panel name as prefix, e.g.
    // "SchiffInfo_02_SSI_ProgressBar_01". Bars use dynamic_cast, so a missing bar is left null,
    // and FillSlot skips it.
    for (int n = 1; n <= 3; ++n)
      slot.bars[size_t(n - 1)] = dynamic_cast<CProgressBarEx*>(panel->FindChild(FormatText("%sSSI_ProgressBar_%02d", name, n)));
    for (int s = 0; s < 5; ++s)
      slot.signs[size_t(s)] = FindChildControl<NPlexa::CStatic>(*panel, FormatText("%sSSI_Sign_%02d", name, s), "CStatic");
    slot.symbol = FindChildControl<CStaticEx>(*panel, name + "SSI_SchiffSymbol", "CStaticEx");
    slot.countText = FindChildControl<NPlexa::CTextBox>(*panel, name + "SSI_Count", "CTextBox");
    slot.countText->Show(false);
  }
  m_selectionFrame = FindChildControl<CStaticEx>(*screen, "INS_Sel", "CStaticEx");
  m_hoverFrame = FindChildControl<CStaticEx>(*screen, "INS_MiniFrame_hl", "CStaticEx");
  // Both frames start hidden above the slot panels. Their layout offset from the grid origin is
  // stored so they can later sit at that same offset from any slot's panel.
  for (auto [frame, offset] : {std::pair{m_selectionFrame, &m_selectionOffset}, std::pair{m_hoverFrame, &m_hoverOffset}}) {
    frame->Show(false);
    frame->ToFront();
    *offset = CPoint{frame->Pos().x - m_origin.x, frame->Pos().y - m_origin.y};
  }
  // m_filtering records the install, so Close and the destructor remove only a filter that was
  // actually added.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_filtering = true;
  }
  // Disconnecting first keeps a repeated Setup from connecting the handler twice.
  m_selection.disconnect();
  if (CSelectionManager* selection = Selection())
    m_selection = selection->SignalShipSelected.connect(sigc::mem_fun(*this, &CInterfaceSchiffe::OnShipSelected));
  m_hintText = FindChildControl<NPlexa::CTextBoxEx>(*screen, "INS_HinweisTxt", "CTextBoxEx");
  m_hintBg = FindChildControl<NPlexa::CStatic>(*screen, "INS_HinweisBg", "CStatic");
  ShowHint(false);
  for (int i = 0; i < kSlots; ++i) {
    m_slotBg[size_t(i)] = FindChildControl<CDynamicImg>(*screen, FormatText("INS_Slot_bg_%02d", i), "CDynamicImg");
    m_slotBg[size_t(i)]->Show(false);
  }
  Update();
}

// The filter and the signal go first, so no callback runs while the controls below are torn down.
void CInterfaceSchiffe::Close() {
  m_selection.disconnect();
  if (m_filtering)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  m_filtering = false;
  if (m_template) m_template->Destroy();
  m_template = nullptr;
  // Slot pointers are cleared after the base Close. m_selected is reset without DeselectEntry, so
  // the host and the selection manager are not told.
  CBaseControl::Close();
  for (ShipInfoSlot& slot : m_slots) slot = ShipInfoSlot{};
  m_selectionFrame = m_hoverFrame = nullptr;
  m_hintBg = nullptr;
  m_hintText = nullptr;
  m_slotBg = {};
  m_selected = -1;
}

void CInterfaceSchiffe::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_template, object);
  Forget(m_selectionFrame, object);
  Forget(m_hoverFrame, object);
  Forget(m_hintBg, object);
  Forget(m_hintText, object);
  for (auto& bg : m_slotBg) Forget(bg, object);
  for (ShipInfoSlot& slot : m_slots) {
    // When the slot's panel itself goes, all its child pointers are dropped at once instead of one
    // by one.
    if (slot.panel && static_cast<NPlexa::CObject*>(slot.panel) == object) {
      // Its controls went with it.
      slot.bars = {};
      slot.signs = {};
      slot.symbol = nullptr;
      slot.countText = nullptr;
      slot.panel = nullptr;
      continue;
    }
    for (auto& bar : slot.bars) Forget(bar, object);
    for (auto& sign : slot.signs) Forget(sign, object);
    Forget(slot.symbol, object);
    Forget(slot.countText, object);
  }
}

// --- the host's side -----------------------------------------------------------------------

void CInterfaceSchiffe::SetConvoy(CConvoyHandle convoy) {
  // The old slot indices refer to the previous convoy's ships, so the selection is dropped first.
  DeselectEntry();
  m_convoy = convoy;
  Update();
}

void CInterfaceSchiffe::SetTown(CStadtHandle town) {
  DeselectEntry();
  // Slots pinned by OnShipSelected are released, so the new town's list can refill them.
  for (ShipInfoSlot& slot : m_slots) slot.pinned = 0;
  m_town = town;
}

void CInterfaceSchiffe::SetBattle(CBattleHandle battle) {
  DeselectEntry();
  m_battle = battle;
  // The flags load and the backgrounds show at once, before the next Update.
  LoadBattlePortraits();
  ShowSlotBackgrounds(true);
}

void CInterfaceSchiffe::SetMode(int32_t mode) {
  // Hint and backgrounds are hidden here. Battle mode shows the backgrounds again in Update, and
  // town mode shows the hint there.
  m_mode = mode;
  ShowHint(false);
  ShowSlotBackgrounds(false);
  Update();
}

void CInterfaceSchiffe::ShowHint(bool show) {
  if (m_hintBg) m_hintBg->Show(show);
  if (m_hintText) m_hintText->Show(show);
}

void CInterfaceSchiffe::ShowSlotBackgrounds(bool show) {
  for (CDynamicImg* bg : m_slotBg)
    if (bg) bg->Show(show);
}

void CInterfaceSchiffe::ReleasePortraits() {
  for (CDynamicImg* bg : m_slotBg)
    if (bg) bg->ReleaseTexture();
}

CSeaBattle* CInterfaceSchiffe::Battle() const { return GetSeaBattleOfBattle(m_battle); }

CShipLocal* CInterfaceSchiffe::GetBattleShip(int slot) const {
  // The battle's ship at the stored place is returned only while it still carries the slot's ship
  // handle, so a place taken by another ship gives null. A battleSlot of 255 marks no place.
  if (slot < 0 || slot >= kSlots || m_mode != kBattleMode) return nullptr;
  const ShipInfoSlot& info = m_slots[size_t(slot)];
  const CSeaBattle* battle = Battle();
  CShipLocal* ship = battle ? battle->GetShip(info.battleSlot) : nullptr;
  return ship && ship->GetShipHandle() == info.ship ? ship : nullptr;
}

bool CInterfaceSchiffe::IsShown(int slot) const {
  // There is no bounds check; callers pass 0 to kSlots-1.
  const CDrawable* panel = m_slots[size_t(slot)].panel;
  return panel && panel->IsVisible();
}

// --- refresh -------------------------------------------------------------------------------

void CInterfaceSchiffe::Update() {
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  // All panels are hidden and all battle places cleared first. Each mode shows only the slots it
  // fills, so slots left over from a longer list stay hidden.
  for (ShipInfoSlot& slot : m_slots) {
    if (slot.panel) slot.panel->Show(false);
    slot.battleSlot = 255;
  }
  // After the refill, the selection is dropped if the selected slot fails the mode's test.
  auto selectedGone = [this](auto&& shown) {
    if (m_selected >= 0 && !shown(m_slots[size_t(m_selected)])) DeselectEntry();
  };
  if (m_mode == kConvoyMode) {
    const CKonvoi* convoy = m_convoy.Get();
    if (!convoy) {
      DeselectEntry();
      return;
    }
    std::vector<CSchiffHandle> ships;
    // Every convoy position is walked, and empty ones are skipped.
    for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i)
      if (convoy->GetShip(i)) ships.push_back(convoy->GetShipHandle(i));
    // A stable sort keeps equal ships in convoy order. Beyond kSlots, ships are not shown.
    std::stable_sort(ships.begin(), ships.end(), ShipBefore);
    for (size_t i = 0; i < ships.size() && i < size_t(kSlots); ++i) {
      m_slots[i].ship = ships[i];
      m_slots[i].count = 0;
      FillSlot(int(i));
    }
    // The selection stays only while its slot's ship is still in the convoy.
    selectedGone([&ships](const ShipInfoSlot& s) { return std::find(ships.begin(), ships.end(), s.ship) != ships.end(); });
  } else if (m_mode == kBattleMode) {
    const CSeaBattle* battle = Battle();
    if (!battle) return;
    // Flags load lazily when the first background has no texture, e.g. after ReleasePortraits.
    if (m_slotBg[0] && !m_slotBg[0]->HasTexture()) LoadBattlePortraits();
    const CHaendlerHandle player = GetPlayerHandle();
    // The player's ships fill slots from 0, all others from kPerRow, so each side has its own row.
    int next[2] = {0, kPerRow};
    // A full side skips its further ships; the other side's later ships are still shown.
    for (uint8_t place = 0; place < kSlots; ++place) {
      const CShipLocal* ship = battle->GetShip(place);
      const CSchiff* record = ship ? ship->GetShipHandle().Get() : nullptr;
      // Only ships flagged as battle ships get a slot.
      if (!record || !record->IsBattleShip()) continue;
      const int side = record->GetOwner() == player ? 0 : 1;
      if (next[side] >= kPerRow * (side + 1)) continue;
      ShipInfoSlot& slot = m_slots[size_t(next[side]++)];
      slot.ship = ship->GetShipHandle();
      slot.battleSlot = place;
      slot.count = 0;
      FillSlot(int(&slot - m_slots.data()));
    }
    // The selection survives only if its slot got a battle place in this pass.
    selectedGone([](const ShipInfoSlot& s) { return s.battleSlot != 255; });
    if (m_slotBg[0] && !m_slotBg[0]->IsVisible()) ShowSlotBackgrounds(true);
  } else if (m_mode == kTownMode) {
    const CStadt* town = m_town.Get();
    if (!town) return;
    const CHaendlerHandle player = GetPlayerHandle();
    int own = 0;
    for (CSchiffHandle handle : town->GetShips())
      if (const CSchiff* ship = handle.Get(); ship && ship->GetOwner() == player) ++own;
    // Grouping starts when the player has more ships here than there are slots. With kSlots+1
    // ships, each type then gets one slot, and the slot carries its count.
    const bool grouped = own > kSlots;
    int32_t perType[256] = {};
    std::vector<CSchiffHandle> taken;
    for (CSchiffHandle handle : town->GetShips()) {
      const CSchiff* ship = handle.Get();
      if (!ship || ship->GetOwner() != player) continue;
      // perType counts every ship of a type, but when grouped only the first ship of each type is
      // taken.
      if (perType[ship->GetType()]++ == 0 || !grouped) taken.push_back(handle);
    }
    std::stable_sort(taken.begin(), taken.end(), ShipBefore);
    const size_t n = std::min(taken.size(), size_t(kSlots));
    for (size_t j = 0; j < n; ++j) {
      ShipInfoSlot& slot = m_slots[j];
      // A pinned slot keeps its ship (set by OnShipSelected) while that ship exists. Otherwise the
      // slot takes the sorted entry and loses its pin.
      if (!slot.pinned || !slot.ship.Get()) {
        slot.ship = taken[j];
        slot.pinned = 0;
      }
      const CSchiff* ship = slot.ship.Get();
      slot.count = grouped && ship ? perType[ship->GetType()] : 0;
      FillSlot(int(j));
    }
    // The selection stays while its slot's panel was shown in this pass.
    selectedGone([this](const ShipInfoSlot& s) { return &s - m_slots.data() < kSlots && s.panel && s.panel->IsVisible(); });
    // The hint appears when fewer than six slots are filled.
    ShowHint(n < 6);
  }
}

void CInterfaceSchiffe::FillSlot(int i) {
  ShipInfoSlot& slot = m_slots[size_t(i)];
  const CSchiff* ship = slot.ship.Get();
  if (!ship || !slot.panel) return;
  slot.panel->Show(true);
  const int32_t maxHull = ship->GetMaxHull();
  const uint8_t guns = ship->GetGuns(), crew = ship->GetCrew();
  // Bars run from 0 to 99 of their 100 steps. For example, hull 150 of 300 gives trunc(49.5) = 49,
  // and 10 cannons of 20 gives 990/20 = 49. A zero maximum gives 0.
  const uint32_t values[3] = {maxHull > 0 ? uint32_t(std::max(0.0, std::trunc(double(ship->GetHull()) * 99.0 / maxHull))) : 0u,
                              guns ? uint32_t{ship->GetCannons()} * 99u / guns : 0u,
                              crew ? uint32_t{ship->GetSailors()} * 99u / crew : 0u};
  for (size_t b = 0; b < 3; ++b)
    if (slot.bars[b]) slot.bars[b]->SetPos(values[b]);
  const std::u16string tooltip = TooltipText(i);
  // Tooltips are reset only when the text changed, on the symbol and all three bars.
  if (slot.symbol && slot.symbol->TooltipText() != tooltip) {
    slot.symbol->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, tooltip);
    for (CProgressBarEx* bar : slot.bars)
      if (bar) bar->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, tooltip);
  }
  // The selection frame follows the selected slot's panel at its stored offset and takes the full
  // tooltip.
  if (i == m_selected && m_selectionFrame) {
    m_selectionFrame->SetPos(slot.panel->Pos().x + m_selectionOffset.x, slot.panel->Pos().y + m_selectionOffset.y);
    m_selectionFrame->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, tooltip);
  }
  // The type animation reloads only when the shown type changes.
  if (slot.symbol && int32_t{ship->GetType()} != slot.shownType) {
    slot.symbol->LoadAnimation(FormatText("scripts\\Cv2_SchiffsTyp_%02d.anim", int32_t{ship->GetType()}));
    slot.shownType = ship->GetType();
  }
  for (NPlexa::CStatic* sign : slot.signs)
    if (sign) sign->Show(false);
  // At most one sign shows. In battle, state 6 means boarded, 0 or 1 sunk, and 3 or 9 with the
  // fleet. Outside battle, town repair wins over escort.
  int sign = -1;
  if (const CShipLocal* battleShip = GetBattleShip(i)) {
    const int32_t state = battleShip->GetState();
    sign = state == 6 ? kSignBoarded : (state == 0 || state == 1) ? kSignSunk : (state == 3 || state == 9) ? kSignFleet : -1;
  } else if (ship->GetState() == SHIPSTATE_TOWNREP) {
    sign = kSignRepair;
  } else if (ship->IsBattleShip()) {
    sign = kSignEscort;
  }
  if (sign >= 0 && slot.signs[size_t(sign)]) {
    slot.signs[size_t(sign)]->Show(true);
    slot.signs[size_t(sign)]->ToFront();
  }
  if (slot.countText) {
    // The count shows only in town mode for a group of more than one.
    const bool counted = m_mode == kTownMode && slot.count > 1;
    slot.countText->Show(counted);
    if (counted) slot.countText->SetText(FormatNumber(slot.count, true));
  }
}

std::u16string CInterfaceSchiffe::TooltipText(int i) const {
  const ShipInfoSlot& slot = m_slots[size_t(i)];
  const CSchiff* ship = slot.ship.Get();
  if (!ship) return u"";
  const std::u16string type = ShipTypeName(ship->GetType());
  std::u16string heading = type;
  // In battle, the boarded, sunk and fleet states replace the whole tooltip with a short text.
  if (m_mode == kBattleMode) {
    if (const CShipLocal* battleShip = GetBattleShip(i)) {
      const int32_t state = battleShip->GetState();
      if (state == 6) return Format("IDT_IFB_SCHIFFINFO_SHIP_ENTERED", {type});
      if (state == 0 || state == 1) return Format("IDT_IFB_SCHIFFINFO_SHIP_SUNK", {type});
      if (state == 3 || state == 9) return Format("IDT_IFB_SCHIFFINFO_SHIP_FLEET", {type});
      const bool own = ship->GetOwner() == GetPlayerHandle();
      // The player's own ship he commands is named by its type alone, never as an enemy.
      if (own && i != m_selected)
        heading = Format("IDT_IFB_SCHIFFINFO_SHIP_CHOICE", {type});
      else if (!own)
        heading = Format("IDT_IFB_SCHIFFINFO_SHIP_ENEMY",
                         {type, FormatNumber(int32_t(std::floor(battleShip->GetFightStrength())), true)});
    }
  }
  const int32_t maxHull = ship->GetMaxHull();
  // The 64-bit product keeps hull*100 from overflowing. For example, hull 1 of 300 gives 0, which
  // the next line raises to 1, so a ship with any hull never shows 0%.
  int32_t condition = maxHull > 0 ? int32_t(int64_t{ship->GetHull()} * 100 / maxHull) : 0;
  if (condition == 0 && ship->GetHull() != 0) condition = 1;
  return Format("IDT_IFB_SCHIFFINFO", {heading, FormatPercent(condition), FormatNumber(ship->GetCannons(), true),
                                       FormatNumber(ship->GetSailors(), true)});
}

// --- battle flags --------------------------------------------------------------------------

std::string CInterfaceSchiffe::BattlePortraitName(CBattleHandle battle, int side) {
  // The side's convoy decides first. A non-pirate nation gives its flag. A pirate convoy gives its
  // owner island's flag if the island has a harbour, else the player's pirate flag for a mission
  // convoy. Without a convoy, the battle's island with a harbour decides, then its town: the
  // player's flag if he founded it, else its nation's flag.
  const CBaseElement* element = battle.Get();
  if (!element) return "";
  if (const CKonvoi* convoy = element->GetConvoy(side).Get()) {
    const uint8_t nation = convoy->GetNationByte();
    if (nation != PIRATEN_NATION) return NationFlag(nation);
    const CIslandHandle island = convoy->GetOwnerIsland();
    if (const IShipIslands* islands = GetShipSeams().islands;
        islands && const_cast<IShipIslands*>(islands)->GetHarbour(island))
      return IslandFlag(island);
    return convoy->CConvoyEnlisted::GetType() == CONVOY_MISSION ? kPlayerPirateFlag : "";
  }
  if (const IShipIslands* islands = GetShipSeams().islands;
      islands && const_cast<IShipIslands*>(islands)->GetHarbour(element->GetIsland()))
    return IslandFlag(element->GetIsland());
  if (const CStadt* town = element->GetTown().Get())
    return town->HasState(NTownState::kFounded) ? PlayerFlag() : NationFlag(town->GetNation());
  return "";
}

void CInterfaceSchiffe::LoadBattlePortraits() {
  if (!m_slotBg[0] || !m_battle.Get()) return;
  std::string names[2] = {BattlePortraitName(m_battle, 0), BattlePortraitName(m_battle, 1)};
  // The player's flag is moved to side 0 so it lies behind the first row, where Update puts the
  // player's ships.
  if (names[1] == PlayerFlag()) std::swap(names[0], names[1]);
  for (int i = 0; i < kSlots; ++i) {
    CDynamicImg* bg = m_slotBg[size_t(i)];
    // Slot i takes the flag of row i / kPerRow.
    const std::string& name = names[i / kPerRow];
    if (!bg || name.empty()) continue;
    bg->LoadImage(name);
    bg->SetSourceRect(bg->Rect());
    bg->SetColor(kPortraitColour);
  }
}

// --- selection -----------------------------------------------------------------------------

void CInterfaceSchiffe::SelectEntry(int slot, bool notify) {
  // Out-of-range slots and the already selected slot are ignored.
  if (slot < 0 || slot >= kSlots || slot == m_selected) return;
  ShipInfoSlot& info = m_slots[size_t(slot)];
  const CSchiff* ship = info.ship.Get();
  CShipLocal* battleShip = GetBattleShip(slot);
  // With a host the selection also goes to it. Other owners' ships can be picked only in battle,
  // and an enemy there is only signalled and never selected.
  if (m_host) {
    if (!ship) return;
    const bool own = ship->GetOwner() == GetPlayerHandle();
    if (!own && m_mode != kBattleMode) return;
    if (m_mode == kBattleMode && battleShip) {
      const int32_t state = battleShip->GetState();
      // Gone or fled: nothing to command; sinking, boarded or with the fleet: only looked at.
      if (state == 0 || state == 3) return;
      if (state == 1 || state == 6 || state == 9) {
        if (CGameScreen* screen = GetGameScreen()) screen->CenterOnObject(battleShip->GetSlot());
        return;
      }
    }
    if (m_mode == kConvoyMode) {
      m_host->SetHeadKind(CControlInterface::kOwnShip);
      m_host->SetShip(info.ship, battleShip);
    } else if (m_mode == kBattleMode && own) {
      m_host->SetHeadKind(CControlInterface::kBattleShip);
      m_host->SetShip(info.ship, battleShip);
    } else if (m_mode == kBattleMode) {
      // The selection frame and m_selected stay unchanged for an enemy.
      SignalEnemyShip.emit(info.ship, battleShip);
      return;
    } else if (m_mode == kTownMode) {
      m_host->SetShip(info.ship, nullptr);
    }
  }
  if (m_selectionFrame) {
    m_selectionFrame->Show(true);
    // This short tooltip is replaced by the full one when Update's FillSlot reaches the selected
    // slot.
    m_selectionFrame->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, ship ? ShipTypeName(ship->GetType()) : u"");
  }
  m_selected = slot;
  // The handle is copied before Update, since the refill may put another ship in this slot.
  const CSchiffHandle selected = info.ship;
  Update();
  // OnShipSelected passes false, because that selection already comes from the selection manager's
  // signal.
  if (notify)
    if (CSelectionManager* selection = Selection()) selection->SelectShip(selected);
}

void CInterfaceSchiffe::DeselectEntry() {
  // The pin is cleared and the selection manager drops the ship. The host loses its ship and, in
  // convoy mode, goes back to the convoy head.
  if (m_selected < 0) return;
  ShipInfoSlot& slot = m_slots[size_t(m_selected)];
  const CSchiffHandle ship = slot.ship;
  slot.pinned = 0;
  if (m_selectionFrame) m_selectionFrame->Show(false);
  m_selected = -1;
  if (CSelectionManager* selection = Selection()) selection->RemoveShip(ship);
  if (m_host) {
    m_host->SetShip(CSchiffHandle(), nullptr);
    if (m_mode == kConvoyMode) m_host->SetHeadKind(CControlInterface::kOwnConvoy);
  }
}

void CInterfaceSchiffe::OnEntryClicked(int slot) {
  // A second click deselects. In battle it centres the view instead, as the comment below says.
  if (slot == m_selected) {
    // In a battle the selected ship stays commanded and the view goes to it.
    if (m_mode != kBattleMode) {
      DeselectEntry();
    } else if (const CShipLocal* battleShip = GetBattleShip(slot)) {
      if (CGameScreen* screen = GetGameScreen()) screen->CenterOnObject(battleShip->GetSlot());
    }
    return;
  }
  SelectEntry(slot, true);
}

void CInterfaceSchiffe::OnShipSelected(CSchiffHandle handle) {
  const CSchiff* ship = handle.Get();
  if (!ship) return;
  // Update runs first so the slots show the current ships. The scan stops at the first hidden
  // slot, since filled slots run from 0.
  Update();
  for (int i = 0; i < kSlots && IsShown(i); ++i) {
    ShipInfoSlot& slot = m_slots[size_t(i)];
    const CSchiff* shown = slot.ship.Get();
    const bool grouped = m_mode == kTownMode && slot.count > 1 && shown && shown->GetType() == ship->GetType();
    if (slot.ship == handle || grouped) {
      // In town, a grouped slot takes the selected ship of its type.
      if (grouped) slot.ship = handle;
      SelectEntry(i, false);
      return;
    }
  }
  // A player's ship in town without a slot is pinned into the last slot, which Update then keeps.
  if (m_mode == kTownMode && ship->GetOwner() == GetPlayerHandle()) {
    ShipInfoSlot& last = m_slots[kSlots - 1];
    last.ship = handle;
    last.pinned = 1;
    SelectEntry(kSlots - 1, false);
  }
}

// --- the mouse -----------------------------------------------------------------------------

void CInterfaceSchiffe::HandleEscortSpot(int slot, bool click) {
  ShipInfoSlot& info = m_slots[size_t(slot)];
  const CKonvoi* convoy = m_convoy.Get();
  CSchiff* ship = info.ship.Get();
  // Escort toggling works only for the player's own convoy and for ships not under town repair.
  // Otherwise the hover frame is hidden.
  if (m_mode != kConvoyMode || !convoy || convoy->GetOwner() != GetPlayerHandle() || !ship ||
      ship->GetState() == SHIPSTATE_TOWNREP || !info.panel) {
    if (m_hoverFrame) m_hoverFrame->Show(false);
    return;
  }
  if (m_hoverFrame) {
    m_hoverFrame->SetPos(info.panel->Pos().x + m_hoverOffset.x, info.panel->Pos().y + m_hoverOffset.y);
    m_hoverFrame->Show(true);
  }
  if (!click) return;
  // The escort flag flips and the sign follows at once.
  ship->SetBattleShip(!ship->IsBattleShip());
  if (NPlexa::CStatic* sign = info.signs[kSignEscort]) {
    sign->Show(ship->IsBattleShip());
    if (ship->IsBattleShip()) sign->ToFront();
  }
  // ShipBefore puts escorts first, so the toggle can move the selected ship to another slot.
  // Update resorts, and OnShipSelected finds its new slot.
  if (m_selected >= 0) {
    const CSchiffHandle selected = m_slots[size_t(m_selected)].ship;
    Update();
    OnShipSelected(selected);
  }
}

bool CInterfaceSchiffe::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // Events are passed on while the panel is hidden or the game menu is modal or locked.
  if (!event || !GetScreen() || !GetScreen()->IsShown()) return false;
  if (const auto* menu = dynamic_cast<const CGameMenu*>(GetGameScreenPeers().menu);
      menu && (menu->GetModalCount() > 0 || menu->IsLocked()))
    return false;
  const int type = event->Type();
  if (type != NPlexa::EVENT_MOUSE_DOWN && type != NPlexa::EVENT_MOUSE_MOVE) return false;
  const CPoint point = static_cast<NPlexa::CMouseEvent*>(event)->Point();
  auto inEscortSpot = [this, &point](int i) {
    const NPlexa::CStatic* sign = m_slots[size_t(i)].signs[kSignEscort];
    return sign && Inside(sign->AbsRect(), point);
  };
  // A press on a shown slot is consumed. In convoy mode, a press on the escort sign toggles
  // escort; elsewhere it selects the slot. Presses outside all slots are passed on.
  if (type == NPlexa::EVENT_MOUSE_DOWN) {
    for (int i = 0; i < kSlots; ++i) {
      if (!IsShown(i) || !Inside(m_slots[size_t(i)].panel->AbsRect(), point)) continue;
      if (m_mode == kConvoyMode && inEscortSpot(i))
        HandleEscortSpot(i, true);
      else
        OnEntryClicked(i);
      return true;
    }
    return false;
  }
  // Moves are never consumed. The hover frame shows over an escort sign and is hidden anywhere
  // else.
  for (int i = 0; i < kSlots; ++i) {
    if (IsShown(i) && inEscortSpot(i)) {
      HandleEscortSpot(i, false);
      return false;
    }
  }
  if (m_hoverFrame) m_hoverFrame->Show(false);
  return false;
}
