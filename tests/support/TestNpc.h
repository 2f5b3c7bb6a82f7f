#pragma once
// Characters for the tests of the NPC core and the conversation window: a test kind that any
// element type can be registered as (in place of the real kind while it lives), answering what the test gives
// it and recording what it is asked; and the real NPC handler and services connected over a
// world, taken down again with every character.

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "Simulation/Events/EventLoan.h"
#include "Simulation/Templates/MemStream.h"
#include "missions/NPCDialogData.h"
#include "missions/npc/NPC.h"
#include "missions/npc/NPCGoodsTransfer.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCSelectionList.h"
#include "missions/npc/NPCServices.h"

class CTestNpc : public CNPC {
 public:
  // The place where each element type is met (index: the type).
  static constexpr int32_t kPlaces[16] = {0, 1, 1, 1, 1, 1, 4, 4, 4, 1, 2, 3, 3, 3, 2, 2};

  CTestNpc(CNPCHandle handle, int32_t type) : CNPC(handle, type) {}

  // The create function of the kind registered as KIND: {KIND, town} (the wife: {9, the
  // governor's character}; the captain: {12, town, captain}); another type or no town is
  // refused.
  template <int32_t KIND>
  static CNPC* Create(CNPCHandle handle, const SCreateRecord& record) {
    const auto& r = static_cast<const SNPCCreateRecord&>(record);
    if (r.m_iType != KIND) return nullptr;
    CStadtHandle town(r.m_auValues[0]);
    if (KIND == TYPE_WIFE) {
      const CNPC* governor = GetNPCHandler()->GetElement(CNPCHandle(r.m_auValues[0]));
      if (!governor) return nullptr;
      town = governor->GetTown();
    }
    if (!town.Get()) return nullptr;
    auto npc = std::make_unique<CTestNpc>(handle, KIND);
    if (KIND == TYPE_CAPTAIN) npc->captain = CCaptainHandle(r.m_auValues[1]);
    if (!npc->CreateIn(town, kPlaces[KIND], KIND == TYPE_WIFE ? 1 : 0, 255)) return nullptr;
    return npc.release();
  }
  template <int32_t KIND>
  static CNPC* Read(MemStream& stream, uint32_t version) {
    auto npc = std::make_unique<CTestNpc>(CNPCHandle(), KIND);
    npc->MemoryRead(stream, version);
    npc->MarkAlive();
    return npc.release();
  }

  // The kind's own record: one value.
  void MemoryWrite(MemStream& stream) const override {
    CNPC::MemoryWrite(stream);
    stream.WriteU32(value);
  }
  void MemoryRead(MemStream& stream, uint32_t version) override {
    CNPC::MemoryRead(stream, version);
    value = stream.ReadU32();
  }

  void DialogData(CNPCDialogData& page) override {
    page.Clear();
    if (fill) fill(*this, page);
  }
  bool IsImportant() override { return important; }
  bool IsFinished() override { return finished; }
  bool IsAvailable() override { return available; }
  void OnNPCEvent() override { ++timers; }
  void PrepareDialog() override { ++prepared; }
  void OnDialogEnd() override { ++ended; }
  void ProcessAnswer(int32_t answer, int32_t extra) override {
    answers.emplace_back(answer, extra);
    if (onAnswer) onAnswer(*this, answer);
  }
  void SetChoice(int32_t value) override {
    choices.push_back(value);
    if (onChoice) onChoice(*this, value);
  }
  void SelectNext() override {
    ++nexts;
    list.SelectNext();
  }
  void SelectPrev() override {
    ++prevs;
    list.SelectPrev();
  }
  uint8_t QuerySpecial() override { return static_cast<uint8_t>(loans.size()); }
  const LoanOffer* GetSpecialData() override { return loans.empty() ? nullptr : loans.data(); }
  CNPCGoodsTransfer* GetGoodsTransfer() override { return goods ? &*goods : nullptr; }
  CCaptainHandle GetCaptain() const override { return captain; }
  bool IsEngaged() const override { return engaged; }
  bool AcceptsMarriage() const override { return marriageable; }

