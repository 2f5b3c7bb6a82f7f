/*
 * Holds the engine's 2D renderer and texture manager in two file-local pointers. SetEngine
 * replaces both together, and the two getters return them, null until set.
 */
#include "plexa/EngineLink.h"

#include "plexa/ArchiveManager.h"

namespace NPlexa {
namespace {
NSkarnel::IRenderer2D* g_renderer = nullptr;
NSkarnel::ITextureManager* g_textures = nullptr;
}  // namespace

void SetEngine(NSkarnel::IRenderer2D* renderer, NSkarnel::ITextureManager* textures) {
  g_renderer = renderer;
  g_textures = textures;
  // Pictures come from the archive manager's archives.
  if (g_textures) g_textures->SetArchiveSource([] { return g_pArchiveMgr->ArchiveHandle(); });
}

NSkarnel::IRenderer2D* Renderer2D() { return g_renderer; }
NSkarnel::ITextureManager* TextureMgr() { return g_textures; }
}  // namespace NPlexa
