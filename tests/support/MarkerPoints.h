#pragma once
// Where a player clicks a town marker of the sea chart: the middle of its anchor (the player's
// convoys lying there) and of its town picture, absolute.

#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "support/ClickPoints.h"
#include "support/PlayHarness.h"

#include <optional>

namespace play {

inline NPlexa::CPoint AnchorPoint(const CSeekarteStadt& marker) {
  const CMappedPart& anchor = GetTownMarkerImages()->anchor[1];
  return marker.AbsPos() + marker.AnchorPos() + NPlexa::CPoint{anchor.Width() / 2, anchor.Height() / 2};
}

inline NPlexa::CPoint PicturePoint(const CSeekarteStadt& marker) {
  const CMappedPart& picture = GetTownMarkerImages()->towns[size_t(marker.GetKind())][1];
  return marker.AbsPos() + marker.PicturePos() + NPlexa::CPoint{picture.Width() / 2, picture.Height() / 2};
}

// A point of the marker's town picture that a click reaches (a convoy's ship on the chart may
// lie over its middle): the middle when it does, else the first of a grid over the picture, row
// by row; none when the picture is covered whole.
inline std::optional<NPlexa::CPoint> ReachedPicturePoint(CPlayHarness& player, const CSeekarteStadt& marker) {
  const CMappedPart& picture = GetTownMarkerImages()->towns[size_t(marker.GetKind())][1];
  const NPlexa::CPoint middle = PicturePoint(marker);
  if (IsPartOf(player.Reaches(middle), marker)) return middle;
  const NPlexa::CPoint corner = marker.AbsPos() + marker.PicturePos();
  for (int y = 0; y < picture.Height(); y += 3)
    for (int x = 0; x < picture.Width(); x += 3)
      if (const NPlexa::CPoint p{corner.x + x, corner.y + y}; IsPartOf(player.Reaches(p), marker)) return p;
  return std::nullopt;
}

}  // namespace play
