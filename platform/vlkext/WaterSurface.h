#pragma once
// Feature 2: the animated water plane, a drawable of the scene that was current at its set-up.

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "skarnel/DeviceObjects.h"
#include "skarnel/SceneDrawable.h"
#include "vlkext/Features.h"
#include "vlkext/WaterSettings.h"

namespace NSkarnel {
class IScene;
class IRenderer3D;
}

namespace NVlkExt {

class CWaterSurface final : public IWaterSurface, public NSkarnel::ISceneDrawable {
 public:
  static constexpr int kMaxGrid = 256;
  static constexpr uint32_t kStepMilliseconds = 40;
  // A set-up's grid finer than this is the high detail's; a coarser one without the detail
  // switch draws the cheap way (everything worked out per vertex).
  static constexpr int kFineGrid = 64;

  CWaterSurface(NSkarnel::IScene* scene, NSkarnel::IRenderer3D* renderer3D) : m_scene(scene), m_renderer3D(renderer3D) {}
  ~CWaterSurface() override { Release(); }

  bool Setup(float size, int gridWidth, int gridHeight, const char* settingsFile, int flag) override;
  void Step() override;
  void SetReflection(uint32_t texture, const glm::mat4& textureMatrix) override;
  void Release() override;
  void SetDetail(bool on) override;
  void SetColour(float red, float green, float blue) override;
  void SetRipple(int slot, float x, float y, float z, float strength) override;
  void Render() override;
  void SetCentre(float x, float z) override;
  bool CoversView() const override;
  void Draw(const NSkarnel::SRenderPass& pass) override;

  // Milliseconds of wave time: 40 for every step.
  uint32_t Time() const { return m_time; }
  bool Detail() const { return m_detail; }
  // True while the water draws the cheap way: a coarse set-up's grid with the detail switch off.
  bool Cheap() const;
  glm::vec3 Colour() const { return m_colour; }
  // (x, z, ring radius, strength) of a ripple slot.
  glm::vec4 Ripple(int slot) const { return slot >= 0 && slot < kRipples ? m_ripples[slot] : glm::vec4(0.0f); }

 private:
  // How far out towards the rim a rectangle of the plane reaches (1: the rim's edge).
  float Rim(const glm::vec2& low, const glm::vec2& high) const;
  // The rectangle of the plane the cheap grid covers for a view: what the camera sees of the
  // plane and a cell more all round, within the plane. False when the camera sees past the
  // horizon (the whole plane then); `inside` tells whether the plane's edges cut nothing off.
  bool Patch(const glm::mat4& viewProjection, glm::vec2& low, glm::vec2& high, bool& inside) const;
  // Opaque water over the rectangle: drawn without blending.
  bool Opaque(const glm::vec2& low, const glm::vec2& high) const;

  NSkarnel::IScene* m_scene;
  NSkarnel::IRenderer3D* m_renderer3D;
  bool m_detail = true;
  glm::vec3 m_colour{1.0f};
  glm::vec2 m_centre{0.0f};
  glm::vec4 m_ripples[kRipples] = {};
  bool m_active = false;
  float m_size = 0.0f;
  int m_gridWidth = 0, m_gridHeight = 0;
  bool m_perVertex = false;
  SWaterSettings m_settings;
  uint32_t m_time = 0;
  uint32_t m_reflection = 0;
  glm::mat4 m_textureMatrix{1.0f};
  int m_waveCount = 0;
  glm::vec4 m_waves[SWaterSettings::kMaxWaves];  // direction, wave number, angular speed
  float m_heights[SWaterSettings::kMaxWaves] = {};
  bool m_cheap = false;  // the set-up allows the cheap way
  // The set-up's way and the cheap way, each without and with a mirrored picture; a way's grid
  // lives with its first set of objects.
  std::string m_vertexSource[4], m_fragmentSource[4];
  NSkarnel::CDeviceObjects m_objects[4];
  uint32_t m_uploaded = 0, m_patchUploaded = 0;  // the device serial each grid was put on
  int m_indexCount = 0, m_patchIndexCount = 0;
};

}  // namespace NVlkExt
