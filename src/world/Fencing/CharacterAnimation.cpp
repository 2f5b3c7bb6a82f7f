/*
 * CClipLibrary owns the clips by name. A CharacterAnimator owns one CBoneController per named
 * bone, each attached to an engine controller object that calls its Update every frame. Play hands
 * the clip name and stretch to every bone, which finds its own track by the bone's name and times
 * the keys against the engine clock. When any bone runs past its last key pair it tells the
 * animator, which makes every bone hold its last key and notifies the listener. Controllers keep
 * raw pointers to library tracks, so a clip must stay in the library while it plays.
 */
#include "Fencing/CharacterAnimation.h"

#include <algorithm>
#include <cmath>

#include "Base/EngineHost.h"
#include "skarnel/Scene.h"

CClipLibrary::~CClipLibrary() = default;

// The file is read even when the name is already taken; AddLoaded then refuses the clip and it is
// deleted.
bool CClipLibrary::AddClip(const std::string& name, const std::string& file) {
  auto clip = std::make_unique<CAnimationClip>();
  if (!clip->Load(file)) return false;
  return AddLoaded(name, std::move(clip));
}

bool CClipLibrary::AddLoaded(const std::string& name, std::unique_ptr<CAnimationClip> clip) {
  if (!clip || m_clips.count(name)) return false;
  m_clips.emplace(name, std::move(clip));
  return true;
}

bool CClipLibrary::RemoveClip(const std::string& name) { return m_clips.erase(name) != 0; }

CAnimationClip* CClipLibrary::GetClip(const std::string& name) {
  const auto it = m_clips.find(name);
  return it == m_clips.end() ? nullptr : it->second.get();
}

// ---- CBoneController

CBoneController::CBoneController(std::string boneName, CClipLibrary* library, CharacterAnimator* animator)
    : m_boneName(std::move(boneName)), m_library(library), m_animator(animator) {}

CBoneController::~CBoneController() {
  // Detaching here keeps the engine object from calling Update on a deleted controller. When the
  // engine drops the object first, OnDetached has already cleared m_carrier, so it is not touched.
  if (m_carrier) m_carrier->SetController(nullptr);
}

float CBoneController::Clock() const {
  // Engine time is in milliseconds. Without a scene the clock stays at 0, so every time difference
  // is 0.
  return g_pScene ? static_cast<float>(g_pScene->GetTime()) / 1000.0f : 0.0f;
}

void CBoneController::Bind(NSkarnel::INode* node) {
  if (!node) return;
  // The row-vector form: element (row r, column c) is the engine matrix's [r][c].
  const glm::mat4 g = node->GetTransform();
  auto m = [&](int r, int c) { return g[r][c]; };
  // The fourth row holds the translation; its fourth element is stored too, but Update uses only
  // the first three.
  for (int i = 0; i < 4; ++i) m_restTranslation[i] = m(3, i);
  float* q = m_restRotation;
  // Adding m(3,3), which is 1 for a rigid transform, makes the trace 4w², so s is 4w and q[3]
  // comes out as w. Example: the identity gives trace 4, s 4, w 1 and x, y, z 0. The branch needs
  // w of at least 0.5, which keeps the divisions by s large enough.
  const float trace = m(0, 0) + m(1, 1) + m(2, 2) + m(3, 3);
  if (trace >= 1.0f) {
    const float s = 2.0f * std::sqrt(trace);
    q[3] = s / 4.0f;
    q[0] = (m(1, 2) - m(2, 1)) / s;
    q[1] = (m(2, 0) - m(0, 2)) / s;
    q[2] = (m(0, 1) - m(1, 0)) / s;
    return;
  }
  // Otherwise the largest diagonal element e picks the component taken from the square root, and
  // the other components divide by it. The 1e-12 floor keeps a rounding just below zero from
  // reaching the root.
  int e = m(1, 1) >= m(0, 0) ? 1 : 0;
  if (m(2, 2) > m(e, e)) e = 2;
  const int j = (e + 1) % 3, k = (j + 1) % 3;
  const float h = std::sqrt(std::max(m(e, e) - m(j, j) - m(k, k) + 1.0f, 1e-12f));
  q[e] = h / 2.0f;
  q[j] = (m(j, e) + m(e, j)) / (2.0f * h);
  q[k] = (m(k, e) + m(e, k)) / (2.0f * h);
  q[3] = (m(j, k) - m(k, j)) / (2.0f * h);
}

