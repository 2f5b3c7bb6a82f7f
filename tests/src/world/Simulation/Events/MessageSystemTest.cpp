/*
 * Checks which messages the message book queues or drops, and what text and icon it gives each
 * queued message. Drops come from the global switches, a waiting special script message, per-town
 * and per-nation time limits, and argument checks. The tests also cover the kind-70 town headers
 * that AddMessage puts before each run of town news. The fixture installs fake convoy and island
 * tables, three fake towns and an NPC seam, and hands the synchronisation a clock that only
 * PassSeconds moves. The book, switches and world are reached through global accessors, so the
 * destructor empties and resets them for the next test.
 */
#include "Simulation/Events/MessageSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Simulation/Globals.h"
#include "Simulation/RTEventSystem.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Text.h"
#include "support/NameTextFixture.h"

// The message book over real towns, fake convoy and island tables, the name seams of the name
// world and a clock the test moves by hand for the 30 seconds of the town marks.
namespace {
// The string table, one key=value per line, with %1 and %2 as placeholders;
// IDCV_FORMAT_MSGBOX_LINK wraps a linked name in angle brackets, which is why expected texts show
// names such as <Havana> while their object exists.
constexpr const char* kStrings =
    "IDCV_FORMAT_MSGBOX_LINK=<%2>\n"
    "ID_TOWN_00=Havana\nID_TOWN_01=Nassau\nID_TOWN_02=Tortuga\n"
    "ID_NATION_0=England\nID_NATION_1=France\n"
    "ID_VNAME_003=John\nID_NNAME_007=Harlow\nIDCV_FORMAT_NAME=%1 %2\n"
    "ID_MSG_WAR_BEGIN=War: %1 against %2\n"
    "ID_MSG_AUTOTRADE_SHIP_LOST=%1 lost a ship\n"
    "ID_MSG_AUTOTRADE_INTERRUPT=%1 stopped.\n"
    "ID_MSG_AUTOTRADE_INTERRUPT_GOODS=No goods.\nID_MSG_AUTOTRADE_INTERRUPT_HULL=Hull.\n"
    "ID_MSG_TOWN_SEP=In %1:\n"
    "ID_MSG_CELEBRATION_02=Feast in %1\n";

// Only Exists does anything: it reports an NPC as present when its raw handle value is in live,
// and every other member returns an empty handle, zero or false.
class CNpcs : public IWorldNpcs {
 public:
  CNPCHandle Create(int32_t, CStadtHandle) override { return {}; }
  CNPCHandle CreateCaptain(CStadtHandle, CCaptainHandle) override { return {}; }
  bool Exists(CNPCHandle npc) override { return live.count(npc.GetValue()) != 0; }
  int32_t GetType(CNPCHandle) override { return 0; }
  CStadtHandle GetTown(CNPCHandle) override { return {}; }
  CCaptainHandle GetCaptain(CNPCHandle) override { return {}; }
  CHaendlerHandle GetTrader(CNPCHandle) override { return {}; }
  bool IsEngaged(CNPCHandle) override { return false; }
  void SetTown(CNPCHandle, CStadtHandle) override {}
  void Destroy(CNPCHandle) override {}
  void Clear() override {}
  CNPCHandle GetWandering(uint8_t, CStadtHandle) override { return {}; }
  bool AcceptsMarriage(CNPCHandle) override { return false; }
  std::set<uint32_t> live;
};

class MessageSystemTest : public CNameTextFixture {
 protected:
  // The clock source reads the fixture's clock field, so real time for the synchronisation, and
  // with it the 30-second town marks, moves only when PassSeconds adds to it.
  MessageSystemTest() : CNameTextFixture(kStrings) {
    CWelt& world = GetWelt();
    sync.SetClockSource([this] { return clock; });
    sync.ResetGame();
    world.SetTime(kStart);
    // Install returns the installed table; the pointers let tests Insert and Remove handles that
    // the message checks then see.
    convoys = &world.Convoys().Install<TFakeTable<CConvoyHandle>>();
    islands = &world.Islands().Install<TFakeTable<CIslandHandle>>();
    // Three towns whose texts come from ID_TOWN_00 to ID_TOWN_02, so Town(0) shows as Havana and
    // Town(2) as Tortuga.
    for (int i = 0; i < 3; ++i) towns.push_back(fake.AddTown().GetHandle());
    GetWorldServices().npcs = &npcs;
  }
  // The seams point at this fixture's members, so they are unhooked and the tables uninstalled
  // before those members go away.
  ~MessageSystemTest() override {
    book.Clear();
    sync.ResetGame();
    sync.SetClockSource(nullptr);
    GetWorldServices().npcs = nullptr;
    GetWelt().Convoys().Uninstall();
    GetWelt().Islands().Uninstall();
  }

