/*
 * Exercises LetterHandler with one test letter class registered under three type ids, over a world
 * of real traders. Letters are made from a create record and delivered to mailboxes, or published
 * to the chronicle. They are aged out by PruneMailbox and DailyStep, saved and loaded byte for
 * byte, and cleared by a new game. The fixture resets the handler in its constructor and
 * destructor, adds a player a and a trader b, and records every sound effect in sounds. A final
 * test replaces several letter classes with a capturing creator to see which records the news
 * services hand over.
 */
#include "Simulation/Events/LetterHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/SfxPlayer.h"
#include "Simulation/Events/LetterRecords.h"
#include "Simulation/Events/MessageSystem.h"
#include "Simulation/Events/NewsServices.h"
#include "Simulation/Names.h"
#include "Simulation/Options.h"
#include "Simulation/Random.h"
#include "Synchronisation/Synchronisation.h"
#include "support/DamagedImages.h"
#include "support/MailImage.h"
#include "support/TraderWorld.h"

// The letter handler over real traders: letters of three test classes (a letter, an order and
// a chronicle entry, under the type ids the game leaves unused) delivered, published, aged,
// saved and loaded; and the news services that the towns, traders and convoys post to.
namespace {
// Any record whose value is kDecline makes CTestLetter::Create return null, which is how a
// declining class is tested.
enum : int32_t { kLetterType = 21, kEntryType = 26, kOrderType = 41, kDecline = 0xDEC };

// The record the test class reads: the base create record plus a recipient and a value that is
// stored in the letter.
struct STestRecord : SCreateRecord {
  CHaendlerHandle recipient;
  uint16_t value = 0;
};

class CTestLetter : public CLetterBase {
 public:
  CTestLetter(CLetterHandle handle, uint32_t type) : CLetterBase(handle, type) {}
  void GetText(std::u16string& out) const override { out = u"text"; }
  void GetHeader(std::u16string& out) const override { out = u"header"; }
  // The category follows the type: an order, a chronicle entry, or a plain letter for any other
  // type.
  int32_t GetCategory() const override {
    return GetType() == kOrderType ? kCategoryOrder : GetType() == kEntryType ? kCategoryChronicle : kCategoryLetter;
  }
  // The value is written after the base block, and Load reads it back in the same order; the two
  // must stay paired.
  void Save(MemStream& stream) const override {
    CLetterBase::Save(stream);
    stream.WriteU16(value);
  }
  void Load(MemStream& stream, uint32_t version) override {
    CLetterBase::Load(stream, version);
    value = stream.ReadU16();
  }

  // The cast assumes every creation of these types passes an STestRecord. Entries are published;
  // other types go to the recipient, and an empty recipient leaves the letter in no mailbox.
  static CLetterBase* Create(CLetterHandle handle, const SCreateRecord& record) {
    const auto& r = static_cast<const STestRecord&>(record);
    if (r.value == kDecline) return nullptr;
    auto letter = std::make_unique<CTestLetter>(handle, static_cast<uint32_t>(r.m_iType));
    letter->value = r.value;
    if (r.m_iType == kEntryType)
      letter->Publish();
    else
      letter->Deliver(r.recipient);
    return letter.release();
  }
  // Starts from an empty handle and type 0, and lets Load fill in the saved letter.
  static CLetterBase* Read(MemStream& stream, uint32_t version) {
    auto letter = std::make_unique<CTestLetter>(CLetterHandle(), 0);
    letter->Load(stream, version);
    return letter.release();
  }

  uint16_t value = 0;
};

// Registered when the namespace-scope value is initialised, before any test runs. The chain of &&
// stops at the first registration that returns false.
const bool g_registered = RegisterLetterClass(kLetterType, CTestLetter::Create, CTestLetter::Read) &&
                          RegisterLetterClass(kEntryType, CTestLetter::Create, CTestLetter::Read) &&
                          RegisterLetterClass(kOrderType, CTestLetter::Create, CTestLetter::Read);

// A world whose start time the chime test sets.
class CLetterWorld : public CTraderWorld {
 public:
  uint32_t GetStartTime() override { return startTime; }
  uint32_t startTime = 0;
};

class LetterHandlerTest : public ::testing::Test {
 protected:
  LetterHandlerTest() {
    handler.Reset();
    a = world.AddPlayer().GetHandle();
    b = world.AddTrader().GetHandle();
    // The sound callback captures this, so the destructor clears it before the fixture goes away.
    SetSfxPlayer([this](int effect) { sounds.push_back(effect); });
  }
  ~LetterHandlerTest() override {
    SetSfxPlayer(nullptr);
    handler.Reset();
  }

