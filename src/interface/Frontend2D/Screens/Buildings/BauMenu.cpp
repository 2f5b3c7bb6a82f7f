/*
 * Runs the building menu of a town: a category (1 buildings, 2 businesses, 3 special buildings)
 * fills up to kButtons buttons, each slot paired with the CBaukosten at the same index of m_costs.
 * A click selects a slot, swaps the help sub-screen for the information one and shows the brick,
 * wood and gold figures. When nothing stands in the way, the lightning view starts placing the
 * building, and the town's changed signal calls Update to recompute the costs. ShowHelp ends a
 * selection: it clears m_selected, stops placement and brings back the help text. m_selected is -1
 * or an index into both m_buttons and m_costs.
 */
#include "Frontend2D/Screens/Buildings/BauMenu.h"

#include <algorithm>
#include <limits>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Static.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
constexpr int32_t MENU_BMASTER = 18;
// The submenu sent in OnBuildingClicked is this value plus the category less one: 14, 15 or 16.
constexpr int32_t kFirstSubmenu = 14;  // SUBMENU_BMASTER_NORMAL; 15 businesses, 16 special buildings
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";
constexpr const char* kEmpty = "IDCV_BMU_EMPTY";
// The reasons that grey an entry out; "not permitted" hides it unless one of the first two
// (which tell the player what he may still change) stands beside it.
constexpr uint8_t kGreying = CBaukosten::kNoLicence | CBaukosten::kNoOffice | CBaukosten::kAlreadyThere;
// An entry that is not permitted is skipped at 707 unless one of these two reasons stands with it.
constexpr uint8_t kFixable = CBaukosten::kNoLicence | CBaukosten::kNoOffice;
// Either shortage leaves the total unpriced in UpdateInfo.
constexpr uint8_t kTownLacks = CBaukosten::kTownLacksWood | CBaukosten::kTownLacksBricks;

// Indexed by building type. The six residential types share one row, and the row with empty
// strings gets no icon or tooltip at 713.
constexpr CBauMenu::SBuildingRow kRows[NBuildings::kTypeCount] = {
    {"Cv2_Baumenu_GebSymb_Getreide", "IDCV_GEBAEUDE_BETRIEB_00"},
    {"Cv2_Baumenu_GebSymb_Fruechte", "IDCV_GEBAEUDE_BETRIEB_01"},
    {"Cv2_Baumenu_GebSymb_Holz", "IDCV_GEBAEUDE_BETRIEB_02"},
    {"Cv2_Baumenu_GebSymb_Lehmziegel", "IDCV_GEBAEUDE_BETRIEB_03"},
    {"Cv2_Baumenu_GebSymb_Mais", "IDCV_GEBAEUDE_BETRIEB_04"},
    {"Cv2_Baumenu_GebSymb_Zucker", "IDCV_GEBAEUDE_BETRIEB_05"},
    {"Cv2_Baumenu_GebSymb_Baumwolle", "IDCV_GEBAEUDE_BETRIEB_06"},
    {"Cv2_Baumenu_GebSymb_Hanf", "IDCV_GEBAEUDE_BETRIEB_07"},
    {"Cv2_Baumenu_GebSymb_Fleisch", "IDCV_GEBAEUDE_BETRIEB_08"},
    {"Cv2_Baumenu_GebSymb_Kleidung", "IDCV_GEBAEUDE_BETRIEB_09"},
    {"Cv2_Baumenu_GebSymb_Seile", "IDCV_GEBAEUDE_BETRIEB_10"},
    {"Cv2_Baumenu_GebSymb_Rumbrennerei", "IDCV_GEBAEUDE_BETRIEB_11"},
    {"Cv2_Baumenu_GebSymb_Kaffee", "IDCV_GEBAEUDE_BETRIEB_12"},
    {"Cv2_Baumenu_GebSymb_Kakao", "IDCV_GEBAEUDE_BETRIEB_13"},
    {"Cv2_Baumenu_GebSymb_Farbstoffe", "IDCV_GEBAEUDE_BETRIEB_14"},
    {"Cv2_Baumenu_GebSymb_Tabak", "IDCV_GEBAEUDE_BETRIEB_15"},
    {"Cv2_Baumenu_GebSymb_Wohngebaeude", "IDCV_GEBAEUDE_WOHNGEBAEUDE"},
    {"Cv2_Baumenu_GebSymb_Wohngebaeude", "IDCV_GEBAEUDE_WOHNGEBAEUDE"},
    {"Cv2_Baumenu_GebSymb_Wohngebaeude", "IDCV_GEBAEUDE_WOHNGEBAEUDE"},
    {"Cv2_Baumenu_GebSymb_Wohngebaeude", "IDCV_GEBAEUDE_WOHNGEBAEUDE"},
    {"Cv2_Baumenu_GebSymb_Wohngebaeude", "IDCV_GEBAEUDE_WOHNGEBAEUDE"},
    {"Cv2_Baumenu_GebSymb_Wohngebaeude", "IDCV_GEBAEUDE_WOHNGEBAEUDE"},
    {"Cv2_Baumenu_GebSymb_Lagerhaus", "IDCV_GEBAEUDE_LAGERHAUS"},
    {"Cv2_Baumenu_GebSymb_Schule", "IDCV_GEBAEUDE_SCHULE"},
    {"Cv2_Baumenu_GebSymb_Spital", "IDCV_GEBAEUDE_SPITAL"},
    {"", ""},
    {"Cv2_Baumenu_GebSymb_Verteidigungstuerme", "IDCV_GEBAEUDE_TURM"},
    {"Cv2_Baumenu_GebSymb_Kneipe", "IDCV_GEBAEUDE_KNEIPE"},
    {"Cv2_Baumenu_GebSymb_Werft", "IDCV_GEBAEUDE_WERFT"},
    {"Cv2_Baumenu_GebSymb_Kirche", "IDCV_GEBAEUDE_KIRCHE"},
    {"Cv2_Baumenu_GebSymb_Plaetze", "IDCV_GEBAEUDE_PLATZ"},
    {"Cv2_Baumenu_GebSymb_Baeume", "IDCV_GEBAEUDE_BAUM"},
};