  static constexpr uint32_t kStart = 149504000;
  // Message arguments are signed 32-bit while handle values are unsigned, so the cast keeps the
  // bits unchanged.
  int32_t Arg(uint32_t value) { return static_cast<int32_t>(value); }
  int32_t Town(size_t i) { return Arg(towns[i].GetValue()); }
  // The kinds of the queue in order, so a whole queue can be compared at once.
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> kinds;
    for (size_t i = 0; i < book.GetCount(); ++i) kinds.push_back(book.GetAt(i).kind);
    return kinds;
  }
  // GetMessageText fills UTF-16; converting to UTF-8 lets expectations be plain string literals.
  std::string Text(size_t i) const {
    std::u16string text;
    book.GetMessageText(book.GetAt(i), text);
    return NPlexa::Utf16ToUtf8(text);
  }
  // Lets play time pass and fires the real-time elements that are due.
  void PassSeconds(uint32_t seconds) {
    // Play time only advances while the synchronisation runs, and the clock is in milliseconds, so
    // 29 seconds adds 29000; pausing again keeps later clock reads from counting, and RunDue then
    // fires what the new time makes due.
    sync.Resume();
    clock += seconds * 1000;
    sync.Step();
    sync.Pause();
    GetRTEventSystem().RunDue();
  }

  MessageSystem& book = GetMessageSystem();
  CSynchronisation& sync = GetSynchronisation();
  TFakeTable<CConvoyHandle>* convoys = nullptr;
  TFakeTable<CIslandHandle>* islands = nullptr;
  std::vector<CStadtHandle> towns;
  CNpcs npcs;
  // Real time in milliseconds as the clock source reports it.
  uint32_t clock = 1000;
};
}  // namespace

TEST_F(MessageSystemTest, TheTwoSwitchesHoldBackAllMessagesOrTheRankMessages) {
  // Each case turns off the switches in off and lists the kinds that survive: with kMessages off
  // only kind 2 is dropped here, while kinds 8 and 48, given 3 as second argument, still queue;
  // kLevelUpMessages off drops those two instead.
  const struct {
    uint32_t off;
    std::vector<int32_t> queued;
  } cases[] = {
      {0, {2, 8, 48}},
      {CGlobals::kMessages, {8, 48}},
      {CGlobals::kLevelUpMessages, {2}},
      {CGlobals::kMessages | CGlobals::kLevelUpMessages, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off);
    // Reset turns every switch back on, so in each case only c.off is off.
    GetGlobals().Reset();
    GetGlobals().Set(c.off, false);
    book.Clear();
    book.AddMessage(2, -1, -1, -1);
    book.AddMessage(8, -1, 3, -1);
    book.AddMessage(48, -1, 3, -1);
    EXPECT_EQ(Kinds(), c.queued);
  }
  GetGlobals().Reset();
  // Locking the message system stops script messages too, not only AddMessage.
  GetGlobals().LockMessageSystem(true);
  book.Clear();
  book.AddScriptMessage(u"ahoy", false);
  EXPECT_EQ(book.GetCount(), 0u);
  GetGlobals().Reset();
}

