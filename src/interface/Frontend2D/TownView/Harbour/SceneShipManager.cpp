#include "Frontend2D/TownView/Harbour/SceneShipManager.h"

#include <algorithm>
#include <vector>

#include "Frontend2D/TownView/Harbour/SceneShip.h"
#include "SeaBattle/ShipGeometry.h"

namespace {
// The container's ships, copied: deleting while walking moves the container's cursor.
std::vector<CSceneShip*> ShipsOf(CShipContainer& container) {
  std::vector<CSceneShip*> ships;
  for (CShipContainerIterator it(container); !it.AtEnd(); it.Next())
    ships.push_back(const_cast<CSceneShip*>(static_cast<const CSceneShip*>(it.Key())));
  return ships;
}

// A plot's sides are the chart's directions (0 south, 2 east), and the town view shows the plot
// turned so that they lie on the screen as 0 east, 2 south, 4 west and 6 north; a ship's heading
// counts from up the screen (0 north, 2 east). A ship comes in along its heading, from the sea.
int32_t HeadingOfSide(uint8_t side) { return side < 8 ? (side + 2) & 7 : side; }
}  // namespace

CSceneShipManager::~CSceneShipManager() { Clear(); }

void CSceneShipManager::SetBerthLayout(const SBerthLayout& layout) {
  std::vector<CBerthTable::SPlace> places;
  // The house map's (row, column) is the view's (column, row).
  for (const auto& [column, row] : layout.berths) places.push_back({column, row});
  // The table holds 256 places: a longer layout keeps its first ones.
  m_berths.Init(static_cast<int32_t>(std::min<size_t>(places.size(), CBerthTable::kBerths)), places.data());
  m_berths.SetDirection(HeadingOfSide(layout.shipSide));
}

void CSceneShipManager::Delete(CSceneShip* ship) {
  ship->Reset();
  delete ship;
  --m_count;
}

void CSceneShipManager::DropFinishedPriorityShips() {
  for (CSceneShip* ship : ShipsOf(m_container)) {
    if (!ship->m_bPriority || ship->m_uState != CSceneShip::kHidden) continue;
    if (!ship->m_bNoBerth) m_berths.Remove(static_cast<int32_t>(ship->m_uId));
    m_container.Remove(ship);
    Delete(ship);
  }
}

CSceneShip* CSceneShipManager::FindShip(uint32_t id) {
  DropFinishedPriorityShips();
  for (CSceneShip* ship : ShipsOf(m_container))
    if (ship->m_uId == id) return ship;
  return nullptr;
}

ISceneShip* CSceneShipManager::Find(uint32_t id) { return FindShip(id); }

void CSceneShipManager::Add(uint8_t group, uint32_t id, uint8_t shipClass, bool priority, bool noBerth, bool sailIn) {
  if (CSceneShip* ship = FindShip(id)) {
    ship->Reset();
    if (sailIn) ship->StartSailIn();
    return;
  }
  // The group counts index a table of 32: a group beyond it shows no ship.
  if (group >= kGroups) return;
  auto* ship = new CSceneShip(id);
  m_container.Add(ship);
  ++m_count;
  ship->m_bNoBerth = noBerth;
  ship->m_bLarge = shipClass == 5;
  int32_t& counter = m_aGroups[group];
  if (priority || counter == 0) {
    int32_t berth = -1;
    if (noBerth) {
      berth = m_berths.GetCount() - 1;
    } else {
      const int32_t kind = (priority ? 1 : 0) + 2 * (ship->m_bLarge ? 1 : 0);
      berth = m_berths.Insert(static_cast<int32_t>(id), kind);
    }
    if (sailIn) ship->StartSailIn();
    ship->m_iBerth = berth;
    if (berth >= 0) {
      ship->m_uState = CSceneShip::kShown;
      ship->m_fBerthColumn = float(m_berths.GetPlace(berth).x);
      ship->m_fBerthRow = float(m_berths.GetPlace(berth).y);
    } else {
      ship->m_uState = CSceneShip::kHidden;
    }
    if (!priority) ++counter;
  } else {
    ship->m_uState = CSceneShip::kHidden;
    ++counter;
  }
  ship->m_uGroup = group;
  ship->m_bPriority = priority;
  ship->m_fHeading = m_berths.GetHeading();
  ship->m_motion.SetShipClass(shipClass);
}

