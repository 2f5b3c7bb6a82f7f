#pragma once
// A drawable: an object with a rectangle (sized from 0,0; its position relative to the
// parent kept apart), a visibility, an enabled state and the handlers of every event. Drawables
// form the trees that screen files describe; a tree is drawn back to front (a parent, then
// its children in order, each clipped to its parent) and the mouse goes to the topmost
// visible, enabled drawable under it.

#include <cstdint>
#include <string>

#include "plexa/Geometry.h"
#include "plexa/Object.h"

namespace NPlexa {

class CPlexaFile;
class CRenderData;
class CWindowManager;
class CDragObject;

class CDrawable : public CObject {
 public:
  static constexpr int ID_NONE = -1;

  // State bits of the flag word.
  static constexpr uint32_t FLAG_VISIBLE = 0x01;
  static constexpr uint32_t FLAG_ENABLED = 0x02;
  static constexpr uint32_t FLAG_CREATED = 0x04;
  // Made by the library itself as part of another drawable (the laid-out pieces of a text
  // box, the buttons of a slider): never copied, saved, found by name or moved by a scroll
  // object.
  static constexpr uint32_t FLAG_INTERNAL = 0x08;
  static constexpr uint32_t FLAG_FOCUSABLE = 0x10;
  // Lets the mouse through to what lies below.
  static constexpr uint32_t FLAG_NO_HIT = 0x20;
  static constexpr uint32_t FLAG_DESTROYED = 0x40;
  static constexpr uint32_t FLAG_INITIALIZED = 0x80;

