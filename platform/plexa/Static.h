#pragma once
// A static picture: an animation script ("anim"), drawn in its own size at the top left (or
// centred), or one picture ("image") stretched over the drawable; with "border" the picture
// is cut into nine parts whose corners keep their size, so frames and panels stretch cleanly.

#include <string>

#include "plexa/Animation.h"
#include "plexa/Drawable.h"

namespace NPlexa {

class CStatic : public CDrawable {
 public:
  CStatic(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  const char* ClassName() const override { return "CStatic"; }

  CAnimation* Animation() { return &m_animation; }
  bool LoadAnimation(const std::string& file);
  // One picture stretched over the drawable.
  bool LoadImage(const std::string& file);
  // The colour the picture is drawn in (white: as it is).
  void SetColor(uint32_t argb) { m_tint = argb; }
  uint32_t GetColor() const { return m_tint; }
  void SetBorder(int border) { m_border = border; }
  void SetCentered(bool centered) { m_centered = centered; }
  // Shows an animation script (rather than one stretched picture).
  bool IsAnimated() const { return !m_image && !m_source.empty(); }

  bool LoadProperties(CPlexaFile& file) override;
  bool SaveProperties(CPlexaFile& file) const override;
  void Copy(CDrawable* target) const override;
  void OnDraw(CRenderData& render) override;

 protected:
  // Draws the picture (or its part, for a picture loaded with "image") over the rectangle
  // (absolute), in the colour.
  void DrawPicture(CRenderData& render, const CRect& dest, uint32_t argb, const CRect* part = nullptr);
  bool HasPicture() const { return !m_source.empty(); }
  // The size of the picture (or of the animation's standard frame); 0 before it is loaded.
  CRect PictureSize() { return m_image ? m_animation.GetSize() : m_animation.GetStdSize(); }
  bool PictureReady();

 private:
  CAnimation m_animation;
  std::string m_source;  // the file loaded
  bool m_image = false;  // one stretched picture rather than an animation
  bool m_missing = false;  // the picture did not load: not tried again every frame
  uint32_t m_tint = 0xFFFFFFFFu;
  int m_border = 0;
  bool m_centered = false;
};

}  // namespace NPlexa
