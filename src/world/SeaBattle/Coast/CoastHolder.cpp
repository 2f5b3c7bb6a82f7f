#include "SeaBattle/Coast/CoastHolder.h"

#include <new>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Templates/MemStream.h"

CCoastHolder::CCoastHolder() = default;
CCoastHolder::~CCoastHolder() = default;

void CCoastHolder::Build(const float* vertices, uint32_t stride, uint32_t count, float offsetX, float offsetY,
                         uint8_t direction) {
  if (m_pCoast) return;
  m_pCoast = std::make_unique<CCoastLine>();
  m_pCoast->Build(vertices, stride, count, offsetX, offsetY, direction);
}

void CCoastHolder::Collide(const std::unique_ptr<CShipLocal>* slots) {
  if (!m_pCoast) return;
  constexpr uint32_t kStates = NSeaShipStates::Range(SEASHIP_FLEEING_OUT, SEASHIP_BOARDING_ALT) |
                               NSeaShipStates::Range(SEASHIP_SEEKING, SEASHIP_TURNING_AWAY) |
                               NSeaShipStates::Range(SEASHIP_ATTACKING, SEASHIP_PLAYER);
  for (int i = 0; i < kSlots; ++i) {
    CShipLocal* ship = slots[i].get();
    if (!ship) return;
    if (NSeaShipStates::In(ship->GetState(), kStates)) m_pCoast->Collide(*ship, m_aCursors[i][0], m_aCursors[i][1]);
  }
}

void CCoastHolder::Save(MemStream& stream) const {
  for (const auto& pair : m_aCursors) {
    stream.WriteU16(pair[0]);
    stream.WriteU16(pair[1]);
  }
  stream.WriteU8(HasCoast() ? 1 : 0);
  if (m_pCoast) m_pCoast->Save(stream);
}

void CCoastHolder::Load(MemStream& stream, uint32_t version) {
  using namespace NSeaBattleLoad;
  uint16_t cursors[kSlots][2];
  for (auto& pair : cursors) {
    pair[0] = stream.ReadU16();
    pair[1] = stream.ReadU16();
  }
  m_pCoast.reset();
  const uint8_t presence = stream.ReadU8();
  if (presence > 1) throw CLoadExeption(kCoastSource, kLineCoastPresence);
  if (presence == 1) {
    std::unique_ptr<CCoastLine> coast(new (std::nothrow) CCoastLine);
    if (!coast) throw CLoadExeption(kCoastSource, kLineCoast);
    coast->Load(stream, version);
    // A cursor names a segment; 0, where every cursor starts, stands for none.
    const uint16_t capacity = coast->GetCapacity();
    for (const auto& pair : cursors)
      for (uint16_t cursor : pair)
        if (cursor != 0 && cursor != CCoastSegment::kNone && cursor >= capacity)
          throw CLoadExeption(kCoastSource, kLineCoastCursor);
    m_pCoast = std::move(coast);
  }
  for (int i = 0; i < kSlots; ++i) SetCursors(i, cursors[i][0], cursors[i][1]);
}
