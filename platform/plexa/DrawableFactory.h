#pragma once
// The drawable factory: every drawable class that screen files may name is registered under
// its class name and a type id with two functions, one that makes it from its screen-file
// line and one that makes an empty object for a copy. The factory builds the tree of a
// screen file and copies drawables with their children.

#include <map>
#include <string>

#include "plexa/Drawable.h"
#include "plexa/PlexaFile.h"

namespace NPlexa {

using FnCreateDrawable = CDrawable* (*)(const std::string& name, CObject* parent, CPlexaFile& file);
using FnCopyDrawable = CDrawable* (*)(const std::string& name, CObject* parent);

class CDrawableFactory {
 public:
  CDrawableFactory();
  // Registers a class. A name that is known already keeps its first registration: false.
  bool RegisterType(const std::string& className, int typeId, FnCreateDrawable create, FnCopyDrawable copy);
  bool IsRegistered(const std::string& className) const { return m_types.count(className) != 0; }
  // The type id of a registered class, -1 for an unknown one.
  int TypeId(const std::string& className) const;

  // The drawable tree of a screen file (see CPlexaFile::Open for where it is looked up), not
  // yet created; nullptr (with the file and line logged) when the file is missing or wrong.
  // The two trailing arguments are kept for the callers and not used.
  CDrawable* CreateType(CObject* parent, const char* screenFile, void* = nullptr, void* = nullptr);
  // The same from a parsed file.
  CDrawable* CreateFromFile(CObject* parent, CPlexaFile& file);
  // An empty drawable of the class; nullptr for an unknown class.
  CDrawable* CreateTypeRaw(const std::string& className, const std::string& name, CObject* parent);
  // A copy of source made as the class, named newName; each of its descendants is copied
  // too, named newName followed by the descendant's own name. nullptr for an unknown class.
  CDrawable* CreateTypeCopy(const std::string& className, const std::string& newName, CObject* parent,
                            const CDrawable* source);

 private:
  struct SType {
    int id;
    FnCreateDrawable create;
    FnCopyDrawable copy;
  };
  CDrawable* Build(const SScreenNode& node, CObject* parent, CPlexaFile& file);
  CDrawable* Copy(const std::string& className, const std::string& name, CObject* parent, const CDrawable* source,
                  const std::string& prefix);

  std::map<std::string, SType> m_types;
};

extern CDrawableFactory* g_pDrawableFab;

// The two factory functions every class registers.
template <class T>
CDrawable* FactoryCreate(const std::string& name, CObject* parent, CPlexaFile& file) {
  T* drawable = new T(name, parent, CDrawable::ID_NONE);
  if (!drawable->LoadProperties(file)) {
    delete drawable;
    return nullptr;
  }
  drawable->Initialized(true);
  return drawable;
}

template <class T>
CDrawable* FactoryCopy(const std::string& name, CObject* parent) {
  T* drawable = new T(name, parent, CDrawable::ID_NONE);
  drawable->Initialized(true);
  return drawable;
}

}  // namespace NPlexa
