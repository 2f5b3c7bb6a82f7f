#pragma once
// A battle element of the tests, stood in for the battle types 1 to 3 while a test runs.

#include <vector>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/ConvoyBattleReport.h"

// A battle of the tests: it holds the world or not, records its steps, finishes on request,
// and may start another battle in its step.
class CTestBattle : public CBaseElement {
 public:
  static inline std::vector<uint32_t>* s_pSteps = nullptr;

  explicit CTestBattle(EBattleType type = BATTLE_AUTO) : m_Type(type) {}
  EBattleType GetType() const override { return m_Type; }
  bool IsFinished() const override { return finished; }
  void Save(MemStream& stream) override {
    stream.WriteU8(holds ? 1 : 0);
    town.MemoryWrite(stream);
    report.Save(stream);
  }
  void Load(MemStream& stream, uint32_t version) override {
    holds = stream.ReadU8() != 0;
    town.MemoryRead(stream);
    report.Load(stream, version);
  }
  bool Step() override {
    if (s_pSteps) s_pSteps->push_back(GetHandle().GetValue());
    if (spawn) AddBattle(new CTestBattle());
    spawn = false;
    if (finished) {
      RemoveBattleIfFinished(GetHandle());
      return false;
    }
    return holds;
  }
  CHaendlerHandle GetAttacker() const override { return CHaendlerHandle(); }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t) const override { return CConvoyHandle(); }
  CStadtHandle GetTown() const override { return town; }
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return allowsSave; }

  bool holds = false;
  bool finished = false;
  bool spawn = false;
  bool allowsSave = true;
  CStadtHandle town;
  CConvoyBattleReport report;

 private:
  EBattleType m_Type;
};

// Stands the test battle in for the battle types 1 to 3 while a test runs.
class CTestFactories {
 public:
  CTestFactories() {
    m_Previous[1] = CBaseElement::ReplaceFactory(1, &Make<BATTLE_HARBOUR>);
    m_Previous[2] = CBaseElement::ReplaceFactory(2, &Make<BATTLE_LAND>);
    m_Previous[3] = CBaseElement::ReplaceFactory(3, &Make<BATTLE_AUTO>);
  }
  ~CTestFactories() {
    for (uint8_t t = 1; t <= 3; ++t) CBaseElement::ReplaceFactory(t, m_Previous[t]);
  }

 private:
  template <EBattleType T>
  static CBaseElement* Make() {
    return new CTestBattle(T);
  }
  CBaseElement::Factory m_Previous[4] = {};
};

