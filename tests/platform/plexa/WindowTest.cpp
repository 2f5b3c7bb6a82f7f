// The window of a game state: where the mouse and the keys go, captures, focus, the destroy
// notice, drawables destroyed while their own event runs, timers and tooltips.

#include <gtest/gtest.h>

#include <vector>

#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/SkarnelClient.h"
#include "plexa/TTipDrawable.h"
#include "win/Keys.h"
#include "win/Time.h"

using namespace NPlexa;

namespace {
// A filter on the game state that writes down the events it sees and for whom.
class Spy : public CObject {
 public:
  // Records each event that passes the filter, with its target's name or an empty name when there
  // is no target, and returns false.
  bool EventFilter(CObject* target, CEvent* event) override {
    seen.emplace_back(event->Type(), target ? target->Name() : "");
    return false;
  }
  std::vector<std::pair<int, std::string>> seen;
  // Looks for an exact (type, name) pair anywhere in the record, so neither order nor repeats are
  // checked.
  bool Saw(int type, const std::string& name) const {
    return std::find(seen.begin(), seen.end(), std::pair{type, name}) != seen.end();
  }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time comes from the fixture's now, so tests move timers and tooltip delays on by adding to
    // now instead of waiting.
    win::SetTimeSource([this] { return now; });
    CContextObject::SetContext(&client);
    // The 400 x 300 client size matches Desk's rectangle and is the bound the corner tooltip test
    // checks the tooltip against.
    client.OnSizeChange(400, 300);
    client.InstallEventFilter(&spy);
    CPlexaFile file;
    // Tab-indented lines are children of Desk. Back covers the whole screen, so it is hit wherever
    // nothing above it is. Off is disabled, Ghost is hidden, and Name takes at most five
    // characters from the allowed capitals.
    ASSERT_TRUE(file.Parse(
        "CScreen Desk 0 0 400 300\n"
        "\tCDrawable Back 0 0 400 300\n"
        "\tCButton Ok 10 10 80 30 tooltip=\"Set sail\"\n"
        "\tCButton Off 100 10 80 30 disabled\n"
        "\tCEditBox Name 10 60 200 24 maxlength=5 allowed=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n"
        "\tCDrawable Ghost 250 10 80 30 hidden\n",
        "window.screen"));
    desk = g_pDrawableFab->CreateFromFile(nullptr, file);
    ASSERT_NE(desk, nullptr);
    desk->Create();
    // These casts are unchecked: they rely on the screen above having made drawables with these
    // names and types.
    ok = static_cast<CButton*>(Wm().FindDrawable("Ok"));
    name = static_cast<CEditBox*>(Wm().FindDrawable("Name"));
  }
  void TearDown() override {
    // TearDown undoes SetUp's filter, context and time source, so the next test starts without
    // them.
    client.RemoveEventFilter(&spy);
    CContextObject::SetContext(nullptr);
    win::SetTimeSource({});
  }
  CWindowManager& Wm() { return client.GetWindowManager(); }

  uint32_t now = 1000;
  CW32SkarnelClient client;
  Spy spy;
  CDrawable* desk = nullptr;
  CButton* ok = nullptr;
  CEditBox* name = nullptr;
};
}  // namespace

TEST_F(WindowTest, TheMouseGoesToTheTopmostVisibleEnabledDrawable) {
  EXPECT_EQ(Wm().HitTest({20, 20}), ok);
  EXPECT_EQ(Wm().HitTest({110, 20})->Name(), "Back");  // disabled: the one below gets it
  EXPECT_EQ(Wm().HitTest({260, 20})->Name(), "Back");  // hidden
  EXPECT_EQ(Wm().HitTest({500, 20}), nullptr);
  int clicks = 0;
  ok->ConnectClicked([&] { ++clicks; });
  // Pressed on the button and released beside it: the button keeps the mouse, no click.
  client.MsgMouseMove(20, 20, 0);
  client.MsgLButtonDown(20, 20, win::MK_LBUTTON);
  EXPECT_EQ(ok->State(), CButton::LOOK_PRESSED);
  client.MsgMouseMove(200, 200, win::MK_LBUTTON);
  client.MsgLButtonUp(200, 200, 0);
  EXPECT_EQ(clicks, 0);
  // The release is still reported to Ok although the mouse is at (200, 200).
  EXPECT_TRUE(spy.Saw(EVENT_MOUSE_UP, "Ok"));
  client.MsgMouseMove(20, 20, 0);
  client.MsgLButtonDown(20, 20, win::MK_LBUTTON);
  client.MsgLButtonUp(20, 20, 0);
  EXPECT_EQ(clicks, 1);
  // Enter and Leave are both recorded, from the moves onto and off the button.
  EXPECT_TRUE(spy.Saw(EVENT_ENTER, "Ok"));
  EXPECT_TRUE(spy.Saw(EVENT_LEAVE, "Ok"));
}

