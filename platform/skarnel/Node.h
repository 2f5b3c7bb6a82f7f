#pragma once
// The engine's scene objects: nodes in a tree with transforms, animated objects that play a
// key-frame path, and cameras. An object answers the interfaces it supports by id.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace NSkarnel {

// Interface ids of engine objects.
constexpr int kInterfaceNode = 1;       // every scene node
constexpr int kInterfaceCamera = 13;    // ICamera
constexpr int kInterfaceLight = 14;     // ILight
constexpr int kInterfaceShadow = 24;    // IShadow
constexpr int kInterfaceController = 31;  // IControllerObject
constexpr int kInterfaceAnimated = 32;  // IAnimatedObject
constexpr int kInterfaceShape = 40;     // IShapeAnimation

class INode {
 public:
  virtual const char* GetName() const = 0;
  virtual INode* GetParent() const = 0;
  virtual int GetChildCount() const = 0;
  // nullptr outside 0 .. count - 1.
  virtual INode* GetChild(int index) const = 0;
  // The first node of the name at or below this one, depth first; nullptr when there is none.
  virtual INode* FindNode(const char* name) = 0;
  // The object's interface of the id, or nullptr when it does not support it.
  virtual void* QueryInterface(int interfaceId) = 0;
  // The transform relative to the parent. While a path plays, it is the path's pose.
  virtual glm::mat4 GetTransform() const = 0;
  virtual void SetTransform(const glm::mat4& transform) = 0;
  // The transform relative to the scene root, with every playing path at the engine's time.
  virtual glm::mat4 GetWorldTransform() const = 0;
  // The preparation step after a tree is built or changed: the bounds of every node below
  // this one, which the renderer uses to skip what lies outside the view.
  virtual void Prepare() = 0;
  // A colour multiplied into the node's mesh (red, green, blue, alpha); alpha 0 hides it.
  virtual void SetColour(const glm::vec4& colour) = 0;
  // A hidden node is not drawn, nor is anything below it (nodes start visible).
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  // The transform relative to the scene root: the parent's world transform is taken out.
  virtual void SetWorldTransform(const glm::mat4& world) = 0;
  // The engine flag: 1 marks a node that stands still, which the renderer leaves out when its
  // place lies outside the scene's visible box; 0 (as nodes start) a node that may move or
  // sway, always drawn.
  virtual void SetEngineFlag(int flag) = 0;
  virtual int GetEngineFlag() const = 0;
  // The engine value: above 0 the node's meshes are drawn after every other mesh of the pass,
  // lower values first (spray and other see-through parts over what stands behind them).
  virtual void SetEngineValue(int value) = 0;
  virtual int GetEngineValue() const = 0;

 protected:
  virtual ~INode() = default;
};

// A node that can play a key-frame path: position, rotation and scale at given times,
// interpolated along a Catmull-Rom curve.
class IAnimatedObject : public INode {
 public:
  // Non-zero: the path starts again from its first key when it reaches its end.
  virtual void SetLoop(int loop) = 0;
  // Non-zero starts the path from its first key at the engine's present time; 0 stops it
  // where it is.
  virtual void Play(int play) = 0;
  // False when stopped, and once a path that does not loop has reached its end.
  virtual bool IsPlaying() const = 0;
  // Milliseconds from the first to the last key; 0 without keys.
  virtual uint32_t GetDuration() const = 0;
};

// A camera looks along the negative z axis of its node.
class ICamera {
 public:
  virtual IAnimatedObject* GetNode() = 0;
  // The view matrix. The eye is kept at least minHeight above the water plane y = 0, so that
  // a camera path that dips low never looks at the water from below.
  virtual glm::mat4 GetViewMatrix(float minHeight) = 0;
  // The perspective projection for the aspect of the renderer's present viewport.
  virtual glm::mat4 GetProjectionMatrix() = 0;

 protected:
  virtual ~ICamera() = default;
};

// A directional light of a scene file (<light>), or made by IScene::CreateLight: the direction
// its light travels, in the scene. A made light lights its scene: its first colour is the sun's,
// its second the glints' (kept; the flat-shaded models show none).
class ILight {
 public:
  virtual glm::vec3 GetDirection() = 0;
  virtual void SetColours(const glm::vec4& diffuse, const glm::vec4& specular) = 0;
  // The direction the light travels (x, y, z; w is not used); a zero direction is ignored.
  virtual void SetDirection(const glm::vec4& direction) = 0;

 protected:
  virtual ~ILight() = default;
};

// What an engine object of class "CharacterAnimator" (interface 31) calls once per rendering of
// its scene, before anything is drawn, with the node the object sits on.
class INodeController {
 public:
  virtual ~INodeController() = default;
  virtual void Update(INode* node) = 0;
  // The object carrying the controller went away with its scene; it calls no more.
  virtual void OnDetached() {}
};

// An object that carries a node controller (not owned); null takes it off.
class IControllerObject {
 public:
  virtual void SetController(INodeController* controller) = 0;

 protected:
  virtual ~IControllerObject() = default;
};

// The planar shadow of a scene ("Shadow", interface 24): every mesh of the scene cast along a
// light onto the plane n . p = d, given as (n, d). It shows once Finish has been called.
class IShadow {
 public:
  virtual void SetLight(ILight* light) = 0;
  virtual void SetPlane(const glm::vec4& plane) = 0;
  virtual void Finish(int flags) = 0;

 protected:
  virtual ~IShadow() = default;
};

// The animation controller of a shape (interface 40): a sway loop (".bsd", docs/engine.md)
// played round and round on the shape's meshes.
class IShapeAnimation {
 public:
  // The meshes the sway moves: the shape's own and those below it.
  virtual int GetTargetCount() = 0;
  // Loads the loop (its name, then the folders of the search path) and plays it from the
  // engine's present time; false, with the fault in the log, when the file is missing or
  // damaged: the shape then stands still.
  virtual bool PlaySwayLoop(const char* file) = 0;

 protected:
  virtual ~IShapeAnimation() = default;
};

// The three creation arguments of a named engine object (IScene::CreateObject).
struct SCreateArgs {
  const void* arg[3] = {nullptr, nullptr, nullptr};
};

}  // namespace NSkarnel
