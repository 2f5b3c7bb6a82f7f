/*
 * Builds, once, a class table for types 0 to 99: each class has a record count, rules that turn
 * class values or placing data into a variant, and one shared graphics record per variant.
 * `CAnimatedTownObject` finds its record in this table on every call, using its class type and
 * variant. A template's `Load` reads the class values at offset 36 to choose the variant, then
 * fills that record. Placed objects build one animation controller per overlay list of the record
 * and step them on the system millisecond clock.
 */
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"

#include <array>
#include <cstdio>

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Objects/AnimController.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LetReader.h"
#include "win/Time.h"

namespace {
using Values = std::vector<int32_t>;
using Town = STownObjectBinding;

int32_t C0(const Values& c) { return c[0]; }
// The second value counts in fours, e.g. values 2 and 3 give 14.
int32_t C0C1(const Values& c) { return c[0] + 4 * c[1]; }
int32_t Same(int32_t v) { return v; }
int32_t A(int32_t a, int32_t, const Town&) { return a; }
int32_t Style(int32_t, int32_t, const Town& t) { return t.style; }
// Style 2 with argument 3 gives 14.
int32_t StyleA(int32_t a, int32_t, const Town& t) { return t.style + 4 * a; }
int32_t FlagA(int32_t a, int32_t, const Town& t) { return t.flag + 2 * a; }

// Values each rule reads: a file with fewer class values is refused.
size_t ValuesRead(int32_t (*rule)(const Values&)) {
  // Rules are matched by pointer, and any rule other than `C0` and `C0C1` counts as reading three
  // values.
  if (!rule) return 0;
  if (rule == C0) return 1;
  if (rule == C0C1) return 2;
  return 3;
}

// One record and no variant: every object of the type shares record 0.
STownTypeClass Single(int32_t type, bool stepped = false) {
  return {type, 1, false, stepped, nullptr, nullptr, nullptr};
}
STownTypeClass Make(int32_t type, uint8_t records, int32_t (*placed)(int32_t, int32_t, const Town&),
                    int32_t (*fromValues)(const Values&), int32_t (*sub)(int32_t), bool stepped = false) {
  return {type, records, true, stepped, placed, fromValues, sub};
}

std::vector<STownTypeClass> BuildClasses() {
  std::vector<STownTypeClass> c;
  // Placing argument 36 maps to variant 8; any other argument is its own variant.
  c.push_back(Make(1, 47, [](int32_t a, int32_t, const Town&) { return a == 36 ? 8 : a; }, C0, Same));
  c.push_back(Make(3, 24, A, C0, Same));
  for (int32_t t : {10, 21, 32, 35, 39, 59, 61}) c.push_back(Single(t));
  c.push_back(Single(33, true));
  c.push_back(Make(25, 25, A, C0, [](int32_t v) { return v & 31; }));
  c.push_back(Make(26, 8, A, C0, [](int32_t v) { return v & 7; }));
  c.push_back(Make(30, 4, Style, C0, nullptr));
  // Style 3 with seat 2 gives 11, the last of the 12 records.
  c.push_back(Make(31, 12, [](int32_t, int32_t, const Town& t) { return t.style + 4 * t.seat; }, C0C1, nullptr, true));
  c.push_back(Make(34, 8, [](int32_t a, int32_t, const Town& t) { return t.seat ? a + 4 : a; }, C0C1,
                   [](int32_t v) { return v & 3; }, true));
  c.push_back(Make(36, 16, StyleA, C0C1, [](int32_t v) { return (v >> 2) & 3; }, true));
  // Style plus 4 times (argument plus twice the flag): style 1, argument 1 and flag 1 give 13.
  c.push_back(Make(37, 16, [](int32_t a, int32_t, const Town& t) { return t.style + 4 * (a + 2 * t.flag); },
                   [](const Values& v) { return v[0] + 4 * (v[1] + 2 * v[2]); }, [](int32_t v) { return (v >> 2) & 1; }));
  c.push_back(Make(38, 36, FlagA, [](const Values& v) { return v[2] + 2 * v[1]; },
                   [](int32_t v) { return (v >> 1) & 31; }));
  // Arguments above 3 stay as they are; the rest move up by 4, so 1 gives 5.
  c.push_back(Make(41, 9, [](int32_t a, int32_t, const Town&) { return a > 3 ? a : a + 4; }, C0,
                   [](int32_t v) { return v & 15; }));
  c.push_back(Make(45, 16, FlagA, [](const Values& v) { return v[1] + 2 * v[2]; },
                   [](int32_t v) { return (v >> 1) & 7; }));
  c.push_back(Make(46, 2, [](int32_t, int32_t, const Town& t) { return int32_t(t.flag); }, C0, Same));
  c.push_back(Make(47, 4, Style, C0, nullptr, true));
  // Display state 2 picks variant 1; any other state picks 0.
  c.push_back(Make(60, 2, [](int32_t, int32_t s, const Town&) { return s == 2 ? 1 : 0; }, C0, Same));
  // The town square of the Christmas days (24th to 27th of the twelfth month) is variant 10.
  c.push_back(Make(62, 22,
                   [](int32_t a, int32_t, const Town& t) {
                     if (t.month == 12 && t.day >= 24 && t.day <= 27) a = 10;
                     // Flag 1 with variant 10 gives 21, the last of the 22 records.
                     return t.flag + 2 * a;
                   },
                   [](const Values& v) { return v[1] + 2 * v[0]; }, [](int32_t v) { return v >> 1; }));
  c.push_back(Make(63, 8, A, C0, [](int32_t v) { return v & 7; }));
  for (int32_t t : {64, 65, 66}) c.push_back(Make(t, 8, StyleA, C0C1, [](int32_t v) { return v >> 2; }));
  c.push_back(Make(67, 16, StyleA, C0C1, [](int32_t v) { return (v >> 2) & 3; }));
  c.push_back(Make(68, 16, StyleA, C0C1, [](int32_t v) { return v & 3; }));
  for (int32_t t = 71; t <= 86; ++t) {
    // Types 73, 74 and 79 to 82 have one stepped record; the others have four records, and only
    // 71, 75 and 78 are stepped.
    const bool single = t == 73 || t == 74 || (t >= 79 && t <= 82);
    if (single)
      c.push_back(Single(t, true));
    else
      c.push_back(Make(t, 4, A, C0, [](int32_t v) { return v & 3; }, t == 71 || t == 75 || t == 78));
  }
  const uint8_t fields[10] = {5, 6, 6, 5, 6, 4, 6, 5, 4, 4};
  // Types 90 to 99 take their record counts from `fields` in order.
  for (int32_t t = 90; t <= 99; ++t) c.push_back(Make(t, fields[t - 90], A, C0, Same));
  return c;
}

struct SClasses {
  // `list` is declared first, so it is built before the constructor stores pointers into it in
  // `byType`; it never changes afterwards, so those pointers stay valid.
  std::vector<STownTypeClass> list = BuildClasses();
  // Types without a class stay null.
  std::array<const STownTypeClass*, 100> byType{};
  std::array<std::vector<std::unique_ptr<CTownObjectGfx>>, 100> records;
  SClasses() {
    for (const STownTypeClass& c : list) {
      byType[size_t(c.type)] = &c;
      for (int i = 0; i < c.records; ++i) records[size_t(c.type)].push_back(std::make_unique<CTownObjectGfx>());
    }
  }
};
// Kept to the program's end without a destructor: the records hold textures of an engine that
// is gone by then.
SClasses& Classes() {
  static SClasses* classes = new SClasses;
  return *classes;
}
}  // namespace

