/*
 * Adapts the town view's house-map queries to the town shown in the view: cell kinds, clicks,
 * build checks, building, markers and the player's office. Each method first resolves the view's
 * town and has a fallback result for a view without one. The static adapter is used unless another
 * house map has been registered with the town view.
 */
#include "Frontend2D/TownView/TownHouseMap.h"

#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"

namespace {
CStadt* TownOf(CLightningView& view) { return view.GetTown().Get(); }
bool InGrid(int32_t column, int32_t row) {
  // Bounds come from the view's grid size.
  return column >= 0 && column < CLightningView::kGridColumns && row >= 0 && row < CLightningView::kGridRows;
}
}  // namespace

ITownViewHouseMap& TownViewHouseMap() {
  static CTownHouseMap adapter;
  // A registered house map takes the place of the static adapter.
  ITownViewHouseMap* registered = GetTownViewSeams().houseMap;
  return registered ? *registered : adapter;
}

bool CTownHouseMap::HasHouseMap(CLightningView& view) { return TownOf(view) != nullptr; }

uint8_t CTownHouseMap::CellKind(CLightningView& view, int32_t column, int32_t row) {
  const CStadt* town = TownOf(view);
  // Without a town, every cell reads as kind 15.
  return town ? town->GetHouseMap().GetCodeAt(column, row) : uint8_t(15);
}

bool CTownHouseMap::OnBuildingClicked(CLightningView& view, int32_t column, int32_t row, int32_t type) {
  CStadt* town = TownOf(view);
  // Cells outside the grid and types beyond 0 to 255 are refused, so the narrowing casts below
  // keep their values.
  if (!town || !InGrid(column, row) || type < 0 || type > 255) return false;
  return town->OnTownViewClick(uint8_t(column), uint8_t(row), uint8_t(type));
}

bool CTownHouseMap::IsBuildBlocked(CLightningView& view, int32_t column, int32_t row, int32_t type) {
  CStadt* town = TownOf(view);
  // An invalid cell or type counts as blocked, so nothing can be built there.
  if (!town || !InGrid(column, row) || type < 0 || type > 255) return true;
  return !town->CanBuildAt(NBuildings::GetBuildingTypeOfObject(uint8_t(type)), uint8_t(column), uint8_t(row));
}

void CTownHouseMap::ConstructBuilding(CLightningView& view, int32_t type, int32_t column, int32_t row) {
  CStadt* town = TownOf(view);
  if (town && InGrid(column, row) && type >= 0 && type <= 255)
    town->PlayerBuild(uint8_t(type), uint8_t(column), uint8_t(row));
}

void CTownHouseMap::DrawMarks(CLightningView& view, bool first, bool second, bool third) {
  if (const CStadt* town = TownOf(view)) town->DrawTownViewMarkers(first, second, third);
}

void CTownHouseMap::RefreshPlayerOffice(CLightningView& view) {
  // Only the player's office in the view's town refreshes its marks. Nothing happens without one.
  if (const CKontor* office = FindKontor(GetPlayerHandle(), view.GetTown())) office->ShowUtilisationMarks();
}

bool CTownHouseMap::GetBattleCell(CLightningView& view, int32_t& column, int32_t& row) {
  const CStadt* town = TownOf(view);
  if (!town) return false;
  const SMapPos entry = town->GetHouseMap().GetEntryPos();
  // A town whose entry position is unset gives no battle cell, and the outputs stay unchanged.
  if (!entry.IsSet()) return false;
  column = entry.row;
  row = entry.column;
  return true;
}
