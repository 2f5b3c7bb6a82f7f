#pragma once
// The colour conversions of the menu's still background: a picture of the game turned to
// sepia (the in-game menu's backdrop) or to a darkened grey. Pixels are 32-bit words
// 0xAARRGGBB; every result is opaque. Integer arithmetic only: they run over a whole screen
// picture at once.

#include <cstdint>

// In place, w x h pixels, rows w pixels apart.
void SepiaTone(uint32_t* pixels, int width, int height);
// One pixel of SepiaTone and of the grey variant.
uint32_t SepiaTonePixel(uint32_t argb);
uint32_t GreyTonePixel(uint32_t argb);
// Source to destination, both width x height with rows pitch bytes apart (at least 4 x width;
// a smaller pitch does nothing).
void SepiaToneImage(const uint8_t* source, uint8_t* destination, int width, int height, int pitch);
void GreyToneImage(const uint8_t* source, uint8_t* destination, int width, int height, int pitch);