STownObjectBinding& TownObjectBinding() {
  static STownObjectBinding binding;
  return binding;
}

const STownTypeClass* FindTownTypeClass(int32_t type) {
  return type >= 0 && type < 100 ? Classes().byType[size_t(type)] : nullptr;
}

// Null for a type outside 0 to 99 or a variant beyond the class's records.
CTownObjectGfx* TownTypeRecord(int32_t type, int32_t variant) {
  if (type < 0 || type >= 100) return nullptr;
  auto& list = Classes().records[size_t(type)];
  if (variant < 0 || size_t(variant) >= list.size()) return nullptr;
  return list[size_t(variant)].get();
}

// Only the graphics are released; the record objects stay, so templates can fill them again.
void ReleaseTownTypeRecords() {
  for (auto& list : Classes().records)
    for (auto& record : list) ::ReleaseGfx(*record);
}

CAnimatedTownObject::~CAnimatedTownObject() {
  // The controllers go from the last to the first.
  while (!controllers.empty()) controllers.pop_back();
}

const CTownObjectGfx* CAnimatedTownObject::GetGfx() const {
  // A class without a variant always uses record 0.
  const int32_t v = m_class.hasVariant ? variant : 0;
  const CTownObjectGfx* record = TownTypeRecord(m_class.type, v);
  if (!record) {
    // One static flag for all objects, so only the first missing record of the program is
    // reported.
    static bool told = false;
    if (!told) std::fprintf(stderr, "town object of type %d: no record for variant %d\n", m_class.type, v);
    told = true;
  }
  return record;
}

