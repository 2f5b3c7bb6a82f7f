/*
 * Moves a map object along a course of way-points. One of the SetCourse methods or AddWaypoint
 * sets the course. Each MoveStep adds the 16.16 velocity to the raw position, and once the current
 * way-point is met it aims at the next one through VelocityToward, which also sets the heading
 * with UpdateHeading. The course is either a list this object owns, or a shared town route from
 * the route cache, which m_uOwnsCourse marks as not owned and which is dropped but never deleted.
 * Save writes a shared route only as its two town handles, and Load looks it up again in the
 * cache.
 */
#include "Simulation/Map/MoveableMapObject.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "Simulation/Map/NavData.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"

namespace {

bool IsSet(const CStadtHandle& town) { return town.GetValue() != CStadtHandle::kUnset; }

// Appends the points of the route between two positions (all of them, or all after the first).
void AppendRoute(CPosList& course, const CMapPos& from, const CMapPos& to, bool skipFirst) {
  CPosList ends;
  ends.Append(from);
  ends.Append(to);
  CPosList* route = nullptr;
  CStadtHandle townA, townB;
  // GetRoute returns true only for a list it allocated, so only that list goes to the unique_ptr;
  // a shared town route is left to the cache.
  const bool owned = NavData().GetRoute(ends, route, townA, townB);
  const std::unique_ptr<CPosList> release(owned ? route : nullptr);
  // A null route, such as a town pair outside the route cache, appends nothing.
  if (!route) return;
  // The route starts with its own from point, so skipFirst leaves that point out when the caller
  // already holds it as the course's last point.
  for (uint16_t i = skipFirst ? 1 : 0; i < route->GetCount(); ++i) course.Append((*route)[i]);
}

}  // namespace

CMoveableMapObject::~CMoveableMapObject() { FreeCourse(); }

// m_uOwnsCourse is left unchanged here, so every caller that installs a new course sets it again.
void CMoveableMapObject::FreeCourse() {
  if (m_pCourse && m_uOwnsCourse) delete m_pCourse;
  m_pCourse = nullptr;
}

void CMoveableMapObject::ClearCourse() {
  m_uWaypoint = 0;
  m_iVelX = m_iVelY = 0;
  FreeCourse();
  // From here on a new course counts as shared until its builder sets ownership to 1.
  m_uOwnsCourse = 0;
  m_uFlags &= ~(kFlagLoop | kFlagCloseLoop);
  m_RouteTownA = m_RouteTownB = CStadtHandle();
}

void CMoveableMapObject::ShowOnMap(CMapObject* near) {
  // A course of two or more points restarts: the object stands on point 0 with zero velocity, so
  // the first MoveStep finds point 0 reached and aims at point 1.
  if (m_pCourse && m_pCourse->GetCount() > 1) {
    m_uWaypoint = 0;
    m_iVelX = m_iVelY = 0;
    SetPositionPos((*m_pCourse)[0]);
  } else {
    ClearCourse();
  }
  if (near)
    InsertNear(*near);
  else
    InsertIntoList(&GetMapListAnchor());
  m_uOnChart = 1;
  m_iContactRange = GetContactRangeSq();
}

void CMoveableMapObject::AddToMap() {
  InsertIntoList(&GetMapListAnchor());
  m_uOnChart = 1;
}

void CMoveableMapObject::RemoveFromMap() {
  ClearCourse();
  RemoveFromList();
  m_uOnChart = 0;
}

void CMoveableMapObject::TakeOffChart() {
  RemoveFromList();
  m_uOnChart = 0;
}

void CMoveableMapObject::PlaceAt(const CMapPos& pos) {
  if (!m_uOnChart) SetPositionPos(pos);
}

void CMoveableMapObject::SetHeading(uint8_t d) {
  // d counts eighths clockwise from north, and the stored heading counts sixteenths: d = 0 gives
  // 5, d = 2 (east) gives 9, d = 7 gives 19 % 16 = 3, which matches what UpdateHeading gives for
  // those directions.
  if (!m_uOnChart && !m_pCourse) m_uHeading = uint8_t((2 * d + 5) % 16);
}

