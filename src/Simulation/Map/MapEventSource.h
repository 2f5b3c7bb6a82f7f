#pragma once
// The mission-event filters that scripts register on a map object belong to the mission
// layer. That layer connects its event-source type here (once, at start-up); every map object
// then owns one, made on first use, and writes it first in its save record. Until a type is
// connected, saving or loading a map object is a program fault.

#include <cstdint>
#include <memory>

class MemStream;

class IMapEventSource {
 public:
  virtual ~IMapEventSource() = default;
  virtual void MemoryWrite(MemStream& stream) const = 0;
  virtual void MemoryRead(MemStream& stream, uint32_t version) = 0;
};

using FMapEventSourceFactory = std::unique_ptr<IMapEventSource> (*)();

// nullptr disconnects.
void SetMapEventSourceFactory(FMapEventSourceFactory factory);
FMapEventSourceFactory GetMapEventSourceFactory();
