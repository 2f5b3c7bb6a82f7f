/*
 * Builds, places and fills the floating info panels over ships, one panel per battle slot or per
 * harbour scene id, plus one shared panel for each pair of ships locked in boarding. A SetupFor
 * call first clears everything, then records the mode, battle or town and view, and creates panels
 * as named copies of a hidden template screen that is loaded once per setup. Refresh, once per
 * frame, adds new town panels, drops panels whose ship is gone, drives the fades, pairs boarding
 * ships and then moves and fills each shown panel. ObjectGone nulls any stored pointer to a
 * destroyed drawable, and EventFilter turns a mouse-down on a shown town panel into a
 * harbour-object click on the game menu.
 */
#include "Frontend2D/Logbook/ShipInfoManager.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ColorStatic.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Frontend2D/TownView/Camera/ScenePick.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/SceneShipManager.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/ContextObject.h"
#include "plexa/EngineLink.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Text.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
// Width the town name box is stretched to before its text is measured in FillTownText.
constexpr int32_t kNameWidth = 250;

// Controls are told apart by their class-name string before they are static_cast to that class.
bool IsClass(const NPlexa::CDrawable& d, const char* name) { return std::strcmp(d.ClassName(), name) == 0; }
bool Shown(const NPlexa::CDrawable* d) { return d && d->IsVisible(); }
// Keeps the low 24 colour bits and puts the low byte of alpha on top: 0xFF336699 with alpha 128
// gives 0x80336699.
uint32_t WithAlpha(uint32_t argb, int32_t alpha) { return (argb & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24); }

// A child of a panel copy, checked by name and class.
template <class T>
T* Child(NPlexa::CDrawable& screen, const std::string& copy, const char* name, const char* cls) {
  // The copy's children carry the copy name as a prefix, so "SIO_0x0000002a__" plus "SIO_Health"
  // names the health box of that copy.
  return FindChildControl<T>(screen, copy + name, cls);
}

// Gives {-1, -1} when no client context exists, a point that no ship can be picked at.
NPlexa::CPoint MousePos() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  return client ? client->GetWindowManager().GetMousePos() : NPlexa::CPoint{-1, -1};
}
}  // namespace

// Indexed by ship type, with types clamped to 17; LiftedPosition divides the value by the zoom.
const std::array<int32_t, CShipInfoManager::kShipTypes> CShipInfoManager::kHeightOffset = {
    150, 160, 165, 145, 145, 170, 170, 190, 170, 190, 190, 215, 175, 190, 215, 200, 175, 200};

// Watches objects for the manager's whole life; the destructor runs Clear before it stops
// watching.
CShipInfoManager::CShipInfoManager() { NPlexa::CObject::AddWatcher(this); }

CShipInfoManager::~CShipInfoManager() {
  Clear();
  NPlexa::CObject::RemoveWatcher(this);
}

// Each stored pointer that equals the gone object is nulled, so later code sees null instead of a
// dangling drawable; a pointer can match in several panels only if they share it.
void CShipInfoManager::ObjectGone(NPlexa::CObject* object) {
  if (object == m_battleView) m_battleView = nullptr;
  if (object == m_sceneView) m_sceneView = nullptr;
  if (object == m_template) m_template = nullptr;
  if (object == m_boardingTemplate) m_boardingTemplate = nullptr;
  for (auto& p : m_panels) {
    CShipInfoPanel& panel = *p;
    if (object == panel.screen) panel.screen = nullptr;
    // Walks the addresses of the panel's CTextBox members so that one test covers all five of
    // them.
    for (NPlexa::CTextBox** box : {&panel.health, &panel.cannons, &panel.crew, &panel.speed, &panel.background})
      if (object == *box) *box = nullptr;
    if (object == panel.name) panel.name = nullptr;
  }
  for (auto& b : m_boarding) {
    if (object == b->screen) b->screen = nullptr;
    if (object == b->valueLeft) b->valueLeft = nullptr;
    if (object == b->valueRight) b->valueRight = nullptr;
    if (object == b->flagLeft) b->flagLeft = nullptr;
    if (object == b->flagRight) b->flagRight = nullptr;
  }
}

// --- set-up ------------------------------------------------------------------------------------

CSeaBattle* CShipInfoManager::Battle() const { return m_mode == kTown ? nullptr : GetSeaBattleOfBattle(m_battle); }

// Prefers the sea-battle view; with neither view set the result is null, and MakeCopy then creates
// copies without a parent.
NPlexa::CDrawable* CShipInfoManager::View() const {
  return m_battleView ? static_cast<NPlexa::CDrawable*>(m_battleView) : m_sceneView;
}

// Sea-battle mode: every filled slot gets a panel, whether or not its simulation record is alive.
void CShipInfoManager::SetupForSeaBattle(CBattleHandle battle, CSeaBattleView* view) { SetupBattle(battle, kSeaBattle, view, nullptr); }

