/*
 * Builds the land battle's bar panel and keeps its ten soldier panels in step with the battle.
 * Setup copies the soldier sub-screen once per panel and installs a client-wide event filter.
 * SetBattle connects the battle's signals: changed units run Update, a retreat runs OnRetreat, and
 * leaving soldiers run ReleaseWalkers. Update gives each panel the battle's soldier at its index
 * and redraws it. Every selection change goes through SetSelected, which sets the walker's flag
 * and emits the unit signals. Close and the destructor remove the filter only if Setup installed
 * it.
 */
#include "Frontend2D/Ingame/LandBattleInterface.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/InterfaceCreature.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Simulation/Battles/LandBattle.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "win/Keys.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

namespace {
// Listed in EStrength order, so each defender box follows its attacker box; SetStrengthPanel
// relies on this when it adds the side to the attacker's index.
constexpr const char* kStrengthNames[CLandBattleInterface::kStrengthBoxes] = {
    "ILH_Attacker_Knifes",        "ILH_Defender_Knifes",        "ILH_Attacker_Guns",        "ILH_Defender_Guns",
    "ILH_Attacker_Knifes_Health", "ILH_Defender_Knifes_Health", "ILH_Attacker_Guns_Health", "ILH_Defender_Guns_Health"};
// The figure is drawn this far into its control (the control doubles it).
constexpr CPoint kFigureOffset{15, 15};
// The most the flee tab is moved down, in pixels.
constexpr int kFleeOffset = 70;

// With Ctrl held, a click or tab adds to the selection or toggles it instead of replacing it.
bool CtrlHeld() { return CSeaChartScreen::IsKeyHeld(win::VK_CONTROL); }

// A text box is laid out again whenever its text is set: only a changed text is set.
void Write(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}

// The rectangle with its right and bottom edges included.
bool Within(const NPlexa::CRect& r, const CPoint& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
}  // namespace

// Called from the constructor, this resolves to this class's own ResetControls; on fresh panels it
// has nothing to destroy.
CLandBattleInterface::CLandBattleInterface() { ResetControls(); }

// Disconnecting first keeps the battle's signals from calling into this object after it is gone.
CLandBattleInterface::~CLandBattleInterface() {
  DisconnectBattle();
  if (m_filtering)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
}

// Looked up from the handle on every call; null when the lookup gives nothing or no CLandBattle.
CLandBattle* CLandBattleInterface::Battle() const { return dynamic_cast<CLandBattle*>(GetLandBattle(m_battle)); }

void CLandBattleInterface::Setup(NPlexa::CObject* parent) {
  CTabScreen::CreateFromFile(kScreenFile, parent);
  CDrawable* screen = GetScreen();
  if (!screen) return;
  m_soldierTemplate = CreateSubScreen(screen, kSoldierFile);
  const CDrawable* place = FindChildControl(*screen, "IS_Posider", "CDrawable");
  // The "IS_Posider" control marks where the first panel's top-left corner goes.
  const CPoint origin = place->Pos();
  for (int i = 0; i < kPanels; ++i) {
    SUnitPanel& panel = m_panels[size_t(i)];
    const std::string prefix = FormatText("Verband_%02d_", i);
    // The prefix makes each copy's child names unique, e.g. panel 3's health box is
    // "Verband_03_IS_Text".
    CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", prefix, screen, m_soldierTemplate);
    if (!copy) ThrowControlMissing(prefix);
    copy->Create();
    // Stays hidden until Update gives it a walker.
    copy->Show(false);
    // Panel i goes to column i % 5 and row i / 5, one control size minus 5 and 6 pixels per step,
    // so neighbours overlap slightly; e.g. i = 7 gives x = origin.x + 2 * (width - 5) and y =
    // origin.y + (height - 6).
    copy->SetPos(origin.x + (i % kPerRow) * (place->Width() - 5), origin.y + (i / kPerRow) * (place->Height() - 6));
    panel.screen = copy;
    panel.health = FindChildControl<NPlexa::CTextBox>(*copy, prefix + "IS_Text", "CTextBox");
    panel.figure = FindChildControl<CInterfaceCreature>(*copy, prefix + "IS_Maennel", "CInterfaceCreature");
    panel.mark = FindChildControl<NPlexa::CTextBox>(*copy, prefix + "IS_Sel", "CTextBox");
    panel.grave = FindChildControl<NPlexa::CStatic>(*copy, prefix + "IS_Grab", "CStatic");
    panel.textBg = FindChildControl<NPlexa::CStatic>(*copy, prefix + "IS_TxtBg", "CStatic");
    panel.mark->Show(false);
  }
  for (int i = 0; i < kStrengthBoxes; ++i)
    m_strength[size_t(i)] = FindChildControl<NPlexa::CTextBox>(*screen, kStrengthNames[i], "CTextBox");
  // The flag is set only when the filter was really installed, so only an installed filter is
  // removed later.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    client->InstallEventFilter(this);
    m_filtering = true;
  }
}

