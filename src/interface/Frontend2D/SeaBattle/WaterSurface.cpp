#include "Frontend2D/SeaBattle/WaterSurface.h"

#include <memory>

#include "Base/ExtLoader.h"
#include "Simulation/Battles/BattleConst.h"
#include "vlkext/Features.h"

namespace {
std::unique_ptr<CWaterSurface> g_pWater;
}

void CWaterSurface::Init(bool seaBattle, bool detail, bool highQuality) {
  CCV2ExtLoader* loader = GetExtLoader();
  auto* water = loader ? static_cast<NVlkExt::IWaterSurface*>(loader->GetFeature(NVlkExt::kFeatureWater)) : nullptr;
  if (!water) return;
  const int grid = highQuality ? kFineGrid : kCoarseGrid;
  // A settings file that is missing or damaged leaves the scene without water (the engine logs
  // the file and line); the surface then keeps none, as without the feature.
  if (!water->Setup(kPlaneSize, grid, grid, seaBattle ? kSeaBattleSettings : kTownSettings, 0)) return;
  m_pWater = water;
  // The plane lies over the arena and the harbour, both of which start at the origin.
  m_pWater->SetCentre(kPlaneSize / 2, kPlaneSize / 2);
  m_pWater->SetDetail(detail && highQuality);
  const SWaterConstants& c = GetBattleConstants().water;
  m_pWater->SetColour(c.red, c.green, c.blue);
}

void CWaterSurface::AddRipple(float x, float y, float z) {
  for (int slot = 0; slot < kRipples; ++slot) {
    SRipple& r = m_aRipples[slot];
    if (r.strength > 0.0f) continue;
    r = SRipple{x, y, z, GetBattleConstants().water.init};
    if (m_uRippleCount < slot + 1) m_uRippleCount = static_cast<uint8_t>(slot + 1);
    if (m_pWater) m_pWater->SetRipple(slot, x, y, z, r.strength);
    return;
  }
}

void CWaterSurface::StepRipples() {
  if (m_uRippleCount == 0 || !m_pWater) return;
  const float delta = GetBattleConstants().water.delta;
  uint8_t count = 0;
  for (int slot = 0; slot < m_uRippleCount; ++slot) {
    SRipple& r = m_aRipples[slot];
    if (r.strength <= 0.0f) continue;
    r.strength -= delta;
    m_pWater->SetRipple(slot, r.x, r.y, r.z, r.strength);
    // A ripple that was live in this step still counts; its strength may now be below 0.
    count = static_cast<uint8_t>(slot + 1);
  }
  m_uRippleCount = count;
}

void CWaterSurface::Step() {
  if (m_pWater) m_pWater->Step();
}

void CWaterSurface::Draw(NVlkExt::IReflectionTarget* reflection) {
  if (!m_pWater) return;
  if (reflection && reflection->GetTexture() != 0)
    m_pWater->SetReflection(reflection->GetTexture(), reflection->GetTextureMatrix());
  else
    m_pWater->SetReflection(0, glm::mat4(1.0f));
  m_pWater->Render();
}

// The engine's water never draws itself into the mirrored picture, and the mirrored scene needs
// no mask from it: nothing to prepare there.
void CWaterSurface::PrepareReflection() {}

void CWaterSurface::ReleaseWater() {
  if (!m_pWater) return;
  m_pWater->SetDetail(false);
  m_pWater->Release();
  m_pWater = nullptr;
}

void CreateWaterSurface(bool seaBattle, bool detail, bool highQuality) {
  ReleaseWaterSurface();
  g_pWater = std::make_unique<CWaterSurface>();
  g_pWater->Init(seaBattle, detail, highQuality);
}

void ReleaseWaterSurface() {
  if (!g_pWater) return;
  g_pWater->ReleaseWater();
  g_pWater.reset();
}

CWaterSurface* GetWaterSurface() { return g_pWater.get(); }
