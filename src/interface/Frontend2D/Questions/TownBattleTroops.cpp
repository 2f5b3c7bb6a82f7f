/*
 * Shows, before a land battle against a town, the town's soldiers beside the convoy's sailors and
 * lets the player split the sailors between muskets and sabres. DistributeTroops reads the town
 * and convoy, caps each arm at the crew, makes a first split and calls Update, which writes the
 * men and the resulting units into the text boxes and, when one is set, into the land-battle
 * panel. The dialog filters events on the two arrows and on the window's root: a frame event while
 * an arrow shows pressed moves a step of men through Shift, whose step size NextStep grows over
 * time. ResetControls and Close take the filters off before the control pointers are dropped.
 */
#include "Frontend2D/Questions/TownBattleTroops.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Battles/LandBattleEngine.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/TextBox.h"
#include "win/Time.h"

namespace {
constexpr const char* kPlayerPirateFlag = "images\\interface\\piraten\\spielerpirat.yor";
constexpr uint8_t kIslandPlayerFlag = 0x10;
constexpr int32_t kMissionConvoy = 8;

// Clamps to the largest int32_t, so a huge unsigned count never turns negative when formatted.
int32_t Count(uint32_t value) { return int32_t(std::min<uint32_t>(value, 0x7FFFFFFF)); }
// Clamps to 16 bits for SplitIntoUnits; a crew of 70000 counts as 65535.
uint16_t Men(uint32_t value) { return uint16_t(std::min<uint32_t>(value, 0xFFFF)); }

std::u16string TroopsText(int32_t count) {
  return FormatAmountText(count == 1 ? "IDCV_SST_TRUPPE" : "IDCV_SST_TRUPPEN", count);
}
}  // namespace

CTownBattleTroops::CTownBattleTroops() { ResetControls(); }

// The panel's closed slot captures this, so it is cut before the dialog goes.
CTownBattleTroops::~CTownBattleTroops() {
  StopFiltering();
  m_panelClosed.disconnect();
}

void CTownBattleTroops::Setup(NPlexa::CObject* parent) {
  CGenericDialog::CreateFromFile(kScreenFile, parent);
  SetMargin(5);
  const NPlexa::CPoint leftAt{4, 6}, rightAt{5, 6};
  m_left = FindControl<CIconButton>("SST_Btn_Left", CIconButton::StaticClassName().c_str());
  m_right = FindControl<CIconButton>("SST_Btn_Right", CIconButton::StaticClassName().c_str());
  m_left->SetIcon(0, 30, &leftAt, true, true);
  m_right->SetIcon(0, 29, &rightAt, true, true);
  m_musketText = FindControl<NPlexa::CTextBox>("SST_TxtBallermann", "CTextBox");
  m_sabreText = FindControl<NPlexa::CTextBox>("SST_TxtSaebel", "CTextBox");
  m_leftCaption = FindControl<NPlexa::CTextBox>("SST_LeftSideCap", "CTextBox");
  m_rightCaption = FindControl<NPlexa::CTextBox>("SST_RightSideCap", "CTextBox");
  for (int row = 0; row < kRows; ++row) {
    m_info[row][0] = FindControl<NPlexa::CTextBox>(FormatText("SST_InfoTxt_%02d_l", row), "CTextBox");
    m_info[row][1] = FindControl<NPlexa::CTextBox>(FormatText("SST_InfoTxt_%02d_r", row), "CTextBox");
  }
  m_ok = FindControl<NPlexa::CButton>("SST_BtnOk", "CButton");
  // The arrows' presses and releases reach the dialog through the buttons; the frame event,
  // which drives the repeat, goes to the window's root.
  m_left->InstallEventFilter(this);
  m_right->InstallEventFilter(this);
  // Without a context there is no root, and frame events (and so the repeat) never reach the
  // dialog.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    m_root = client->RootObject();
    m_root->InstallEventFilter(this);
  }
}

