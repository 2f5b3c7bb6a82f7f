#pragma once
// The player's own logo ("0.bmp" of the run folder) as one texture that every town and ship
// marker of the chart draws: read once, as a user file of at most 1 MiB through the checked
// picture reader, and read again only after Release (the player chose another logo, a game was
// loaded). A logo that is missing or does not decode shows none until then.

#include <memory>

#include "skarnel/TextureManager.h"

namespace NYor {
class CImage;
}

class CPlayerLogo {
 public:
  // The logo's picture, read through the checked reader (at most 1 MiB); null when it is
  // missing, too large or does not decode, or the user folder cannot be found.
  static std::unique_ptr<NYor::CImage> ReadPicture(NSkarnel::ITextureManager& textures);
  // The texture, read on the first call after a release; 0 when there is no readable logo or
  // no engine.
  static NSkarnel::TextureHandle Get();
  // Forgets the texture; the next Get reads the file again.
  static void Release();
};
