// Damaged screen files naming the game's own display controls never crash: thousands of
// mutated copies are built, driven, drawn (through the engine's null device) and destroyed,
// or refused with the file and line of the fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/Hourglas.h"
#include "Frontend2D/Drawables/SpecialTextBox.h"
#include "Frontend2D/Drawables/TransferSlider.h"
#include "Frontend2D/Drawables/VorluneDiagramm.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Drawables/XpBar.h"
#include "support/BuildTree.h"
#include "support/DamagedScreen.h"
#include "support/DamagedText.h"
#include "support/NullEngineWindow.h"
#include "win/Time.h"

namespace fs = std::filesystem;

namespace {
// The seed of four rounds in five: one screen holding each display control that Drive handles plus
// a few it does not, each line giving class, name, four position and size numbers and its options.
// The damage is applied to copies of this text, never to the string itself.
const char* kControls =
    "CScreen CONTROLS 0 0 800 600\n"
    "\tCFlag CT_Flag 10 10 64 40\n"
    "\tCHourglas CT_Glass 10 60 100 156 image=images/interface/hourglass.yor\n"
    "\tCSpecialTextBox CT_Text 120 10 300 60 font=FONT_BLACK_14 linespacing=2 text=\"Off to <col:FF0000C0>Havana<col>\"\n"
    "\tCTransferSlider CT_Slider 120 100 300 20 horizontal min=0 max=200 value=100 dragsize=30\n"
    "\tCWindrose CT_Rose 10 240 248 186 image=images/interface/windrose.yor\n"
    "\tCXPBar CT_Xp 300 140 200 12 anim=scripts/Cv2_XpBar.anim\n"
    "\tCColorStatic CT_Mark 300 160 16 16 image=images/interface/intext/haus.yor tint=#E04030 blend=7\n"
    "\tCVorluneDiagramm CT_Chart 300 200 400 300\n"
    "\tCInterfaceCreature CT_Figure 520 140 40 40\n"
    "\tCDynamicImg CT_Image 560 140 32 32\n"
    "\tCIconButton CT_Button 600 140 48 34 image=images/interface/button_short.yor looks=4\n";

// Reads the whole file as bytes, in binary mode, so the damage works on the file exactly as
// stored.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drives whatever display control the damaged screen still holds, as its screens would.
void Drive(NPlexa::CDrawable* d) {
  // Each control is tried against every class in turn; a null or unknown drawable matches none and
  // is left alone, so controls the damage turned into other classes are only built and drawn.
  if (auto* flag = dynamic_cast<CFlag*>(d)) flag->LoadFlag("images/interface/nation02.yor");
  // The maximum is set before the value, so 7 lies inside a range of 10 before the sand is
  // started.
  if (auto* glass = dynamic_cast<CHourglas*>(d)) {
    glass->SetMaximum(10);
    glass->SetSmooth(true);
    glass->SetValue(7);
    glass->StartSand();
  }
  // Link mode is set before the text, which holds a colour markup and a reference to another
  // screen file.
  if (auto* text = dynamic_cast<CSpecialTextBox*>(d)) {
    text->SetLinkMode(true);
    text->WriteText(u"Gold <col:FF0000C0>from<col> <g:intext_gold.screen> Tortuga");
  }
  if (auto* slider = dynamic_cast<CTransferSlider*>(d)) slider->SetRange(30, 70);
  // Damaged files may give the rose any size, so its direction is set the same way whatever the
  // image.
  if (auto* rose = dynamic_cast<CWindrose*>(d)) rose->SetDirection(170, true);
  if (auto* bar = dynamic_cast<CXpBar*>(d)) {
    bar->SetMaximum(100);
    bar->SetValue(40);
    bar->StartBlink(5);
  }
  if (auto* chart = dynamic_cast<CVorluneDiagramm*>(d)) {
    chart->SetHorizontalAxis(0, 10, 2, 1, true);
    chart->SetVerticalAxis(0, 100, 25, 0, true);
    // The rect is taken from the control's own size after damage: with a height under 40 the third
    // value falls below the second.
    chart->SetPlotRect(NPlexa::CRect{0, 20, d->Height() - 20, d->Width()});
    // The curve runs outside the vertical axis on both sides (150 above 100, -20 below 0).
    chart->AddCurve(0xFF00FF00u, {{0, 0}, {5, 150}, {10, -20}}, 2, u"x", 0);
  }
}
}  // namespace