  // What the test sets.
  std::function<void(CTestNpc&, CNPCDialogData&)> fill;
  std::function<void(CTestNpc&, int32_t)> onAnswer, onChoice;
  bool important = false, finished = false, available = true, engaged = false, marriageable = false;
  std::vector<LoanOffer> loans;
  std::optional<CNPCGoodsTransfer> goods;
  CNPCSelectionList list;
  CCaptainHandle captain;
  uint32_t value = 0;
  // What the character was asked.
  int prepared = 0, ended = 0, timers = 0, nexts = 0, prevs = 0;
  std::vector<std::pair<int32_t, int32_t>> answers;
  std::vector<int32_t> choices;
};

// The real handler and services (connected here unless the program's components connected
// them), with the test kind registered as the types asked for.
class CTestNpcs {
 public:
  static constexpr std::initializer_list<int32_t> kAllTypes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

  explicit CTestNpcs(std::initializer_list<int32_t> types = kAllTypes, bool connect = true) : m_bConnect(connect) {
    if (m_bConnect) GetNPCServices().Connect();
    for (int32_t type : types) Register(type);
  }
  ~CTestNpcs() {
    GetNPCHandler()->Clear();
    GetNPCServices().RelinkWandering();
    // The real kinds take their types back.
    for (int32_t type : m_Types) {
      CNPCHandler::CreateFn create = nullptr;
      CNPCHandler::ReadFn read = nullptr;
      GetRegisteredNPCKind(type, create, read);
      GetNPCHandler()->ReplaceType(type, create, read);
    }
    if (!m_bConnect) return;
    GetNPCServices().Disconnect();
    DestroyNPCHandler();
  }
  CTestNpcs(const CTestNpcs&) = delete;
  CTestNpcs& operator=(const CTestNpcs&) = delete;

  void Register(int32_t type) {
    static constexpr CNPCHandler::CreateFn kCreate[16] = {
        nullptr,
        CTestNpc::Create<1>, CTestNpc::Create<2>, CTestNpc::Create<3>, CTestNpc::Create<4>, CTestNpc::Create<5>,
        CTestNpc::Create<6>, CTestNpc::Create<7>, CTestNpc::Create<8>, CTestNpc::Create<9>, CTestNpc::Create<10>,
        CTestNpc::Create<11>, CTestNpc::Create<12>, CTestNpc::Create<13>, CTestNpc::Create<14>, CTestNpc::Create<15>};
    static constexpr CNPCHandler::ReadFn kRead[16] = {
        nullptr,
        CTestNpc::Read<1>, CTestNpc::Read<2>, CTestNpc::Read<3>, CTestNpc::Read<4>, CTestNpc::Read<5>,
        CTestNpc::Read<6>, CTestNpc::Read<7>, CTestNpc::Read<8>, CTestNpc::Read<9>, CTestNpc::Read<10>,
        CTestNpc::Read<11>, CTestNpc::Read<12>, CTestNpc::Read<13>, CTestNpc::Read<14>, CTestNpc::Read<15>};
    GetNPCHandler()->ReplaceType(type, kCreate[type], kRead[type]);
    m_Types.push_back(type);
  }

  // A character of the type in the town (null when the kind refuses).
  static CTestNpc* Make(int32_t type, CStadtHandle town) { return Get(GetNPCServices().Create(type, town)); }
  static CTestNpc* Get(CNPCHandle npc) { return static_cast<CTestNpc*>(GetNPCHandler()->GetElement(npc)); }
  static size_t Count() { return GetNPCHandler()->GetCount(); }

 private:
  std::vector<int32_t> m_Types;
  bool m_bConnect;
};

// The town view as the characters see it, showing one town and recording the markers set.
class CTestTownView : public INPCTownView {
 public:
  explicit CTestTownView(CStadtHandle town = CStadtHandle()) : shown(town) { SetNPCTownView(this); }
  ~CTestTownView() override { SetNPCTownView(nullptr); }
  bool ShowsTown(CStadtHandle town) const override { return town == shown; }
  void SetMarker(int32_t place, bool on) override { markers.emplace_back(place, on); }
  CStadtHandle shown;
  std::vector<std::pair<int32_t, bool>> markers;
};