// Scene-battle mode: the town scene shows the battle, and only ships whose simulation record is
// alive get a panel.
void CShipInfoManager::SetupForSceneBattle(CBattleHandle battle, NPlexa::CDrawable* sceneView) {
  SetupBattle(battle, kSceneBattle, nullptr, sceneView);
}

// Clear resets the mode, the delay and the handles, so those are set after it. m_mode and m_battle
// must be set before the slot loop because Battle() reads both.
void CShipInfoManager::SetupBattle(CBattleHandle battle, EMode mode, CSeaBattleView* view, NPlexa::CDrawable* sceneView) {
  Clear();
  m_fadeOutDelay = kFadeOutDelay;
  m_mode = mode;
  m_battle = battle;
  m_battleView = view;
  m_sceneView = sceneView;
  // In the town scene only ships whose simulation record lives get a panel.
  if (CSeaBattle* sea = Battle())
    for (uint8_t slot = 0; slot < kPanelSlots; ++slot)
      if (const CShipLocal* ship = sea->GetShip(slot); ship && (mode == kSeaBattle || ship->GetShipHandle().Get()))
        AddSeaShip(*ship);
  // Only a completed setup activates the manager; Clear left it inactive.
  m_active = true;
}

// A list given by SetHarbourShips wins; otherwise, in town mode only, the town's current view is
// used. Clear nulls m_harbour, so SetHarbourShips must follow SetupForTown, not precede it.
ISceneShipManager* CShipInfoManager::Harbour() const {
  if (m_harbour) return m_harbour;
  const CStadt* town = m_mode == kTown ? m_town.Get() : nullptr;
  return town ? town->GetView() : nullptr;
}

// With no town or no view it returns after Clear, leaving mode kTown with no panels and the
// manager inactive.
void CShipInfoManager::SetupForTown(CStadtHandle town, NPlexa::CDrawable* sceneView) {
  Clear();
  m_fadeOutDelay = kFadeOutDelay;
  m_mode = kTown;
  CStadt* t = town.Get();
  if (!t || !sceneView) return;
  // Set before Harbour() is called, because Harbour reads m_town.
  m_town = town;
  m_sceneView = sceneView;
  if (ISceneShipManager* harbour = Harbour())
    for (uint32_t id : harbour->GetIds()) AddTownPanel(id);
  m_active = true;
}

// The template reference caches the hidden screen loaded on first use, so every panel of one kind
// copies the same template until Clear destroys it. A failed copy throws through
// ThrowControlMissing. The copy starts hidden, and FadePanel or SetBoarding shows it.
NPlexa::CDrawable* CShipInfoManager::MakeCopy(NPlexa::CDrawable*& tmpl, const char* file, const std::string& name) {
  NPlexa::CDrawable* view = View();
  NPlexa::CObject* parent = view ? view->Parent() : nullptr;
  if (!tmpl) tmpl = LoadHiddenScreen(file, parent);
  NPlexa::CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", name, parent, tmpl);
  if (!copy) ThrowControlMissing(name);
  copy->Create();
  copy->Show(false);
  // Over the view, under everything laid over it later.
  if (view && copy->Parent() == view->Parent()) copy->InsertBefore(view);
  return copy;
}

// Public entry to add a sea panel; a ship that already has one is ignored.
void CShipInfoManager::AddShipPanel(const CShipLocal& ship) { AddSeaShip(ship); }

// The shipType clamp maps any type above 17 to 17, e.g. 25 becomes 17, so that kHeightOffset stays
// in range.
void CShipInfoManager::AddSeaShip(const CShipLocal& ship) {
  const CSchiffHandle handle = ship.GetShipHandle();
  if (PanelOf(handle)) return;
  auto panel = std::make_unique<CShipInfoPanel>();
  panel->ship = handle;
  panel->shipType = uint8_t(std::min<int>(ship.GetShipType(), kShipTypes - 1));
  // Named by the simulation ship, which no other panel shares.
  const std::string copy = FormatText("SIO_0x%08x__", handle.GetValue());
  // If MakeCopy throws, the panel is not yet in m_panels and its unique_ptr frees it.
  panel->screen = MakeCopy(m_template, kSeaScreen, copy);
  // Panels inherit the current keep-shown default.
  panel->keepShown = m_keepShownDefault;
  panel->health = Child<NPlexa::CTextBox>(*panel->screen, copy, "SIO_Health", "CTextBox");
  panel->cannons = Child<NPlexa::CTextBox>(*panel->screen, copy, "SIO_Kanonen", "CTextBox");
  panel->crew = Child<NPlexa::CTextBox>(*panel->screen, copy, "SIO_Crew", "CTextBox");
  panel->speed = Child<NPlexa::CTextBox>(*panel->screen, copy, "SIO_Knoten_txt", "CTextBox");
  m_panels.push_back(std::move(panel));
}

