/*
 * Keeps the town view's fire and smoke in one lazily made static state: fires sorted by y, a flat
 * particle list, an emission clock, the flame frame and eleven texture handles. The Add and Remove
 * calls change the lists. Each frame, DrawFires emits smoke for every fire, draws the flames with
 * the current frame, ages the particles through StepParticles and draws the survivors. Every
 * sprite goes through DrawSprite with a depth from the shared camera. The textures are empty until
 * LoadFireAnimation, and ClearFires drops everything including them.
 */
#include "Frontend2D/TownView/Harbour/HarbourFire.h"

#include <cmath>
#include <cstdio>

#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "skarnel/Renderer2D.h"
#include "skarnel/TextureManager.h"

namespace NHarbourFire {
namespace {
struct SState {
  std::vector<SFire> fires;
  std::vector<SParticle> particles;
  float clock = 0.0f;
  int frame = 0;
  NSkarnel::TextureHandle textures[kTextures] = {};
};

// The texture's colour and alpha times the constant colour, nearest texel: the flames in their
// tint, the smoke fading in its colour.
constexpr uint32_t kSpriteMode = 15;

SState& State() {
  // Made on first use, so calls before any setup see empty lists.
  static SState state;
  return state;
}

int Random() { return InterfaceRandom().Next(); }

// Each channel from the end colour towards the start colour by the share of life left.
uint32_t Blend(uint32_t start, uint32_t end, float share) {
  // Works per byte, alpha included. Start 0xB4646464, end 0x00646464 and share 0.5 give
  // 0x5A646464; share 1 gives the start colour and share 0 the end.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float s = float((start >> shift) & 0xFF), e = float((end >> shift) & 0xFF);
    const float v = e + (s - e) * share;
    // Each channel is clamped to 0..255 and rounded before being packed back.
    out |= uint32_t(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))) << shift;
  }
  return out;
}

SParticle Smoke(float x, float y, float z, float base, uint32_t start, uint32_t end) {
  SParticle p;
  // Smoke lives eight seconds and grows 22 units a second, from 30 to 206 across.
  p.life = p.totalLife = 8.0f;
  p.x = x, p.y = y, p.z = z;
  p.vx = float(Random() - 16384) * 0.0007f;
  p.vy = 0.0f;
  p.vz = float(Random()) * 0.00062f + 30.0f;
  p.width = p.height = 30.0f;
  p.growWidth = p.growHeight = 22.0f;
  // The ground line stays where the puff started, so its depth sorting does not follow it up.
  p.base = base;
  p.colour = p.startColour = start;
  p.endColour = end;
  return p;
}

// A sprite on the view: its left and top edges, its ground line and size in screen pixels,
// drawn with the depth of its ground line when any of it lies on the screen.
void DrawSprite(NSkarnel::IRenderer2D& r, int left, int top, int g, int width, int height, int screenWidth,
                int screenHeight, uint16_t sw, uint16_t sh) {
  const int right = left + width, bottom = top + height;
  // Drawn only when the left or right edge lies inside the screen's width and the top or bottom
  // edge inside its height.
  const bool across = (left >= 0 && left < screenWidth) || (right >= 0 && right < screenWidth);
  const bool down = (top >= 0 && top < screenHeight) || (bottom >= 0 && bottom < screenHeight);
  if (!across || !down) return;
  const CViewCamera& camera = GetViewCamera();
  // Both depths are taken from the ground line g. d0 is for the height g - top, and d1 is for that
  // height plus the sprite's height. The rectangle gets d1 and the step d0 - d1.
  const float d1 = camera.GetSpriteDepth(float(g), float(g - top + height));
  const float d0 = camera.GetSpriteDepth(float(g), float(g - top));
  r.DrawDepthRect(left, top, d1, width, height, d0 - d1, 0, 0, sw, sh);
}
}  // namespace

