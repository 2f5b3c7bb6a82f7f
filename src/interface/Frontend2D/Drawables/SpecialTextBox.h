#pragma once
// A rich text box that writes its text out piece by piece at a set speed, as if by hand, and
// says when it has finished; in link mode the pieces written in another colour than the
// box's own are one link: they light up together under the mouse and report clicks and double
// clicks. The message book writes each entry with it.

#include <vector>

#include "plexa/SigC.h"
#include "plexa/TextBoxEx.h"

class CSpecialTextBox : public NPlexa::CTextBoxEx, public virtual SigC::Object {
 public:
  static constexpr uint32_t kLinkColor = 0xFF000078u;
  static constexpr uint32_t kLinkHoverColor = 0xFF0000FFu;

  static const std::string& StaticClassName();

  CSpecialTextBox(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Replaces the text and starts writing it from its first piece.
  void WriteText(const std::u16string& text);
  void SetLinkMode(bool on) { m_linkMode = on; }
  bool IsLinkMode() const { return m_linkMode; }
  // Pixels a second; the owner may change it while writing.
  void SetWritingSpeed(uint32_t pixelsPerSecond) { m_speed = pixelsPerSecond; }
  uint32_t WritingSpeed() const { return m_speed; }
  bool IsDone() const { return m_done; }
  // The right end of what is written of the current piece, in screen pixels.
  const NPlexa::CPoint& WritingPosition() const { return m_writing; }
  const std::vector<NPlexa::CDrawable*>& Pieces() const { return m_pieces; }
  // A piece the mouse lights up: a text piece in another colour than the box's.
  bool IsLinkPiece(const NPlexa::CDrawable* piece) const;

  sigc::connection ConnectFinished(const sigc::slot<void()>& slot) { return m_finished.connect(slot); }
  sigc::connection ConnectClicked(const sigc::slot<void()>& slot) { return m_clicked.connect(slot); }
  sigc::connection ConnectDoubleClicked(const sigc::slot<void()>& slot) { return m_doubleClicked.connect(slot); }
  sigc::connection ConnectWritingPosition(const sigc::slot<void(NPlexa::CPoint)>& slot) {
    return m_position.connect(slot);
  }

  bool OnMouseMove(NPlexa::CMouseEvent* event) override;
  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  bool OnMouseDoubleClick(NPlexa::CMouseEvent* event) override;
  void OnLeave() override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnFinishDraw(NPlexa::CRenderData& render) override;

 private:
  // The pieces of the laid-out text, in the order they are written.
  void CollectPieces();
  // Collects and hides the pieces and starts writing the first.
  void StartWriting();
  // The text was laid out again (a new width): the pieces are collected anew, and writing
  // that was not done starts over.
  void FollowLayout();
  void BeginPiece();
  void ColourLinks(uint32_t argb);
  // The number of link pieces under the point.
  int LinksUnder(const NPlexa::CPoint& point) const;

  sigc::signal<void()> m_finished;
  sigc::signal<void()> m_clicked;
  sigc::signal<void()> m_doubleClicked;
  sigc::signal<void(NPlexa::CPoint)> m_position;
  uint32_t m_speed = 25;
  uint32_t m_pieceStart = 0;
  bool m_justFinished = false;
  bool m_done = false;
  bool m_linkMode = false;
  uint32_t m_pieceWidth = 0;
  std::vector<NPlexa::CDrawable*> m_pieces;
  size_t m_current = 0;
  NPlexa::CPoint m_writing;
  NPlexa::CPoint m_previous;
  uint32_t m_layout = 0;  // the layout the pieces belong to
};