constexpr uint8_t kBuildings[] = {NBuildings::kWarehouse, NBuildings::kFirstResidential, NBuildings::kHospital,
                                  NBuildings::kSchool, NBuildings::kTree};
// Business types 0 to 15, each filtered at 706 by its bit in the town's goods mask.
constexpr uint8_t kBusinesses[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr uint8_t kSpecial[] = {NBuildings::kPlaza, NBuildings::kShipyard, NBuildings::kTavern, NBuildings::kChurch,
                                NBuildings::kCannonTower};
constexpr const char* kCaptions[3] = {"IDCV_BMU_GEBAEUDE", "IDCV_BMU_BETRIEBE", "IDCV_BMU_SONDERGEBAEUDE"};

// 0 shows the empty text. Values above int32_t's maximum are clamped before formatting, so
// 3000000000 shows as 2147483647.
std::u16string EmptyOr(int64_t value, std::u16string (*format)(int32_t, bool)) {
  if (value == 0) return KeyText(kEmpty);
  return format(int32_t(std::min<int64_t>(value, std::numeric_limits<int32_t>::max())), false);
}

void ShowIf(CDrawable* d, bool visible) {
  if (d) d->Show(visible);
}

void SetText(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box) box->SetText(text);
}
}  // namespace

const CBauMenu::SBuildingRow& CBauMenu::Row(uint8_t type) {
  static constexpr SBuildingRow kNone{"", ""};
  // Any type out of range gets an empty row, never an out-of-bounds read.
  return type < NBuildings::kTypeCount ? kRows[type] : kNone;
}

std::span<const uint8_t> CBauMenu::Sequence(int32_t category) {
  switch (category) {
    case 1: return kBuildings;
    case 2: return kBusinesses;
    case 3: return kSpecial;
    default: return {};
  }
}

CBauMenu::CBauMenu() { ResetControls(); }

CBauMenu::~CBauMenu() { StopPlacement(); }

uint8_t CBauMenu::GetSelectedBuildingType() const {
  // kNoSelection when nothing is selected.
  return m_selected >= 0 ? m_costs[size_t(m_selected)].type : kNoSelection;
}

int32_t CBauMenu::GetMenuHandle(int index) const {
  // Index 0 is the town's handle value and 1 the selected type; any other index gives -1.
  if (index == 0) return int32_t(m_town.GetValue());
  if (index == 1) return GetSelectedBuildingType();
  return -1;
}

bool CBauMenu::CancelPlacing() {
  // Reports whether there was a placement to cancel; ShowHelp also drops the selection.
  if (!m_placing) return false;
  ShowHelp();
  return true;
}

// --- set-up and teardown -----------------------------------------------------------------------

