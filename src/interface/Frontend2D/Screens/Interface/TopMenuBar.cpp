/*
 * Implements the top bar. Setup binds the controls from the screen file, wires the fixed buttons
 * and tooltips, and registers the bar as the game screen's top bar; Close and the destructor undo
 * that registration. Each frame, Update refreshes the convoy counts, speed text, date, the rolling
 * gold counter and the clock frame. Function buttons are copied from hidden templates, kept sorted
 * by descending id and laid out right to left. The town panel comes from the game-menu-parts
 * factory on its first show and keeps the last town it was given.
 */
#include "Frontend2D/Screens/Interface/TopMenuBar.h"

#include <algorithm>
#include <cstdlib>

#include "Base/DateText.h"
#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "win/Time.h"

namespace {
// Icons of the interface icon table and where they sit on their buttons.
constexpr int32_t kClockIcon = 14, kGoldIcon = 7, kAnchorIcon = 11, kWheelIcon = 83, kConvoyListIcon = 84;
// Hotkey actions of the shortcut tooltips.
constexpr int32_t kConvoyListKey = 6, kChronicleKey = 9, kLogbookKey = 10, kSpeedUpKey = 18, kSpeedDownKey = 19;
constexpr int32_t kViewChart = 1, kViewTown = 2;

// dynamic_cast yields null for a control of another class, and every field bound this way is
// null-checked before use.
template <class T>
T* Unchecked(const char* name) {
  return dynamic_cast<T*>(FindAnyControl(name));
}

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// Skips a null box and unchanged text, so the per-frame Update only touches text that has changed.
void SetText(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}

// Year in the high 16 bits, month in bits 8 to 15, day in the low byte: year 1300, month 5, day 12
// packs to 85198092. It only serves to detect a change of day.
uint32_t PackDate(const SDate& date) { return uint32_t(date.year) << 16 | uint32_t(date.month) << 8 | date.day; }
}  // namespace

CTopMenuBar::CTopMenuBar() = default;

CTopMenuBar::~CTopMenuBar() {
  // Clears the registration only if this bar still holds it, so a bar registered later is left in
  // place.
  if (GetGameScreenPeers().topBar == this) GetGameScreenPeers().topBar = nullptr;
}

CGameScreen* CTopMenuBar::Screen() const { return m_owner ? m_owner->GetGameScreen() : nullptr; }

