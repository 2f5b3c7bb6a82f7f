#include "skarnel/GLAtlas.h"

#include <epoxy/gl.h>

namespace NSkarnel {

void CGLAtlas::Abandon() {
  m_pages.clear();
  m_places.clear();
}

void CGLAtlas::Clear() {
  for (SPage& p : m_pages) glDeleteTextures(1, &p.id);
  m_pages.clear();
  m_places.clear();
  ++m_epoch;
}

bool CGLAtlas::Allocate(int width, int height, SPlace& place) {
  // Room for the border pixel on every side.
  const int w = width + 2, h = height + 2;
  for (SPage& page : m_pages) {
    int x = 0, y = 0;
    if (!page.Fit(w, h, kPageSize, x, y)) continue;
    place = SPlace{page.id, x + 1, y + 1};
    return true;
  }
  if (int(m_pages.size()) == kMaxPages) return false;
  SPage page;
  glGenTextures(1, &page.id);
  glBindTexture(GL_TEXTURE_2D, page.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSize, kPageSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  m_pages.push_back(page);
  return Allocate(width, height, place);
}

// Uploads the part [x0, x1) x [y0, y1) of the texture, and the border pixels next to it where
// the part touches an edge.
void CGLAtlas::Upload(const CEngineTextureManager::Texture& t, const SPlace& place, int x0, int y0, int x1, int y1) {
  const int w = int(t.width), h = int(t.height);
  glBindTexture(GL_TEXTURE_2D, place.page);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  // A part of the source (sx, sy, sw, sh) to the page at (dx, dy).
  auto copy = [&](int sx, int sy, int sw, int sh, int dx, int dy) {
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, sx);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, sy);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dx, dy, sw, sh, GL_BGRA, GL_UNSIGNED_BYTE, t.pixels.data());
  };
  copy(x0, y0, x1 - x0, y1 - y0, place.x + x0, place.y + y0);
  if (x0 == 0) copy(0, y0, 1, y1 - y0, place.x - 1, place.y + y0);
  if (x1 == w) copy(w - 1, y0, 1, y1 - y0, place.x + w, place.y + y0);
  if (y0 == 0) copy(x0, 0, x1 - x0, 1, place.x + x0, place.y - 1);
  if (y1 == h) copy(x0, h - 1, x1 - x0, 1, place.x + x0, place.y + h);
  if (x0 == 0 && y0 == 0) copy(0, 0, 1, 1, place.x - 1, place.y - 1);
  if (x1 == w && y0 == 0) copy(w - 1, 0, 1, 1, place.x + w, place.y - 1);
  if (x0 == 0 && y1 == h) copy(0, h - 1, 1, 1, place.x - 1, place.y + h);
  if (x1 == w && y1 == h) copy(w - 1, h - 1, 1, 1, place.x + w, place.y + h);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

bool CGLAtlas::Place(TextureHandle handle, CEngineTextureManager::Texture& t, uint32_t serial, SPlace& place) {
  auto found = m_places.find(handle);
  const bool current = found != m_places.end() && t.inAtlas && t.deviceSerial == serial &&
                       t.deviceEpoch == m_epoch;
  if (!current) {
    if (!Allocate(int(t.width), int(t.height), place)) {
      // Every page is full: start over; the textures drawn from now on find new places.
      Clear();
      if (!Allocate(int(t.width), int(t.height), place)) return false;
    }
    m_places[handle] = place;
    t.inAtlas = true;
    t.deviceSerial = serial;
    t.deviceEpoch = m_epoch;
    Upload(t, place, 0, 0, int(t.width), int(t.height));
    t.dirtyX0 = t.dirtyX1 = 0;
    return true;
  }
  place = found->second;
  if (t.dirtyX0 < t.dirtyX1) {
    Upload(t, place, t.dirtyX0, t.dirtyY0, t.dirtyX1, t.dirtyY1);
    t.dirtyX0 = t.dirtyX1 = 0;
  }
  return true;
}

}  // namespace NSkarnel
