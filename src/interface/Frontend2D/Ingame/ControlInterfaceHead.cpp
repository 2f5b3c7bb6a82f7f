// The head of the control interface: the five layouts, the controls each binds, and their
// refresh from the convoy or the ship shown.

#include <cmath>

#include "Base/SfxPlayer.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBox.h"

using NPlexa::CPoint;

namespace {
constexpr const char* kHealthImage = "images\\interface\\progress_rot.yor";
constexpr const char* kLoadImage = "images\\interface\\progress_gelb.yor";
// 101 steps give the bars the positions 0 to 100, so a percentage can be used as the position.
constexpr uint32_t kBarSteps = 101;
// The ammunition buttons' icons and icon places, the kinds they load (grape, chain, round) and
// the boarding button's icon.
constexpr int kAmmunitionIcons[3] = {63, 64, 65};
// Each entry lines up by index with kAmmunitionIcons and kAmmunitionKinds, and with the radio
// group's button order in BindHead.
constexpr CPoint kAmmunitionIconPlaces[3] = {{4, 0}, {4, 0}, {7, 7}};
constexpr uint8_t kAmmunitionKinds[3] = {NAmmunition::kGrapeShot, NAmmunition::kChainShot, NAmmunition::kRoundShot};
constexpr int kBoardingIcon = 92;
// The radio group index of the boarding button, right after the three ammunition buttons.
constexpr int kBoardingChoice = 3;

std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
std::u16string Number(int32_t value) { return FormatNumber(value, true); }

template <class T>
void Bind(const NPlexa::CDrawable& head, T*& slot, const std::string& name, const char* className) {
  // Finds the named control of the given class under the head and stores it, or null, in the
  // caller's slot.
  slot = FindChildControl<T>(head, name, className);
}

// (repair ticks + 128) / 256 in whole days.
int32_t Days(int64_t ticks) { return static_cast<int32_t>((ticks + 128) / 256); }
}  // namespace

void CControlInterface::SetText(NPlexa::CTextBox* box, const std::u16string& text) {
  // The text is set only when it differs, so an unchanged value is not written again on every
  // Update.
  if (box && box->Text() != text) box->SetText(text);
}

void CControlInterface::ClearHead() {
  // The group lets go of its buttons before they go with the head's screen.
  m_ammunitionConnection.disconnect();
  m_escortConnection.disconnect();
  // Emptying the group drops the previous layout's ammunition and boarding buttons, so the new
  // battle head starts from index 0.
  m_ammunition.Clear();
  if (m_head && m_head->GetScreen()) m_head->Close();
  if (m_gapFiller) m_gapFiller->Show(true);
  // Every control pointer is cleared because the head's screen has gone; BindHead fills only those
  // its new layout has.
  m_h = SHead{};
  m_battleShipBattle = CBattleHandle();
  m_battleShipSlot = 255;
  // The shown ship is cleared along with its battle place; SetShip sets both again for a ship
  // head.
  m_ship = CSchiffHandle();
}

void CControlInterface::CreateHead() {
  // Nothing is built for kNoHead, an out-of-range kind, or before Setup has made m_head and the
  // screen.
  if (m_headKind < 0 || m_headKind >= kHeadKinds || !m_head || !GetScreen()) return;
  if (m_gapFiller) m_gapFiller->Show(false);
  NPlexa::CDrawable* head = m_head->CreateFromFile(kHeadFiles[m_headKind], GetScreen());
  // A layout file that gives no drawable is raised as a missing control, so the code below can
  // rely on head.
  if (!head) ThrowControlMissing(kHeadFiles[m_headKind]);
  if (const NPlexa::CDrawable* place = FindDrawable("COI_Placeholder_Head")) head->SetPos(place->Pos());
  head->Show(true);
  BindHead(m_headKind);
}

