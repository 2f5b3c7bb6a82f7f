#pragma once
// Feature 2: the animated water plane, a drawable of the scene that was current at its set-up.

#include <string>
#include <vector>

#include "skarnel/DeviceObjects.h"
#include "skarnel/SceneDrawable.h"
#include "vlkext/Features.h"
#include "vlkext/WaterSettings.h"

namespace NSkarnel {
class IScene;
}

namespace NVlkExt {

class CWaterSurface final : public IWaterSurface, public NSkarnel::ISceneDrawable {
 public:
  static constexpr int kMaxGrid = 256;
  static constexpr uint32_t kStepMilliseconds = 40;

  explicit CWaterSurface(NSkarnel::IScene* scene) : m_scene(scene) {}
  ~CWaterSurface() override { Release(); }

  bool Setup(float size, int gridWidth, int gridHeight, const char* settingsFile, int flag) override;
  void Step() override;
  void SetReflection(uint32_t texture, const glm::mat4& textureMatrix) override;
  void Release() override;
  void Draw(const NSkarnel::SRenderPass& pass) override;

  // Milliseconds of wave time: 40 for every step.
  uint32_t Time() const { return m_time; }

 private:
  NSkarnel::IScene* m_scene;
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
  // Drawn without and with a mirrored picture; the plane's buffers live with the first.
  std::string m_vertexSource[2], m_fragmentSource[2];
  NSkarnel::CDeviceObjects m_objects[2];
  uint32_t m_uploaded = 0;  // the device serial the grid was put on
  int m_indexCount = 0;
};

}  // namespace NVlkExt