  // The value defaults to 1, so a letter is made unless a test asks for kDecline.
  CLetterBase* Create(int32_t type, CHaendlerHandle recipient = {}, uint16_t value = 1) {
    STestRecord record;
    record.m_iType = type;
    record.recipient = recipient;
    record.value = value;
    return handler.CreateAndGet(record);
  }
  // Copies a handle list in its own order, front first.
  static std::vector<CLetterHandle> List(const THandleList<CLetterHandle>& list) {
    return {list.begin(), list.end()};
  }
  std::vector<CLetterHandle> Mailbox(CHaendlerHandle trader) { return List(trader.Get()->GetLetters()); }
  std::vector<CLetterHandle> Chronicle() { return List(handler.GetChronicle()); }
  void At(uint32_t time) { GetWelt().SetTime(time); }

  CLetterWorld world;
  LetterHandler& handler = GetLetterHandler();
  CHaendlerHandle a, b;
  std::vector<int> sounds;
  // A base time far from zero. Each test adds tick offsets to it, such as the ageing limits below.
  static constexpr uint32_t kT = 1000 * CWelt::kTicksPerDay;
};
}  // namespace

TEST_F(LetterHandlerTest, DeliveryPutsALetterOnceAtTheFrontOfOneMailbox) {
  At(kT);
  CLetterBase* first = Create(kLetterType, a);
  CLetterBase* second = Create(kLetterType, a);
  ASSERT_TRUE(first && second);
  // The newest letter goes to the front of the mailbox.
  EXPECT_EQ(Mailbox(a), (std::vector{second->GetHandle(), first->GetHandle()}));
  EXPECT_EQ(first->GetRecipient(), a);

  // Delivered again: once, at the front, with the new time.
  At(kT + 5);
  // Delivering to the same trader again keeps one copy, moves it to the front and stamps the new
  // time.
  EXPECT_TRUE(first->Deliver(a));
  EXPECT_EQ(Mailbox(a), (std::vector{first->GetHandle(), second->GetHandle()}));
  EXPECT_EQ(first->GetDeliveryTime(), kT + 5);

  // To another trader it moves; to one that is not there nothing happens.
  EXPECT_TRUE(first->Deliver(b));
  EXPECT_EQ(Mailbox(a), (std::vector{second->GetHandle()}));
  EXPECT_EQ(Mailbox(b), (std::vector{first->GetHandle()}));
  // Neither failed delivery changes the recipient, which is still b as the next check shows.
  EXPECT_FALSE(first->Deliver(CHaendlerHandle()));
  EXPECT_FALSE(first->DeliverFromNation(4, a));
  EXPECT_EQ(first->GetRecipient(), b);

  // Published it leaves the mailbox; delivered again it leaves the chronicle, even though it
  // kept its recipient while public.
  EXPECT_TRUE(first->Publish());
  EXPECT_TRUE(first->IsPublic());
  EXPECT_TRUE(Mailbox(b).empty());
  EXPECT_EQ(Chronicle(), (std::vector{first->GetHandle()}));
  EXPECT_TRUE(first->Deliver(a));
  EXPECT_FALSE(first->IsPublic());
  EXPECT_TRUE(Chronicle().empty());
  EXPECT_EQ(Mailbox(a), (std::vector{first->GetHandle(), second->GetHandle()}));

  // Removed, it leaves its list.
  handler.RemoveElement(first->GetHandle());
  EXPECT_EQ(Mailbox(a), (std::vector{second->GetHandle()}));
  // An entry that is delivered and then published ends up only in the chronicle; removing it
  // clears that list and b's mailbox.
  CLetterBase* entry = Create(kEntryType);
  ASSERT_TRUE(entry);
  entry->Deliver(b);
  entry->Publish();
  handler.RemoveElement(entry->GetHandle());
  EXPECT_TRUE(Chronicle().empty());
  EXPECT_TRUE(Mailbox(b).empty());
}

