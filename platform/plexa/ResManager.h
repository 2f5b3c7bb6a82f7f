#pragma once
// The resource manager: data files loaded once through the archive manager and shared by
// reference count: ini files (kind 1) and texture pages (kind 2, plexa/TexturePage.h).

#include <map>
#include <memory>
#include <string>

#include "plexa/IniFile.h"

namespace NPlexa {

enum EResType { RES_INI = 1, RES_TEXPAGE = 2 };

class CTexturePage;

class CResource {
 public:
  virtual ~CResource() = default;
  const std::string& Name() const { return m_name; }
  // False when the file was missing (an ini resource is then empty and gives defaults).
  bool IsLoaded() const { return m_loaded; }
  int RefCount() const { return m_refs; }

 private:
  friend class CResManager;
  std::string m_name;
  bool m_loaded = false;
  int m_refs = 0;
};

class CIniResource : public CResource, public CIniFile {};

class CResManager {
 public:
  // The resource of that type and path, loaded on first use; never nullptr for a known type.
  CResource* CreateRes(int type, const char* path);
  CIniResource* CreateIni(const char* path) { return static_cast<CIniResource*>(CreateRes(RES_INI, path)); }
  // A texture page with one reference; check IsLoaded (a page that did not load has no parts).
  CTexturePage* CreatePage(const char* path);
  void AddRef(CResource* resource);
  // Drops one reference; the resource is freed with the last one.
  void DecRefCnt(CResource* resource);
  size_t Count() const { return m_resources.size(); }

 private:
  std::map<std::string, std::unique_ptr<CResource>> m_resources;
};

extern CResManager* g_pResMgr;

// Holds one reference for a scope, so every path out releases it.
class CIniRef {
 public:
  explicit CIniRef(const char* path) : m_ini(g_pResMgr->CreateIni(path)) {}
  ~CIniRef() { g_pResMgr->DecRefCnt(m_ini); }
  CIniRef(const CIniRef&) = delete;
  CIniRef& operator=(const CIniRef&) = delete;
  CIniResource* operator->() const { return m_ini; }
  CIniResource& operator*() const { return *m_ini; }

 private:
  CIniResource* m_ini;
};

}  // namespace NPlexa
