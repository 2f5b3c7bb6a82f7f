#pragma once
// The extension's feature objects, by slot. A slot is empty (GetFeature gives nullptr) when the
// feature is switched off by the options or there is no device that draws.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "skarnel/Types.h"

namespace NVlkExt {

// Feature slots.
constexpr int kFeatureSeaChart = 0;
constexpr int kFeatureShipScene = 1;
constexpr int kFeatureWater = 2;
constexpr int kFeatureReflection = 5;
constexpr int kFeatureParticles = 8;
constexpr int kFeatureParticleLoader = 11;

// Feature 0: the sea chart's background, drawn from square picture tiles of a folder named
// "map<column>_<row>.yor", loaded when first seen and kept in a cache of the most recently
// drawn ones. A tile that is missing, does not decode or has another size is drawn as sea and
// logged once.
class ISeaChart {
 public:
  static constexpr int kTileSize = 256;
  static constexpr uint32_t kSeaColour = 0xFF4E80A8u;
  // The tile folder (ending in a separator), the size of the area drawn and how many tiles the
  // cache keeps. Replaces an earlier set-up and empties the cache.
  virtual void Init(const char* folder, int width, int height, int cacheSize) = 0;
  // Draws the chart from the map point (originX, originY) at the screen point (screenX,
  // screenY), width x height of Init, into the 2D renderer's current pass.
  virtual void Draw(int originX, int originY, int screenX, int screenY) = 0;
  // Frees the cached tiles.
  virtual void Release() = 0;
  // Tiles held by the cache now (the benchmark and the tests read it).
  virtual int CachedTiles() const = 0;

 protected:
  virtual ~ISeaChart() = default;
};

// Feature 1: the ships. The shipyard's picture of one ship is built here; the sea battle's ship
// scene, the picking of 3D objects and the per-tick step join this object with the sea battle.
class IShipScene {
 public:
  static constexpr int kShipTypes = 18;
  // Draws a ship of the type (0 .. 17) under the nation's flag (0 England, 1 France, 2 Holland,
  // 3 Spain, others a black flag) into the viewport of the bound target, over what is there:
  // only the depth is cleared. False, drawing nothing, for another type or when its model
  // cannot be loaded.
  virtual bool DrawShipPicture(int shipType, int nation, const NSkarnel::Viewport& viewport) = 0;
  // One world tick of the played sea battle that holds the world.
  virtual void StepBattle() = 0;
  // The id of the scene's 3D object (a harbour's convoy or ship) under the screen point, seen
  // through the 3D renderer's present view and projection; false when none lies there. The
  // ships join the scene with the harbour: until then nothing is found.
  virtual bool PickObject(int /*x*/, int /*y*/, uint32_t& /*id*/) { return false; }

 protected:
  virtual ~IShipScene() = default;
};

// Feature 2: an animated water plane around the origin at height 0, drawn with the scene that
// was current at its set-up.
class IWaterSurface {
 public:
  // A plane of size x size scene units in gridWidth x gridHeight cells (1 .. 256 each), with the
  // colours and waves of the settings file. flag 1 computes the waves and the reflection's
  // lookup per vertex (a finer grid for older devices); 0 per pixel. Replaces an earlier set-up.
  // False (no water) when the file is missing or damaged or a value is out of range.
  virtual bool Setup(float size, int gridWidth, int gridHeight, const char* settingsFile, int flag) = 0;
  // One 40 ms step of the waves.
  virtual void Step() = 0;
  // The mirrored scene to show on the water until the next call; texture 0 shows none.
  virtual void SetReflection(uint32_t texture, const glm::mat4& textureMatrix) = 0;
  // Takes the water out of its scene and frees it.
  virtual void Release() = 0;

 protected:
  virtual ~IWaterSurface() = default;
};

// Feature 5: a render target for the mirrored scene.
class IReflectionTarget {
 public:
  // A target of width x height pixels (16 .. 4096); false when it cannot be made.
  virtual bool Setup(int width, int height) = 0;
  // Draws into the target from here on: the 3D renderer's view is mirrored in the plane through
  // the point with the normal, and what lies below the plane is cut away.
  virtual void BeginPass(const glm::vec3& point, const glm::vec3& normal) = 0;
  // Back to the target, viewport, view and clipping from before BeginPass.
  virtual void EndPass() = 0;
  // The target's texture; 0 when there is none.
  virtual uint32_t GetTexture() = 0;
  // From scene coordinates to the texture's coordinates (projective, divide by w).
  virtual glm::mat4 GetTextureMatrix() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IReflectionTarget() = default;
};

// Feature 8: steps and draws every particle emitter.
class IParticleRenderer {
 public:
  virtual bool Init() = 0;
  // One 40 ms step of every emitter.
  virtual void Step() = 0;
  // Draws the particles with the 3D renderer's present transforms.
  virtual void Render() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IParticleRenderer() = default;
};

// An emitter of a definition: a handle the caller only passes back.
class IParticleEmitter {
 protected:
  virtual ~IParticleEmitter() = default;
};

// A particle-system definition loaded from a file: it makes emitters.
class IParticleDefinition {
 public:
  // An emitter at the point, its sizes and speeds times scale (0.01 .. 100).
  virtual IParticleEmitter* CreateEmitter(float x, float y, float z, float scale) = 0;
  // Whether the emitter is one of this definition's and still runs (a burst ends by itself).
  virtual bool HasEmitter(IParticleEmitter* emitter) = 0;
  virtual void RemoveEmitter(IParticleEmitter* emitter) = 0;

 protected:
  virtual ~IParticleDefinition() = default;
};

// Feature 11: loads particle-system definitions.
class IParticleLoader {
 public:
  // nullptr (with the file and line in the log) when the file is missing or damaged.
  virtual IParticleDefinition* Load(const char* file) = 0;
  // Frees the definition with its emitters.
  virtual void Release(IParticleDefinition* definition) = 0;

 protected:
  virtual ~IParticleLoader() = default;
};

}  // namespace NVlkExt
