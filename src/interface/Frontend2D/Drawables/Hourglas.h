#pragma once
// Progress as an hourglass: the static shows the glass, and sand drains from the upper bulb
// into the lower one as the value nears the maximum, with a falling stream while the sand
// runs. The fill follows a square law by default (the lower bulb is wide at the bottom), and a
// smooth hourglass lets the shown value follow the value at five units a second, or at the
// pace its owner sets.

#include "plexa/Animation.h"
#include "plexa/SigC.h"
#include "plexa/Static.h"

class CHourglas : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  enum EPart { PART_STREAM = 0, PART_UPPER = 1, PART_LOWER = 2, PART_COUNT = 3 };
  // The units a second a smooth hourglass's shown value follows the value at.
  static constexpr uint32_t kDefaultPace = 5;

  static const std::string& StaticClassName();

  CHourglas(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void SetMaximum(uint32_t maximum) { m_maximum = maximum; }
  // Never above the maximum; a smooth hourglass starts following from the value it had.
  void SetValue(uint32_t value);
  void StartSand();
  void StopSand();
  void SetSmooth(bool smooth);
  void SetSquareLaw(bool on) { m_squareLaw = on; }
  // The units a second the shown value of a smooth hourglass moves (at least 1).
  void SetPace(uint32_t unitsPerSecond) { m_pace = unitsPerSecond ? unitsPerSecond : 1; }
  uint32_t Pace() const { return m_pace; }

  uint32_t Value() const { return m_value; }
  uint32_t Maximum() const { return m_maximum; }
  bool IsSmooth() const { return m_smooth; }
  bool IsSandRunning() const { return m_sandRunning; }
  uint32_t ShownValue() const { return m_smooth ? m_shown : m_value; }
  // The shown value has reached the value (always, when not smooth).
  bool HasCaughtUp() const { return !m_smooth || m_shown >= m_value; }
  // The share of the sand that has run down for a shown value; 0 with a maximum of 0.
  double Fill(uint32_t shown) const;
  NPlexa::CAnimation& Part(EPart part) { return m_parts[part]; }
  const NPlexa::CPoint& PartPosition(EPart part) const { return m_positions[part]; }

  void OnCreate() override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  // Moves the shown value towards the value by the time passed.
  void StepShown(uint32_t now);

  uint32_t m_value = 0;
  uint32_t m_maximum = 0;
  bool m_sandRunning = false;
  NPlexa::CAnimation m_parts[PART_COUNT];
  NPlexa::CPoint m_positions[PART_COUNT];
  NPlexa::CRect m_sizes[PART_COUNT];
  bool m_smooth = false;
  uint32_t m_shown = 0;
  uint32_t m_lastStep = 0;
  bool m_stepping = false;  // m_lastStep holds the time of the last step
  bool m_squareLaw = true;
  uint32_t m_pace = kDefaultPace;
};
