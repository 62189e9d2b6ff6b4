// Order of the principal axes of a point set: the solver's three eigenvalues sorted by
// decreasing absolute value (strict comparisons, so among equal values the lower index comes
// first), and the sign applied to each reordered eigenvector so that the axes keep the
// handedness of the solver's eigenvector matrix. Axis 1 is never negated.
#pragma once

#include <cmath>

struct MoxInertiaAxesOrder
{
  int index[3];  // solver column of axis 1, 2, 3
  int sign[3];   // +1 or -1 applied to that column
};

inline MoxInertiaAxesOrder MoxOrderInertiaAxes(const double iEigenValues[3])
{
  const double a0 = std::fabs(iEigenValues[0]);
  const double a1 = std::fabs(iEigenValues[1]);
  const double a2 = std::fabs(iEigenValues[2]);
  if (a1 > a0) {
    if (a2 > a1)
      return {{2, 1, 0}, {1, -1, 1}};
    if (a2 > a0)
      return {{1, 2, 0}, {1, 1, 1}};
    return {{1, 0, 2}, {1, -1, 1}};
  }
  if (a2 > a0)
    return {{2, 0, 1}, {1, -1, -1}};
  if (a2 > a1)
    return {{0, 2, 1}, {1, 1, -1}};
  return {{0, 1, 2}, {1, 1, 1}};
}