// A duplicate id is ignored. When the harbour knows the scene, the id is tried first as a ship
// handle and then as a convoy handle; either must belong to the player, or no panel is made. When
// there is no harbour or no such scene, the panel is made with type 0.
void CShipInfoManager::AddTownPanel(uint32_t sceneId) {
  if (PanelOfId(sceneId)) return;
  uint8_t type = 0;
  if (ISceneShip* scene = Harbour() ? Harbour()->Find(sceneId) : nullptr) {
    (void)scene;
    const CHaendlerHandle player = GetPlayerHandle();
    if (const CSchiff* ship = CSchiffHandle(sceneId).Get()) {
      if (ship->GetOwner() != player) return;
      type = ship->GetType();
    } else if (const CKonvoi* convoy = CConvoyHandle(sceneId).Get()) {
      if (convoy->GetOwner() != player) return;
      type = convoy->GetLargestType();
    } else {
      return;
    }
  }
  auto panel = std::make_unique<CShipInfoPanel>();
  panel->sceneId = sceneId;
  panel->shipType = uint8_t(std::min<int>(type, kShipTypes - 1));
  const std::string copy = FormatText("SIO_0x%08x__", sceneId);
  panel->screen = MakeCopy(m_template, kTownScreen, copy);
  panel->keepShown = m_keepShownDefault;
  // The whole panel takes the click.
  NPlexa::CDrawable* click = NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawable", "clickdrawable_" + copy, panel->screen);
  if (click) {
    click->Create();
    click->SetPos(0, 0);
    click->SetSize(panel->screen->Width(), panel->screen->Height());
    click->Show(true);
  }
  panel->name = Child<NPlexa::CTextBoxEx>(*panel->screen, copy, "SIO2_Txt", "CTextBoxEx");
  panel->background = Child<NPlexa::CTextBox>(*panel->screen, copy, "SIO2_bg", "CTextBox");
  m_panels.push_back(std::move(panel));
}

// The boarding pair is undone first, so the partner panel's pointer to it is cleared. The fader is
// reset before Destroy because its callbacks hold this screen. Callers return right after the
// erase, since it shifts the indices.
void CShipInfoManager::DestroyPanel(size_t index) {
  CShipInfoPanel& panel = *m_panels[index];
  if (panel.boarding) SetBoarding(panel.boarding->first, panel.boarding->second, false);
  panel.fader.Reset();
  if (panel.screen) panel.screen->Destroy();
  m_panels.erase(m_panels.begin() + std::ptrdiff_t(index));
}

// Only sea panels (sceneId kNoId) match, and only the first match is destroyed.
void CShipInfoManager::RemovePanelByShip(CSchiffHandle ship) {
  for (size_t i = 0; i < m_panels.size(); ++i)
    if (m_panels[i]->sceneId == CShipInfoPanel::kNoId && m_panels[i]->ship == ship) return DestroyPanel(i);
}

void CShipInfoManager::RemovePanelById(uint32_t sceneId) {
  for (size_t i = 0; i < m_panels.size(); ++i)
    if (m_panels[i]->sceneId == sceneId) return DestroyPanel(i);
}

CShipInfoPanel* CShipInfoManager::FindPanel(const NPlexa::CDrawable* screen) const {
  if (!screen) return nullptr;
  for (const auto& p : m_panels)
    if (p->screen == screen) return p.get();
  return nullptr;
}

CShipInfoPanel* CShipInfoManager::PanelOf(CSchiffHandle ship) const {
  for (const auto& p : m_panels)
    if (p->sceneId == CShipInfoPanel::kNoId && p->ship == ship) return p.get();
  return nullptr;
}

CShipInfoPanel* CShipInfoManager::PanelOfId(uint32_t sceneId) const {
  for (const auto& p : m_panels)
    if (p->sceneId == sceneId) return p.get();
  return nullptr;
}

// Erasing the owning unique_ptr frees the pair, so the passed pointer must not be used afterwards;
// both panels are detached first so that neither keeps it.
void CShipInfoManager::DestroyBoarding(CBoardingPanel* boarding) {
  if (!boarding) return;
  if (boarding->first) boarding->first->boarding = nullptr;
  if (boarding->second) boarding->second->boarding = nullptr;
  if (boarding->screen) boarding->screen->Destroy();
  std::erase_if(m_boarding, [boarding](const std::unique_ptr<CBoardingPanel>& b) { return b.get() == boarding; });
}

