#pragma once
// A land mask from the full-resolution GSHHG shorelines through GMT's grdlandmask (Debian
// packages gmt and gmt-gshhg-high): width x height bytes, row 0 north, 1 = land, lakes as
// water. Only the generators that rebuild their input from the coastline data call it.

#include <cstdint>
#include <vector>

// The frame in degrees and the grid's size in cells (pixel registration). Throws
// std::runtime_error when GMT fails or gives another number of cells.
std::vector<uint8_t> MakeLandMaskWithGmt(double west, double east, double south, double north, int width, int height);
