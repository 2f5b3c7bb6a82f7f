#pragma once
// A picture chosen at run time: an image file of the archives, an image in memory (a
// savegame's thumbnail) or pixels computed by the game, turned into an engine texture and
// drawn in a colour, with an optional clip rectangle and a fade in or out.

#include <string>

#include "Frontend2D/Drawables/ValueAnimator.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "skarnel/TextureManager.h"

namespace NYor {
class CImage;
}

class CDynamicImg : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  using ImageSlot = sigc::slot<void(NYor::CImage&)>;
  static const std::string& StaticClassName();

  CDynamicImg(std::string name, NPlexa::CObject* parent, int id);
  ~CDynamicImg() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // An image file of the archives, mapped and decoded; the slot may change the pixels before
  // they become the texture. False (the picture and the file name as they were) when the file
  // is missing or does not decode; never throws.
  bool LoadImage(const std::string& fileName, const ImageSlot& slot = ImageSlot());
  // The same with the image loader opening the file itself.
  bool LoadImageFile(const std::string& fileName, const ImageSlot& slot = ImageSlot());
  bool LoadImageFromMemory(const void* data, size_t size, const char* formatName);
  // 32-bit ARGB pixels, rows pitch bytes apart; false for a pitch below 4 x width.
  bool CreateFromPixels(const uint32_t* pixels, int width, int height, int pitch);
  void ReleaseTexture();

  void SetSourceRect(const NPlexa::CRect& rect) { m_source = rect; }
  const NPlexa::CRect& SourceRect() const { return m_source; }
  void SetClipRect(const NPlexa::CRect& rect) { m_clip = rect; }
  void SetBlendMode(uint32_t mode) { m_blend = mode; }
  void SetColor(uint32_t argb) { m_color = argb; }
  uint32_t Color() const { return m_color; }
  void SetDrawMode(uint32_t mode) { m_drawMode = mode; }
  void FadeIn(uint32_t milliseconds);
  void FadeOut(uint32_t milliseconds);
  CValueAnimator& Fader() { return m_fader; }

  bool HasTexture() const { return m_texture != 0; }
  NSkarnel::TextureHandle Texture() const { return m_texture; }
  const std::string& TextureName() const { return m_textureName; }
  // The name of the last image file loaded.
  std::string FileName() const { return m_fileName; }

  void OnDraw(NPlexa::CRenderData& render) override;
  void OnDestroy() override;

 private:
  // The decoded image becomes the texture; false on an engine failure.
  bool MakeTexture(const std::string& name, const NYor::CImage& image);

  NSkarnel::TextureHandle m_texture = 0;
  NSkarnel::ITextureManager* m_textureOwner = nullptr;
  std::string m_textureName;
  NPlexa::CRect m_source;
  NPlexa::CRect m_clip;
  uint32_t m_color = 0xFFFFFFFFu;
  CValueAnimator m_fader;
  uint32_t m_blend = 1;
  std::string m_fileName;
  uint32_t m_drawMode = 7;
};