// The filter goes before ResetControls destroys the panels, so no click is handled against
// destroyed panels.
void CLandBattleInterface::Close() {
  if (m_filtering)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  // Cleared even when no client was found, so a later Close or the destructor tries no removal.
  m_filtering = false;
  ResetControls();
  CTabScreen::Close();
}

void CLandBattleInterface::ResetControls() {
  for (SUnitPanel& panel : m_panels) {
    // The figure lets go of its walker before the panel's screen is destroyed.
    if (panel.figure) panel.figure->SetWalker(nullptr);
    if (panel.screen) panel.screen->Destroy();
    panel = SUnitPanel{};
  }
  DisconnectBattle();
  m_strength.fill(nullptr);
  m_soldierTemplate = nullptr;
  CBaseControl::ResetControls();
}

void CLandBattleInterface::ObjectGone(NPlexa::CObject* object) {
  CTabScreen::ObjectGone(object);
  Forget(m_soldierTemplate, object);
  for (NPlexa::CTextBox*& box : m_strength) Forget(box, object);
  for (SUnitPanel& panel : m_panels) {
    // Once a panel's whole screen is gone, the whole panel is cleared, walker and selection
    // included, and its child checks are skipped.
    if (panel.screen && static_cast<NPlexa::CObject*>(panel.screen) == object) {
      panel = SUnitPanel{};
      continue;
    }
    Forget(panel.health, object);
    Forget(panel.textBg, object);
    Forget(panel.figure, object);
    Forget(panel.mark, object);
    Forget(panel.grave, object);
  }
}

void CLandBattleInterface::DisconnectBattle() {
  m_unitsChanged.disconnect();
  m_retreat.disconnect();
  m_leaving.disconnect();
}

void CLandBattleInterface::SetBattle(CBattleHandle battle) {
  m_battle = battle;
  // The previous battle's signals are cut even when the new handle names no land battle, so a
  // stale battle never drives this panel.
  DisconnectBattle();
  CLandBattle* land = Battle();
  if (!land) return;
  m_unitsChanged = land->SignalUnitsChanged.connect(sigc::mem_fun(*this, &CLandBattleInterface::Update));
  m_retreat = land->SignalRetreat.connect(sigc::mem_fun(*this, &CLandBattleInterface::OnRetreat));
  m_leaving = land->SignalSoldiersLeaving.connect(sigc::mem_fun(*this, &CLandBattleInterface::ReleaseWalkers));
}

void CLandBattleInterface::ReleaseWalkers() {
  // Runs at once when the soldiers leave, so no figure keeps a walker until the next Update;
  // Update only hands back soldiers the view still holds.
  for (SUnitPanel& panel : m_panels) {
    panel.walker = nullptr;
    panel.selected = 0;
    if (panel.figure) panel.figure->SetWalker(nullptr);
    if (panel.screen) panel.screen->Show(false);
  }
}

void CLandBattleInterface::CreateCommandButtons() {
  const auto text = [](const char* key) { return NPlexa::g_pStringMgr->GetText(key); };
  AddTab(kTabSabres, nullptr, CPoint{0, 0}, text("IDT_LSS_SEL_SAEBEL"), 68, nullptr, false, true);
  AddTab(kTabMuskets, nullptr, CPoint{0, 0}, text("IDT_LSS_SEL_MUSKETEN"), 69, nullptr, false, true);
  CIconButton* flee = AddTab(kTabFlee, nullptr, CPoint{0, 0}, text("IDT_LSS_FLUCHT"), 67, nullptr, true, false);
  // Set apart 70 below its place, as far as the bar's button column reaches.
  int offset = kFleeOffset;
  // The flee tab moves down by the room below it in its column, at most 70: e.g. a column 400 high
  // with the tab's bottom at 350 gives 50, room of 100 gives 70, and no parent keeps 70.
  if (const auto* column = flee ? dynamic_cast<const CDrawable*>(flee->Parent()) : nullptr)
    offset = std::clamp(column->Height() - (flee->Pos().y + flee->Height()), 0, kFleeOffset);
  SetTabOffset(kTabFlee, CPoint{0, offset});
  ConnectTabActivated(kTabSabres, sigc::mem_fun(*this, &CLandBattleInterface::SelectSabres));
  ConnectTabActivated(kTabMuskets, sigc::mem_fun(*this, &CLandBattleInterface::SelectMuskets));
  ConnectTabActivated(kTabFlee, sigc::mem_fun(*this, &CLandBattleInterface::Flee));
}

