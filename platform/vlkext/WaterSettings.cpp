/*
 * Reads a water settings text into SWaterSettings through CSettingsText, filling a copy of the
 * current settings and taking it over only when the text parses, Finish succeeds and the fade and
 * sun checks pass. Up to kMaxWaves Wave sections become waves packed at the front of the array.
 */
#include "vlkext/WaterSettings.h"

#include <glm/geometric.hpp>

#include "vlkext/SettingsText.h"

namespace NVlkExt {

bool SWaterSettings::Parse(const std::string& file, const std::string& text, std::string* error) {
  CSettingsText in;
  // Any failure returns before the last assignment, so *this keeps its earlier settings.
  SWaterSettings s = *this;
  auto fail = [&] {
    if (error) *error = in.Error();
    return false;
  };
  if (!in.Parse(file, text)) return fail();
  float rgba[4];
  auto colour = [&](const char* key, glm::vec3& out) {
    // The rgba buffer starts from the colour already held, then is written back.
    rgba[0] = out.r, rgba[1] = out.g, rgba[2] = out.b;
    in.Colour("Water", key, rgba);
    out = glm::vec3(rgba[0], rgba[1], rgba[2]);
  };
  colour("DeepColour", s.deepColour);
  colour("HorizonColour", s.horizonColour);
  colour("SpecularColour", s.specularColour);
  in.Number("Water", "Opacity", &s.opacity, 0.0f, 1.0f);
  float fade[2] = {s.fadeStart, s.fadeEnd};
  in.Numbers("Water", "Fade", fade, 2, 0.0f, 1.0f);
  s.fadeStart = fade[0];
  s.fadeEnd = fade[1];
  s.squareRim = in.Choice("Water", "Rim", {"Round", "Square"}, s.squareRim ? 1 : 0) == 1;
  float reflectivity[2] = {s.reflectivityMin, s.reflectivityMax};
  in.Numbers("Water", "Reflectivity", reflectivity, 2, 0.0f, 1.0f);
  s.reflectivityMin = reflectivity[0];
  s.reflectivityMax = reflectivity[1];
  in.Number("Water", "Distortion", &s.distortion, 0.0f, 0.2f);
  in.Numbers("Water", "SunDirection", &s.sunDirection.x, 3, -1.0f, 1.0f);
  in.Number("Water", "Shininess", &s.shininess, 1.0f, 1024.0f);
  // The count is rebuilt from scratch; each kept wave goes into the next free slot.
  s.waveCount = 0;
  for (int i = 1; i <= kMaxWaves; ++i) {
    const std::string section = "Wave" + std::to_string(i);
    float direction[2] = {0.0f, 0.0f};
    SWave w;
    in.Numbers(section, "Direction", direction, 2, -1.0f, 1.0f);
    in.Number(section, "Length", &w.length, 0.05f, 1000.0f);
    in.Number(section, "Height", &w.height, 0.0f, 1.0f);
    in.Number(section, "Speed", &w.speed, 0.0f, 100.0f);
    // A near-zero direction drops the section: with Wave1 and Wave3 kept, waveCount is 2. A
    // direction of (3, 4) becomes (0.6, 0.8).
    if (glm::length(glm::vec2(direction[0], direction[1])) < 1e-3f) continue;  // no such wave
    w.direction = glm::normalize(glm::vec2(direction[0], direction[1]));
    s.waves[s.waveCount++] = w;
  }
  if (!in.Finish()) return fail();
  // Fade 0.9 0.8 or equal values are refused here, after the key checks.
  if (s.fadeEnd <= s.fadeStart || glm::length(s.sunDirection) < 1e-3f) {
    if (error) *error = file + ":1: Fade needs a start below its end, SunDirection a direction";
    return false;
  }
  s.sunDirection = glm::normalize(s.sunDirection);
  *this = s;
  return true;
}

}  // namespace NVlkExt
