#pragma once
// The base of every screen controller: it owns one screen (a drawable tree loaded from a
// screen file, or a named copy of a loaded one), optionally a full-display modal background
// behind it, and two signals by which its owner learns that the screen wants to close and
// that it has closed. Derived controllers load their screen in Setup, find their controls by
// name and class (FindControl), connect to the controls' signals and filter the game state's
// input.

#include <map>
#include <string>

#include "kestrand/Exception.h"
#include "plexa/ContextObject.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "plexa/WindowManager.h"

class CBaseControl : public NPlexa::CObject, public NPlexa::IObjectWatcher, public virtual SigC::Object {
 public:
  CBaseControl();
  // Destroys a screen and modal background still there, without a signal.
  ~CBaseControl() override;

  virtual NPlexa::CDrawable* CreateFromFile(const std::string& file, NPlexa::CObject* parent);
  virtual void Setup(NPlexa::CObject* parent);
  virtual void SetupCopy(const std::string& copyName, NPlexa::CObject* parent);
  // Loads the screen as a named copy of the loaded screen of the file's name (the file name
  // up to its last '_'), or the file itself when no such screen is loaded. The copy is made of
  // the file's screen as the file gives it, not of what its controller made of the loaded one.
  virtual void CreateCopy(const std::string& copyName, const std::string& file, NPlexa::CObject* parent);
  // Destroys the screen and the modal background and emits the closed signal (nothing
  // without a screen).
  virtual void Close();
  virtual void Update();
  virtual void ResetControls();
  virtual void OnShow();
  virtual void OnHide();
  virtual void Show(bool visible);

  NPlexa::CDrawable* GetScreen() const { return m_screen; }
  void SetScreen(NPlexa::CDrawable* screen) { m_screen = screen; }
  bool IsShown() const { return m_screen && m_screen->IsVisible(); }
  // Creates the screen file's tree, creates it and makes it the screen; throws CException
  // "CBaseControl::SetupFromFile : Could not load screenfile: '%s'" when it does not load.
  NPlexa::CDrawable* SetupFromFile(NPlexa::CObject* parent, const char* screenFile);
  void SetPos(int x, int y);
  void SetPos(const NPlexa::CPoint& point) { SetPos(point.x, point.y); }
  void CenterOnScreen();
  // Makes (or removes) the plain drawable named after the screen with "MODAL_BG" that covers
  // the display directly behind the screen and catches the clicks beside it. Returns the
  // screen, or nullptr without one.
  NPlexa::CDrawable* SetModal(bool on);
  NPlexa::CDrawable* GetModalBackground() const { return m_modalBg; }
  void RequestClose();
  void ConnectCloseRequest(const sigc::slot<void()>& slot) { m_closeRequest.connect(slot); }
  sigc::connection ConnectClosed(const sigc::slot<void()>& slot) { return m_closed.connect(slot); }
  const std::string& CopyName() const { return m_copyName; }
  std::string QualifiedName(const std::string& name) const { return m_copyName + name; }
  // The drawable named QualifiedName(name), cached.
  NPlexa::CDrawable* FindNamedChild(const std::string& name);

  // A loaded drawable of that name in the current game state's window, nullptr for none.
  static NPlexa::CDrawable* FindDrawable(const std::string& name);

  // A drawable the controller points at went (its window closed before the controller did):
  // the controller forgets it. Derived controllers forget their own controls here too.
  void ObjectGone(NPlexa::CObject* object) override;

 protected:
  // Clears a pointer to a control that went.
  template <class T>
  static void Forget(T*& part, const NPlexa::CObject* object) {
    if (part && static_cast<const NPlexa::CObject*>(part) == object) part = nullptr;
  }

 private:
  NPlexa::CDrawable* m_screen = nullptr;
  NPlexa::CDrawable* m_modalBg = nullptr;
  sigc::signal<void()> m_closeRequest;
  sigc::signal<void()> m_closed;
  std::string m_copyName;
  std::map<std::string, NPlexa::CDrawable*> m_childCache;
};

// Finds a control by its exact name and checks its class (ClassName); throws CException
// "?::CreateControl : Could not load drawable: '%s'" when it is missing or of another class.
NPlexa::CDrawable* FindControl(const std::string& name, const char* className);
template <class T>
T* FindControl(const std::string& name, const char* className) {
  return static_cast<T*>(FindControl(name, className));
}
// The same below one drawable only (a row or a card made by copy, whose names other copies
// may share elsewhere in the window).
NPlexa::CDrawable* FindChildControl(const NPlexa::CObject& parent, const std::string& name, const char* className);
template <class T>
T* FindChildControl(const NPlexa::CObject& parent, const std::string& name, const char* className) {
  return static_cast<T*>(FindChildControl(parent, name, className));
}
// The same without the check of the class.
NPlexa::CDrawable* FindAnyControl(const std::string& name);
// Throws the CreateControl exception for the name.
[[noreturn]] void ThrowControlMissing(const std::string& name);
// A screen file made below a controller's screen as a panel of its own: created and hidden.
// Throws "Could not screenfile: '%s'" when it does not load and "Invalid type! 'CScreen'
// expected! Could not load screen '%s'" when its root is no screen.
NPlexa::CDrawable* CreateSubScreen(NPlexa::CDrawable* parent, const char* file);
