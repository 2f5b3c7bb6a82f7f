#pragma once
// Where a player clicks a town marker of the sea chart: the middle of its anchor (the player's
// convoys lying there) and of its town picture, absolute.

#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"

namespace play {

inline NPlexa::CPoint AnchorPoint(const CSeekarteStadt& marker) {
  const CMappedPart& anchor = GetTownMarkerImages()->anchor[1];
  return marker.AbsPos() + marker.AnchorPos() + NPlexa::CPoint{anchor.Width() / 2, anchor.Height() / 2};
}

inline NPlexa::CPoint PicturePoint(const CSeekarteStadt& marker) {
  const CMappedPart& picture = GetTownMarkerImages()->towns[size_t(marker.GetKind())][1];
  return marker.AbsPos() + marker.PicturePos() + NPlexa::CPoint{picture.Width() / 2, picture.Height() / 2};
}

}  // namespace play
