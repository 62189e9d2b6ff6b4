// Plane construction and orthogonal projection.
#include "MoxMathPlane.h"

// Both constructors bring the normal to unit length, which Project relies on when it steps back
// along the normal by the signed distance.
MoxMathPlane::MoxMathPlane(const MoxMathPoint& iOrigin, const MoxMathVector& iNormal)
  : _Origin(iOrigin), _Normal(iNormal)
{
  if (_Normal.Normalize() == 0)
    _Normal = MoxMathVector();
}

// Swapping iP2 and iP3 flips the normal and so the sign of SignedDistance.
MoxMathPlane::MoxMathPlane(const MoxMathPoint& iP1, const MoxMathPoint& iP2, const MoxMathPoint& iP3)
  : _Origin(iP1), _Normal((iP2 - iP1).Cross(iP3 - iP1))
{
  if (_Normal.Normalize() == 0)
    _Normal = MoxMathVector();
}

MoxMathPoint MoxMathPlane::Project(const MoxMathPoint& iPoint) const
{
  return iPoint - _Normal * SignedDistance(iPoint);
}
