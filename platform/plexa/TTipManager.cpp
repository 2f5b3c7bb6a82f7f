#include "plexa/TTipManager.h"

#include <algorithm>

#include "plexa/ContextObject.h"
#include "plexa/TTipDrawable.h"
#include "plexa/WindowManager.h"

namespace NPlexa {

CTTipManager::CTTipManager(CWindowManager* window) : m_wm(window) {
  m_groups[DEFAULT_TTIP_GROUP] = true;
  CObject::AddWatcher(this);
}

CTTipManager::~CTTipManager() { CObject::RemoveWatcher(this); }

void CTTipManager::AddTTipGroup(const std::string& group, bool enabled) { m_groups.emplace(group, enabled); }

void CTTipManager::EnableTTGroup(const std::string& group, bool enabled) {
  m_groups[group] = enabled;
  if (!enabled && m_shown && m_shown->TooltipGroup() == group) Hide();
}

bool CTTipManager::IsGroupEnabled(const std::string& group) const {
  auto it = m_groups.find(group);
  return it == m_groups.end() || it->second;
}

void CTTipManager::SetTooltipDrawable(CTTipDrawable* drawable) {
  Hide();
  if (m_ownWindow && m_window && m_window != drawable) m_window->Destroy();
  m_window = drawable;
  m_ownWindow = false;
  if (m_window) m_window->Show(false);
}

CTTipDrawable* CTTipManager::Window() {
  if (!m_window) {
    m_window = new CTTipDrawable("PlexaTooltip", m_wm ? m_wm->Root() : nullptr);
    m_window->Show(false);
    m_window->Create();
    m_ownWindow = true;
  }
  return m_window;
}

void CTTipManager::ObjectGone(CObject* object) {
  if (object == m_window) {
    m_window = nullptr;
    m_ownWindow = false;
    m_shown = nullptr;
  }
  if (object == m_hovered) {
    m_hovered = nullptr;
    m_waiting = false;
  }
  if (object == m_shown) Hide();
}

void CTTipManager::MouseMoved(CPoint point, CDrawable* hovered) {
  m_mouse = point;
  if (hovered != m_hovered) {
    m_hovered = hovered;
    m_waiting = true;
    m_suppressed = false;
    m_since = 0;
    if (m_shown && m_shown != hovered) Hide();
  }
  if (m_shown && m_window && m_window->Floating()) Place();
}

void CTTipManager::Place() {
  CPoint at = m_mouse + m_window->PlacementOffset();
  // Near the right or bottom edge the tooltip moves back onto the screen; one wider or higher
  // than the screen keeps its left and top edge on it.
  if (m_wm) {
    const CRect screen = m_wm->Root()->AbsRect();
    if (screen.Width() > 0 && screen.Height() > 0) {
      at.x = std::max(std::min(at.x, screen.right - m_window->Width()), screen.left);
      at.y = std::max(std::min(at.y, screen.bottom - m_window->Height()), screen.top);
    }
  }
  m_window->SetAbsPos(at);
}

void CTTipManager::Hide() {
  if (m_shown && m_window) m_window->Show(false);
  if (m_shown) m_suppressed = true;  // a click ends the tooltip until the mouse moves on
  m_shown = nullptr;
}

void CTTipManager::Refresh() {
  if (m_shown && m_window) m_window->Show(false);
  m_shown = nullptr;
  m_waiting = m_hovered != nullptr;
  m_suppressed = false;
  m_since = 0;
}

bool CTTipManager::UnderMouse(const CDrawable* d) const {
  return d && d->IsShown() && (!m_wm || m_wm->HitTest(m_mouse) == d);
}

void CTTipManager::Update(uint32_t now) {
  Show(now);
  m_inFrame = m_shown != nullptr;
}

void CTTipManager::Show(uint32_t now) {
  // The mouse may rest while what lies under it changes: the control hidden, or a menu or box
  // opened over it. Its tooltip goes then, and one not yet shown waits for the mouse to move.
  if (m_shown) {
    if (!UnderMouse(m_shown)) Hide();
    return;
  }
  CDrawable* d = m_hovered;
  if (!m_waiting || m_suppressed || !d || d->TooltipText().empty() || !IsGroupEnabled(d->TooltipGroup()) ||
      !UnderMouse(d))
    return;
  if (m_since == 0) m_since = now ? now : 1;
  CTTipDrawable* window = Window();
  if (!window || uint32_t(now - m_since) < window->TTipDelay()) return;
  window->SetTTipText(d->TooltipText());
  Place();
  window->ToFront();
  window->Show(true);
  m_shown = d;
  m_waiting = false;
}

}  // namespace NPlexa