// Boarding panels go before ship panels because they point at them, and copies go before the
// templates they were made from. Each field returns to its constructed value, so the manager can
// be set up again.
void CShipInfoManager::Clear() {
  SetFiltering(false);
  while (!m_boarding.empty()) DestroyBoarding(m_boarding.back().get());
  for (auto& p : m_panels) {
    p->fader.Reset();
    if (p->screen) p->screen->Destroy();
  }
  m_panels.clear();
  // Destroyed here so that the next setup loads its template again.
  for (NPlexa::CDrawable** tmpl : {&m_template, &m_boardingTemplate}) {
    if (*tmpl) (*tmpl)->Destroy();
    *tmpl = nullptr;
  }
  m_battleView = nullptr;
  m_sceneView = nullptr;
  m_harbour = nullptr;
  m_battle = CBattleHandle();
  m_town = CStadtHandle();
  m_fadeOutDelay = 0;
  m_keepShownDefault = false;
  m_active = false;
  m_mode = kNone;
}

// --- switches ----------------------------------------------------------------------------------

void CShipInfoManager::SetDefaultKeepShown(bool keep) {
  // Also overwrites the flag of every existing panel; FadePanel resets a panel's flag to this
  // default on each call as well.
  m_keepShownDefault = keep;
  for (auto& p : m_panels) p->keepShown = keep;
}

// Deactivating fades every panel out; activating shows nothing at once, and Refresh decides per
// panel on the next frame.
void CShipInfoManager::SetActive(bool active) {
  m_active = active;
  if (!active)
    for (auto& p : m_panels) FadePanel(p.get(), false, true);
}

// A call with the current value does nothing. Without a main game state the filter cannot be
// installed and m_filtering stays false.
void CShipInfoManager::SetFiltering(bool filtering) {
  if (filtering == m_filtering) return;
  IMainGameState* game = GetMainGameState();
  if (filtering && game)
    game->InstallEventFilter(this);
  else if (!filtering && game)
    game->RemoveEventFilter(this);
  m_filtering = filtering && game;
}

// Ignored when inactive, for slots 10 and above, or for an empty slot; otherwise the ship's panel
// fades in and listeners get the slot.
void CShipInfoManager::SelectShip(uint8_t slot) {
  if (!m_active) return;
  const CSeaBattle* sea = Battle();
  const CShipLocal* ship = sea && slot < kPanelSlots ? sea->GetShip(slot) : nullptr;
  if (!ship) return;
  FadePanels(ship->GetShipHandle(), true, true);
  SignalShip.emit(slot);
}

// --- fading ------------------------------------------------------------------------------------

void CShipInfoManager::ApplyTransparency(NPlexa::CDrawable& screen, int32_t value) {
  // Backgrounds get at most 100/255 of the value: 255 gives 100, 128 gives 50.
  const int32_t background = value * 100 / 255;
  // Only the screen's direct children are touched.
  for (NPlexa::CObject* child : screen.Children()) {
    auto* d = dynamic_cast<NPlexa::CDrawable*>(child);
    if (!d) continue;
    if (IsClass(*d, "CColorStatic")) {
      // Colour statics become white with the given alpha; their own colour is not kept.
      static_cast<CColorStatic*>(d)->SetColor(WithAlpha(0xFFFFFFFFu, value));
    } else if (IsClass(*d, "CTextBox") || IsClass(*d, "CTextBoxEx")) {
      auto* box = static_cast<NPlexa::CTextBox*>(d);
      const bool ex = IsClass(*d, "CTextBoxEx");
      box->SetTextColor(WithAlpha(box->GetTextColor(), value));
      const std::string& name = d->Name();
      // "SIO2_bg" marks a backdrop in either box class, "SIO_bg" only in a plain CTextBox.
      const bool backdrop = name.find("SIO2_bg") != std::string::npos || (!ex && name.find("SIO_bg") != std::string::npos);
      // A zero fill colour is left alone, so a box without a fill stays without one.
      if (backdrop && d->FillColor()) d->SetFillColor(WithAlpha(d->FillColor(), background));
      // The laid-out pieces carry the colour they were made with.
      if (ex) static_cast<NPlexa::CTextBoxEx*>(d)->DeleteDrawables();
    }
  }
}

// Showing is refused while the manager is inactive or the panel belongs to a boarding pair; hiding
// is always allowed. When visibility already matches nothing starts, and an animated change starts
// only from an idle fader. During a fade-out the screen is still visible, so a show request only
// restarts the delay below. Fades last 250 ms in and 750 ms out, the fade-out beginning after
// m_fadeOutDelay (500 ms from setup).
void CShipInfoManager::FadePanel(CShipInfoPanel* panel, bool show, bool animate) {
  if (!panel || !panel->screen) return;
  if (show && (!m_active || panel->boarding)) return;
  panel->keepShown = m_keepShownDefault;
  NPlexa::CDrawable* screen = panel->screen;
  if (screen->IsVisible() != show) {
    if (!animate) {
      if (show) ApplyTransparency(*screen, 255);
      screen->Show(show);
    } else if (panel->fader.State() == CValueAnimator::STATE_IDLE) {
      if (show)
        panel->fader.Start(0, 255, kFadeInMs, false, 0);
      else
        panel->fader.Start(255, 0, kFadeOutMs, false, m_fadeOutDelay);
      // Each step sets the transparency; a fade-in makes the screen visible at its first step so
      // that it rises from transparent.
      panel->fader.SignalValue().connect([screen, show](int32_t v) {
        if (show) screen->Show(true);
        ApplyTransparency(*screen, v);
      });
      // At the end the screen takes its final visibility, hidden after a fade-out.
      panel->fader.SignalFinished().connect([screen, show] { screen->Show(show); });
    }
  }
  // The mouse back over the ship before the fade-out began: it waits anew.
  if (animate && show && panel->fader.IsDelayed()) panel->fader.SetStartDelay(m_fadeOutDelay);
}

