#pragma once
// Small stand-ins for world objects, one per table kind, and valid save images of each
// table with a few objects added and removed, so that both chains are non-trivial.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/SimuArrayLocal.h"
#include "Simulation/Templates/SimuSetUse.h"
#include "Simulation/Templates/THandleList.h"

// Type 6 is not used by any world object.
using TestRawHandle = THandle<6>;

class CTestObject;
class CTestHandle : public TObjectHandle<CTestHandle, CTestObject, 6, SimuArrayFixed<CTestObject, CTestHandle>> {
 public:
  static constexpr const char* kClassName = "CTestHandle";
  using TObjectHandle::TObjectHandle;
  using TObjectHandle::operator=;
};

// Separately allocated object (SimuArrayFixed): its record is its handle and a value.
class CTestObject {
 public:
  explicit CTestObject(CTestHandle handle) : m_Handle(handle) {}
  CTestHandle GetHandle() const { return m_Handle; }
  void Save(MemStream& stream) const {
    m_Handle.MemoryWrite(stream);
    stream.WriteI32(m_iValue);
  }
  void Load(MemStream& stream, uint32_t) {
    m_Handle.MemoryRead(stream);
    m_iValue = stream.ReadI32();
  }
  int32_t m_iValue = 0;

 private:
  CTestHandle m_Handle;
};
using TestFixedTable = SimuArrayFixed<CTestObject, CTestHandle>;

// Record held by value (SimuArrayDyn).
struct STestRecord {
  bool IsPresent() const { return m_bPresent; }
  void SetPresent(bool present) { m_bPresent = present; }
  void SetHandle(TestRawHandle handle) { m_Handle = handle; }
  TestRawHandle GetHandle() const { return m_Handle; }
  void Save(MemStream& stream) const {
    stream.WriteU8(m_bPresent ? 1 : 0);
    m_Handle.MemoryWrite(stream);
    stream.WriteI32(m_iValue);
  }
  void Load(MemStream& stream, uint32_t) {
    m_bPresent = stream.ReadU8() != 0;
    m_Handle.MemoryRead(stream);
    m_iValue = stream.ReadI32();
  }
  bool m_bPresent = false;
  TestRawHandle m_Handle;
  int32_t m_iValue = 0;
};
using TestDynTable = SimuArrayDyn<STestRecord, TestRawHandle>;

// Record of a table without serials (SimuArrayLocal).
struct STestLocal {
  void Save(MemStream& stream) const { stream.WriteI16(m_sValue); }
  void Load(MemStream& stream, uint32_t) { m_sValue = stream.ReadI16(); }
  int16_t m_sValue = 0;
};
using TestLocalTable = SimuArrayLocal<STestLocal>;

// Polymorphic element (SimuArrayPointer and THandler), of type 1 or 2.
class CTestElement {
 public:
  explicit CTestElement(uint8_t type, TestRawHandle handle = TestRawHandle()) : m_uType(type), m_Handle(handle) {}
  virtual ~CTestElement() = default;
  uint8_t GetType() const { return m_uType; }
  TestRawHandle GetHandle() const { return m_Handle; }
  void SetHandle(TestRawHandle handle) { m_Handle = handle; }
  void Save(MemStream& stream) const { stream.WriteI32(m_iValue); }
  void Load(MemStream& stream, uint32_t) { m_iValue = stream.ReadI32(); }
  // The THandler form: the element's record holds its own handle.
  void MemoryWrite(MemStream& stream) const {
    m_Handle.MemoryWrite(stream);
    stream.WriteI32(m_iValue);
  }
  int32_t m_iValue = 0;

 private:
  uint8_t m_uType;
  TestRawHandle m_Handle;
};
using TestPointerTable = SimuArrayPointer<CTestElement, TestRawHandle>;
using TestHandler = THandler<CTestElement, TestRawHandle>;

// Creation record of the handler's test types.
struct STestCreate : SCreateRecord {
  int32_t m_iValue;
};

// Registers element types 1 and 2 of the pointer table (once per program).
void RegisterTestElementTypes();
// A handler with types 1 and 2 registered; type 2's create function returns null.
void RegisterHandlerTypes(TestHandler& handler);

struct STestPos {
  int16_t x;
  int16_t y;
};
using TestSetUse = SimuSetUse<STestPos>;
using TestHandleList = THandleList<TestRawHandle>;

// A game-time event that logs its tag when it works and asks for `m_uDelay` more ticks.
class CTestEvent : public CEventBase {
 public:
  static constexpr uint8_t kClass = 45;
  explicit CTestEvent(int32_t tag = 0, uint32_t delay = 0) : m_iTag(tag), m_uDelay(delay) {}
  uint8_t GetType() const override { return kClass; }
  void Save(MemStream& stream) const override {
    stream.WriteI32(m_iTag);
    stream.WriteU32(m_uDelay);
  }
  void Load(MemStream& stream, uint32_t) override {
    m_iTag = stream.ReadI32();
    m_uDelay = stream.ReadU32();
  }
  uint32_t Work() override;

  // Tags in the order the events worked.
  static std::vector<int32_t>& Log();
  // Runs inside every Work, when set.
  static std::function<void(CTestEvent&)>& OnWork();

  int32_t m_iTag;
  uint32_t m_uDelay;
};
// The same of another class.
class COtherTestEvent : public CTestEvent {
 public:
  static constexpr uint8_t kClass = 46;
  using CTestEvent::CTestEvent;
  uint8_t GetType() const override { return kClass; }
};

// The world time that the event system checks new events against in the tests.
uint32_t& TestWorldTime();
// Empties the global event system and the log, and installs the test clock at time 0.
void ResetEvents();

// Valid images of each table kind.
struct STableKind {
  std::string name;
  std::function<std::vector<uint8_t>()> makeImage;
  // Loads an image into a fresh table, with `use` walks it, inserts and removes a little,
  // and gives the table saved again.
  std::function<std::vector<uint8_t>(std::vector<uint8_t>&, bool use)> loadAndSave;
};
const std::vector<STableKind>& TableKinds();

// A copy of the image with some bytes changed: {offset, new value}.
std::vector<uint8_t> Patched(const std::vector<uint8_t>& image, std::initializer_list<std::pair<size_t, uint8_t>> changes);

// The text of the CException that `f` throws, or "" when it throws none.
std::string ThrownText(const std::function<void()>& f);

// The exception a load throws, as "source:line", or "" when it loads.
std::string LoadFailure(const std::function<void()>& load);