void CTopMenuBar::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  m_goldText = Unchecked<NPlexa::CTextBox>("TMB_GoldTxt");
  m_date = Unchecked<NPlexa::CTextBox>("TMB_Datum");
  m_clock = Unchecked<CIconButton>("TMB_Zeit");
  m_gold = Unchecked<CIconButton>("TMB_Gold");
  m_atAnchor = Unchecked<CIconButton>("TMB_VorAnker");
  m_underWay = Unchecked<CIconButton>("TMB_Unterwegs");
  m_convoyList = Unchecked<CIconButton>("TMB_KonvoiListe");
  m_buttonTemplate = FindAnyControl("TMB_Tmpl_FunktionsBtn");
  m_frameTemplate = FindAnyControl("TMB_Tmpl_Holzrand");
  m_atAnchorText = Unchecked<NPlexa::CTextBox>("TMB_Txt1");
  m_underWayText = Unchecked<NPlexa::CTextBox>("TMB_Txt2");

  // Buttons marked centred pass no icon offset to SetIcon; the others place the icon at their
  // point.
  struct SFixed {
    CIconButton* button;
    int32_t icon;
    bool centred;
    NPlexa::CPoint at;
    std::function<void()> click;
  };
  const SFixed fixed[] = {
      {m_clock, kClockIcon, false, {7, 7}, [this] { if (m_owner) m_owner->OpenChronicle(); }},
      {m_gold, kGoldIcon, false, {6, 6}, [this] { if (m_owner) m_owner->OpenLogbook(); }},
      {m_atAnchor, kAnchorIcon, false, {10, 9}, [this] { JumpToNextConvoy(false); }},
      {m_underWay, kWheelIcon, true, {}, [this] { JumpToNextConvoy(true); }},
      {m_convoyList, kConvoyListIcon, true, {}, [this] { if (m_owner) m_owner->OpenConvoyList(); }},
  };
  for (const SFixed& f : fixed) {
    if (!f.button) continue;
    f.button->SetIcon(0, f.icon, f.centred ? nullptr : &f.at, true, true);
    f.button->SetClickSound(SFX_TYP_MENUCLICK_SOUND);
    f.button->ConnectClicked(f.click);
  }
  // The clock stands still: its frame follows the time of day.
  if (NPlexa::CAnimation* clock = m_clock ? m_clock->Icon(0) : nullptr) {
    // Started and then paused at once, so the frame never advances by itself; UpdateClock chooses
    // it from the game time.
    clock->Start(true);
    clock->Pause(true);
  }

  // The four templates stay hidden; they exist only as sources for the function-button copies.
  for (NPlexa::CDrawable* hidden :
       {m_buttonTemplate, FindAnyControl("TMB_Tmpl_FunktionsBtn_long"), m_frameTemplate, FindAnyControl("TMB_Tmpl_Holzrand_long")})
    if (hidden) hidden->Show(false);
  m_longButtonTemplate = FindControl<CIconButton>("TMB_Tmpl_FunktionsBtn_long", "CIconButton");
  m_longButtonTemplate->SetClickSound(SFX_TYP_MENUCLICK_SOUND);
  m_longFrameTemplate = FindControl<NPlexa::CStatic>("TMB_Tmpl_Holzrand_long", "CStatic");

  m_speedUp = FindControl<NPlexa::CButton>("TMB_Plus", "CButton");
  m_speedDown = FindControl<NPlexa::CButton>("TMB_Minus", "CButton");
  m_speedUp->ConnectClicked([this] {
    if (CGameScreen* screen = Screen()) screen->OnSpeedUp();
    PlaySfx(SFX_TYP_MENUCLICK_SOUND);
  });
  m_speedDown->ConnectClicked([this] {
    if (CGameScreen* screen = Screen()) screen->OnSlowDown();
    PlaySfx(SFX_TYP_MENUCLICK_SOUND);
  });
  m_speedText = FindControl<NPlexa::CTextBox>("TMB_SpeedTxt", "CTextBox");
  // Frame 0 until the first Update sets the time-of-day frame.
  if (NPlexa::CAnimation* clock = m_clock ? m_clock->Icon(0) : nullptr) clock->GoTo(0);
  SetTooltips();
  // Registered last, once every control is bound.
  GetGameScreenPeers().topBar = this;
}

void CTopMenuBar::Close() {
  if (GetGameScreenPeers().topBar == this) GetGameScreenPeers().topBar = nullptr;
  ResetControls();
  CBaseControl::Close();
}

void CTopMenuBar::ResetControls() {
  // The panel is closed before the pointer releases it.
  if (m_townPanel) {
    m_townPanel->Close();
    m_townPanel.reset();
  }
  ClearFunctionButtons();
  CBaseControl::ResetControls();
}

void CTopMenuBar::ObjectGone(NPlexa::CObject* object) {
  Forget(m_date, object);
  Forget(m_goldText, object);
  Forget(m_gold, object);
  Forget(m_clock, object);
  Forget(m_atAnchor, object);
  Forget(m_underWay, object);
  Forget(m_convoyList, object);
  Forget(m_buttonTemplate, object);
  Forget(m_longButtonTemplate, object);
  Forget(m_frameTemplate, object);
  Forget(m_longFrameTemplate, object);
  Forget(m_underWayText, object);
  Forget(m_atAnchorText, object);
  Forget(m_speedUp, object);
  Forget(m_speedDown, object);
  Forget(m_speedText, object);
  // Each function button's button and frame are also passed to Forget, alongside the fixed
  // controls.
  for (auto& record : m_buttons) {
    Forget(record->button, object);
    Forget(record->frame, object);
  }
  CBaseControl::ObjectGone(object);
}

