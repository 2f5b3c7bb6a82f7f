/*
 * Builds the message box from one of three variant screens and caches pointers to its parts. It
 * also holds the shared button-bar screen, counting holders so that the last dialog to release it
 * destroys it. Buttons are copies of that screen's templates, placed on the dialog's button bar.
 * Any change to content or settings goes through UpdateSize. UpdateSize adds up the visible parts,
 * snaps the height through ApplyHeight, switches the text into a scroll list when it does not fit,
 * and hands over to UpdateLayout to set every part's position. ObjectGone drops each cached
 * pointer whose object is destroyed.
 */
#include "Frontend2D/Drawables/GenericDialog.h"

#include <cstring>
#include <map>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"
#include "win/Keys.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;
using NPlexa::CRect;

// Each row gives the screen file, the prefix of its part names, and the minimum, step and maximum
// height that ApplyHeight snaps to.
const CGenericDialog::SVariant CGenericDialog::kVariants[3] = {
    {"ALLGEMEINER_DIALOG_800x600.screen", "AGD", 181, 60, 500},
    {"ALLGEMEINER_DIALOG_2_800x600.screen", "AD2", 147, 66, 500},
    {"ALLGEMEINER_DIALOG_MM_800x600.screen", "AD3", 150, 1, 500},
};

namespace {
// The button-bar screen is shared: the dialogs holding it, so that the last one to close
// destroys it and no dialog is left with a destroyed one.
std::map<CDrawable*, int>& BarHolders() {
  // The count of dialogs holding each button-bar screen; an entry is erased once its count drops
  // to zero.
  static std::map<CDrawable*, int> holders;
  return holders;
}

// Empty until SetKeyBlockHook sets it; while empty, ScrollTextOn and ScrollTextOff call nothing.
std::function<void(bool)>& KeyBlockHook() {
  static std::function<void(bool)> hook;
  return hook;
}

// Indexed by button style: style 0 is copied as a CIconButton, styles 1 and 2 as a CButton.
constexpr const char* kTemplateNames[3] = {"AGD_TmplBtn_Short", "AGD_TmplBtn_Mid", "AGD_TmplBtn_Long"};
constexpr const char* kTemplateClasses[3] = {"CIconButton", "CButton", "CButton"};
}  // namespace

void CGenericDialog::SetKeyBlockHook(std::function<void(bool)> hook) { KeyBlockHook() = std::move(hook); }

CGenericDialog::CGenericDialog() = default;

// Releases the button-bar screen so that the holder count falls even when Close was never called.
CGenericDialog::~CGenericDialog() { ReleaseButtonBar(); }

std::string CGenericDialog::ControlName(const std::string& part) const {
  return QualifiedName(std::string(kVariants[m_variant].prefix) + "_" + part);
}

// The variant screen gets a full bind, including caption, text, background and arrows;
// CreateFromFile and CreateCopy bind only the templates, the button bar and the parts they share.
void CGenericDialog::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kVariants[m_variant].screenFile);
  BindControls(true);
}

void CGenericDialog::SetupCopy(const std::string& copyName, NPlexa::CObject* parent) {
  CBaseControl::CreateCopy(copyName, kVariants[m_variant].screenFile, parent);
  BindControls(true);
}

CDrawable* CGenericDialog::CreateFromFile(const std::string& file, NPlexa::CObject* parent) {
  CDrawable* screen = CBaseControl::CreateFromFile(file, parent);
  BindControls(false);
  return screen;
}

void CGenericDialog::CreateCopy(const std::string& copyName, const std::string& file, NPlexa::CObject* parent) {
  CBaseControl::CreateCopy(copyName, file, parent);
  BindControls(false);
}

