/*
 * Shared fixtures for the simulation table tests. It registers two test event classes, keeps a
 * global log, hook and clock for events, registers element types for the pointer table and the
 * handler, and has helpers to patch bytes and to catch exception text. For each table kind it has
 * a builder of a valid saved image and a function that loads an image, may use the table, and
 * saves it again. TableKinds gathers these, so tests can run the same check on every kind, with
 * ResetEvents keeping the global event system empty between uses.
 */
#include "TestTypes.h"

#include "Simulation/Events/EventSystem.h"

namespace {
// Runs during static initialisation of this file. ResetEvents names both constants, so they count
// as used.
const uint8_t kTestEventClass = CEventBase::RegisterClass(CTestEvent::kClass, []() -> CEventBase* { return new CTestEvent; });
const uint8_t kOtherTestEventClass =
    CEventBase::RegisterClass(COtherTestEvent::kClass, []() -> CEventBase* { return new COtherTestEvent; });
}  // namespace

// The hook runs after logging, so it sees this event's tag already in the log. The returned delay
// goes back to the event system.
uint32_t CTestEvent::Work() {
  Log().push_back(m_iTag);
  if (OnWork()) OnWork()(*this);
  return m_uDelay;
}

// One function-local log shared by every test event; only ResetEvents clears it.
std::vector<int32_t>& CTestEvent::Log() {
  static std::vector<int32_t> log;
  return log;
}

// A hook left set would run in later tests, which is why ResetEvents clears it.
std::function<void(CTestEvent&)>& CTestEvent::OnWork() {
  static std::function<void(CTestEvent&)> hook;
  return hook;
}

// Returned by reference so tests can set the time directly. The clock installed by ResetEvents
// reads it on every call.
uint32_t& TestWorldTime() {
  static uint32_t time = 0;
  return time;
}

// The load comes first. Only after it are the clock installed, the time zeroed, and the log and
// hook cleared.
void ResetEvents() {
  (void)kTestEventClass;
  (void)kOtherTestEventClass;
  // Loading the empty table also restores the growth step a test may have loaded.
  std::vector<uint8_t> empty = {0, 0, 0, 0, 255, 255, 32, 0, 81, 81};
  MemStream in(empty.data(), empty.size());
  GetEventSystem().Load(in, 2000);
  GetEventSystem().SetWorldClock([] { return TestWorldTime(); });
  TestWorldTime() = 0;
  CTestEvent::Log().clear();
  CTestEvent::OnWork() = nullptr;
}

// The static initialiser runs its lambda once, so the pointer table's program-wide registry never
// sees types 1 and 2 registered twice.
void RegisterTestElementTypes() {
  static const bool registered = [] {
    TestPointerTable::RegisterType(1, [] { return new CTestElement(1); });
    TestPointerTable::RegisterType(2, [] { return new CTestElement(2); });
    return true;
  }();
  (void)registered;
}

// Both types share the reader, so a loaded slot of either type comes back as type 1.
void RegisterHandlerTypes(TestHandler& handler) {
  // Reads all fields before making the element, so that a short stream leaks nothing.
  const TestHandler::ReadFn read = [](MemStream& stream, uint32_t) {
    TestRawHandle handle;
    handle.MemoryRead(stream);
    const int32_t value = stream.ReadI32();
    auto* element = new CTestElement(1, handle);
    element->m_iValue = value;
    return element;
  };
  handler.RegisterType(
      1,
      [](TestRawHandle handle, const SCreateRecord& record) {
        auto* element = new CTestElement(1, handle);
        // Type 1 assumes its record is an STestCreate; callers passing type 1 must build one, as
        // Create and HandlerImage do.
        element->m_iValue = static_cast<const STestCreate&>(record).m_iValue;
        return element;
      },
      read);
  // Type 2 always fails creation, which tests the null-pointer error path.
  handler.RegisterType(2, [](TestRawHandle, const SCreateRecord&) -> CTestElement* { return nullptr; }, read);
}

// at() throws std::out_of_range for an offset past the end instead of writing outside the copy.
std::vector<uint8_t> Patched(const std::vector<uint8_t>& image, std::initializer_list<std::pair<size_t, uint8_t>> changes) {
  std::vector<uint8_t> patched = image;
  for (const auto& [at, value] : changes) patched.at(at) = value;
  return patched;
}

// Only CException is caught; any other exception passes through to the test.
std::string ThrownText(const std::function<void()>& f) {
  try {
    f();
  } catch (const CException& e) {
    return e.Text();
  }
  return "";
}

// GetFile and GetLine name the source line that refused the image, so a test can tell where a load
// stopped.
std::string LoadFailure(const std::function<void()>& load) {
  try {
    load();
  } catch (const CLoadExeption& e) {
    return std::string(e.GetFile()) + ":" + std::to_string(e.GetLine());
  }
  return "";
}

