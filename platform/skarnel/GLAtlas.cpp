#include "skarnel/GLAtlas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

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

// Uploads the part [x0, x1) x [y0, y1) of the texture together with the border pixels next to
// it where the part touches an edge, as one block copied on the CPU: a place costs one upload
// however small the picture (a flag is 128 textures of one column each).
void CGLAtlas::Upload(const CEngineTextureManager::Texture& t, const SPlace& place, int x0, int y0, int x1, int y1) {
  const int w = int(t.width), h = int(t.height);
  const int bx0 = x0 == 0 ? -1 : x0, by0 = y0 == 0 ? -1 : y0;
  const int bx1 = x1 == w ? w + 1 : x1, by1 = y1 == h ? h + 1 : y1;
  const int bw = bx1 - bx0, bh = by1 - by0;
  static thread_local std::vector<uint32_t> block;
  block.resize(size_t(bw) * size_t(bh));
  for (int y = by0; y < by1; ++y) {
    const uint32_t* row = t.pixels.data() + size_t(std::clamp(y, 0, h - 1)) * size_t(w);
    uint32_t* out = block.data() + size_t(y - by0) * size_t(bw);
    out[0] = row[std::clamp(bx0, 0, w - 1)];
    std::copy(row + std::max(bx0, 0), row + std::min(bx1, w), out + (bx0 < 0 ? 1 : 0));
    out[bw - 1] = row[std::clamp(bx1 - 1, 0, w - 1)];
  }
  glBindTexture(GL_TEXTURE_2D, place.page);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, place.x + bx0, place.y + by0, bw, bh, GL_BGRA, GL_UNSIGNED_BYTE, block.data());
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
