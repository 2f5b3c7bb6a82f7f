#pragma once
// One reference on a texture of the engine that the 2D library draws through, given back when
// it goes or changes. A texture belongs to the engine that made it: once another engine (or
// none) is current, the reference names nothing and is dropped without touching the new one.

#include "skarnel/TextureManager.h"

namespace NPlexa {

class CEngineTexture {
 public:
  CEngineTexture() = default;
  ~CEngineTexture() { Release(); }
  CEngineTexture(const CEngineTexture&) = delete;
  CEngineTexture& operator=(const CEngineTexture&) = delete;

  // A picture of the archives through the current engine; 0 (and none held) when there is no
  // engine or the picture does not load.
  NSkarnel::TextureHandle Load(const char* file);
  // Takes over a reference the caller holds on a texture of the manager.
  void Adopt(NSkarnel::TextureHandle texture, NSkarnel::ITextureManager* owner);
  // One more reference on the other's texture.
  void Share(const CEngineTexture& other);
  void Release();

  // The texture while its engine is the current one, else 0.
  NSkarnel::TextureHandle Get() const;
  NSkarnel::ITextureManager* Owner() const { return m_owner; }
  explicit operator bool() const { return Get() != 0; }

 private:
  NSkarnel::TextureHandle m_texture = 0;
  NSkarnel::ITextureManager* m_owner = nullptr;
};

}  // namespace NPlexa
