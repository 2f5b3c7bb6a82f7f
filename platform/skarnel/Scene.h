#pragma once
// The scene interface: the engine's fixed-step clock and frame update, and the creation of
// engine objects.

namespace NSkarnel {

class IScene {
 public:
  // True once for each due fixed logic step, false when none is left.
  virtual bool IsLogicStepDue() = 0;
  // The frame update. When no logic step has been granted since the previous update it waits
  // until the next one is due, so that a frame loop with nothing to do does not spin.
  virtual void Update() = 0;
  // An engine object of the interface id, or nullptr when the engine has no such object.
  virtual void* CreateObject(int interfaceId, const char* name, const void* args) = 0;
  // Whether an engine object supports the interface id.
  virtual bool SupportsInterface(void* object, int interfaceId) = 0;

 protected:
  virtual ~IScene() = default;
};

}  // namespace NSkarnel