void CBauMenu::Setup(NPlexa::CObject* parent) {
  CDrawable* screen = SetupFromFile(parent, kScreenFile);
  if (!screen) return;
  // Both sub-screens are placed at this control's position, so they overlap and are switched by
  // showing one and hiding the other.
  const NPlexa::CPoint place = FindChildControl(*screen, "BMU_Screen_Posider", "CDrawable")->Pos();
  m_infoScreen = CreateSubScreen(screen, kInfoFile);
  m_helpScreen = CreateSubScreen(screen, kHelpFile);
  m_infoScreen->SetPos(place);
  m_helpScreen->SetPos(place);

  const std::string& staticEx = CStaticEx::StaticClassName();
  for (int i = 0; i < kButtons; ++i) {
    CStaticEx* button = FindChildControl<CStaticEx>(*screen, FormatText("BMU_Gebaeude_%02d", i), staticEx.c_str());
    m_buttons[size_t(i)] = button;
    // The slot index is captured, so each button reports its own position in m_buttons and
    // m_costs.
    button->SignalClicked().connect([this, i] { OnBuildingClicked(i); });
  }
  m_highlight = FindChildControl<CStaticEx>(*screen, "BMU_Hl", staticEx.c_str());
  m_highlight->Show(false);
  m_highlight->ToFront();
  // The highlight keeps this offset from any button it is moved to at 741.
  m_highlightOffset = m_highlight->Pos() - m_buttons[0]->Pos();

  // The figures lie on the building-information screen.
  static constexpr const char* kFieldNames[kFieldCount] = {
      "BMU_Ziegel_vorhanden", "BMU_Ziegel_Lager", "BMU_Ziegel_Stadt", "BMU_Ziegel_Kaufpreis", "BMU_Holz_vorhanden",
      "BMU_Holz_Lager",       "BMU_Holz_Stadt",   "BMU_Holz_Kaufpreis", "BMU_Baukosten",     "BMU_Gesamt"};
  // The order of the names gives each field its index in m_fields, which UpdateInfo reads through
  // EField values.
  for (int f = 0; f < kFieldCount; ++f)
    m_fields[size_t(f)] = FindChildControl<NPlexa::CTextBoxEx>(*screen, kFieldNames[f], "CTextBoxEx");
  static constexpr const char* kWarningNames[kWarningCount] = {"BMU_Warn_00", "BMU_Warn_01", "BMU_Warn_02"};
  for (int w = 0; w < kWarningCount; ++w)
    m_warnings[size_t(w)] = FindChildControl<NPlexa::CStatic>(*screen, kWarningNames[w], "CStatic");
  m_caption = FindChildControl<NPlexa::CTextBox>(*screen, "BMU_Caption", "CTextBox");
  m_source = FindChildControl<NPlexa::CTextBox>(*screen, "BMU_Stuff_08", "CTextBox");
  // The buttons stay hidden and disabled until a category fills them.
  for (CStaticEx* button : m_buttons) {
    button->Show(false);
    button->Enable(false);
  }
}

void CBauMenu::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CBauMenu::ResetControls() {
  // Placement is stopped first, while the lightning view and ship panels are still reached through
  // the menu.
  StopPlacement();
  m_buttons.fill(nullptr);
  m_fields.fill(nullptr);
  m_warnings.fill(nullptr);
  m_highlight = nullptr;
  m_caption = m_source = nullptr;
  m_help = nullptr;
  m_infoScreen = m_helpScreen = nullptr;
  // With category 0, a later SetCategory for any of 1 to 3 refills the buttons.
  m_category = 0;
  m_selected = -1;
  CBaseControl::ResetControls();
}

void CBauMenu::ObjectGone(NPlexa::CObject* object) {
  for (CStaticEx*& button : m_buttons) Forget(button, object);
  for (NPlexa::CTextBoxEx*& field : m_fields) Forget(field, object);
  for (NPlexa::CStatic*& warning : m_warnings) Forget(warning, object);
  Forget(m_highlight, object);
  Forget(m_caption, object);
  Forget(m_source, object);
  Forget(m_help, object);
  Forget(m_infoScreen, object);
  Forget(m_helpScreen, object);
  CBaseControl::ObjectGone(object);
}

// --- categories and buttons --------------------------------------------------------------------

void CBauMenu::SetCategory(int32_t category) {
  // Only the three lists and the building master's page (0) exist.
  if (category == m_category || category < 0 || category > 3) return;
  // Setting the same category again is ignored at 685, so it refills nothing.
  m_category = category;
  FillBuildingButtons();
  ShowHelp();
  if (category >= 1) SetCaption(kCaptions[category - 1]);
}

