#pragma once
// The materials of the interface's pictures: wood, brass and parchment, and a band painted
// between two contours.

#include <vector>

#include "Canvas.h"

extern const SColor kWoodDark, kWood, kWoodLight;
extern const SColor kBrass, kBrassLight, kBrassDark;
extern const SColor kParchment, kParchmentDark;

// The band between an outer and an inner contour, painted over what is there.
void Band(CCanvas& c, const std::vector<SPoint>& outer, const std::vector<SPoint>& inner, const Paint& paint);
void Band(CCanvas& c, const std::vector<SPoint>& outer, const std::vector<SPoint>& inner, const SColor& colour);
// Wood with its grain running along x; shade darkens (< 0) or lightens (> 0).
Paint WoodPaint(const SColor& base, double shade);
// Parchment darker towards the edges of a width x height sheet, faintly mottled.
Paint ParchmentPaint(double width, double height);
// Brass lit from the top left across an extent.
Paint BrassPaint(double extent);
