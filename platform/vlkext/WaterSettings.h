#pragma once
// The look of a water surface, read from a settings file ("CV2Water/<name>.dat"): colours,
// light, reflection and up to four waves. The format is described in docs/engine.md.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace NVlkExt {

struct SWave {
  glm::vec2 direction{1.0f, 0.0f};  // unit, in the plane (x, z)
  float length = 1.0f;              // scene units from crest to crest
  float height = 0.0f;              // slope strength
  float speed = 0.5f;               // scene units per second
};

struct SWaterSettings {
  static constexpr int kMaxWaves = 4;

  glm::vec3 deepColour{0.05f, 0.2f, 0.3f};     // looking straight down
  glm::vec3 horizonColour{0.4f, 0.55f, 0.65f};  // at a grazing angle, where nothing is mirrored
  float opacity = 0.95f;
  float fadeStart = 0.8f, fadeEnd = 1.0f;  // the rim fades out between these fractions of the radius
  bool squareRim = false;                  // the rim follows the square's edges, not a circle
  float reflectivityMin = 0.1f, reflectivityMax = 0.8f;
  float distortion = 0.03f;  // how far the waves shift the mirrored picture
  glm::vec3 sunDirection{-0.4f, -0.6f, -0.7f};
  glm::vec3 specularColour{1.0f, 0.9f, 0.7f};
  float shininess = 64.0f;
  int waveCount = 0;
  SWave waves[kMaxWaves];

  // Reads the settings; false with "file:line: reason" in error (the settings stay as they were).
  bool Parse(const std::string& file, const std::string& text, std::string* error);
};

}  // namespace NVlkExt
