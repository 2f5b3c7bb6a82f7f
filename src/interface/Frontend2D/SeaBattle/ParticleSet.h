#pragma once
// The sea's particle systems (explosions, splashes, smoke, ball trails, sail shreds, the range
// ring and the sinking wrecks' spray) and the cannon-ball renderer, loaded through the engine
// extension from "CV2Particle/". One set at a time; each scene set-up loads it anew.

#include <cstdint>
#include <memory>

namespace NVlkExt {
class IParticleRenderer;
class IParticleDefinition;
class IBallRenderer;
class IBallList;
}  // namespace NVlkExt

class CBulletArray;
class CBallList;

// Effect kinds of EmitEffect.
enum EParticleEffect : uint8_t {
  PARTICLE_EXPLOSION = 0,
  PARTICLE_SPLASH = 1,
  PARTICLE_COAST_HIT = 2,
  PARTICLE_SAIL_SHRED = 3,
  PARTICLE_SMOKE = 4,
  PARTICLE_TAIL = 5,
  PARTICLE_CHIMNEY = 6,
  PARTICLE_ROCKET_SMOKE = 7,
  PARTICLE_SINK_SPLASH = 8,
};

class CParticleSet {
 public:
  static constexpr int kExplosions = 5, kSplashes = 3, kSailShreds = 2;
  static constexpr const char* kBallFile = "CV2Particle/CannonBall.txt";

  CParticleSet();
  ~CParticleSet();
  CParticleSet(const CParticleSet&) = delete;
  CParticleSet& operator=(const CParticleSet&) = delete;

  NVlkExt::IParticleRenderer* GetManager() const { return m_pManager; }
  NVlkExt::IBallRenderer* GetBallRenderer() const { return m_pBalls; }
  NVlkExt::IParticleDefinition* GetExplosion(int i) const { return i >= 0 && i < kExplosions ? m_apExplosion[i] : nullptr; }
  NVlkExt::IParticleDefinition* GetSplash(int i) const { return i >= 0 && i < kSplashes ? m_apSplash[i] : nullptr; }
  NVlkExt::IParticleDefinition* GetCoastHit() const { return m_pCoastHit; }
  NVlkExt::IParticleDefinition* GetSailShred(int i) const { return i >= 0 && i < kSailShreds ? m_apSailShred[i] : nullptr; }
  NVlkExt::IParticleDefinition* GetSmoke() const { return m_pSmoke; }
  NVlkExt::IParticleDefinition* GetTail() const { return m_pTail; }
  NVlkExt::IParticleDefinition* GetRange() const { return m_pRange; }
  NVlkExt::IParticleDefinition* GetChimney() const { return m_pChimney; }
  NVlkExt::IParticleDefinition* GetSinkSplash() const { return m_pSinkSplash; }
  NVlkExt::IParticleDefinition* GetFire() const { return m_pFire; }
  NVlkExt::IParticleDefinition* GetRocketSmoke() const { return m_pRocketSmoke; }

 private:
  friend void LoadParticleSystems(const CBulletArray* balls);
  friend void ReleaseParticleSystems();
  friend void EmitEffect(const float (&position)[3], uint8_t kind, float scale);
  friend void EmitRangeRing(float x, float y, float radius);
  friend void StepParticles();
  friend void DrawParticles();

  void Load(const CBulletArray* balls);
  void Release();

  NVlkExt::IParticleRenderer* m_pManager = nullptr;
  NVlkExt::IBallRenderer* m_pBalls = nullptr;
  NVlkExt::IParticleDefinition* m_apExplosion[kExplosions] = {};
  NVlkExt::IParticleDefinition* m_apSplash[kSplashes] = {};
  NVlkExt::IParticleDefinition* m_pCoastHit = nullptr;
  NVlkExt::IParticleDefinition* m_apSailShred[kSailShreds] = {};
  NVlkExt::IParticleDefinition* m_pSmoke = nullptr;
  NVlkExt::IParticleDefinition* m_pTail = nullptr;
  NVlkExt::IParticleDefinition* m_pRange = nullptr;
  NVlkExt::IParticleDefinition* m_pChimney = nullptr;
  NVlkExt::IParticleDefinition* m_pSinkSplash = nullptr;
  NVlkExt::IParticleDefinition* m_pFire = nullptr;
  NVlkExt::IParticleDefinition* m_pRocketSmoke = nullptr;
  // The balls in flight as the ball renderer reads them.
  std::unique_ptr<CBallList> m_pBallList;
};

// Releases the current set and loads a new one; the balls (a sea battle's, or none) fly with the
// cannon-ball renderer.
void LoadParticleSystems(const CBulletArray* balls);
// Releases the current set, if any.
void ReleaseParticleSystems();
// One 40 ms step of every system, and their drawing with the cannon balls.
void StepParticles();
void DrawParticles();
// One effect of the kind (0 .. 8) at (battle x, height, battle y); the scale counts for smoke
// only. Nothing without a set, without the kind's system, or for a kind above 8.
void EmitEffect(const float (&position)[3], uint8_t kind, float scale);
// The 48 points of the range ring around a battle point, at height 1.
void EmitRangeRing(float x, float y, float radius);
// The single set, or none.
CParticleSet* GetParticleSet();
