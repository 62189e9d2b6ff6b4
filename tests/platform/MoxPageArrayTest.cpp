// MoxPageArray: values survive every growth (the pages are remapped, not copied), appends of
// many values at once, reuse after Release.
#include <gtest/gtest.h>

#include "MoxPageArray.h"

TEST(MoxPageArray, KeepsItsValuesThroughGrowthAndRelease)
{
  MoxPageArray<long long> values;
  EXPECT_TRUE(values.empty());
  for (long long k = 0; k < 3000000; ++k)
    values.push_back(k * 7);
  ASSERT_EQ(values.size(), 3000000u);
  bool kept = true;
  for (size_t k = 0; k < values.size(); ++k)
    kept = kept && values[k] == static_cast<long long>(k) * 7;
  EXPECT_TRUE(kept);

  const long long more[3] = {-1, -2, -3};
  values.Append(more, 3);
  EXPECT_EQ(values.back(), -3);
  values.Truncate(2);
  EXPECT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1], 7);

  values.Release();
  EXPECT_TRUE(values.empty());
  values.Assign(5, 42);
  EXPECT_EQ(values.size(), 5u);
  EXPECT_EQ(values[4], 42);
}