TEST_F(WindowTest, KeysAndCharactersGoToTheFocus) {
  int changes = 0, enters = 0;
  name->SignalChanged().connect([&] { ++changes; });
  name->SignalEnter().connect([&] { ++enters; });
  client.MsgChar(u'A');  // no focus: the edit box does not get it
  EXPECT_TRUE(name->Text().empty());
  client.MsgLButtonDown(20, 70, win::MK_LBUTTON);
  client.MsgLButtonUp(20, 70, 0);
  EXPECT_TRUE(name->HasFocus());
  // "Sa1ntIAGO": a, 1, n and t are refused as not capitals, and S, I, A, G, O are kept, filling
  // the five places.
  for (char16_t c : std::u16string(u"Sa1ntIAGO")) client.MsgChar(c);
  EXPECT_EQ(name->Text(), u"SIAGO");  // capitals only, five at most
  // Backspace removes O (SIAG). Home moves the cursor to the start, and Delete then removes S
  // (IAG).
  client.MsgChar(u'\b');
  client.MsgKeyDown(win::VK_HOME, false);
  client.MsgKeyDown(win::VK_DELETE, false);
  EXPECT_EQ(name->Text(), u"IAG");
  client.MsgChar(u'\r');
  EXPECT_EQ(enters, 1);
  // Seven changes: five accepted characters, the backspace and the delete. Refused characters,
  // Home and Enter add none.
  EXPECT_EQ(changes, 7);
  EXPECT_TRUE(spy.Saw(EVENT_KEY_DOWN, "Name"));
}

TEST_F(WindowTest, AnEditBoxKeepsItsTextWithinItsWidthAndTellsEscapeWhenAsked) {
  g_pFontMgr->Reset();
  CFont* font = name->GetFont();
  ASSERT_NE(font, nullptr);
  // Setting zero and an empty set lifts the count and character limits, so only the pixel width
  // set next bounds the text.
  name->MaxLengthCh(0);
  name->AllowedChars(u"");
  name->MaxLengthPx(font->LineWidth(u"Havana"));
  client.MsgLButtonDown(20, 70, win::MK_LBUTTON);
  client.MsgLButtonUp(20, 70, 0);
  // After "Havana" the box is full to the measured width, so the space and all later characters
  // are refused.
  for (char16_t c : std::u16string(u"Havana Bay")) client.MsgChar(c);
  EXPECT_EQ(name->Text(), u"Havana");
  // Escape reaches whoever listens for it in the box.
  int escapes = 0;
  name->SignalEscape().connect([&] {
    ++escapes;
    // Focus is dropped from inside the escape handler itself.
    name->KillFocus();
  });
  client.MsgKeyDown(win::VK_ESCAPE, false);
  EXPECT_EQ(escapes, 1);
  EXPECT_FALSE(name->HasFocus());
}

TEST_F(WindowTest, DestroyingSendsTheNoticeForTheSubtreeAndWaitsForTheRunningEvent) {
  // The click handler destroys the screen of its own button.
  ok->ConnectClicked([this] { desk->Destroy(); });
  client.MsgMouseMove(20, 20, 0);
  client.MsgLButtonDown(20, 20, win::MK_LBUTTON);
  client.MsgLButtonUp(20, 20, 0);
  // Each of the six drawables in the screen's subtree receives its own destroy notice.
  for (const char* n : {"Desk", "Back", "Ok", "Off", "Name", "Ghost"}) EXPECT_TRUE(spy.Saw(EVENT_DESTROY, n)) << n;
  EXPECT_EQ(Wm().FindDrawable("Ok"), nullptr);
  EXPECT_TRUE(Wm().Root()->Children().empty());  // deleted once the event was done
  EXPECT_EQ(Wm().HitTest({20, 20}), nullptr);
}

