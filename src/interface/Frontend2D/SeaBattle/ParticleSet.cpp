/*
 * Keeps one CParticleSet in a file-wide pointer and runs the sea's effects through it.
 * LoadParticleSystems releases any old set, then has the new one take three things from the engine
 * extension's features: the particle renderer, the ball renderer (only when balls are given) and
 * every definition file. ReleaseParticleSystems gives them back in the reverse order.
 * StepParticles and DrawParticles drive the renderers each frame, while EmitEffect and
 * EmitRangeRing start emitters on the loaded definitions. A feature or file the extension does not
 * provide stays null, and each entry point then skips just that part.
 */
#include "Frontend2D/SeaBattle/ParticleSet.h"

#include <cmath>
#include <cstdio>

#include "Base/ExtLoader.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "SeaBattle/BulletArray.h"
#include "vlkext/Features.h"

// The balls of a sea battle in flight, read afresh on every draw.
class CBallList final : public NVlkExt::IBallList {
 public:
  // Holds the bullet array itself rather than a copy, so every read sees the balls where they fly
  // now; a null array counts as no balls.
  explicit CBallList(const CBulletArray* balls) : m_pBalls(balls) {}
  int BallCount() override { return m_pBalls ? m_pBalls->GetBallCount() : 0; }
  // Fails for an index outside 0 .. count - 1 or when the array has no ball storage, leaving
  // position untouched; otherwise copies the three coordinates.
  bool GetBall(int index, float (&position)[3]) override {
    if (!m_pBalls || index < 0 || index >= m_pBalls->GetBallCount() || !m_pBalls->GetBalls()) return false;
    const CBullet& ball = m_pBalls->GetBalls()[index];
    for (int i = 0; i < 3; ++i) position[i] = ball.pos[i];
    return true;
  }

 private:
  const CBulletArray* m_pBalls;
};

namespace {
// The one live set; the friend functions below reach its private definitions directly.
std::unique_ptr<CParticleSet> g_pParticles;

NVlkExt::IParticleLoader* Loader() {
  CCV2ExtLoader* loader = GetExtLoader();
  return loader ? static_cast<NVlkExt::IParticleLoader*>(loader->GetFeature(NVlkExt::kFeatureParticleLoader)) : nullptr;
}

// A definition whose file did not load is null, so its effect is simply skipped.
void Emit(NVlkExt::IParticleDefinition* system, float x, float height, float y, float scale) {
  if (system) system->CreateEmitter(x, height, y, scale);
}
}  // namespace

CParticleSet::CParticleSet() = default;
CParticleSet::~CParticleSet() = default;

void CParticleSet::Load(const CBulletArray* balls) {
  CCV2ExtLoader* loader = GetExtLoader();
  // Without the extension loader or its particle renderer nothing is loaded, and every pointer of
  // the set stays null.
  if (!loader) return;
  m_pManager = static_cast<NVlkExt::IParticleRenderer*>(loader->GetFeature(NVlkExt::kFeatureParticles));
  if (!m_pManager) return;
  m_pManager->Init();
  // The ball renderer is set up only for a battle's balls. It is handed the CBallList it reads on
  // each draw, so the list must outlive the renderer's use of it.
  if (balls) {
    m_pBalls = static_cast<NVlkExt::IBallRenderer*>(loader->GetFeature(NVlkExt::kFeatureBallRenderer));
    if (m_pBalls) {
      m_pBallList = std::make_unique<CBallList>(balls);
      m_pBalls->Init(kBallFile, m_pBallList.get());
    }
  }
  NVlkExt::IParticleLoader* files = Loader();
  if (!files) return;
  char name[64];
  // File numbers start at 1: slot 0 loads Explosion1.txt and slot 4 loads Explosion5.txt.
  for (int i = 0; i < kExplosions; ++i) {
    std::snprintf(name, sizeof name, "CV2Particle/Explosion%u.txt", unsigned(i + 1));
    m_apExplosion[i] = files->Load(name);
  }
  for (int i = 0; i < kSplashes; ++i) {
    std::snprintf(name, sizeof name, "CV2Particle/Splash%u.txt", unsigned(i + 1));
    m_apSplash[i] = files->Load(name);
  }
  m_pCoastHit = files->Load("CV2Particle/CoastHit.txt");
  for (int i = 0; i < kSailShreds; ++i) {
    std::snprintf(name, sizeof name, "CV2Particle/SailShred%u.txt", unsigned(i + 1));
    m_apSailShred[i] = files->Load(name);
  }
  m_pSmoke = files->Load("CV2Particle/Smoke.txt");
  m_pTail = files->Load("CV2Particle/Tail.txt");
  m_pRange = files->Load("CV2Particle/Range.txt");
  m_pChimney = files->Load("CV2Particle/Chimney.txt");
  m_pRocketSmoke = files->Load("CV2Particle/RocketSmoke.txt");
  m_pSinkSplash = files->Load("CV2Particle/SinkSplash.txt");
  m_pFire = files->Load("CV2Particle/Fire.txt");
}

// Each definition goes back to the loader and its pointer is cleared. The ball renderer is
// released before its CBallList is freed, because the renderer was given that list's pointer, and
// the particle renderer goes last, the reverse of Load.
void CParticleSet::Release() {
  if (NVlkExt::IParticleLoader* files = Loader()) {
    const auto give = [files](NVlkExt::IParticleDefinition*& system) {
      if (system) files->Release(system);
      system = nullptr;
    };
    for (auto*& s : m_apExplosion) give(s);
    for (auto*& s : m_apSplash) give(s);
    give(m_pCoastHit);
    for (auto*& s : m_apSailShred) give(s);
    give(m_pSmoke);
    give(m_pTail);
    give(m_pRange);
    give(m_pChimney);
    give(m_pSinkSplash);
    give(m_pRocketSmoke);
    give(m_pFire);
  }
  if (m_pBalls) m_pBalls->Release();
  m_pBalls = nullptr;
  m_pBallList.reset();
  if (m_pManager) m_pManager->Release();
  m_pManager = nullptr;
}

