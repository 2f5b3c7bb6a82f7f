#pragma once
// A node of an engine scene: a name, a transform relative to its parent, children, an optional
// mesh with a colour tint, and a key-frame path it can play (every node is an animated object).

#include <cstdint>
#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "skarnel/KeyTrack.h"
#include "skarnel/Node.h"
#include "skarnel/Types.h"

namespace NSkarnel {

class CMesh;
class CSwayLoop;

// What nodes need of the engine: its clock and the renderer's viewport.
struct SSceneContext {
  std::function<uint32_t()> now;
  std::function<Viewport()> viewport;
};

class CSceneNode : public IAnimatedObject, public IShapeAnimation, public std::enable_shared_from_this<CSceneNode> {
 public:
  CSceneNode(std::string name, const SSceneContext* context);
  ~CSceneNode() override = default;

  const char* GetName() const override { return m_name.c_str(); }
  INode* GetParent() const override { return m_parent; }
  int GetChildCount() const override { return static_cast<int>(m_children.size()); }
  INode* GetChild(int index) const override;
  INode* FindNode(const char* name) override;
  void* QueryInterface(int interfaceId) override;
  glm::mat4 GetTransform() const override;
  void SetTransform(const glm::mat4& transform) override;
  glm::mat4 GetWorldTransform() const override;
  void Prepare() override;
  void SetColour(const glm::vec4& colour) override { m_tint = colour; }
  void SetVisible(bool visible) override { m_visible = visible; }
  bool IsVisible() const override { return m_visible; }
  void SetWorldTransform(const glm::mat4& world) override;
  void SetEngineFlag(int flag) override { m_engineFlag = flag; }
  int GetEngineFlag() const override { return m_engineFlag; }
  void SetEngineValue(int value) override { m_engineValue = value; }
  int GetEngineValue() const override { return m_engineValue; }

  int GetTargetCount() override;
  bool PlaySwayLoop(const char* file) override;
  // A loop already read, played from now (tests and the loader share it).
  void PlaySway(std::shared_ptr<const CSwayLoop> loop);

  // A copy of the node and everything below it as plain nodes (a camera or light copies as a
  // node of its place), named `name`, for the scene of the context.
  std::shared_ptr<CSceneNode> CloneTree(const std::string& name, const SSceneContext* context) const;

  void SetLoop(int loop) override { m_loop = loop != 0; }
  void Play(int play) override;
  bool IsPlaying() const override;
  uint32_t GetDuration() const override { return m_track.Duration(); }

  // The transform relative to the parent at the engine time now: a playing path's pose, else
  // the stored transform.
  virtual glm::mat4 LocalAt(uint32_t now) const;
  // A path that does not loop and has reached its end stops there.
  void UpdateAt(uint32_t now);
  glm::mat4 WorldAt(uint32_t now) const;

  void AddChild(std::shared_ptr<CSceneNode> child);
  // The child with everything below it, taken out of the tree; nullptr when it is no child.
  std::shared_ptr<CSceneNode> RemoveChild(CSceneNode* child);
  const std::vector<std::shared_ptr<CSceneNode>>& Children() const { return m_children; }
  CSceneNode* Parent() const { return m_parent; }
  // The node at or below this one behind an interface pointer handed out; nullptr when the
  // pointer is none of them (a node deleted since, or one of another scene).
  CSceneNode* FindOwn(const INode* node);

  CKeyTrack& Track() { return m_track; }
  void SetMesh(const CMesh* mesh) {
    m_mesh = mesh;
    InvalidateBounds();
  }
  const CMesh* Mesh() const { return m_mesh; }
  const glm::vec4& Tint() const { return m_tint; }

  // The sphere around the subtree in the node's own coordinates, from the last Prepare; a
  // radius below 0 means unknown (a path plays below, or Prepare has not run): always drawn.
  const glm::vec3& BoundsCentre() const { return m_boundsCentre; }
  float BoundsRadius() const { return m_boundsRadius; }

 protected:
  // Whether the node's own transform changes with time (a playing path).
  virtual bool Moves() const { return m_playing || m_sway != nullptr; }
  // This node's and every ancestor's bounds are unknown until the next Prepare.
  void InvalidateBounds();
  uint32_t Now() const { return m_context->now(); }
  const SSceneContext* Context() const { return m_context; }

 private:
  std::string m_name;
  const SSceneContext* m_context;
  CSceneNode* m_parent = nullptr;
  std::vector<std::shared_ptr<CSceneNode>> m_children;
  glm::mat4 m_transform{1.0f};
  CKeyTrack m_track;
  bool m_loop = false;
  bool m_playing = false;
  uint32_t m_start = 0;
  const CMesh* m_mesh = nullptr;
  glm::vec4 m_tint{1.0f};
  bool m_visible = true;
  int m_engineFlag = 0;
  int m_engineValue = 0;
  std::shared_ptr<const CSwayLoop> m_sway;
  uint32_t m_swayStart = 0;
  glm::vec3 m_boundsCentre{0.0f};
  float m_boundsRadius = -1.0f;
};

}  // namespace NSkarnel