void CControlInterface::BindHead(int32_t kind) {
  const NPlexa::CDrawable& head = *m_head->GetScreen();
  auto text = [&head](NPlexa::CTextBox*& slot, const std::string& name) { Bind(head, slot, name, "CTextBox"); };
  // Binds a numbered row of statics, for example IKI_Rang_00 to IKI_Rang_04, and hides each until
  // ShowRank, ShowMorale or UpdateActivity shows it.
  auto statics = [&head](auto& slots, const char* format) {
    for (size_t i = 0; i < slots.size(); ++i) {
      Bind(head, slots[i], FormatText(format, int32_t(i)), "CStatic");
      slots[i]->Show(false);
    }
  };
  auto bars = [&](const char* health, const char* load) {
    Bind(head, m_h.health, health, "CProgressBarEx");
    Bind(head, m_h.load, load, "CProgressBarEx");
    // Both bars get the same setup: their image, 101 steps, the bar's inner offset, and a start
    // position of 50.
    for (auto [bar, image] : {std::pair{m_h.health, kHealthImage}, std::pair{m_h.load, kLoadImage}}) {
      bar->SetTexture(image);
      bar->SetSteps(kBarSteps);
      bar->SetPos(0);
      bar->SetBarPos({3, 3});
      bar->SetPos(50);
    }
  };
  switch (kind) {
    case kOwnConvoy:
      bars("IKI_Progress_Health", "IKI_Progress_Goods");
      Bind(head, m_h.playerFlag, "IKI_SpielerFlagge", "CDynamicImg");
      text(m_h.crew, "IKI_CrewTxt");
      text(m_h.cannons, "IKI_Canons_Txt");
      text(m_h.convoySpeed, "IKI_Knoten_Txt");
      text(m_h.caption, "IKI_Caption");
      text(m_h.place, "IKI_Aktion_Stadt");
      text(m_h.activity, "IKI_Aktion");
      statics(m_h.rank, "IKI_Rang_%02d");
      statics(m_h.morale, "IKI_Moral_%d");
      statics(m_h.symbols, "IKI_Symbol_%02d");
      break;
    case kOwnShip:
      Bind(head, m_h.escort, "IKHO_Btn", "CButton");
      text(m_h.crew, "IKHO_ValueTxt_03");
      text(m_h.cannons, "IKHO_ValueTxt_02");
      text(m_h.speed, "IKHO_ValueTxt_01");
      text(m_h.upkeep, "IKHO_ValueTxt_04");
      text(m_h.capacity, "IKHO_ValueTxt_00");
      text(m_h.caption, "IKHO_SchiffsTyp");
      // The connection is kept so that ClearHead can cut it before the button goes with the head.
      m_escortConnection = m_h.escort->SignalToggled().connect(sigc::mem_fun(*this, &CControlInterface::OnEscortToggled));
      m_h.escort->ConnectClicked([] { PlaySfx(SFX_TYP_MENUCLICK_SOUND); });
      break;
    case kHarbourShip:
      text(m_h.crew, "ISHH_ValueTxt_03");
      text(m_h.cannons, "ISHH_ValueTxt_02");
      text(m_h.speed, "ISHH_ValueTxt_01");
      text(m_h.upkeep, "ISHH_ValueTxt_04");
      text(m_h.capacity, "ISHH_ValueTxt_00");
      text(m_h.caption, "ISHH_SchiffsTyp");
      Bind(head, m_h.repair, "ISHH_Hammer", "CStatic");
      text(m_h.repairTime, "ISHH_Repdauer");
      m_h.repair->Show(false);
      m_h.repairTime->Show(false);
      break;
    case kBattleShip: {
      text(m_h.crew, "ISHS_ValueTxt_02");
      text(m_h.cannons, "ISHS_ValueTxt_01");
      text(m_h.speed, "ISHS_ValueTxt_00");
      text(m_h.handWeapons, "ISHS_ValueTxt_03");
      // The three ammunition counts are the texts numbered 04 to 06.
      for (size_t i = 0; i < 3; ++i) text(m_h.ammunition[i], FormatText("ISHS_ValueTxt_%02d", int32_t(i) + 4));
      text(m_h.caption, "ISHS_SchiffsTyp");
      statics(m_h.rank, "ISHS_Rang_%02d");
      statics(m_h.morale, "ISHS_Moral_%d");
      for (size_t i = 0; i < 3; ++i) {
        Bind(head, m_h.ammunitionButtons[i], FormatText("ISHS_Mun_%02d", int32_t(i)), "CIconButton");
        m_h.ammunitionButtons[i]->SetIcon(0, kAmmunitionIcons[i], &kAmmunitionIconPlaces[i], true, true);
        // The buttons are added in order, so group indexes 0 to 2 match kAmmunitionKinds.
        m_ammunition.AddButton(m_h.ammunitionButtons[i]);
      }
      Bind(head, m_h.boarding, "ISHS_Enter", "CIconButton");
      text(m_h.boardingCount, "ISHS_EnterCount");
      m_h.boarding->SetIcon(0, kBoardingIcon, nullptr, true, true);
      // The boarding button joins the group as choice 3 only when boarding is allowed, so the
      // group holds three or four buttons.
      if (!m_boardingDisabled) m_ammunition.AddButton(m_h.boarding);
      m_h.boarding->Enable(!m_boardingDisabled);
      m_ammunitionConnection =
          m_ammunition.SignalSelectionChanged().connect(sigc::mem_fun(*this, &CControlInterface::ApplyBattleChoice));
      // The ship list is switched to battle mode whenever the battle head is built.
      if (m_shipList) m_shipList->SetMode(CInterfaceSchiffe::kBattleMode);
      break;
    }
    case kForeignConvoy:
      bars("IKG_Progress_Health", "IKG_Progress_Goods");
      Bind(head, m_h.flag, "IKG_FlaggeAni", "CFlag");
      text(m_h.crew, "IKG_CrewTxt");
      text(m_h.cannons, "IKG_Canons_Txt");
      text(m_h.speed, "IKG_KnotenTxt");
      text(m_h.caption, "IKG_Caption");
      break;
    default: break;
  }
}