void CLandBattleInterface::SetStrengthPanel(int32_t side, int32_t sabreUnits, int32_t musketUnits, int32_t sabreHealth,
                                            int32_t musketHealth) {
  // Any side other than 0 or 1 is ignored.
  if (side != 0 && side != 1) return;
  const int32_t values[4] = {sabreUnits, musketUnits, sabreHealth, musketHealth};
  const int boxes[4] = {kAttackerSabreUnits, kAttackerMusketUnits, kAttackerSabreHealth, kAttackerMusketHealth};
  // For example, side 1's musket health goes to kAttackerMusketHealth (6) + 1 =
  // kDefenderMusketHealth (7).
  for (int i = 0; i < 4; ++i)
    Write(m_strength[size_t(boxes[i] + side)], FormatNumber(values[i], true));
}

void CLandBattleInterface::Update() {
  CLandBattle* battle = Battle();
  if (!IsShown() || !battle) return;
  const std::vector<ILandSoldier*>& soldiers = battle->GetSoldiers();
  // Only a soldier the town view still holds is looked into: the view may have let its walkers
  // go (left for a duel and come back) while the battle still lists them.
  ILandBattleView* view = GetLandBattleView();
  for (int i = 0; i < kPanels; ++i) {
    SUnitPanel& panel = m_panels[size_t(i)];
    // Panel i takes the battle's soldier i: soldiers past the tenth get no panel, and panels past
    // the list's end are left empty and hidden.
    ILandSoldier* soldier = size_t(i) < soldiers.size() ? soldiers[size_t(i)] : nullptr;
    // A soldier that is not a CSoldierWalker also leaves the panel empty.
    panel.walker = view && view->HoldsSoldier(soldier) ? dynamic_cast<CSoldierWalker*>(soldier) : nullptr;
    UpdatePanel(panel);
  }
  // The strength boxes are not refreshed in the troops state, and they keep their old values when
  // the counts are not available.
  if (battle->GetState() != CLandBattle::kTroops)
    for (int32_t side = 0; side < 2; ++side) {
      int32_t sabreUnits = 0, musketUnits = 0, sabreHealth = 0, musketHealth = 0;
      if (battle->GetArmyCounts(side, sabreUnits, musketUnits, sabreHealth, musketHealth))
        SetStrengthPanel(side, sabreUnits, musketUnits, sabreHealth, musketHealth);
    }
  // Both selection tabs stay disabled for as long as the retreat lasts.
  const bool retreating = battle->GetState() == CLandBattle::kRetreat;
  EnableTab(kTabMuskets, !retreating);
  EnableTab(kTabSabres, !retreating);
}

void CLandBattleInterface::UpdatePanel(SUnitPanel& panel) {
  if (!panel.screen) return;
  panel.screen->Show(panel.walker != nullptr);
  if (panel.figure) panel.figure->SetWalker(panel.walker);
  if (!panel.walker) return;
  const int32_t health = panel.walker->GetHealth();
  // A health of 0 means the unit has fallen: only the grave shows and the panel's selected value
  // is left as it was.
  const bool alive = health != 0;
  if (panel.grave) panel.grave->Show(!alive);
  for (NPlexa::CDrawable* part : {static_cast<NPlexa::CDrawable*>(panel.health),
                                  static_cast<NPlexa::CDrawable*>(panel.textBg),
                                  static_cast<NPlexa::CDrawable*>(panel.figure)})
    if (part) part->Show(alive);
  if (!alive) {
    if (panel.mark) panel.mark->Show(false);
    return;
  }
  // A negative health counts as alive but never selectable, and its box shows the "IDCV_LEER" text
  // instead of a number.
  panel.selected = panel.walker->IsSelected() && health > 0 ? 1 : 0;
  if (panel.mark) panel.mark->Show(panel.selected != 0);
  if (panel.figure) panel.figure->SetOffset(kFigureOffset);
  Write(panel.health, health < 0 ? NPlexa::g_pStringMgr->GetText("IDCV_LEER") : FormatNumber(health, true));
  const uint8_t type = panel.walker->GetType();
  const std::u16string tip = NPlexa::g_pStringMgr->GetText(
      type == kSabreWalker || type == kTownSabreWalker ? "IDT_POP_SAEBELTRAEGER" : "IDT_POP_MUSKETENSCHUETZEN");
  // The tooltip goes on the mark while the panel is selected, else on the figure, and is set only
  // when it changed.
  NPlexa::CDrawable* holder = panel.selected ? static_cast<NPlexa::CDrawable*>(panel.mark) : panel.figure;
  if (holder && holder->TooltipText() != tip) holder->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, tip);
}

// Expects a panel with a walker; every caller checks PanelUsable or the walker first.
void CLandBattleInterface::SetSelected(SUnitPanel& panel, bool selected) {
  panel.selected = selected ? 1 : 0;
  panel.walker->SetSelected(selected);
  if (panel.mark) panel.mark->Show(selected);
  if (selected)
    SignalUnitSelected.emit(panel.walker);
  else
    SignalUnitDeselected.emit(panel.walker);
}

