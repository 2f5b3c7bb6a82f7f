/*
 * Implements the screen controller base. A screen comes from the drawable factory, or is copied
 * from an already loaded screen, and is kept in m_screen next to an optional full-display modal
 * background. Both pointers and the name cache are cleared through the watcher callback when the
 * library frees those drawables, so Close and the destructor never destroy a freed drawable. The
 * free functions below look controls up by name in the window manager, optionally check their
 * class, and throw CException when a lookup fails.
 */
#include "Frontend2D/Drawables/BaseControl.h"

#include <cstring>
#include <memory>

#include "Base/Refusals.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"

using NPlexa::CDrawable;

// Registering as a watcher is what makes ObjectGone run when any watched object is freed
// elsewhere.
CBaseControl::CBaseControl() : NPlexa::CObject("", nullptr) { NPlexa::CObject::AddWatcher(this); }

CBaseControl::~CBaseControl() {
  NPlexa::CObject::RemoveWatcher(this);
  if (m_screen) m_screen->Destroy();
  if (m_modalBg) m_modalBg->Destroy();
}

void CBaseControl::ObjectGone(NPlexa::CObject* object) {
  if (object == m_screen) m_screen = nullptr;
  if (object == m_modalBg) m_modalBg = nullptr;
  // erase returns the following iterator, so every cache entry that points at the gone object is
  // removed, not just the first.
  for (auto it = m_childCache.begin(); it != m_childCache.end();)
    it = it->second == object ? m_childCache.erase(it) : std::next(it);
}

CDrawable* CBaseControl::FindDrawable(const std::string& name) {
  NPlexa::CWindowManager* wm = NPlexa::CContextObject::WindowManager();
  return wm ? wm->FindDrawable(name, 0) : nullptr;
}

CDrawable* CBaseControl::CreateFromFile(const std::string& file, NPlexa::CObject* parent) {
  return SetupFromFile(parent, file.c_str());
}

void CBaseControl::Setup(NPlexa::CObject*) {}
void CBaseControl::SetupCopy(const std::string&, NPlexa::CObject*) {}
void CBaseControl::Update() {}
void CBaseControl::ResetControls() { m_copyName.clear(); }
void CBaseControl::OnShow() {}
void CBaseControl::OnHide() {}

CDrawable* CBaseControl::SetupFromFile(NPlexa::CObject* parent, const char* screenFile) {
  CDrawable* screen = NPlexa::g_pDrawableFab->CreateType(parent, screenFile, nullptr, nullptr);
  // On failure m_screen keeps its previous value and the refusal is noted before the throw.
  if (!screen) {
    static CRefusal s_NotLoaded("CBaseControl", "a screen file did not load");
    s_NotLoaded.Note(screenFile ? screenFile : "");
    throw CException(0, NKestrand::FormatString("CBaseControl::SetupFromFile : Could not load screenfile: '%s'",
                                                screenFile ? screenFile : ""));
  }
  screen->Create();
  m_screen = screen;
  return screen;
}

void CBaseControl::CreateCopy(const std::string& copyName, const std::string& file, NPlexa::CObject* parent) {
  if (m_screen) Close();
  // For example "INTERFACE_AUTOHANDEL_800x600.screen" gives "INTERFACE_AUTOHANDEL". A name without
  // '_' makes rfind return npos, so the whole file name is searched.
  const std::string source = file.substr(0, file.rfind('_'));
  CDrawable* loaded = FindDrawable(source);
  if (!loaded) {
    SetupFromFile(parent, file.c_str());
    return;
  }
  // A loaded drawable of that name that is not a CScreen leaves the controller without a screen.
  if (std::strcmp(loaded->ClassName(), "CScreen") != 0) return;
  // The loaded screen is another controller's, changed as it ran (a message box's buttons added,
  // its text moved into a scroll list, parts hidden): the copy is made of the screen as its file
  // gives it, and of the loaded one only where no file gives it.
  std::unique_ptr<CDrawable> fresh(NPlexa::g_pDrawableFab->CreateType(nullptr, file.c_str(), nullptr, nullptr));
  // The freshly parsed tree has no parent and serves only as the template. It is freed right after
  // the copy is made.
  const CDrawable* original = fresh && std::strcmp(fresh->ClassName(), "CScreen") == 0 ? fresh.get() : loaded;
  CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy("CScreen", copyName, parent, original);
  fresh.reset();
  if (!copy) return;
  m_screen = copy;
  copy->Create();
  m_copyName = copyName;
}

