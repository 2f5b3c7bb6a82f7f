/*
 * Keeps a resize's size only when both sides are positive, and reads the back buffer back as that
 * many opaque black pixels.
 */
#include "skarnel/NullBackend.h"

namespace NSkarnel {

bool CNullBackend::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  m_width = width;
  m_height = height;
  return true;
}

std::vector<uint32_t> CNullBackend::ReadBackBuffer() {
  return std::vector<uint32_t>(static_cast<size_t>(m_width) * m_height, 0xFF000000u);
}

}  // namespace NSkarnel
