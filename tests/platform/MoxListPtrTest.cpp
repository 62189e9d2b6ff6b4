// The pointer list: 1-based access, Locate through its hash index after appends and removals,
// duplicate removal keeping first occurrences.
#include <gtest/gtest.h>

#include <vector>

#include "MoxListPtr.h"

namespace
{
struct Item
{
  int value;
};
}  // namespace

TEST(MoxListPtr, LocateFindsFirstPositionsAcrossIndexRebuilds)
{
  std::vector<Item> items(100);
  MoxListPtr<Item> list;
  for (Item& item : items)
    list.Append(&item);
  list.Append(&items[3]);  // a second occurrence past the index threshold
  list.Append(nullptr);
  EXPECT_EQ(list.Size(), 102);
  EXPECT_EQ(list.Locate(&items[0], 1), 1);
  EXPECT_EQ(list.Locate(&items[99], 1), 100);
  EXPECT_EQ(list.Locate(&items[3], 1), 4);
  EXPECT_EQ(list.Locate(&items[3], 5), 101);  // from a later position
  EXPECT_EQ(list.Locate(nullptr, 1), 102);
  Item outsider{0};
  EXPECT_EQ(list.Locate(&outsider, 1), 0);

  // Appends after the index was built are found; removals shift positions.
  list.Append(&outsider);
  EXPECT_EQ(list.Locate(&outsider, 1), 103);
  list.RemovePosition(1);
  EXPECT_EQ(list.Locate(&items[0], 1), 0);
  EXPECT_EQ(list.Locate(&items[1], 1), 1);
  EXPECT_EQ(list.Locate(&outsider, 1), 102);
  list.Set(1, &items[50]);
  EXPECT_EQ(list.Locate(&items[50], 1), 1);
  list.RemoveAll(1);
  EXPECT_EQ(list.Size(), 0);
  EXPECT_EQ(list.Locate(&items[50], 1), 0);
  list.Append(&items[7]);
  EXPECT_EQ(list.Locate(&items[7], 1), 1);
}

TEST(MoxListPtr, RemoveDuplicatesKeepsFirstOccurrencesInOrder)
{
  Item a{1}, b{2}, c{3};
  MoxListPtr<Item> list;
  for (Item* item : {&b, &a, &b, &c, &a, &b})
    list.Append(item);
  list.RemoveDuplicates(nullptr);
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list[1], &b);
  EXPECT_EQ(list[2], &a);
  EXPECT_EQ(list[3], &c);
}

TEST(MoxListPtr, AppendOfAListAndOfItself)
{
  Item a{1}, b{2};
  MoxListPtr<Item> list, other;
  other.Append(&a);
  other.Append(&b);
  list.Append(other);
  list.Append(list);
  ASSERT_EQ(list.Size(), 4);
  EXPECT_EQ(list[3], &a);
  EXPECT_EQ(list[4], &b);
}
