#pragma once
// The duel figures' animation: the named clips (CClipLibrary), one CharacterAnimator per figure
// and one CBoneController per bone, which the engine calls every frame (a node controller, type
// 31) to set the bone node's local transform from the playing clip's keys. Times are the
// engine's clock; a stretch makes a clip last as long as the duel needs.

#include <map>
#include <memory>
#include <string>

#include "Fencing/AnimationClip.h"
#include "skarnel/Node.h"

class CClipLibrary {
 public:
  virtual ~CClipLibrary();
  // Loads the file; registers the clip under the name when it loads (a name already present
  // keeps its clip). False when the clip was not registered.
  virtual bool AddClip(const std::string& name, const std::string& file);
  virtual bool RemoveClip(const std::string& name);
  virtual CAnimationClip* GetClip(const std::string& name);
  // A clip made elsewhere (tests, tools), under the same rule as AddClip.
  bool AddLoaded(const std::string& name, std::unique_ptr<CAnimationClip> clip);
  size_t Count() const { return m_clips.size(); }
  // Deletes every clip.
  void Clear() { m_clips.clear(); }

 private:
  std::map<std::string, std::unique_ptr<CAnimationClip>> m_clips;
};

// Receives the end of a clip (code 0 and the clip's name).
class IClipListener {
 public:
  virtual ~IClipListener() = default;
  virtual void OnClipNotice(int code, const std::string& clip) = 0;
};

class CharacterAnimator;

class CBoneController : public NSkarnel::INodeController {
 public:
  CBoneController(std::string boneName, CClipLibrary* library, CharacterAnimator* animator);
  ~CBoneController() override;
  // The engine's call, once per frame with the bone node.
  void Update(NSkarnel::INode* node) override;
  void OnDetached() override { m_carrier = nullptr; }

  // Takes the rest pose from the node's local matrix.
  virtual void Bind(NSkarnel::INode* node);
  // The bone's track in the named clip, stretched; false (and no track) when the clip has
  // none with keys.
  virtual bool Play(const std::string& clip, float stretch);
  // Holds the last key pair at its end.
  virtual void JumpToEnd();
  // No track, times 0.
  virtual void Reset();
  // Finds the key pair around t (engine seconds after the clip's start), or ends the clip.
  virtual void Advance(float t);
  virtual void Restart();

  void SetCarrier(NSkarnel::IControllerObject* carrier) { m_carrier = carrier; }
  const CAnimationTrack* Track() const { return m_track; }
  bool AtEnd() const { return m_atEnd != 0; }
  int CurrentKey() const { return m_curKey; }
  int NextKey() const { return m_nextKey; }

 private:
  float Clock() const;

  std::string m_boneName;
  const CAnimationTrack* m_track = nullptr;
  CClipLibrary* m_library;
  CharacterAnimator* m_animator;
  std::string m_clipName;
  float m_keyStart = 0.0f, m_keyEnd = 0.0f;
  float m_clipStart = 0.0f;
  float m_stretch = 1.0f;
  int m_curKey = 0, m_nextKey = 0;
  float m_restTranslation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_restRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t m_atEnd = 0;
  NSkarnel::IControllerObject* m_carrier = nullptr;
};

class CharacterAnimator {
 public:
  CharacterAnimator() = default;
  virtual ~CharacterAnimator();
  CharacterAnimator(const CharacterAnimator&) = delete;
  CharacterAnimator& operator=(const CharacterAnimator&) = delete;

  virtual void Bind(NSkarnel::INode* node, CClipLibrary* library);
  virtual std::string GetName() const { return m_name; }
  virtual void SetName(const std::string& name) { m_name = name; }
  // A bone of the name below the character's node, with its engine object and controller.
  // Raises the engine's generic exception when there is no such node. Returns false.
  virtual bool AddBone(const std::string& bone);
  virtual void SetListener(IClipListener* listener) { m_listener = listener; }
  virtual bool Play(const std::string& clip, float stretch);
  virtual void Stop();
  virtual bool IsPlaying() const { return m_playing != 0; }
  virtual void OnClipEnd(const std::string& clip);

  // Deletes every bone controller.
  void RemoveAllBones() { m_bones.clear(); }
  CBoneController* Bone(const std::string& name);
  size_t BoneCount() const { return m_bones.size(); }
  NSkarnel::INode* Node() const { return m_node; }

 private:
  CClipLibrary* m_library = nullptr;
  std::map<std::string, std::unique_ptr<CBoneController>> m_bones;
  NSkarnel::INode* m_node = nullptr;
  IClipListener* m_listener = nullptr;
  uint8_t m_playing = 0;
  std::string m_name = "Default";
};
