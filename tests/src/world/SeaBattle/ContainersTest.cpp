// The keyed ship and cannon lists with their iterators, and the harbour's berth table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeaBattle/BerthTable.h"
#include "SeaBattle/ShipContainer.h"
#include "kestrand/Exception.h"
#include "support/LogCapture.h"

namespace {

// Only the addresses of these ints matter: they serve as the lists' keys, and d is never added, so
// it stands for a key that is not in the list.
int a, b, c, d;

// Collects the keys from head to tail. Add puts each new object at the head, so a walk sees them
// newest first.
std::vector<const void*> Walk(CShipContainer& list) {
  std::vector<const void*> keys;
  for (CShipContainerIterator it(list); !it.AtEnd(); it.Next()) keys.push_back(it.Key());
  return keys;
}

template <class F>
std::string Thrown(F&& f) {
  try {
    f();
  } catch (const CException& e) {
    return e.Text();
  }
  return "";
}

TEST(ShipContainer, AWalkMeetsTheObjectsInReverseOrderOfAdding) {
  CShipContainer list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(Walk(list), (std::vector<const void*>{&c, &b, &a}));
  CShipContainerIterator back(list);
  // The tail holds the object added first, here a.
  back.ResetToTail();
  EXPECT_TRUE(back.IsKey(&a));

  EXPECT_EQ(Thrown([&] { list.Add(&b); }), "Ship already Added into the CShipContainer");
  EXPECT_EQ(Thrown([&] { list.Remove(&d); }), "the ship you want to delete does not exist in the ShipContainer (I)");
  EXPECT_EQ(Walk(list), (std::vector<const void*>{&c, &b, &a}));  // a failed call changes nothing
  // Emptied before the list dies, since destroying a list that still holds objects logs a failure
  // (see the last ShipContainer test).
  for (const void* key : {&a, &b, &c}) list.Remove(key);
}

TEST(ShipContainer, RemovingTheNodeUnderAnIteratorMovesItOn) {
  struct SCase {
    const char* name;
    int* standOn;  // list c, b, a from the head
    int* removed;
    const void* after;
    bool atEnd;
  };
  const SCase cases[] = {
      {"middle node: to the next", &b, &b, &a, false},
      {"first node: to the next", &c, &c, &b, false},
      {"last node: back to the one before", &a, &a, &b, false},
      {"another node: stays", &b, &c, &b, false},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    CShipContainer list;
    for (int* key : {&a, &b, &c}) list.Add(key);
    CShipContainerIterator it(list);
    while (!it.IsKey(t.standOn)) it.Next();
    list.Remove(t.removed);
    EXPECT_EQ(it.Key(), t.after);
    EXPECT_EQ(it.AtEnd(), t.atEnd);
    // Removes the rest, so the list ends up empty with the iterator still attached.
    for (int* key : {&a, &b, &c})
      if (key != t.removed) list.Remove(key);
    EXPECT_TRUE(it.AtEnd());  // the list emptied under it
  }
}

TEST(ShipContainer, AnIteratorOnAnEmptyListIsAtItsEndUntilAnObjectComes) {
  CCannonContainer list;
  CCannonContainerIterator it(list);
  EXPECT_TRUE(it.AtEnd());
  EXPECT_EQ(it.Key(), nullptr);
  list.Add(&a);
  EXPECT_FALSE(it.AtEnd());
  EXPECT_TRUE(it.IsKey(&a));
  it.Next();  // the last node: at the end, still standing on it
  EXPECT_TRUE(it.AtEnd());
  EXPECT_TRUE(it.IsKey(&a));
  EXPECT_EQ(Thrown([&] { list.Add(&a); }), "Cannon already Added into the CCannonContainer");
  list.Remove(&a);
  // The second Remove of the same key must throw. Only the fact that it throws is checked, not its
  // text.
  EXPECT_NE(Thrown([&] { list.Remove(&a); }), "");
}

TEST(ShipContainer, ADestroyedListThatStillHoldsObjectsLogsTheFailureAndFreesThem) {
  CLogCapture log;
  {
    CShipContainer ships;
    ships.Add(&a);
    ships.Add(&b);
    CCannonContainer cannons;
    cannons.Add(&c);
  }
  EXPECT_NE(log.Text().find("destructor-call on a NOT empty ShipContainer!"), std::string::npos);
  EXPECT_NE(log.Text().find("destructor-call on a NOT empty CannonContainer!"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Berths

CBerthTable Full(int n, std::initializer_list<int> kinds) {
  CBerthTable table;
  std::vector<CBerthTable::SPlace> places(n);
  // Berth i lies at (10i, 20i). Only the count and the berth indices matter to the tests.
  for (int i = 0; i < n; ++i) places[i] = {10 * i, 20 * i};
  table.Init(n, places.data());
  // Keys run from 100 upward, so the k-th kind given goes to key 100+k in berth k.
  int id = 100;
  for (int kind : kinds) table.Insert(id++, kind);
  return table;
}

TEST(BerthTable, AFullTableGivesAHigherKindTheFirstBerthOfALowerKindAndKindZeroNone) {
  // Berths 0..3 hold kinds 3, 1, 0 and 2. Key 200 of kind 2 takes berth 1 (kind 1) and 201 takes
  // berth 2 (kind 0). After that every berth holds kind 2 or above, so 202 gets nothing, while 205
  // of kind 4 takes berth 0 (kind 3).
  CBerthTable table = Full(4, {3, 1, 0, 2});
  EXPECT_EQ(table.Insert(200, 2), 1);  // the first berth below kind 2
  EXPECT_EQ(table.GetKey(1), 200);
  EXPECT_EQ(table.GetKind(1), 2);
  EXPECT_EQ(table.Insert(201, 2), 2);
  EXPECT_EQ(table.Insert(202, 2), -1);  // nothing below 2 is left
  EXPECT_EQ(table.Insert(203, 0), -1);
  EXPECT_EQ(table.Insert(204, 6), -1);  // kinds above 5 take over nothing
  EXPECT_EQ(table.Insert(205, 4), 0);
}

TEST(BerthTable, TheBerthFreedLastGoesFirstEvenBeforeALowerFreeOne) {
  // Keys 100..103 fill berths 0..3, and berths 4 and 5 are free.
  CBerthTable table = Full(6, {0, 0, 0, 0});
  EXPECT_EQ(table.Remove(101), 1);
  EXPECT_EQ(table.Remove(103), 3);
  // Berth 3 was freed last, so it is reused first, then berth 1, and only then the never-used
  // berth 4.
  EXPECT_EQ(table.Insert(300, 0), 3);
  EXPECT_EQ(table.Insert(301, 0), 1);
  EXPECT_EQ(table.Insert(302, 0), 4);
  EXPECT_EQ(table.Find(302), 4);
  EXPECT_EQ(table.Find(999), -1);
  EXPECT_EQ(table.Remove(999), 6);  // not found: the count

  // A table without berths in use gives none, not the berth 0 it was cleared to.
  CBerthTable empty;
  EXPECT_EQ(empty.Insert(1, 0), -1);
  empty.Init(300, nullptr);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(BerthTable, TheHeadingCountsEighthsOfATurn) {
  CBerthTable table;
  // Direction 2 gives π/2, a quarter turn, so each step of the direction is π/4.
  table.SetDirection(2);
  EXPECT_NEAR(table.GetHeading(), 1.5707964f, 1e-6f);
  std::vector<CBerthTable::SPlace> many(300);
  table.Init(300, many.data());
  // 300 places are capped at 256 berths.
  EXPECT_EQ(table.GetCount(), 256);
}

}  // namespace
