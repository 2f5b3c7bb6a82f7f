#pragma once
// The 3D renderer. Its operations come with the scene drawing code.

namespace NSkarnel {

class IRenderer3D {
 protected:
  virtual ~IRenderer3D() = default;
};

}  // namespace NSkarnel