namespace {
template <class TTable>
std::vector<uint8_t> Saved(TTable& table) {
  return MemStream::SaveTwoPass([&](MemStream& s) { table.Save(s); });
}

// Walks a used chain by index: it must end within the capacity.
template <class FNext>
void WalkBounded(uint16_t first, uint16_t capacity, FNext next) {
  int steps = 0;
  for (uint16_t i = first; i != 0xFFFF; i = next(i)) ASSERT_LE(++steps, capacity);
}

// Seven inserts, two removals and one reinsert. The values 100 + i mark which records survive, and
// the reinsert gets 7.
std::vector<uint8_t> FixedImage() {
  TestFixedTable table(4);
  std::vector<CTestHandle> handles;
  for (int i = 0; i < 7; ++i) {
    handles.push_back(table.Insert());
    table.Get(handles.back())->m_iValue = 100 + i;
  }
  table.Remove(handles[2]);
  table.Remove(handles[5]);
  table.Get(table.Insert())->m_iValue = 7;
  return Saved(table);
}

// The walk is bounded by capacity to catch cycles. The insert and the two removals then use both
// the free and the used chain of the loaded table.
std::vector<uint8_t> FixedUse(std::vector<uint8_t>& image, bool use) {
  TestFixedTable table;
  MemStream in(image.data(), image.size());
  table.Load(in, 2000);
  if (use) {
    int steps = 0;
    for (CTestObject* o = table.First(); o; o = table.Next(o->GetHandle())) EXPECT_LE(++steps, table.GetCapacity());
    const CTestHandle added = table.Insert();
    if (CTestObject* first = table.First()) table.Remove(first->GetHandle());
    table.Remove(added);
  }
  return Saved(table);
}

std::vector<uint8_t> DynImage() {
  TestDynTable table(3);
  std::vector<TestRawHandle> handles;
  for (int i = 0; i < 5; ++i) handles.push_back(table.Insert());
  table.Remove(handles[1]);
  table.Get(handles[3])->m_iValue = 33;
  return Saved(table);
}

std::vector<uint8_t> DynUse(std::vector<uint8_t>& image, bool use) {
  TestDynTable table;
  MemStream in(image.data(), image.size());
  table.Load(in, 2000);
  if (use) {
    // A used head outside the capacity, as a damaged image may give, is treated as an empty chain
    // so no walk starts from it.
    WalkBounded(table.GetUsedHead() < table.GetCapacity() ? table.GetUsedHead() : 0xFFFF, table.GetCapacity(),
                [&](uint16_t i) { return table.GetNextSlot(i); });
    table.Remove(table.Insert());
  }
  return Saved(table);
}

std::vector<uint8_t> PointerImage() {
  RegisterTestElementTypes();
  TestPointerTable table(4);
  std::vector<TestRawHandle> handles;
  for (int i = 0; i < 6; ++i) {
    // Types alternate 2, 1, 2, ... through i % 2, so the saved image holds both registered types.
    auto* element = new CTestElement(static_cast<uint8_t>(1 + i % 2));
    element->m_iValue = i;
    handles.push_back(table.Insert(element));
  }
  table.Remove(handles[0]);
  table.Remove(handles[4]);
  return Saved(table);
}

std::vector<uint8_t> PointerUse(std::vector<uint8_t>& image, bool use) {
  RegisterTestElementTypes();
  TestPointerTable table;
  MemStream in(image.data(), image.size());
  table.Load(in, 2000);
  if (use) {
    int steps = 0;
    for (CTestElement* e = table.First(); e; e = table.Next(e->GetHandle())) EXPECT_LE(++steps, table.GetCapacity());
    auto* element = new CTestElement(2);
    const TestRawHandle added = table.Insert(element);
    // The element is deleted here only when Insert gives back the empty handle.
    if (added == TestRawHandle()) delete element;
    table.Remove(added);
  }
  return Saved(table);
}

std::vector<uint8_t> LocalImage() {
  TestLocalTable table(4);
  for (int i = 0; i < 6; ++i) table.Get(table.Insert())->m_sValue = static_cast<int16_t>(-i);
  // This table has no serials, so removal goes by plain index.
  table.Remove(1);
  table.Remove(4);
  return Saved(table);
}

std::vector<uint8_t> LocalUse(std::vector<uint8_t>& image, bool use) {
  TestLocalTable table;
  MemStream in(image.data(), image.size());
  table.Load(in, 2000);
  if (use) {
    WalkBounded(table.First(), table.GetCapacity(), [&](uint16_t i) { return table.Next(i); });
    table.Remove(table.Insert());
  }
  return Saved(table);
}

std::vector<uint8_t> SetUseImage() {
  TestSetUse set;
  // Five positions (0,0), (10,-1) ... (40,-4), with ids 0 to 4.
  for (int16_t i = 0; i < 5; ++i) set.Add({static_cast<int16_t>(i * 10), static_cast<int16_t>(-i)}, static_cast<uint8_t>(i));
  STestPos pos{};
  set.Take(3, pos);
  return Saved(set);
}

std::vector<uint8_t> SetUseUse(std::vector<uint8_t>& image, bool use) {
  TestSetUse set;
  MemStream in(image.data(), image.size());
  set.Load(in);
  if (use) {
    STestPos pos{};
    if (set.Take(0, pos)) set.Release(0xFFFF, pos);
    set.Add(pos, 9);
  }
  return Saved(set);
}

std::vector<uint8_t> HandleListImage() {
  TestHandleList list;
  for (uint16_t i = 0; i < 4; ++i) list.Append(TestRawHandle(NHandle::Make(6, i * 3, i)));
  return MemStream::SaveTwoPass([&](MemStream& s) { list.Save(s); });
}

std::vector<uint8_t> HandleListUse(std::vector<uint8_t>& image, bool use) {
  TestHandleList list;
  MemStream in(image.data(), image.size());
  list.Load(in);
  // Adds an empty handle, whose saved form the resave then has to hold.
  if (use) list.AddUnique(TestRawHandle());
  return MemStream::SaveTwoPass([&](MemStream& s) { list.Save(s); });
}

// Removing elements 1 and 3 leaves two free indexes and three live elements in the image.
std::vector<uint8_t> HandlerImage() {
  TestHandler handler;
  RegisterHandlerTypes(handler);
  std::vector<TestRawHandle> handles;
  for (int i = 0; i < 5; ++i) handles.push_back(handler.CreateElement(STestCreate{{1}, i}));
  handler.RemoveElement(handles[1]);
  handler.RemoveElement(handles[3]);
  return MemStream::SaveTwoPass([&](MemStream& s) { handler.MemoryWrite(s); });
}

std::vector<uint8_t> HandlerUse(std::vector<uint8_t>& image, bool use) {
  TestHandler handler;
  RegisterHandlerTypes(handler);
  MemStream in(image.data(), image.size());
  handler.MemoryRead(in, 2000);
  if (use) {
    int steps = 0;
    for (CTestElement* e = handler.GetFirst(); e; e = handler.GetNext(e->GetHandle()))
      EXPECT_LE(++steps, handler.GetCapacity());
    // Two creates after loading must get distinct elements; a damaged free chain could otherwise
    // give one slot twice.
    const TestRawHandle a = handler.CreateElement(STestCreate{{1}, 1});
    const TestRawHandle b = handler.CreateElement(STestCreate{{1}, 2});
    EXPECT_NE(handler.GetElement(a), handler.GetElement(b));
    handler.RemoveElement(a);
    handler.RemoveElement(b);
  }
  return MemStream::SaveTwoPass([&](MemStream& s) { handler.MemoryWrite(s); });
}
// Leaves the global event system empty on both entry and exit, so building the image does not
// affect the test that asks for it.
std::vector<uint8_t> EventImage() {
  ResetEvents();
  TestWorldTime() = 10;
  std::vector<CEventHandle> handles;
  for (int i = 0; i < 6; ++i) {
    // Even i make CTestEvent with delay 0, odd i make COtherTestEvent with delay 256. Times cycle
    // 11, 12, 13.
    auto* event = i % 2 ? new COtherTestEvent(i, 256) : new CTestEvent(i, 0);
    handles.push_back(event->Schedule(11 + static_cast<uint32_t>(i % 3)));
  }
  // RemoveElement gives back the event, and it is deleted here.
  delete GetEventSystem().RemoveElement(handles[4]);
  std::vector<uint8_t> image = MemStream::SaveTwoPass([](MemStream& s) { GetEventSystem().Save(s); });
  ResetEvents();
  return image;
}

std::vector<uint8_t> EventUse(std::vector<uint8_t>& image, bool use) {
  ResetEvents();
  MemStream in(image.data(), image.size());
  GetEventSystem().Load(in, 2000);
  if (use) {
    CEventIterator it;
    int steps = 0;
    while (it.Next()) EXPECT_LE(++steps, GetEventSystem().GetCapacity());
    TestWorldTime() = 20;
    (new CTestEvent(99, 0))->Schedule(21);
    for (uint32_t now = 21; now < 25; ++now) GetEventSystem().RunDue(now);
  }
  std::vector<uint8_t> saved = MemStream::SaveTwoPass([](MemStream& s) { GetEventSystem().Save(s); });
  ResetEvents();
  return saved;
}
}  // namespace

// The list is built once, on the first call.
const std::vector<STableKind>& TableKinds() {
  static const std::vector<STableKind> kinds = {
      {"SimuArrayFixed", FixedImage, FixedUse},     {"SimuArrayDyn", DynImage, DynUse},
      {"SimuArrayPointer", PointerImage, PointerUse}, {"SimuArrayLocal", LocalImage, LocalUse},
      {"SimuSetUse", SetUseImage, SetUseUse},       {"THandleList", HandleListImage, HandleListUse},
      {"THandler", HandlerImage, HandlerUse},       {"CEventSystem", EventImage, EventUse},
  };
  return kinds;
}
