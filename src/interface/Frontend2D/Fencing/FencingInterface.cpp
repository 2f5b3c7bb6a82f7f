/*
 * Runs the duel's status panel. Setup or SetupCopy loads the screen, and Create looks up its
 * controls by name and configures the two bars. Fill stores the side and battle, builds the
 * opponent's or captain's name line, and fills or hides the crew and cannon displays. Update,
 * called from Create, Fill and on its own, moves the health and stamina bars and switches the
 * exhausted symbol's red pulse. ResetControls, Close and ObjectGone clear the cached control
 * pointers.
 */
#include "Frontend2D/Fencing/FencingInterface.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/ConvoyEnlisted.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

CDuelBattle* DuelOf(CBattleHandle battle) {
  CBaseElement* element = battle.Get();
  // Any battle that is not a duel yields null, so Fill and Update do nothing for it.
  return element && element->GetType() == BATTLE_DUEL ? static_cast<CDuelBattle*>(element) : nullptr;
}
}  // namespace

void CFencingInterface::Setup(NPlexa::CObject* parent) {
  // Create runs only when the screen has been set up, because it dereferences the bars it finds.
  if (SetupFromFile(parent, kScreenFile)) Create();
}

void CFencingInterface::SetupCopy(const std::string& copyName, NPlexa::CObject* parent) {
  CreateCopy(copyName, kScreenFile, parent);
  if (GetScreen()) Create();
}

void CFencingInterface::Create() {
  m_health = FindControl<CProgressBarEx>(QualifiedName("FKI_Progress_Health"), "CProgressBarEx");
  m_condition = FindControl<CProgressBarEx>(QualifiedName("FKI_Progress_Condition"), "CProgressBarEx");
  m_name = FindControl<NPlexa::CTextBoxEx>(QualifiedName("FKI_Name"), "CTextBoxEx");
  m_cannons = FindControl<NPlexa::CTextBox>(QualifiedName("FKI_Kanonen"), "CTextBox");
  m_crew = FindControl<NPlexa::CTextBox>(QualifiedName("FKI_Crew"), "CTextBox");
  m_crewSymbol = FindControl<NPlexa::CStatic>(QualifiedName("FKI_Symbol_C"), "CStatic");
  m_cannonSymbol = FindControl<NPlexa::CStatic>(QualifiedName("FKI_Symbol_K"), "CStatic");
  m_exhausted = FindControl<CStaticEx>(QualifiedName("FKI_Symbol_A"), "CStaticEx");
  // 101 steps cover health 0 to 100, and 1001 steps the finer stamina scale.
  m_health->SetSteps(101);
  m_health->SetOffset(NPlexa::CPoint{0, 0});
  m_health->SetColour(kHealthColour);
  m_health->SetAnimated(true);
  m_health->SetAnimDuration(200);
  m_condition->SetSteps(1001);
  m_condition->SetOffset(NPlexa::CPoint{0, 0});
  m_condition->SetColour(kConditionColour);
  m_condition->SetAnimated(true);
  m_condition->SetAnimDuration(200);
  Update();
}

