#pragma once
// A town object: one thing drawn on the town map at a cell (a building, a house, a field, a
// street, wall or gate piece, a tree, a decoration). This is what the town view itself calls
// of it: its type number, display state and highlight flag, its graphics record (the picture
// the view picks by), its per-frame step, and its variant within its class. The classes of the
// types, their loading and drawing belong to the town objects.

#include <cstdint>

class CTownObjectGfx;

class CTownObject {
 public:
  virtual ~CTownObject() = default;

  // The per-frame step of an animated object at its cell.
  virtual void StepAnimation(int column, int row) { (void)column, (void)row; }
  // The graphics record the object draws from; null when it has none.
  virtual const CTownObjectGfx* GetGfx() const = 0;
  // The variant within the class (gates: 0 to 7, 6 and 7 closed).
  virtual int32_t SubVariant() const { return 0; }

  int32_t type = 0;
  // 0 normal, 1 drawn translucent, 2 translucent while the battle display is on.
  int32_t displayState = 0;
  // Set and cleared by the view: the object glows while the view's highlight fades.
  uint8_t highlight = 0;
};
