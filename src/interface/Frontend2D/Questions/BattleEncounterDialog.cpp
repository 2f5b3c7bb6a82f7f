/*
 * The mode, set before Setup, picks the screen: sea and smuggler use the sea screen, and town and
 * hideout use the town screen. Fill turns the raw values into handles for the mode and passes them
 * to FillSea, FillTown or FillIsland. Each of these resolves the handles and writes numbers into
 * controls named by screen prefix (SBD on the sea screen, SAD on the town screen), row and side.
 * ShowFlags and ShowRelation serve all modes. ResetControls, which Close also calls, sets the mode
 * back to none, so SetMode must run again before the next Setup.
 */
#include "Frontend2D/Questions/BattleEncounterDialog.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Questions/PirateFlag.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Names.h"
#include "Simulation/Ships/ConvoyShips.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/WorldTexts.h"
#include "plexa/Static.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
NPlexa::CTextBox* Box(const std::string& name) { return FindControl<NPlexa::CTextBox>(name, "CTextBox"); }
CFlag* FlagControl(const char* name) { return FindControl<CFlag>(name, CFlag::StaticClassName().c_str()); }
// The box is dereferenced as soon as it is found, so every name written through here must exist on
// the loaded screen.
void Write(const std::string& name, int32_t value) { Box(name)->SetText(FormatNumber(value, true)); }
// The side picks the suffix: Row("SBD", 2, true) gives "SBD_InfoTxt_02_r".
std::string Row(const char* prefix, int row, bool right) {
  return FormatText(right ? "%s_InfoTxt_%02d_r" : "%s_InfoTxt_%02d_l", prefix, row);
}
}  // namespace

CBattleEncounterDialog::CBattleEncounterDialog() {
  // Running ResetControls here starts the dialog in mode none, the same state a closed dialog is
  // left in.
  ResetControls();
}

CBattleEncounterDialog::~CBattleEncounterDialog() = default;

// The mode is not checked. Any nonzero value other than 1 and 4 loads the town screen in Setup,
// while Fill writes only for the four modes.
void CBattleEncounterDialog::SetMode(int32_t mode) {
  if (mode != m_mode) m_mode = mode;
}

void CBattleEncounterDialog::Setup(NPlexa::CObject* parent) {
  if (m_mode == kNone) return;
  // SeaMode decides which screen to load, so the mode has to be set before this call.
  CGenericDialog::CreateFromFile(SeaMode() ? kSeaScreen : kTownScreen, parent);
  SetMargin(14);
}

void CBattleEncounterDialog::Close() {
  ResetControls();
  CGenericDialog::Close();
}

void CBattleEncounterDialog::ResetControls() {
  CGenericDialog::ResetControls();
  m_mode = kNone;
}

uint8_t CBattleEncounterDialog::CountFightingShips(CConvoyHandle convoy) {
  const CKonvoi* c = convoy.Get();
  // The count is clamped to fit a byte: 300 becomes 255, a negative count becomes 0, and a convoy
  // that no longer exists gives 0.
  return c ? uint8_t(std::clamp<int32_t>(c->CountBattleShips(), 0, 255)) : 0;
}

std::string CBattleEncounterDialog::SituationKey(const CKonvoi& other, bool playerAttacks) {
  // Two types are compared: GetType decides military, pirate and treasure, and the CConvoyEnlisted
  // type decides mission, buccaneer and transport.
  const int32_t type = other.GetType(), stored = other.CConvoyEnlisted::GetType();
  const uint8_t nation = other.GetNationByte();
  // The nation number fills the key, so nation 2 attacked as military gives
  // "IDCV_SBD_SIT_ATTACK_MIL_2".
  const auto byNation = [nation](const char* pattern) { return FormatText(pattern, int32_t(nation)); };
  // Rows in their order: a pirate-flagged mission convoy is a pirate; a military convoy of no
  // nation falls through to the empty row.
  if (type == CONVOY_MILITARY && nation < 4)
    return byNation(playerAttacks ? "IDCV_SBD_SIT_ATTACK_MIL_%d" : "IDCV_SBD_SIT_DEF_MIL_%d");
  if (type == CONVOY_PIRATE || type == CONVOY_ISLAND_PIRATE)
    return playerAttacks ? "IDCV_SBD_SIT_ATTACK_PIRATEN" : "IDCV_SBD_SIT_DEF_PIRAT";
  // When the player defends against a treasure fleet, or against a buccaneer, transport or trader,
  // the key is empty, which leaves the situation line blank.
  if (type == CONVOY_TREASURE) return playerAttacks ? "IDCV_SBD_SIT_ATTACK_SCHATZFLOTTE" : "";
  if (stored == CONVOY_MISSION)
    return playerAttacks ? "IDCV_SBD_SIT_ATTACK_MISSIONCONVOY" : "IDCV_SBD_SIT_DEF_MISSIONCONVOY";
  if (stored == CONVOY_BUCCANEER) return playerAttacks ? byNation("IDCV_SBD_SIT_ATTACK_FREIBEUTER_%d") : "";
  if (stored == CONVOY_TRANSPORT) return playerAttacks ? byNation("IDCV_SBD_SIT_ATTACK_TRANSPORT_%d") : "";
  if (nation < 4) return playerAttacks ? byNation("IDCV_SBD_SIT_ATTACK_HAENDLER_%d") : "";
  return "";
}