// --- the convoy heads ----------------------------------------------------------------------

void CControlInterface::UpdateConvoyHead() {
  CKonvoi* convoy = m_convoy.Get();
  // A convoy that may no longer be shown is dropped; SetConvoy then takes the head and tabs down.
  if (!IsConvoyShowable(convoy)) {
    SetConvoy(CConvoyHandle());
    return;
  }
  SetText(m_h.crew, Number(convoy->GetCrew()));
  SetText(m_h.convoySpeed, Number(convoy->GetDisplaySpeed()));
  SetText(m_h.cannons, Number(convoy->GetArmsAmount(NGoods::KANONEN)));
  std::u16string caption = ConvoyName(m_convoy);
  // An enlisted buccaneer without the pirate flag has its name wrapped in the privateer caption.
  if (convoy->CConvoyEnlisted::GetType() == CONVOY_BUCCANEER && !(convoy->GetConvoyFlags() & CONVOY_FLAG_PIRATE))
    caption = NPlexa::g_pStringMgr->Format("IDCV_IFB_FREIBEUTER", {caption});
  SetText(m_h.caption, caption);
  if (m_h.health) {
    m_h.health->SetPos(convoy->GetCondition());
    m_h.health->SetTTip(NPlexa::DEFAULT_TTIP_GROUP,
                        NPlexa::g_pStringMgr->Format("IDT_IFB_HEALTH", {FormatPercent(convoy->GetCondition())}));
  }
  if (m_h.load) {
    const int32_t capacity = convoy->GetCargoCapacity();
    // The product is taken in 64 bits so a large load cannot overflow; a capacity of 0 gives 0%. A
    // load of 150 in a capacity of 100 gives 150%, and the bar pulses above 100%.
    const int32_t percent = capacity > 0 ? int32_t(int64_t{convoy->GetLoad()} * 100 / capacity) : 0;
    m_h.load->SetPulse(percent > 100);
    m_h.load->SetPos(uint32_t(std::max(percent, 0)));
    m_h.load->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, NPlexa::g_pStringMgr->Format("IDT_IFB_BELADUNG", {FormatPercent(percent)}));
  }
  ShowRank(*convoy);
  ShowMorale(*convoy);
  if (m_h.place) UpdateActivity(*convoy);
  UpdateFlag(*convoy);
}