void CFencingInterface::Fill(int32_t side, CBattleHandle battle, CSchiffHandle) {
  m_side = side;
  m_battle = battle;
  CDuelBattle* duel = DuelOf(battle);
  if (!duel || !m_name) return;
  // A maximum of 0 from a damaged save still gives a bar of two steps.
  m_health->SetSteps(duel->GetMaxHealth() + 1);
  std::u16string line;
  const CSchiff* ship = nullptr;
  // Side 0 is the player, who is always titled captain; the name part stays empty without a
  // convoy.
  if (side == 0) {
    ship = duel->GetPlayerShip().Get();
    const CKonvoi* convoy = ship ? ship->GetConvoy().Get() : nullptr;
    const std::u16string name = convoy ? CaptainName(convoy->GetCaptainHandle(), false) : std::u16string();
    line = NPlexa::g_pStringMgr->Format("IDCV_FKI_FORMAT_NAME", {Text("IDCV_FKI_KAPITAEN"), name});
  } else if ((ship = duel->GetOpponentShip().Get())) {
    const CKonvoi* convoy = ship->GetConvoy().Get();
    if (convoy && convoy->GetType() == CONVOY_BUCCANEER) {
      line = GetNames().GetText(CNames::kOfficerName, duel->GetNameIndex());
    } else {
      static const char* const kTitles[5] = {"IDCV_FKI_ENG_KAPITAEN", "IDCV_FKI_FRZ_KAPITAEN", "IDCV_FKI_HOL_KAPITAEN",
                                             "IDCV_FKI_SPAN_KAPITAEN", "IDCV_FKI_PIRATENKAPITAEN"};
      const uint8_t nation = ship->GetNation();
      // Nations 0 to 4 index the titles, and any other nation leaves the line empty.
      if (nation < 5) line = Text(kTitles[nation]);
    }
  } else if (const CPiratesIsland* island = duel->GetIsland().Get()) {
    // Flag 0x10 picks a personal name from the first-name and name indices; otherwise the island's
    // pirate name list is used.
    const std::u16string leader = (island->GetFlags() & 0x10)
                                      ? PersonName(island->GetFirstNameIndex(), island->GetNameIndex())
                                      : GetNames().GetText(CNames::kPirateName, island->GetNameIndex());
    line = NPlexa::g_pStringMgr->Format("IDCV_FKI_PIRATENANFUEHRER", {leader});
  } else if (duel->GetTown().Get()) {
    line = Text("IDCV_FKI_STADTKOMMANDANT");
  }
  m_name->SetText(line);
  // Town duels and duels without a ship on this side hide crew, cannons and both symbols.
  const bool hide = duel->GetTown().Get() || !ship;
  if (hide) {
    for (NPlexa::CDrawable* d : {static_cast<NPlexa::CDrawable*>(m_crew), static_cast<NPlexa::CDrawable*>(m_cannons),
                                 static_cast<NPlexa::CDrawable*>(m_crewSymbol), static_cast<NPlexa::CDrawable*>(m_cannonSymbol)})
      if (d) d->Show(false);
  } else {
    m_crew->SetText(FormatNumber(ship->GetCrew(), true));
    m_cannons->SetText(FormatNumber(ship->GetCannons(), true));
  }
  Update();
}

void CFencingInterface::Update() {
  if (!GetScreen() || !GetScreen()->IsVisible() || !m_health) return;
  const CDuelBattle* duel = DuelOf(m_battle);
  if (!duel) return;
  // Any non-zero side counts as the opponent.
  const int side = m_side == 0 ? 0 : 1;
  m_health->SetPos(side == 0 ? duel->GetPlayerHealth() : duel->GetOpponentHealth());
  m_condition->SetPos(duel->GetStamina(side));
  if (duel->GetExhausted(side)) {
    m_condition->SetColour(kHealthColour);
    if (m_exhausted) {
      // The overlay is switched on only at the moment exhaustion begins.
      if (!m_blinking) m_exhausted->SetOverlay(true, kBlinkColour);
      // The symbol's own fade is the red pass's strength: it steps it as it draws, and a pulse
      // turns back and forth by itself (no slot of ours would outlive its first turn).
      if (m_exhausted->m_fade.State() == CValueAnimator::STATE_IDLE) m_exhausted->m_fade.Start(0, 220, 150, true, 0);
    }
    m_blinking = true;
  } else {
    m_condition->SetColour(kConditionColour);
    // The overlay is only switched off if it was turned on earlier.
    if (m_blinking && m_exhausted) m_exhausted->SetOverlay(false, kBlinkColour);
    m_blinking = false;
  }
}

void CFencingInterface::ResetControls() {
  m_health = m_condition = nullptr;
  m_name = nullptr;
  m_crew = m_cannons = nullptr;
  m_crewSymbol = m_cannonSymbol = nullptr;
  m_exhausted = nullptr;
  m_blinking = false;
  // All eight control pointers and the blink flag are cleared before the base class resets.
  CBaseControl::ResetControls();
}

void CFencingInterface::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CFencingInterface::ObjectGone(NPlexa::CObject* object) {
  // These are the same eight pointers that ResetControls clears, each compared with the vanished
  // object.
  Forget(m_health, object);
  Forget(m_condition, object);
  Forget(m_name, object);
  Forget(m_crew, object);
  Forget(m_cannons, object);
  Forget(m_crewSymbol, object);
  Forget(m_cannonSymbol, object);
  Forget(m_exhausted, object);
  CBaseControl::ObjectGone(object);
}
