#pragma once
// A container that moves its children along one axis, relative to the places recorded for
// them, and shows only the children that overlap it. It scrolls to an offset on request (a
// list following its slider) or runs in one direction at a number of pixels a second until
// the end of its range (the credits, the message book). Drawn children move with each frame.

#include <map>
#include <string>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CScrollObject : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  enum EDirection { DIRECTION_IDLE = -1, DIRECTION_UP = 0, DIRECTION_DOWN = 1, DIRECTION_LEFT = 2, DIRECTION_RIGHT = 3 };
  enum EAxis { AXIS_VERTICAL = 1, AXIS_HORIZONTAL = 2 };

  static const std::string& StaticClassName();

  CScrollObject(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Stores the four values and stands still; nothing moves.
  void SetScrollParameters(int axis, int range, int offset, uint32_t frequency);
  // Records the place of each child (each shown one, unless all).
  void StoreChildPositions(bool all);
  void StorePositionsOf(const std::vector<NPlexa::CDrawable*>& drawables);
  void StartScrolling(int direction);
  // Moves to the offset (clamped to the range) and stands still; never emits finished.
  void ScrollTo(int offset);
  void ScrollStep(uint32_t count);
  void StopScrolling();
  void ConnectFinished(const sigc::slot<void()>& slot) { m_finished.connect(slot); }
  void ConnectScrolled(const sigc::slot<void()>& slot) { m_scrolled.connect(slot); }

  int Range() const { return m_range; }
  int Offset() const { return m_offset; }
  int Direction() const { return m_direction; }
  int Axis() const { return m_axis; }
  uint32_t Frequency() const { return m_frequency; }
  bool HasHomePosition(const std::string& name) const { return m_home.count(name) != 0; }

  bool SaveProperties(NPlexa::CPlexaFile& file) const override;
  void Copy(NPlexa::CDrawable* target) const override;
  void OnEnter() override {}
  void OnLeave() override {}
  void OnBeginDraw(NPlexa::CRenderData&) override {}
  void OnFinishDraw(NPlexa::CRenderData&) override {}
  // Moves a running scroll on by the time passed; draws nothing itself.
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  int m_range = 0;
  int m_offset = 0;
  int m_direction = DIRECTION_IDLE;
  uint32_t m_frequency = 0;
  std::map<std::string, NPlexa::CPoint> m_home;
  sigc::signal<void()> m_finished;
  sigc::signal<void()> m_scrolled;
  int m_axis = 0;
  uint32_t m_lastStep = 0;
  uint64_t m_carry = 0;  // pixel-milliseconds not yet moved
};
