/*
 * Resolves a picture name to a part index on a texture page and draws that part, checking on each
 * use that the index lies within the page.
 */
#include "Frontend2D/Drawables/MappedPart.h"

#include "plexa/PartMapper.h"

bool CMappedPart::Map(const char* name) {
  NPlexa::CTexturePage* mapped = nullptr;
  index = 0;
  const bool loaded = NPlexa::g_pPartMapper->MapPartToTex(name, mapped, index);
  page.Adopt(mapped);
  return loaded && IsMapped();
}

void CMappedPart::Draw(NSkarnel::IRenderer2D* r, int x, int y) const {
  if (IsMapped()) page->DrawPart(r, index, x, y);
}
