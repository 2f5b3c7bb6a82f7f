#pragma once
// A list of mission event filters: which missions want which events raised on one object
// (the world, a town, a convoy, a sea marker, a character). Raising an event calls every
// mission whose filter shares a bit with it.

#include <cstdint>
#include <memory>
#include <string>

#include "Simulation/Templates/Handles.h"

class MemStream;

// An event raised on a source: its mask, one bit per event class, and its work in the mission
// being called. The missions make them (missions/events/MissionEvent.h); a source only reads
// the mask and hands the event on.
class CMissionEventBase {
 public:
  explicit CMissionEventBase(uint32_t mask) : m_uMask(mask) {}
  virtual ~CMissionEventBase() = default;
  // Runs the handler of the mission being called; false when the call failed.
  virtual bool Work() = 0;
  uint32_t GetMask() const { return m_uMask; }
  bool IsEventAccepted(uint32_t filterMask) const { return (filterMask & m_uMask) != 0; }

 protected:
  void SetMask(uint32_t mask) { m_uMask = mask; }

 private:
  uint32_t m_uMask;
};

// What an event source needs of the mission handler; the missions register it when they
// start. Without it no mission is live.
class IMissionCalls {
 public:
  virtual ~IMissionCalls() = default;
  virtual bool IsLive(CMissionHandle mission) const = 0;
  virtual std::string GetScriptName(CMissionHandle mission) const = 0;
  virtual void Call(CMissionHandle mission, CMissionEventBase& event) = 0;
};
void SetMissionCalls(IMissionCalls* calls);

class CEventSource {
 public:
  CEventSource();
  ~CEventSource();
  CEventSource(const CEventSource&) = delete;
  CEventSource& operator=(const CEventSource&) = delete;

  void InstallEventFilter(uint32_t mask, CMissionHandle mission);
  void UnInstallEventFilter(uint32_t mask, CMissionHandle mission);
  // Calls every mission whose filter accepts the event, newest filter first. Handlers may
  // add and remove filters meanwhile: new ones are not visited, removed ones no longer. A
  // handler that deletes the object owning this source ends the walk after it.
  void TriggerEvent(CMissionEventBase& event);
  void Clear();
  // Moves every filter to the target (a mission's mask joins its filter there, if it has one):
  // the object this source belongs to hands what the missions watch on it to the one that takes
  // its place. This source is left empty.
  void HandOver(CEventSource& target);
  uint16_t GetCount() const { return m_pList->count; }
  // The mask of a mission's filter, 0 when it has none.
  uint32_t GetMask(CMissionHandle mission) const;

  // u16 count, then per filter from the front: u32 mask, u32 mission handle, the script name
  // and a zero byte. Reading clears the list first and puts each filter at the front.
  void MemoryWrite(MemStream& stream) const;
  void MemoryRead(MemStream& stream, uint32_t version);

 private:
  struct CEventFilter {
    uint32_t mask;
    CMissionHandle mission;
    std::string scriptName;
    CEventFilter* next;
    bool removed;
  };
  // The filters live apart from the source, held by it and by every walk, so that a walk
  // outlives a source deleted by one of its handlers.
  struct SList {
    CEventFilter* head = nullptr;
    uint16_t count = 0;
    // Nodes removed while a walk runs are freed when the outermost walk ends.
    int walking = 0;
    bool sourceGone = false;
    ~SList();
    CEventFilter* Find(CMissionHandle mission) const;
    void Unlink(CEventFilter* node);
    void Clear();
    void FreeRemoved();
  };

  std::shared_ptr<SList> m_pList;
};
