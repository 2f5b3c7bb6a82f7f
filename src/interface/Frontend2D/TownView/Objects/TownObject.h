#pragma once
// A town object: one thing drawn on the town map at a cell (a building, a house, a field, a
// street, wall or gate piece, a tree, a decoration). This is what the town view itself calls
// of it: its type number, display state and highlight flag, its graphics record (the picture
// the view picks by), its per-frame step, its variant within its class, and the loading of a
// template from its ".let" file.

#include <cstdint>
#include <string>

#include "plexa/Geometry.h"
#include "skarnel/TextureManager.h"

class CTownObjectGfx;
class CLightningView;
namespace NSkarnel {
class IRenderer2D;
}

class CTownObject {
 public:
  virtual ~CTownObject() = default;

  // The per-frame step of an animated object at its cell.
  virtual void StepAnimation(int column, int row) { (void)column, (void)row; }
  // The graphics record the object draws from; null when it has none.
  virtual const CTownObjectGfx* GetGfx() const = 0;
  // The variant within the class (gates: 0 to 7, 6 and 7 closed).
  virtual int32_t SubVariant() const { return 0; }
  // A template reads its class values and its graphics record from its ".let" file.
  virtual bool Load(const std::string& fileName) { return (void)fileName, false; }
  // The object's picture at its cell, and its overlays (none by default).
  virtual void Draw(CLightningView& view, int column, int row);
  virtual void DrawOverlays(CLightningView& view, int column, int row) { (void)view, (void)column, (void)row; }
  // The graphics the object owns released (the shared records of a class are not its own).
  virtual void ReleaseGfx() {}
  // The whole picture on a 2D target (the build menu's preview), clipped to `clip`.
  virtual void DrawPicture2D(int32_t x, int32_t y, NSkarnel::IRenderer2D& target, uint32_t colour,
                             const NPlexa::CRect& clip);
  // The picture under construction as a reference of the caller's own with its first frame;
  // 0 for none (only the classes with a build progress have one).
  virtual NSkarnel::TextureHandle ConstructionPicture(NPlexa::CRect& frame, int16_t& offsetX, int16_t& offsetY) const {
    return (void)frame, (void)offsetX, (void)offsetY, 0;
  }

  int32_t type = 0;
  // 0 normal, 1 drawn translucent, 2 translucent while the battle display is on.
  int32_t displayState = 0;
  // Set and cleared by the view: the object glows while the view's highlight fades.
  uint8_t highlight = 0;
};
