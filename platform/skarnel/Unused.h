#pragma once
// The seventh interface the engine hands out; the game never calls it.

namespace NSkarnel {

class IUnused {
 protected:
  virtual ~IUnused() = default;
};

}  // namespace NSkarnel
