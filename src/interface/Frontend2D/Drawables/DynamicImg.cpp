/*
 * Turns an image from the archive, an image file, memory or a pixel buffer into one engine
 * texture, and remembers which texture manager made it. It draws that texture at the origin
 * through the source rectangle, using its colour, blend mode and draw mode. MakeTexture and
 * CreateFromPixels release the previous texture before they create a new one. ReleaseTexture hands
 * a texture back only while the manager that made it is still the current one. OnDraw first steps
 * the fader into the colour's alpha, then saves and restores the renderer state around the draw.
 */
#include "Frontend2D/Drawables/DynamicImg.h"

#include <cstdio>

#include "Base/Refusals.h"
#include "kestrand/Logging.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"
#include "yor/Yor.h"

using NPlexa::CRect;

const std::string& CDynamicImg::StaticClassName() {
  static const std::string name = "CDynamicImg";
  return name;
}

CDynamicImg::CDynamicImg(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

CDynamicImg::~CDynamicImg() { ReleaseTexture(); }

void CDynamicImg::ReleaseTexture() {
  // Once the manager has changed, the handle is only forgotten and not handed back.
  if (m_texture && m_textureOwner && m_textureOwner == NPlexa::TextureMgr()) m_textureOwner->ReleaseTexture(m_texture);
  m_texture = 0;
  m_textureOwner = nullptr;
  m_textureName.clear();
}

void CDynamicImg::OnDestroy() { ReleaseTexture(); }

bool CDynamicImg::MakeTexture(const std::string& name, const NYor::CImage& image) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  // The old texture goes first, so a failure from here on leaves the control with no picture at
  // all.
  ReleaseTexture();
  if (!textures) return false;
  try {
    NSkarnel::TextureDesc desc;
    desc.width = uint32_t(image.Width());
    desc.height = uint32_t(image.Height());
    desc.format = NSkarnel::kTextureFormatARGB;
    desc.levels = 1;
    m_texture = textures->CreateTexture(name.c_str(), NSkarnel::kTextureKindPicture, desc);
    m_textureOwner = textures;
    m_textureName = name;
    // Rows are taken as packed 32-bit pixels, so the pitch is four bytes per pixel of width.
    textures->WritePixels(m_texture, image.Pixels(), uint32_t(image.Width()) * 4);
    // The source covers the whole image, written top, left, bottom, right: a 64 by 32 image gives
    // {0, 0, 32, 64}.
    m_source = CRect{0, 0, image.Height(), image.Width()};
    return true;
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    ReleaseTexture();
    return false;
  }
}

bool CDynamicImg::LoadImage(const std::string& fileName, const ImageSlot& slot) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return false;
  ARC_HANDLE archive = textures->GetArchiveHandle();
  const void* data = nullptr;
  int size = 0;
  // If the archive cannot map the file, nothing has changed and false is returned.
  if (!arc_CreateMemMapped(archive, fileName.c_str(), &data, &size)) return false;
  std::unique_ptr<NYor::CImage> image;
  try {
    image = textures->GetImageLoader()->LoadFromMemory(
        data, size_t(size), fileName.find(".bmp") != std::string::npos ? "?.bmp" : nullptr);
  } catch (NYor::IYorException* e) {
    e->Release();
  }
  arc_ReleaseMemMapped(archive, fileName.c_str());
  if (!image) return false;
  // The slot runs once, through a signal that lives only for this call. It can change the pixels
  // in place before they are uploaded.
  if (slot) {
    sigc::signal<void(NYor::CImage&)> once;
    once.connect(slot);
    once.emit(*image);
  }
  if (!MakeTexture(fileName, *image)) return false;
  // The file name is kept only after the texture was made.
  m_fileName = fileName;
  return true;
}

