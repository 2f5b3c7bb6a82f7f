/*
 * Keeps a registry of drawable classes by name. Each entry holds a type id, a function that builds
 * the class from a screen-file line, and one that makes a bare instance. Build walks a parsed
 * screen-file tree depth first: it looks up each node's class, lets the class read its properties
 * and rejects any node whose properties were left unread; one failure deletes the partial tree.
 * Copy makes a bare instance, lets the source's virtual Copy fill it, and repeats this for the
 * source's children.
 */
#include "plexa/DrawableFactory.h"

#include "kestrand/Logging.h"
#include "plexa/Button.h"
#include "plexa/EditBox.h"
#include "plexa/Screen.h"
#include "plexa/Slider.h"
#include "plexa/Static.h"
#include "plexa/StaticImg.h"
#include "plexa/TTipDrawable.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"
#include "plexa/VideoSKS.h"

namespace NPlexa {
namespace {
// Built on first use, so the constructor's registrations are in place whenever the instance is
// reached.
CDrawableFactory& Instance() {
  static CDrawableFactory factory;
  return factory;
}

// Quotes and comma-joins names for error texts: {"a", "b"} gives 'a', 'b'.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "'" : ", '") + n + "'";
  return out;
}
}  // namespace

CDrawableFactory* g_pDrawableFab = &Instance();

CDrawableFactory::CDrawableFactory() {
  // The library's own classes; the game registers its classes from 99 on.
  RegisterType("CDrawable", 1, FactoryCreate<CDrawable>, FactoryCopy<CDrawable>);
  RegisterType("CScreen", 2, FactoryCreate<CScreen>, FactoryCopy<CScreen>);
  RegisterType("CStatic", 3, FactoryCreate<CStatic>, FactoryCopy<CStatic>);
  RegisterType("CStaticImg", 4, FactoryCreate<CStaticImg>, FactoryCopy<CStaticImg>);
  RegisterType("CButton", 5, FactoryCreate<CButton>, FactoryCopy<CButton>);
  RegisterType("CTextBox", 6, FactoryCreate<CTextBox>, FactoryCopy<CTextBox>);
  RegisterType("CTextBoxEx", 7, FactoryCreate<CTextBoxEx>, FactoryCopy<CTextBoxEx>);
  RegisterType("CEditBox", 8, FactoryCreate<CEditBox>, FactoryCopy<CEditBox>);
  RegisterType("CSlider", 9, FactoryCreate<CSlider>, FactoryCopy<CSlider>);
  RegisterType("CTTipDrawable", 10, FactoryCreate<CTTipDrawable>, FactoryCopy<CTTipDrawable>);
  RegisterType("CVideoSKS", 11, FactoryCreate<CVideoSKS>, FactoryCopy<CVideoSKS>);
}

bool CDrawableFactory::RegisterType(const std::string& className, int typeId, FnCreateDrawable create,
                                    FnCopyDrawable copy) {
  // An empty name or a missing function is refused. emplace never overwrites, so a duplicate name
  // keeps its first entry.
  if (className.empty() || !create || !copy) return false;
  return m_types.emplace(className, SType{typeId, create, copy}).second;
}

int CDrawableFactory::TypeId(const std::string& className) const {
  auto it = m_types.find(className);
  return it == m_types.end() ? -1 : it->second.id;
}

CDrawable* CDrawableFactory::Build(const SScreenNode& node, CObject* parent, CPlexaFile& file) {
  auto type = m_types.find(node.className);
  // The node is made current before the lookup, so every error, including the unknown-class one,
  // refers to this node, and LoadProperties reads from it.
  file.SetCurrent(&node);
  if (type == m_types.end()) {
    file.Error("unknown class '" + node.className + "'");
    return nullptr;
  }
  // Clears a failure left by an earlier node, so only this node's reads decide.
  file.ClearFailed();
  CDrawable* d = type->second.create(node.name, parent, file);
  if (!d) {
    if (!file.Failed()) file.Error("the class '" + node.className + "' refused the line");
    return nullptr;
  }
  const std::vector<std::string> unread = file.Unread();
  // A property that no class read counts as an error, so a misspelt key rejects the whole file
  // instead of being ignored.
  if (!unread.empty() || file.Failed()) {
    if (!file.Failed()) file.Error("'" + node.className + "' has no property " + Joined(unread));
    delete d;
    return nullptr;
  }
  d->SetTypeName(node.className);
  for (const SScreenNode& child : node.children)
    if (!Build(child, d, file)) {
      // Deleting d takes its already built children with it through the drawable destructor. The
      // nullptr then propagates up, so the caller gets nothing for the whole tree.
      delete d;
      return nullptr;
    }
  return d;
}

CDrawable* CDrawableFactory::CreateFromFile(CObject* parent, CPlexaFile& file) {
  // A file that parsed to no root yields no tree.
  if (!file.Root()) return nullptr;
  return Build(*file.Root(), parent, file);
}

CDrawable* CDrawableFactory::CreateType(CObject* parent, const char* screenFile, void*, void*) {
  CPlexaFile file;
  // A null name or a file that does not open yields nullptr.
  if (!screenFile || !file.Open(screenFile)) return nullptr;
  return CreateFromFile(parent, file);
}

CDrawable* CDrawableFactory::CreateTypeRaw(const std::string& className, const std::string& name, CObject* parent) {
  auto type = m_types.find(className);
  if (type == m_types.end()) return nullptr;
  // Uses the copy function, which makes the instance without reading any properties.
  CDrawable* d = type->second.copy(name, parent);
  if (d) d->SetTypeName(className);
  return d;
}

CDrawable* CDrawableFactory::Copy(const std::string& className, const std::string& name, CObject* parent,
                                  const CDrawable* source, const std::string& prefix) {
  CDrawable* d = CreateTypeRaw(className, name, parent);
  if (!d) return nullptr;
  source->Copy(d);
  for (CObject* c : source->Children()) {
    auto* child = dynamic_cast<CDrawable*>(c);
    // Internal pieces, and destroyed children waiting for deletion, are not copied.
    if (!child || (child->Flags() & (CDrawable::FLAG_INTERNAL | CDrawable::FLAG_DESTROYED))) continue;
    // A child made in code has no type name, so its own class name is used to find it in the
    // registry.
    const std::string cls = child->TypeName().empty() ? child->ClassName() : child->TypeName();
    // The prefix stays the top name at every depth: copying as "drag" names a child "icon" and its
    // child "glow" "dragicon" and "dragglow". A child that cannot be copied is logged and skipped,
    // and the rest of the copy stands.
    if (!Copy(cls, prefix + child->Name(), d, child, prefix))
      NKestrand::Log().Printf(0, "Plexa: the drawable '%s' of class '%s' cannot be copied\n", child->Name().c_str(),
                              cls.c_str());
  }
  return d;
}

CDrawable* CDrawableFactory::CreateTypeCopy(const std::string& className, const std::string& newName, CObject* parent,
                                            const CDrawable* source) {
  // Only the top call checks source, since the recursion passes only children already cast to
  // drawables.
  if (!source) return nullptr;
  // The new name also serves as the prefix of every descendant's name.
  return Copy(className, newName, parent, source, newName);
}

}  // namespace NPlexa