void CBaseControl::Close() {
  // The copy name is cleared even when there is no screen. The closed signal below fires only when
  // a screen was actually destroyed.
  m_copyName.clear();
  if (!m_screen) return;
  m_screen->Destroy();
  m_screen = nullptr;
  if (m_modalBg) {
    m_modalBg->Destroy();
    m_modalBg = nullptr;
  }
  m_copyName.clear();
  // The cached children died with the screen, so the cache must not hand them out again.
  m_childCache.clear();
  m_closed.emit();
}

void CBaseControl::Show(bool visible) {
  if (!m_screen) return;
  m_screen->Show(visible);
  if (visible)
    OnShow();
  else
    OnHide();
}

void CBaseControl::SetPos(int x, int y) {
  if (m_screen) m_screen->SetPos(x, y);
}

void CBaseControl::CenterOnScreen() {
  NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context();
  if (!m_screen || !client) return;
  // For example, an 800-pixel display and a 300-pixel screen give x = (800 - 300) / 2 = 250.
  m_screen->SetPos((client->DisplayXSize() - m_screen->Width()) / 2, (client->DisplayYSize() - m_screen->Height()) / 2);
}

CDrawable* CBaseControl::SetModal(bool on) {
  if (!m_screen) return nullptr;
  if (on) {
    if (!m_modalBg) {
      m_modalBg = NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawable", m_screen->Name() + "MODAL_BG", nullptr);
      // If the background cannot be made, the screen is still returned, just without modal
      // blocking.
      if (!m_modalBg) return m_screen;
      m_modalBg->Create();
      m_modalBg->SetAbsPos(NPlexa::CPoint{0, 0});
      if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
        m_modalBg->SetSize(client->DisplayXSize(), client->DisplayYSize());
    }
    // This runs on every call with on, so an existing background is moved back directly behind the
    // screen again.
    m_modalBg->InsertAfter(m_screen);
  } else if (m_modalBg) {
    m_modalBg->Destroy();
    m_modalBg = nullptr;
  }
  return m_screen;
}

void CBaseControl::RequestClose() {
  if (!m_screen) return;
  // The owner usually deletes this control from inside the request: the copy keeps the slots
  // until the emission is over and then lets them go in order.
  sigc::signal<void()> request = m_closeRequest;
  request.emit();
}

CDrawable* CBaseControl::FindNamedChild(const std::string& name) {
  // Keys include the copy prefix, so copies of one screen keep separate entries for the same short
  // name.
  const std::string qualified = QualifiedName(name);
  auto cached = m_childCache.find(qualified);
  if (cached != m_childCache.end()) return cached->second;
  CDrawable* found = FindDrawable(qualified);
  if (!found) return nullptr;
  m_childCache[qualified] = found;
  // A drawable the library made for itself is kept but not handed out the first time.
  if (found->Flags() & CDrawable::FLAG_INTERNAL) return nullptr;
  return found;
}

NPlexa::CDrawable* CreateSubScreen(NPlexa::CDrawable* parent, const char* file) {
  NPlexa::CDrawable* sub = NPlexa::g_pDrawableFab->CreateType(parent, file, nullptr, nullptr);
  if (!sub) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", file));
  if (std::strcmp(sub->ClassName(), "CScreen") != 0) {
    // A root of another class is freed before the throw, so the caller gets no half-made panel.
    delete sub;
    throw CException(0, NKestrand::FormatString("Invalid type! 'CScreen' expected! Could not load screen '%s'", file));
  }
  sub->Create();
  sub->Show(false);
  return sub;
}

void ThrowControlMissing(const std::string& name) {
  throw CException(0, NKestrand::FormatString("?::CreateControl : Could not load drawable: '%s'", name.c_str()));
}

CDrawable* FindChildControl(const NPlexa::CObject& parent, const std::string& name, const char* className) {
  // A child that is not a drawable casts to null and is reported as missing.
  auto* d = dynamic_cast<CDrawable*>(parent.FindChild(name));
  if (!d || std::strcmp(d->ClassName(), className) != 0) ThrowControlMissing(name);
  return d;
}

CDrawable* FindAnyControl(const std::string& name) {
  CDrawable* d = CBaseControl::FindDrawable(name);
  if (!d) ThrowControlMissing(name);
  return d;
}

CDrawable* FindControl(const std::string& name, const char* className) {
  CDrawable* d = CBaseControl::FindDrawable(name);
  if (!d || std::strcmp(d->ClassName(), className) != 0) ThrowControlMissing(name);
  return d;
}