bool CDynamicImg::LoadImageFile(const std::string& fileName, const ImageSlot& slot) {
  static CRefusal s_NotLoaded("CDynamicImg", "an image did not load");
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return false;
  std::unique_ptr<NYor::CImage> image;
  try {
    image = textures->GetImageLoader()->LoadFromFile(fileName.c_str());
  } catch (NYor::IYorException* e) {
    e->Release();
    s_NotLoaded.Note(fileName);
    return false;
  }
  if (slot) {
    sigc::signal<void(NYor::CImage&)> once;
    once.connect(slot);
    once.emit(*image);
  }
  if (!MakeTexture(fileName, *image)) {
    NKestrand::Log().Printf(1, "(%s): couldn't load image \"%s\"!\n", Name().c_str(), fileName.c_str());
    s_NotLoaded.Note(fileName);
    return false;
  }
  m_fileName = fileName;
  return true;
}

bool CDynamicImg::LoadImageFromMemory(const void* data, size_t size, const char* formatName) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (!textures) return false;
  try {
    std::unique_ptr<NYor::CImage> image = textures->GetImageLoader()->LoadFromMemory(data, size, formatName);
    // Every image from memory gets the same texture name, and m_fileName stays as it was.
    return MakeTexture("CDynamicImg", *image);
  } catch (NYor::IYorException* e) {
    e->Release();
    ReleaseTexture();
    return false;
  }
}

bool CDynamicImg::CreateFromPixels(const uint32_t* pixels, int width, int height, int pitch) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  // A pitch below a row's bytes would read rows into each other (and past the buffer).
  if (!textures || !pixels || width <= 0 || height <= 0 || int64_t(pitch) < int64_t(width) * 4) return false;
  ReleaseTexture();
  char name[64];
  // The texture is named after its size in hex: 256 by 128 gives "CDynamicImg_100_80".
  std::snprintf(name, sizeof name, "CDynamicImg_%x_%x", unsigned(width), unsigned(height));
  try {
    NSkarnel::TextureDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    m_texture = textures->CreateTexture(name, NSkarnel::kTextureKindPicture, desc);
    m_textureOwner = textures;
    m_textureName = name;
    textures->WritePixels(m_texture, pixels, uint32_t(pitch));
    m_source = CRect{0, 0, height, width};
    return true;
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    ReleaseTexture();
    return false;
  }
}

void CDynamicImg::FadeIn(uint32_t milliseconds) { m_fader.Start(0, 255, milliseconds, false, 0); }

// A fade out starts from the alpha the colour has now, whereas a fade in always starts from zero.
void CDynamicImg::FadeOut(uint32_t milliseconds) { m_fader.Start(int32_t(m_color >> 24), 0, milliseconds, false, 0); }

void CDynamicImg::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  if (m_fader.State() != CValueAnimator::STATE_IDLE) {
    m_fader.Update();
    // Only the low 8 bits of the fader's value become the alpha, and the colour channels are kept.
    m_color = (m_color & 0x00FFFFFFu) | (uint32_t(m_fader.Current() & 0xFF) << 24);
  }
  NSkarnel::IRenderer2D* r = render.Renderer();
  // A texture made by another manager than the one drawing is skipped.
  if (!r || !m_texture || m_textureOwner != render.Textures()) return;
  const uint32_t blend = r->SetBlendMode(m_blend);
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle texture = r->GetTexture();
  r->SetColor(m_color);
  r->SetTexture(m_texture);
  r->SetDrawMode(m_drawMode);
  // A clip applies only with a positive width and height. It is given in the control's own
  // coordinates and moved to the origin.
  const bool clipping = m_clip.Width() > 0 && m_clip.Height() > 0;
  if (clipping) render.PushClip(m_clip.Offsetted(render.Origin()));
  const NPlexa::CPoint o = render.Origin();
  const float w = float(render.Textures()->GetWidth(m_texture)), h = float(render.Textures()->GetHeight(m_texture));
  const NSkarnel::FRect source{float(m_source.left), float(m_source.top), w, h};
  // The destination is as large as the source rectangle and placed at the origin.
  r->DrawRect(NSkarnel::FRect{float(o.x), float(o.y), float(o.x + m_source.AbsWidth()), float(o.y + m_source.AbsHeight())},
              &source);
  if (clipping) render.PopClip();
  r->SetColor(colour);
  r->SetTexture(texture);
  r->SetDrawMode(mode);
  // The blend mode goes back to the value SetBlendMode returned when it was set.
  r->SetBlendMode(blend);
}
