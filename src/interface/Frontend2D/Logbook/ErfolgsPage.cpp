/*
 * Fills the logbook's success page from the player's trader and player data. Setup binds the
 * twelve record texts, three ship counters, the artifact button and a hostage icon template by
 * name, then copies that template once per captain held. Update rewrites every text each time it
 * runs while the page is shown, and hides the artifact button, its icon, caption and count when
 * the artifact mask is empty. Clicking the button opens the question menu's artifact display on
 * the highest artifact and hides the logbook window until the display closes. ResetControls drops
 * every control pointer and brings the logbook window back if the display was still open.
 */
#include "Frontend2D/Logbook/ErfolgsPage.h"

#include <bit>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Frontend2D/Questions/ArtifactDisplay.h"
#include "Frontend2D/Questions/QuestionMenu.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Simulation/Account.h"
#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Names.h"
#include "Simulation/PlayerData.h"
#include "Simulation/WorldTexts.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/npc/NPC.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NLogbook::Text;

namespace {
// Groups of the names table: 0 for a wife's first name, 3 for a hostage captain's last name.
constexpr uint32_t kFirstNames = 0, kCaptainNames = 3;
// Hostage last-name indices from this value on are not looked up in group 3; such hostages are
// labelled with ID_CONVOY_MILITARY instead.
constexpr uint32_t kBuccaneerNames = 50;
}  // namespace

CErfolgsPage::CErfolgsPage() = default;
CErfolgsPage::~CErfolgsPage() = default;

// Whole hours, then the remaining minutes: 7384 seconds give 7384 / 3600 = 2 hours and 7384 % 3600
// = 184 seconds, 184 / 60 = 3 minutes.
std::u16string CErfolgsPage::PlayTimeText(uint32_t seconds) {
  return KeyText("IDCV_SPIELZEIT_FORMAT", {FormatNumber(int32_t(seconds / 3600), true),
                                           FormatNumber(int32_t(seconds % 3600 / 60), true)});
}

// rank + 1 is computed as int; once it reaches kRanks there is no next rank, so the nil text is
// shown and kRankTable is never indexed past its end.
std::u16string CErfolgsPage::NextRankText(uint8_t rank) {
  if (rank + 1 >= CHaendler::kRanks) return Text("IDCV_NIL_VALUE");
  return FormatGold(CHaendler::kRankTable[rank + 1].wealth, false);
}

// Only the low kArtifactBits (20) bits count; bit_width gives the 1-based position of the highest
// set bit, so mask 0b10100 has width 5 and yields artifact 4, and an empty mask yields -1.
int32_t CErfolgsPage::HighestArtifact(uint32_t mask) {
  mask &= (1u << kArtifactBits) - 1;
  return mask ? int32_t(std::bit_width(mask)) - 1 : -1;
}

void CErfolgsPage::Setup(NPlexa::CObject* parent) {
  // When the screen fails to load nothing is bound, and Update then returns at once because
  // m_artifactButton stays null.
  if (!SetupFromFile(parent, kScreenFile)) return;
  for (int i = 0; i < 12; ++i) m_texts[size_t(i)] = NLogbook::Named<NPlexa::CTextBoxEx>("LOE_Txt_%02d", i, "CTextBoxEx");
  for (int i = 0; i < 3; ++i) m_shipTexts[size_t(i)] = NLogbook::Named<NPlexa::CTextBox>("LOE_Schiffe_Txt_%02d", i, "CTextBox");
  m_artifactButton = FindControl<NPlexa::CButton>("LOE_Btn_Artefakte", "CButton");
  m_artifactButton->ConnectClicked([this] { OnArtifactClicked(); });
  m_hostageTemplate = FindControl("LOE_Icn_00x2", "CStatic");
  // Icons are made once here; Update does not add or remove any.
  MakeHostageIcons();
}

void CErfolgsPage::MakeHostageIcons() {
  CHaendler* player = GetPlayerHandle().Get();
  CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  // Without player data no icon is made and the caption keeps the text the screen file gives it.
  if (!data) return;
  NPlexa::CDrawable* place = FindControl("LOE_Geiseln", "CDrawable");
  auto* caption = FindControl<NPlexa::CTextBoxEx>("LOE_Geiseln_Txt", "CTextBoxEx");
  int position = 0;
  // Captains whose handle no longer resolves are skipped without using up a position, so the icons
  // stay evenly spaced.
  for (CCaptainHandle handle : data->GetCaptains()) {
    const CCaptain* hostage = handle.Get();
    if (!hostage) continue;
    // Each icon its own name: copies of one name would find each other.
    NPlexa::CDrawable* icon = NPlexa::g_pDrawableFab->CreateTypeCopy("CStatic", FormatText("LOE_Geisel_%02d", position),
                                                                      GetScreen(), m_hostageTemplate);
    if (!icon) continue;
    icon->Create();
    // Icons run rightwards from the LOE_Geiseln marker, kHostageSpacing apart: the third (position
    // 2) sits 50 to the right.
    icon->SetPos(place->Pos().x + kHostageSpacing * position, place->Pos().y);
    icon->Show(true);
    const uint32_t name = hostage->GetLastName();
    const std::u16string who = name < kBuccaneerNames ? GetNames().GetText(kCaptainNames, name) : Text("ID_CONVOY_MILITARY");
    icon->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, KeyText("IDT_LOE_GEISEL", {who, NationName(hostage->GetNation())}));
    m_hostages.push_back(icon);
    ++position;
  }
  // The empty text appears only when no icon was made.
  caption->SetText(m_hostages.empty() ? Text("IDCV_LEER") : std::u16string());
}

void CErfolgsPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CErfolgsPage::ResetControls() {
  m_texts = {};
  m_shipTexts = {};
  m_artifactButton = nullptr;
  m_hostageTemplate = nullptr;
  m_hostages.clear();
  // Closing the page while the artifact display is open would otherwise leave the logbook window
  // hidden, since only OnArtifactDialogClosed shows it again.
  if (m_dialog) {
    if (m_menu) m_menu->ShowLogbookWindow(true);
    m_dialog = nullptr;
  }
}

void CErfolgsPage::ObjectGone(NPlexa::CObject* object) {
  for (auto*& t : m_texts) Forget(t, object);
  for (auto*& t : m_shipTexts) Forget(t, object);
  Forget(m_artifactButton, object);
  Forget(m_hostageTemplate, object);
  // Destroyed icons are removed from the list so no dead pointer stays in it.
  std::erase_if(m_hostages, [object](NPlexa::CDrawable* d) { return static_cast<NPlexa::CObject*>(d) == object; });
  CBaseControl::ObjectGone(object);
}

void CErfolgsPage::Update() {
  // A null artifact button also means Setup did not bind the controls.
  if (!IsShown() || !m_artifactButton) return;
  const CHaendler* player = GetPlayerHandle().Get();
  const CPlayerData* data = player ? player->GetPlayerData() : nullptr;
  if (!data) return;
  const CAccount& account = player->GetAccount();
  NPlexa::CTextBoxEx* nameBox = m_texts[0];
  m_texts[0]->SetText(FitPersonName(player->GetFirstNameIndex(), player->GetLastNameIndex(), nameBox->Width(), nameBox->GetFont()));
  m_texts[1]->SetText(RankName(player->GetRank(), false));
  m_texts[2]->SetText(FormatGold(player->GetWealth(), false));
  m_texts[3]->SetText(NextRankText(player->GetRank()));
  m_texts[4]->SetText(FameText(player->GetSuccessLevel()));
  m_texts[5]->SetText(PlayTimeText(GetSynchronisation().GetPlayTimeSeconds()));
  std::u16string wife = Text("IDCV_NIL_VALUE");
  if (const CNPC* npc = data->GetWife().Get())
    wife = KeyText("IDCV_EHEFRAU_LOC", {GetNames().GetText(kFirstNames, npc->GetFirstName()), TownName(npc->GetTown())});
  m_texts[6]->SetText(wife);
  m_texts[7]->SetText(FormatNumber(data->GetMissionsCompleted(), true));
  int32_t annexed = 0;
  // Annex counters 0 to 3 are summed and shown against the towns conquered.
  for (uint8_t n = 0; n < 4; ++n) annexed += data->GetAnnexCounter(n);
  m_texts[8]->SetText(RelationText(data->GetTownsConquered(), annexed));
  // Read from CAccount's static sheet, not from the player's account object.
  m_texts[9]->SetText(FormatNumber(CAccount::GetSheet().piratesDefeated, true));
  m_texts[10]->SetText(FormatNumber(account.GetIslandsTaken(), true));
  // Counts every set bit of the mask, not only the kArtifactBits that HighestArtifact looks at.
  const int32_t artifacts = std::popcount(data->GetArtifacts());
  m_texts[11]->SetText(FormatNumber(artifacts, true));
  m_shipTexts[0]->SetText(KeyText("IDCV_LOE_GEKAPERT", {FormatNumber(account.GetShipsCaptured(), true)}));
  m_shipTexts[1]->SetText(KeyText("IDCV_LOE_GEPLUENDERT", {FormatNumber(account.GetShipsPlundered(), true)}));
  m_shipTexts[2]->SetText(KeyText("IDCV_LOE_VERSENKT", {FormatNumber(account.GetShipsSunk(), true)}));
  if (m_dialog) m_dialog->Update();
  const bool any = artifacts > 0;
  m_artifactButton->Show(any);
  NLogbook::ShowControl("LOE_Icn_01", any);
  NLogbook::ShowControl("LOE_TxtCap_05", any);
  m_texts[11]->Show(any);
}

void CErfolgsPage::OnArtifactClicked() {
  const CHaendler* player = GetPlayerHandle().Get();
  // With no player the mask is 0, so highest is -1 and nothing opens.
  const int32_t highest = HighestArtifact(player ? player->GetArtifacts() : 0);
  CQuestionStore* store = GetQuestionStore();
  IQuestionMenu* questions = store ? store->GetMenu() : nullptr;
  // A second click while the display is open does nothing.
  if (m_dialog || highest < 0 || !questions) return;
  m_dialog = questions->ShowArtifacts();
  if (!m_dialog) return;
  m_dialog->ShowArtifact(uint8_t(highest));
  m_dialog->SetCaption(true);
  // The closed handler clears m_dialog, which lets the button open the display again.
  m_dialog->ConnectClosed(sigc::mem_fun(*this, &CErfolgsPage::OnArtifactDialogClosed));
  m_dialog->SetHeight(GetLayoutRect("TMPL_Dialoge_Art").AbsHeight());
  PlaceDialog(m_dialog, true);
  if (m_menu) m_menu->ShowLogbookWindow(false);
  m_dialog->Update();
}

void CErfolgsPage::OnArtifactDialogClosed() {
  if (m_menu) m_menu->ShowLogbookWindow(true);
  m_dialog = nullptr;
}