// Reuses a screen already present under kButtonBarScreen, or loads it hidden from kButtonBarFile.
// It throws CException when loading fails or the result is not a CScreen; in the second case the
// wrong object is deleted first.
void CGenericDialog::HoldButtonBar() {
  CDrawable* bar = FindDrawable(kButtonBarScreen);
  if (!bar) {
    bar = NPlexa::g_pDrawableFab->CreateType(nullptr, kButtonBarFile, nullptr, nullptr);
    if (!bar) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", kButtonBarFile));
    if (std::strcmp(bar->ClassName(), "CScreen") != 0) {
      delete bar;
      throw CException(0, NKestrand::FormatString("Invalid type! 'CScreen' expected! Could not load screen '%s'",
                                                  kButtonBarFile));
    }
    bar->Create();
    bar->Show(false);
  }
  // A dialog bound a second time, such as CreateFromFile followed by Setup, finds its own screen
  // here and is not counted twice.
  if (bar == m_buttonBarScreen) return;
  // Holding a different screen first lets go of the old one, so each dialog counts toward only one
  // screen.
  ReleaseButtonBar();
  m_buttonBarScreen = bar;
  ++BarHolders()[bar];
}

// Only the last holder destroys the screen. If ObjectGone has already erased the count, the
// pointer is just dropped.
void CGenericDialog::ReleaseButtonBar() {
  if (!m_buttonBarScreen) return;
  auto it = BarHolders().find(m_buttonBarScreen);
  if (it != BarHolders().end() && --it->second <= 0) {
    BarHolders().erase(it);
    m_buttonBarScreen->Destroy();
  }
  m_buttonBarScreen = nullptr;
}

void CGenericDialog::BindControls(bool all) {
  HoldButtonBar();
  for (int style = 0; style < 3; ++style) {
    m_templates[style] = FindControl(kTemplateNames[style], kTemplateClasses[style]);
    m_templates[style]->Show(false);
  }
  if (all) {
    m_caption = FindControl<NPlexa::CTextBox>(ControlName("Caption"), "CTextBox");
    m_captionBg = FindDrawable(ControlName("CaptionBg"));
    m_textBox = FindControl<NPlexa::CTextBoxEx>(ControlName("TextBox"), "CTextBoxEx");
    m_footLine = FindControl<NPlexa::CTextBoxEx>(ControlName("FootLine"), "CTextBoxEx");
    m_background = FindControl<NPlexa::CStatic>(ControlName("Bg"), "CStatic");
    // Offsets of the arrow icons; an arrow is bound, given its icon and connected to
    // OnRightClicked/OnLeftClicked only when that part is a CIconButton.
    const CPoint rightAt{4, 6}, leftAt{5, 6};
    if (CDrawable* right = FindDrawable(ControlName("Right"));
        right && std::strcmp(right->ClassName(), "CIconButton") == 0) {
      m_right = static_cast<CIconButton*>(right);
      m_right->SetIcon(0, 29, &rightAt, true, true);
      m_right->ConnectClicked(sigc::mem_fun(*this, &CGenericDialog::OnRightClicked));
    }
    if (CDrawable* left = FindDrawable(ControlName("Left")); left && std::strcmp(left->ClassName(), "CIconButton") == 0) {
      m_left = static_cast<CIconButton*>(left);
      m_left->SetIcon(0, 30, &leftAt, true, true);
      m_left->ConnectClicked(sigc::mem_fun(*this, &CGenericDialog::OnLeftClicked));
    }
    m_bgImage = dynamic_cast<NPlexa::CStatic*>(FindDrawable(ControlName("BgImg")));
  }
  // A screen without its own button bar gets a plain hidden CDrawable of 391 x 35 on the screen
  // for the buttons.
  m_buttonBar = FindDrawable(ControlName("ButtonBar"));
  if (!m_buttonBar && GetScreen()) {
    m_buttonBar = NPlexa::g_pDrawableFab->CreateTypeRaw("CDrawable", ControlName("ButtonBar"), GetScreen());
    m_buttonBar->Create();
    m_buttonBar->SetSize(391, 35);
    m_buttonBar->Show(false);
  }
  m_darkBg = FindDrawable(ControlName("DarkBg"));
  // Every bind starts from the same state: arrows, foot line, background image and the scroll
  // parts hidden, and the text empty.
  ShowArrows(false);
  ShowFootLine(false);
  ShowBgImage(false);
  SetText(u"");
  for (const char* part : {"Scrollbar", "ScrollDrawable"})
    if (CDrawable* d = FindDrawable(ControlName(part))) d->Show(false);
}