void CTopMenuBar::SetTooltips() {
  const struct {
    NPlexa::CDrawable* control;
    const char* key;
    int32_t action;
  } tips[] = {
      {m_convoyList, "IDT_KONVOILISTE", kConvoyListKey}, {m_clock, "IDT_CHRONIK", kChronicleKey},
      {m_gold, "IDT_LOGBUCH", kLogbookKey},              {m_speedUp, "IDT_TOP_INC_SPEED", kSpeedUpKey},
      {m_speedDown, "IDT_TOP_DEC_SPEED", kSpeedDownKey}, {m_underWay, "IDT_KONVOIS_M_AUFGABE", -1},
      {m_atAnchor, "IDT_KONVOIS_O_AUFGABE", -1},
  };
  // Entries with action -1 get the plain text; the others get the shortcut form for their hotkey
  // action.
  for (const auto& tip : tips)
    if (tip.control) tip.control->SetTTip(kTooltipGroup, tip.action < 0 ? Text(tip.key) : ShortcutTooltip(tip.key, tip.action));
}

void CTopMenuBar::SetEnabled(bool enabled) {
  for (NPlexa::CDrawable* button : std::initializer_list<NPlexa::CDrawable*>{
           m_clock, m_gold, m_atAnchor, m_underWay, m_convoyList, m_speedUp, m_speedDown})
    if (button) button->Enable(enabled);
  if (m_townPanel) m_townPanel->EnableButtons(enabled);
}

void CTopMenuBar::SetTown(CStadtHandle town) {
  // Stored even when no panel exists yet, so a panel made later still receives it.
  m_town = town.Get() ? town : CStadtHandle();
  if (!m_townPanel) return;
  m_townPanel->SetTown(m_town);
  m_townPanel->Update();
}

void CTopMenuBar::ShowTownPanel(bool show) {
  // The panel is made only if the factory is set and the bar has a screen; otherwise show does
  // nothing.
  if (show && !m_townPanel && GetGameMenuParts().townPanel && GetScreen()) {
    m_townPanel = GetGameMenuParts().townPanel();
    if (m_townPanel) {
      m_townPanel->Setup(GetScreen());
      m_townPanel->SetPos(GetLayoutPos("TMPL_StadtInfoPanel"));
      m_townPanel->SignalConsumption.connect([this] {
        if (m_owner) m_owner->OpenTownInhabitants();
      });
      m_townPanel->SignalTown.connect([this] {
        if (m_owner) m_owner->OpenTownInfo(m_town);
      });
      // Made at its first show, it takes the town the bar was given before.
      SetTown(m_town);
    }
  }
  if (!m_townPanel) return;
  m_townPanel->Show(show);
  if (show)
    if (NPlexa::CDrawable* panel = m_townPanel->GetScreen()) panel->ToFront();
}

void CTopMenuBar::ShowTownPanel(bool show, CStadtHandle town) {
  SetTown(town);
  ShowTownPanel(show);
}

void CTopMenuBar::StopTownPanelAnimation() {
  if (m_townPanel) m_townPanel->StopAnimation();
}

void CTopMenuBar::ReleaseFlagImage() {
  if (m_townPanel) m_townPanel->ReleaseFlags();
}

// --- the function buttons --------------------------------------------------------------------

