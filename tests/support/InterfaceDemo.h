/*
 * Builds a demo screen from inline screen texts and shipped screen files. LoadText turns a text
 * into a created drawable; PortList and EmptyPage are the two tab pages, PortList filling one row
 * per port from a hidden row template. Screen::Build assembles a desk with a hand-made checker
 * image, the tab window holding both pages, and a modal dialog. Screen::Tear undoes it, closing
 * the dialog and tabs before unloading the layout templates and destroying the desk, so Build must
 * come first.
 */
#pragma once
// A screen that shows the interface framework at work, on the game's content: a desk of
// pictures, a tab window whose first page is a scroll list of ports, and a modal message box
// with a long, scrolling text and icon buttons. The interface test draws it and checks its
// pixels (and writes docs/screens/interface.png); the drawing benchmark draws it as well.

#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollListControl.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "plexa/DrawableFactory.h"
#include "plexa/PlexaFile.h"
#include "plexa/TextBox.h"

namespace demo {

// Parses the text as a screen file called "demo.screen", has the global factory make its drawable
// and creates it. Returns nullptr when parsing fails or nothing is made. The caller owns the
// result and ends it with Destroy.
inline NPlexa::CDrawable* LoadText(const std::string& text, NPlexa::CObject* parent = nullptr) {
  NPlexa::CPlexaFile file;
  if (!file.Parse(text, "demo.screen")) return nullptr;
  NPlexa::CDrawable* d = NPlexa::g_pDrawableFab->CreateFromFile(parent, file);
  if (d) d->Create();
  return d;
}

// The ports of the list.
inline const std::vector<std::u16string>& Ports() {
  // Function-local static built on the first call; every call returns the same 16 names, so list
  // ids run from 0 to 15.
  static const std::vector<std::u16string> ports = {
      u"Havana",      u"Port Royal", u"Tortuga",   u"Cartagena", u"Santo Domingo", u"Willemstad",
      u"Maracaibo",   u"Nassau",     u"Bridgetown", u"San Juan",  u"Veracruz",      u"Campeche",
      u"Porto Bello", u"Caracas",    u"Trinidad",  u"Curacao"};
  return ports;
}

// The list page of the tab window: a row per port, its name and a flag colour.
class PortList : public CScrollListControl {
 public:
  // The list screen hangs under parent, but the row template is loaded with no parent and hidden,
  // serving only as the entry template.
  void Setup(NPlexa::CObject* parent) override {
    SetScreen(LoadText(
        "CScreen DEMO_LIST 0 0 440 300\n"
        "\tCTextBox DL_Title 10 6 400 24 font=FONT_BOLD_14 text=\"Ports of the Caribbean\"\n"
        "\tCScrollObject DL_Area 10 36 400 252\n"
        "\tCSlider DL_Slider 414 36 16 252\n",
        parent));
    m_row = LoadText(
        "CScreen DEMO_ROW 0 0 400 28 hidden\n"
        "\tCDrawable DR_Band 0 1 400 26 color=0x30503018\n"
        "\tCDrawable DR_Flag 6 7 14 14 color=0xFF2050A0\n"
        "\tCTextBox DR_Name 28 5 300 20 font=FONT_BLACK_14\n",
        nullptr);
    SetEntryTemplate(m_row);
    SetLayout(2, NPlexa::CPoint{0, 0}, false, 0, false);
    // Both controls are looked up by the names in the list screen text above, so SetScreen has to
    // run before this line.
    SetScrollArea(FindAnyControl("DL_Area"), FindControl<NPlexa::CSlider>("DL_Slider", "CSlider"));
    EnableSelection(true);
    SetKeyboardNavigation(true);
    // Each entry's id is its index in Ports(), which lets FillEntry index the vector by id;
    // Refresh runs once, after all entries are added.
    for (int id = 0; id < int(Ports().size()); ++id) AddEntry(id, new CScrollListEntry, true, false);
    Refresh();
  }
  void FillEntry(CScrollListEntry* e) override {
    // The flag colour cycles by id % 4: id 5 takes kFlags[1], the same colour as id 1.
    static const uint32_t kFlags[4] = {0xFFB02020, 0xFF2050A0, 0xFFE0C040, 0xFFE07020};
    // The cast relies on DR_Name being declared as a CTextBox in the row template text.
    static_cast<NPlexa::CTextBox*>(FindEntryControl(e->id, "DR_Name"))->SetText(Ports()[size_t(e->id)]);
    FindEntryControl(e->id, "DR_Flag")->SetFillColor(kFlags[e->id % 4]);
  }
  void OnEntrySelected(CScrollListEntry* e) override { FindEntryControl(e->id, "DR_Band")->SetFillColor(0x90F0C060); }
  // Restores the band colour the row template gives DR_Band, so this value and the template text
  // must stay the same.
  void OnEntryDeselected(CScrollListEntry* e) override { FindEntryControl(e->id, "DR_Band")->SetFillColor(0x30503018); }
  void Close() override {
    // Controls are reset before the template is destroyed; nulling m_row keeps a second Close from
    // destroying it again.
    ResetControls();
    if (m_row) m_row->Destroy();
    m_row = nullptr;
    CBaseControl::Close();
  }