bool CMoveableMapObject::VelocityToward(const CMapPos& w) {
  const CMapPos own = GetPos();
  const int32_t dx = w.x - own.x, dy = w.y - own.y;
  if (dx == 0 && dy == 0) return false;
  // The return above guarantees a length of at least 1 here, so the division below is safe from
  // zero.
  const int64_t length = NMapMath::Length(dx, dy);
  // A 32.32 factor; the velocity is the upper words of its products with the distance.
  const __int128 factor = (static_cast<__int128>(int64_t{GetSpeed()} * 39) << 32) / length;
  m_iVelX = static_cast<int32_t>((factor * dx) >> 32);
  m_iVelY = static_cast<int32_t>((factor * dy) >> 32);
  UpdateHeading();
  return true;
}

void CMoveableMapObject::UpdateVelocity() {
  if (m_pCourse && m_uWaypoint < m_pCourse->GetCount()) VelocityToward((*m_pCourse)[m_uWaypoint]);
}

void CMoveableMapObject::UpdateHeading() {
  // The quadrant picks the base, and the ratio of the two components picks a step of 0..4 from it.
  // Due east (vx > 0, vy = 0) gives 5 + 4 = 9, and zero velocity falls into the last branch and
  // gives 1.
  const int64_t vx = m_iVelX, vy = m_iVelY;
  int32_t base;
  int64_t a, b;
  if (vx > 0 && vy > 0) {
    base = 9, a = vy, b = vx;
  } else if (vx > 0) {
    base = 5, a = vx, b = -vy;
  } else if (vy > 0) {
    base = 13, a = -vx, b = vy;
  } else {
    base = 1, a = -vy, b = -vx;
  }
  // 43790 / 65536 and 13036 / 65536 are the tangents of 33.75° and 11.25°.
  int32_t step;
  // The tangent tests are done as 64-bit cross products, so there is no division and no zero case.
  if (a > b)
    step = b * 65536 > a * 43790 ? 2 : b * 65536 > a * 13036 ? 3 : 4;
  else
    step = a * 65536 > b * 43790 ? 2 : a * 65536 > b * 13036 ? 1 : 0;
  m_uHeading = uint8_t((base + step) % 16);
}

bool CMoveableMapObject::MoveStep() {
  if (!m_pCourse) return false;
  const uint16_t count = m_pCourse->GetCount();
  if (m_uWaypoint < count) {
    // The addition goes through unsigned 32-bit values so that it wraps instead of overflowing a
    // signed value.
    SetRaw(int32_t(uint32_t(GetRawX()) + uint32_t(m_iVelX)), int32_t(uint32_t(GetRawY()) + uint32_t(m_iVelY)));
    Resort();
    const CMapPos w = (*m_pCourse)[m_uWaypoint];
    const CMapPos p = GetPos();
    // Selections and one test, not chains of tests: the signs differ from convoy to convoy,
    // and the processor would guess them wrong.
    const bool aheadX = m_iVelX > 0 ? p.x < w.x : w.x < p.x;
    // A way-point is reached once neither axis is still short of it in the direction of motion. An
    // axis with zero velocity uses the negative-direction test.
    const bool aheadY = m_iVelY > 0 ? p.y < w.y : w.y < p.y;
    if (aheadX | aheadY) return false;
  }
  // The count is 32-bit so that an index of 65535 cannot wrap to 0.
  const uint32_t next = uint32_t{m_uWaypoint} + 1;
  if (next < count) {
    m_uWaypoint = uint16_t(next);
    // A next point equal to the own position gives zero velocity, and the next MoveStep then finds
    // that point reached.
    if (!VelocityToward((*m_pCourse)[m_uWaypoint])) m_iVelX = m_iVelY = 0;
    return false;
  }
  // Past the last point. A course read from a save may hold no point at all.
  if (count > 0) SnapTo(m_pCourse->Back());
  m_uWaypoint = 0;
  m_iVelX = m_iVelY = 0;
  // Without kFlagLoop the course ends here, and the return value of true tells the caller.
  if (!(m_uFlags & kFlagLoop)) {
    FreeCourse();
    m_uOwnsCourse = 0;
    m_RouteTownA = CStadtHandle();
    return true;
  }
  if (!(m_uFlags & kFlagCloseLoop)) return false;
  // Closing the loop: the first point, where the course was set, is replaced by the current end
  // position plus a sea route to point 1, and points 2 onward are kept. The new course then starts
  // and ends at the same point, so each later lap begins where the last one ended.
  if (m_uOwnsCourse && count > 2) {
    auto closed = std::make_unique<CPosList>();
    closed->Append(GetPos());
    AppendRoute(*closed, GetPos(), (*m_pCourse)[1], false);
    for (uint16_t i = 2; i < count; ++i) closed->Append((*m_pCourse)[i]);
    delete m_pCourse;
    m_pCourse = closed.release();
  }
  // The flag is cleared even when no rebuild happened, so the closing is tried only once.
  m_uFlags &= ~kFlagCloseLoop;
  return false;
}

