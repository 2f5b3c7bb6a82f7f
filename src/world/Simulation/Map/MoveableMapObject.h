#pragma once
// The part of a convoy or a storm that sails: a course of way-points in map units, the index
// of the point it heads for and a 16.16 velocity per world tick. A course between two towns
// may be the shared route of the town-route cache, which this object never changes or frees.

#include <cstdint>

#include "Simulation/Map/MapObject.h"
#include "Simulation/Map/PosList.h"

class CMoveableMapObject : public CMapObject {
 public:
  enum : uint32_t {
    kFlagLoop = 1u << 0,       // the course loops
    kFlagCloseLoop = 1u << 1,  // the loop is closed by route search at the end of the first lap
  };
  static constexpr const char* kSource = ".\\Simulation\\Map\\MoveableMapObject";
  static constexpr int32_t kLineAlloc = 118;
  static constexpr int32_t kLineHeading = 130;

  CMoveableMapObject() = default;
  // Frees an owned course.
  ~CMoveableMapObject() override;

  CMoveableMapObject* AsMoveable() override { return this; }
  // Convoys give their current speed, storms their speed field; the velocity toward a
  // way-point is speed × 39 / 65536 map units per tick.
  virtual int32_t GetSpeed() const = 0;
  // Squared map units (convoys 100, storms 0), taken each time the object is shown.
  virtual int32_t GetContactRangeSq() const = 0;

  // Starts the course from its first point (or drops a course of one point) and links the
  // object in next to `near` at its position, or from the anchor.
  void ShowOnMap(CMapObject* near);
  void AddToMap();
  void RemoveFromMap();
  void TakeOffChart();
  void ClearCourse();
  // Both only while the object is off the chart (SetHeading also only without a course);
  // d is 0..7, 0 north, clockwise.
  void PlaceAt(const CMapPos& pos);
  void SetHeading(uint8_t d);

  // One tick of movement; true when a course that does not loop has just ended.
  bool MoveStep();
  void UpdateVelocity();
  void UpdateHeading();

  void SetCourseTo(const CMapPos& target);
  void SetCourseVia(const CPosList& waypoints);
  void SetCourseIntercept(const CMoveableMapObject& target);
  // A looping course round the centre; false when no circle point lies at sea.
  bool SetCourseCircle(const CMapPos& centre, int16_t radius);
  // Not for convoys: appends a way-point, or starts a straight course to it.
  void AddWaypoint(const CMapPos& pos, bool append);
  bool ShortenCourseBy(int32_t length);

  CMapPos GetCurrentWaypoint() const;
  CMapPos GetDestination() const;
  // The position advanced by the velocity times the sub-tick fraction (16.16) that the
  // synchronisation step keeps.
  CMapPos GetDrawPos(int32_t subTickFraction) const;

  const CPosList* GetCourse() const { return m_pCourse; }
  bool OwnsCourse() const { return m_uOwnsCourse != 0; }
  uint16_t GetWaypointIndex() const { return m_uWaypoint; }
  int32_t GetVelocityX() const { return m_iVelX; }
  int32_t GetVelocityY() const { return m_iVelY; }
  uint8_t GetHeading() const { return m_uHeading; }
  bool IsOnChart() const { return m_uOnChart != 0; }
  int32_t GetContactRange() const { return m_iContactRange; }
  uint32_t GetFlags() const { return m_uFlags; }
  CStadtHandle GetRouteTownA() const { return m_RouteTownA; }
  CStadtHandle GetRouteTownB() const { return m_RouteTownB; }

  void Save(MemStream& stream);
  void Load(MemStream& stream, uint32_t version);

 private:
  void FreeCourse();
  // Plans the course through the points with the route search (which may share a town route).
  void PlanCourse(const CPosList& points);
  // The velocity toward w; false (and nothing set) when w is the own position.
  bool VelocityToward(const CMapPos& w);

  int32_t m_iVelX = 0;
  int32_t m_iVelY = 0;
  int32_t m_iContactRange = 0;
  CPosList* m_pCourse = nullptr;
  CStadtHandle m_RouteTownA;
  CStadtHandle m_RouteTownB;
  uint16_t m_uWaypoint = 0;
  uint8_t m_uHeading = 0;
  uint8_t m_uOnChart = 0;
  uint8_t m_uOwnsCourse = 1;
  uint32_t m_uFlags = 0;
};