void CSceneShipManager::Remove(uint32_t id, bool atOnce) {
  DropFinishedPriorityShips();
  CSceneShip* ship = nullptr;
  for (CSceneShip* s : ShipsOf(m_container))
    if (s->m_uId == id) ship = s;
  if (!ship) return;
  if (!atOnce) {
    ship->StartSailOut();
    return;
  }
  m_container.Remove(ship);
  bool handedOver = false;
  if (!ship->m_bPriority) {
    int32_t& counter = m_aGroups[ship->m_uGroup];
    --counter;
    if (counter > 0 && ship->m_uState == CSceneShip::kShown) {
      for (CSceneShip* next : ShipsOf(m_container)) {
        if (next->m_uGroup != ship->m_uGroup || next->m_bPriority) continue;
        next->m_uState = CSceneShip::kShown;
        next->m_iBerth = ship->m_iBerth;
        next->m_fBerthColumn = ship->m_fBerthColumn;
        next->m_fBerthRow = ship->m_fBerthRow;
        // The berth passes to the waiting ship by id too, so that its own release frees it.
        if (!ship->m_bNoBerth && m_berths.Find(static_cast<int32_t>(ship->m_uId)) >= 0) {
          m_berths.Remove(static_cast<int32_t>(ship->m_uId));
          m_berths.Insert(static_cast<int32_t>(next->m_uId), next->m_bLarge ? 2 : 0);
        }
        next->m_bNoBerth = ship->m_bNoBerth;
        handedOver = true;
        break;
      }
    }
  }
  if (!handedOver && !ship->m_bNoBerth) m_berths.Remove(static_cast<int32_t>(ship->m_uId));
  Delete(ship);
}

void CSceneShipManager::Clear() {
  for (CSceneShip* ship : ShipsOf(m_container)) {
    if (!ship->m_bNoBerth) m_berths.Remove(static_cast<int32_t>(ship->m_uId));
    m_container.Remove(ship);
    Delete(ship);
  }
  m_berths.Clear();
  m_aGroups.fill(0);
}

std::vector<uint32_t> CSceneShipManager::GetIds() const {
  std::vector<uint32_t> ids;
  for (const CSceneShip* ship : ShipsOf(const_cast<CShipContainer&>(m_container))) ids.push_back(ship->GetId());
  return ids;
}

void CSceneShipManager::ForEach(const std::function<void(CSceneShip&)>& visit) {
  for (CSceneShip* ship : ShipsOf(m_container)) visit(*ship);
}

void CSceneShipManager::ForEachShip(void (*visit)(const NVlkExt::SShipPose& pose, void* context), void* context) {
  if (!visit) return;
  for (CSceneShip* ship : ShipsOf(m_container)) {
    ship->Update();
    NVlkExt::SShipPose pose;
    pose.type = std::clamp<int32_t>(ship->GetModel(), 0, NVlkExt::IShipScene::kShipTypes - 1);
    // A click within half the hull's length of the ship picks its convoy or ship (the harbour
    // draws its ships at the battle's scale).
    pose.id = ship->GetId();
    pose.radius = NShipGeometry::Of(uint8_t(pose.type)).length / 2.0f;
    pose.damageLevel = ship->GetCondition();
    ship->GetWorldMatrix().CopyTo(pose.transform);
    pose.marker = static_cast<uint32_t>(std::clamp(ship->GetSelection(), 0, 2));
    // Hidden ships (waiting, or gone out to sea) are left out by the scene.
    pose.stateClass = ship->GetState() == CSceneShip::kShown ? 2u : 1u;
    float position[4];
    ship->GetPosition(position);
    pose.x = position[0];
    pose.y = position[2];
    pose.heading = ship->GetHeading();
    pose.sailRatio = std::min(1.0f, ship->Motion().GetSpeed() / 3.0f);
    visit(pose, context);
  }
}
