#pragma once
// The 2D renderer. Its operations come with the 2D drawing code.

namespace NSkarnel {

class IRenderer2D {
 protected:
  virtual ~IRenderer2D() = default;
};

}  // namespace NSkarnel