TEST_F(LetterHandlerTest, LettersAgeOutOfMailboxesAfter90DaysAndEntriesOutOfTheChronicleAfterAYear) {
  At(kT);
  const CLetterHandle letter = Create(kLetterType, a)->GetHandle();
  const CLetterHandle order = Create(kOrderType, a)->GetHandle();
  const CLetterHandle entry = Create(kEntryType)->GetHandle();
  const CLetterHandle orphan = Create(kLetterType, b)->GetHandle();
  // Offsets from kT. The letter survives 23040 ticks but not 23041, the entry survives 93440 but
  // not 93441, and the order survives every step.
  const struct {
    uint32_t after;
    bool letter, entry;
  } days[] = {{23040, true, true}, {23041, false, true}, {93440, false, true}, {93441, false, false}};
  for (const auto& day : days) {
    At(kT + day.after);
    // PruneMailbox ages the letters in a's mailbox, and DailyStep ages the chronicle entries, so
    // both run on every step.
    handler.PruneMailbox(a);
    handler.DailyStep();
    EXPECT_EQ(handler.GetElement(letter) != nullptr, day.letter) << day.after;
    EXPECT_EQ(handler.GetElement(entry) != nullptr, day.entry) << day.after;
    EXPECT_NE(handler.GetElement(order), nullptr);
  }
  EXPECT_EQ(Mailbox(a), (std::vector{order}));
  EXPECT_TRUE(Chronicle().empty());
  // The other trader's letter is not in a's mailbox and nobody pruned b.
  EXPECT_NE(handler.GetElement(orphan), nullptr);

  // A trader who leaves the game leaves his letters in no list; the next day ends them.
  CHaendler::Remove(b);
  handler.DailyStep();
  EXPECT_EQ(handler.GetElement(orphan), nullptr);
  EXPECT_NE(handler.GetElement(order), nullptr);

  // A handle that names no letter is dropped from the mailbox.
  a.Get()->GetLetters().Append(CLetterHandle::Make(40, 3));
  handler.PruneMailbox(a);
  EXPECT_EQ(Mailbox(a), (std::vector{order}));
}

TEST_F(LetterHandlerTest, TheMailChimeRingsForLettersAfterTheFirst90DaysWhenSwitchedOn) {
  // The age that decides the chime is measured from the world's start time, kT, not from zero.
  world.startTime = kT;
  const struct {
    uint32_t after;
    int32_t type;
    uint8_t chime;
    bool rings;
  } cases[] = {
      {23039, kLetterType, 1, false}, {23040, kLetterType, 1, true}, {23040, kLetterType, 0, false},
      {50000, kOrderType, 1, false},  {50000, kEntryType, 1, true},   {100, kEntryType, 1, false},
      {50000, kEntryType, 0, false},
  };
  // Each case shows the rule. The chime rings only when the option is on, at 23040 ticks or more
  // after the start, and for letters and entries but not for orders. An entry at 100 ticks stays
  // silent.
  for (const auto& c : cases) {
    sounds.clear();
    GetOptions().Settings().mailChime = c.chime;
    At(kT + c.after);
    ASSERT_TRUE(Create(c.type, a));
    EXPECT_EQ(sounds, c.rings ? std::vector{SFX_TYP_EREIGNIS_NACHRICHT} : std::vector<int>{})
        << c.after << " " << c.type << " " << int{c.chime};
  }
  // Restores the option so that later tests hear the chime again.
  GetOptions().Settings().mailChime = 1;
}

TEST_F(LetterHandlerTest, ATypeWithoutClassOrADecliningClassCreatesNothing) {
  const uint16_t capacity = handler.GetCapacity();
  // An unregistered type and a declining class both give null. Neither adds a letter, touches a
  // mailbox or changes the capacity.
  EXPECT_EQ(Create(61, a), nullptr);
  EXPECT_EQ(Create(kLetterType, a, kDecline), nullptr);
  EXPECT_EQ(handler.GetCount(), 0u);
  EXPECT_TRUE(Mailbox(a).empty());
  EXPECT_EQ(handler.GetCapacity(), capacity);

  STestRecord record;
  record.m_iType = 61;
  // Where CreateAndGet returns null, CreateElement throws for the same unregistered type.
  EXPECT_THROW(handler.CreateElement(record), CException);
  try {
    // Registering a type id a second time throws the duplicate message.
    RegisterLetterClass(kLetterType, CTestLetter::Create, CTestLetter::Read);
    FAIL() << "registered twice";
  } catch (const CException& e) {
    EXPECT_NE(std::string(e.what()).find("THandler::RegisterType : Trying to register duplicate typeid"),
              std::string::npos);
  }
}

