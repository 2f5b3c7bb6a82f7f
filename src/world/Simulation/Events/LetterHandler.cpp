/*
 * Owns the letter handler and the table of letter classes, which outlives any handler.
 * GetLetterHandler builds the handler on first use. Its constructor copies every registered class
 * into it and makes it both the letter handle table and the current handler; its destructor undoes
 * each of these only if it still points at this handler. DailyStep and PruneMailbox age letters
 * out, Reset and RemoveAllExcept empty the lists before removing elements, and the save part
 * writes the elements followed by the chronicle list.
 */
#include "Simulation/Events/LetterHandler.h"

#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "Base/Refusals.h"
#include "Simulation/Haendler.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"

namespace {
LetterHandler* s_pCurrent = nullptr;

// Instance owns the handler GetLetterHandler returns, while s_pCurrent follows the last handler
// constructed.
std::unique_ptr<LetterHandler>& Instance() {
  static std::unique_ptr<LetterHandler> instance;
  return instance;
}

// The classes outlive any one handler: they register once, at static initialisation.
std::map<int32_t, SLetterClass>& Classes() {
  static std::map<int32_t, SLetterClass> classes;
  return classes;
}

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { SetMapLetterResolver(FindMapLetter); },
    [] {
      SetMapLetterResolver({});
      DestroyLetterHandler();
    },
    "LetterHandler:Application");

// The letter block of a save game is always there, whichever handler exists.
class CLetterSavePart : public ISavePart {
 public:
  // GetLetterHandler builds a handler when none exists, so the letter block can be saved or loaded
  // before any letter is made.
  void Save(MemStream& stream) override { GetLetterHandler().Save(stream); }
  void Load(MemStream& stream, uint32_t version) override { GetLetterHandler().Load(stream, version); }
};
CLetterSavePart g_SavePart;
const bool g_savePart = (GetSaveParts().letters = &g_SavePart, true);

CRefusal s_NoClass("LetterHandler", "no class for the type");
CRefusal s_Declined("LetterHandler", "declined by its class");

// The difference is unsigned: time 100, now 200, age 90 gives 100 > 90, which is old. The test is
// strict, so an age of exactly age ticks is not yet old, and a time after now wraps to a huge
// value and counts as old.
bool IsOlderThan(uint32_t time, uint32_t now, uint32_t age) { return now - time > age; }
}  // namespace

LetterHandler::LetterHandler() {
  for (const auto& [type, letterClass] : Classes()) RegisterType(type, letterClass.create, letterClass.read);
  CLetterHandle::SetTable(this);
  s_pCurrent = this;
}

LetterHandler::~LetterHandler() {
  Reset();
  if (s_pCurrent == this) s_pCurrent = nullptr;
  if (CLetterHandle::GetTable() == this) CLetterHandle::SetTable(nullptr);
}

LetterHandler* LetterHandler::Current() { return s_pCurrent; }

LetterHandler& GetLetterHandler() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<LetterHandler>();
  return *instance;
}

void DestroyLetterHandler() { Instance().reset(); }

const IMapLetter* FindMapLetter(CLetterHandle letter) { return dynamic_cast<const IMapLetter*>(letter.Get()); }

bool RegisterLetterClass(int32_t type, LetterHandler::CreateFn create, LetterHandler::ReadFn read) {
  // A duplicate type throws instead of replacing the class; ReplaceLetterClass is the way to
  // change one.
  if (!Classes().try_emplace(type, SLetterClass{create, read}).second)
    throw CException(0, "THandler::RegisterType : Trying to register duplicate typeid");
  if (LetterHandler* handler = LetterHandler::Current()) handler->RegisterType(type, create, read);
  return true;
}

SLetterClass ReplaceLetterClass(int32_t type, SLetterClass replacement) {
  // operator[] creates an empty entry for an unknown type, and an all-empty replacement erases it
  // again. The old entry is returned so it can be put back.
  SLetterClass& entry = Classes()[type];
  const SLetterClass replaced = entry;
  entry = replacement;
  if (!entry.create && !entry.read) Classes().erase(type);
  if (LetterHandler* handler = LetterHandler::Current()) handler->ReplaceType(type, replacement.create, replacement.read);
  return replaced;
}

