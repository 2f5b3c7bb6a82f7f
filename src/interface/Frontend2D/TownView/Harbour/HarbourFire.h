#pragma once
// Fire and smoke of the town view: flames of burning buildings with rising smoke, the smoke of
// damaged cannon towers and the dust of fallen ones, drawn as depth-sorted sprites inside the
// view's frame. One fire list, one particle list and one set of eleven textures for the whole
// program.

#include <cstddef>
#include <cstdint>
#include <vector>

class CLightningView;

struct SFire {
  uint32_t id = 0;
  float x = 0, y = 0, z = 0, base = 0;
};

struct SParticle {
  float life = 0, totalLife = 0;
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float width = 0, height = 0, growWidth = 0, growHeight = 0;
  float base = 0;
  uint32_t colour = 0, endColour = 0, startColour = 0;
};

namespace NHarbourFire {
constexpr size_t kMaxFires = 1000;
constexpr int kTextures = 11;
constexpr int kFlameWidth = 32, kFlameHeight = 64, kSmokeSize = 128;

// The eleven textures (smoke, then the ten flame frames); each replaces the one held before.
void LoadFireAnimation();
// Both lists emptied, the emission clock and flame frame back to 0, the textures released.
void ClearFires();
// Refused when 1,000 fires burn; else before the first fire whose y is equal or greater.
bool AddFire(uint32_t id, float x, float y, float z, float base);
void RemoveFire(uint32_t id);
void AddSmoke(float x, float y, float z, uint32_t startColour, uint32_t endColour);
void AddDustCloud(float x, float y);
// The frame's fire and smoke: emission, flames, the particles aged and drawn. The view's
// geometry comes from the view; without a 2D renderer only the lists advance.
void DrawFires(CLightningView& view, float seconds);
// Ages the particles by the frame (removing the dead) without drawing.
void StepParticles(float seconds);

const std::vector<SFire>& Fires();
const std::vector<SParticle>& Particles();
int FlameFrame();
float EmissionClock();
uint32_t Texture(int index);
}  // namespace NHarbourFire
