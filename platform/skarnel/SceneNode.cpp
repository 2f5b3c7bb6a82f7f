/*
 * Keeps the tree of scene nodes: each node owns its children through shared pointers and points
 * back to its parent without owning it. A node's pose at a time comes from LocalAt, either the
 * playing key path or the stored transform, with an optional sway loop applied on top; WorldAt
 * composes these up the chain of parents. Changes to transforms, paths, sways, children and meshes
 * mark the bounds unknown up to the root; Prepare then rebuilds the bounding spheres from the
 * leaves up, and UpdateAt stops paths that do not loop once they end.
 */
#include "skarnel/SceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "kestrand/Logging.h"
#include "skarnel/Mesh.h"
#include "skarnel/SwayLoop.h"

namespace NSkarnel {
namespace {
float MaxScale(const glm::mat4& m) {
  // The longest of the three axis columns, so a scaled sphere still covers its content under
  // uneven scale: scale (2, 1, 3) gives 3.
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}
}  // namespace

CSceneNode::CSceneNode(std::string name, const SSceneContext* context)
    : m_name(std::move(name)), m_context(context) {}

INode* CSceneNode::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return m_children[static_cast<size_t>(index)].get();
}

INode* CSceneNode::FindNode(const char* name) {
  if (!name) return nullptr;
  // Depth first, the node itself before its children; the first match wins.
  if (m_name == name) return this;
  for (const auto& child : m_children)
    if (INode* found = child->FindNode(name)) return found;
  return nullptr;
}

void* CSceneNode::QueryInterface(int interfaceId) {
  // static_cast moves the pointer to the base of the interface asked for; an unknown id gives
  // nullptr.
  switch (interfaceId) {
    case kInterfaceNode:
      return static_cast<INode*>(this);
    case kInterfaceAnimated:
      return static_cast<IAnimatedObject*>(this);
    case kInterfaceShape:
      return static_cast<IShapeAnimation*>(this);
    default:
      return nullptr;
  }
}

glm::mat4 CSceneNode::GetTransform() const { return LocalAt(Now()); }

void CSceneNode::SetTransform(const glm::mat4& transform) {
  m_transform = transform;
  // Stopping the path lets the new transform hold instead of being overridden by the path's pose.
  m_playing = false;
  InvalidateBounds();
}

void CSceneNode::InvalidateBounds() {
  // Walks up to the root, since every ancestor's sphere encloses this node's.
  for (CSceneNode* n = this; n; n = n->m_parent) n->m_boundsRadius = -1.0f;
}

glm::mat4 CSceneNode::WorldAt(uint32_t now) const {
  glm::mat4 world = LocalAt(now);
  // Each parent multiplies on the left, so it applies after its child, and every level is taken at
  // the same time.
  for (const CSceneNode* p = m_parent; p; p = p->m_parent) world = p->LocalAt(now) * world;
  return world;
}

glm::mat4 CSceneNode::GetWorldTransform() const { return WorldAt(Now()); }

void CSceneNode::Play(int play) {
  const uint32_t now = Now();
  if (play) {
    m_start = now;
    // Play(1) restarts from now; a node without keys does not play.
    m_playing = !m_track.Empty();
    InvalidateBounds();
  } else if (m_playing) {
    // Play(0) keeps the pose reached as the stored transform.
    m_transform = LocalAt(now);
    m_playing = false;
  }
}

// A path that does not loop counts as stopped once its duration has passed, even before UpdateAt
// clears m_playing.
bool CSceneNode::IsPlaying() const { return m_playing && (m_loop || Now() - m_start < m_track.Duration()); }

glm::mat4 CSceneNode::LocalAt(uint32_t now) const {
  glm::mat4 local = m_transform;
  if (m_playing) {
    // Unsigned subtraction stays right across a wrap of the clock.
    uint32_t t = now - m_start;
    const uint32_t duration = m_track.Duration();
    // E.g. duration 1000 and 2500 ms elapsed play at 500; a zero duration skips the modulo.
    if (m_loop && duration > 0) t %= duration;
    local = m_track.Evaluate(t);
  }
  // The sway multiplies on the right, so it acts in the node's own space under the path or stored
  // transform, on its own clock from m_swayStart.
  return m_sway ? local * m_sway->Evaluate(now - m_swayStart) : local;
}

void CSceneNode::SetWorldTransform(const glm::mat4& world) {
  // Local = inverse(parent's world) × world, so WorldAt gives back the world asked for; going
  // through SetTransform also stops a playing path.
  SetTransform(m_parent ? glm::inverse(m_parent->WorldAt(Now())) * world : world);
}

int CSceneNode::GetTargetCount() {
  // Counts the nodes with a mesh at and below this one.
  int count = m_mesh ? 1 : 0;
  for (const auto& child : m_children) count += child->GetTargetCount();
  return count;
}