// The unset handle stands for every panel; any other handle fades only that ship's panel, and a
// ship without one is ignored through the null check in FadePanel.
void CShipInfoManager::FadePanels(CSchiffHandle ship, bool show, bool animate) {
  if (ship == CSchiffHandle()) {
    for (auto& p : m_panels) FadePanel(p.get(), show, animate);
    return;
  }
  FadePanel(PanelOf(ship), show, animate);
}

// --- the frame ---------------------------------------------------------------------------------

int32_t CShipInfoManager::HullPercent(int32_t hull, int32_t maximum) {
  // hull 500 of 1000 gives 50, and hull 3 of 1000 computes 0 and is shown as 1. The 64-bit product
  // keeps hull * 100 from overflowing, and a hull above its maximum gives more than 100.
  if (maximum <= 0 || hull <= 0) return 0;
  const int32_t percent = int32_t(int64_t{hull} * 100 / maximum);
  return percent == 0 ? 1 : percent;
}

// Immediate, with no fade; faders and keepShown flags are left as they are.
void CShipInfoManager::ShowAll(bool shown) {
  for (auto& p : m_panels)
    if (p->screen) p->screen->Show(shown);
  for (auto& b : m_boarding)
    if (b->screen) b->screen->Show(shown);
}

// Counts the player's ships per type among the harbour's scenes, leaving out convoys, unknown
// scenes and those in scene state 1. m_countsFresh keeps Refresh to one count per frame.
void CShipInfoManager::RecountTypes() {
  m_typeCounts.fill(0);
  ISceneShipManager* harbour = Harbour();
  if (!harbour) return;
  const CHaendlerHandle player = GetPlayerHandle();
  // A ship that sails out has left the group.
  for (uint32_t id : harbour->GetIds())
    if (const CSchiff* ship = CSchiffHandle(id).Get();
        ship && ship->GetOwner() == player && ship->GetType() < kShipTypes && harbour->Find(id) &&
        harbour->Find(id)->GetSceneState() != 1)
      ++m_typeCounts[ship->GetType()];
  m_countsFresh = true;
}

