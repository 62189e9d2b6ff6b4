// The pointer list: 1-based access, Locate through its hash index after appends and removals,
// duplicate removal keeping first occurrences, the first null entry through every change, and
// content replaced whole.
#include <gtest/gtest.h>

#include <random>
#include <string>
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

// FirstNull remembers the leading run without null between calls; after every kind of change it
// must agree with a plain scan, on short (inline) and long lists alike.
TEST(MoxListPtr, FirstNullAgreesWithAScanThroughEveryChange)
{
  std::vector<Item> items(64);
  for (size_t k = 0; k < items.size(); ++k)
    items[k].value = static_cast<int>(k);
  auto scan = [](const MoxListPtr<Item>& iList) {
    for (int i = 1; i <= iList.Size(); ++i)
      if (iList[i] == nullptr)
        return i;
    return 0;
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    MoxListPtr<Item> list;
    MoxListPtr<Item> other;
    auto pick = [&]() -> Item* {
      return random() % 8 == 0 ? nullptr : &items[random() % items.size()];
    };
    for (int op = 0; op < 400; ++op) {
      const int size = list.Size();
      const int position = size > 0 ? 1 + static_cast<int>(random() % static_cast<unsigned>(size)) : 1;
      switch (random() % 10) {
        case 0:
        case 1:
        case 2: list.Append(pick()); break;
        case 3: list.Set(position, pick()); break;
        case 4: list.RemovePosition(position); break;
        case 5:
          list.KeepFrom(position, [&](Item* iItem, int) { return (iItem != nullptr && iItem->value % 3 != 0) || random() % 2 == 0; });
          break;
        case 6: if (random() % 8 == 0) list.RemoveDuplicates(nullptr); break;
        case 7: if (random() % 16 == 0) list.RemoveAll(1); break;
        case 8: other.Append(pick()); list.Append(other); break;
        case 9:
          if (random() % 8 == 0) {
            other = list;
            list = other;
          }
          break;
      }
      if (random() % 3 == 0) {
        ASSERT_EQ(list.FirstNull(), scan(list)) << "seed " << seed << ", change " << op;
      }
    }
    EXPECT_EQ(list.FirstNull(), scan(list));
  }
}

// Assign replaces the whole content, from inline to heap and back, keeping the tag; the hash
// index and the first null entry follow the new entries.
TEST(MoxListPtr, AssignReplacesTheEntriesWhateverTheListHeld)
{
  std::vector<Item> items(64);
  for (int held : {0, 3, 30}) {
    for (int count : {0, 1, 3, 4, 5, 20}) {
      MoxListPtr<Item> list;
      list.SetTag(77);
      for (int k = 0; k < held; ++k)
        list.Append(&items[static_cast<size_t>(40 + k % 20)]);
      if (held > 0) {
        EXPECT_EQ(list.Locate(&items[40], 1), 1);  // builds the index of a long list
      }
      std::vector<Item*> given;
      for (int k = 0; k < count; ++k)
        given.push_back(k == 2 ? nullptr : &items[static_cast<size_t>(k)]);
      list.Assign(given.data(), count);
      const std::string where = "held " + std::to_string(held) + ", given " + std::to_string(count);
      ASSERT_EQ(list.Size(), count) << where;
      for (int k = 0; k < count; ++k)
        EXPECT_EQ(list[k + 1], given[static_cast<size_t>(k)]) << where;
      EXPECT_EQ(list.Tag(), 77u) << where;
      EXPECT_EQ(list.Locate(&items[40], 1), 0) << where;
      EXPECT_EQ(list.FirstNull(), count > 2 ? 3 : 0) << where;
      if (count > 4) {
        EXPECT_EQ(list.Locate(&items[static_cast<size_t>(count - 1)], 1), count) << where;
      }
      list.Append(&items[63]);
      EXPECT_EQ(list.Locate(&items[63], 1), count + 1) << where;
    }
  }
}
