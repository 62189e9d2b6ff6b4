// MoxMathVector: a 3D vector of doubles. GetAngleTo gives radians in [0, MoxPI] and NaN when
// either vector is zero; Normalize leaves a zero (or non-finite) vector as it is and returns 0.
#pragma once

#include <cmath>
#include <limits>

const double MoxPI = 3.14159265358979323846;

class MoxMathVector
{
public:
  MoxMathVector() = default;
  MoxMathVector(double iX, double iY, double iZ) : x(iX), y(iY), z(iZ) {}
  explicit MoxMathVector(const double iXYZ[3]) : x(iXYZ[0]), y(iXYZ[1]), z(iXYZ[2]) {}

  double SquareNorm() const { return x * x + y * y + z * z; }
  double Norm() const { return std::sqrt(SquareNorm()); }
  // Makes the vector unit length; returns 1, or 0 (vector unchanged) when it cannot.
  int Normalize()
  {
    const double norm = Norm();
    if (!(norm > 0.0) || !std::isfinite(norm))
      return 0;
    x /= norm;
    y /= norm;
    z /= norm;
    return 1;
  }
  double Dot(const MoxMathVector& iOther) const { return x * iOther.x + y * iOther.y + z * iOther.z; }
  MoxMathVector Cross(const MoxMathVector& iOther) const
  {
    return MoxMathVector(y * iOther.z - z * iOther.y, z * iOther.x - x * iOther.z,
                         x * iOther.y - y * iOther.x);
  }
  // Angle in radians between the two directions, in [0, MoxPI]; NaN when either is zero.
  double GetAngleTo(const MoxMathVector& iOther) const
  {
    const double norms = Norm() * iOther.Norm();
    if (!(norms > 0.0))
      return std::numeric_limits<double>::quiet_NaN();
    // atan2 of |a x b| and a.b keeps precision near 0 and MoxPI.
    return std::atan2(Cross(iOther).Norm(), Dot(iOther));
  }

  MoxMathVector operator+(const MoxMathVector& iOther) const
  {
    return MoxMathVector(x + iOther.x, y + iOther.y, z + iOther.z);
  }
  MoxMathVector operator-(const MoxMathVector& iOther) const
  {
    return MoxMathVector(x - iOther.x, y - iOther.y, z - iOther.z);
  }
  MoxMathVector operator-() const { return MoxMathVector(-x, -y, -z); }
  MoxMathVector operator*(double iFactor) const { return MoxMathVector(x * iFactor, y * iFactor, z * iFactor); }
  MoxMathVector& operator+=(const MoxMathVector& iOther)
  {
    x += iOther.x;
    y += iOther.y;
    z += iOther.z;
    return *this;
  }
  MoxMathVector& operator*=(double iFactor)
  {
    x *= iFactor;
    y *= iFactor;
    z *= iFactor;
    return *this;
  }
  // Dot product.
  double operator*(const MoxMathVector& iOther) const { return Dot(iOther); }
  // Cross product.
  MoxMathVector operator^(const MoxMathVector& iOther) const { return Cross(iOther); }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
