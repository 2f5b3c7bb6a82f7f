/*
 * Loading gives back the old texture first, so a failed load leaves no texture and no name.
 */
#include "Frontend2D/Drawables/TextureRef.h"

bool CTextureRef::Load(const std::string& name) {
  ReleaseEngineResource();
  if (!m_texture.Load(name.c_str())) return false;
  m_name = name;
  return true;
}

void CTextureRef::ReleaseEngineResource() {
  m_texture.Release();
  m_name.clear();
}
