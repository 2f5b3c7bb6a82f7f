#pragma once
// A frame drawn from nine texture-page parts (four corners, four edges, the centre) that fits
// any size: corners keep their part's size, edges their thickness, the centre stretches both
// ways. In a screen file each slot is a property "slotN=PAGE,PART" (N 0 top-left, 1 top,
// 2 top-right, 3 left, 4 centre, 5 right, 6 bottom-left, 7 bottom, 8 bottom-right).

#include <array>
#include <string>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "plexa/TexturePage.h"

class CStretchBg : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kSlots = 9;

  static const std::string& StaticClassName();

  CStretchBg(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // A page name and a part index of 0 or more fill the slot; anything else empties it. The
  // layout follows for the current size. Throws the texture page's exceptions for a page that
  // does not load or a part it lacks (the slot then stays as it was).
  void SetPart(int slot, const std::string& page, int part);
  int Part(int slot) const { return m_parts[size_t(slot)]; }
  const NPlexa::CRect& SlotRect(int slot) const { return m_rects[size_t(slot)]; }

  bool LoadProperties(NPlexa::CPlexaFile& file) override;
  void Copy(NPlexa::CDrawable* target) const override;
  void OnResize() override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void Layout(int width, int height);

  std::array<NPlexa::CTexturePageRef, kSlots> m_pages;
  std::array<int, kSlots> m_parts;
  std::array<NPlexa::CRect, kSlots> m_rects{};
};