void CBattleEncounterDialog::Fill(uint32_t first, uint32_t second, uint8_t playerAttacks) {
  m_playerAttacks = playerAttacks;
  // The second value is always the right-hand convoy. How the first value is read depends on the
  // mode, and in any other mode only the right convoy and the flag are kept.
  m_right = CConvoyHandle(second);
  switch (m_mode) {
    case kSea:
    case kSmuggler:
      m_left = CConvoyHandle(first);
      FillSea(playerAttacks);
      break;
    case kTown:
      m_town = CStadtHandle(first);
      FillTown();
      break;
    case kIsland:
      m_island = CIslandHandle(first);
      FillIsland();
      break;
    default: break;
  }
}

void CBattleEncounterDialog::FillSea(uint8_t playerAttacks) {
  const CKonvoi* left = m_left.Get();
  const CKonvoi* right = m_right.Get();
  // If either convoy has gone, nothing is written at all, not even the captions or flags.
  if (!left || !right) return;
  for (const auto& [convoy, isRight] : {std::pair{left, false}, std::pair{right, true}}) {
    const int32_t fighting = CountFightingShips(convoy->GetHandle());
    Write(Row("SBD", 0, isRight), fighting);
    // Row 1 holds the ships that are not fighting: 5 ships with 3 fighting give 3 in row 0 and 2
    // in row 1.
    Write(Row("SBD", 1, isRight), int32_t(convoy->GetShipCount()) - fighting);
    Write(Row("SBD", 2, isRight), convoy->SumCannons(CConvoyShips::kBattleShips));
    Write(Row("SBD", 3, isRight), convoy->SumSailors(CConvoyShips::kBattleShips));
  }
  Box("SBD_LeftSideCap")->SetText(ConvoyName(m_left));
  Box("SBD_RightSideCap")->SetText(ConvoyName(m_right));
  ShowFlags();
  // The relation shown is the player's standing with the left convoy's nation, that is, the other
  // side.
  ShowRelation(left->GetNationByte());
  std::u16string situation;
  if (m_mode == kSmuggler) {
    // The smuggler mode uses one fixed line, whatever the convoy types are.
    situation = KeyText("IDCV_SBD_SIT_DEF_SMUGGLE");
  } else if (const std::string key = SituationKey(*left, playerAttacks != 0); !key.empty()) {
    // Only the two mission keys take the convoy's name as an argument.
    const bool named = key == "IDCV_SBD_SIT_ATTACK_MISSIONCONVOY" || key == "IDCV_SBD_SIT_DEF_MISSIONCONVOY";
    situation = named ? KeyText(key.c_str(), {ConvoyName(m_left)}) : KeyText(key.c_str());
  }
  // An empty key leaves the caption set to empty text.
  Box("SBD_SubCaption")->SetText(situation);
}

void CBattleEncounterDialog::ShowSymbols(bool town) {
  // The left symbol shows either the town or the ships; both callers set it before their null
  // check.
  FindControl<NPlexa::CStatic>("SAD_Symbol_01_l_stadt", "CStatic")->Show(town);
  FindControl<NPlexa::CStatic>("SAD_Symbol_01_l_schiffe", "CStatic")->Show(!town);
}

void CBattleEncounterDialog::FillAttacker(int32_t sailorsKind) {
  // The convoy is dereferenced without a check here; both callers return early when m_right is
  // gone.
  const CKonvoi* convoy = m_right.Get();
  Box("SAD_RightSideCap")->SetText(ConvoyName(m_right));
  Write(Row("SAD", 0, true), CountFightingShips(m_right));
  Write(Row("SAD", 1, true), convoy->SumCannons(CConvoyShips::kBattleShips));
  Write(Row("SAD", 2, true), convoy->SumSailors(sailorsKind));
}

