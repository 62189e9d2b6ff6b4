// ScanBoxes: the brute-force answer a box index must give: the ids of the entries whose box meets
// the query, a box or query that is not finite meeting everything, in id order.
#pragma once

#include <map>
#include <vector>

#include "MoxSobFaceIndex.h"

inline std::vector<int> ScanBoxes(const std::map<int, MoxMathBox>& iEntries, const MoxMathBox& iQuery)
{
  std::vector<int> ids;
  for (const auto& entry : iEntries)
    if (!iQuery.IsFinite() || !entry.second.IsFinite() || entry.second.Meets(iQuery))
      ids.push_back(entry.first);
  return ids;
}
