#pragma once
// The engine interfaces the 2D library draws through. The engine host hands them over when
// the engine starts (and null when it stops); without them nothing is drawn and no texture
// is made, while everything else works.

#include "skarnel/Renderer2D.h"
#include "skarnel/TextureManager.h"

namespace NPlexa {
void SetEngine(NSkarnel::IRenderer2D* renderer, NSkarnel::ITextureManager* textures);
NSkarnel::IRenderer2D* Renderer2D();
NSkarnel::ITextureManager* TextureMgr();
}  // namespace NPlexa