void CGenericDialog::SetCaption(const std::u16string& text) {
  if (m_caption) m_caption->SetText(text);
  if (m_captionBg) m_captionBg->Show(!text.empty());
}

// The box is first made 5 pixels high and then sized to the text height plus 5, so it ends as tall
// as the new text needs, whether that is taller or shorter than before.
void CGenericDialog::SetText(const std::u16string& text) {
  if (!m_textBox) return;
  m_textBox->SetSize(m_textBox->Width(), 5);
  m_textBox->SetText(text);
  m_textBox->SetSize(m_textBox->Width(), m_textBox->GetTextHeight() + 5);
}

void CGenericDialog::SetFootLineText(const std::u16string& text) {
  if (!m_footLine) return;
  m_footLine->SetText(text);
  m_footLine->SetSize(m_footLine->Width(), m_footLine->GetTextHeight() + 5);
}

// Caption and caption background are switched only together and only when both exist; the size is
// recomputed either way because the content starts below the caption background when it shows.
void CGenericDialog::ShowCaption(bool visible) {
  if (m_caption && m_captionBg) {
    m_caption->Show(visible);
    m_captionBg->Show(visible);
  }
  UpdateSize();
}

void CGenericDialog::ShowFootLine(bool visible) {
  if (m_footLine) m_footLine->Show(visible);
}
void CGenericDialog::ShowTextBox(bool visible) {
  if (m_textBox) m_textBox->Show(visible);
}
void CGenericDialog::ShowBackground(bool visible) {
  if (m_background) m_background->Show(visible);
}
void CGenericDialog::ShowBgImage(bool visible) {
  if (m_bgImage) m_bgImage->Show(visible);
}
void CGenericDialog::ShowArrows(bool visible) {
  if (m_right) m_right->Show(visible);
  if (m_left) m_left->Show(visible);
}

// The body is centred across the screen here; its y of 0 holds only until UpdateLayout places it.
void CGenericDialog::SetBodyDrawable(CDrawable* body) {
  m_body = body;
  if (m_body && GetScreen()) m_body->SetPos((GetScreen()->Width() - m_body->Width()) / 2, 0);
  // The body takes its place between the caption and the text at once (a box of fixed height
  // is laid out nowhere else).
  UpdateSize();
}

// Does nothing without a background-image part, for a null file, or when the animation does not
// load; otherwise the part takes the animation's standard size.
void CGenericDialog::SetBgImage(const char* animationFile) {
  if (!m_bgImage || !animationFile || !m_bgImage->LoadAnimation(animationFile)) return;
  const CRect size = m_bgImage->Animation()->GetStdSize();
  m_bgImage->SetSize(size.AbsWidth(), size.AbsHeight());
}

void CGenericDialog::SetLayoutMode(int mode) {
  m_layoutMode = mode;
  UpdateSize();
}

void CGenericDialog::SetMargin(int margin) {
  m_margin = margin;
  UpdateSize();
}

// Turning auto height off leaves the current height as it is.
void CGenericDialog::SetAutoHeight(bool on) {
  m_autoHeight = on;
  if (on) UpdateSize();
}

// With auto height on, the UpdateSize that follows applies the content height again over the
// height set here.
void CGenericDialog::SetHeight(int height) {
  ApplyHeight(height);
  UpdateSize();
}

void CGenericDialog::OnRightClicked() {}
void CGenericDialog::OnLeftClicked() {}

