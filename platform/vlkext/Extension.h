#pragma once
// The engine extension: the game's own render features in numbered slots (each may be
// absent) and the engine's named options from "engine.ini".

#include "skarnel/Skarnel.h"

namespace NVlkExt {

constexpr int kFeatureCount = 14;

class IExtension {
 public:
  // The feature object of the slot, or nullptr when the slot is empty or out of range.
  virtual void* GetFeature(int index) = 0;
  // Frees the features' device resources before a device reset ...
  virtual void ExitResources() = 0;
  // ... and makes them again after it.
  virtual void InitResources() = 0;
  // A named option; unknown names give 0 and false.
  virtual int GetIntOption(const char* name) = 0;
  virtual bool GetBoolOption(const char* name) = 0;

 protected:
  virtual ~IExtension() = default;
};

// Starts the extension on the engine's interfaces and reads the options; nullptr on failure.
IExtension* CV2Extension(NSkarnel::IExceptionFactory* factory, NSkarnel::IRenderer* renderer,
                         NSkarnel::IRenderer2D* renderer2D, NSkarnel::IRenderer3D* renderer3D,
                         NSkarnel::ITextureManager* textures, NSkarnel::IScene* scene);
void ReleaseExtension(IExtension* extension);

}  // namespace NVlkExt