void CBattleEncounterDialog::FillTown() {
  ShowSymbols(true);
  const CStadt* town = m_town.Get();
  if (!town || !m_right.Get()) return;
  ShowFlags();
  ShowRelation(town->GetNation());
  // A town is attacked by the whole crew.
  FillAttacker(CConvoyShips::kAllShips);
  Write(Row("SAD", 0, false), town->GetHouseList().GetTowers());
  Write(Row("SAD", 1, false), town->GetSoldiers());
  const uint32_t flags = town->GetFlags();
  // The viceroy flag is tested first, so a town that has both flags reads as a viceroy seat.
  const char* rank = (flags & NTownFlags::kViceroySeat)    ? "IDCV_SBD_VIZEKING"
                     : (flags & NTownFlags::kGovernorSeat) ? "IDCV_SBD_GOUVTOWN"
                                                           : "IDCV_SBD_KOLONIALSTADT";
  Box("SAD_SubCaption")->SetText(KeyText(rank, {TownName(m_town)}));
}

void CBattleEncounterDialog::FillIsland() {
  ShowSymbols(false);
  const CPiratesIsland* island = m_island.Get();
  if (!island || !m_right.Get()) return;
  ShowFlags();
  FillAttacker(CConvoyShips::kBattleShips);
  Write(Row("SAD", 0, false), island->CountTowers());
  Write(Row("SAD", 1, false), int32_t(island->GetShips().GetCount()));
  Box("SAD_SubCaption")->SetText(KeyText("IDCV_SAD_PIRATENVERSTECK_CAP", {PirateName(island->GetNameIndex())}));
  FindControl<NPlexa::CTextBoxEx>("SAD_Frage", "CTextBoxEx")->SetText(KeyText("IDCV_SAD_PIRATENVERSTECK_ANGRIFFSSEITE"));
  // A hideout has no nation, so the relation line is hidden and the question text is replaced.
  Box("SAD_RelationTxt")->Show(false);
}

void CBattleEncounterDialog::SetConvoyFlag(CConvoyHandle convoy, CFlag* flag) {
  const std::string image = GetOwnerFlagImage(convoy);
  // With no flag control or an empty image, the flag stays as the screen file drew it.
  if (flag && !image.empty()) flag->LoadFlag(image);
}

void CBattleEncounterDialog::ShowFlags() {
  // The right flag is always the player's convoy; the left flag depends on the mode: town nation,
  // pirate flag or convoy owner.
  SetConvoyFlag(m_right, FlagControl(SeaMode() ? "SBD_NationsFlagge_05_r" : "SAD_NationsFlagge_05_r"));
  CFlag* left = FlagControl(SeaMode() ? "SBD_NationsFlagge_05_l" : "SAD_NationsFlagge_05_l");
  if (m_mode == kTown) {
    // A town or island that has gone keeps the flag from the screen file.
    if (const CStadt* town = m_town.Get()) left->LoadFlag(CFlag::NationFlagImage(town->GetNation()));
  } else if (m_mode == kIsland) {
    if (const CPiratesIsland* island = m_island.Get()) left->LoadFlag(PirateFlagImage(*island));
  } else {
    SetConvoyFlag(m_left, left);
  }
}

void CBattleEncounterDialog::ShowRelation(uint8_t nation) {
  const CHaendler* player = GetPlayerHandle().Get();
  std::u16string letter;
  // The letter-of-marque text is added only when the player holds one against that nation;
  // otherwise the third argument is empty.
  if (player && player->HasLoM(player->GetNation(), nation)) letter = KeyText("IDCV_SBD_KAPERBRIEF");
  NPlexa::CTextBox* box = Box(SeaMode() ? "SBD_RelationTxt" : "SAD_RelationTxt");
  // A nation number of 4 or more is treated as no nation, and the whole relation line is hidden.
  if (nation >= 4) {
    box->Show(false);
    return;
  }
  // Without a player the reputation level defaults to 0.
  const int32_t level = player ? player->GetRepLevel(nation) : 0;
  box->SetText(KeyText("IDCV_SBD_RELATION", {NationName(nation), ReputationText(level), letter}));
  box->Show(true);
}
