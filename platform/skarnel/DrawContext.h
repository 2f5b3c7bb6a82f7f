#pragma once
// What the engine's extension and 3D drawing need of the device: its context, a serial that
// tells when the device (and every object made on it) was replaced, and the common state that
// every piece of 3D drawing leaves behind.

#include <cstdint>

namespace NSkarnel {

// Makes the device's context current without changing what is bound; false when there is no
// device that draws (none, or the null device).
bool MakeDeviceCurrent();
// Changes whenever a drawing device is made or released; 0 while there is none. Objects made
// on the device belong to its serial: under another serial they are gone with the old device.
uint32_t DeviceSerial();
// Waits until the device has finished what it was asked to draw (benchmarks and read-backs).
void FinishDrawing();
// Depth test, blending, culling and clipping off, depth writes on, counter-clockwise fronts, no
// program and no vertex array: the state 3D drawing starts from and leaves behind.
void ResetDrawState();
// Gives the texture (a name of the current context) empty RGBA storage of the size, read
// linearly and clamped at its edges: what a render target draws into.
void DefineTargetTexture(unsigned texture, int width, int height);
// Gives the framebuffer that texture (DefineTargetTexture) and a depth and stencil buffer of the
// size, leaves it bound and clears it to opaque black; false when the device cannot draw into
// it.
bool DefineTargetFramebuffer(unsigned framebuffer, unsigned texture, unsigned depthStencil, int width, int height);

}  // namespace NSkarnel