// Copies the style's template as "Btn_NN" onto the button bar and returns kUnknownStyle when the
// style is outside 0..2, the template or bar is missing, or the copy fails. All buttons are placed
// again because the cell width shrinks with each one: on a 391-wide bar with 3 buttons, cell = 130
// and a 100-wide second button goes to x = 130 + 15 = 145, centred vertically in the bar.
int CGenericDialog::AddButton(int style, const std::u16string& text, bool enabled, const sigc::slot<void()>& slot) {
  if (style < 0 || style > 2 || !m_templates[style] || !m_buttonBar) return kUnknownStyle;
  char part[16];
  std::snprintf(part, sizeof part, "Btn_%02d", int(m_buttons.size()));
  auto* button = static_cast<NPlexa::CButton*>(
      NPlexa::g_pDrawableFab->CreateTypeCopy(kTemplateClasses[style], ControlName(part), m_buttonBar, m_templates[style]));
  if (!button) return kUnknownStyle;
  button->Create();
  button->Show(true);
  button->Enable(enabled);
  button->SetCaption(text);
  button->ConnectClicked(slot);
  m_buttonBar->Show(true);
  m_buttons.push_back(button);
  const int cell = m_buttonBar->Width() / int(m_buttons.size());
  const int y = (m_buttonBar->Height() - button->Height()) / 2;
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i]->SetPos(int(i) * cell + (cell - m_buttons[i]->Width()) / 2, y);
  UpdateSize();
  return int(m_buttons.size()) - 1;
}

// Only the low eight bits of the index count: -1 and 255 both become 255, which is past the end of
// any bar with fewer than 256 buttons, while 257 selects button 1.
NPlexa::CButton* CGenericDialog::GetButton(int index) const {
  const size_t i = size_t(index & 0xFF);
  return i < m_buttons.size() ? m_buttons[i] : nullptr;
}

// Return always maps to button 0. Escape maps to nothing while no cancel button is set, and a
// hidden or disabled button yields null.
NPlexa::CButton* CGenericDialog::KeyButton(int virtualKey) const {
  NPlexa::CButton* button = nullptr;
  if (virtualKey == win::VK_RETURN)
    button = GetButton(0);
  else if (virtualKey == win::VK_ESCAPE && m_cancelButton >= 0)
    button = GetButton(m_cancelButton);
  return button && button->IsVisible() && button->IsEnabled() ? button : nullptr;
}

void CGenericDialog::DestroyButtons() {
  // Taken out first: each one going is reported back here.
  std::vector<NPlexa::CButton*> buttons;
  buttons.swap(m_buttons);
  for (NPlexa::CButton* b : buttons) b->Destroy();
}

// Also forgets the cancel button, hides the bar, stops any text scrolling and drops the body
// pointer without destroying the body.
void CGenericDialog::ClearButtons() {
  DestroyButtons();
  m_cancelButton = -1;
  if (m_buttonBar) m_buttonBar->Show(false);
  ScrollTextOff();
  m_body = nullptr;
}

// Heights snap only while the background shows. For variant 0 (181, 60, 500), 300 gives n = 119 /
// 60 = 1, and the remainder 59 raises it to 2 when stepping up, for 181 + 120 = 301, or 241 with
// step-up off. Anything at or below 181 becomes 181. The dark background grows or shrinks by the
// same change in height.
int CGenericDialog::ApplyHeight(int height) {
  CDrawable* screen = GetScreen();
  if (!screen) return height;
  const int oldHeight = screen->Height();
  if (Shown(m_background)) {
    const SVariant& v = kVariants[m_variant];
    const int h = std::min(height, v.maximum);
    int n = 0;
    if (h > v.minimum) {
      n = (h - v.minimum) / v.step;
      if (m_stepUp && (h - v.minimum) % v.step) ++n;
    }
    height = v.minimum + v.step * n;
    screen->SetSize(screen->Width(), height);
    m_background->SetRect(screen->Rect());
    if (m_darkBg) m_darkBg->SetSize(m_darkBg->Width(), m_darkBg->Height() + height - oldHeight);
  } else {
    screen->SetSize(screen->Width(), height);
  }
  return height;
}

