#pragma once
// The single animated sea plane of a 3D scene (the sea battle's or the harbour's), drawn by the
// engine extension's water. Every scene set-up makes it anew; its ripples are the rings the
// cannon balls leave where they fire.

#include <cstdint>

namespace NVlkExt {
class IWaterSurface;
class IReflectionTarget;
}  // namespace NVlkExt

class CWaterSurface {
 public:
  static constexpr int kRipples = 21;
  static constexpr float kPlaneSize = 8192.0f;
  static constexpr int kFineGrid = 128, kCoarseGrid = 8;
  static constexpr const char* kSeaBattleSettings = "CV2Water/SeaBattleView.dat";
  static constexpr const char* kTownSettings = "CV2Water/TownView.dat";

  struct SRipple {
    float x = 0, y = 0, z = 0, strength = 0;
  };

  CWaterSurface() = default;
  CWaterSurface(const CWaterSurface&) = delete;
  CWaterSurface& operator=(const CWaterSurface&) = delete;

  // Takes the engine water (extension feature 2) and sets it up: the sea battle's or the town's
  // settings, the fine grid for high quality, the detail switch and the battle constants'
  // colour. Without the feature, or when its set-up fails, the surface keeps no water.
  void Init(bool seaBattle, bool detail, bool highQuality);

  // A ripple at the point: strength WWInit in the first free of the 21 records; dropped when
  // all are in use.
  void AddRipple(float x, float y, float z);
  // Every live ripple loses WWDelta and is handed to the water again (once per battle tick).
  void StepRipples();
  // One 40 ms step of the waves.
  void Step();
  // Draws the water, mirroring the target's picture when one is given.
  void Draw(NVlkExt::IReflectionTarget* reflection);
  // Called inside the reflection pass before the mirrored scene is drawn.
  void PrepareReflection();

  NVlkExt::IWaterSurface* GetWater() const { return m_pWater; }
  const SRipple& GetRipple(int slot) const { return m_aRipples[slot < 0 || slot >= kRipples ? 0 : slot]; }
  uint8_t GetRippleCount() const { return m_uRippleCount; }

 private:
  friend void ReleaseWaterSurface();
  // The detail switch off and the engine water released.
  void ReleaseWater();

  NVlkExt::IWaterSurface* m_pWater = nullptr;
  SRipple m_aRipples[kRipples];
  uint8_t m_uRippleCount = 0;
};

// Replaces the single water surface: the old one's detail switch goes off and its water is
// released before the new one is made.
void CreateWaterSurface(bool seaBattle, bool detail, bool highQuality);
// Turns the water's detail switch off, releases the engine water and frees the surface.
void ReleaseWaterSurface();
// The single water surface, or none.
CWaterSurface* GetWaterSurface();
