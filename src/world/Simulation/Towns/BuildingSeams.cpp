/*
 * Keeps one process-wide seam set, which SetBuildingSeams replaces whole; GetViewShowing returns
 * the view only when it shows that town and the town handle is set.
 */
#include "Simulation/Towns/BuildingSeams.h"

namespace {
SBuildingSeams s_Seams;
}

void SetBuildingSeams(const SBuildingSeams& seams) { s_Seams = seams; }
const SBuildingSeams& GetBuildingSeams() { return s_Seams; }

ITownView* GetViewShowing(CStadtHandle town) {
  ITownView* view = s_Seams.view;
  return view && view->GetShownTown() == town && town.GetIndex() != NHandle::kNoIndex ? view : nullptr;
}