// The order is: add new town panels or collect the battle's ships, hide everything while the
// camera moves, pick the hovered ship, then for each panel remove, fade, pair and fill.
void CShipInfoManager::Refresh() {
  if (!m_battleView && !m_sceneView) return;
  CSeaBattle* sea = Battle();
  std::array<const CShipLocal*, kPanelSlots> ships{};
  if (m_mode == kTown) {
    if (ISceneShipManager* harbour = Harbour())
      for (uint32_t id : harbour->GetIds())
        if (const ISceneShip* s = harbour->Find(id); s && s->GetSceneState() != 1 && !PanelOfId(id)) AddTownPanel(id);
  } else if (sea) {
    for (uint8_t slot = 0; slot < kPanelSlots; ++slot) {
      ships[slot] = sea->GetShip(slot);
      // Collection stops at the first empty slot, so ships in later slots are not in the array and
      // the loop below removes their panels.
      if (!ships[slot]) break;
    }
  }
  // Without the scene picker no panel is moved, faded or filled this frame.
  if (!GetShipScenePicker()) return;
  // While the battle camera flies or the right button is held, all panels hide at once and lose
  // their keep-shown flag.
  if (m_battleView && (m_battleView->IsFlying() || m_battleView->IsRightButtonHeld())) {
    for (auto& p : m_panels) p->keepShown = m_keepShownDefault;
    ShowAll(false);
    return;
  }
  const NPlexa::CPoint mouse = MousePos();
  uint32_t picked = 0;
  // In battle modes the picked value is a slot, in town mode a scene id.
  const bool hit = PickSceneObject(mouse, picked);
  CSchiffHandle hovered;
  // Only slots below 10 map to a ship, and town mode never sets a hovered ship.
  if (hit && m_mode != kTown && sea && picked < kPanelSlots)
    if (const CShipLocal* ship = sea->GetShip(uint8_t(picked))) hovered = ship->GetShipHandle();
  // The option shows every panel, whether hovered or not.
  const bool option = GetOptions().Settings().shipInformation != 0;
  // Counts are marked stale each frame and recounted at the first shown town panel.
  m_countsFresh = false;
  // The index advances by hand, because removing a panel erases the entry at i and the next one
  // slides into place.
  for (size_t i = 0; i < m_panels.size();) {
    CShipInfoPanel* panel = m_panels[i].get();
    if (m_mode == kTown) {
      const ISceneShip* scene = Harbour() ? Harbour()->Find(panel->sceneId) : nullptr;
      if (!scene || scene->GetSceneState() == 1) {
        // Scene ids are unique among panels, so this erases exactly the current panel.
        RemovePanelById(panel->sceneId);
        continue;
      }
    }
    // Faders keep running while inactive, so fade-outs started by SetActive(false) finish.
    panel->fader.Update();
    if (!m_active) {
      ++i;
      continue;
    }
    if (m_mode == kTown) {
      FadePanel(panel, option || (hit && picked == panel->sceneId), true);
    } else {
      const CShipLocal* ship = nullptr;
      for (const CShipLocal* s : ships)
        if (s && s->GetShipHandle() == panel->ship) ship = s;
      if (!ship) {
        RemovePanelByShip(panel->ship);
        continue;
      }
      // A ship no longer boarding leaves its pair before its own panel may fade in again.
      if (ship->GetState() != SEASHIP_BOARDING) {
        if (panel->boarding) SetBoarding(panel->boarding->first, panel->boarding->second, false);
        FadePanel(panel, ship->GetShipHandle() == hovered || panel->keepShown || option, true);
      } else if (!panel->boarding && sea) {
        // Slots 10 to 14 have no panel: such a partner forms no pair.
        const CShipLocal* partner = ship->GetTargetSlot() < kPanelSlots ? sea->GetShip(ship->GetTargetSlot()) : nullptr;
        // The pair is formed only when the partner has a distinct panel. First is the enemy (left)
        // and second the player's (right): if this panel's ship is the player's, the partner goes
        // first.
        if (CShipInfoPanel* other = partner ? PanelOf(partner->GetShipHandle()) : nullptr; other && other != panel) {
          const CSchiff* record = panel->ship.Get();
          const bool players = record && record->GetOwner() == GetPlayerHandle();
          if (players)
            SetBoarding(other, panel, true);
          else
            SetBoarding(panel, other, true);
        }
      }
    }
    // Only visible panels, or panels whose shared boarding panel is visible, are positioned and
    // filled.
    if (Shown(panel->screen) || (panel->boarding && Shown(panel->boarding->screen))) {
      if (m_mode == kTown && !m_countsFresh) RecountTypes();
      FillPanel(*panel);
    }
    ++i;
  }
}

// --- boarding ----------------------------------------------------------------------------------

void CShipInfoManager::SetBoarding(CShipInfoPanel* first, CShipInfoPanel* second, bool on) {
  // Switching off destroys the pair only if both panels share it. Switching on is refused if
  // either panel is already paired or the second has no screen.
  if (!first || !second) return;
  if (!on) {
    if (first->boarding && first->boarding == second->boarding) DestroyBoarding(first->boarding);
    return;
  }
  if (first->boarding || second->boarding || !second->screen) return;
  auto boarding = std::make_unique<CBoardingPanel>();
  // Numbered: an address would be reused by a later pair.
  const std::string copy = FormatText("SIO_Enter_%u__", ++m_boardingNumber);
  boarding->screen = MakeCopy(m_boardingTemplate, kBoardingScreen, copy);
  // Drawn just under the player's panel screen, which is hidden below anyway.
  boarding->screen->InsertBefore(second->screen);
  // Its background as veiled as a shown panel's.
  ApplyTransparency(*boarding->screen, 255);
  boarding->screen->Show(true);
  boarding->enemy = first->ship;
  boarding->player = second->ship;
  boarding->first = first;
  boarding->second = second;
  first->boarding = second->boarding = boarding.get();
  // Both single panels hide; FadePanel will not show them again while they are paired.
  for (CShipInfoPanel* p : {first, second})
    if (p->screen) p->screen->Show(false);
  NPlexa::CDrawable& screen = *boarding->screen;
  boarding->valueLeft = Child<NPlexa::CTextBox>(screen, copy, "SIE_Value_left", "CTextBox");
  boarding->valueRight = Child<NPlexa::CTextBox>(screen, copy, "SIE_Value_right", "CTextBox");
  boarding->flagLeft = Child<CDynamicImg>(screen, copy, "SIE_Flag_left", CDynamicImg::StaticClassName().c_str());
  boarding->flagRight = Child<CDynamicImg>(screen, copy, "SIE_Flag_right", CDynamicImg::StaticClassName().c_str());
  for (auto [image, ship] : {std::pair{boarding->flagLeft, first->ship}, std::pair{boarding->flagRight, second->ship}}) {
    const CSchiff* record = ship.Get();
    const std::string flag = record ? GetOwnerFlagImage(record->GetConvoy()) : std::string();
    NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
    // With no flag image or no texture manager the flag control is left as it was.
    if (flag.empty() || !textures) continue;
    // Read as the flags read it: the player's own flag is a bitmap of his run folder.
    std::unique_ptr<NYor::CImage> picture;
    try {
      // A failing read is swallowed and leaves no picture, so that flag is skipped.
      picture = CFlag::ReadPicture(flag, *textures);
    } catch (const std::exception&) {
      picture.reset();
    }
    // Pixels are read as 4 bytes each, a row being 4 * width bytes.
    if (!picture || !image->CreateFromPixels(picture->Pixels(), picture->Width(), picture->Height(), 4 * picture->Width()))
      continue;
    // The whole picture, drawn into the control's rectangle.
    image->SetSourceRect(NPlexa::CRect{0, 0, image->Height(), image->Width()});
  }
  m_boarding.push_back(std::move(boarding));
}

