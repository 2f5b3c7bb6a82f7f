/*
 * Keeps the table of kinds and the one handler in function-local statics, so a kind that registers
 * during static initialisation finds its map already built, whatever order the files run in. A new
 * handler copies every kind registered so far. RegisterNPCKind hands later kinds straight to a
 * handler that already exists. The handler installs itself as the handle table and removes itself
 * only while it is still installed.
 */
#include "missions/npc/NPCHandler.h"

#include <map>
#include <memory>

#include "kestrand/Exception.h"

namespace {
struct SKind {
  CNPCHandler::CreateFn create;
  CNPCHandler::ReadFn read;
};
std::map<int32_t, SKind>& Kinds() {
  static std::map<int32_t, SKind> kinds;
  return kinds;
}

std::unique_ptr<CNPCHandler>& Instance() {
  static std::unique_ptr<CNPCHandler> instance;
  return instance;
}
}  // namespace

bool RegisterNPCKind(int32_t type, CNPCHandler::CreateFn create, CNPCHandler::ReadFn read) {
  // The map rejects a duplicate before any handler sees it.
  if (!Kinds().emplace(type, SKind{create, read}).second)
    throw CException(0, "THandler::RegisterType : Trying to register duplicate typeid");
  if (CNPCHandler* handler = Instance().get()) handler->RegisterType(type, create, read);
  return true;
}

void GetRegisteredNPCKind(int32_t type, CNPCHandler::CreateFn& create, CNPCHandler::ReadFn& read) {
  const auto kind = Kinds().find(type);
  create = kind == Kinds().end() ? nullptr : kind->second.create;
  read = kind == Kinds().end() ? nullptr : kind->second.read;
}

CNPCHandler::CNPCHandler() {
  for (const auto& [type, kind] : Kinds()) RegisterType(type, kind.create, kind.read);
  CNPCHandle::SetTable(this);
}

CNPCHandler::~CNPCHandler() {
  Clear();
  if (CNPCHandle::GetTable() == this) CNPCHandle::SetTable(nullptr);
}

CNPCHandler* GetNPCHandler() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CNPCHandler>();
  return instance.get();
}

void DestroyNPCHandler() { Instance().reset(); }
