// The pointer list's storage: entries held inside the list up to a few, on the heap past that,
// with copies, moves, self-appends and reuse after RemoveAll keeping every entry and every
// Locate answer, whatever the size.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MoxListPtr.h"

namespace
{
struct Item
{
  int value;
};

// Entries 1..n of iList are &iItems[0..n) in order and each is located at its position.
void ExpectHolds(const MoxListPtr<Item>& iList, std::vector<Item>& iItems, int iN)
{
  ASSERT_EQ(iList.Size(), iN);
  for (int i = 1; i <= iN; ++i) {
    ASSERT_EQ(iList[i], &iItems[static_cast<size_t>(i - 1)]) << "entry " << i;
    ASSERT_EQ(iList.Locate(&iItems[static_cast<size_t>(i - 1)], 1), i) << "entry " << i;
  }
}
}  // namespace

TEST(MoxListPtrStorage, KeepsEntriesAcrossCopiesMovesAndGrowth)
{
  // Sizes round the inline capacity and the index threshold.
  for (int n : {0, 1, 3, 4, 5, 8, 16, 17, 40}) {
    SCOPED_TRACE(n);
    std::vector<Item> items(static_cast<size_t>(2 * n + 1));
    MoxListPtr<Item> list;
    list.SetTag(0xfffffffdu);  // the holder's bytes: kept through growth, never copied
    for (int i = 0; i < n; ++i)
      list.Append(&items[static_cast<size_t>(i)]);
    ExpectHolds(list, items, n);
    EXPECT_EQ(list.Tag(), 0xfffffffdu);

    MoxListPtr<Item> copy(list);
    ExpectHolds(copy, items, n);
    EXPECT_EQ(copy.Tag(), 0u);
    MoxListPtr<Item> assigned;
    assigned.SetTag(7);
    assigned.Append(&items[static_cast<size_t>(2 * n)]);
    assigned = list;
    ExpectHolds(assigned, items, n);
    EXPECT_EQ(assigned.Tag(), 7u);

    MoxListPtr<Item> moved(std::move(copy));
    ExpectHolds(moved, items, n);
    EXPECT_EQ(copy.Size(), 0);
    EXPECT_EQ(moved.Tag(), 0u);
    copy.Append(&items[0 < n ? 0 : 2 * n]);  // a moved-from list is usable
    EXPECT_EQ(copy.Size(), 1);
    MoxListPtr<Item> moveAssigned;
    moveAssigned = std::move(moved);
    ExpectHolds(moveAssigned, items, n);

    // Appending a list to itself doubles it, also when that moves it to the heap.
    list.Append(list);
    ASSERT_EQ(list.Size(), 2 * n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(list[n + i], &items[static_cast<size_t>(i - 1)]);
      EXPECT_EQ(list.Locate(&items[static_cast<size_t>(i - 1)], i + 1), n + i);
    }

    EXPECT_EQ(list.Tag(), 0xfffffffdu);

    // Emptied and refilled with other entries: no stale position is found.
    list.RemoveAll(1);
    for (int i = n; i < 2 * n; ++i)
      list.Append(&items[static_cast<size_t>(i)]);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(list.Locate(&items[static_cast<size_t>(i)], 1), 0);
      EXPECT_EQ(list.Locate(&items[static_cast<size_t>(n + i)], 1), i + 1);
    }
  }
}

TEST(MoxListPtrStorage, LocateStaysRightAfterRemovalsAndDuplicateRemovalOnLongLists)
{
  std::vector<Item> items(64);
  MoxListPtr<Item> list;
  for (int round = 0; round < 2; ++round)
    for (Item& item : items)
      list.Append(&item);
  ASSERT_EQ(list.Locate(&items[10], 1), 11);  // builds the index
  list.RemoveDuplicates(nullptr);
  ExpectHolds(list, items, 64);
  list.RemovePosition(1);
  EXPECT_EQ(list.Locate(&items[0], 1), 0);
  EXPECT_EQ(list.Locate(&items[63], 1), 63);
  list.Set(5, nullptr);
  EXPECT_EQ(list.Locate(nullptr, 1), 5);
  EXPECT_EQ(list.Locate(&items[5], 1), 0);
}
