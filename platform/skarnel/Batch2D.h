#pragma once
// What the 2D renderer hands its device pipeline: vertices in back-buffer pixels with
// normalised texture coordinates, triangle indices, and batches that share a blend mode and
// up to kBatchTextures textures.

#include <cstdint>

#include "skarnel/TextureManager.h"

namespace NSkarnel {

constexpr uint32_t kBatchTextures = 8;

struct SVertex2D {
  float x, y, u, v;
  uint32_t argb;
  // Bits 0-3: the texture slot of the batch; bits 4-6: the drawing mode.
  uint32_t flags;
};

struct SBatch2D {
  uint32_t blend = 1;
  uint32_t firstIndex = 0, indexCount = 0;
  uint32_t textureCount = 0;
  TextureHandle textures[kBatchTextures] = {};
};

}  // namespace NSkarnel
