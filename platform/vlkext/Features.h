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
constexpr int kFeatureCoast = 3;
constexpr int kFeatureFly = 4;
constexpr int kFeatureReflection = 5;
constexpr int kFeatureSeaEnvironment = 7;
constexpr int kFeatureParticles = 8;
constexpr int kFeatureBallRenderer = 9;
constexpr int kFeatureWhitecaps = 10;
constexpr int kFeatureParticleLoader = 11;

// What the ship scene draws of one ship of the sea battle, as the game hands it over each frame.
struct SShipPose {
  static constexpr int kMaxFlashes = 16;
  int type = 0;                 // hull type, 0 .. 17
  uint32_t damageLevel = 0;     // 0 intact .. 4 less than a fifth of the hull left
  float transform[16] = {};     // world matrix, rows (translation in the fourth row)
  uint32_t marker = 0;          // 0 none, 1 a marked target, 2 the commanded ship
  uint32_t stateClass = 2;      // 1 waiting/gone/tower, 2 afloat, 4 sinking, 8 sinking deep
  float x = 0, y = 0;           // battle point (x, 0, y)
  float heading = 0;            // radians, ahead is (sin, cos)
  float sailRatio = 0;          // 0 sails furled .. 1 full sail
  float reload[2] = {};         // port, starboard: 0 idle, else 0.3 + 0.7 of the reload done
  bool hasCourse = false;       // the course marker at (courseX, 0, courseY)
  float courseX = 0, courseY = 0;
  int flashCount = 0;           // muzzle flashes of cannons that fired this tick
  float flashes[kMaxFlashes][3] = {};
  uint32_t id = 0;              // what picking answers for the ship (the battle's slot)
  float radius = 0;             // the hull's half length, the reach of a pick around (x, y)
};

// The ships a ship scene draws: the game walks its container and hands each ship over.
class IShipList {
 public:
  virtual void ForEachShip(void (*visit)(const SShipPose& pose, void* context), void* context) = 0;

 protected:
  virtual ~IShipList() = default;
};

// The cannon balls the ball renderer draws: (x, height, y) of every ball in flight.
class IBallList {
 public:
  virtual int BallCount() = 0;
  virtual bool GetBall(int index, float (&position)[3]) = 0;

 protected:
  virtual ~IBallList() = default;
};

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
  // The id of the scene's 3D object under the screen point, seen through the 3D renderer's
  // present view and projection: a battle ship's id (its slot) within its radius of the point,
  // the nearest when several are; false when none lies there. The harbour's convoys and ships
  // join the scene with the harbour: until then only the battle's ships are found.
  virtual bool PickObject(int x, int y, uint32_t& id) {
    (void)x, (void)y, (void)id;
    return false;
  }

  // The battle's ships (nullptr: none), drawn by RenderPass until the scene is released.
  virtual void SetShips(IShipList* ships) = 0;
  // Ship detail 0 low, 1 normal, 2 high (sails and flashes from 1, the fine hulls at 2).
  virtual void SetDetail(int level) = 0;
  // Items, shown at (x, height, y) or hidden: 0 .. 7 the arena's obstacles (rocks), 8 .. 22 the
  // stone feet of a harbour battle's 15 cannon positions where the towers meet the water.
  virtual void SetItem(int index, bool visible, float x, float height, float y) = 0;
  static constexpr int kObstacleItems = 8, kCannonItems = 15, kFirstCannonItem = kObstacleItems;
  static constexpr int kItems = kObstacleItems + kCannonItems;
  // Passes: 4 the water mask (stencil), 2 the mirrored ships, 12 the marker rings and course
  // markers under the water line, 6 hulls, sails, obstacles and flashes. reflection 1 inside a
  // reflection pass.
  virtual void RenderPass(int pass, int reflection) = 0;
  static constexpr int kPassMask = 4, kPassMirrored = 2, kPassMarkers = 12, kPassShips = 6;
  // Forgets the ships and hides every item.
  virtual void ReleaseScene() = 0;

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
  // The fine detail switch: waves and glints per pixel (on) or only per vertex (off).
  virtual void SetDetail(bool on) = 0;
  // Multiplies the water's colours (1, 1, 1 keeps those of the settings file).
  virtual void SetColour(float red, float green, float blue) = 0;
  // A ripple ring of a slot (0 .. kRipples - 1) at (x, y, z) with a strength; 0 or less ends it.
  static constexpr int kRipples = 21;
  virtual void SetRipple(int slot, float x, float y, float z, float strength) = 0;
  // Draws the water now with the 3D renderer's present transforms (the tilted views draw it
  // themselves rather than with their scene's root).
  virtual void Render() = 0;
  // Moves the plane's centre to (x, 0, z); the set-up puts it at the origin.
  virtual void SetCentre(float x, float z) = 0;
  // True when drawing the water now, with the 3D renderer's present transforms, would paint
  // every pixel of the viewport without blending: whatever the frame's colour was cleared to
  // would not show. False when that is not known.
  virtual bool CoversView() const { return false; }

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

// Feature 3: the harbour's coast with its surf, from a ".coa" coast file.
class ICoast {
 public:
  // Loads the coast and the surf picture; false (no coast) when the file is missing or damaged.
  virtual bool Load(const char* coastFile, const char* surfImage) = 0;
  // Moves the coast's origin to (x, 0, z) of the scene.
  virtual void Place(float x, float z) = 0;
  // The coast model's vertices (x, height, y every stride floats) for the arena's coast line.
  virtual const float* GetVertices() = 0;
  virtual uint32_t GetVertexStride() = 0;
  virtual uint32_t GetVertexCount() = 0;
  // One 40 ms step of the surf.
  virtual void Step() = 0;
  virtual void Render() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~ICoast() = default;
};

// Feature 4: the gulls circling the camera's fly-around at the end of a sea battle.
class IFlyObject {
 public:
  virtual void Start() = 0;
  virtual void Step() = 0;
  virtual void Render() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IFlyObject() = default;
};

// Feature 7: the sea environment around the arena (islands, reefs, the open sea's colour).
class ISeaEnvironment {
 public:
  static constexpr int kSeaVariants = 15;
  static constexpr int kHarbour = 16;
  // variant 0 .. 14 a sea battle's sea (town -1, the rest 0); kHarbour the harbour of the town
  // (its map number) on a grid of columns x rows tiles of 160 units from the tile offset.
  virtual bool Init(int variant, int town, int columns, int rows, int offsetX, int offsetY) = 0;
  virtual void Render() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~ISeaEnvironment() = default;
};

// Feature 9: the flying cannon balls of a ball list.
class IBallRenderer {
 public:
  // The ball's look from a particle definition file, the balls from the list.
  virtual bool Init(const char* file, IBallList* balls) = 0;
  virtual void Render() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IBallRenderer() = default;
};

// Feature 10: whitecaps on the open sea: count patches of life steps, respawned spread apart.
class IWhitecaps {
 public:
  virtual bool Init(int perCell, int cells, int spread) = 0;
  virtual void Step() = 0;
  virtual void Render() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~IWhitecaps() = default;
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
  // Adds to the emitter's motion (its particles are born moving with it); false when the
  // emitter is not one of this definition's running ones.
  virtual bool AddMotion(IParticleEmitter* emitter, float dx, float dy, float dz) = 0;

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