bool CTopMenuBar::AddFunctionButton(int32_t id, const sigc::slot<void()>& click, const std::u16string& tooltip,
                                    int32_t icon, bool isLong) {
  // A duplicate id returns false before anything is created.
  for (const auto& record : m_buttons)
    if (record->id == id) return false;
  NPlexa::CDrawable* buttonSource = isLong ? m_longButtonTemplate : m_buttonTemplate;
  // The cast gives the conditional operator a common pointer type.
  NPlexa::CDrawable* frameSource = isLong ? static_cast<NPlexa::CDrawable*>(m_longFrameTemplate) : m_frameTemplate;
  if (!GetScreen() || !buttonSource || !frameSource) return false;
  auto record = std::make_unique<CTopMenuBarButton>();
  record->id = id;
  // Names carry the id zero-padded to five digits, so id 42 gives "TMB_HolzRand_00042", one name
  // per id.
  record->frame = dynamic_cast<NPlexa::CStatic*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      "CStatic", FormatText("TMB_HolzRand_%05d", id), GetScreen(), frameSource));
  if (record->frame) {
    record->frame->Create();
    record->frame->Show(true);
  }
  record->button = dynamic_cast<CIconButton*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      CIconButton::StaticClassName(), FormatText("TMB_FuncBtn_%05d", id), GetScreen(), buttonSource));
  if (record->button) {
    record->button->Create();
    record->button->Show(true);
    record->button->SetIcon(0, icon, nullptr, true, true);
    record->button->SetTTip(kTooltipGroup, tooltip);
    record->button->SetId(id);
    record->button->ConnectClicked(click);
  }
  m_buttons.push_back(std::move(record));
  // Descending id order means the layout, which walks leftwards, puts the largest id on the right.
  std::stable_sort(m_buttons.begin(), m_buttons.end(), [](const auto& a, const auto& b) { return a->id > b->id; });
  LayoutFunctionButtons();
  return true;
}

void CTopMenuBar::AddFunctionButton(int id, const std::u16string& tooltip, int icon, int flag,
                                    std::function<void()> onClick) {
  // An empty onClick makes the click do nothing; any nonzero flag selects the long templates.
  AddFunctionButton(id, [onClick] { if (onClick) onClick(); }, tooltip, icon, flag != 0);
}

void CTopMenuBar::LayoutFunctionButtons() {
  if (!m_buttonTemplate) return;
  // From the template's right edge leftwards, the largest id on the right; each button
  // overlaps its right neighbour by two pixels.
  int x = m_buttonTemplate->Pos().x + m_buttonTemplate->Width();
  const int frameY = m_frameTemplate ? m_frameTemplate->Pos().y : m_buttonTemplate->Pos().y;
  for (const auto& record : m_buttons) {
    // A failed copy takes the template's width so that the next positions still follow. Example:
    // template right edge 640 and widths 40 place the buttons at 602, then 564.
    const int width = record->button ? record->button->Width() : m_buttonTemplate->Width();
    x = x - width + 2;
    if (record->button) record->button->SetPos(x, m_buttonTemplate->Pos().y);
    if (record->frame) record->frame->SetPos(x, frameY);
  }
}

void CTopMenuBar::RemoveFunctionButton(int32_t id) {
  const auto found = std::find_if(m_buttons.begin(), m_buttons.end(), [id](const auto& r) { return r->id == id; });
  if (found == m_buttons.end()) return;
  // The record is moved out before erase so that its drawables can still be destroyed afterwards.
  std::unique_ptr<CTopMenuBarButton> record = std::move(*found);
  m_buttons.erase(found);
  if (record->button) record->button->Destroy();
  if (record->frame) record->frame->Destroy();
}

void CTopMenuBar::ClearFunctionButtons() {
  while (!m_buttons.empty()) RemoveFunctionButton(m_buttons.back()->id);
}

// --- the convoys -----------------------------------------------------------------------------

void CTopMenuBar::JumpToNextConvoy(bool busy) {
  // The screen comes through the owner: a bar without one stops here like the other buttons.
  CGameScreen* screen = Screen();
  CSelectionManager* selection = screen ? screen->GetSelectionManager() : nullptr;
  if (!selection) return;
  // The search starts at the first selected convoy; busy picks convoys under way rather than at
  // anchor.
  const CConvoyHandle next = screen->NextConvoyAtSea(selection->GetFirstConvoy(), busy, false);
  if (!next.Get()) return;
  // A screen only comes through m_owner, so the owner is set when this line is reached.
  m_owner->CloseAll(false);
  selection->SelectConvoy(next);
  screen->CenterOnConvoy(next);
}

// --- every frame -----------------------------------------------------------------------------

int64_t CTopMenuBar::GoldStep(int64_t shown, int64_t target) {
  // The step is the smallest power of ten not below a tenth of the gap, plus 7, clamped to the
  // target. From 0 towards 12345: q is -1234, p is 10000, so the result is 10007. The next step
  // gives q -233, p 1000, so 11014. Gaps under 10 move by 8.
  const int64_t q = (shown - target) / 10;
  int64_t p = 1;
  while (p < std::llabs(q)) p *= 10;
  return target > shown ? std::min(shown + p + 7, target) : std::max(shown - p - 7, target);
}

