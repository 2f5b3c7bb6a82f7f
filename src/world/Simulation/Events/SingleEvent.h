#pragma once
// The base of the event classes that exist at most once (the calamities, the statistics, the
// expropriation, the island check): the instance pointer set by the constructor and cleared by
// the destructor, and the loading factory, which refuses a save that holds a second record of
// the class (one object cannot stand in two slots of the table).

#include "Simulation/Events/EventBase.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Events/LoadExeption.h"

template <class T>
class TSingleEvent : public CEventBase {
 public:
  static constexpr const char* kSource = "Simulation\\Events\\EventBase";
  enum : int32_t { kLineSecondInstance = 90 };

  ~TSingleEvent() override {
    if (s_pInstance == this) s_pInstance = nullptr;
  }

  static T* GetInstance() { return static_cast<T*>(s_pInstance); }

  // The registry's factory: a new object, or CLoadExeption when the class already has one.
  static CEventBase* LoadFactory() {
    if (s_pInstance) throw CLoadExeption(kSource, kLineSecondInstance);
    return new T;
  }

  // Takes the instance out of the event system and destroys it (nothing while it runs).
  static void Destroy() {
    T* instance = GetInstance();
    if (!instance) return;
    CEventSystem& system = GetEventSystem();
    for (CEventIterator it(instance->GetType()); CEventBase* event = it.Next();)
      if (event == instance) {
        delete system.RemoveElement(it.GetHandle());
        return;
      }
    // Not scheduled: the caller's object.
    delete instance;
  }

 protected:
  TSingleEvent() {
    if (!s_pInstance) s_pInstance = this;
  }

 private:
  // The base's own pointer: while the base is made the object is no T yet.
  static inline TSingleEvent* s_pInstance = nullptr;
};
