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
  const std::unique_ptr<NYor::CImage> picture = CPlayerLogo::ReadPicture(*textures);
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) return 0;
  try {
    NSkarnel::TextureDesc desc;
    desc.width = uint32_t(picture->Width());
    desc.height = uint32_t(picture->Height());
    desc.format = NSkarnel::kTextureFormatARGB;
    desc.levels = 1;
    const NSkarnel::TextureHandle t = textures->CreateTexture("seekarte_player_logo", NSkarnel::kTextureKindPicture, desc);
    if (!t) return 0;
    into.Adopt(t, textures);
    textures->WritePixels(t, picture->Pixels(), desc.width * 4);
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    into.Release();
  }
  return into.Get();
}
}  // namespace

std::unique_ptr<NYor::CImage> CPlayerLogo::ReadPicture(NSkarnel::ITextureManager& textures) {
  try {
    const std::string path = GetUserFiles().FilePath(USERFILE_RUN) + CGameInfo::kLogoFile;
    return CFlag::ReadPicture(path, textures, CFlag::kUserFileBytes);
  } catch (const CException&) {
  } catch (NYor::IYorException* e) {
    e->Release();
  }
  return nullptr;
}

NSkarnel::TextureHandle CPlayerLogo::Get() {
  SLogo& logo = Logo();
  // A texture of an engine that is gone names nothing: read again for the new one.
  if (logo.tried && logo.texture.Owner() && logo.texture.Owner() != NPlexa::TextureMgr())
    logo.tried = false;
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
