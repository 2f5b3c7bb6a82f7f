#pragma once
// A timed game action: a class id below 48, a due time in world ticks and a Work that
// gives the delay to its next run (0 ends it). Each event class registers a factory for
// its class id at static initialisation, so that loading can recreate it by id.

#include <cstdint>
#include <memory>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CEventBase {
 public:
  using Factory = CEventBase* (*)();

  static constexpr uint8_t kClassCount = 48;
  // The class id byte that stands for an empty slot in the saved table.
  static constexpr uint8_t kEmptySlot = 255;
  static constexpr uint8_t kEndByte = 81;
  static constexpr const char* kSource = "Simulation\\Events\\EventBase";
  enum : int32_t { kLineUnknownClass = 55, kLineEndByte = 67 };

  CEventBase() = default;
  CEventBase(const CEventBase&) = delete;
  CEventBase& operator=(const CEventBase&) = delete;
  virtual ~CEventBase() = default;

  // The class id, 0-47, constant per class.
  virtual uint8_t GetType() const = 0;
  // The class's own data.
  virtual void Save(MemStream& stream) const = 0;
  virtual void Load(MemStream& stream, uint32_t version) = 0;
  // Runs the action; gives the delay in ticks to the next run, counted from the due time.
  virtual uint32_t Work() = 0;

  uint32_t GetDueTime() const { return m_uDueTime; }

  // Once per class at static initialisation. Throws for an id of 48 or more and for an id
  // registered twice.
  static uint8_t RegisterClass(uint8_t classId, Factory factory);
  // A new event of the class, or null for an id without factory.
  static std::unique_ptr<CEventBase> CreateById(uint8_t classId);

  // Sets the due time (absolute ticks) and hands the event to the event system, which then
  // owns it. Throws, leaving the event with the caller, when the time is not in the future.
  CEventHandle Schedule(uint32_t dueTime);
  // Runs Work and moves the due time on by its result (wrapping).
  void RunWork() { m_uDueTime += Work(); }

  // One event record: class id, due time, the class's data, end byte 81.
  void Write(MemStream& stream) const;
  // Reads one record; null for the empty-slot byte.
  static std::unique_ptr<CEventBase> Read(MemStream& stream, uint32_t version);

 private:
  uint32_t m_uDueTime = 0;
};
