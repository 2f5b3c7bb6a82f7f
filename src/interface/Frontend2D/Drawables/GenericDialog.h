#pragma once
// The game's message box: a caption, a body text that scrolls when it is too long, an
// optional picture or panel above or below the text, an optional foot line, and a row of
// buttons spread evenly over a button bar. Three size variants (screens "ALLGEMEINER_DIALOG",
// "..._2" and "..._MM"); heights snap to each variant's steps while its background shows. The
// button templates come from the shared screen "GENERIC_BUTTON_BAR", which stays loaded
// while any dialog holds it.

#include <functional>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/ScrollListControl.h"

class CIconButton;
namespace NPlexa {
class CButton;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CGenericDialog : public CScrollListControl {
 public:
  struct SVariant {
    const char* screenFile;
    const char* prefix;
    int minimum, step, maximum;
  };
  static const SVariant kVariants[3];
  static constexpr const char* kButtonBarScreen = "GENERIC_BUTTON_BAR";
  static constexpr const char* kButtonBarFile = "GENERIC_BUTTON_BAR_800x600.screen";
  static constexpr int kUnknownStyle = 255;

  CGenericDialog();
  ~CGenericDialog() override;

  NPlexa::CDrawable* CreateFromFile(const std::string& file, NPlexa::CObject* parent) override;
  void Setup(NPlexa::CObject* parent) override;
  void SetupCopy(const std::string& copyName, NPlexa::CObject* parent) override;
  void CreateCopy(const std::string& copyName, const std::string& file, NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  virtual void ClearButtons();
  virtual void UpdateSize();
  virtual void UpdateLayout();
  virtual void OnRightClicked();
  virtual void OnLeftClicked();

  void SetSizeVariant(int variant) { m_variant = variant >= 0 && variant < 3 ? variant : 0; }
  int SizeVariant() const { return m_variant; }
  // Off: a height between two steps goes down to the lower step.
  void SetStepUp(bool on) { m_stepUp = on; }
  // The name of a part of the variant's screen: copy name, prefix, '_' and the part.
  std::string ControlName(const std::string& part) const;

  void SetCaption(const std::u16string& text);
  void SetText(const std::u16string& text);
  void SetFootLineText(const std::u16string& text);
  void ShowCaption(bool visible);
  void ShowFootLine(bool visible);
  void ShowTextBox(bool visible);
  void ShowBackground(bool visible);
  void ShowBgImage(bool visible);
  void ShowArrows(bool visible);
  void SetBodyDrawable(NPlexa::CDrawable* body);
  void SetBgImage(const char* animationFile);
  void SetLayoutMode(int mode);
  void SetMargin(int margin);
  // On: the height follows the content up to the variant's largest, beyond which the text
  // scrolls; off: the height stays and a long text scrolls.
  void SetAutoHeight(bool on);
  void SetHeight(int height);
  // The new button's index, 255 for an unknown style (0 short icon button, 1 mid, 2 long).
  int AddButton(int style, const std::u16string& text, bool enabled, const sigc::slot<void()>& slot);
  NPlexa::CButton* GetButton(int index) const;
  int ButtonCount() const { return int(m_buttons.size()); }
  // The button that Escape answers with (-1, the default: none); Enter answers with the first.
  void SetCancelButton(int index) { m_cancelButton = index; }
  int CancelButton() const { return m_cancelButton; }
  // The enabled button the key answers with (Return: the first, Escape: the cancel button);
  // null for another key or when there is no such button.
  NPlexa::CButton* KeyButton(int virtualKey) const;
  void DestroyButtons();

  NPlexa::CTextBoxEx* TextBox() const { return m_textBox; }
  NPlexa::CTextBox* Caption() const { return m_caption; }
  NPlexa::CDrawable* ButtonBar() const { return m_buttonBar; }
  NPlexa::CTextBoxEx* FootLine() const { return m_footLine; }
  CIconButton* RightArrow() const { return m_right; }
  CIconButton* LeftArrow() const { return m_left; }
  bool IsTextScrolling() const { return m_textScrolls; }
  int Margin() const { return m_margin; }
  // What the running game screen does while a dialog scrolls its text: keys are kept for the
  // dialog (true) or given back (false). Set by the game screen.
  static void SetKeyBlockHook(std::function<void(bool block)> hook);

 protected:
  void BindControls(bool all);
  // The height applied (snapped to the variant's steps while the background shows).
  int ApplyHeight(int height);

 private:
  void ScrollTextOn(int visibleHeight);
  void ScrollTextOff();
  void PlaceScrollText(int y, int height);
  void HoldButtonBar();
  void ReleaseButtonBar();
  static bool Shown(const NPlexa::CDrawable* d) { return d && d->IsVisible(); }

  NPlexa::CStatic* m_background = nullptr;
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CDrawable* m_captionBg = nullptr;
  NPlexa::CTextBoxEx* m_textBox = nullptr;
  NPlexa::CDrawable* m_body = nullptr;
  NPlexa::CDrawable* m_buttonBar = nullptr;
  NPlexa::CTextBoxEx* m_footLine = nullptr;
  std::vector<NPlexa::CButton*> m_buttons;
  CIconButton* m_right = nullptr;
  CIconButton* m_left = nullptr;
  NPlexa::CStatic* m_bgImage = nullptr;
  NPlexa::CDrawable* m_darkBg = nullptr;
  int m_visibleTextHeight = 0;
  int m_variant = 0;
  int m_layoutMode = 0;
  bool m_autoHeight = false;
  NPlexa::CDrawable* m_buttonBarScreen = nullptr;
  bool m_stepUp = true;
  bool m_textScrolls = false;
  int m_margin = 20;
  int m_cancelButton = -1;
  NPlexa::CDrawable* m_templates[3] = {};
};
