/*
 * Keeps the mode and subject the building pages share, and carries out their offer steps on the
 * town: trading, tearing down and showing or greying the OK button.
 */
#include "Frontend2D/Screens/Buildings/BuildingPage.h"

#include "Base/SfxPlayer.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"

CBuildingPage::CBuildingPage() = default;
CBuildingPage::~CBuildingPage() = default;

// Close runs first because its ResetControls sets the mode to -1; assigning afterwards keeps the
// new mode, and SetBusinessType hands the kind to the page that stores it.
void CBuildingPage::SetBuilding(int32_t mode, CStadtHandle town, CHaendlerHandle owner, CHouseHandle house, uint8_t kind) {
  if (GetScreen()) Close();
  m_mode = mode;
  m_town = town;
  m_owner = owner;
  m_house = house;
  SetBusinessType(kind);
}

// Resetting before the base close drops every listener, so a closed page signals no one.
void CBuildingPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CBuildingPage::ResetControls() {
  m_mode = MODE_NONE;
  m_changed.clear();
  m_demolished.clear();
  CBaseControl::ResetControls();
}

bool CBuildingPage::IsFieldBusiness(const CHouse& house) {
  return NBuildings::IsFarmType(house.GetType()) && house.GetNumber() != 1;
}

const CHouse* CBuildingPage::FindHouse() const {
  const CStadt* town = m_town.Get();
  return town ? town->GetHouseList().Get(m_house) : nullptr;
}

// Only sale and purchase trade; any other mode does nothing and returns false.
bool CBuildingPage::TradeHouse(int32_t price) {
  CStadt* town = m_town.Get();
  if (!town) return false;
  if (m_mode == MODE_SELL) return town->SellHouse(m_house, price);
  if (m_mode == MODE_BUY) return town->BuyHouse(m_house, price);
  return false;
}

void CBuildingPage::DemolishHouse() {
  // The sound and the demolished signal follow even when the town is gone.
  if (CStadt* town = m_town.Get()) town->TearDownHouse(m_house);
  PlaySfx(SFX_TYP_EREIGNIS_GEBAEUDEABRISS);
  m_demolished.emit();
}

void CBuildingPage::OfferOk(NPlexa::CButton* ok, bool offered) {
  if (!ok) return;
  ok->Show(offered);
  ok->Enable(offered);
  ok->SetColorValue(offered ? kUsable : kUnusable);
}
