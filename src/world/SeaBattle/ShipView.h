#pragma once
// What the ship containers, the sea-battle view and the screen read of a sea-battle ship.

#include <cstdint>

class CCannonDeck;

class IShipView {
 public:
  virtual ~IShipView() = default;

  // The key and the user pointer a container keeps with the ship.
  virtual void SetKey(uint32_t key) = 0;
  virtual uint32_t GetKey() const = 0;
  virtual void SetData(void* data) = 0;
  virtual void* GetData() const = 0;
  virtual void OnNotify(uint32_t what) = 0;
  // 4, 3, 2, 1 when the hull is down to less than a fifth, two fifths, ... of its maximum.
  virtual uint32_t GetDamageLevel() const = 0;
  virtual const CCannonDeck& GetCannonDeck() const = 0;
  virtual const float* GetTransform() const = 0;
  virtual float GetHeel() const = 0;
  virtual uint8_t GetShipType() const = 0;
  virtual uint8_t GetSlot() const = 0;
  virtual float GetHeading() const = 0;
  // 2 for the commanded ship, 1 for a marked target, else 0.
  virtual uint32_t GetMarker() const = 0;
  // 1 waiting, gone, escaped or a tower; 8 sinking deep; 4 sinking; 2 otherwise.
  virtual uint32_t GetStateClass() const = 0;
  virtual float GetBaseDepth() const = 0;
  // (x, 0, y, 0).
  virtual void GetPosition3D(float (&out)[4]) const = 0;
  // The reload progress of the port (true) or starboard battery as drawn: 0.3 + 0.7 f, 0 idle.
  virtual float GetReloadFraction(bool port) const = 0;
  // The point 100 units along an ordered heading, once the ship has turned 2° away from it.
  virtual bool GetCourseMarker(float& x, float& y) = 0;
  virtual float GetSpeedRatio() const = 0;
};