TEST_F(LetterHandlerTest, TheTreasureMapFindsOnlyLettersThatCarryAPieceOfTheChart) {
  // A letter class that carries a map, in for a type id the game leaves unused.
  struct SMapLetter : CTestLetter, IMapLetter {
    using CTestLetter::CTestLetter;
    int32_t GetCategory() const override { return kCategoryMapLetter; }
    uint8_t GetMapLetterType() const override { return kScriptLetter; }
    CMapPos GetMapPosition() const override { return CMapPos(300, 200); }
    static CLetterBase* Create(CLetterHandle handle, const SCreateRecord& record) {
      auto letter = std::make_unique<SMapLetter>(handle, static_cast<uint32_t>(record.m_iType));
      letter->Deliver(static_cast<const STestRecord&>(record).recipient);
      return letter.release();
    }
  };
  constexpr int32_t kMapType = 23;
  // ReplaceLetterClass returns the class it replaced; it is put back at the end so later tests see
  // the original class.
  const SLetterClass replaced = ReplaceLetterClass(kMapType, {SMapLetter::Create, CTestLetter::Read});
  const CLetterHandle map = Create(kMapType, a)->GetHandle();
  const CLetterHandle plain = Create(kLetterType, a)->GetHandle();
  // GetMapLetter asks through the resolver set here, and the resolver is cleared again before the
  // test ends.
  SetMapLetterResolver(FindMapLetter);
  const IMapLetter* found = GetMapLetter(map);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetMapPosition(), CMapPos(300, 200));
  EXPECT_EQ(GetMapLetter(plain), nullptr);
  handler.RemoveElement(map);
  EXPECT_EQ(GetMapLetter(map), nullptr);  // a stale handle
  SetMapLetterResolver({});
  ReplaceLetterClass(kMapType, replaced);
}

TEST_F(LetterHandlerTest, TheSenderLineNamesTownNationOrCaptain) {
  CStadt& town = world.AddTown(1);
  CLetterBase* letter = Create(kLetterType, a);
  std::u16string text;
  EXPECT_TRUE(letter->DeliverFromNation(2, a));
  EXPECT_EQ(letter->GetSourceKind(), CLetterBase::kFromNation);
  letter->GetSenderText(text);
  EXPECT_EQ(text, GetNames().GetText(CNames::kNation, 2));

  EXPECT_TRUE(letter->DeliverFromTown(town.GetHandle(), a));
  EXPECT_EQ(letter->GetSourceValue(), town.GetHandle().GetValue());
  letter->GetSenderText(text);
  EXPECT_EQ(text, GetNames().GetTownName(town.GetHandle()));

  CHaendler& sender = world.AddTrader();
  sender.SetNames(3, 7);
  EXPECT_TRUE(letter->DeliverFromTrader(sender.GetHandle(), a));
  // A trader sender is stored as its two name numbers, 3 * 256 + 7 = 775 for SetNames(3, 7); the
  // sender text for it is empty.
  EXPECT_EQ(letter->GetSourceValue(), 3u * 256 + 7);
  letter->GetSenderText(text);
  EXPECT_TRUE(text.empty());

  // Senders that are gone leave no sender.
  EXPECT_TRUE(letter->DeliverFromTown(CStadtHandle(), a));
  EXPECT_TRUE(letter->DeliverFromCaptain(CCaptainHandle::Make(3, 1), a));
  EXPECT_TRUE(letter->DeliverFromConvoy(CConvoyHandle::Make(3, 1), a));
  EXPECT_EQ(letter->GetSourceKind(), CLetterBase::kNoSource);
}

TEST_F(LetterHandlerTest, SaveLoadSaveKeepsLettersTheChronicleAndMailboxesByteForByte) {
  At(kT);
  Create(kLetterType, a, 11);
  Create(kOrderType, a, 12)->SetRead(true);
  Create(kLetterType, b, 13)->DeliverFromNation(3, b);
  Create(kEntryType, {}, 14);
  At(kT + 9);
  Create(kEntryType, {}, 15);
  // Removing a's oldest letter frees a slot in the handler's table, so the image holds a gap
  // between used slots.
  handler.RemoveElement(Mailbox(a).back());  // a free slot in the table
  const auto save = mailimage::Save;
  const auto load = mailimage::Load;
  const std::vector<uint8_t> image = save();
  const std::vector<CLetterHandle> mailbox = Mailbox(a), chronicle = Chronicle();

  load(image);
  EXPECT_EQ(save(), image);
  EXPECT_EQ(Mailbox(a), mailbox);
  EXPECT_EQ(Chronicle(), chronicle);
  // The chronicle lists the newest entry first: value 15, created at kT + 9.
  const auto* entry = static_cast<const CTestLetter*>(handler.GetElement(chronicle.front()));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->value, 15);
  EXPECT_TRUE(entry->IsPublic());
  EXPECT_EQ(entry->GetDeliveryTime(), kT + 9);

  // Damaged letter blocks load or fail with the load error only.
  const size_t letters = MemStream::SaveTwoPass([](MemStream& s) { GetWelt().Traders().Save(s); }).size();
  CRandom random;
  random.Seed(1801);
  // Makes 1500 damaged copies from seed 1801; each must load or fail with the load error only.
  ExpectDamagedImagesLoadOrAreRefused(image, 1500, random, load, letters);
  // Loading the intact image again restores the state the last damaged copy left.
  load(image);
  EXPECT_EQ(save(), image);
}