void CLandBattleInterface::SelectPanel(int panel) {
  // Only a living soldier is selected, but Update runs in every case so the panels show the
  // current state.
  if (PanelUsable(panel) && m_panels[size_t(panel)].walker->GetHealth() > 0) SetSelected(m_panels[size_t(panel)], true);
  Update();
}

void CLandBattleInterface::DeselectPanel(int panel) {
  // -1 deselects every panel that has a walker; any other number out of range changes nothing but
  // still runs Update.
  if (panel < 0) {
    for (SUnitPanel& p : m_panels)
      if (p.walker) SetSelected(p, false);
  } else if (PanelUsable(panel)) {
    SetSelected(m_panels[size_t(panel)], false);
  }
  Update();
}

void CLandBattleInterface::SelectByKind(uint8_t walkerType) {
  // Each SelectPanel runs Update, which may hand out walkers again, so each panel's walker is read
  // anew.
  for (int i = 0; i < kPanels; ++i) {
    const CSoldierWalker* walker = m_panels[size_t(i)].walker;
    if (walker && walker->GetType() == walkerType) SelectPanel(i);
  }
}

void CLandBattleInterface::OnPanelClick(int panel) {
  if (!PanelUsable(panel)) return;
  // Without Ctrl the clicked panel becomes the only selection; with Ctrl it toggles: selected
  // panels are deselected, others added.
  if (!CtrlHeld()) {
    DeselectPanel(-1);
    SelectPanel(panel);
  } else if (m_panels[size_t(panel)].selected) {
    DeselectPanel(panel);
  } else {
    SelectPanel(panel);
  }
}

void CLandBattleInterface::OnPanelDoubleClick(int panel) {
  if (!PanelUsable(panel)) return;
  // Double-clicking a panel that is already selected keeps the rest of the selection; otherwise
  // the panel becomes the only selection.
  if (!m_panels[size_t(panel)].selected) {
    DeselectPanel(-1);
    SelectPanel(panel);
  }
  // The update may have let the soldier go (the battle's end).
  if (CSoldierWalker* walker = m_panels[size_t(panel)].walker) SignalUnitActivated.emit(walker);
}

void CLandBattleInterface::SelectSabres() {
  if (!CtrlHeld()) DeselectPanel(-1);
  SelectByKind(kSabreWalker);
}

void CLandBattleInterface::SelectMuskets() {
  if (!CtrlHeld()) DeselectPanel(-1);
  // kTownSabreWalker soldiers are never picked by either tab.
  SelectByKind(kMusketWalker);
}

void CLandBattleInterface::Flee() {
  // Only gives the order; the tab states change in OnRetreat when the battle signals the retreat.
  if (CLandBattle* battle = Battle()) battle->OrderRetreat();
}

void CLandBattleInterface::OnRetreat() {
  DeselectPanel(-1);
  if (CIconButton* flee = GetTabButton(kTabFlee)) flee->SetChecked(true);
  EnableTab(kTabMuskets, false);
  EnableTab(kTabSabres, false);
}

// Returning true consumes the event; false lets it pass on to the other handlers.
bool CLandBattleInterface::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  if (!event || !GetScreen() || !GetScreen()->IsShown()) return false;
  // While the game menu has a modal window open or is locked, the panels take no clicks.
  if (const auto* menu = dynamic_cast<const CGameMenu*>(GetGameScreenPeers().menu);
      menu && (menu->GetModalCount() > 0 || menu->IsLocked()))
    return false;
  const int type = event->Type();
  if (type != NPlexa::EVENT_MOUSE_DOWN && type != NPlexa::EVENT_MOUSE_DOUBLE_CLICK) return false;
  const auto* mouse = static_cast<const NPlexa::CMouseEvent*>(event);
  // The panels answer the left button; the right one closes windows.
  if (!(mouse->Buttons() & NPlexa::MOUSE_LEFT)) return false;
  const CLandBattle* battle = Battle();
  // During a retreat clicks on the panels pass through unhandled.
  if (!battle || battle->GetState() == CLandBattle::kRetreat) return false;
  for (int i = 0; i < kPanels; ++i) {
    const SUnitPanel& panel = m_panels[size_t(i)];
    // Within counts the edges, so a point where two overlapping panels meet goes to the lower
    // index, the first found.
    if (!panel.walker || !panel.screen || !panel.screen->IsShown() || !Within(panel.screen->AbsRect(), mouse->Point()))
      continue;
    if (type == NPlexa::EVENT_MOUSE_DOUBLE_CLICK)
      OnPanelDoubleClick(i);
    else
      OnPanelClick(i);
    return true;
  }
  return false;
}
