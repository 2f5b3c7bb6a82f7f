#pragma once
// The engine's entry points and the interfaces it hands out.

#include <cstdint>
#include <functional>

#include "skarnel/Exception.h"
#include "skarnel/Files.h"
#include "skarnel/Node.h"
#include "skarnel/Renderer.h"
#include "skarnel/Renderer2D.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"
#include "skarnel/TextureManager.h"
#include "skarnel/Types.h"
#include "skarnel/Unused.h"

namespace NSkarnel {

// Starts the engine and fills the seven interfaces (any out-pointer may be null). The two
// constants and the three flags are accepted and not used. Returns 1, or 0 when the video
// system cannot start (no display at all) and the null device was not chosen. A second call
// while the engine runs hands out the same interfaces.
int EnterSkarnel(uint32_t c1, uint32_t c2, int flag1, int flag2, IExceptionFactory** factory, IRenderer** renderer,
                 IRenderer2D** renderer2D, IRenderer3D** renderer3D, ITextureManager** textures, IScene** scene,
                 IUnused** unused, int flag);
// Ends the engine: releases a device still held and frees every interface.
void ExitSkarnel();
// Chosen before EnterSkarnel: a device that draws nothing and needs neither display nor window.
void UseNullDevice(bool on);
// Replaces the engine's millisecond clock (default win::timeGetTime) and, optionally, the way it
// waits (default win::Sleep); empty functions restore the defaults. A test's fake clock passes
// a sleep that advances it.
void SetClockSource(std::function<uint32_t()> clock, std::function<void(uint32_t)> sleep = {});

}  // namespace NSkarnel
