// MoxSmoRailLimiter: a caller's say over the rails of a ring before the extrude operator builds
// it. The operator asks once per rail, after it has chosen the rail's direction and length, and
// scales the rail by the share returned. A share of 0 leaves the loop vertex without a rail: the
// ring's faces at that vertex are left out, so the ring grows only along the stretches of the
// loop whose ends have room.
#pragma once

#include "MoxMathVector.h"

class MoxSobVertex;

class MoxSmoRailLimiter
{
public:
  virtual ~MoxSmoRailLimiter() = default;
  // The share of the rail iRail (from the loop vertex iVertex) to keep, in [0, 1].
  virtual double Limit(const MoxSobVertex* iVertex, const MoxMathVector& iRail) = 0;
};
