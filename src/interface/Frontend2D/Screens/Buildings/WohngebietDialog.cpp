/*
 * Runs one page of the residential window, chosen by m_mode. Setup loads the screen file for the
 * mode and finds only the controls that mode uses; selling and buying share one file. Update fills
 * the caption from the clicked dwelling's type, then either the owner's dwelling figures or the
 * trade offer and its OK button. OnOk demolishes the house or trades it at the mode's price and
 * emits m_changed when the trade succeeds.
 */
#include "Frontend2D/Screens/Buildings/WohngebietDialog.h"

#include "Base/TextFormat.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

CWohngebietDialog::CWohngebietDialog() { ResetControls(); }
CWohngebietDialog::~CWohngebietDialog() = default;

void CWohngebietDialog::ResetControls() {
  // The base is reset first, then this page's own pointers are cleared.
  CBuildingPage::ResetControls();
  m_caption = m_houses = m_residents = nullptr;
  m_upkeep = m_rent = m_offer = nullptr;
  m_ok = nullptr;
}

void CWohngebietDialog::ObjectGone(NPlexa::CObject* object) {
  // Iterates over the addresses of the members, so Forget can null the member itself.
  for (NPlexa::CTextBox** text : {&m_caption, &m_houses, &m_residents}) Forget(*text, object);
  for (NPlexa::CTextBoxEx** text : {&m_upkeep, &m_rent, &m_offer}) Forget(*text, object);
  Forget(m_ok, object);
  CBuildingPage::ObjectGone(object);
}

void CWohngebietDialog::Setup(NPlexa::CObject* parent) {
  // Any mode outside OWN to DEMOLISH, or a missing town, loads nothing; kFiles is indexed by
  // m_mode only after this range check.
  if (m_mode < MODE_OWN || m_mode > MODE_DEMOLISH || !m_town.Get()) return;
  // Entries 2 and 3, selling and buying, share one screen file.
  static constexpr const char* kFiles[] = {kOwnFile, kRivalFile, kTradeFile, kTradeFile, kDemolishFile};
  if (!SetupFromFile(parent, kFiles[m_mode])) return;
  switch (m_mode) {
    case MODE_OWN:
      m_caption = FindControl<NPlexa::CTextBox>("WGI_Caption", "CTextBox");
      m_houses = FindControl<NPlexa::CTextBox>("WGI_HaeuserNumTxt", "CTextBox");
      m_residents = FindControl<NPlexa::CTextBox>("WGI_LeutsTxt", "CTextBox");
      // Upkeep and rent boxes exist only in the own-office file; in rival mode they stay null and
      // are skipped.
      m_upkeep = FindControl<NPlexa::CTextBoxEx>("WGI_Wert_Unterhalt", "CTextBoxEx");
      m_rent = FindControl<NPlexa::CTextBoxEx>("WGI_Wert_Mieteinnahmen", "CTextBoxEx");
      break;
    case MODE_RIVAL:
      m_caption = FindControl<NPlexa::CTextBox>("WGG_Caption", "CTextBox");
      m_houses = FindControl<NPlexa::CTextBox>("WGG_houseCnt", "CTextBox");
      m_residents = FindControl<NPlexa::CTextBox>("WGG_Population", "CTextBox");
      break;
    case MODE_SELL:
    case MODE_BUY:
      m_caption = FindControl<NPlexa::CTextBox>("WGS_Caption", "CTextBox");
      m_offer = FindControl<NPlexa::CTextBoxEx>("WGS_VerkaufsText", "CTextBoxEx");
      m_ok = FindControl<NPlexa::CButton>("WGS_Ok", "CButton");
      m_ok->ConnectClicked([this] { OnOk(); });
      break;
    default:
      m_caption = FindControl<NPlexa::CTextBox>("WGD_Caption", "CTextBox");
      m_ok = FindControl<NPlexa::CButton>("WGD_Ok", "CButton");
      m_ok->ConnectClicked([this] { OnOk(); });
      break;
  }
}

void CWohngebietDialog::Update() {
  if (!IsShown()) return;
  const CHouse* house = FindHouse();
  if (house && NBuildings::IsResidential(house->GetType()) && m_caption)
    m_caption->SetText(KeyText("IDCV_WGI_WOHNGEBIET", {FormatNumber(house->GetType() - NBuildings::kFirstResidential + 1, true)}));
  const CStadt* town = m_town.Get();
  const CKontor* office = FindKontor(m_owner, m_town);
  switch (m_mode) {
    case MODE_OWN:
    case MODE_RIVAL: {
      // Without the owner's office in the town, nothing below the caption is filled.
      if (!office) return;
      const int32_t dwellings = office->GetResidentialHouses(), residents = office->GetResidents();
      if (m_houses) m_houses->SetText(FormatNumber(dwellings, true));
      if (m_residents) m_residents->SetText(RelationText(residents, dwellings * kResidentsPerDwelling));
      if (m_upkeep) m_upkeep->SetText(FormatGold(dwellings * kUpkeep, false));
      // Rent is counted in 1/256 gold, so 240 residents at 256 give 240 gold.
      if (m_rent) m_rent->SetText(FormatGold(residents * kRent / 256, false));
      break;
    }
    case MODE_SELL:
    case MODE_BUY: {
      // An offer needs the owner's office, the house, the town, a held trade licence and an office
      // of the player's own in the town.
      const bool offered = office && house && town && town->GetTradeCounter().HoldsLicence() &&
                           FindKontor(GetPlayerHandle(), m_town);
      if (offered) {
        const uint8_t type = house->GetType();
        const bool sell = m_mode == MODE_SELL;
        // Selling quotes the building's value; buying quotes its price.
        const int32_t price = sell ? town->GetBuildingValue(type) : town->GetBuildingPrice(type);
        if (m_offer) m_offer->SetText(KeyText(sell ? "IDCV_WGS_VERKAUFEN" : "IDCV_WGS_KAUFEN", {FormatGold(price, true)}));
      } else if (m_offer) {
        m_offer->SetText(KeyText("IDCV_GEBAEUDEKAUF_HINWEIS"));
      }
      // Passes whether an offer stands, so the OK button follows the same conditions.
      OfferOk(m_ok, offered);
      break;
    }
    default: break;
  }
}

void CWohngebietDialog::OnOk() {
  const CHouse* house = FindHouse();
  const CStadt* town = m_town.Get();
  if (!house || !town) return;
  if (m_mode == MODE_DEMOLISH) {
    // Demolition needs no price, so it returns before the price is looked up.
    DemolishHouse();
    return;
  }
  const uint8_t type = house->GetType();
  const int32_t price = m_mode == MODE_SELL ? town->GetBuildingValue(type) : town->GetBuildingPrice(type);
  // The owner fills the window again; the page does not refresh itself.
  if (TradeHouse(price)) m_changed.emit();
}
