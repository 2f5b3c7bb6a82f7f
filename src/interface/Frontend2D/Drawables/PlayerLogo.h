#pragma once
// The player's own logo ("0.bmp" of the run folder) as one texture that every town and ship
// marker of the chart draws: read once, as a user file of at most 1 MiB through the checked
// picture reader, and read again only after Release (the player chose another logo, a game was
// loaded). A logo that is missing or does not decode shows none until then.

#include "skarnel/TextureManager.h"

class CPlayerLogo {
 public:
  // The texture, read on the first call after a release; 0 when there is no readable logo or
  // no engine.
  static NSkarnel::TextureHandle Get();
  // Forgets the texture; the next Get reads the file again.
  static void Release();
};
