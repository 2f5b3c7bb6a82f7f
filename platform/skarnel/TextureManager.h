#pragma once
// The texture manager. Its operations come with the first textures.

namespace NSkarnel {

class ITextureManager {
 protected:
  virtual ~ITextureManager() = default;
};

}  // namespace NSkarnel