bool CSceneNode::PlaySwayLoop(const char* file) {
  auto loop = std::make_shared<CSwayLoop>();
  std::string error;
  if (!file || !loop->Load(file, &error)) {
    // A null file is logged as "(none)".
    NKestrand::Log().Printf(0, "Skarnel: sway loop %s\n", file ? error.c_str() : "(none)");
    return false;
  }
  PlaySway(std::move(loop));
  return true;
}

void CSceneNode::PlaySway(std::shared_ptr<const CSwayLoop> loop) {
  m_sway = std::move(loop);
  m_swayStart = Now();
  InvalidateBounds();
}

std::shared_ptr<CSceneNode> CSceneNode::CloneTree(const std::string& name, const SSceneContext* context) const {
  auto copy = std::make_shared<CSceneNode>(name, context);
  // The copy stores the present pose; it gets the track and loop flag but does not play and has no
  // sway, and its bounds stay unknown until Prepare. Meshes are shared and children keep their
  // names.
  copy->m_transform = LocalAt(Now());
  copy->m_track = m_track;
  copy->m_loop = m_loop;
  copy->m_mesh = m_mesh;
  copy->m_tint = m_tint;
  copy->m_visible = m_visible;
  copy->m_engineFlag = m_engineFlag;
  copy->m_engineValue = m_engineValue;
  for (const auto& child : m_children) copy->AddChild(child->CloneTree(child->m_name, context));
  return copy;
}

void CSceneNode::UpdateAt(uint32_t now) {
  // A path that does not loop and has passed its end stores its final pose and stops, then the
  // check goes on down the subtree.
  if (m_playing && !m_loop && now - m_start >= m_track.Duration()) {
    m_transform = LocalAt(now);
    m_playing = false;
  }
  for (const auto& child : m_children) child->UpdateAt(now);
}

void CSceneNode::AddChild(std::shared_ptr<CSceneNode> child) {
  if (!child) return;
  // Takes shared ownership and sets the back pointer.
  child->m_parent = this;
  m_children.push_back(std::move(child));
  InvalidateBounds();
}

std::shared_ptr<CSceneNode> CSceneNode::RemoveChild(CSceneNode* child) {
  auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
  if (it == m_children.end()) return nullptr;
  // Moved out before the erase so the child outlives its removal from the list.
  std::shared_ptr<CSceneNode> taken = std::move(*it);
  m_children.erase(it);
  taken->m_parent = nullptr;
  InvalidateBounds();
  return taken;
}

CSceneNode* CSceneNode::FindOwn(const INode* node) {
  // Compares interface pointers, so this is converted to INode* first.
  if (static_cast<const INode*>(this) == node) return this;
  for (const auto& child : m_children)
    if (CSceneNode* found = child->FindOwn(node)) return found;
  return nullptr;
}

void CSceneNode::Prepare() {
  // Spheres of the mesh and of every child, merged into one around them all. A path playing
  // anywhere below moves things: that subtree has no bounds and is always drawn.
  bool known = !Moves();
  struct Sphere {
    glm::vec3 centre;
    float radius;
  };
  std::vector<Sphere> parts;
  if (m_mesh) parts.push_back({m_mesh->Centre(), m_mesh->Radius()});
  for (const auto& child : m_children) {
    // Children go first so their spheres are current before they are merged here.
    child->Prepare();
    if (child->m_boundsRadius < 0.0f) {
      // A child with unknown bounds makes this node's unknown unless it is an empty leaf, which
      // draws nothing.
      known = known && child->m_mesh == nullptr && child->m_children.empty();
      continue;
    }
    const glm::mat4 local = child->LocalAt(Now());
    // The child's sphere is moved into this node's coordinates by the child's present local
    // transform.
    parts.push_back({glm::vec3(local * glm::vec4(child->m_boundsCentre, 1.0f)), child->m_boundsRadius * MaxScale(local)});
  }
  // Known with nothing to enclose gives radius 0 at the origin; unknown gives -1, drawn always.
  if (!known || parts.empty()) {
    m_boundsCentre = glm::vec3(0.0f);
    m_boundsRadius = known ? 0.0f : -1.0f;
    return;
  }
  Sphere all = parts.front();
  // The first round compares the first sphere with itself: d is 0 and it is skipped, and since d
  // is 0 only when one sphere holds the other, the division below never meets 0.
  for (const Sphere& s : parts) {
    const float d = glm::length(s.centre - all.centre);
    if (d + s.radius <= all.radius) continue;
    if (d + all.radius <= s.radius) {
      all = s;
      continue;
    }
    // E.g. radius 1 at the origin and radius 1 at (4, 0, 0): d = 4, radius (4 + 1 + 1) / 2 = 3,
    // the centre moves 4 × 2/4 = 2 to (2, 0, 0), covering x from -1 to 5.
    const float radius = (d + all.radius + s.radius) * 0.5f;
    all.centre += (s.centre - all.centre) * ((radius - all.radius) / d);
    all.radius = radius;
  }
  m_boundsCentre = all.centre;
  m_boundsRadius = all.radius;
}

}  // namespace NSkarnel