TEST_F(MessageSystemTest, APendingSpecialScriptMessageBlocksEverythingUntilTaken) {
  // A special script message, second argument true, queues as kind 72; while it waits, kind 2 and
  // both plain and special script messages are dropped.
  book.AddScriptMessage(u"Read me first", true);
  book.AddMessage(2, -1, -1, -1);
  book.AddScriptMessage(u"later", false);
  book.AddScriptMessage(u"later", true);
  ASSERT_EQ(Kinds(), (std::vector<int32_t>{72}));
  EXPECT_EQ(Text(0), "Read me first");
  // Once it is taken off the front, a plain script message queues as kind 71 and kind 2 is
  // accepted again.
  book.PopFront();
  book.AddScriptMessage(u"now", false);
  book.AddMessage(2, -1, -1, -1);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{71, 2}));
}

TEST_F(MessageSystemTest, RawMaterialNewsOfATownComesAtMostOnceIn5120Ticks) {
  // Towns up to index 70: the book keeps a posting time for every town index.
  while (towns.size() <= 70) towns.push_back(fake.AddTown().GetHandle());
  const size_t far = 70, near = 6;
  const struct {
    uint32_t after;
    bool queued;
  } steps[] = {{0, true}, {5120, false}, {5121, true}, {5121 + 1, false}};
  for (const auto& step : steps) {
    GetWelt().SetTime(kStart + step.after);
    for (size_t town : {far, near}) {
      const size_t before = book.GetCount();
      // Kind 4 takes the town as first argument; each step tries a high and a low town index to
      // show that both keep their own time.
      book.AddMessage(4, Town(town), -1, -1);
      EXPECT_EQ(book.GetCount() - before, step.queued ? 1u : 0u) << step.after << " town " << town;
    }
  }
  // Kind 5 keeps its own times; a town that is gone is not reported.
  book.AddMessage(5, Town(far), -1, -1);
  EXPECT_EQ(book.GetAt(book.GetCount() - 1).kind, 5);
  // Town near has never had a kind-5 posting, so the drop that follows comes from the town being
  // gone, not from the time limit.
  fake.RemoveTown(towns[near]);
  const size_t before = book.GetCount();
  book.AddMessage(5, Town(near), -1, -1);
  EXPECT_EQ(book.GetCount(), before);
}

TEST_F(MessageSystemTest, TownNewsRepeatsOnlyAfterThirtySecondsOfPlay) {
  while (towns.size() <= 66) towns.push_back(fake.AddTown().GetHandle());
  // Town 66 and town 2 share their low six bits.
  book.AddMessage(58, Town(66), -1, -1);
  // Each change of town starts a new run with a kind-70 header; the header is queued even when the
  // town's news itself is then dropped by its mark, which is why the last two entries are headers
  // alone.
  book.AddMessage(58, Town(2), -1, -1);
  book.AddMessage(58, Town(66), -1, -1);
  book.AddMessage(58, Town(2), -1, -1);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{70, 58, 70, 58, 70, 70}));
  EXPECT_TRUE(book.HasTownMark(58, 66));

  // After 29 seconds the mark for town 66 still holds: the count goes from 6 to 7 only because the
  // run switches from town 2 to town 66 and gets a header.
  PassSeconds(29);
  book.AddMessage(58, Town(66), -1, -1);
  EXPECT_EQ(book.GetCount(), 7u);
  // Two more seconds make 31, past the 30-second mark, so the news for town 66 is queued again.
  PassSeconds(2);
  EXPECT_FALSE(book.HasTownMark(58, 66));
  book.AddMessage(58, Town(66), -1, -1);
  EXPECT_EQ(book.GetAt(book.GetCount() - 1).kind, 58);

  // A clear forgets the marks at once.
  book.Clear();
  // Clear also empties the queue, so the same town gets a fresh header.
  book.AddMessage(58, Town(66), -1, -1);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{70, 58}));
}

