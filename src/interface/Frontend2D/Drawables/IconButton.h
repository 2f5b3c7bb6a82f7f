#pragma once
// The game's standard button: a library button with up to five small animated icons from the
// interface icon table on its face, a hover cursor, a click sound on release, an optional
// clickable part, and its own colour for each of the six looks.

#include <cstdint>
#include <memory>
#include <string>

#include "plexa/Animation.h"
#include "plexa/Button.h"
#include "plexa/SigC.h"

class CIconButton : public NPlexa::CButton, public virtual SigC::Object {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kLooks = 6;
  static constexpr int kDefaultCursor = 155;

  static const std::string& StaticClassName();

  CIconButton(std::string name, NPlexa::CObject* parent, int id);
  ~CIconButton() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Puts the icon of the table row into the slot: at the position given, else centred (plus
  // the row's offset). A negative id (or one past the table) empties the slot. Returns whether
  // the slot now holds a loaded icon; a slot outside 0 to 4 changes nothing.
  bool SetIcon(int slot, int iconId, const NPlexa::CPoint* position, bool keepRunning, bool shiftWhenPressed);
  void SetHoverCursor(int cursor) { m_hoverCursor = cursor; }
  void SetClickSound(int effectType) { m_clickSound = effectType; }
  // The clickable part, in the button's coordinates; narrower than 2 pixels: the whole button.
  void SetHitRect(const NPlexa::CRect& rect) { m_hitRect = rect; }
  // The pressed signal, emitted after each mouse-down; the connection is not kept.
  void ConnectMouseDown(const sigc::slot<void()>& slot) { m_pressedSignal.connect(slot); }
  sigc::signal<void()>& SignalReleased() { return m_releasedSignal; }
  void SetStateColor(int look, uint32_t argb);
  void SetStateOffset(int slot, int look, const NPlexa::CPoint& offset);

  int IconId(int slot) const { return slot >= 0 && slot < kSlots ? m_iconIds[slot] : -1; }
  // The slot's animation, null while it holds none; one paused by its owner stays paused.
  NPlexa::CAnimation* Icon(int slot) const { return slot >= 0 && slot < kSlots ? m_icons[slot].get() : nullptr; }
  bool HasIcon(int slot) const { return slot >= 0 && slot < kSlots && m_present[slot]; }
  NPlexa::CPoint IconPosition(int slot) const { return slot >= 0 && slot < kSlots ? m_positions[slot] : NPlexa::CPoint{}; }
  uint32_t StateColor(int look) const { return look >= 0 && look < kLooks ? m_stateColors[look] : 0; }
  int HoverCursor() const { return m_hoverCursor; }
  int ClickSound() const { return m_clickSound; }
  const NPlexa::CRect& HitRect() const { return m_hitRect; }

  bool LoadProperties(NPlexa::CPlexaFile& file) override;
  void Copy(NPlexa::CDrawable* target) const override;
  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  bool OnMouseUp(NPlexa::CMouseEvent* event) override;
  void OnEnter() override;
  void OnLeave() override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnDestroy() override;
  void OnHit(NPlexa::CHitEvent* event) override;

 private:
  void RestoreCursor();

  NPlexa::CPoint m_stateOffsets[kSlots * kLooks] = {};
  std::unique_ptr<NPlexa::CAnimation> m_icons[kSlots];
  bool m_present[kSlots] = {};
  bool m_keepRunning[kSlots] = {};
  NPlexa::CPoint m_positions[kSlots] = {};
  int32_t m_iconIds[kSlots] = {-1, -1, -1, -1, -1};
  uint32_t m_stateColors[kLooks] = {};
  sigc::signal<void()> m_pressedSignal;
  sigc::signal<void()> m_releasedSignal;
  NPlexa::CRect m_hitRect;
  int32_t m_hoverCursor = 0;
  int32_t m_cursorSet = 0;
  int32_t m_clickSound = -1;
};
