/*
 * Draws scene node trees through a mesh painter and keeps the device-style render and texture
 * stage states it is given. A render gathers view, projection, flags, clip plane and states into a
 * pass, updates the scene's controllers, and then walks the tree from the root. The walk culls by
 * visibility, by the scene's visible box and by the view volume, and draws each mesh at once or
 * after the walk by engine value. The meshes drawn are then drawn again as shadows, and the
 * scene's own drawables follow when the whole scene was rendered. Prepare uploads meshes ahead of
 * the first frame.
 */
#include "skarnel/EngineRenderer3D.h"

#include <algorithm>
#include <array>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "skarnel/Depth.h"
#include "skarnel/EffectNodes.h"
#include "skarnel/EngineScene.h"

namespace NSkarnel {
namespace {
using Frustum = std::array<glm::vec4, 6>;
// How dark a shadow object's shadow is.
constexpr float kShadowObjectStrength = 0.5f;

// The scene's own shadow on the ground: what lies in it misses the sun and keeps the sky's light,
// so at full strength the ground shows as the ambient light alone would light it, in its tint;
// the strength takes that part of the way. Worked out for a face turned to the sky, as the
// painter lights one.
glm::vec4 GroundShadow(const SEnvironment& e) {
  // With the sun straight down, sunDirection (0, -1, 0), facing is 1 and the sun's factor is (1 +
  // 0.3) / 1.3 = 1. For a white sun and ambient 0.2 grey, lit is 1.2 and the sun's share is 1 /
  // 1.2 ≈ 0.83, so a strength of 0.6 gives alpha 0.5 with a tint of 0.12 grey.
  const float strength = std::clamp(e.shadowStrength, 0.0f, 1.0f);
  const glm::vec3 toSun = -e.sunDirection;
  const float facing = glm::length(toSun) > 1e-6f ? glm::normalize(toSun).y : 0.0f;
  // A facing of -0.3 or lower gives a sun factor of 0, while a level sun, or a zero-length
  // direction, gives 0.3 / 1.3.
  const glm::vec3 sun = e.sunColour * std::max((facing + 0.3f) / 1.3f, 0.0f);
  const glm::vec3 sky = glm::max(e.ambient, glm::vec3(0.0f));
  const float lit = glm::dot(sun + sky, glm::vec3(1.0f / 3.0f));
  // With no strength or no light at all the alpha is 0, which makes Render skip the shadow pass.
  if (strength <= 0.0f || lit <= 1e-6f) return glm::vec4(0.0f);
  const float share = std::clamp(glm::dot(sun, glm::vec3(1.0f / 3.0f)) / lit, 0.0f, 1.0f);
  // The cool tint of skylight, dark: the colour that the darkened part turns towards.
  const glm::vec3 tint = sky / std::max(std::max(sky.r, std::max(sky.g, sky.b)), 1e-6f) * 0.12f;
  return glm::vec4(tint, strength * share);
}

// The six planes of the view volume, pointing inwards, normalised.
Frustum PlanesOf(const glm::mat4& m) {
  // Rows of m are combined in pairs into the left, right, bottom, top, near and far planes of -w
  // <= x, y, z <= w. Dividing by the normal's length makes a dot with a point its signed distance.
  const glm::mat4 t = glm::transpose(m);
  Frustum planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

float MaxScale(const glm::mat4& m) {
  // Takes the largest axis length of the matrix, so a bounding sphere scaled by it still holds the
  // node under uneven scale.
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

bool Outside(const Frustum& frustum, const glm::mat4& world, const CSceneNode& node) {
  const glm::vec4 centre = world * glm::vec4(node.BoundsCentre(), 1.0f);
  const float radius = node.BoundsRadius() * MaxScale(world);
  // A node is outside only when its whole sphere lies behind a single plane, so spheres near a
  // corner of the volume can pass without being seen.
  return std::any_of(frustum.begin(), frustum.end(), [&](const glm::vec4& p) { return glm::dot(p, centre) < -radius; });
}

struct SLater {
  int order;
  const CSceneNode* node;
  glm::mat4 world;
};

struct SWalk {
  CMeshPainter& painter;
  Frustum frustum;
  uint32_t now;
  const CNamedScene::SBox& box;
  std::vector<std::pair<const CMesh*, glm::mat4>>& drawn;
  std::vector<SLater> later;

  void Visit(const CSceneNode& node, const glm::mat4& parentWorld) {
    // An invisible node hides its whole subtree.
    if (!node.IsVisible()) return;
    const glm::mat4 world = parentWorld * node.LocalAt(now);
    // Nodes with engine flag 1 are kept to the scene's visible box while it is on. Failing this
    // test, like the frustum test below, skips the children too.
    if (node.GetEngineFlag() == 1 && box.On() && !box.Holds(glm::vec3(world[3]))) return;
    // A negative radius means the node has no bounds and is never frustum-culled.
    if (node.BoundsRadius() >= 0.0f && Outside(frustum, world, node)) return;
    // A node with no mesh or a fully transparent tint draws nothing, but its children are still
    // visited. A positive engine value puts the draw off until after the walk.
    if (node.Mesh() && node.Tint().a > 0.0f) {
      if (node.GetEngineValue() > 0)
        later.push_back({node.GetEngineValue(), &node, world});
      else
        Draw(node, world);
    }
    for (const auto& child : node.Children()) Visit(*child, world);
  }
  void Draw(const CSceneNode& node, const glm::mat4& world) {
    painter.Draw(*node.Mesh(), world, node.Tint());
    // Every mesh drawn is recorded with its world matrix so the shadow pass can draw it again.
    drawn.emplace_back(node.Mesh(), world);
  }
  // The meshes with an engine value, lower values first, each in the order met.
  void DrawLater() {
    // The stable sort keeps nodes with equal values in the order the walk met them.
    std::stable_sort(later.begin(), later.end(), [](const SLater& a, const SLater& b) { return a.order < b.order; });
    for (const SLater& l : later) Draw(*l.node, l.world);
  }
};
}  // namespace

void CEngineRenderer3D::SetTransform(int which, const glm::mat4& matrix) {
  // Only view and projection are kept; other kinds are ignored and read back as identity.
  if (which == kTransformView) m_view = matrix;
  if (which == kTransformProjection) m_projection = matrix;
}

void CEngineRenderer3D::SetRowTransform(int which, const glm::mat4& rows) {
  SetTransform(which, ColumnMatrixOfRows(rows, which == kTransformProjection));
}

glm::mat4 CEngineRenderer3D::GetTransform(int which) const {
  if (which == kTransformView) return m_view;
  if (which == kTransformProjection) return m_projection;
  return glm::mat4(1.0f);
}

void CEngineRenderer3D::SetClipPlane(bool enable, const glm::vec4& plane) {
  m_clip = enable;
  m_plane = plane;
}

void CEngineRenderer3D::RenderNodeTree(INode* root) {
  CNamedScene* scene = m_scene.Current();
  // The given node must be found in the current scene's tree. The eye is the translation of the
  // inverse view, the camera's place in the world.
  CSceneNode* node = (scene && root) ? scene->Root()->FindOwn(root) : nullptr;
  if (!node) return;
  Render(node, glm::vec3(glm::inverse(m_view)[3]));
}

void CEngineRenderer3D::RenderFromCamera(ICamera* camera) {
  CNamedScene* scene = m_scene.Current();
  if (!scene) return;
  // A camera gives the eye from its node's world position; without one, the eye comes from the
  // view matrix.
  const glm::vec3 eye = camera ? glm::vec3(camera->GetNode()->GetWorldTransform()[3]) : glm::vec3(glm::inverse(m_view)[3]);
  Render(scene->Root(), eye);
}

void CEngineRenderer3D::Render(CSceneNode* root, const glm::vec3& eye) {
  CNamedScene* scene = m_scene.Current();
  SRenderPass pass;
  pass.view = m_view;
  pass.projection = m_projection;
  pass.eye = eye;
  pass.flags = m_flags;
  pass.clip = m_clip;
  pass.clipPlane = m_plane;
  pass.time = m_scene.Now();
  pass.states = m_states;
  // The node controllers set their bones before anything is drawn.
  CControllerNode::UpdateControllers(*scene->Root());
  // The scene is used without a check, so a current scene is a precondition. If the painter cannot
  // begin, nothing is drawn, the scene's drawables included.
  if (!m_painter.Begin(pass, scene->Environment())) return;
  // A subtree is placed by its parent's world matrix at the pass time, so it lands where it would
  // in the whole scene.
  const glm::mat4 parent = root->Parent() ? root->Parent()->WorldAt(pass.time) : glm::mat4(1.0f);
  // m_drawn holds only this pass's meshes.
  m_drawn.clear();
  SWalk walk{m_painter, PlanesOf(m_projection * m_view), pass.time, scene->VisibleBox(), m_drawn, {}};
  walk.Visit(*root, parent);
  walk.DrawLater();
  // The scene's shadows fall on the ground after what casts them; a mirrored pass has none.
  // A shadow object casts along its light onto its plane, else the scene's own on the ground.
  glm::vec4 colour = GroundShadow(scene->Environment());
  glm::vec3 direction = scene->Environment().sunDirection;
  // By default the shadow falls along the sun onto the plane y = 0. An active shadow node rewrites
  // direction and plane through its out-parameters and uses a fixed black at half strength.
  glm::vec4 plane(0.0f, 1.0f, 0.0f, 0.0f);
  if (const CShadowNode* shadow = CShadowNode::FindActive(*scene->Root())) {
    shadow->Active(direction, plane);
    colour = glm::vec4(0.0f, 0.0f, 0.0f, kShadowObjectStrength);
  }
  // No shadow is drawn when the colour has no strength or when nothing was drawn.
  if (colour.a > 0.0f && !(pass.flags & kPassReflection) && !m_drawn.empty()) {
    m_painter.BeginShadows(colour, direction, plane);
    for (const auto& [mesh, world] : m_drawn) m_painter.DrawShadow(*mesh, world);
  }
  // End closes both mesh and shadow drawing, and the drawables are then drawn with the pass
  // itself.
  m_painter.End();
  // The scene's own drawables (its water) come with its root, after the nodes.
  if (root == scene->Root())
    for (ISceneDrawable* d : scene->Drawables()) d->Draw(pass);
}

void CEngineRenderer3D::SetRenderState(uint32_t state, uint32_t value) {
  // A value outside a state's range is ignored and the old value stays.
  const bool compare = value >= kCmpNever && value <= kCmpAlways;
  switch (state) {
    case kStateZFunc:
      if (compare) m_states.zFunc = value;
      break;
    case kStateCullMode:
      if (value >= kCullNone && value <= kCullCounterClockwise) m_states.cullMode = value;
      break;
    case kStateStencilEnable:
      m_states.stencil = value != 0;
      break;
    case kStateStencilFunc:
      if (compare) m_states.stencilFunc = value;
      break;
    case kStateStencilPass:
      if (value >= kStencilKeep && value <= kStencilReplace) m_states.stencilPass = value;
      break;
    case kStateStencilRef:
      // Only the low 8 bits are kept, so 0x1FF reads back as 0xFF.
      m_states.stencilRef = value & 0xFF;
      break;
    case kStateZEnable:
      m_states.zEnable = value != 0;
      break;
    case kStateZWriteEnable:
      m_states.zWrite = value != 0;
      break;
    case kStateAlphaBlendEnable:
      m_states.alphaBlend = value != 0;
      break;
    case kStateSrcBlend:
      if (value >= kBlendZero && value <= 11) m_states.srcBlend = value;
      break;
    case kStateDestBlend:
      if (value >= kBlendZero && value <= 11) m_states.destBlend = value;
      break;
    case kStateLighting:
      m_states.lighting = value != 0;
      break;
    case kStateFillMode:
    case kStateShadeMode:
    case kStateAlphaFunc:
    case kStateDitherEnable:
    case kStateFogEnable:
    case kStateSpecularEnable:
    case kStateFogColour:
    case kStateFogTableMode:
    case kStateZBias:
    case kStateRangeFogEnable:
    case kStateDiffuseMaterialSource:
    case kStateSpecularMaterialSource:
    case kStateAmbientMaterialSource:
    case kStateBlendOp:
      // These states are only remembered for GetRenderState and change nothing drawn. Any other
      // state is dropped and reads back as 0.
      m_keptStates[state] = value;
      break;
    default:
      break;
  }
}

std::array<std::array<uint32_t, kStageStateCount>, kTextureStages> CEngineRenderer3D::InitialStages() {
  // Stage 0 modulates its texture with the current colour and takes alpha from the texture, while
  // later stages start disabled. Each stage reads its own texture coordinate set, wraps, and
  // filters by point.
  std::array<std::array<uint32_t, kStageStateCount>, kTextureStages> stages{};
  for (uint32_t n = 0; n < kTextureStages; ++n) {
    auto& s = stages[n];
    s[kStageColourOp] = n == 0 ? kTopModulate : kTopDisable;
    s[kStageAlphaOp] = n == 0 ? kTopSelectArg1 : kTopDisable;
    s[kStageColourArg1] = s[kStageAlphaArg1] = kArgTexture;
    s[kStageColourArg2] = s[kStageAlphaArg2] = kArgCurrent;
    s[kStageTexCoordIndex] = n;
    s[kStageAddressU] = s[kStageAddressV] = s[kStageAddressW] = kAddressWrap;
    s[kStageMagFilter] = s[kStageMinFilter] = kFilterPoint;
    s[kStageResultArg] = kArgCurrent;
  }
  return stages;
}

void CEngineRenderer3D::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  // Type 0, and types or stages out of range, are ignored, and GetTextureStageState reads them as
  // 0.
  if (stage < kTextureStages && type > 0 && type < kStageStateCount) m_stages[stage][type] = value;
}

uint32_t CEngineRenderer3D::GetTextureStageState(uint32_t stage, uint32_t type) const {
  return stage < kTextureStages && type > 0 && type < kStageStateCount ? m_stages[stage][type] : 0;
}

uint32_t CEngineRenderer3D::GetRenderState(uint32_t state) const {
  switch (state) {
    case kStateZFunc:
      return m_states.zFunc;
    case kStateCullMode:
      return m_states.cullMode;
    case kStateStencilEnable:
      return m_states.stencil ? 1 : 0;
    case kStateStencilFunc:
      return m_states.stencilFunc;
    case kStateStencilPass:
      return m_states.stencilPass;
    case kStateStencilRef:
      return m_states.stencilRef;
    case kStateZEnable:
      return m_states.zEnable ? 1 : 0;
    case kStateZWriteEnable:
      return m_states.zWrite ? 1 : 0;
    case kStateAlphaBlendEnable:
      return m_states.alphaBlend ? 1 : 0;
    case kStateSrcBlend:
      return m_states.srcBlend;
    case kStateDestBlend:
      return m_states.destBlend;
    case kStateLighting:
      return m_states.lighting ? 1 : 0;
    default: {
      const auto kept = m_keptStates.find(state);
      return kept == m_keptStates.end() ? 0 : kept->second;
    }
  }
}

void CEngineRenderer3D::Prepare() {
  CNamedScene* scene = m_scene.Current();
  if (!scene) return;
  // Every mesh in the scene's collection is uploaded ahead of use.
  m_scene.Meshes().ForEach([this](const CMesh& mesh) { m_painter.Upload(mesh); });
  // Building the program now keeps the first frame from doing it.
  SRenderPass pass;
  // A default pass is enough for this, and nothing is drawn between Begin and End.
  if (m_painter.Begin(pass, scene->Environment())) m_painter.End();
}

}  // namespace NSkarnel
