#include "plexa/ResManager.h"

#include "plexa/Text.h"

namespace NPlexa {
namespace {
CResManager& Instance() {
  static CResManager manager;
  return manager;
}

std::string Key(int type, const char* path) { return std::to_string(type) + ":" + FoldPath(path ? path : ""); }
}  // namespace

CResManager* g_pResMgr = &Instance();

CResource* CResManager::CreateRes(int type, const char* path) {
  if (type != RES_INI) return nullptr;
  std::string key = Key(type, path);
  auto it = m_resources.find(key);
  if (it == m_resources.end()) {
    auto ini = std::make_unique<CIniResource>();
    ini->m_name = path ? path : "";
    ini->m_loaded = ini->Load(path);
    it = m_resources.emplace(key, std::move(ini)).first;
  }
  ++it->second->m_refs;
  return it->second.get();
}

void CResManager::DecRefCnt(CResource* resource) {
  if (!resource) return;
  for (auto it = m_resources.begin(); it != m_resources.end(); ++it) {
    if (it->second.get() == resource) {
      if (--resource->m_refs <= 0) m_resources.erase(it);
      return;
    }
  }
}

}  // namespace NPlexa