  // A parent that is not a drawable counts as none.
  explicit CDrawable(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  ~CDrawable() override;
  const char* ClassName() const override { return "CDrawable"; }

  // Makes the drawable live: a drawable without a parent joins the current game state's
  // window, and the drawable and its subtree become known by name. Callers Create what the
  // factory gives them.
  virtual void Create();
  // Screen-file properties of the class (see docs/screen-files.md); false refuses the file.
  virtual bool LoadProperties(CPlexaFile& file);
  virtual bool SaveProperties(CPlexaFile& file) const;
  virtual void DefaultProperties();
  // Gives the target (of the same class or a base) this drawable's properties; children are
  // the factory's business.
  virtual void Copy(CDrawable* target) const;
  // The size the drawable would like, (0, 0) for none.
  virtual CPoint RequestSize() const { return CPoint{}; }

  // Event handlers; true consumes the event.
  virtual bool OnMouseMove(CMouseEvent* event);
  virtual bool OnMouseWheel(CMouseEvent* event);
  virtual bool OnMouseDown(CMouseEvent* event);
  virtual bool OnMouseUp(CMouseEvent* event);
  virtual bool OnMouseDoubleClick(CMouseEvent* event);
  virtual bool OnKeyDown(CKeyEvent* event);
  virtual bool OnKeyUp(CKeyEvent* event);
  virtual bool OnChar(CCharEvent* event);
  virtual void OnEnter();
  virtual void OnLeave();
  // May change the rectangle (absolute) the drawable and its children are clipped to; what it
  // makes is kept within the parent's clip.
  virtual void OnClip(CRect& clip);
  virtual void OnBeginDraw(CRenderData& render);
  virtual void OnDraw(CRenderData& render);
  virtual void OnFinishDraw(CRenderData& render);
  virtual void OnFocus(bool gained);
  virtual void OnCreate();
  virtual void OnDestroy();
  virtual void OnResize();
  virtual void OnMove();
  virtual void OnShow();
  virtual void OnHide();
  virtual void OnEnable();
  virtual void OnDisable();
  virtual bool OnDrop(CDropEvent* event);
  // Marks the event when its point hits the drawable; by default inside the rectangle.
  virtual void OnHit(CHitEvent* event);
  virtual void OnCaptureLost();
  bool EventHandler(CEvent* event) override;

  // Draws the drawable and its subtree (nothing while hidden).
  void Draw(CRenderData& render);

  // The rectangle, sized from 0,0 (its position is kept apart).
  const CRect& Rect() const { return m_rect; }
  void SetRect(const CRect& rect);
  void SetSize(int width, int height) { SetRect(CRect{0, 0, height, width}); }
  int Width() const { return m_rect.AbsWidth(); }
  int Height() const { return m_rect.AbsHeight(); }
  const CPoint& Pos() const { return m_pos; }
  void SetPos(const CPoint& pos);
  void SetPos(int x, int y) { SetPos(CPoint{x, y}); }
  // The position on the screen: the own position plus every parent's.
  CPoint AbsPos() const;
  void SetAbsPos(const CPoint& pos);
  // The rectangle at the absolute position.
  CRect AbsRect() const { return m_rect.Offsetted(AbsPos()); }

  void Show(bool visible);
  bool IsVisible() const { return (m_flags & FLAG_VISIBLE) != 0; }
  // Visible, and every parent too.
  bool IsShown() const;
  void Enable(bool enabled);
  bool IsEnabled() const { return (m_flags & FLAG_ENABLED) != 0; }
  uint32_t Flags() const { return m_flags; }
  void SetFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
  bool IsInitialized() const { return (m_flags & FLAG_INITIALIZED) != 0; }
  void Initialized(bool on) { SetFlag(FLAG_INITIALIZED, on); }
  bool IsCreated() const { return (m_flags & FLAG_CREATED) != 0; }
  // The control's user id: whatever its owner tells it apart by.
  int Id() const { return m_id; }
  void SetId(int id) { m_id = id; }
  void SetName(const std::string& name) override;
  CDrawable* ParentDrawable() const;

  // Takes the drawable and its subtree away: the filters of the game state get the destroy
  // notice for each, they leave the window, and they are deleted once the event being handled
  // is done (at once when none is).
  void Destroy();

  // Z-order among the siblings (later ones lie on top). InsertAfter puts the drawable
  // directly behind the other one, InsertBefore directly in front of it, under the other's
  // parent.
  void ToFront();
  void ToBack();
  void InsertAfter(CDrawable* other);
  void InsertBefore(CDrawable* other);
  // The given children take the places they hold among this drawable's children in the given
  // order: the first lies furthest back. The others keep their places.
  void ArrangeChildren(const std::vector<CDrawable*>& order);

  void SetFocus();
  void KillFocus();
  bool HasFocus() const;
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;

  // Tooltips: a text shown in a tooltip group while the mouse rests on the drawable.
  void SetTTip(const std::string& group, const std::u16string& text);
  void RemoveTTip();
  const std::u16string& TooltipText() const { return m_ttipText; }
  const std::string& TooltipGroup() const { return m_ttipGroup; }

  // Plain fill colour (ARGB, 0 for none) drawn behind the drawable's own picture.
  uint32_t FillColor() const { return m_fill; }
  void SetFillColor(uint32_t argb) { m_fill = argb; }
  // The engine's blend mode that drawables drawing in their own way use for their picture
  // (NSkarnel::kBlendAlpha unless the screen file says otherwise).
  uint32_t BlendMode() const { return m_blend; }
  void SetBlendMode(uint32_t mode) { m_blend = mode; }

  // The factory's name of the class the drawable was made as ("" when made in code).
  const std::string& TypeName() const { return m_typeName; }
  void SetTypeName(const std::string& name) { m_typeName = name; }
  CWindowManager* WindowManager() const { return m_wm; }

 protected:
  // For the window manager and subclasses that lay out their own internal children.
  friend class CWindowManager;
  void Register(CWindowManager* wm);
  void Unregister();

 private:
  void DrawTree(CRenderData& render, const CRect& parentClip, CPoint parentAbs);
  // Moves the drawable among the other's siblings: directly behind it (0) or in front (1).
  void PlaceBeside(CDrawable* other, size_t after);

  CRect m_rect;
  CPoint m_pos;
  uint32_t m_flags = FLAG_VISIBLE | FLAG_ENABLED;
  int m_id;
  uint32_t m_fill = 0;
  uint32_t m_blend = 1;
  std::string m_typeName;
  std::string m_ttipGroup;
  std::u16string m_ttipText;
  CWindowManager* m_wm = nullptr;
};

}  // namespace NPlexa
