/*
 * Wraps the engine extension in one process-wide loader, created on first use by GetExtLoader and
 * deleted by DestroyExtLoader; the delayed initialization of the "CV2ExtLoader" component runs
 * both. For each feature slot the loader tracks whether the slot may be handed out and whether it
 * has been. Once GetFeature hands a slot out, EnableFeature can no longer change it. Option and
 * resource calls pass straight through to the extension.
 */
#include "Base/ExtLoader.h"

#include "Base/EngineHost.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "vlkext/Extension.h"

namespace {
CCV2ExtLoader* g_loader = nullptr;

const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { GetExtLoader(); },
                                                                    [] { DestroyExtLoader(); },
                                                                    "CV2ExtLoader: SkarnelManager");
}  // namespace

CCV2ExtLoader::CCV2ExtLoader() {
  ResetFlags();
  // The extension receives the engine's global interface pointers as they stand when the loader is
  // built.
  m_extension = NVlkExt::CV2Extension(g_pSkarnelExceptions, g_pRenderer, g_pRenderer2D, g_pRenderer3D, g_pTextureMgr,
                                      g_pScene);
  if (!m_extension) throw CException(0, "CCV2ExtLoader::CCV2ExtLoader - Unable to load VlkExtCV2.dll");
}

CCV2ExtLoader::CCV2ExtLoader(NVlkExt::IExtension* extension) : m_extension(extension), m_ownsExtension(false) {
  ResetFlags();
}

void CCV2ExtLoader::ResetFlags() {
  for (int i = 0; i < EXT_FEATURE_COUNT; ++i) {
    m_enabled[i] = 1;
    m_inUse[i] = 0;
  }
}

CCV2ExtLoader::~CCV2ExtLoader() {
  // An extension passed in by the caller stays the caller's to release.
  if (m_ownsExtension) NVlkExt::ReleaseExtension(m_extension);
}

void* CCV2ExtLoader::GetFeature(int index) {
  if (index < 0 || index >= EXT_FEATURE_COUNT || !m_enabled[index]) return nullptr;
  // The slot is marked in use even when the extension returns nullptr for it, which still freezes
  // its enabled flag.
  m_inUse[index] = 1;
  return m_extension->GetFeature(index);
}

bool CCV2ExtLoader::IsFeatureEnabled(int index) const {
  return index >= 0 && index < EXT_FEATURE_COUNT && m_enabled[index];
}

bool CCV2ExtLoader::IsFeatureInUse(int index) const { return index >= 0 && index < EXT_FEATURE_COUNT && m_inUse[index]; }

void CCV2ExtLoader::EnableFeature(int index, bool enable) {
  if (index >= 0 && index < EXT_FEATURE_COUNT && !m_inUse[index]) m_enabled[index] = enable ? 1 : 0;
}

void CCV2ExtLoader::ExitResources() { m_extension->ExitResources(); }
void CCV2ExtLoader::InitResources() { m_extension->InitResources(); }
int CCV2ExtLoader::GetIntOption(const char* name) { return m_extension->GetIntOption(name); }
bool CCV2ExtLoader::GetBoolOption(const char* name) { return m_extension->GetBoolOption(name); }

CCV2ExtLoader*& GetExtLoader() {
  // Returns a reference to the pointer itself, the same slot that DestroyExtLoader empties.
  if (!g_loader) g_loader = new CCV2ExtLoader;
  return g_loader;
}

void DestroyExtLoader() {
  delete g_loader;
  g_loader = nullptr;
}

namespace {
// A name that other components start after; it has nothing of its own to do.
const bool g_extensionRegistered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream& out) { out << "SkarnelExtension init...\n"; }, nullptr, "SkarnelExtension: SkarnelManager");
}  // namespace