void CControlInterface::ShowRank(const CKonvoi& convoy) {
  if (!m_h.rank[0]) return;
  const CCaptain* captain = convoy.GetCaptainHandle().Get();
  if (!captain) return;
  const int32_t sum = captain->GetSkill(CCaptain::CSKILL_BARTER) + captain->GetSkill(CCaptain::CSKILL_COMBAT) +
                      captain->GetSkill(CCaptain::CSKILL_NAVIGATION);
  // The three skills are summed and scaled by 4/15: a sum of 15 gives rank 4 (shown as 5), and a
  // sum of 7 gives rank 1. A sum that gives a rank above 4 matches no icon, so all stay hidden.
  const int32_t rank = sum * 4 / 15;
  for (int32_t i = 0; i < int32_t(m_h.rank.size()); ++i) {
    if (!m_h.rank[size_t(i)]) continue;
    m_h.rank[size_t(i)]->Show(i == rank);
    if (i == rank)
      m_h.rank[size_t(i)]->SetTTip(NPlexa::DEFAULT_TTIP_GROUP,
                                   NPlexa::g_pStringMgr->Format("IDT_IFB_KAPITAENSRANG", {Number(rank + 1)}));
  }
}

void CControlInterface::ShowMorale(const CKonvoi& convoy) {
  // Only the whole part of the fixed-point morale counts, capped at 5.
  const int32_t morale = std::min(convoy.GetMorale().Get().GetRaw() >> 16, 5);
  const int32_t percent = morale * 100 / 5;
  // Icon k is shown from 20·k percent: morale 0 shows only the first icon, morale 3 (60%) shows
  // icons 0 to 3, and morale 5 shows all five.
  for (int32_t k = 0; k < int32_t(m_h.morale.size()); ++k)
    if (m_h.morale[size_t(k)]) m_h.morale[size_t(k)]->Show(percent >= 20 * k);
}

void CControlInterface::UpdateActivity(const CKonvoi& convoy) {
  // Every symbol and the day count are hidden first, so only the ones for the current state
  // remain.
  for (NPlexa::CStatic* symbol : m_h.symbols)
    if (symbol) symbol->Show(false);
  if (m_h.activity) m_h.activity->Show(false);
  auto show = [this](size_t symbol) {
    if (m_h.symbols[symbol]) m_h.symbols[symbol]->Show(true);
  };
  auto activity = [this](int64_t ticks) {
    if (!m_h.activity) return;
    m_h.activity->Show(true);
    // A negative day count is shown as 0.
    SetText(m_h.activity, Number(Days(ticks) > 0 ? Days(ticks) : 0));
  };
  const bool route = convoy.HasActiveAutoTradeRoute();
  const int32_t state = convoy.GetState();
  // In a town: symbol 3 with the repair days (plus 7 when a trade route is active); otherwise 0
  // for a route, 4 on guard, 6 for landing, and 1 for the rest.
  if (convoy.GetTown()) {
    SetText(m_h.place, TownName(convoy.GetTownHandle()));
    if (state == SHIPSTATE_TOWNREP) {
      show(3);
      activity(convoy.GetRepairTicksLeft());
      if (route) show(7);
    } else if (route) {
      show(0);
    } else {
      show(state == SHIPSTATE_GUARD ? 4 : state == SHIPSTATE_LANDUNG ? 6 : 1);
    }
    return;
  }
  SetText(m_h.place, Text("IDCV_AUF_SEE"));
  // At sea: symbol 5 in battle, 0 on a trade route, otherwise the destination and 2 with the days
  // until arrival, or 1 when the arrival tick has passed.
  if (state == SHIPSTATE_BATTLE) {
    show(5);
  } else if (route) {
    show(0);
  } else {
    const CStadtHandle destination = convoy.GetDestTown();
    if (destination.Get())
      SetText(m_h.place, NPlexa::g_pStringMgr->Format("IDCV_IFB_UNTERWEGS_NACH_STADT", {TownName(destination)}));
    // Both ticks are widened to 64 bits before subtracting, so a past arrival gives a negative
    // result rather than wrapping.
    const int64_t remaining = int64_t{convoy.GetArrivalTick()} - int64_t{GetWelt().GetGameTime()};
    if (remaining > 0) {
      show(2);
      activity(remaining);
    } else {
      show(1);
    }
  }
}

