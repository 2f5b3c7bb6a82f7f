#pragma once
// The root drawable of a screen file.

#include "plexa/Drawable.h"

namespace NPlexa {

class CScreen : public CDrawable {
 public:
  using CDrawable::CDrawable;
  const char* ClassName() const override { return "CScreen"; }
};

}  // namespace NPlexa
