/*
 * Shares loaded resources by type and path through one static manager. CreateRes makes an ini file
 * or texture page on the first request for a key and keeps it even when loading failed. Each
 * request counts one reference, and DecRefCnt destroys the resource when the count reaches zero.
 */
#include "plexa/ResManager.h"

#include "plexa/Text.h"
#include "plexa/TexturePage.h"

namespace NPlexa {
namespace {
CResManager& Instance() {
  static CResManager manager;
  return manager;
}

// The key joins the type number with the path as FoldPath gives it, so an ini file and a page with
// the same path are separate entries.
std::string Key(int type, const char* path) { return std::to_string(type) + ":" + FoldPath(path ? path : ""); }
}  // namespace

CResManager* g_pResMgr = &Instance();

CResource* CResManager::CreateRes(int type, const char* path) {
  // Any other type number gets nullptr.
  if (type != RES_INI && type != RES_TEXPAGE) return nullptr;
  std::string key = Key(type, path);
  auto it = m_resources.find(key);
  if (it == m_resources.end()) {
    std::unique_ptr<CResource> made;
    if (type == RES_INI) {
      auto ini = std::make_unique<CIniResource>();
      ini->m_loaded = ini->Load(path);
      made = std::move(ini);
    } else {
      auto page = std::make_unique<CTexturePage>(path ? path : "");
      // A page counts as loaded when it has at least one part.
      page->m_loaded = page->PartCount() > 0;
      made = std::move(page);
    }
    made->m_name = path ? path : "";
    it = m_resources.emplace(key, std::move(made)).first;
  }
  ++it->second->m_refs;
  return it->second.get();
}

CTexturePage* CResManager::CreatePage(const char* path) {
  return static_cast<CTexturePage*>(CreateRes(RES_TEXPAGE, path));
}

void CResManager::AddRef(CResource* resource) {
  if (resource) ++resource->m_refs;
}

void CResManager::DecRefCnt(CResource* resource) {
  if (!resource) return;
  // The resource is found by a linear search; a pointer the manager does not hold is ignored.
  for (auto it = m_resources.begin(); it != m_resources.end(); ++it) {
    if (it->second.get() == resource) {
      if (--resource->m_refs <= 0) m_resources.erase(it);
      return;
    }
  }
}

}  // namespace NPlexa