// --- filling -----------------------------------------------------------------------------------

NPlexa::CPoint CShipInfoManager::LiftedPosition(NPlexa::CPoint projected, int32_t width, int32_t height, uint8_t shipType,
                                                float zoom) {
  // With panel 120x40 over point (400, 300), type 0 (offset 150) and zoom 2, the lift is 75,
  // giving (340, 205). A zoom of 0 or below counts as 1.
  const float lift = float(kHeightOffset[std::min<size_t>(shipType, kShipTypes - 1)]) / (zoom > 0 ? zoom : 1.0f);
  return NPlexa::CPoint{projected.x - width / 2, int32_t(float(projected.y - height / 2) - lift)};
}

NPlexa::CPoint CShipInfoManager::PulledToTop(NPlexa::CPoint at, int32_t displayTop) {
  // With the display top at 0, y = -60 becomes 2 while y = -150 stays; any y at or below the top
  // is unchanged.
  if (at.y < displayTop && displayTop - at.y <= kTopPull) at.y = displayTop + 2;
  return at;
}

// Town panels use the scene's 3-D position; sea panels use the ship's x and y as the ground x and
// z, with height 0, after finding its current slot.
bool CShipInfoManager::PanelPoint(const CShipInfoPanel& panel, NPlexa::CPoint& at) const {
  float x = 0, height = 0, z = 0;
  const CShipLocal* ship = nullptr;
  if (m_mode == kTown) {
    ISceneShip* scene = Harbour() ? Harbour()->Find(panel.sceneId) : nullptr;
    float pos[3] = {};
    if (!scene || !scene->GetScenePos(pos)) return false;
    x = pos[0], height = pos[1], z = pos[2];
  } else {
    const CSeaBattle* sea = Battle();
    if (!panel.ship.Get() || !sea) return false;
    for (uint8_t slot = 0; slot < kPanelSlots && !ship; ++slot)
      if (const CShipLocal* s = sea->GetShip(slot); s && s->GetShipHandle() == panel.ship) ship = s;
    if (!ship) return false;
    x = ship->GetX(), z = ship->GetY();
  }
  const CLightningView* town = dynamic_cast<const CLightningView*>(m_sceneView);
  // The zoom comes from the scene view when it is a CLightningView, otherwise from the battle
  // view, otherwise 1.
  const float zoom = town ? town->GetZoom() : m_battleView ? m_battleView->Zoom() : 1.0f;
  const NPlexa::CDrawable* view = View();
  // The sea-battle view projects with the camera its coming frame draws with.
  const NPlexa::CPoint p = ship && m_battleView && !m_sceneView
                               ? m_battleView->ScreenPosOfShip(*ship)
                               : ProjectToScreen(GetViewCamera(), x, height, z, view ? view->Width() : 800, view ? view->Height() : 600);
  const NPlexa::CDrawable* screen = panel.screen;
  // A panel without a screen is treated as 0x0, so it centres on the point itself.
  at = LiftedPosition(p, screen ? screen->Width() : 0, screen ? screen->Height() : 0, panel.shipType, zoom);
  return true;
}

