/*
 * Light, controller and shadow nodes, each answering its own engine interface in QueryInterface
 * and deferring to the plain scene node for any other. A made light pushes its colour and
 * direction into the environment it lights. A shadow looks for its light only within its own scene
 * and holds it weakly, so it stops showing once the light's node is gone. The renderer walks the
 * tree with UpdateControllers and FindActive.
 */
#include "skarnel/EffectNodes.h"

#include <glm/geometric.hpp>

namespace NSkarnel {

CLightNode::CLightNode(std::string name, const SSceneContext* context, const glm::vec3& direction)
    : CSceneNode(std::move(name), context), m_direction(glm::normalize(direction)) {}

void* CLightNode::QueryInterface(int interfaceId) {
  if (interfaceId == kInterfaceLight) return static_cast<ILight*>(this);
  return CSceneNode::QueryInterface(interfaceId);
}

glm::vec3 CLightNode::GetDirection() {
  // A w of 0 turns the direction with the node's rotation and scale but leaves out its
  // translation.
  const glm::vec3 d = glm::vec3(GetWorldTransform() * glm::vec4(m_direction, 0.0f));
  // If the transform collapses the direction, the light points straight down instead.
  return glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f, -1.0f, 0.0f);
}

void CLightNode::SetColours(const glm::vec4& diffuse, const glm::vec4& specular) {
  m_specular = specular;
  // Only the rgb of the diffuse colour reaches the environment; the specular colour stays on the
  // node for Specular.
  if (m_environment) m_environment->sunColour = glm::vec3(diffuse);
}

void CLightNode::SetDirection(const glm::vec4& direction) {
  const glm::vec3 d(direction);
  // A direction of near-zero length keeps the old one; because the test is negated, a NaN length
  // is also ignored.
  if (!(glm::length(d) > 1e-6f)) return;
  m_direction = glm::normalize(d);
  // The environment's sun takes the direction as turned into the world, not the raw one.
  if (m_environment) m_environment->sunDirection = GetDirection();
}

CControllerNode::~CControllerNode() {
  // When its carrier node is destroyed, the controller is told that it is detached.
  if (m_controller) m_controller->OnDetached();
}

void* CControllerNode::QueryInterface(int interfaceId) {
  if (interfaceId == kInterfaceController) return static_cast<IControllerObject*>(this);
  return CSceneNode::QueryInterface(interfaceId);
}

void CControllerNode::UpdateControllers(CSceneNode& root) {
  // The children are copied: a controller may change the tree below it.
  const auto children = root.Children();
  for (const auto& child : children) {
    auto* carrier = dynamic_cast<CControllerNode*>(child.get());
    // A carrier's controller is given root, the node the carrier sits directly below.
    if (carrier && carrier->m_controller) carrier->m_controller->Update(&root);
    // The walk goes into every child's subtree, carriers included.
    UpdateControllers(*child);
  }
}

void* CShadowNode::QueryInterface(int interfaceId) {
  if (interfaceId == kInterfaceShadow) return static_cast<IShadow*>(this);
  return CSceneNode::QueryInterface(interfaceId);
}

void CShadowNode::SetLight(ILight* light) {
  // Any earlier light is dropped first, so a light that does not qualify leaves the shadow with
  // none.
  m_light.reset();
  auto* node = dynamic_cast<CLightNode*>(light);
  if (!node) return;
  const CSceneNode* root = this;
  while (root->Parent()) root = root->Parent();
  // Only a light of the same scene.
  if (CSceneNode* own = const_cast<CSceneNode*>(root)->FindOwn(node)) m_light = own->weak_from_this();
}

bool CShadowNode::Active(glm::vec3& direction, glm::vec4& plane) const {
  const auto light = m_light.lock();
  // The lock fails once the light's node has been destroyed.
  if (!m_finished || !light) return false;
  direction = static_cast<CLightNode*>(light.get())->GetDirection();
  plane = m_plane;
  return true;
}

const CShadowNode* CShadowNode::FindActive(const CSceneNode& root) {
  for (const auto& child : root.Children()) {
    glm::vec3 d;
    glm::vec4 p;
    // The search is depth-first: a node is tested before its own subtree, and earlier siblings'
    // subtrees come before later ones. Active's outputs are thrown away here.
    if (auto* shadow = dynamic_cast<const CShadowNode*>(child.get()); shadow && shadow->Active(d, p)) return shadow;
    if (const CShadowNode* found = FindActive(*child)) return found;
  }
  return nullptr;
}

}  // namespace NSkarnel
