// The town view's fire and smoke: ten flame frames of 32 x 64 that flicker when played in a
// row, and one soft puff of smoke of 128 x 128 that the smoke particles tint.

#include <filesystem>
#include <string>

#include "Interface.h"
#include "Shapes.h"

namespace {
// One flame frame: three tongues of fire, their tips swaying with the frame, a yellow core over
// an orange body, the whole fading at the top.
CCanvas Flame(int frame) {
  CCanvas c(32, 64);
  const double phase = frame * 0.6283185307179586;
  const struct {
    double x, height, width, shift;
  } tongues[] = {{16, 52, 10, 0.0}, {10, 34, 6, 1.9}, {22, 40, 6, 3.7}};
  for (const auto& t : tongues) {
    const double sway = 3.0 * Sin(phase + t.shift);
    const double top = 62 - t.height + 2.0 * Cos(phase * 2.0 + t.shift);
    const std::vector<SPoint> body = {{t.x - t.width, 62},          {t.x - t.width * 0.8, 50},
                                      {t.x - t.width * 0.4 + sway * 0.5, 40}, {t.x + sway, top},
                                      {t.x + t.width * 0.4 + sway * 0.5, 40}, {t.x + t.width * 0.8, 50},
                                      {t.x + t.width, 62}};
    c.Fill({body}, Rgb(235, 96, 24, 0.85));
    const std::vector<SPoint> core = {{t.x - t.width * 0.5, 62}, {t.x - t.width * 0.3, 52},
                                      {t.x + sway * 0.6, top + t.height * 0.35}, {t.x + t.width * 0.3, 52},
                                      {t.x + t.width * 0.5, 62}};
    c.Fill({core}, Rgb(255, 214, 90, 0.95));
  }
  c.Fill({Ellipse(16, 60, 9, 3)}, Rgb(255, 246, 200, 0.9));
  c.FadeRows([](int row) { return row < 8 ? row / 8.0 : 1.0; });
  return c;
}

// The puff: a round cloud of grey, thickest in the middle, with a few lumps at its rim.
CCanvas Smoke() {
  CCanvas c(128, 128);
  c.Shade(0, 0, 128, 128, [](double x, double y) {
    const double dx = (x - 64) / 60, dy = (y - 64) / 60;
    const double d = dx * dx + dy * dy;
    const double a = d >= 1.0 ? 0.0 : (1.0 - d) * (1.0 - d);
    return SColor{0.86, 0.86, 0.84, a};
  });
  for (int i = 0; i < 7; ++i) {
    const double angle = i * 0.8975979010256552;
    c.Fill({Ellipse(64 + 30 * Cos(angle), 64 + 30 * Sin(angle), 18, 18)}, Rgb(225, 225, 220, 0.25));
  }
  return c;
}
}  // namespace

void WriteHarbourFireArt(const std::filesystem::path& data) {
  for (int frame = 0; frame < 10; ++frame) SaveArt(data, Name("Stadtansicht3D/Fire_%03d.yor", frame), Flame(frame));
  SaveArt(data, "Stadtansicht3D/KanonenRauch05.yor", Smoke());
}
