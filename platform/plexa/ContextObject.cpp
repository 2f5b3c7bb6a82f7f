/*
 * Keeps the current game-state client in one file-local pointer that starts null; WindowManager
 * returns null while none is set.
 */
#include "plexa/ContextObject.h"

#include "plexa/SkarnelClient.h"

namespace NPlexa {
namespace {
CSkarnelClient* g_context = nullptr;
}

CSkarnelClient* CContextObject::Context() { return g_context; }
void CContextObject::SetContext(CSkarnelClient* client) { g_context = client; }
CWindowManager* CContextObject::WindowManager() { return g_context ? &g_context->GetWindowManager() : nullptr; }

}  // namespace NPlexa