// Example: a caption background at y 10 and 30 high gives 50; a 100-high text adds 110 (160), a
// 35-high bar gives 195, and a margin of 20 gives 215. With auto height on, variant 0 snaps this
// to 241, and since 215 - 15 is not above 241, the text does not scroll.
void CGenericDialog::UpdateSize() {
  CDrawable* screen = GetScreen();
  if (!screen) return;
  int h = Shown(m_captionBg) ? m_captionBg->Height() + m_captionBg->Pos().y + 10 : m_margin + 10;
  h += Shown(m_body) ? m_body->Height() + 10 : 0;
  h += Shown(m_textBox) ? m_textBox->Height() + 10 : 0;
  h += Shown(m_buttonBar) ? m_buttonBar->Height() : 0;
  h += m_margin + (Shown(m_footLine) ? m_footLine->Height() : 0);
  // With auto height the dialog grows with its content up to its largest height; only a text
  // that does not fit even then scrolls (one that scrolled in a fixed height no longer does).
  const int H = m_autoHeight ? ApplyHeight(h) : screen->Height();
  // The text scrolls once the content is over the height by more than 15. The visible height is
  // the text box shrunk by the overflow, plus 10.
  if (h - 15 > H && Shown(m_textBox))
    ScrollTextOn(m_textBox->Height() + H + 10 - h);
  else
    ScrollTextOff();
  UpdateLayout();
}

// Throws through ThrowControlMissing unless the variant's scroll area is a CScrollObject and its
// scrollbar a CSlider; both are moved to y, keeping their x.
void CGenericDialog::PlaceScrollText(int y, int height) {
  auto* area = FindDrawable(ControlName("ScrollDrawable"));
  auto* bar = FindDrawable(ControlName("Scrollbar"));
  if (!area || std::strcmp(area->ClassName(), "CScrollObject") != 0) ThrowControlMissing(ControlName("ScrollDrawable"));
  if (!bar || std::strcmp(bar->ClassName(), "CSlider") != 0) ThrowControlMissing(ControlName("Scrollbar"));
  SetListRect(CRect{0, 0, height, area->Width()});
  area->SetPos(area->Pos().x, y);
  bar->SetPos(bar->Pos().x, y);
}

// Only the first call switches over. It shows the scroll parts, copies the text box into a list
// entry from its template, hides the original, and from then on m_textBox points at the copy. The
// hook hears true once per switch, even if a part was missing.
void CGenericDialog::ScrollTextOn(int visibleHeight) {
  // A text that scrolls already takes the height that is left now: a button bar or a body added
  // after the text would otherwise lie under the scrolling text.
  m_visibleTextHeight = visibleHeight;
  if (m_textScrolls) return;
  m_textScrolls = true;
  CDrawable* area = FindDrawable(ControlName("ScrollDrawable"));
  auto* bar = dynamic_cast<NPlexa::CSlider*>(FindDrawable(ControlName("Scrollbar")));
  if (area && bar && m_textBox) {
    SetScrollArea(area, bar);
    SetLayout(0, CPoint{0, 0}, true, 0, false);
    area->Show(true);
    bar->Show(true);
    NPlexa::CTextBoxEx* original = m_textBox;
    auto* entry = new CScrollListEntry;
    if (AddEntryFromTemplate(1, original, entry, true)) {
      original->Show(false);
      m_textBox = static_cast<NPlexa::CTextBoxEx*>(entry->drawable);
      m_textBox->SetPos(0, 0);
      m_textBox->Show(true);
    }
  }
  if (const auto& hook = KeyBlockHook()) hook(true);
}

// Points m_textBox back to the screen's own text box and carries the current text over. The text
// is read from the scrolling copy before ClearEntries removes the entries.
void CGenericDialog::ScrollTextOff() {
  if (!m_textScrolls) return;
  m_textScrolls = false;
  if (const auto& hook = KeyBlockHook()) hook(false);
  CDrawable* area = FindDrawable(ControlName("ScrollDrawable"));
  CDrawable* bar = FindDrawable(ControlName("Scrollbar"));
  auto* own = FindControl<NPlexa::CTextBoxEx>(ControlName("TextBox"), "CTextBoxEx");
  const std::u16string text = m_textBox ? m_textBox->Text() : std::u16string();
  m_textBox = own;
  own->Show(true);
  own->SetText(text);
  ClearEntries();
  if (area) area->Show(false);
  if (bar) bar->Show(false);
}