void CMoveableMapObject::PlanCourse(const CPosList& points) {
  CPosList* course = nullptr;
  // GetRoute fills the route towns only for a route between two town sites; otherwise it leaves
  // them unset.
  const bool owned = NavData().GetRoute(points, course, m_RouteTownA, m_RouteTownB);
  m_pCourse = course;
  m_uOwnsCourse = owned ? 1 : 0;
}

void CMoveableMapObject::SetCourseTo(const CMapPos& target) {
  ClearCourse();
  CPosList points;
  points.Append(GetPos());
  points.Append(target);
  points.RemoveDuplicates();
  // Any other count means the target was the own position, and that point alone becomes an owned
  // course.
  if (points.GetCount() == 2) {
    PlanCourse(points);
    return;
  }
  m_pCourse = new CPosList(points);
  m_uOwnsCourse = 1;
  CStadtHandle town;
  if (CNavData::FindTownAt(points[0], town)) m_RouteTownA = town;
  m_RouteTownB = m_RouteTownA;
}

void CMoveableMapObject::SetCourseVia(const CPosList& waypoints) {
  ClearCourse();
  CPosList points;
  points.Append(GetPos());
  for (uint16_t i = 0; i < waypoints.GetCount(); ++i) points.Append(waypoints[i]);
  points.RemoveDuplicates();
  // If no way-point differs from the position, the object is left stopped with no course.
  if (points.GetCount() > 1) PlanCourse(points);
}

void CMoveableMapObject::SetCourseIntercept(const CMoveableMapObject& target) {
  CPosList points;
  points.Append(GetPos());
  const CMapPos targetPos = target.GetPos();
  const bool targetMoves = target.m_iVelX != 0 || target.m_iVelY != 0;
  const bool selfMoves = m_iVelX != 0 || m_iVelY != 0;
  if (!targetMoves) {
    // A standing target that is already the course's end keeps the present course and its
    // progress.
    if (m_pCourse && m_pCourse->GetCount() > 1 && m_pCourse->Back() == targetPos) return;
    points.Append(targetPos);
  } else if (selfMoves) {
    // The first n (1, 4, 7, ... 61) after which the target is nearer than n ticks of the own
    // speed; 16.16 products.
    const int64_t speedSq = ((int64_t{m_iVelX} * m_iVelX) >> 16) + ((int64_t{m_iVelY} * m_iVelY) >> 16);
    const int64_t dx = int64_t{target.GetRawX()} - GetRawX(), dy = int64_t{target.GetRawY()} - GetRawY();
    int64_t ticks = 64;
    for (int64_t n = 1; n <= 61; n += 3) {
      const int64_t px = dx + n * target.m_iVelX, py = dy + n * target.m_iVelY;
      if (((px * px) >> 16) + ((py * py) >> 16) < speedSq * n * n) {
        ticks = n;
        break;
      }
    }
    const CMapPos lead(int16_t(targetPos.x + ((ticks * target.m_iVelX) >> 16)),
                       int16_t(targetPos.y + ((ticks * target.m_iVelY) >> 16)));
    // A lead point on land is not used, and the course heads for the target itself instead.
    if (NavData().IsSea(lead)) {
      // A lead point within 2 map units of the present destination on each axis keeps the course,
      // so small shifts do not cause a new plan.
      if (m_pCourse && m_pCourse->GetCount() > 0 && std::abs(m_pCourse->Back().x - lead.x) <= 2 &&
          std::abs(m_pCourse->Back().y - lead.y) <= 2)
        return;
      points.Append(lead);
    } else {
      points.Append(targetPos);
    }
  } else {
    points.Append(targetPos);
  }
  // The course is cleared only after the early returns that keep it.
  ClearCourse();
  PlanCourse(points);
}

