// MoxIdMap against std::unordered_map: the same answers through growth, overwrites and clearing,
// for ids that crowd (consecutive, as ring edges are made) and ids spread far apart.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "MoxIdMap.h"

TEST(MoxIdMap, AnswersAsAHashMapThroughGrowthOverwritesAndClearing)
{
  struct Case
  {
    const char* name;
    int first;
    int stride;
  };
  const Case cases[] = {{"consecutive", 0, 1}, {"strided by a power of two", 7, 1024}, {"far apart", 1000000, 977}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoxIdMap map;
    std::unordered_map<int, int> reference;
    std::mt19937 random(17);
    EXPECT_EQ(map.Get(c.first), 0);
    // The second round refills the cleared map with further draws from the same generator, so an
    // entry surviving Clear would disagree with the emptied reference.
    for (int round = 0; round < 2; ++round) {
      for (int k = 0; k < 5000; ++k) {
        // 5000 draws over 3000 possible ids must repeat some, so Set overwrites as well as
        // inserts. With first 7 and stride 1024 the largest id is 7 + 1024 * 2999 = 3070983.
        const int id = c.first + c.stride * static_cast<int>(random() % 3000);
        // Values start at 1 because Get answers 0 for an absent id.
        const int value = 1 + static_cast<int>(random() % 50);
        map.Set(id, value);
        reference[id] = value;
      }
      EXPECT_EQ(map.Size(), reference.size());
      bool same = true;
      // Steps 3000 to 3099 lie past every id drawn, so absent ids are always probed too.
      for (int k = 0; k < 3100; ++k) {
        const int id = c.first + c.stride * k;
        const auto found = reference.find(id);
        same = same && map.Get(id) == (found == reference.end() ? 0 : found->second);
        same = same && map.Contains(id) == (found != reference.end());
      }
      EXPECT_TRUE(same);
      map.Clear();
      reference.clear();
      EXPECT_EQ(map.Size(), 0u);
      EXPECT_FALSE(map.Contains(c.first));
    }
  }
}