TEST_F(LetterHandlerTest, ANewGameOrALoadEmptiesTheHandlerAndTheMessageBook) {
  Create(kLetterType, a);
  Create(kEntryType);
  GetMessageSystem().AddMessage(2, -1, -1, -1);
  // ResetGame empties the letter table, the chronicle and the message book together.
  GetSynchronisation().ResetGame();
  EXPECT_EQ(handler.GetCount(), 0u);
  EXPECT_TRUE(Chronicle().empty());
  EXPECT_EQ(GetMessageSystem().GetCount(), 0u);
}

// The towns, traders, offices and convoys post through the news services: messages reach the
// book, letters the class of their type with the record the class expects.
TEST_F(LetterHandlerTest, TheNewsSeamsPostToTheBookAndCreateLettersOfTheirTypes) {
  // Static because the capturing creator must be a lambda without captures, so it cannot hold a
  // local vector.
  static std::vector<std::vector<int32_t>> s_Records;
  // Records the type and the fields of interest for each record, then returns null, so no letter
  // is made; the count checked after the classes are restored is still 0.
  const auto capture = [](CLetterHandle, const SCreateRecord& record) -> CLetterBase* {
    std::vector<int32_t> fields{record.m_iType};
    switch (record.m_iType) {
      case NLetterType::kRats:
        for (int16_t lost : static_cast<const SRatsRecord&>(record).lost) fields.push_back(lost);
        break;
      case NLetterType::kConvoyShipLost: {
        const auto& r = static_cast<const SConvoyShipLostRecord&>(record);
        fields.insert(fields.end(), {r.shipType, r.barrels, r.cannons, r.sailors});
        break;
      }
      case NLetterType::kHostile: fields.push_back(static_cast<const SHostileRecord&>(record).nation); break;
      case NLetterType::kChronicleIndiansAttackTown:
        fields.push_back(static_cast<int32_t>(static_cast<const SIndiansAttackRecord&>(record).inhabitants));
        break;
      default: break;
    }
    s_Records.push_back(fields);
    return nullptr;
  };
  const int32_t types[] = {NLetterType::kRats, NLetterType::kConvoyShipLost, NLetterType::kHostile,
                           NLetterType::kChronicleIndiansAttackTown, NLetterType::kChroniclePlayerLevelup};
  std::vector<SLetterClass> replaced;
  for (int32_t type : types) replaced.push_back(ReplaceLetterClass(type, {capture, CTestLetter::Read}));

  CNewsServices& news = GetNewsServices();
  const CStadtHandle town = world.AddTown(0).GetHandle();
  // 70000 does not fit the record's int16 field: it arrives as 32767, as the first expected row
  // shows, while 5, 0 and -3 pass unchanged.
  const int32_t lost[4] = {5, 0, 70000, -3};
  ITownNews& townNews = news;
  ITraderNews& traderNews = news;
  IShipNews& shipNews = news;
  townNews.SendRatsLetter(town, lost);
  shipNews.SendShipLostLetter({CConvoyHandle::Make(1, 1), 6, 120, 8, 40});
  traderNews.SendLetter(NLetterType::kHostile, a, CStadtHandle(), 2);
  townNews.AddChronicle(NLetterType::kChronicleIndiansAttackTown, town, 250);
  traderNews.SendLetter(NLetterType::kChroniclePlayerLevelup, a, CStadtHandle(), 5);
  // The first value of each row is the type id that each NLetterType constant carries in these
  // records.
  EXPECT_EQ(s_Records, (std::vector<std::vector<int32_t>>{{44, 5, 0, 32767, -3},
                                                          {5, 6, 120, 8, 40},
                                                          {59, 2},
                                                          {39, 250},
                                                          {58}}));
  // Puts back every replaced class in the order they were taken.
  for (size_t i = 0; i < std::size(types); ++i) ReplaceLetterClass(types[i], replaced[i]);
  EXPECT_EQ(handler.GetCount(), 0u);

  GetMessageSystem().Clear();
  // A town's message reaches the message book, which is cleared before and after.
  townNews.AddMessage(MessageSystem::kMissionAchieved, -1, -1, -1);
  EXPECT_EQ(GetMessageSystem().GetCount(), 1u);
  GetMessageSystem().Clear();
}
