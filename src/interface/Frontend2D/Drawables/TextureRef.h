#pragma once
// One texture of the engine held by name: loaded once, given back on demand or when the
// reference goes. The interface's pictures that are not part of a drawable's own look keep
// their texture through it.

#include <string>

#include "plexa/EngineTexture.h"

class CTextureRef {
 public:
  // Loads the picture (the reference it held before is given back first); false when it does
  // not load, and then nothing is held.
  bool Load(const std::string& name);
  void ReleaseEngineResource();

  NSkarnel::TextureHandle Get() const { return m_texture.Get(); }
  const std::string& Name() const { return m_name; }

 private:
  NPlexa::CEngineTexture m_texture;
  std::string m_name;
};