void LoadFireAnimation() {
  SState& s = State();
  if (!g_pTextureMgr) return;
  // Index 0 is the smoke texture; indices 1 to 10 are the flame frames Fire_000 to Fire_009.
  for (int i = 0; i < kTextures; ++i) {
    char name[48];
    if (i == 0)
      std::snprintf(name, sizeof name, "Stadtansicht3D/KanonenRauch05.yor");
    else
      std::snprintf(name, sizeof name, "Stadtansicht3D/Fire_%03d.yor", i - 1);
    const NSkarnel::TextureHandle loaded = g_pTextureMgr->LoadTexture(name);
    // The old handle is released only after the new one is loaded, and a zero handle is not
    // released.
    if (s.textures[i]) g_pTextureMgr->ReleaseTexture(s.textures[i]);
    s.textures[i] = loaded;
  }
}

void ClearFires() {
  SState& s = State();
  s.fires.clear();
  s.particles.clear();
  s.clock = 0.0f;
  s.frame = 0;
  for (NSkarnel::TextureHandle& t : s.textures) {
    // Without a texture manager nothing is released, but the handles are still zeroed.
    if (t && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(t);
    t = 0;
  }
}

bool AddFire(uint32_t id, float x, float y, float z, float base) {
  std::vector<SFire>& fires = State().fires;
  // The 1,001st fire is refused and the list stays as it was.
  if (fires.size() >= kMaxFires) return false;
  auto at = fires.begin();
  while (at != fires.end() && at->y < y) ++at;
  fires.insert(at, SFire{id, x, y, z, base});
  return true;
}

void RemoveFire(uint32_t id) {
  std::vector<SFire>& fires = State().fires;
  // Only the first fire with the id is removed; an unknown id changes nothing.
  for (auto it = fires.begin(); it != fires.end(); ++it)
    if (it->id == id) {
      fires.erase(it);
      return;
    }
}

void AddSmoke(float x, float y, float z, uint32_t startColour, uint32_t endColour) {
  // The puff's ground line is its own starting y.
  State().particles.push_back(Smoke(x, y, z, y, startColour, endColour));
}

void AddDustCloud(float x, float y) {
  std::vector<SParticle>& particles = State().particles;
  // Dust is 80 x 60 and grows 15 a second, fading to the same colour with alpha 0.
  const auto dust = [&](float life, float z, float vx, float vy, float vz, uint32_t start) {
    SParticle p;
    p.life = p.totalLife = life;
    p.x = x, p.y = y, p.z = z;
    p.vx = vx, p.vy = vy, p.vz = vz;
    p.width = 80.0f, p.height = 60.0f;
    p.growWidth = p.growHeight = 15.0f;
    p.base = y;
    p.colour = p.startColour = start;
    p.endColour = 0x00AAAA96u;
    particles.push_back(p);
  };
  // A hundred puffs spread flat from the point. Puff i moves at speed i*0.5 in the direction of i
  // radians, so puff 0 stays put.
  for (int i = 0; i < 100; ++i)
    dust(2.0f, 20.0f, float(i) * std::cos(float(i)) * 0.5f, float(i) * std::sin(float(i)) * 0.5f, 0.0f, 0x64AAAA96u);
  // Fifteen shorter-lived puffs stacked from height 20 to 93.5. Each sinks faster the higher it
  // starts, puff 14 at about 37 a second.
  for (int i = 0; i < 15; ++i) dust(1.5f, 20.0f + 5.25f * float(i), 0.0f, 0.0f, -2.6666667f * float(i), 0xA0AAAA96u);
}

void StepParticles(float seconds) {
  std::vector<SParticle>& particles = State().particles;
  size_t kept = 0;
  for (SParticle& p : particles) {
    p.life -= seconds;
    // The test as written also drops a NaN life; dead particles are not copied forward.
    if (!(p.life > 0.0f)) continue;
    p.x += p.vx * seconds, p.y += p.vy * seconds, p.z += p.vz * seconds;
    p.width += p.growWidth * seconds, p.height += p.growHeight * seconds;
    // The share of life left: 4 of 8 seconds gives 0.5, halfway between the two colours.
    p.colour = Blend(p.startColour, p.endColour, p.totalLife > 0.0f ? p.life / p.totalLife : 0.0f);
    // Compacts in place in the same order; kept never passes the element being read.
    particles[kept++] = p;
  }
  particles.resize(kept);
}

void DrawFires(CLightningView& view, float seconds) {
  SState& s = State();
  // Emission: five puffs a second for every fire; what is left of the clock carries over.
  s.clock += seconds;
  // For example, a clock of 0.45 gives n = 2 puffs per fire and leaves 0.05.
  const int n = int(s.clock * 5.0f);
  s.clock -= float(n) * 0.2f;
  for (const SFire& f : s.fires)
    for (int i = 0; i < n; ++i) s.particles.push_back(Smoke(f.x, f.y, f.z, f.base, 0xB4646464u, 0x00646464u));
  // The flame frame moves one step per emission period and wraps after 10, selecting textures 1 to
  // 10.
  s.frame = (s.frame + n) % 10;

  NSkarnel::IRenderer2D* r = g_pRenderer2D;
  // Map units to screen pixels: zoom 2 halves every sprite, and a zoom that is not positive counts
  // as 1.
  const float scale = view.GetZoom() > 0.0f ? 1.0f / view.GetZoom() : 1.0f;
  const CLightningView::SViewRect& v = view.GetViewRect();
  const NPlexa::CPoint offset = view.GetMapOffset();
  const int width = view.Width(), height = view.Height();
  // The interface drawn after the town keeps the blend it had: flames add, smoke masks.
  const uint32_t blend = r ? r->SetBlendMode(2) : 0;
  if (r) {
    r->SetDrawMode(kSpriteMode);
    // Setting 4 is set to 1 for the flames and put back to its earlier value afterwards.
    const uint32_t reference = r->SetRenderSetting(4, 1);
    r->SetColor(0xFFFBFFFFu);
    r->SetTexture(s.textures[1 + s.frame]);
    const int w = int(scale * kFlameWidth), h = int(scale * kFlameHeight);
    for (const SFire& f : s.fires) {
      // The 32 x 64 flame is anchored 16 left and 32 above the fire's point, raised on screen by
      // its height z.
      const int left = int(scale * (float(offset.x) + f.x - 16.0f - v.left));
      const int top = int(scale * (float(offset.y) + f.y - f.z - 32.0f - v.top));
      const int g = int(scale * (float(offset.y) + f.base - v.top));
      DrawSprite(*r, left, top, g, w, h, width, height, kFlameWidth, kFlameHeight);
    }
    r->SetRenderSetting(4, reference);
  }
  // Aging comes after the flames but before the smoke, so this frame's new puffs have already
  // moved once when drawn.
  StepParticles(seconds);
  if (!r) return;
  if (!s.particles.empty()) {
    r->SetDrawMode(kSpriteMode);
    // Smoke uses its own blend mode 16 instead of the flames' mode 2.
    r->SetBlendMode(16);
    const uint32_t reference = r->SetRenderSetting(4, 1);
    r->SetTexture(s.textures[0]);
    for (const SParticle& p : s.particles) {
      r->SetColor(p.colour);
      const int left = int(scale * (float(offset.x) + p.x - p.width / 2.0f - v.left));
      const int top = int(scale * (float(offset.y) + p.y - p.z - p.height / 2.0f - v.top));
      const int g = int(scale * (float(offset.y) + p.base - v.top));
      DrawSprite(*r, left, top, g, int(scale * p.width), int(scale * p.height), width, height, kSmokeSize, kSmokeSize);
    }
    r->SetRenderSetting(4, reference);
  }
  r->SetBlendMode(blend);
}

const std::vector<SFire>& Fires() { return State().fires; }
const std::vector<SParticle>& Particles() { return State().particles; }
int FlameFrame() { return State().frame; }
float EmissionClock() { return State().clock; }
// An index outside 0 to 10 gives 0.
uint32_t Texture(int index) { return index >= 0 && index < kTextures ? State().textures[index] : 0; }
}  // namespace NHarbourFire