void CBauMenu::FillBuildingButtons() {
  CStadt* town = m_town.Get();
  // Without a town, or on page 0, the buttons are left as they are.
  if (!town || m_category == 0) return;
  for (CStaticEx* button : m_buttons)
    if (button) {
      button->Show(false);
      button->Enable(false);
    }
  // Every slot's costs are cleared first, so slots left unfilled hold no stale type from the last
  // category.
  for (CBaukosten& costs : m_costs) costs.Clear();
  int placed = 0;
  // placed counts only the accepted types; skipped ones leave no gap. For example, if the second
  // business is not in the goods mask, the third fills slot 1.
  for (uint8_t type : Sequence(m_category)) {
    if (placed >= kButtons) break;
    CBaukosten costs;
    costs.Compute(m_town, type);
    if (m_category == 2 && !(town->GetGoodsMask() & (1u << type))) continue;
    // Example: a reason of kNotPermitted alone hides the entry, while kNotPermitted with
    // kNoLicence shows it greyed.
    if ((costs.reason & CBaukosten::kNotPermitted) && !(costs.reason & kFixable)) continue;
    // The slot is taken even when its button is missing, so m_costs stays aligned with m_buttons.
    const int slot = placed++;
    m_costs[size_t(slot)] = costs;
    CStaticEx* button = m_buttons[size_t(slot)];
    if (!button) continue;
    const SBuildingRow& row = Row(type);
    if (*row.icon) {
      button->LoadAnimation(FormatText("scripts\\%s.anim", row.icon));
      button->SetTTip(kOptionalTooltips, KeyText(row.name));
    }
    button->Show(true);
    button->Enable(true);
    button->SetDrawColor(kUsable);
    // A greyed entry is shown but cannot be clicked.
    if (costs.reason & kGreying) Grey(slot);
  }
}

void CBauMenu::Grey(int index) {
  if (CStaticEx* button = m_buttons[size_t(index)]) {
    button->SetDrawColor(kUnusable);
    button->Enable(false);
  }
}

void CBauMenu::SetCaption(const char* key) { SetText(m_caption, KeyText(key)); }

// --- the selection -----------------------------------------------------------------------------

void CBauMenu::OnBuildingClicked(int index) {
  // A click on the slot already selected does nothing, so placement is not restarted.
  if (index < 0 || index >= kButtons || index == m_selected) return;
  const uint8_t type = m_costs[size_t(index)].type;
  if (type >= NBuildings::kTypeCount) return;
  m_selected = index;
  if (m_highlight && m_buttons[size_t(index)]) {
    m_highlight->SetPos(m_buttons[size_t(index)]->Pos() + m_highlightOffset);
    m_highlight->Show(true);
    m_highlight->ToFront();
  }
  ShowIf(m_helpScreen, false);
  ShowIf(m_infoScreen, true);
  UpdateInfo();
  SetCaption(Row(type).name);
  // force starts placement anew even while placing, so switching from one building to another
  // gives the view the new type.
  RecheckSelection(true);
  // Category 1 gives 14, 2 gives 15, 3 gives 16; page 0 gives 0.
  const int32_t submenu = m_category >= 1 && m_category <= 3 ? kFirstSubmenu + m_category - 1 : 0;
  RaiseGameMenuEvent(MENU_BMASTER, submenu, true, int32_t(m_town.GetValue()), type);
}

void CBauMenu::RecheckSelection(bool force) {
  if (m_selected < 0) return;
  CBaukosten& costs = m_costs[size_t(m_selected)];
  // Recomputed from the current town, since stock, money or buildings may have changed since the
  // buttons were filled.
  costs.Compute(m_town, costs.type);
  if (costs.reason == 0) {
    // The first time the reason clears, placement starts; while it stays clear, placement is not
    // restarted unless forced.
    if (!m_placing || force) StartPlacement();
    return;
  }
  // A building already there ends the selection: its slot is greyed and ShowHelp clears
  // m_selected.
  if (costs.reason & CBaukosten::kAlreadyThere) {
    Grey(m_selected);
    ShowHelp();
  }
  // Any other reason keeps the selection and its figures, but placement stops until the reason
  // clears.
  StopPlacement();
}

void CBauMenu::Update() {
  if (!IsShown() || m_selected < 0) return;
  RecheckSelection(false);
  // RecheckSelection may have cleared the selection through ShowHelp, so the index is checked
  // again.
  if (m_selected >= 0) UpdateInfo();
}

