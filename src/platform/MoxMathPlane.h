// MoxMathPlane: an origin and a unit normal. A plane built from a zero normal, or from three
// points in line, keeps a zero normal; projecting onto it leaves a point where it is.
#pragma once

#include "MoxMathPoint.h"

class MoxMathPlane
{
public:
  // The plane z = 0 through the origin.
  MoxMathPlane() : _Normal(0.0, 0.0, 1.0) {}
  MoxMathPlane(const MoxMathPoint& iOrigin, const MoxMathVector& iNormal);
  MoxMathPlane(const MoxMathPoint& iP1, const MoxMathPoint& iP2, const MoxMathPoint& iP3);

  const MoxMathPoint& GetOrigin() const { return _Origin; }
  const MoxMathVector& GetNormal() const { return _Normal; }
  // Orthogonal projection of a point onto the plane.
  MoxMathPoint Project(const MoxMathPoint& iPoint) const;
  // Signed distance along the normal.
  double SignedDistance(const MoxMathPoint& iPoint) const { return (iPoint - _Origin).Dot(_Normal); }

private:
  MoxMathPoint _Origin;
  MoxMathVector _Normal;
};