bool CAnimatedTownObject::Load(const std::string& fileName) {
  std::vector<int32_t> values;
  if (!ReadLetClassValues(fileName, values)) return false;
  // The variant starts at 0, so a class without a value rule loads record 0.
  variant = 0;
  if (m_class.hasVariant && m_class.fromValues) {
    // A template without the values its class reads has no record to fill.
    if (values.size() < ValuesRead(m_class.fromValues)) return false;
    variant = m_class.fromValues(values);
  }
  // A variant beyond the class's records gives no record, and the load fails.
  CTownObjectGfx* record = TownTypeRecord(m_class.type, variant);
  return record && LoadGfxRecord(*this, fileName, *record);
}

void CAnimatedTownObject::ReleaseGfx() {
  if (CTownObjectGfx* record = TownTypeRecord(m_class.type, m_class.hasVariant ? variant : 0)) ::ReleaseGfx(*record);
}

void CAnimatedTownObject::StepAnimation(int column, int row) {
  (void)column, (void)row;
  const CTownObjectGfx* record = GetGfx();
  // Objects still under construction, and objects without controllers, are not stepped.
  if (!record || IsBusy() || controllers.empty()) return;
  const CLightningView* view = GetLightningView();
  // Without a view the option counts as on.
  StepAnimations(*record, controllers, win::timeGetTime(), !view || view->GetAnimationOption() != 0);
}

void CAnimatedTownObject::CreateControllers() {
  // Old controllers go first; an object without a record is left with none.
  controllers.clear();
  if (const CTownObjectGfx* record = GetGfx()) CreateAnimControllers(*record, controllers);
}

uint32_t CAnimatedTownObject::VisibleHeight() const {
  const CTownObjectGfx* record = GetGfx();
  if (!record) return 0;
  // A height of 200 with progress 30 of 120 gives 50.
  return total ? uint32_t(record->height) * current / total : record->height;
}

bool ReadLetClassValues(const std::string& fileName, std::vector<int32_t>& values) {
  ARC_HANDLE archive = g_pTextureMgr ? g_pTextureMgr->GetArchiveHandle() : nullptr;
  const void* data = nullptr;
  int size = 0;
  if (!archive || !arc_CreateMemMapped(archive, fileName.c_str(), &data, &size)) return false;
  // A negative size becomes 0, so the first read fails.
  CLetReader in(data, size_t(size > 0 ? size : 0));
  // A file shorter than 36 bytes fails here, so `Count` returns 0 and the result is false.
  in.Seek(36);
  const uint32_t count = in.Count(4);
  values.resize(count);
  for (int32_t& v : values) v = in.I32();
  // The mapping is released before the result is returned, so no value points into it.
  arc_ReleaseMemMapped(archive, fileName.c_str());
  return in.Ok();
}
