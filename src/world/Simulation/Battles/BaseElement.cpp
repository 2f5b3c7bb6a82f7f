/*
 * Implements the element's default hooks, the type-to-factory registry and the battle array's
 * queries. Factories live in the battle array: Register fills an empty slot once, ReplaceFactory
 * swaps one, and GetFactory reads one without throwing. The free functions cope with an
 * uninstalled array by answering null, unset or false. AddBattle is the one way in and turns on
 * battle fast mode.
 */
#include "Simulation/Battles/BaseElement.h"

#include "Simulation/Battles/ConvoyBattleReport.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"

void CBaseElement::OnAnswer(int32_t) {}

void CBaseElement::OnSubBattleResult(int32_t) {}

CStadtHandle CBaseElement::GetTown() const { return CStadtHandle(); }

CSeaBattle* CBaseElement::GetSeaBattle() { return nullptr; }

void CBaseElement::Register(uint8_t type, Factory factory) {
  // An id of 10 or more throws before the table is touched, and a second registration of an id
  // throws instead of replacing, so each id keeps its first factory.
  if (type >= kTypeCount) throw CException(0, "CBaseElement::Register: type out of range\n");
  if (CBattleArray::GetCreateFn(type)) throw CException(0, "CBaseElement::Register: type allready registered\n");
  CBattleArray::RegisterType(type, factory);
}

CBaseElement::Factory CBaseElement::GetFactory(uint8_t type) {
  // An out-of-range id gives null instead of throwing, so a caller holding an id read from saved
  // data can test it.
  return type < kTypeCount ? CBattleArray::GetCreateFn(type) : nullptr;
}

const SBattleResultBlock* CBaseElement::ResultBlockOf(const CConvoyBattleReport& report, SBattleResultBlock& block) {
  // Before evaluation `block` is left as it was and null is returned. After evaluation every field
  // is overwritten, ships[0] with the battle ships and ships[1] with the others.
  if (!report.IsEvaluated()) return nullptr;
  block.convoy = report.GetConvoy();
  block.ships[0] = report.GetBattleShips();
  block.ships[1] = report.GetOtherShips();
  block.cannons = report.GetCannons();
  block.crew = report.GetSailors();
  for (int g = 0; g < SBattleResultBlock::kGoods; ++g) block.goods[g] = report.GetGoods(static_cast<uint32_t>(g));
  return &block;
}

CBaseElement::Factory CBaseElement::ReplaceFactory(uint8_t type, Factory factory) {
  // Checks only the range; unlike Register it replaces a factory already set and gives back the
  // one it replaced.
  if (type >= kTypeCount) throw CException(0, "CBaseElement::Register: type out of range\n");
  return CBattleArray::ReplaceType(type, factory);
}

// ---------------------------------------------------------------------------------------
// The battle array

namespace {
// The element of a handle; a handle of another type names none.
CBaseElement* Element(CBattleHandle battle) { return battle.Get(); }

// The first element in used-list order for which `match` holds, else null.
template <class F>
CBaseElement* FindElement(F&& match) {
  // Walks from First, each step asking Next for the successor of the current element's handle. An
  // uninstalled array yields null.
  CBattleArray* array = GetBattleArray();
  if (!array) return nullptr;
  for (CBaseElement* element = array->First(); element; element = array->Next(element->GetHandle()))
    if (match(*element)) return element;
  return nullptr;
}
// Battles away from any town answer the unset town; they are at no town.
bool NoTown(CStadtHandle town) { return town.GetIndex() == NHandle::kNoIndex; }
}  // namespace

CBattleHandle AddBattle(CBaseElement* element) {
  CBattleArray* array = GetBattleArray();
  // A null array or element, or an element that already carries a handle, is refused with an unset
  // handle, so no element is inserted twice.
  if (!array || !element || element->GetHandle().GetIndex() != NHandle::kNoIndex) return CBattleHandle();
  const CBattleHandle handle = array->Insert(element);
  // Fast mode is switched on only when the insert actually gave an index.
  if (handle.GetIndex() != NHandle::kNoIndex) GetSynchronisation().SetBattleFastMode(true);
  return handle;
}

void RemoveBattleIfFinished(CBattleHandle battle) {
  CBaseElement* element = Element(battle);
  if (element && element->IsFinished()) GetBattleArray()->Remove(battle);
}

CSeaBattle* GetSeaBattleOfBattle(CBattleHandle battle) {
  CBaseElement* element = Element(battle);
  return element ? element->GetSeaBattle() : nullptr;
}

CBaseElement* GetLandBattle(CBattleHandle battle) {
  CBaseElement* element = Element(battle);
  return element && element->GetType() == BATTLE_LAND ? element : nullptr;
}

CBaseElement* GetAutoBattle(CBattleHandle battle) {
  CBaseElement* element = Element(battle);
  return element && element->GetType() == BATTLE_AUTO ? element : nullptr;
}

bool IsBattleAtTown(CStadtHandle town) {
  // An unset town is answered false up front; without this, every battle that keeps the default
  // unset town would match.
  if (NoTown(town)) return false;
  return FindElement([town](const CBaseElement& e) { return e.GetTown() == town; }) != nullptr;
}

CBattleHandle FindHarbourBattleAtTown(CStadtHandle town) {
  if (NoTown(town)) return CBattleHandle();
  const CBaseElement* found =
      FindElement([town](const CBaseElement& e) { return e.GetType() == BATTLE_HARBOUR && e.GetTown() == town; });
  return found ? found->GetHandle() : CBattleHandle();
}

CBaseElement* FindLandBattleAtTown(CStadtHandle town) {
  if (NoTown(town)) return nullptr;
  return FindElement([town](const CBaseElement& e) { return e.GetType() == BATTLE_LAND && e.GetTown() == town; });
}