bool CMoveableMapObject::SetCourseCircle(const CMapPos& centre, int16_t radius) {
  ClearCourse();
  CNavData& navData = NavData();
  auto course = std::make_unique<CPosList>();
  course->Append(GetPos());
  // sin 22.5°, cos 22.5° and sin 45° as 16-bit fractions.
  const int32_t r = radius;
  // Example: r = 100 gives a = 38, b = 92, c = 70. The sixteen offsets run clockwise from north,
  // with y growing south.
  const int32_t a = (r * 25079) >> 16, b = (r * 60547) >> 16, c = (r * 46340) >> 16;
  const int32_t offsets[16][2] = {{0, -r}, {a, -b}, {c, -c}, {b, -a}, {r, 0},  {b, a},   {c, c},   {a, b},
                                  {0, r},  {-a, b}, {-c, c}, {-b, a}, {-r, 0}, {-b, -a}, {-c, -c}, {-a, -b}};
  int32_t atSea = 0;
  for (const auto& o : offsets) {
    const CMapPos p(int16_t(centre.x + o[0]), int16_t(centre.y + o[1]));
    // Points on land are skipped. Each point at sea is joined to the course's last point by a
    // route search.
    if (!navData.IsSea(p)) continue;
    ++atSea;
    AppendRoute(*course, course->Back(), p, true);
  }
  // The course is installed before the count check, so that ClearCourse frees it when no point lay
  // at sea.
  m_pCourse = course.release();
  m_uOwnsCourse = 1;
  m_uWaypoint = 0;
  m_uFlags |= kFlagLoop | kFlagCloseLoop;
  if (atSea == 0) {
    ClearCourse();
    return false;
  }
  // With one point at sea, the loop is just the start and that point, and it is not closed by
  // route search.
  if (atSea == 1) m_uFlags &= ~kFlagCloseLoop;
  return true;
}

void CMoveableMapObject::AddWaypoint(const CMapPos& pos, bool append) {
  if (IsKonvoi()) return;
  // A shared route is never changed, so an own list is started instead.
  if (m_pCourse && !m_uOwnsCourse) {
    m_pCourse = nullptr;  // the shared town route stays with the cache
    m_RouteTownA = m_RouteTownB = CStadtHandle();
  }
  if (!m_pCourse) {
    CPosList* list = new (std::nothrow) CPosList;
    if (!list) throw CException(0, "CMoveableMapObject::CPosList creation failed");
    list->Reserve(3);
    m_pCourse = list;
    m_uOwnsCourse = 1;
  }
  // Otherwise the course becomes a straight two-point course from the present position, restarting
  // at point 0.
  if (append && m_pCourse->GetCount() >= m_uWaypoint) {
    m_pCourse->Append(pos);
  } else {
    m_pCourse->Truncate(0);
    m_pCourse->Append(GetPos());
    m_pCourse->Append(pos);
    m_uWaypoint = 0;
  }
}

bool CMoveableMapObject::ShortenCourseBy(int32_t length) {
  if (!m_pCourse) return false;
  // A shared route is copied first, so the trim never touches the cached town route.
  if (!m_uOwnsCourse) {
    m_pCourse = new CPosList(*m_pCourse);
    m_uOwnsCourse = 1;
  }
  const bool cut = m_pCourse->TrimFromEnd(length, m_uWaypoint);
  // A trimmed course no longer matches the route between the towns, so they are cleared and Save
  // then writes the list itself.
  if (cut) m_RouteTownA = m_RouteTownB = CStadtHandle();
  return cut;
}

