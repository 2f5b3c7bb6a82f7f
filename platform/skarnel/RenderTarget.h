#pragma once
// The device objects of a render target texture (kind 17): its colour texture, a depth and
// stencil buffer (the 3D drawing into it tests depth) and the framebuffer that joins them.

#include <cstdint>

#include "skarnel/EngineTextureManager.h"

namespace NSkarnel {

// Makes the target's objects on the current device (the context current) when they are
// missing or belong to an earlier device, cleared to opaque black; false when the device
// cannot draw into such a texture (nothing is left behind then). The framebuffer bound before
// stays bound.
bool PrepareRenderTarget(CEngineTextureManager::Texture& t, uint32_t serial);

}  // namespace NSkarnel
