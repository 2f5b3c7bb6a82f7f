#include "plexa/EngineTexture.h"

#include "plexa/EngineLink.h"

namespace NPlexa {

// Load, Adopt and Share all end in Adopt, whose Release drops the held reference first, so at most
// one reference is held. Release and Get compare the owner with TextureMgr(), so a texture of an
// engine that is no longer current is dropped without calling into it.
NSkarnel::TextureHandle CEngineTexture::Load(const char* file) {
  Release();
  NSkarnel::ITextureManager* textures = TextureMgr();
  const NSkarnel::TextureHandle texture = textures && file ? textures->LoadTexture(file) : 0;
  if (texture) Adopt(texture, textures);
  return texture;
}

void CEngineTexture::Adopt(NSkarnel::TextureHandle texture, NSkarnel::ITextureManager* owner) {
  Release();
  m_texture = texture;
  m_owner = texture ? owner : nullptr;
}

void CEngineTexture::Share(const CEngineTexture& other) {
  if (&other == this) return;
  const NSkarnel::TextureHandle texture = other.Get();
  // The added reference is the one Adopt takes over; a null texture adds none.
  if (texture) other.m_owner->AddRef(texture);
  Adopt(texture, other.m_owner);
}

void CEngineTexture::Release() {
  if (m_texture && m_owner && m_owner == TextureMgr()) m_owner->ReleaseTexture(m_texture);
  m_texture = 0;
  m_owner = nullptr;
}

NSkarnel::TextureHandle CEngineTexture::Get() const { return m_owner && m_owner == TextureMgr() ? m_texture : 0; }

}  // namespace NPlexa
