/*
 * Keeps a map of named scenes, each with its own root node, and a current-scene pointer that most
 * calls act on. Interface pointers passed in are mapped back to nodes through OwnNode, which
 * searches only the current scene's tree, so a node of another scene is treated as unknown.
 * CloneNode is the exception: it searches every scene. All nodes share m_context, whose callbacks
 * give them the engine time and viewport. Objects made by class name get unique names from one
 * counter.
 */
#include "skarnel/EngineScene.h"

#include <algorithm>

#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "skarnel/EffectNodes.h"
#include "skarnel/Exception.h"
#include "skarnel/PathFollower.h"
#include "skarnel/SceneFile.h"

namespace NSkarnel {
CEngineScene::CEngineScene(IExceptionFactory* exceptions, std::function<Viewport()> viewport)
    : m_exceptions(exceptions) {
  // Every node is built with &m_context, so nodes read the engine clock through this callback,
  // which captures this.
  m_context.now = [this] { return Now(); };
  m_context.viewport = std::move(viewport);
  // The default scene is created and selected so that a current scene exists before the host makes
  // any.
  CreateScene(kDefaultScene);
  SelectScene(kDefaultScene);
}

void CEngineScene::Update() {
  m_clock.FrameUpdate();
  const uint32_t now = Now();
  // Every scene is updated, not only the current one, and all get the same time, read once after
  // the clock has stepped.
  for (const auto& [name, scene] : m_scenes) scene->Root()->UpdateAt(now);
}

// The pointer stays valid only while that scene exists; with no current scene the result is "".
const char* CEngineScene::GetCurrentSceneName() { return m_current ? m_current->Name().c_str() : ""; }

bool CEngineScene::CreateScene(const char* name) {
  // An empty name is refused because SelectScene uses it to mean no scene; a name already in use
  // is refused, not replaced.
  if (!name || !*name || m_scenes.count(name)) return false;
  m_scenes.emplace(name, std::make_unique<CNamedScene>(name, &m_context));
  return true;
}

bool CEngineScene::SelectScene(const char* name) {
  if (!name) return false;
  // With no current scene, the calls that take a node find none and return nullptr or false.
  if (!*name) {
    m_current = nullptr;
    return true;
  }
  auto it = m_scenes.find(name);
  if (it == m_scenes.end()) return false;
  m_current = it->second.get();
  return true;
}

bool CEngineScene::DeleteScene(const char* name) {
  if (!name) return false;
  auto it = m_scenes.find(name);
  if (it == m_scenes.end()) return false;
  // Checked before the erase, because erasing destroys the scene and m_current would otherwise
  // point at freed memory.
  const bool wasCurrent = m_current == it->second.get();
  m_scenes.erase(it);
  // Whoever draws next (a sea battle after the town it was entered from) finds a scene to
  // draw into: the default one, unless that was the one deleted.
  if (wasCurrent) {
    const auto fallback = m_scenes.find(kDefaultScene);
    m_current = fallback == m_scenes.end() ? nullptr : fallback->second.get();
  }
  return true;
}

INode* CEngineScene::GetRootNode() { return m_current ? m_current->Root() : nullptr; }

CSceneNode* CEngineScene::OwnNode(INode* node) const {
  if (!m_current || !node) return nullptr;
  return m_current->Root()->FindOwn(node);
}

bool CEngineScene::LoadSceneFile(const char* file, INode* into) {
  CSceneNode* target = OwnNode(into);
  if (!file || !target) {
    NKestrand::Log().Printf(0, "Skarnel: scene file %s: no node of the current scene to load it into\n",
                            file ? file : "(none)");
    return false;
  }
  CSceneFile reader(m_meshes, &m_context);
  std::string error;
  if (!reader.Load(file, &error)) {
    NKestrand::Log().Printf(0, "Skarnel: %s\n", error.c_str());
    return false;
  }
  // Loaded nodes are appended under the target in the reader's order; the environment is replaced
  // only when the file carries one.
  for (auto& node : reader.Nodes()) target->AddChild(std::move(node));
  if (reader.Environment()) m_current->Environment() = *reader.Environment();
  return true;
}

void CEngineScene::DeleteObject(INode* object) {
  CSceneNode* node = OwnNode(object);
  // The root has no parent, so it is never removed; a node outside the current scene is ignored.
  if (node && node->Parent()) node->Parent()->RemoveChild(node);
}

void CEngineScene::UpdateObjects() {
  if (m_current) m_current->Root()->UpdateAt(Now());
}

// Throws instead of returning nullptr: code 11 when no node has the name, code 12 when the node
// lacks the interface. Both texts name the search name and root.
void* CEngineScene::FindObject(INode* root, const char* name, int interfaceId) {
  INode* found = (root && name) ? root->FindNode(name) : nullptr;
  if (!found) {
    std::string text = std::string("Searchname: ") + (name ? name : "") + "\nSearchroot: " + (root ? root->GetName() : "");
    throw m_exceptions->CreateGenericText(11, text.c_str(), __FILE__, __LINE__);
  }
  void* object = found->QueryInterface(interfaceId);
  if (!object) {
    std::string text = NKestrand::FormatString("Searchname: %s\nSearchroot: %s\nno interface %d", name, root->GetName(),
                                               interfaceId);
    throw m_exceptions->CreateGenericText(12, text.c_str(), __FILE__, __LINE__);
  }
  return object;
}

// args must point to an SCreateArgs. Only three class names are recognised, and any other yields
// nullptr. Names are the class name followed by the shared counter, so no two objects made here
// get the same name.
void* CEngineScene::CreateObject(int, const char* name, const void* args) {
  if (!name || !m_current || !args) return nullptr;
  const auto* a0 = static_cast<const SCreateArgs*>(args);
  if (std::strcmp(name, CControllerNode::kClassName) == 0) {
    // Below the node it drives (the first argument), or the root.
    CSceneNode* on = a0->arg[0] ? OwnNode(static_cast<INode*>(const_cast<void*>(a0->arg[0]))) : m_current->Root();
    if (!on) return nullptr;
    auto object = std::make_shared<CControllerNode>(NKestrand::FormatString("%s%d", name, m_objectCounter++), &m_context);
    CControllerNode* raw = object.get();
    on->AddChild(std::move(object));
    return static_cast<INode*>(raw);
  }
  if (std::strcmp(name, CShadowNode::kClassName) == 0) {
    auto object = std::make_shared<CShadowNode>(NKestrand::FormatString("%s%d", name, m_objectCounter++), &m_context);
    CShadowNode* raw = object.get();
    m_current->Root()->AddChild(std::move(object));
    return static_cast<INode*>(raw);
  }
  if (std::strcmp(name, CPathFollower::kClassName) != 0) return nullptr;
  const auto* a = static_cast<const SCreateArgs*>(args);
  // The follower gets a weak reference to the path, so it does not keep the path node alive.
  CSceneNode* path = OwnNode(static_cast<INode*>(const_cast<void*>(a->arg[0])));
  if (!path) return nullptr;
  const glm::mat4 identity(1.0f);
  // A null placement or correction stands for the identity matrix.
  const auto* placement = a->arg[1] ? static_cast<const glm::mat4*>(a->arg[1]) : &identity;
  const auto* correction = a->arg[2] ? static_cast<const glm::mat4*>(a->arg[2]) : &identity;
  auto object = std::make_shared<CPathFollower>(NKestrand::FormatString("%s%d", name, m_objectCounter++), &m_context,
                                                path->weak_from_this(), *placement, *correction);
  CPathFollower* raw = object.get();
  m_current->Root()->AddChild(std::move(object));
  return static_cast<INode*>(raw);
}

INode* CEngineScene::FindNode(const char* name, INode* start, int mode) {
  if (!name || !m_current) return nullptr;
  // kFindInScene ignores start and searches the whole current scene; kFindBelow searches under
  // start; any other mode finds nothing.
  if (mode == kFindInScene) return m_current->Root()->FindNode(name);
  CSceneNode* below = mode == kFindBelow ? OwnNode(start) : nullptr;
  return below ? below->FindNode(name) : nullptr;
}

INode* CEngineScene::CreateNode(INode* parent, const char* name) {
  CSceneNode* into = OwnNode(parent);
  if (!into || !name) return nullptr;
  auto node = std::make_shared<CSceneNode>(name, &m_context);
  CSceneNode* raw = node.get();
  into->AddChild(std::move(node));
  return raw;
}

INode* CEngineScene::CloneNode(INode* source, INode* into, const char* name) {
  CSceneNode* target = OwnNode(into);
  if (!target || !source || !name) return nullptr;
  // The template may lie in any scene (the permanent scene of models).
  CSceneNode* from = nullptr;
  // std::map walks the scenes in name order, so the first scene holding the source wins.
  for (const auto& [sceneName, scene] : m_scenes)
    if ((from = scene->Root()->FindOwn(source)) != nullptr) break;
  if (!from) return nullptr;
  auto copy = from->CloneTree(name, &m_context);
  CSceneNode* raw = copy.get();
  target->AddChild(std::move(copy));
  return raw;
}

ILight* CEngineScene::CreateLight(INode* parent, const char* name, const glm::vec4& position, const glm::vec4& target) {
  CSceneNode* into = OwnNode(parent);
  if (!into || !name) return nullptr;
  glm::vec3 direction = glm::vec3(target) - glm::vec3(position);
  // Written as a negated test so that a NaN length also falls back; a target equal to the position
  // gives a light pointing straight down.
  if (!(glm::length(direction) > 1e-6f)) direction = glm::vec3(0.0f, -1.0f, 0.0f);
  auto light = std::make_shared<CLightNode>(name, &m_context, direction);
  light->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(position)));
  light->Light(&m_current->Environment());
  CLightNode* raw = light.get();
  into->AddChild(std::move(light));
  // The scene's sun follows the most recently created light.
  m_current->Environment().sunDirection = raw->GetDirection();
  return raw;
}

