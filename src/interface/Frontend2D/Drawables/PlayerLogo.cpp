/*
 * Keeps the player's logo as one shared texture that is read on first use. Get reads it through
 * Read, Release forgets it, and a change of texture manager makes Get read it again. A failed read
 * is remembered through the tried flag, so later calls return no texture without reading the file
 * again until Release.
 */
#include "Frontend2D/Drawables/PlayerLogo.h"

#include <memory>

#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Simulation/GameInfo.h"
#include "kestrand/Exception.h"
#include "plexa/EngineTexture.h"
#include "plexa/EngineLink.h"
#include "skarnel/Exception.h"
#include "yor/Yor.h"

namespace {
struct SLogo {
  NPlexa::CEngineTexture texture;
  bool tried = false;
};
SLogo& Logo() {
  static SLogo logo;
  return logo;
}

NSkarnel::TextureHandle Read(NPlexa::CEngineTexture& into) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return 0;
  try {
    const std::string path = GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile;
    // The reader gets the 1 << 20 limit. A picture that does not come back, or has no width or
    // height, yields 0.
    const std::unique_ptr<NYor::CImage> picture = CFlag::ReadPicture(path, *textures, 1 << 20);
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return 0;
    NSkarnel::TextureDesc desc;
    desc.width = uint32_t(picture->Width());
    desc.height = uint32_t(picture->Height());
    desc.format = NSkarnel::kTextureFormatARGB;
    desc.levels = 1;
    const NSkarnel::TextureHandle t = textures->CreateTexture("seekarte_player_logo", NSkarnel::kTextureKindPicture, desc);
    if (!t) return 0;
    into.Adopt(t, textures);
    // Rows are written at four bytes per pixel, to match the ARGB format set above.
    textures->WritePixels(t, picture->Pixels(), desc.width * 4);
  } catch (const CException&) {
    // Every caught failure releases the texture, which drops one adopted before the failure.
    into.Release();
  } catch (NYor::IYorException* e) {
    e->Release();
    into.Release();
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    into.Release();
  }
  // After a successful read this is the new texture's handle.
  return into.Get();
}
}  // namespace

NSkarnel::TextureHandle CPlayerLogo::Get() {
  SLogo& logo = Logo();
  // A texture of an engine that is gone names nothing: read again for the new one.
  if (logo.tried && logo.texture.Owner() && logo.texture.Owner() != NPlexa::TextureMgr())
    logo.tried = false;
  // tried is set before reading, so a read that fails is not retried by later calls.
  if (!logo.tried) {
    logo.tried = true;
    Read(logo.texture);
  }
  return logo.texture.Get();
}

void CPlayerLogo::Release() {
  Logo().texture.Release();
  Logo().tried = false;
}
