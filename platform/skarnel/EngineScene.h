#pragma once
// The engine's scene interface: the fixed-step clock and frame update, the named scenes with
// their node trees and files, and the engine objects made by class name.

#include <map>
#include <memory>
#include <string>

#include "skarnel/LogicClock.h"
#include "skarnel/MeshLibrary.h"
#include "skarnel/NamedScene.h"
#include "skarnel/Scene.h"

namespace NSkarnel {

class IExceptionFactory;

class CEngineScene final : public IScene {
 public:
  static constexpr const char* kDefaultScene = "Default";

  // The factory makes the exceptions of FindObject; viewport gives the renderer's viewport.
  CEngineScene(IExceptionFactory* exceptions, std::function<Viewport()> viewport);

  bool IsLogicStepDue() override { return m_clock.IsStepDue(); }
  void Update() override;
  void* CreateObject(int interfaceId, const char* name, const void* args) override;
  bool SupportsInterface(void* object, int interfaceId) override;

  const char* GetCurrentSceneName() override;
  bool CreateScene(const char* name) override;
  bool SelectScene(const char* name) override;
  bool DeleteScene(const char* name) override;
  INode* GetRootNode() override;
  bool LoadSceneFile(const char* file, INode* into) override;
  void DeleteObject(INode* object) override;
  void UpdateObjects() override;
  void* FindObject(INode* root, const char* name, int interfaceId) override;
  void AttachDrawable(ISceneDrawable* drawable) override;
  void DetachDrawable(ISceneDrawable* drawable) override;
  void SetShadowStrength(float strength) override;
  float GetShadowStrength() override;
  INode* FindNode(const char* name, INode* start, int mode) override;
  INode* CreateNode(INode* parent, const char* name) override;
  INode* CloneNode(INode* source, INode* into, const char* name) override;
  ILight* CreateLight(INode* parent, const char* name, const glm::vec4& position, const glm::vec4& target) override;
  IShapeAnimation* RegisterShape(INode* shape) override;
  void SetVisibleBox(const glm::vec3& centre, const glm::vec3& halfExtents) override;
  void FinishScene() override;
  uint32_t GetTime() override { return Now(); }
  bool IsSuspended() override { return m_suspended; }
  void SetSuspended(bool suspended) override { m_suspended = suspended; }

  CLogicClock& Clock() { return m_clock; }
  // The engine's time in milliseconds: the clock's source.
  uint32_t Now() const { return m_clock.Now(); }
  CNamedScene* Current() const { return m_current; }
  CMeshLibrary& Meshes() { return m_meshes; }

 private:
  // The node of the current scene behind an interface pointer handed out, or nullptr.
  CSceneNode* OwnNode(INode* node) const;

  IExceptionFactory* m_exceptions;
  CLogicClock m_clock;
  SSceneContext m_context;
  CMeshLibrary m_meshes;
  std::map<std::string, std::unique_ptr<CNamedScene>> m_scenes;
  CNamedScene* m_current = nullptr;
  int m_objectCounter = 0;
  bool m_suspended = false;
};

}  // namespace NSkarnel