CMapPos CMoveableMapObject::GetCurrentWaypoint() const {
  if (m_pCourse && m_uWaypoint < m_pCourse->GetCount()) return (*m_pCourse)[m_uWaypoint];
  return GetPos();
}

CMapPos CMoveableMapObject::GetDestination() const {
  if (m_pCourse && m_pCourse->GetCount() > 0) return m_pCourse->Back();
  return GetPos();
}

CMapPos CMoveableMapObject::GetDrawPos(int32_t subTickFraction) const {
  // Raw positions are 16.16: raw x 0x50000 with velocity 0x20000 and a half tick (0x8000) gives
  // map x 6.
  const int64_t x = GetRawX() + ((int64_t{m_iVelX} * subTickFraction) >> 16);
  const int64_t y = GetRawY() + ((int64_t{m_iVelY} * subTickFraction) >> 16);
  return CMapPos(int16_t(x >> 16), int16_t(y >> 16));
}

void CMoveableMapObject::Save(MemStream& stream) {
  CMapObject::Save(stream);
  // Without a course, no stale towns are written, and Load then has nothing to look up.
  if (!m_pCourse) {
    m_RouteTownA = m_RouteTownB = CStadtHandle();
    m_uOwnsCourse = 0;
  }
  m_RouteTownA.MemoryWrite(stream);
  m_RouteTownB.MemoryWrite(stream);
  // A shared course is written only when it could not be found again by its two towns.
  const bool written = m_pCourse && (m_uOwnsCourse || !IsSet(m_RouteTownA) || !IsSet(m_RouteTownB));
  stream.WriteU8(written ? 1 : 0);
  if (written) m_pCourse->Save(stream);
  // The field order must match Load exactly.
  stream.WriteU8(m_uOnChart);
  stream.WriteI32(m_iVelX);
  stream.WriteI32(m_iVelY);
  stream.WriteI32(m_iContactRange);
  stream.WriteU16(m_uWaypoint);
  stream.WriteU8(m_uHeading);
  stream.WriteU32(m_uFlags);
}

void CMoveableMapObject::Load(MemStream& stream, uint32_t version) {
  // The old course is freed and the object counted off the chart before reading, and it is linked
  // into the map list only after every field has been read.
  FreeCourse();
  m_uOnChart = 0;
  CMapObject::Load(stream, version);
  m_RouteTownA.MemoryRead(stream);
  m_RouteTownB.MemoryRead(stream);
  const bool written = stream.ReadU8() != 0;
  if (written) {
    std::unique_ptr<CPosList> course(new (std::nothrow) CPosList);
    if (!course) throw CLoadExeption(kSource, kLineAlloc);
    course->Load(stream);
    m_pCourse = course.release();
    m_uOwnsCourse = 1;
  } else {
    m_uOwnsCourse = 0;
  }
  const uint8_t onChart = stream.ReadU8();
  m_iVelX = stream.ReadI32();
  m_iVelY = stream.ReadI32();
  m_iContactRange = stream.ReadI32();
  m_uWaypoint = stream.ReadU16();
  const uint8_t heading = stream.ReadU8();
  // A heading outside 0..15 rejects the save.
  if (heading > 15) throw CLoadExeption(kSource, kLineHeading);
  m_uHeading = heading;
  m_uFlags = stream.ReadU32();

  // Nothing written with both towns set means a shared town route. GetTownRoute computes the route
  // if the cache lacks it, and if any lookup fails the object keeps no course.
  if (!written && IsSet(m_RouteTownA) && IsSet(m_RouteTownB)) {
    // The shared town route, looked up again in the cache of the data just loaded.
    CNavData* navData = GetNavData();
    const ITownSites* towns = GetTownSites();
    STownSite a, b;
    if (navData && towns && towns->GetTownSite(m_RouteTownA, a) && towns->GetTownSite(m_RouteTownB, b))
      m_pCourse = const_cast<CPosList*>(navData->GetTownRoute(a.slot, b.slot));
  }
  m_uOnChart = onChart;
  if (m_uOnChart) InsertIntoList(&GetMapListAnchor());
}