void LoadParticleSystems(const CBulletArray* balls) {
  // Releasing first keeps a single set alive: the old renderers are let go before the new set
  // initialises them again.
  ReleaseParticleSystems();
  g_pParticles = std::make_unique<CParticleSet>();
  g_pParticles->Load(balls);
}

void ReleaseParticleSystems() {
  if (!g_pParticles) return;
  g_pParticles->Release();
  g_pParticles.reset();
}

void StepParticles() {
  // Only the particle renderer is stepped; the ball renderer just renders what CBallList reports.
  if (g_pParticles && g_pParticles->m_pManager) g_pParticles->m_pManager->Step();
}

void DrawParticles() {
  if (!g_pParticles) return;
  // The balls are rendered before the particles.
  if (g_pParticles->m_pBalls) g_pParticles->m_pBalls->Render();
  if (g_pParticles->m_pManager) g_pParticles->m_pManager->Render();
}

void EmitEffect(const float (&position)[3], uint8_t kind, float scale) {
  CParticleSet* set = g_pParticles.get();
  // Kinds above PARTICLE_SINK_SPLASH are refused here, and nothing at all happens before a set is
  // loaded.
  if (!set || kind > PARTICLE_SINK_SPLASH) return;
  const float x = position[0], height = position[1], y = position[2];
  // The variants are drawn from the interface's own generator: a battle shown on screen must run
  // as the same battle without a screen.
  win::CRand& random = InterfaceRandom();
  switch (kind) {
    case PARTICLE_EXPLOSION:
      // Picks one of five variants: a draw of 12 gives 12 % 5 = 2, which is Explosion3. The draw
      // is made even when that variant is null, so the generator advances once per explosion or
      // splash either way.
      Emit(set->m_apExplosion[random.Next() % CParticleSet::kExplosions], x, height, y, 1.0f);
      break;
    case PARTICLE_SPLASH:
      Emit(set->m_apSplash[random.Next() % CParticleSet::kSplashes], x, height, y, 1.0f);
      break;
    case PARTICLE_COAST_HIT:
      Emit(set->m_pCoastHit, x, height, y, 1.0f);
      break;
    case PARTICLE_SAIL_SHRED:
      // The low bit of the draw picks between the two shred files.
      Emit(set->m_apSailShred[random.Next() & 1], x, height, y, 1.0f);
      break;
    case PARTICLE_SMOKE:
      // Smoke is the only kind that passes the caller's scale on; every other kind uses 1.
      Emit(set->m_pSmoke, x, height, y, scale);
      break;
    case PARTICLE_TAIL:
      Emit(set->m_pTail, x, height, y, 1.0f);
      break;
    case PARTICLE_CHIMNEY:
      Emit(set->m_pChimney, x, height, y, 1.0f);
      break;
    case PARTICLE_ROCKET_SMOKE:
      Emit(set->m_pRocketSmoke, x, height, y, 1.0f);
      break;
    case PARTICLE_SINK_SPLASH: {
      NVlkExt::IParticleDefinition* system = set->m_pSinkSplash;
      if (!system) break;
      // The spray starts at the water line (height 0) whatever height was given, and its three
      // draws happen only once the emitter exists.
      NVlkExt::IParticleEmitter* emitter = system->CreateEmitter(x, 0.0f, y, 1.0f);
      if (!emitter) break;
      const float r1 = static_cast<float>(random.Next());
      const float r2 = static_cast<float>(random.Next());
      const float r3 = static_cast<float>(random.Next());
      // The raw draws serve as angles in radians. The first and third motion components stay
      // within ±50, and the second lies between -100 and 0.
      system->AddMotion(emitter, 50.0f * std::cos(r3), -100.0f * std::fabs(std::cos(r2)), 50.0f * std::sin(r1));
      break;
    }
    default:
      break;
  }
}

void EmitRangeRing(float x, float y, float radius) {
  CParticleSet* set = g_pParticles.get();
  NVlkExt::IParticleDefinition* range = set ? set->m_pRange : nullptr;
  // Needs a loaded Range definition, otherwise nothing is emitted.
  if (!range) return;
  float s[12];
  // Twelve sines at angles 7.5 degrees apart, from 0 up to 82.5 degrees.
  for (int i = 0; i < 12; ++i) s[i] = std::sin(static_cast<float>(i) * 0.1308997f);
  for (int i = 0; i < 12; ++i) {
    // The partner of s(i) is s(11 - i): the ring leaves out the points on the axes.
    const float dx = radius * s[i], dy = radius * s[11 - i];
    // The four sign combinations mirror each (dx, dy) into every quadrant around (x, y), 48
    // emitters in all, each at height 1.
    range->CreateEmitter(x + dx, 1.0f, y + dy, 1.0f);
    range->CreateEmitter(x + dx, 1.0f, y - dy, 1.0f);
    range->CreateEmitter(x - dx, 1.0f, y - dy, 1.0f);
    range->CreateEmitter(x - dx, 1.0f, y + dy, 1.0f);
  }
}

CParticleSet* GetParticleSet() { return g_pParticles.get(); }