IShapeAnimation* CEngineScene::RegisterShape(INode* shape) {
  CSceneNode* node = OwnNode(shape);
  // The scene node itself serves as the shape animation; the result is nullptr when the node is
  // not in the current scene.
  return node ? static_cast<IShapeAnimation*>(node) : nullptr;
}

void CEngineScene::SetVisibleBox(const glm::vec3& centre, const glm::vec3& halfExtents) {
  if (!m_current) return;
  m_current->VisibleBox().centre = centre;
  m_current->VisibleBox().half = halfExtents;
}

void CEngineScene::FinishScene() {
  if (m_current) m_current->Root()->Prepare();
}

bool CEngineScene::SupportsInterface(void* object, int interfaceId) {
  return object && static_cast<INode*>(object)->QueryInterface(interfaceId) != nullptr;
}

void CEngineScene::AttachDrawable(ISceneDrawable* drawable) {
  if (m_current) m_current->Attach(drawable);
}

void CEngineScene::DetachDrawable(ISceneDrawable* drawable) {
  // The drawable is detached from every scene, because it may have been attached while another
  // scene was current.
  for (const auto& [name, scene] : m_scenes) scene->Detach(drawable);
}

void CEngineScene::SetShadowStrength(float strength) {
  if (!m_current) return;
  // NaN counts as none.
  m_current->Environment().shadowStrength = strength > 0.0f ? std::min(strength, 1.0f) : 0.0f;
}

float CEngineScene::GetShadowStrength() { return m_current ? m_current->Environment().shadowStrength : 0.0f; }

}  // namespace NSkarnel
