#pragma once
// A static picture loaded from one image file, with LoadGfx to change it in code.

#include "plexa/Static.h"

namespace NPlexa {

class CStaticImg : public CStatic {
 public:
  using CStatic::CStatic;
  const char* ClassName() const override { return "CStaticImg"; }
  bool LoadGfx(const std::string& file) { return LoadImage(file); }
};

}  // namespace NPlexa
