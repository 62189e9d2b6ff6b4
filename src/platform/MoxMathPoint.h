// MoxMathPoint: a 3D point of doubles; differences of points are vectors.
#pragma once

#include "MoxMathVector.h"

// Keeps positions apart from displacements: subtracting two points gives a vector, and adding or
// subtracting a vector gives a moved point.
class MoxMathPoint
{
public:
  MoxMathPoint() = default;
  MoxMathPoint(double iX, double iY, double iZ) : x(iX), y(iY), z(iZ) {}
  // Reads three doubles, so iXYZ must not be null; explicit stops an array from silently becoming
  // a point.
  explicit MoxMathPoint(const double iXYZ[3]) : x(iXYZ[0]), y(iXYZ[1]), z(iXYZ[2]) {}

  // Compare the result with a squared length: (0,0,0) to (1,2,2) gives 9, where DistanceTo gives
  // 3.
  double SquareDistanceTo(const MoxMathPoint& iOther) const
  {
    const double dx = x - iOther.x, dy = y - iOther.y, dz = z - iOther.z;
    return dx * dx + dy * dy + dz * dz;
  }
  double DistanceTo(const MoxMathPoint& iOther) const { return std::sqrt(SquareDistanceTo(iOther)); }

  MoxMathVector operator-(const MoxMathPoint& iOther) const
  {
    return MoxMathVector(x - iOther.x, y - iOther.y, z - iOther.z);
  }
  MoxMathPoint operator+(const MoxMathVector& iVector) const
  {
    return MoxMathPoint(x + iVector.x, y + iVector.y, z + iVector.z);
  }
  MoxMathPoint operator-(const MoxMathVector& iVector) const
  {
    return MoxMathPoint(x - iVector.x, y - iVector.y, z - iVector.z);
  }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