CLetterBase* LetterHandler::CreateAndGet(const SCreateRecord& record) {
  CLetterBase* letter = GetElement(TryCreateElement(record));
  // s_Declined is noted when the type has a class whose creation gave null, s_NoClass when it has
  // none; the lambda builds the note text.
  if (!letter) (IsRegistered(record.m_iType) ? s_Declined : s_NoClass).Note([&] { return "type " + std::to_string(record.m_iType); });
  return letter;
}

void LetterHandler::DailyStep() {
  const uint32_t now = GetWelt().GetGameTime();
  // Iterates over a copy, because when RemoveElement destroys an entry, ~CLetterBase takes it out
  // of m_Chronicle.
  const std::vector<CLetterHandle> chronicle(m_Chronicle.begin(), m_Chronicle.end());
  for (CLetterHandle handle : chronicle) {
    const CLetterBase* entry = GetElement(handle);
    if (!entry) {
      // A handle without an element is only dropped from the list.
      m_Chronicle.Remove(handle);
    } else if (IsOlderThan(entry->GetDeliveryTime(), now, kChronicleTicks)) {
      RemoveElement(handle);
    }
  }
  // A letter whose recipient left the game lies in no list: nothing would ever age it.
  for (CLetterBase* letter = GetFirst(); letter;) {
    // The next element is fetched before this one may be removed.
    CLetterBase* next = GetNext(letter->GetHandle());
    if (!letter->IsPublic()) {
      const CHaendler* recipient = letter->GetRecipient().Get();
      if (!recipient || !recipient->IsPresent()) RemoveElement(letter->GetHandle());
    }
    letter = next;
  }
}

void LetterHandler::PruneMailbox(CHaendlerHandle trader) {
  CHaendler* record = trader.Get();
  if (!record) return;
  const uint32_t now = GetWelt().GetGameTime();
  THandleList<CLetterHandle>& mailbox = record->GetLetters();
  // This is a copy for the same reason: destroying a letter removes it from this mailbox.
  const std::vector<CLetterHandle> letters(mailbox.begin(), mailbox.end());
  for (CLetterHandle handle : letters) {
    const CLetterBase* letter = GetElement(handle);
    if (!letter) {
      mailbox.Remove(handle);
    } else if (letter->GetCategory() == CLetterBase::kCategoryLetter &&
               IsOlderThan(letter->GetDeliveryTime(), now, kMailboxTicks)) {
      RemoveElement(handle);
      // A letter that thought itself elsewhere leaves this mailbox all the same.
      mailbox.Remove(handle);
    }
  }
}

void LetterHandler::Reset() {
  // Every letter goes, so the lists that hold them are emptied first: a letter leaving a list
  // one by one searches it, which made a reset with a year of mail quadratic.
  for (CLetterBase* letter = GetFirst(); letter; letter = GetNext(letter->GetHandle()))
    if (CHaendler* recipient = letter->GetRecipient().Get()) recipient->GetLetters().Clear();
  // Clear comes last, once the lists are empty.
  m_Chronicle.Clear();
  Clear();
}

void LetterHandler::RemoveAllExcept(int32_t type) {
  std::vector<CLetterHandle> doomed;
  // Handles are collected first and removed afterwards, so the GetFirst/GetNext walk never steps
  // onto a removed element.
  for (CLetterBase* letter = GetFirst(); letter; letter = GetNext(letter->GetHandle()))
    if (letter->GetType() != type) doomed.push_back(letter->GetHandle());
  for (CLetterHandle handle : doomed) {
    // Leaves the mailbox even of a recipient that is not present, which HoldingList would skip,
    // and leaves the chronicle before the element is removed.
    if (CHaendler* recipient = GetElement(handle)->GetRecipient().Get()) recipient->GetLetters().Remove(handle);
    m_Chronicle.Remove(handle);
    RemoveElement(handle);
  }
}

void LetterHandler::Save(MemStream& stream) {
  MemoryWrite(stream);
  m_Chronicle.Save(stream);
}

void LetterHandler::Load(MemStream& stream, uint32_t version) {
  // The chronicle is emptied first so that no old handles remain beside the letters being read.
  m_Chronicle.Clear();
  MemoryRead(stream, version);
  try {
    m_Chronicle.Load(stream);
  } catch (...) {
    Reset();
    throw;
  }
}