void CBauMenu::UpdateInfo() {
  if (m_selected < 0) return;
  const CBaukosten& c = m_costs[size_t(m_selected)];
  // The source label depends on whether the player has an office in this town.
  SetText(m_source, KeyText(FindKontor(GetPlayerHandle(), m_town) ? "IDCV_LAGER" : "IDCV_KONVOI"));
  auto field = [this](EField f) { return m_fields[size_t(f)]; };
  SetText(field(kBricksNeeded), FormatBarrels(c.bricksNeeded, false));
  SetText(field(kBricksAtHand), EmptyOr(c.bricksAtHand, FormatBarrels));
  SetText(field(kBricksToBuy), EmptyOr(c.bricksToBuy, FormatBarrels));
  SetText(field(kBricksPrice), EmptyOr(c.bricksPrice, FormatGold));
  SetText(field(kWoodNeeded), FormatBarrels(c.woodNeeded, false));
  SetText(field(kWoodAtHand), EmptyOr(c.woodAtHand, FormatBarrels));
  SetText(field(kWoodToBuy), EmptyOr(c.woodToBuy, FormatBarrels));
  SetText(field(kWoodPrice), EmptyOr(c.woodPrice, FormatGold));
  ShowIf(m_warnings[kWarnBricks], (c.reason & CBaukosten::kTownLacksBricks) != 0);
  ShowIf(m_warnings[kWarnWood], (c.reason & CBaukosten::kTownLacksWood) != 0);
  SetText(field(kBuildingCost), FormatGold(c.gold, false));
  // The total is priced only when the town lacks neither bricks nor wood; otherwise it shows the
  // empty text.
  const bool priced = (c.reason & kTownLacks) == 0;
  const int64_t total = c.GetTotal();
  SetText(field(kTotal), priced ? FormatGold(int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max())), false)
                                : KeyText(kEmpty));
  const CHaendler* player = GetPlayerHandle().Get();
  // Example: a total of 12000 against 10000 in money shows the total in kTotalTooDear and shows
  // the money warning.
  const bool tooDear = priced && player && total > player->GetMoney();
  if (NPlexa::CTextBoxEx* box = field(kTotal)) {
    box->SetColor(tooDear ? kTotalTooDear : kTotalColour);
    box->DeleteDrawables();
  }
  ShowIf(m_warnings[kWarnMoney], tooDear);
}

void CBauMenu::ShowHelp() {
  ShowIf(m_highlight, false);
  ShowIf(m_helpScreen, true);
  ShowIf(m_infoScreen, false);
  // The help text box is looked up once, on first use.
  if (!m_help && m_helpScreen) m_help = FindChildControl<NPlexa::CTextBoxEx>(*m_helpScreen, "BMI_Help", "CTextBoxEx");
  const bool office = FindKontor(GetPlayerHandle(), m_town) != nullptr;
  SetText(m_help, KeyText(office ? "IDCV_BMU_HELP_TEXT_01" : "IDCV_BMU_HELP_TEXT_00"));
  // Clearing the selection here ends any placement as well.
  m_selected = -1;
  StopPlacement();
}

// --- placement ---------------------------------------------------------------------------------

void CBauMenu::StartPlacement() {
  if (m_selected < 0) return;
  // Without a lightning view, placement still counts as started and the ship panels are still
  // deactivated.
  if (CLightningView* view = GetLightningView())
    view->StartPlacement(NBuildings::GetObjectOfType(m_costs[size_t(m_selected)].type), 0, 0);
  m_placing = true;
  ActivateShipPanels(false);
  // The old connection is cut first, so repeated starts never connect Update twice.
  m_changed.disconnect();
  if (CStadt* town = m_town.Get()) m_changed = town->GetChangedSignal().connect(sigc::mem_fun(*this, &CBauMenu::Update));
}

void CBauMenu::StopPlacement() {
  // Runs only while placing, so calling it again does nothing.
  if (!m_placing) return;
  if (CLightningView* view = GetLightningView()) view->EndPlacement();
  // A town that went took its signal with it: our connection is only forgotten.
  if (m_town.Get())
    m_changed.disconnect();
  else
    m_changed = sigc::connection();
  ActivateShipPanels(true);
  m_placing = false;
}

void CBauMenu::ActivateShipPanels(bool active) {
  // Without a menu, or without its ship-info manager, nothing is switched.
  if (CShipInfoManager* panels = m_menu ? m_menu->GetShipInfoManager() : nullptr) panels->SetActive(active);
}