void CTownBattleTroops::StopFiltering() {
  if (m_left) m_left->RemoveEventFilter(this);
  if (m_right) m_right->RemoveEventFilter(this);
  if (m_root) m_root->RemoveEventFilter(this);
  m_root = nullptr;
}

void CTownBattleTroops::Close() {
  ResetControls();
  CGenericDialog::Close();
}

void CTownBattleTroops::ResetControls() {
  // Filters come off while the arrow and root pointers are still set; after they are cleared,
  // StopFiltering could no longer reach those objects.
  StopFiltering();
  CGenericDialog::ResetControls();
  m_convoy = CConvoyHandle();
  m_town = CStadtHandle();
  m_left = m_right = nullptr;
  for (auto& row : m_info) row[0] = row[1] = nullptr;
  m_musketText = m_sabreText = nullptr;
  m_leftCaption = m_rightCaption = nullptr;
  m_ok = nullptr;
  SetLandBattleInterface(nullptr);
  m_maxMuskets = m_maxSabres = 0;
  m_muskets = m_sabres = 0;
  m_townMuskets = m_townSabres = 0;
  m_step = 1;
  m_stepStart = m_repeatTime = 0;
}

void CTownBattleTroops::ObjectGone(NPlexa::CObject* object) {
  CGenericDialog::ObjectGone(object);
  Forget(m_left, object);
  Forget(m_right, object);
  for (auto& row : m_info) {
    Forget(row[0], object);
    Forget(row[1], object);
  }
  Forget(m_musketText, object);
  Forget(m_sabreText, object);
  Forget(m_leftCaption, object);
  Forget(m_rightCaption, object);
  Forget(m_ok, object);
}

void CTownBattleTroops::SetLandBattleInterface(CBarLandBattle* panel) {
  // Only one panel is watched at a time; the old connection must not clear m_landBattle for a new
  // panel.
  m_panelClosed.disconnect();
  m_landBattle = panel;
  // The bar may close its panel while the dialog is open (the game screen closing).
  if (panel) m_panelClosed = panel->ConnectClosed([this] { m_landBattle = nullptr; });
}

void CTownBattleTroops::DistributeTroops(CConvoyHandle convoy, CStadtHandle town) {
  // A typed handle holds only its own type (any other value reads as its unset handle).
  m_convoy = convoy;
  m_town = town;
  // Nothing of an earlier convoy stays: without the town or the convoy every count is 0.
  m_maxMuskets = m_maxSabres = m_muskets = m_sabres = m_townMuskets = m_townSabres = 0;
  if (m_leftCaption) m_leftCaption->SetText(TownName(m_town));
  if (m_rightCaption) m_rightCaption->SetText(ConvoyName(m_convoy));
  CStadt* t = m_town.Get();
  CKonvoi* c = m_convoy.Get();
  if (!t || !c) return;
  // A negative crew counts as 0, so every maximum below is 0 too.
  const uint32_t sailors = uint32_t(std::max<int32_t>(c->GetCrew(), 0));
  if (m_info[0][0]) m_info[0][0]->SetText(FormatNumber(int32_t{t->GetSoldiers()}, true));
  if (m_info[0][1]) m_info[0][1]->SetText(FormatNumber(Count(sailors), true));
  const uint32_t musketsCarried = uint32_t(std::max<int32_t>(c->GetArmsAmount(1), 0));
  const uint32_t sabresCarried = uint32_t(std::max<int32_t>(c->GetArmsAmount(0), 0));
  // Neither arm can take more men than the crew: 80 muskets on board with 50 sailors gives a
  // maximum of 50.
  m_maxMuskets = std::min(musketsCarried, sailors);
  m_maxSabres = std::min(sabresCarried, sailors);
  // Computed in 64 bits: two maxima of a large crew would overflow.
  const bool choice = uint64_t{m_maxMuskets} + m_maxSabres > sailors;
  // When every man can take all he is offered there is nothing to choose, and the arrows are
  // disabled at 277.
  if (!choice) {
    m_muskets = m_maxMuskets;
    m_sabres = m_maxSabres;
  } else {
    // Example: 100 sailors, 30 muskets, 90 sabres gives maxima 30 and 90; half is 50, muskets 30,
    // sabres 50, rest 20, and sabres rise to 70, so 30 + 70 arms all 100. With an odd crew such as
    // 101, and both maxima at 51 or more, the odd man goes to sabres.
    const uint32_t half = sailors / 2;
    m_muskets = std::min(half, m_maxMuskets);
    m_sabres = std::min(half, m_maxSabres);
    const uint32_t rest = sailors - m_muskets - m_sabres;
    if (rest > 0) {
      if (m_sabres < m_maxSabres)
        m_sabres += std::min(rest, m_maxSabres - m_sabres);
      else if (m_muskets < m_maxMuskets)
        m_muskets += std::min(rest, m_maxMuskets - m_muskets);
    }
  }
  if (m_left) m_left->Enable(choice);
  if (m_right) m_right->Enable(choice);
  // Read after the split, but Update at 282 needs them, so they must stay before it.
  m_townMuskets = t->GetSoldiersFirstKind();
  m_townSabres = t->GetSoldiersSecondKind();
  ShowFlags(t->GetNation(), c->GetNationByte());
  Update();
}

