// The map panel's pictures: the water under the town minimap and the sea-battle map, a calm
// blue sea with soft swells, 256 x 256 and opaque.

#include "ExactMath.h"
#include "Interface.h"
#include "Shapes.h"

namespace {
CCanvas Water() {
  constexpr int kSize = 256;
  CCanvas c(kSize, kSize);
  const SColor deep = Rgb(28, 70, 120), shallow = Rgb(52, 108, 158);
  c.Shade(0, 0, kSize, kSize, [&](double x, double y) {
    const double swell = 0.5 + 0.25 * Sin(x * 0.11 + y * 0.05) + 0.25 * Sin(y * 0.17 - x * 0.03);
    return Mix(deep, shallow, swell);
  });
  return c;
}
}  // namespace

void WriteMapPanelArt(const std::filesystem::path& data) { SaveArt(data, "images/Minimap_Wasser.yor", Water()); }
