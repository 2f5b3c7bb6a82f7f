#pragma once
// The running engine's parts, for the engine's own helpers; nullptr while it is not running.

namespace NSkarnel {

class CEngineRenderer;
class CEngineRenderer3D;
class CEngineScene;

CEngineRenderer* RunningRenderer();
CEngineRenderer3D* RunningRenderer3D();
CEngineScene* RunningScene();

}  // namespace NSkarnel
