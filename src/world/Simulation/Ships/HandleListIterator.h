#pragma once
// Walks over a list of handles (a harbour's convoys, ships lying there or ships for sale),
// giving the objects that still exist and skipping handles whose object is gone. The walk
// holds its place after the handle it gave last, so the caller may remove that handle (or
// the object) from the list before asking for the next one.

#include <iterator>

#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/THandleList.h"

template <class H>
class CHandleListIterator {
 public:
  void Begin(THandleList<H>& list) {
    m_pList = &list;
    m_It = list.begin();
  }
  // Starts again at the front of the list.
  void Rewind() {
    if (m_pList) m_It = m_pList->begin();
  }

 protected:
  // The next handle whose object `resolve` finds; with `prune`, the dead handles met on the
  // way are removed from the list.
  template <class FResolve>
  auto NextLive(FResolve&& resolve, bool prune) -> decltype(resolve(H())) {
    if (!m_pList) return nullptr;
    while (m_It != m_pList->end()) {
      const H handle = *m_It;
      if (auto* object = resolve(handle)) {
        ++m_It;
        return object;
      }
      m_It = prune ? m_pList->Erase(m_It) : std::next(m_It);
    }
    return nullptr;
  }

 private:
  THandleList<H>* m_pList = nullptr;
  typename THandleList<H>::const_iterator m_It{};
};

class CSchiffListIterator : public CHandleListIterator<CSchiffHandle> {
 public:
  CSchiff* Next() {
    return NextLive([](CSchiffHandle h) { return h.Get(); }, false);
  }
};

class CKonvoiListIterator : public CHandleListIterator<CConvoyHandle> {
 public:
  CConvoyGoods* Next() { return NextLive(&FindConvoy, false); }
  CConvoyGoods* NextPrune() { return NextLive(&FindConvoy, true); }
};
