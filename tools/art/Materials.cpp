/*
 * Defines the shared wood, brass and parchment colours and paints that map a pixel position to a
 * colour. Band draws the paint onto a scratch canvas the size of the target, erases the inner
 * contour there, then composites it, so only the ring between the contours changes.
 */
#include "Materials.h"

#include <algorithm>
#include <cmath>

#include "Shapes.h"

const SColor kWoodDark = Rgb(74, 44, 22);
const SColor kWood = Rgb(124, 80, 42);
const SColor kWoodLight = Rgb(168, 116, 64);
const SColor kBrass = Rgb(214, 168, 76);
const SColor kBrassLight = Rgb(250, 222, 150);
const SColor kBrassDark = Rgb(130, 90, 30);
const SColor kParchment = Rgb(240, 224, 184);
const SColor kParchmentDark = Rgb(206, 180, 128);

void Band(CCanvas& c, const std::vector<SPoint>& outer, const std::vector<SPoint>& inner, const Paint& paint) {
  CCanvas band(c.Width(), c.Height());
  band.Fill({outer}, paint);
  band.Erase({inner});
  c.Composite(band, 0, 0);
}
void Band(CCanvas& c, const std::vector<SPoint>& outer, const std::vector<SPoint>& inner, const SColor& colour) {
  // Wraps the colour in a paint that ignores position.
  Band(c, outer, inner, Paint([colour](double, double) { return colour; }));
}

Paint WoodPaint(const SColor& base, double shade) {
  return [base, shade](double x, double y) {
    const double grain = Sin(y * 0.9 + 2.2 * Sin(x * 0.045 + y * 0.11)) * 0.5 + 0.5;
    const double streak = Sin(x * 0.013 + y * 0.7) * 0.5 + 0.5;
    SColor c = Mix(Mix(base, kWoodDark, 0.35 * grain), kWoodLight, 0.18 * streak);
    // The sign of shade picks warm white or black to mix towards, and its size is the amount, so
    // -0.25 mixes a quarter black.
    return shade >= 0 ? Mix(c, Rgb(255, 236, 200), shade) : Mix(c, Rgb(0, 0, 0), -shade);
  };
}

Paint ParchmentPaint(double width, double height) {
  return [width, height](double x, double y) {
    // Darker towards the edges, with a faint mottling.
    const double dx = std::abs(x / width - 0.5) * 2, dy = std::abs(y / height - 0.5) * 2;
    // dx and dy run from 0 at the centre to 1 at the sheet's edge, so darkening starts past 55% of
    // the way out.
    const double edge = Smoothstep(0.55, 1.0, std::max(dx, dy));
    const double mottle = Sin(x * 0.31 + Sin(y * 0.23) * 2) * Sin(y * 0.27 + Sin(x * 0.19) * 2) * 0.5 + 0.5;
    return Mix(Mix(kParchment, kParchmentDark, 0.25 * edge), kParchmentDark, 0.12 * mottle);
  };
}

Paint BrassPaint(double extent) {
  return [extent](double x, double y) {
    // t is 0 at the top left and 1 at (extent, extent), so x = y = extent / 4 gives 0.25, halfway
    // from light to plain brass.
    const double t = (x + y) / (2 * extent);
    return t < 0.5 ? Mix(kBrassLight, kBrass, t * 2) : Mix(kBrass, kBrassDark, (t - 0.5) * 2);
  };
}

