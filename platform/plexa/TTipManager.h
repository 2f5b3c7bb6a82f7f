#pragma once
// Tooltips of a game state: drawables carry a text in a named group; while the mouse rests on
// one whose group is enabled, the tooltip window shows the text after the window's delay and
// follows the mouse when it floats, always inside the screen. It goes when the mouse leaves the
// drawable, or the drawable is hidden or covered under the resting mouse. The group
// DEFAULT_TTIP_GROUP always exists.

#include <map>
#include <string>

#include "plexa/Geometry.h"
#include "plexa/Object.h"

namespace NPlexa {

class CDrawable;
class CTTipDrawable;
class CWindowManager;

constexpr const char* DEFAULT_TTIP_GROUP = "DEFAULT_TTIP_GROUP";

class CTTipManager : public IObjectWatcher {
 public:
  explicit CTTipManager(CWindowManager* window = nullptr);
  ~CTTipManager();
  CTTipManager(const CTTipManager&) = delete;
  CTTipManager& operator=(const CTTipManager&) = delete;

  void AddTTipGroup(const std::string& group, bool enabled = true);
  // Unknown groups are added.
  void EnableTTGroup(const std::string& group, bool enabled);
  // Unknown groups count as enabled, so a tooltip never vanishes for want of a group.
  bool IsGroupEnabled(const std::string& group) const;
  // The window that shows the texts; without one the manager makes a plain one when needed.
  void SetTooltipDrawable(CTTipDrawable* drawable);
  CTTipDrawable* TooltipDrawable() const { return m_window; }

  void MouseMoved(CPoint point, CDrawable* hovered);
  // Shows or hides the tooltip for the time now (once per frame). A tooltip is shown only
  // while its drawable is the one under the mouse.
  void Update(uint32_t now);
  // The frame that the last Update began drew a tooltip (a picture taken of that frame shows it,
  // hidden since or not).
  bool ShownInLastFrame() const { return m_inFrame; }
  void Hide();
  // The drawable under the mouse shows another text now: the tooltip goes and comes back with
  // the new text after the delay.
  void Refresh();
  CDrawable* Showing() const { return m_shown; }

  void ObjectGone(CObject* object) override;

 private:
  CTTipDrawable* Window();
  // Update's work: the tooltip hidden or shown for the time now.
  void Show(uint32_t now);
  // The drawable is shown and the one the mouse reaches (without a window: shown).
  bool UnderMouse(const CDrawable* d) const;
  // Puts the window at the mouse, inside the screen.
  void Place();

  CWindowManager* m_wm;
  std::map<std::string, bool> m_groups;
  CTTipDrawable* m_window = nullptr;
  bool m_ownWindow = false;
  CDrawable* m_hovered = nullptr;
  CDrawable* m_shown = nullptr;
  CPoint m_mouse;
  uint32_t m_since = 0;
  bool m_waiting = false;
  bool m_suppressed = false;
  bool m_inFrame = false;
};

}  // namespace NPlexa