 private:
  // Owned by the list: null before Setup and after Close.
  NPlexa::CDrawable* m_row = nullptr;
};

// An empty page for the second tab.
class EmptyPage : public CBaseControl {
 public:
  void Setup(NPlexa::CObject* parent) override {
    // The page holds only one text, attached under parent.
    SetScreen(LoadText("CScreen DEMO_EMPTY 0 0 440 300\n"
                       "\tCTextBoxEx DE_Text 20 20 400 200 font=FONT_BLACK_14 text=\"The ledger is empty.\"\n",
                       parent));
  }
};

// desk is owned and ends in Tear; checker points into desk and is not owned. checkerPixels holds
// the 64 x 64 image passed to checker for as long as the Screen lives.
struct Screen {
  NPlexa::CDrawable* desk = nullptr;
  CDynamicImg* checker = nullptr;
  CTabScreen tabs;
  PortList list;
  EmptyPage empty;
  CGenericDialog dialog;
  std::vector<uint32_t> checkerPixels;

  // Builds it all in the current game state's window (1024 x 768).
  void Build() {
    desk = LoadText(
        "CScreen DEMO_DESK 0 0 1024 768 color=0xFF1B2A36\n"
        "\tCStatic DD_Sea 0 560 1024 208 image=images/interface/panel_bg.yor border=16\n"
        "\tCDynamicImg DD_Checker 40 600 64 64\n"
        "\tCStatic DD_Globe 130 600 28 28 anim=scripts/Cv2_Icon_Globus.anim\n"
        "\tCStatic DD_Clock 170 600 28 28 anim=scripts/Cv2_Uhr__31.anim\n"
        "\tCDrawable DD_Hidden 220 600 60 60 color=0xFFFF00FF hidden\n"
        "\tCDrawable DD_Clip 300 600 60 60 color=0xFF306040\n"
        "\t\tCDrawable DD_Overhang 40 40 60 60 color=0xFFFFFF00\n"
        "\tCTextBoxEx DD_Note 420 590 560 150 font=FONT_WHITE_14 "
        "text=\"<c>Rich text: <col:FFF0C060>gold<col>, <f:FONT_CAPTION>fonts<f> and wrapped lines that stay "
        "inside their box whatever they say about the trade winds of the season.\"\n");
    // The cast relies on DD_Checker being declared as a CDynamicImg in the desk text.
    checker = static_cast<CDynamicImg*>(FindAnyControl("DD_Checker"));
    checkerPixels.assign(64 * 64, 0);
    // The pixel takes the first colour when x and y lie on the same side of 32: (10,10) and
    // (40,40) get the first colour, (40,10) the second.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        checkerPixels[size_t(y) * 64 + size_t(x)] = ((x < 32) == (y < 32)) ? 0xFFD03020u : 0xFF2040C0u;
    // The row pitch is 64 * 4 = 256 bytes, four bytes per uint32_t pixel.
    checker->CreateFromPixels(checkerPixels.data(), 64, 64, 64 * 4);
    checker->SetSourceRect(NPlexa::CRect{0, 0, 32, 32});

    tabs.CreateFromFile("TAB_CONTROL_800x600.screen", nullptr);
    tabs.GetScreen()->SetPos(40, 40);
    tabs.SetTabLayout({0, 0}, nullptr, 4, nullptr, nullptr, nullptr);
    tabs.CreateCloseButton(15);
    // Tabs have ids 1 to 3. The third tab has no page, and SelectTab(1) picks the Ports tab by its
    // id.
    tabs.AddTab(1, &list, {60, 16}, u"Ports", 90, nullptr, true, false);
    tabs.AddTab(2, &empty, {60, 16}, u"Ledger", 6, nullptr, true, false);
    tabs.AddTab(3, nullptr, {0, 0}, u"Chart", 85, nullptr, false, false);
    tabs.SelectTab(1);

    // The layout loaded here is undone by UnloadLayoutTemplates in Tear, after the dialog and tabs
    // that use it are closed.
    LoadResolutionLayout(0);
    dialog.SetupCopy("Demo_", nullptr);
    dialog.SetHeight(241);
    dialog.SetCaption(u"A letter from the governor");
    std::u16string text;
    // Twelve repeats of the sentence make the text long enough to scroll.
    for (int i = 0; i < 12; ++i)
      text += u"Captain, the fleet of the crown lies at anchor and waits for your cargo of sugar and tobacco. ";
    dialog.SetText(text);
    // The first two buttons have empty captions and get their icons below through GetButton(0) and
    // GetButton(1); the casts rely on those being CIconButton. All three callbacks do nothing.
    dialog.AddButton(0, u"", true, [] {});
    dialog.AddButton(0, u"", true, [] {});
    dialog.AddButton(1, u"Sail", true, [] {});
    static_cast<CIconButton*>(dialog.GetButton(0))->SetIcon(0, 7, nullptr, true, true);
    static_cast<CIconButton*>(dialog.GetButton(1))->SetIcon(0, 15, nullptr, true, true);
    dialog.GetScreen()->ToFront();
    dialog.SetModal(true);
    dialog.GetScreen()->SetAbsPos({560, 120});
  }

  void Tear() {
    dialog.Close();
    tabs.Close();
    UnloadLayoutTemplates();
    // Nulling desk keeps a second Tear from destroying it again.
    if (desk) desk->Destroy();
    desk = nullptr;
  }
};

}  // namespace demo