TEST_F(MessageSystemTest, TownNewsComesUnderOneHeaderPerRunOfATown) {
  book.AddMessage(57, Town(0), -1, -1);
  book.AddMessage(58, Town(0), -1, -1);
  book.AddMessage(57, Town(1), -1, -1);
  book.AddMessage(59, Town(0), -1, -1);
  // News of the same town in a row shares one header; going from town 0 to town 1 and back to town
  // 0 gives three headers in all.
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{70, 57, 58, 70, 57, 70, 59}));
  // A header's text is ID_MSG_TOWN_SEP with the town as a link.
  EXPECT_EQ(Text(0), "In <Havana>:");
  // The header at index 3 belongs to the run of town 1, and GetMessageTown reports that town.
  EXPECT_EQ(book.GetMessageTown(book.GetAt(3)), towns[1]);
  // Headers have no icon and report -1.
  EXPECT_EQ(book.GetIcon(book.GetAt(0)), -1);

  // Any other news ends the run; an emptied queue starts a new one.
  book.AddMessage(2, -1, -1, -1);
  book.AddMessage(60, Town(0), -1, -1);
  // After Clear the queue is empty, so kind 61 for town 0 gets its own header even though town 0
  // was the last town posted.
  book.Clear();
  book.AddMessage(61, Town(0), -1, -1);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{70, 61}));
}

TEST_F(MessageSystemTest, ChecksOfNationsBuccaneersIslandsAndCharacters) {
  const CIslandHandle island = islands->Insert();
  // Only this NPC is in live, so Exists is true for it and false for the handle built in the
  // kind-54 case.
  const CNPCHandle npc = CNPCHandle::Make(4, 1);
  npcs.live.insert(npc.GetValue());
  const struct {
    int32_t kind, a1, a2, a3;
    bool queued;
  } cases[] = {
      {17, -1, 0, 1, true},   {17, -1, 4, 1, false},  {18, -1, 3, -1, false},
      {34, Town(0), 3, -1, true}, {35, Town(0), 4, -1, false},
      {43, Town(1), 49, -1, true}, {44, Town(1), 50, -1, false}, {45, -1, 50, -1, false},
      {51, -1, 2, -1, true},  {51, -1, -1, -1, false},
      {19, Arg(island.GetValue()), -1, -1, true}, {20, Town(0), -1, -1, false},
      {53, Town(2), Arg(npc.GetValue()), -1, true}, {54, Town(2), Arg(CNPCHandle::Make(5, 1).GetValue()), -1, false},
      {71, -1, -1, -1, false}, {0, -1, -1, -1, false}, {-3, -1, -1, -1, false},
  };
  for (const auto& c : cases) {
    book.Clear();
    book.AddMessage(c.kind, c.a1, c.a2, c.a3);
    // The count alone would not do, since another kind such as a header can be queued along with
    // or instead of the one asked for; so the last entry's kind must match.
    const bool queued = book.GetCount() > 0 && book.GetAt(book.GetCount() - 1).kind == c.kind;
    EXPECT_EQ(queued, c.queued) << c.kind << " " << c.a2;
  }
  book.Clear();
  book.AddMessage(17, -1, 0, 1);
  // Nations 0 and 1 fill both placeholders of ID_MSG_WAR_BEGIN through the ID_NATION_ keys.
  EXPECT_EQ(Text(0), "War: England against France");
}

TEST_F(MessageSystemTest, HostileNationNewsComesOncePerNationInTenDays) {
  // Kind 13 keeps one posting time per nation, so nations 1 and 0 both queue at the start.
  book.AddMessage(13, -1, 1, -1);
  book.AddMessage(13, -1, 0, -1);
  // 2560 ticks later nation 1 is still within its limit and kind 13 is dropped, while kind 14 for
  // the same nation keeps a separate time and queues.
  GetWelt().SetTime(kStart + 2560);
  book.AddMessage(13, -1, 1, -1);
  book.AddMessage(14, -1, 1, -1);
  // One tick more is past the limit, so kind 13 for nation 1 queues again.
  GetWelt().SetTime(kStart + 2561);
  book.AddMessage(13, -1, 1, -1);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{13, 13, 14, 13}));
}