void CTownBattleTroops::Update() {
  if (!IsShown()) return;
  // Update is a no-op while the dialog is hidden, so counts set before it is shown appear only on
  // a later Update.
  if (m_musketText) m_musketText->SetText(FormatNumber(Count(m_muskets), true));
  if (m_sabreText) m_sabreText->SetText(FormatNumber(Count(m_sabres), true));
  // The units as the battle will cut them (with its rule for armies of fewer than 3 men).
  const SLandUnitSplit split = SplitIntoUnits(Men(m_sabres), Men(m_muskets), Men(m_townSabres), Men(m_townMuskets));
  // The left column is the town and reads units[1]; the right is the convoy and reads units[0],
  // the reverse of SplitIntoUnits' argument order.
  const int32_t groups[2][2] = {{split.units[1][0], split.units[1][1]}, {split.units[0][0], split.units[0][1]}};
  for (int side = 0; side < 2; ++side)
    for (int kind = 0; kind < 2; ++kind)
      if (NPlexa::CTextBox* box = m_info[1 + kind][side]) box->SetText(TroopsText(groups[side][kind]));
  if (m_landBattle) {
    // Panel 0 gets the convoy's figures, panel 1 the town's.
    m_landBattle->SetStrengthPanel(0, split.units[0][0], split.units[0][1], Count(m_sabres), Count(m_muskets));
    m_landBattle->SetStrengthPanel(1, split.units[1][0], split.units[1][1], Count(m_townSabres), Count(m_townMuskets));
  }
}

int32_t CTownBattleTroops::NextStep() {
  const uint32_t now = win::timeGetTime();
  // Differences in unsigned 32 bits: the clock wraps.
  if (m_stepStart == 0 || uint32_t(now - m_stepStart) >= kStepRestartMs) {
    m_stepStart = now;
    m_step = 1;
  }
  // One step is added per 200 ms of holding (5 a second). With calls every 100 ms the steps run 1,
  // 1, 2, 2, 3: at 200 ms grow becomes 1 and the start moves to now, so the partial time is
  // dropped.
  const uint32_t grow = uint32_t(uint64_t{uint32_t(now - m_stepStart)} * kStepGrowthPerSecond / 1000);
  if (grow > 0) {
    // Capped at kMaxStep.
    m_step = int32_t(std::min<uint32_t>(uint32_t(m_step) + grow, kMaxStep));
    m_stepStart = now;
  }
  return m_step;
}

void CTownBattleTroops::MoveToMuskets() { Shift(m_muskets, m_maxMuskets, m_sabres); }

void CTownBattleTroops::MoveToSabres() { Shift(m_sabres, m_maxSabres, m_muskets); }