// A boarding panel stands at the midpoint of its two ships' panel points: (100, 200) and (300,
// 240) give (200, 220). It shows the enemy's sailors left and the player's right.
void CShipInfoManager::FillPanel(CShipInfoPanel& panel) {
  if (CBoardingPanel* boarding = panel.boarding) {
    NPlexa::CPoint a, b;
    if (!boarding->first || !boarding->second || !PanelPoint(*boarding->first, a) || !PanelPoint(*boarding->second, b)) return;
    const NPlexa::CPoint at = PulledToTop({(a.x + b.x) / 2, (a.y + b.y) / 2}, GetDisplayRect().top);
    if (boarding->screen) boarding->screen->SetAbsPos(at);
    const CSchiff* enemy = boarding->enemy.Get();
    const CSchiff* player = boarding->player.Get();
    if (boarding->valueLeft && enemy) boarding->valueLeft->SetText(FormatNumber(enemy->GetSailors(), true));
    if (boarding->valueRight && player) boarding->valueRight->SetText(FormatNumber(player->GetSailors(), true));
    return;
  }
  NPlexa::CPoint at;
  if (!PanelPoint(panel, at)) return;
  at = PulledToTop(at, GetDisplayRect().top);
  if (panel.screen) panel.screen->SetAbsPos(at);
  if (m_mode == kTown) return FillTownText(panel);
  const CSchiff* record = panel.ship.Get();
  const CSeaBattle* sea = Battle();
  if (!record || !sea) return;
  if (panel.health) panel.health->SetText(FormatPercent(HullPercent(record->GetHull(), record->GetMaxHull())));
  if (panel.cannons) panel.cannons->SetText(FormatNumber(record->GetCannons(), true));
  if (panel.crew) panel.crew->SetText(FormatNumber(record->GetSailors(), true));
  // The speed comes from the ship's battle slot, not from the simulation record.
  for (uint8_t slot = 0; slot < kPanelSlots; ++slot)
    if (const CShipLocal* s = sea->GetShip(slot); s && s->GetShipHandle() == panel.ship && panel.speed)
      panel.speed->SetText(FormatNumber(int32_t(s->GetSpeed()), true));
}

// A convoy handle is tried before a ship handle, and a convoy is named by its own name. The state
// markup comes first: the hammer while repairing in town, the sneaking symbol while landing. A
// ship shows its type name, which the count text wraps when the player has more than one ship of
// that type in the harbour.
void CShipInfoManager::FillTownText(CShipInfoPanel& panel) {
  std::u16string text;
  if (const CKonvoi* convoy = CConvoyHandle(panel.sceneId).Get()) {
    if (convoy->GetState() == SHIPSTATE_TOWNREP) text = NPlexa::Widen(kHammer);
    if (convoy->GetState() == SHIPSTATE_LANDUNG) text = NPlexa::Widen(kSneaking);
    text += ConvoyName(convoy->GetHandle());
  } else if (const CSchiff* ship = CSchiffHandle(panel.sceneId).Get()) {
    if (ship->GetState() == SHIPSTATE_TOWNREP) text = NPlexa::Widen(kHammer);
    text += ShipTypeName(ship->GetType());
    const int32_t count = ship->GetType() < kShipTypes ? m_typeCounts[ship->GetType()] : 0;
    if (count > 1) text = KeyText("IDCV_SCHIFFSINFO_STADT", {text, FormatNumber(count, true)});
  } else {
    return;
  }
  // Unchanged text skips the measuring and resizing below.
  if (text == panel.shownText || !panel.name) return;
  panel.shownText = text;
  NPlexa::CTextBoxEx& name = *panel.name;
  // Measured left-aligned in a wide box, then centred in a box of its own width.
  name.SetSize(kNameWidth, name.Height());
  name.SetAlign(NPlexa::CTextBox::ALIGN_LEFT);
  name.SetText(text);
  // Ten pixels of margin: text measured at 90 makes the name box, background and screen 100 wide.
  const int32_t width = name.GetWidth() + 10;
  name.SetAlign(NPlexa::CTextBox::ALIGN_CENTER);
  name.SetSize(width, name.Height());
  if (panel.background) panel.background->SetSize(width, name.Height());
  if (panel.screen) panel.screen->SetSize(width, panel.screen->Height());
  // Set again so that the text is laid out centred in the new width.
  name.SetText(text);
}

// --- clicks ------------------------------------------------------------------------------------

bool CShipInfoManager::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Only mouse-downs count, and only while active with the filter installed; a locked menu or a
  // right button lets the event pass on.
  if (!event || event->Type() != NPlexa::EVENT_MOUSE_DOWN || !m_active || !m_filtering) return false;
  if (m_menu && m_menu->IsLocked()) return false;
  const auto* mouse = static_cast<const NPlexa::CMouseEvent*>(event);
  if (mouse->Buttons() & NPlexa::MOUSE_RIGHT) return false;
  NPlexa::CObject* at = target;
  // The target and up to two of its parents are tried, so a click on the panel's click drawable or
  // on one of its boxes finds the panel. Sea panels are skipped, and a hit consumes the event.
  for (int up = 0; up < 3 && at; ++up, at = at->Parent()) {
    const CShipInfoPanel* panel = FindPanel(dynamic_cast<const NPlexa::CDrawable*>(at));
    if (!panel || !Shown(panel->screen) || panel->sceneId == CShipInfoPanel::kNoId) continue;
    if (m_menu) m_menu->OnHarbourObjectClicked(panel->sceneId, (mouse->Buttons() & NPlexa::MOUSE_LEFT) != 0);
    return true;
  }
  return false;
}
