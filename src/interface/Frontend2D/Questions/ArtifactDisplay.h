#pragma once
// Shows one of the 20 artifacts the player can own: its picture, name and description in a
// message box with a close button. Browsing (from the logbook) steps with the arrows through
// the artifacts the player owns; the single-item mode (an artifact found at sea) shows only
// the one found. The dialog grows with the description; one too long for it scrolls.

#include <cstdint>

#include "Frontend2D/Drawables/GenericDialog.h"

class CArtifactDisplay : public CGenericDialog {
 public:
  static constexpr const char* kScreenFile = "ARTEFAKT_DISPLAY_800x600.screen";
  static constexpr int kArtifacts = 20;
  static constexpr const char* kCopyName = "ArtifactDisplay_";

  CArtifactDisplay();
  ~CArtifactDisplay() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void OnRightClicked() override;
  void OnLeftClicked() override;

  void ShowArtifact(uint8_t index);
  using CGenericDialog::SetCaption;
  // Browsing (the collection, arrows) or the single item found.
  void SetCaption(bool browse);
  // The owned neighbours of an index; -1 when there is none or the player has no player data.
  int32_t NextArtifact(int32_t index) const;
  int32_t PreviousArtifact(int32_t index) const;
  void ShowNext();
  void ShowPrevious();

  // The same over an artifact mask (bit i: artifact i owned).
  static int32_t NextOwned(uint32_t mask, int32_t index);
  static int32_t PreviousOwned(uint32_t mask, int32_t index);

  int32_t GetCurrent() const { return m_current; }
  bool IsBrowsing() const { return m_browse; }
  NPlexa::CDrawable* Picture(int i) const { return i >= 0 && i < kArtifacts ? m_pictures[i] : nullptr; }

 private:
  // The player's artifact mask; false without player data.
  static bool OwnedMask(uint32_t& mask);

  NPlexa::CDrawable* m_artifactScreen = nullptr;
  NPlexa::CTextBox* m_head = nullptr;
  NPlexa::CDrawable* m_pictures[kArtifacts] = {};
  int32_t m_current = 0;
  bool m_browse = false;
};