TEST_F(MessageSystemTest, AConvoyThatSankIsStillNamedByTheNameItHadWhenPosted) {
  const uint16_t custom = GetNames().AddCustomName(CNames::kCustomName, u"Sea Wolf");
  const CConvoyHandle named = convoys->Insert();
  const CConvoyHandle captained = convoys->Insert();
  const CConvoyHandle plain = convoys->Insert();
  const CCaptainHandle captain = fake.AddCaptain({3, 7, {}, 0, 0, 0});
  // The named convoy carries the custom name index, the captained one has no name (0xFFFF) but a
  // captain whose name indices are 3 and 7, and the plain one has neither.
  fake.convoys[named.GetValue()] = {1, custom, {}, {}};
  fake.convoys[captained.GetValue()] = {1, 0xFFFF, captain, {}};
  fake.convoys[plain.GetValue()] = {5, 0xFFFF, {}, {}};
  for (CConvoyHandle convoy : {named, captained, plain}) book.AddMessage(7, Arg(convoy.GetValue()), -1, -1);
  ASSERT_EQ(book.GetCount(), 3u);
  EXPECT_EQ(book.GetMessageConvoy(book.GetAt(0)), named);
  // The captain's name is stored in the message when it is posted, as kCaptainName with the
  // first-name index shifted up by 8 and the surname index in the low byte: 3 << 8 | 7, which
  // later renders as John Harlow.
  EXPECT_EQ(book.GetAt(1).arg2, Arg(MessageSystem::kCaptainName | 3 << 8 | 7));
  EXPECT_EQ(book.GetAt(1).arg3, -1);
  EXPECT_EQ(Text(0), "<Sea Wolf> lost a ship");

  for (CConvoyHandle convoy : {named, captained, plain}) {
    convoys->Remove(convoy);
    fake.convoys.erase(convoy.GetValue());
  }
  // With the convoy gone, GetMessageConvoy gives an empty handle and the name comes without link
  // brackets, yet the text still uses the name kept at posting time.
  EXPECT_EQ(book.GetMessageConvoy(book.GetAt(0)), CConvoyHandle());
  EXPECT_EQ(Text(0), "Sea Wolf lost a ship");
  EXPECT_EQ(Text(1), "John Harlow lost a ship");
  // The plain convoy falls back to a text key that the string table lacks, which renders as the
  // key in brackets.
  EXPECT_EQ(Text(2), "[ID_CONVOY_TRANSPORT] lost a ship");
  // A convoy message about a convoy that is already gone is not queued.
  book.AddMessage(12, Arg(named.GetValue()), -1, -1);
  EXPECT_EQ(book.GetCount(), 3u);
}

TEST_F(MessageSystemTest, IconsAndTheTextsOfReasonsCelebrationsAndStrayKinds) {
  const struct {
    int32_t kind, a2, icon;
  } icons[] = {{8, 12, 90}, {8, 10, 90}, {8, 3, 83}, {8, -5, 80}, {2, -1, 91}, {22, -1, 97}, {1, -1, -1}, {99, -1, -1}};
  // A message built by hand lets GetIcon be checked without queueing anything.
  for (const auto& c : icons) EXPECT_EQ(book.GetIcon(CMessage{c.kind, -1, c.a2, -1, {}}), c.icon) << c.kind;

  const CConvoyHandle convoy = convoys->Insert();
  fake.convoys[convoy.GetValue()] = {1, GetNames().AddCustomName(CNames::kCustomName, u"Gull"), {}, {}};
  // The first reason bit set picks the text; bit 1 (goods) before bit 2 (hull).
  book.AddMessage(1, Arg(convoy.GetValue()), 6, -1);
  // Reason 32 sets neither bit 1 nor bit 2, so only the interrupt text is shown, with no reason
  // text.
  book.AddMessage(1, Arg(convoy.GetValue()), 32, -1);
  // For kind 42 the second argument picks the celebration text, 2 giving ID_MSG_CELEBRATION_02.
  book.AddMessage(42, Town(2), 2, -1);
  EXPECT_EQ(Text(0), "<Gull> stopped. No goods.");
  EXPECT_EQ(Text(1), "<Gull> stopped.");
  EXPECT_EQ(Text(2), "Feast in <Tortuga>");

  std::u16string text;
  // Kinds outside the handled set, here 0 and 73, render as ERROR.
  book.GetMessageText(CMessage{0, -1, -1, -1, {}}, text);
  EXPECT_EQ(text, u"ERROR");
  book.GetMessageText(CMessage{73, -1, -1, -1, {}}, text);
  EXPECT_EQ(text, u"ERROR");
}
