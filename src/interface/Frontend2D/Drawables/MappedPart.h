#pragma once
// A picture named in the code ("imagesSD\Cv2_Minimap_Raute.yor") as the part of a texture page
// the part map gives for it, with one reference to the page: the small pictures of the chart,
// the minimap and the pop-ups.

#include "plexa/Geometry.h"
#include "plexa/TexturePage.h"

class CMappedPart {
 public:
  // Maps the name; false (and nothing drawn) when its page has no such part.
  bool Map(const char* name);
  bool IsMapped() const { return page && index >= 0 && index < page->PartCount(); }
  // The part's rectangle in its page; empty when not mapped.
  NPlexa::CRect Rect() const { return IsMapped() ? page->GetPartRect(index) : NPlexa::CRect{}; }
  int Width() const { return Rect().AbsWidth(); }
  int Height() const { return Rect().AbsHeight(); }
  // In its own size at a screen point, in the renderer's colour and mode.
  void Draw(NSkarnel::IRenderer2D* r, int x, int y) const;

  NPlexa::CTexturePageRef page;
  int index = 0;
};