void CTownBattleTroops::Shift(uint32_t& to, uint32_t most, uint32_t& from) {
  // The step is taken even at a limit, so holding an arrow against a full arm still lets it grow.
  const uint32_t step = uint32_t(NextStep());
  // At a limit nothing moves and nothing is written again.
  if (to >= most || from == 0) return;
  // Example: step 5, muskets 48 of a maximum 50, sabres 30: 2 men move, giving 50 and 28.
  const uint32_t d = std::min({step, most - to, from});
  to += d;
  from -= d;
  Update();
}

bool CTownBattleTroops::Held(const CIconButton* button) {
  // A disabled arrow never counts as held, so a dialog without choice never shifts.
  return button && button->IsEnabled() && button->State() == NPlexa::CButton::LOOK_PRESSED;
}

bool CTownBattleTroops::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  if (!event) return false;
  switch (event->Type()) {
    case NPlexa::EVENT_FRAME: {
      const uint32_t now = win::timeGetTime();
      // The first frame after a reset only stamps the time, so a move comes at the earliest the
      // next frame past 99 ms.
      if (m_repeatTime == 0) m_repeatTime = now;
      if (uint32_t(now - m_repeatTime) > kRepeatMs) {
        // The left arrow arms men with sabres and the right arrow with muskets; if both show
        // pressed, the left wins.
        if (Held(m_left))
          MoveToSabres();
        else if (Held(m_right))
          MoveToMuskets();
        m_repeatTime = now;
      }
      return false;
    }
    // A press starts the count anew, so the first men move 100 ms after it.
    case NPlexa::EVENT_MOUSE_DOWN:
    // Both timers go to 0, which also restarts NextStep at step 1.
    case NPlexa::EVENT_MOUSE_UP:
      m_stepStart = m_repeatTime = 0;
      return false;
    // Returning true swallows the double click, so it does not reach the arrow.
    case NPlexa::EVENT_MOUSE_DOUBLE_CLICK: return true;
    default: return false;
  }
}

void CTownBattleTroops::ShowFlags(uint8_t townNation, uint8_t convoyNation) {
  (void)convoyNation;
  auto* townFlag = FindControl<CFlag>("SST_NationsFlagge_05_l", CFlag::StaticClassName().c_str());
  auto* convoyFlag = FindControl<CFlag>("SST_NationsFlagge_05_r", CFlag::StaticClassName().c_str());
  // Town nations of 6 and above leave the flag as it is.
  if (townNation < 6) townFlag->LoadFlag(CFlag::NationFlagImage(townNation));
  SetConvoyFlag(m_convoy, convoyFlag);
}

void CTownBattleTroops::SetConvoyFlag(CConvoyHandle convoy, CFlag* flag) {
  CKonvoi* c = convoy.Get();
  if (!c || !flag) return;
  const uint8_t nation = c->GetNationByte();
  // These nation values take the nation's image; any other value falls through to the island and
  // mission checks.
  if (nation < 4 || nation == 5) {
    flag->LoadFlag(CFlag::NationFlagImage(nation));
    return;
  }
  const CIslandHandle island = c->GetOwnerIsland();
  IShipIslands* islands = GetShipSeams().islands;
  // A convoy whose owner island has a harbour shows that island's flag: the player image when bit
  // 0x10 of its flags is set, otherwise the numbered image from the pirate name index.
  if (islands && islands->GetHarbour(island)) {
    flag->LoadFlag(islands->GetFlags(island) & kIslandPlayerFlag
                       ? std::string(kPlayerPirateFlag)
                       : FormatText("images\\interface\\piraten\\pirat%02d.yor", int32_t(islands->GetPirateNameIndex(island))));
    return;
  }
  // Otherwise only a convoy enlisted with type 8 gets an image; any other convoy keeps whatever
  // flag was loaded before.
  if (c->CConvoyEnlisted::GetType() == kMissionConvoy) flag->LoadFlag(kPlayerPirateFlag);
}
