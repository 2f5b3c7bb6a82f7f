/*
 * Loads and draws the picture of a static drawable. LoadAnimation loads an animation script at
 * once and starts it, while LoadImage only records the file name; PictureReady then loads that
 * picture on the first draw and remembers a failure so it is not retried every frame. DrawPicture
 * saves the renderer's colour and draw mode, chooses nine-part, part-of-picture, stretched or
 * natural-size drawing, and then restores them. LoadProperties, SaveProperties and Copy carry the
 * same state: source, tint, border and centring.
 */
#include "plexa/Static.h"

#include <algorithm>

#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/Text.h"

namespace NPlexa {

CStatic::CStatic(std::string name, CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

// On failure m_source and m_image keep their values, and Start is called only when the loaded
// animation is not already running.
bool CStatic::LoadAnimation(const std::string& file) {
  if (!m_animation.Load(file)) return false;
  m_source = file;
  m_image = false;
  if (!m_animation.IsRunning()) m_animation.Start(true);
  return true;
}

bool CStatic::LoadImage(const std::string& file) {
  // The picture is loaded when first drawn; here only its name is kept, so screens load
  // before the engine is up.
  m_animation.Unload();
  m_source = file;
  m_image = true;
  // Clearing m_missing lets PictureReady try the new file on the next draw.
  m_missing = false;
  return true;
}

bool CStatic::LoadProperties(CPlexaFile& file) {
  if (!CDrawable::LoadProperties(file)) return false;
  if (file.Has("anim")) {
    const std::string anim = file.GetString("anim");
    if (!LoadAnimation(anim)) {
      file.Error("the animation '" + anim + "' does not load");
      return false;
    }
  }
  // An "image" given with an "anim" wins, because LoadImage unloads the animation and replaces the
  // source.
  if (file.Has("image")) LoadImage(file.GetString("image"));
  m_tint = file.GetColor("tint", m_tint);
  m_border = file.GetInt("border", m_border, 0, 1024);
  // The flag is read as present or absent, so loading sets centring either way rather than keeping
  // a value set in code.
  m_centered = file.HasFlag("center");
  return !file.Failed();
}

bool CStatic::SaveProperties(CPlexaFile& file) const {
  CDrawable::SaveProperties(file);
  // Only one key is written, chosen by m_image, matching the two keys LoadProperties reads.
  if (!m_source.empty()) file.Set(m_image ? "image" : "anim", m_source);
  if (m_tint != 0xFFFFFFFFu) file.Set("tint", FormatColor(m_tint));
  if (m_border) file.Set("border", std::to_string(m_border));
  if (m_centered) file.SetFlag("center");
  return true;
}

void CStatic::Copy(CDrawable* target) const {
  CDrawable::Copy(target);
  auto* t = dynamic_cast<CStatic*>(target);
  if (!t) return;
  t->m_tint = m_tint;
  t->m_border = m_border;
  t->m_centered = m_centered;
  // An image is passed through LoadImage so the target also loads it lazily; an empty source
  // copies nothing and leaves the target's picture as it was.
  if (m_image)
    t->LoadImage(m_source);
  else if (!m_source.empty())
    t->LoadAnimation(m_source);
}

bool CStatic::PictureReady() {
  // Loading is tried only for images; an animation was loaded in LoadAnimation, so for it this
  // only reports its state.
  if (m_image && !m_missing && !m_animation.IsLoaded()) m_missing = !m_animation.LoadPicture(m_source);
  return m_animation.IsLoaded();
}

void CStatic::DrawPicture(CRenderData& render, const CRect& dest, uint32_t argb, const CRect* part) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r || !PictureReady()) return;
  // Saved here and put back at the end so the caller's renderer state is unchanged after the draw.
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  r->SetColor(argb);
  r->SetDrawMode(NSkarnel::kDrawPicture);
  if (m_image && m_border > 0) {
    render.DrawNinePart(m_animation.Texture(), part ? *part : m_animation.FrameSource(), dest, m_border);
  } else if (m_image && part) {
    // The picture's texture is swapped in for this one draw and the previous texture restored
    // afterwards.
    const NSkarnel::TextureHandle previous = r->GetTexture();
    r->SetTexture(m_animation.Texture());
    const NSkarnel::FRect s{float(part->left), float(part->top), float(part->right), float(part->bottom)};
    r->DrawRect(NSkarnel::FRect{float(dest.left), float(dest.top), float(dest.right), float(dest.bottom)}, &s);
    r->SetTexture(previous);
  } else if (m_image) {
    m_animation.DrawStretched(render, dest);
  } else {
    const CRect size = m_animation.GetStdSize();
    // Centring halves the spare room: a 40-wide frame in a 100-wide rectangle at left 10 is drawn
    // at x = 10 + 30 = 40; a frame wider than the rectangle gets a negative offset and overhangs
    // both sides.
    const int x = m_centered ? dest.left + (dest.Width() - size.Width()) / 2 : dest.left;
    const int y = m_centered ? dest.top + (dest.Height() - size.Height()) / 2 : dest.top;
    m_animation.DrawAt(render, x, y);
  }
  r->SetColor(colour);
  r->SetDrawMode(mode);
}

void CStatic::OnDraw(CRenderData& render) { DrawPicture(render, AbsRect(), m_tint); }

}  // namespace NPlexa
