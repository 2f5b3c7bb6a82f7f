#pragma once
// One figure of the town view drawn inside a 2D screen (the land-battle interface shows a
// soldier this way). The figure is drawn through its walker, which the town view owns: the
// control only points at it, and its owner clears it before the walker goes.

#include "plexa/Drawable.h"
#include "plexa/SigC.h"

// What the control needs of a town-view walker: drawing its current frame with the frame's
// offset applied to the screen point, in white, as the town view draws its figures.
class IInterfaceWalker {
 public:
  virtual void DrawAt(NPlexa::CRenderData& render, int x, int y) = 0;

 protected:
  ~IInterfaceWalker() = default;
};

class CInterfaceCreature : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  // How far the figure may reach beyond the control on every side.
  static constexpr int kOverhang = 50;

  static const std::string& StaticClassName();

  CInterfaceCreature(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void SetWalker(IInterfaceWalker* walker) { m_walker = walker; }
  IInterfaceWalker* Walker() const { return m_walker; }
  // The figure is drawn at the control's corner plus twice the offset.
  void SetOffset(const NPlexa::CPoint& offset) { m_offset = offset; }

  void OnClip(NPlexa::CRect& clip) override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  IInterfaceWalker* m_walker = nullptr;
  NPlexa::CPoint m_offset;
};
