#pragma once
// Captains as their names show, for a convoy world: a surname and three skills per captain,
// answered through the names' captain seam while the set lives.

#include <map>

#include "Simulation/NameSeams.h"
#include "support/ConvoyWorld.h"

class CTestCaptainNames : public INameCaptains {
 public:
  CTestCaptainNames() { GetNameSeams().captains = this; }
  ~CTestCaptainNames() override {
    if (GetNameSeams().captains == this) GetNameSeams().captains = nullptr;
  }
  CTestCaptainNames(const CTestCaptainNames&) = delete;
  CTestCaptainNames& operator=(const CTestCaptainNames&) = delete;

  bool GetCaptain(CCaptainHandle captain, SCaptainNames& out) const override {
    const auto it = m_names.find(captain.GetValue());
    if (it == m_names.end()) return false;
    out = it->second;
    return true;
  }
  // A new captain of the world for the convoy, of these skills, whose surname is stock surname 3.
  void Give(CConvoyWorld& world, CKonvoi& convoy, uint8_t navigation, uint8_t barter, uint8_t combat) {
    const CCaptainHandle captain = world.captains.CreateForConvoy(convoy.GetHandle());
    convoy.SetCaptain(captain);
    SCaptainNames& names = m_names[captain.GetValue()];
    names.surname = 3;
    names.convoy = convoy.GetHandle();
    names.navigation = navigation;
    names.barter = barter;
    names.combat = combat;
  }

 private:
  std::map<uint32_t, SCaptainNames> m_names;
};
