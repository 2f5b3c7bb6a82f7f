#pragma once
// The scene interface: the engine's fixed-step clock and frame update, the named scenes with
// their node trees, and the creation of engine objects.

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace NSkarnel {

class INode;
class ILight;
class IShapeAnimation;
class ISceneDrawable;

class IScene {
 public:
  // True once for each due fixed logic step, false when none is left.
  virtual bool IsLogicStepDue() = 0;
  // The frame update. When no logic step has been granted since the previous update it waits
  // until the next one is due, so that a frame loop with nothing to do does not spin.
  virtual void Update() = 0;
  // A new engine object of the class name (an INode* as void*) below the current scene's root,
  // args an SCreateArgs; nullptr when the engine has no such class or the arguments do not
  // suit it. The caller checks the interface id with SupportsInterface.
  virtual void* CreateObject(int interfaceId, const char* name, const void* args) = 0;
  // Whether an engine object supports the interface id.
  virtual bool SupportsInterface(void* object, int interfaceId) = 0;

  // Named scenes. One scene is current (the engine starts with "Default"); the operations on
  // nodes and files work on the current scene.
  // The current scene's name; "" while none is current.
  virtual const char* GetCurrentSceneName() = 0;
  // A new empty scene; false when the name is empty or taken. The current scene stays.
  virtual bool CreateScene(const char* name) = 0;
  // Makes the named scene current; "" selects none. False (nothing changes) for an unknown name.
  virtual bool SelectScene(const char* name) = 0;
  // Deletes the scene with its nodes; deleting the current scene leaves none current.
  virtual bool DeleteScene(const char* name) = 0;
  // The current scene's root node; nullptr while none is current.
  virtual INode* GetRootNode() = 0;
  // Reads a scene file of the engine's scene folder and adds its nodes below the node (a node
  // of the current scene). False, with the file and line in the log, when the file is missing
  // or damaged; the node then keeps what it had.
  virtual bool LoadSceneFile(const char* file, INode* into) = 0;
  // Removes a node of the current scene with everything below it; the root stays.
  virtual void DeleteObject(INode* object) = 0;
  // One update of the current scene: playing paths take their pose for the engine's present
  // time (a path that does not loop stops at its end).
  virtual void UpdateObjects() = 0;
  // The interface of the id of the node of the name at or below root. Raises the generic
  // exception (code 11) with the text "Searchname: <name>\nSearchroot: <root's name>" when there
  // is no such node, and code 12 when the node lacks the interface.
  virtual void* FindObject(INode* root, const char* name, int interfaceId) = 0;
  // Something drawn with the current scene after its nodes; detaching works whichever scene
  // holds it, and a scene deleted first simply forgets it.
  virtual void AttachDrawable(ISceneDrawable* drawable) = 0;
  // The current scene's shadows on the ground plane y = 0, 0 (none, as a scene starts) to 1
  // (black), cast along its sun; values outside are clamped. Nothing while no scene is current.
  virtual void SetShadowStrength(float strength) = 0;
  virtual float GetShadowStrength() = 0;
  virtual void DetachDrawable(ISceneDrawable* drawable) = 0;
  // Lookup modes of FindNode: the whole current scene from its root, or at and below a node.
  static constexpr int kFindInScene = 32, kFindBelow = 17;
  // The first node of the name, depth first: kFindInScene searches the current scene from its
  // root (start is not used), kFindBelow at and below start, a node of the current scene.
  // nullptr when there is none (no exception, unlike FindObject).
  virtual INode* FindNode(const char* name, INode* start, int mode) = 0;
  // A new empty node of the name below a node of the current scene, with the identity
  // transform; nullptr when the parent is none of the current scene's.
  virtual INode* CreateNode(INode* parent, const char* name) = 0;
  // A copy of a node of any scene with everything below it, added below `into` (a node of the
  // current scene) under the name; the copies share the meshes. nullptr when either is unknown.
  virtual INode* CloneNode(INode* source, INode* into, const char* name) = 0;
  // A directional light below a node of the current scene, shining from the position towards
  // the target point; its colours and direction light the current scene.
  virtual ILight* CreateLight(INode* parent, const char* name, const glm::vec4& position, const glm::vec4& target) = 0;
  // The animation controller of a shape of the current scene (nullptr for another node).
  virtual IShapeAnimation* RegisterShape(INode* shape) = 0;
  // The current scene's visible box: the nodes that stand still (engine flag 1) whose place lies
  // outside it are not drawn. Any half extent below 0 switches the box off (as scenes start).
  virtual void SetVisibleBox(const glm::vec3& centre, const glm::vec3& halfExtents) = 0;
  // The end of building the current scene: the bounds of every node are worked out.
  virtual void FinishScene() = 0;
  // The engine's clock in milliseconds (what paths and node controllers play on).
  virtual uint32_t GetTime() = 0;
  // While suspended, node controllers hold their poses (a paused game).
  virtual bool IsSuspended() = 0;
  virtual void SetSuspended(bool suspended) = 0;

 protected:
  virtual ~IScene() = default;
};

}  // namespace NSkarnel