int32_t CTopMenuBar::SpeedFigure(bool running, int32_t viewMode, uint32_t tickLength) {
  // Example: a tick length of 100 shows 8. A zero tick length shows 0 instead of dividing.
  if (!running || (viewMode != kViewChart && viewMode != kViewTown) || tickLength == 0) return 0;
  return int32_t(800 / tickLength);
}

int32_t CTopMenuBar::ClockFrame() const {
  const NPlexa::CAnimation* clock = m_clock ? m_clock->Icon(0) : nullptr;
  // -1 when the bar has no clock animation.
  return clock ? clock->Frame() : -1;
}

void CTopMenuBar::Update() {
  if (!IsShown()) return;
  if (m_townPanel) m_townPanel->Update();
  const CHaendler* player = GetPlayerHandle().Get();
  if (player) {
    int32_t atAnchor = 0;
    // Under way is the rest of the convoy count after those at anchor.
    for (CConvoyHandle handle : player->GetConvoys())
      if (const CKonvoi* convoy = handle.Get(); convoy && CGameScreen::IsAtAnchor(*convoy)) ++atAnchor;
    SetText(m_atAnchorText, FormatNumber(atAnchor, true));
    SetText(m_underWayText, FormatNumber(int32_t(player->GetConvoys().GetCount()) - atAnchor, true));
  }
  const CSynchronisation& sync = GetSynchronisation();
  const CGameScreen* screen = Screen();
  const int32_t speed = SpeedFigure(sync.IsRunning(), screen ? screen->GetViewMode() : 0, sync.GetTickLength());
  SetText(m_speedText, NPlexa::g_pStringMgr->Format("IDCV_SIM_SPEED_X", {FormatNumber(speed, true)}));
  const SDate date = CWelt::CalcDate(GetWelt().GetGameTime());
  // Formatting runs only when the day changes; m_shownDate starts at 0, so the first Update writes
  // the date.
  if (PackDate(date) != m_shownDate) {
    m_shownDate = PackDate(date);
    SetText(m_date, FormatDateShort(date.day, date.month, date.year));
  }
  UpdateGold();
  UpdateClock();
}

void CTopMenuBar::UpdateGold() {
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player) return;
  const int32_t money = player->GetMoney();
  const uint32_t now = win::timeGetTime();
  // Returns before any timing when the counter already matches, so m_nextGoldStep is only set
  // after a step.
  if (money == m_shownGold) return;
  // The first step comes at once, so the money rolls up from the start of a game whenever the
  // program started; later ones every 100 ms, catching up the steps a late frame missed.
  uint32_t steps = 1;
  if (m_goldStarted) {
    // The signed difference stays correct across the wrap of timeGetTime. Example: step due at
    // 1000, now 1250 gives late 250 and three steps.
    const int32_t late = static_cast<int32_t>(now - m_nextGoldStep);
    if (late < 0) return;
    steps = uint32_t(late) / kGoldStepMs + 1;
  }
  int64_t shown = m_shownGold;
  for (uint32_t i = 0; i < steps && shown != money; ++i) shown = GoldStep(shown, money);
  // The value always lies between the old shown value and money, both int32, so it fits.
  m_shownGold = static_cast<int32_t>(shown);
  m_goldStarted = true;
  SetText(m_goldText, GroupDigits(m_shownGold));
  m_nextGoldStep = now + kGoldStepMs;
}

void CTopMenuBar::UpdateClock() {
  NPlexa::CAnimation* clock = m_clock ? m_clock->Icon(0) : nullptr;
  if (!clock) return;
  // The low byte of the game time divided by 8 gives frames 0 to 31: a low byte of 77 gives frame
  // 9.
  const int32_t frame = int32_t(GetWelt().GetGameTime() & 0xFF) / (256 / kClockFrames);
  if (clock->Frame() != frame) clock->GoTo(frame);
}
