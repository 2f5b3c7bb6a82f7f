/*
 * Loads the hideout window from its screen file and refills its two flags and text boxes from the
 * island handle on each Update. Controls are found by name on every update rather than kept as
 * members. The close button only requests a close, and Close resets the controls before the base
 * close.
 */
#include "Frontend2D/Questions/PirateHideoutInfo.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Questions/PirateFlag.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Button.h"
#include "plexa/TextBox.h"

namespace {
// Finds a text box by control name, with its class name as FindControl's second argument.
NPlexa::CTextBox* Box(const char* name) { return FindControl<NPlexa::CTextBox>(name, "CTextBox"); }
// Formats the value with FormatNumber's true flag and puts it into the key's text as its single
// argument.
std::u16string Counted(const char* key, int32_t value) { return KeyText(key, {FormatNumber(value, true)}); }
}  // namespace

CPirateHideoutInfo::~CPirateHideoutInfo() = default;

void CPirateHideoutInfo::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  FindControl<NPlexa::CButton>("PVI_CloseBtn", "CButton")->ConnectClicked(sigc::mem_fun(*this, &CBaseControl::RequestClose));
}

void CPirateHideoutInfo::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CPirateHideoutInfo::Update() {
  const CPiratesIsland* island = m_island.Get();
  // Nothing is filled while the window is hidden or the island handle no longer resolves.
  if (!IsShown() || !island) return;
  const std::string flag = PirateFlagImage(*island);
  // The left and right flag controls both get the same image.
  for (const char* name : {"PVI_NationsFlagge_l", "PVI_NationsFlagge_r"})
    FindControl<CFlag>(name, CFlag::StaticClassName().c_str())->LoadFlag(flag);
  Box("PIV_sippe")->SetText(KeyText("IDCV_PIV_DESC", {PirateName(island->GetNameIndex())}));
  // A hideout a script made known before it ever grew active has no date (its time would read
  // as a day in the year 45,964): it shows the game's "no value".
  const uint32_t since = island->GetActiveSince();
  const std::u16string date = since == CPiratesIsland::kNeverActive ? KeyText("IDCV_NIL_VALUE") : DateText(CWelt::CalcDate(since));
  Box("PIV_aktiv_seit")->SetText(KeyText("IDCV_PIV_AKTIV", {date}));
  // Each count is read once; its convoys and ships fill two boxes.
  const CPiratesIsland::SConvoyCount total = island->GetConvoyCount(), harbour = island->GetHarbourCounts();
  Box("PIV_KonvoiCnt_gesamt")->SetText(Counted("IDCV_PIV_KONVOIS", total.convoys));
  Box("PIV_ShipCnt_gesamt")->SetText(Counted("IDCV_PIV_SCHIFFE", total.ships));
  Box("PIV_KonvoiCnt_hafen")->SetText(Counted("IDCV_PIV_KONVOIS", harbour.convoys));
  Box("PIV_ShipCnt_hafen")->SetText(Counted("IDCV_PIV_SCHIFFE", harbour.ships));
  Box("PVI_TowerCnt")->SetText(FormatNumber(island->CountTowers(), true));
}
