/*
 * Registers each CRefusal in a function-local list as it is constructed. That list exists before
 * any static counter in another file needs it, and keeps raw pointers in construction order.
 */
#include "Base/Refusals.h"

namespace {
std::vector<CRefusal*>& List() {
  static std::vector<CRefusal*> list;
  return list;
}
}  // namespace

CRefusal::CRefusal(const char* receiver, const char* reason) : m_pReceiver(receiver), m_pReason(reason) {
  List().push_back(this);
}

const std::vector<CRefusal*>& GetRefusals() { return List(); }

void ResetRefusals() {
  for (CRefusal* refusal : List()) refusal->Reset();
}

std::string RefusalName(const CRefusal& refusal) {
  return std::string(refusal.Receiver()) + ": " + refusal.Reason();
}
