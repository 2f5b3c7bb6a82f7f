#pragma once
// Whether the engine's frames write their pixels.

namespace NSkarnel {

// Off: the frames that begin from now on write no pixel and are not presented, while
// everything else they do runs as ever (on the software renderer the pixels are most of a
// frame's cost). For tests that step the game between the frames they look at; on by default.
void SetFramesDrawn(bool on);
bool FramesDrawn();

}  // namespace NSkarnel