bool CBoneController::Play(const std::string& clip, float stretch) {
  CAnimationClip* found = m_library ? m_library->GetClip(clip) : nullptr;
  const CAnimationTrack* track = found ? found->FindTrack(m_boneName) : nullptr;
  // A track without keys has nothing to play: the bone holds its pose.
  m_track = track && track->keyCount > 0 ? track : nullptr;
  if (!m_track) return false;
  m_stretch = stretch;
  Restart();
  m_clipName = clip;
  return true;
}

void CBoneController::Restart() {
  m_atEnd = 0;
  if (!m_track) return;
  // The clip clock is set so that t in Update starts at the first key's stretched time, not at 0.
  // Example: a first key at 0.5 s with stretch 2 gives m_keyStart 1 and m_clipStart Clock() - 1.
  m_keyStart = m_track->Time(0) * m_stretch;
  m_clipStart = Clock() - m_keyStart;
  m_curKey = 0;
  if (m_track->keyCount < 2) {
    m_keyEnd = m_keyStart;
    m_nextKey = 0;
  } else {
    m_nextKey = 1;
    m_keyEnd = m_track->Time(1) * m_stretch;
  }
}

void CBoneController::JumpToEnd() {
  // With m_atEnd set, Update uses u = 1 and never calls Advance, so the bone shows the last key
  // until Play or Restart.
  m_atEnd = 1;
  if (!m_track) return;
  // A single key holds itself.
  const int count = static_cast<int>(m_track->keyCount);
  m_curKey = std::max(count - 2, 0);
  m_nextKey = std::max(count - 1, 0);
}

void CBoneController::Reset() {
  m_track = nullptr;
  m_keyStart = m_keyEnd = m_clipStart = 0.0f;
}

void CBoneController::Advance(float t) {
  if (!m_track) return;
  const float first = m_track->Time(0) * m_stretch;
  // Times before the first key are clamped to it. The scan starts at the current key and only
  // moves forward, so a time earlier than the current pair finds no pair and ends the clip.
  if (first > t) t = first;
  for (uint32_t i = static_cast<uint32_t>(std::max(m_curKey, 0)); i + 1 < m_track->keyCount; ++i) {
    const float a = m_track->Time(i) * m_stretch, b = m_track->Time(i + 1) * m_stretch;
    if (a <= t && t < b) {
      m_curKey = static_cast<int>(i);
      m_nextKey = static_cast<int>(i + 1);
      m_keyStart = a;
      m_keyEnd = b;
      return;
    }
  }
  // The name is copied because the listener may call Play, which reassigns m_clipName while the
  // notice is running.
  const std::string clip = m_clipName;
  if (m_animator) m_animator->OnClipEnd(clip);
}