TEST_F(WindowTest, TimersFireOnScheduleAndGoWithTheirObject) {
  struct Ticker : CObject {
    void OnTimer(CTimerEvent* e) override { ids.push_back(e->Id()); }
    std::vector<uint32_t> ids;
  };
  auto* ticker = new Ticker;
  CTimerManager& timers = client.GetTimerManager();
  // once fires after 100 ms; every repeats every 50 ms.
  const uint32_t once = timers.SetTimer(ticker, 100, false), every = timers.SetTimer(ticker, 50, true);
  now += 60;
  timers.Update(now);
  now += 60;
  timers.Update(now);
  // At 1060 only every (due at 1050) fires. At 1120 once (due at 1100) fires, then every again.
  EXPECT_EQ(ticker->ids, (std::vector<uint32_t>{every, once, every}));
  EXPECT_FALSE(timers.HasTimer(once));
  // A long stall fires a repeating timer once, not for every period missed.
  now += 5000;
  timers.Update(now);
  // The 5000 ms stall adds exactly one more firing of every, making four.
  EXPECT_EQ(ticker->ids.size(), 4u);
  delete ticker;
  // Deleting the object removes its remaining repeating timer along with it.
  EXPECT_EQ(timers.Count(), 0u);
}

TEST_F(WindowTest, ATooltipAtTheLowerRightCornerStaysOnTheScreen) {
  CPlexaFile file;
  // Corner spans 340..400 by 270..300, so it touches the screen's lower-right corner.
  ASSERT_TRUE(file.Parse("CButton Corner 340 270 60 30 tooltip=\"Weigh anchor and set every sail\"\n", "corner.screen"));
  CDrawable* corner = g_pDrawableFab->CreateFromFile(desk, file);
  ASSERT_NE(corner, nullptr);
  corner->Create();
  CTTipManager& tips = client.GetTTipManager();
  client.MsgMouseMove(396, 296, 0);
  // The first Update starts the hover delay; the second, 700 ms later, shows the tip.
  tips.Update(now);
  now += 700;
  tips.Update(now);
  ASSERT_EQ(tips.Showing(), corner);
  // Shown, and followed as the mouse moves on in the corner.
  for (const CPoint mouse : {CPoint{396, 296}, CPoint{399, 299}, CPoint{345, 275}}) {
    client.MsgMouseMove(mouse.x, mouse.y, 0);
    const CRect tip = tips.TooltipDrawable()->AbsRect();
    // The tip is wider than the 60-pixel button, so it must be shifted to keep all four edges on
    // the screen.
    EXPECT_GT(tip.Width(), 60);
    EXPECT_GE(tip.left, 0);
    EXPECT_GE(tip.top, 0);
    EXPECT_LE(tip.right, 400) << mouse.x << "," << mouse.y;
    EXPECT_LE(tip.bottom, 300) << mouse.x << "," << mouse.y;
  }
}

TEST_F(WindowTest, TooltipsShowAfterTheirDelayInEnabledGroups) {
  CTTipManager& tips = client.GetTTipManager();
  client.MsgMouseMove(20, 20, 0);
  tips.Update(now);
  // Straight after the hover, nothing is shown yet.
  EXPECT_EQ(tips.Showing(), nullptr);
  now += 700;
  tips.Update(now);
  ASSERT_EQ(tips.Showing(), ok);
  EXPECT_EQ(tips.TooltipDrawable()->TTipText(), u"Set sail");
  EXPECT_TRUE(tips.TooltipDrawable()->IsVisible());
  client.MsgMouseMove(150, 150, 0);
  // Moving off the button hides the tip at once, without an Update.
  EXPECT_EQ(tips.Showing(), nullptr);
  // With the default group disabled, Ok shows no tip even after 2000 ms.
  tips.EnableTTGroup(DEFAULT_TTIP_GROUP, false);
  client.MsgMouseMove(20, 20, 0);
  now += 2000;
  tips.Update(now);
  EXPECT_EQ(tips.Showing(), nullptr);
}
