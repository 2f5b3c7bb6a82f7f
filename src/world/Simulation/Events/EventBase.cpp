/*
 * Keeps the per-class factory table and the framing shared by every event record. Registration
 * fills one slot per class id, CreateById builds from that slot, and Schedule hands the event to
 * the event system. Write and Read frame each record as id, due time, class data and end byte, so
 * each Load must read exactly the bytes its Save wrote.
 */
#include "Simulation/Events/EventBase.h"

#include <array>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LoadExeption.h"
#include "kestrand/Exception.h"

namespace {
// Zero-initialised before any dynamic initialiser runs, so registrations may come in any order.
std::array<CEventBase::Factory, CEventBase::kClassCount>& Factories() {
  static std::array<CEventBase::Factory, CEventBase::kClassCount> factories{};
  return factories;
}
}  // namespace

uint8_t CEventBase::RegisterClass(uint8_t classId, Factory factory) {
  if (classId >= kClassCount) throw CException(0, "CEventBase: Invalid Class Id");
  Factory& entry = Factories()[classId];
  if (entry) throw CException(0, "CEventBase: Class Id declared twice");
  entry = factory;
  return classId;
}

std::unique_ptr<CEventBase> CEventBase::CreateById(uint8_t classId) {
  if (classId >= kClassCount || !Factories()[classId]) return nullptr;
  return std::unique_ptr<CEventBase>(Factories()[classId]());
}

CEventHandle CEventBase::Schedule(uint32_t dueTime) {
  m_uDueTime = dueTime;
  return GetEventSystem().AddElement(this);
}

void CEventBase::Write(MemStream& stream) const {
  stream.WriteU8(GetType());
  stream.WriteU32(m_uDueTime);
  Save(stream);
  stream.WriteU8(kEndByte);
}

std::unique_ptr<CEventBase> CEventBase::Read(MemStream& stream, uint32_t version) {
  const uint8_t classId = stream.ReadU8();
  // The empty-slot byte 255 lies above every class id; it is checked before lookup, and nothing
  // more of the record is read.
  if (classId == kEmptySlot) return nullptr;
  std::unique_ptr<CEventBase> event = CreateById(classId);
  // Unlike CreateById, which just gives null, an unknown id while loading aborts the load.
  if (!event) throw CLoadExeption(kSource, kLineUnknownClass);
  event->m_uDueTime = stream.ReadU32();
  event->Load(stream, version);
  // A Load that reads too few or too many bytes lands on a different byte here and throws.
  if (stream.ReadU8() != kEndByte) throw CLoadExeption(kSource, kLineEndByte);
  return event;
}