// Every round must either build, drive, draw and destroy its damaged screen or be refused with the
// file and line; a crash or hang fails the whole test.
TEST(DamagedScreens, GameControlsAreBuiltDrivenAndDrawnOrRefusedWithTheirLine) {
  NullEngineWindow window(SourcePath("data"));
  ASSERT_TRUE(window.Ready());
  // Both sets of drawables are registered first so the class names in the screen files can be
  // built at all.
  RegisterStartMenuDrawables();
  RegisterMainGameDrawables();
  // The clock starts 65536 ticks below its wrap; at 700 per step the 94th step carries it past
  // zero, so timed controls such as the blinking bar and the sand see a clock that jumps back.
  uint32_t now = 0xFFFF0000u;  // the run crosses the wrap of the clock
  // The lambda reads now by reference, so each step's 700 is seen by the controls on the next
  // call.
  win::SetTimeSource([&now] { return now; });
  // Index 0 is the screen of every control; the game's files follow from index 1.
  std::vector<std::string> seeds = {kControls};
  // The game's own files: display controls in use, the shipyard's, the convoy list's, the top
  // bar's, the trade window's, the transfers', the control interface's, the land battle's (the
  // troop dialog, the bar's panel and its unit panel), the route editor's and the political map's,
  // the battle dialogs', the ship panels' and the map panel's.
  for (const char* name : {"PROGRESS_CONTROL_800x600.screen", "intext_gold_3x.screen", "intext_captain_rang_4.screen",
                           "WERFT_800x600.screen", "WERFT_KAUFEN_INFO_800x600.screen", "WERFT_RENAME_INFO_800x600.screen",
                           "WERFT_REPAIR_INFO_800x600.screen", "WERFT_TEXT_INFO_800x600.screen", "KONVOI_LISTE_800x600.screen",
                           "KONVOILISTEN_EINTRAG_800x600.screen", "TopMenuBar_800x600.screen",
                           "HANDELSFENSTER_800x600.screen", "HANDELSFENSTER_CARGO_800x600.screen",
                           "SLIDER_BUILD_KIT_800x600.screen", "WARENTRANSFER_800x600.screen",
                           "WARENTRANSFER_LINE_800x600.screen", "KAPITAEN_TRANSFER_800x600.screen",
                           "WAREN_MENGEN_800x600.screen", "SCHIFFSTRANSFER_800x600.screen",
                           "TRANSFER_SCHIFF_800x600.screen", "ControlInterface_800x600.screen",
                           "INTERFACE_KONVOI_INFO_800x600.screen", "INTERFACE_KONVOI_HEADER_OWN_800x600.screen",
                           "INTERFACE_SHIP_HEADER_HARBOUR_800x600.screen",
                           "INTERFACE_SHIP_HEADER_SEABATTLE_800x600.screen",
                           "INTERFACE_KONVOI_INFO_GEGNER_800x600.screen", "INTERFACE_SCHIFFE_800x600.screen",
                           "SMALL_SCHIFF_INFO_800x600.screen", "INTERFACE_CREW_FRACHT_800x600.screen",
                           "INTERFACE_WAREN_800x600.screen", "INTERFACE_ATTACK_MODUS_800x600.screen",
                           "STADTSCHLACHT_TRUPPEN_800x600.screen", "INTERFACE_LANDSCHLACHT_800x600.screen",
                           "INTERFACE_SOLDAT_800x600.screen", "INTERFACE_AUTOHANDEL_800x600.screen",
                           "AUTOHANDEL_CONSOLE_800x600.screen", "AUTOHANDEL_KAPITAEN_800x600.screen",
                           "AUTOHANDEL_KARTE_800x600.screen", "AUTOHANDEL_MANUELL_800x600.screen",
                           "AUTOHANDEL_MANUELL_ZEILE_800x600.screen", "AUTOHANDEL_WAREN_800x600.screen",
                           "AUTOHANDEL_WAREN_AUSWAHL_800x600.screen", "WAREN_AUSWAHL_BUTTONS_800x600.screen",
                           "POLITISCHE_KARTE_800x600.screen",
                           "SEESCHLACHT_BEGEGNUNGS_DIALOG_800x600.screen",
                           "STADTSCHLACHT_DIALOG_800x600.screen", "PIRATENVERSTECK_INFO_800x600.screen",
                           "SHIP_INFO_800x600.screen", "SHIP_INFO_TOWN_800x600.screen",
                           "SHIP_INFO_ENTERKAMPF_800x600.screen", "intext_hammer_800x600.screen",
                           "INTEXT_SCHLEICHSYMBOL_800x600.screen", "map_800x600.screen"})
    seeds.push_back(Read(SourceDir() / "data/scripts" / name));
  // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
  std::mt19937 rng(1207);
  // Most rounds damage the screen of every control; the others the game's own files.
  const size_t files = seeds.size() - 1;
  // 4500 rounds; round i takes seed 0 unless i % 5 == 4, when it takes the game files in turn: i =
  // 4 gives seeds[1], i = 9 gives seeds[2], and past the last file it starts again at seeds[1].
  const SDamagedScreens run = RunDamagedScreens(
      window.Client(), 4500, rng, [&](int i) { return seeds[i % 5 == 4 ? 1 + size_t(i / 5) % files : 0]; }, Drive,
      [&] { now += 700; });
  // The time source is reset before the checks, since its lambda refers to a local that dies with
  // the test.
  win::SetTimeSource({});
  // Both counts above 100 show the damage both leaves screens buildable and breaks them often
  // enough to test the refusal path.
  EXPECT_GT(run.built, 100);
  EXPECT_GT(run.refused, 100);
  // Classes seen across the run; CStaticEx, CProgressBarEx and CScrollObject are not in kControls,
  // so they must come from the game's own files.
  for (const char* cls : {"CFlag", "CHourglas", "CSpecialTextBox", "CTransferSlider", "CWindrose", "CXpBar",
                          "CColorStatic", "CVorluneDiagramm", "CInterfaceCreature", "CStaticEx", "CProgressBarEx",
                          "CScrollObject"})
    EXPECT_TRUE(run.classes.count(cls)) << cls;
  // These classes appear only in the game's files, so each file's rounds must have built some of
  // them.
  for (const char* cls : {"CWerftSchiff", "CEditBox", "CTextBoxEx", "CScrollObject", "CProgressBarEx", "CSlider"})
    EXPECT_TRUE(run.classes.count(cls)) << cls;
}