void CControlInterface::UpdateFlag(const CKonvoi& convoy) {
  if (convoy.GetOwner() == GetPlayerHandle()) {
    if (!m_h.playerFlag) return;
    const std::string path = GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp";
    // The player's flag image is loaded only when none is loaded or its file path has changed, and
    // then shown whole.
    if (!m_h.playerFlag->HasTexture() || m_h.playerFlag->FileName() != path) {
      m_h.playerFlag->LoadImage(path);
      m_h.playerFlag->SetSourceRect(m_h.playerFlag->Rect());
    }
  } else if (m_h.flag) {
    const std::string name = GetOwnerFlagImage(m_convoy);
    // A foreign flag is reloaded only when the owner's flag name changes.
    if (name != m_h.flag->FlagName()) m_h.flag->LoadFlag(name);
  }
}

// --- the ship heads ------------------------------------------------------------------------

void CControlInterface::UpdateShipHead() {
  const CSchiff* ship = m_ship.Get();
  // A missing or absent ship shows the nil value in every field; the harbour head's caption says
  // ships in harbour instead.
  if (!ship || !ship->IsPresent()) {
    const std::u16string nil = Text("IDCV_NIL_VALUE");
    for (NPlexa::CTextBox* box : {m_h.crew, m_h.cannons, m_h.handWeapons, m_h.upkeep, m_h.capacity, m_h.speed})
      SetText(box, nil);
    SetText(m_h.caption, m_headKind == kHarbourShip ? Text("IDCV_SCHIFFE_IM_HAFEN") : nil);
    if (m_headKind == kBattleShip)
      for (NPlexa::CTextBox* box : m_h.ammunition) SetText(box, nil);
    return;
  }
  const uint8_t type = ship->GetType();
  const SShipTypeTable& types = ShipTypes();
  // Types outside the table show 0 rather than reading past the table.
  const bool known = type < SShipTypeTable::kTypes;
  SetText(m_h.upkeep, Number(known ? types.gspt[type] : 0));
  // Capacity is shown as twice the table's value.
  SetText(m_h.capacity, Number(known ? 2 * types.fass[type] : 0));
  SetText(m_h.caption, ShipTypeName(type));
  if (m_h.escort) m_h.escort->SetChecked(ship->IsBattleShip());
  CShipLocal* battleShip = m_headKind == kBattleShip ? GetBattleShip() : nullptr;
  if (battleShip) {
    const CKonvoi* convoy = battleShip->GetConvoy();
    for (size_t i = 0; i < 3; ++i) SetText(m_h.ammunition[i], Number(convoy ? convoy->GetArmsAmount(kAmmunitionKinds[i]) : 0));
    SetText(m_h.speed, Number(int32_t(battleShip->GetSpeed())));
    const uint8_t ammunition = battleShip->GetAmmunition();
    // Grape shot is choice 0 and chain shot 1; any other kind is used as the group index itself.
    int choice = ammunition == NAmmunition::kGrapeShot ? 0 : ammunition == NAmmunition::kChainShot ? 1 : ammunition;
    if (m_h.boarding) m_h.boarding->Enable(!m_boardingDisabled && ship->GetSailors() >= 1);
    // No ammunition loaded means the ship is set to board: the boarding count shows the remaining
    // reload in fifths, 5 - floor(5 · progress), so progress 0.5 shows 3; with no reload pending
    // it shows the ready text.
    if (ammunition == NAmmunition::kNone) {
      choice = kBoardingChoice;
      const CCannonDeck& deck = battleShip->GetCannonDeck();
      if (deck.reload[0] > 0) {
        const float progress = deck.ReloadFraction(0);
        SetText(m_h.boardingCount, Number(5 - int32_t(std::floor(5.0f * progress))));
      } else {
        SetText(m_h.boardingCount, Text("IDCV_IFB_ENTERN_BEREIT"));
      }
    } else {
      SetText(m_h.boardingCount, Text("IDCV_LEER"));
    }
    // The group is moved only when the ship's choice differs and exists in it, for example choice
    // 3 when the boarding button is not in the group is not selected.
    if (choice < m_ammunition.GetCount() && choice != m_ammunition.GetSelected()) m_ammunition.Select(choice);
    SetText(m_h.crew, Number(ship->GetSailors()));
    SetText(m_h.cannons, Number(ship->GetCannons()));
    SetText(m_h.handWeapons, Number(ship->GetCutlasses()));
    if (const CKonvoi* own = battleShip->GetConvoy()) {
      ShowRank(*own);
      ShowMorale(*own);
    }
    return;
  }
  // Outside a battle the head shows the type's table values, and speed as the range from its
  // minimum to its maximum.
  SetText(m_h.crew, Number(known ? types.crew[type] : 0));
  SetText(m_h.cannons, Number(known ? types.guns[type] : 0));
  SetText(m_h.handWeapons, Number(ship->GetCutlasses()));
  SetText(m_h.speed, FromToText(known ? types.vmin[type] : 0, known ? types.vmax[type] : 0));
  const bool repairing = ship->GetState() == SHIPSTATE_TOWNREP;
  if (m_h.repair) m_h.repair->Show(repairing);
  if (m_h.repairTime) {
    m_h.repairTime->Show(repairing);
    // Unlike Days, this truncates: 511 ticks show 1 day.
    if (repairing) SetText(m_h.repairTime, Number(int32_t(ship->GetRepairTicksLeft() / 256)));
  }
}

// --- the head's switches -------------------------------------------------------------------

void CControlInterface::ApplyBattleChoice(int index) {
  if (m_headKind != kBattleShip) return;
  CShipLocal* ship = GetBattleShip();
  CSeaBattle* battle = ship ? ship->GetSeaBattle() : nullptr;
  if (!battle) return;
  // Choices 0 to 2 load the matching ammunition kind; the boarding choice sets none.
  if (index >= 0 && index < 3) battle->SetAmmunition(kAmmunitionKinds[index]);
  // Fire is held only for the boarding choice, and only while the boarding button is allowed and
  // enabled.
  if (!m_boardingDisabled && m_h.boarding && m_h.boarding->IsEnabled()) battle->HoldFire(index == kBoardingChoice);
}

void CControlInterface::OnEscortToggled(bool on) {
  CSchiff* ship = m_ship.Get();
  if (!ship || !ship->IsPresent()) return;
  // The handle is copied first, so the same ship is selected again even if the list's update
  // changes m_ship.
  const CSchiffHandle shown = m_ship;
  ship->SetBattleShip(on);
  if (m_shipList) {
    m_shipList->Update();
    m_shipList->OnShipSelected(shown);
  }
}