void CGenericDialog::UpdateLayout() {
  CDrawable* screen = GetScreen();
  if (!screen) return;
  // The content starts below the caption background, or at margin + 10 without it, just as
  // UpdateSize counts it.
  int y = Shown(m_captionBg) ? m_captionBg->Height() + m_captionBg->Pos().y + 10 : m_margin + 10;
  const int H = screen->Height();
  const int f = Shown(m_footLine) ? m_footLine->Height() : 0;
  auto placeText = [&] {
    if (m_textScrolls) {
      PlaceScrollText(y, m_visibleTextHeight);
      y += m_visibleTextHeight + 10;
    } else if (Shown(m_textBox)) {
      m_textBox->SetPos(m_textBox->Pos().x, y);
      y += m_textBox->Height() + 10;
    }
  };
  auto placeBody = [&] {
    if (!Shown(m_body)) return;
    m_body->SetPos(m_body->Pos().x, y);
    y += m_body->Height() + 10;
  };
  // Layout mode 1 puts the body above the text; any other mode puts the text first.
  if (m_layoutMode == 1) {
    placeBody();
    placeText();
  } else {
    placeText();
    placeBody();
  }
  const int centreX = Shown(m_buttonBar) ? (screen->Width() - m_buttonBar->Width()) / 2 : 0;
  // In mode 2 the foot line follows straight after the content and the bar sits on the bottom
  // margin. Otherwise the foot line sits on the bottom margin and the bar sits just above it.
  if (m_layoutMode == 2) {
    if (Shown(m_footLine)) m_footLine->SetPos(m_footLine->Pos().x, y);
    if (Shown(m_buttonBar)) m_buttonBar->SetPos(centreX, H - m_margin - m_buttonBar->Height());
  } else {
    if (Shown(m_buttonBar)) m_buttonBar->SetPos(centreX, H - m_margin - f - m_buttonBar->Height());
    if (Shown(m_footLine)) m_footLine->SetPos(m_footLine->Pos().x, H - m_margin - f);
  }
  // The background image is centred between the caption's bottom and the bar's top, or the
  // screen's bottom when no bar shows.
  if (Shown(m_bgImage)) {
    const int top = m_caption ? m_caption->Height() + m_caption->Pos().y : 0;
    const int bottom = Shown(m_buttonBar) ? m_buttonBar->Pos().y : H;
    m_bgImage->SetPos((screen->Width() - m_bgImage->Width()) / 2, top + (bottom - top - m_bgImage->Height()) / 2);
  }
}

void CGenericDialog::ObjectGone(NPlexa::CObject* object) {
  CScrollListControl::ObjectGone(object);
  // Erasing the count here means the other holders of the destroyed screen only drop their pointer
  // when they release it, and none destroys it a second time.
  if (object == m_buttonBarScreen) {
    BarHolders().erase(m_buttonBarScreen);
    m_buttonBarScreen = nullptr;
  }
  Forget(m_background, object);
  Forget(m_caption, object);
  Forget(m_captionBg, object);
  Forget(m_textBox, object);
  Forget(m_body, object);
  Forget(m_buttonBar, object);
  Forget(m_footLine, object);
  Forget(m_right, object);
  Forget(m_left, object);
  Forget(m_bgImage, object);
  Forget(m_darkBg, object);
  for (CDrawable*& t : m_templates) Forget(t, object);
  // This is the report that DestroyButtons expects: a destroyed button leaves the list, which is
  // why DestroyButtons walks a list it has already swapped out.
  m_buttons.erase(std::remove_if(m_buttons.begin(), m_buttons.end(),
                                 [object](NPlexa::CButton* b) { return static_cast<NPlexa::CObject*>(b) == object; }),
                  m_buttons.end());
}

// Buttons are cleared first, while the bar and text pointers they rely on are still set; the
// margin returns to its default of 20.
void CGenericDialog::ResetControls() {
  ClearButtons();
  CScrollListControl::ResetControls();
  m_caption = nullptr;
  m_textBox = nullptr;
  m_captionBg = nullptr;
  m_background = nullptr;
  m_body = nullptr;
  m_footLine = nullptr;
  m_buttonBar = nullptr;
  m_darkBg = nullptr;
  m_right = m_left = nullptr;
  m_bgImage = nullptr;
  m_margin = 20;
}

// The shared screen is released before the parts are reset and the base class closes.
void CGenericDialog::Close() {
  ReleaseButtonBar();
  ResetControls();
  CScrollListControl::Close();
}