void CBoneController::Update(NSkarnel::INode* node) {
  // A suspended scene, a missing track or a missing node leaves the node's transform as it is.
  if ((g_pScene && g_pScene->IsSuspended()) || !m_track || !node) return;
  const float t = Clock() - m_clipStart;
  // Advance runs only when t has left the current pair, and never once the clip is at its end.
  if (!m_atEnd && (t > m_keyEnd || t < m_keyStart)) Advance(t);
  // The end notice can reach a listener that calls Stop, which clears the track.
  if (!m_track) return;
  float translation[3] = {m_restTranslation[0], m_restTranslation[1], m_restTranslation[2]};
  float rotation[4] = {m_restRotation[0], m_restRotation[1], m_restRotation[2], m_restRotation[3]};
  // A key pair without length blends fully to its second key.
  const float u = (m_atEnd || m_keyEnd <= m_keyStart) ? 1.0f : (t - m_keyStart) / (m_keyEnd - m_keyStart);
  // Example: a pair from 1 s to 2 s at t = 1.25 gives u = 0.25. A key holds its time at index 0,
  // translation in the next three and rotation at RotationOffset.
  const float* a = m_track->Key(static_cast<uint32_t>(m_curKey));
  const float* b = m_track->Key(static_cast<uint32_t>(m_nextKey));
  // A track without a translation or rotation flag leaves that part at the rest pose taken in
  // Bind.
  if (m_track->flags & kTrackTranslation)
    for (int i = 0; i < 3; ++i) translation[i] = a[1 + i] + (b[1 + i] - a[1 + i]) * u;
  if (m_track->flags & kTrackRotation) {
    const uint32_t r = m_track->RotationOffset();
    const float qa[4] = {a[r], a[r + 1], a[r + 2], a[r + 3]}, qb[4] = {b[r], b[r + 1], b[r + 2], b[r + 3]};
    NClipFormat::Slerp(qa, qb, u, rotation);
  }
  const float x = rotation[0], y = rotation[1], z = rotation[2], w = rotation[3];
  // Row-vector form, element (r, c) at the engine matrix's [r][c].
  glm::mat4 m(1.0f);
  // The rotation of a unit quaternion written for row vectors, with the translation in the last
  // row; (0, 0, 0, 1) gives the identity.
  m[0][0] = 1 - 2 * (y * y + z * z), m[0][1] = 2 * (x * y + z * w), m[0][2] = 2 * (x * z - y * w);
  m[1][0] = 2 * (x * y - z * w), m[1][1] = 1 - 2 * (x * x + z * z), m[1][2] = 2 * (y * z + x * w);
  m[2][0] = 2 * (x * z + y * w), m[2][1] = 2 * (y * z - x * w), m[2][2] = 1 - 2 * (x * x + y * y);
  m[3] = glm::vec4(translation[0], translation[1], translation[2], 1.0f);
  node->SetTransform(m);
}

// ---- CharacterAnimator

CharacterAnimator::~CharacterAnimator() = default;

// Only stores the pointers. Bones added later use this library, while earlier bones keep the one
// they were made with.
void CharacterAnimator::Bind(NSkarnel::INode* node, CClipLibrary* library) {
  m_node = node;
  m_library = library;
}

bool CharacterAnimator::AddBone(const std::string& bone) {
  VlkAutoPtr<NSkarnel::kInterfaceAnimated, NSkarnel::IAnimatedObject> node;
  node.Find(m_node, bone.c_str());
  if (!node) return false;
  VlkAutoPtr<NSkarnel::kInterfaceController, NSkarnel::IControllerObject> carrier;
  // When the engine object cannot be made, the controller is still created and bound, but nothing
  // calls its Update.
  carrier.CreateNamed("CharacterAnimator", static_cast<NSkarnel::INode*>(node.Get()), nullptr, nullptr);
  auto controller = std::make_unique<CBoneController>(bone, m_library, this);
  if (carrier) {
    carrier->SetController(controller.get());
    controller->SetCarrier(carrier.Get());
  }
  controller->Bind(node.Get());
  // An existing entry keeps its controller; the new one goes, taking itself off its carrier.
  m_bones.emplace(bone, std::move(controller));
  return false;
}

bool CharacterAnimator::Play(const std::string& clip, float stretch) {
  // Each bone's result is ignored. A bone without keys in the clip keeps its current transform,
  // and Play reports true regardless.
  for (auto& [name, bone] : m_bones) bone->Play(clip, stretch);
  m_playing = 1;
  return true;
}

void CharacterAnimator::Stop() {
  // With the track gone, Update returns at once, so every bone keeps its last transform.
  for (auto& [name, bone] : m_bones) bone->Reset();
  m_playing = 0;
}

void CharacterAnimator::OnClipEnd(const std::string& clip) {
  // The first bone to run out ends the clip for all bones, whatever is left in their own tracks.
  for (auto& [name, bone] : m_bones) bone->JumpToEnd();
  if (m_listener) m_listener->OnClipNotice(0, clip);
}

CBoneController* CharacterAnimator::Bone(const std::string& name) {
  const auto it = m_bones.find(name);
  return it == m_bones.end() ? nullptr : it->second.get();
}
