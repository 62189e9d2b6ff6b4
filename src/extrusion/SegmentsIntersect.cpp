// Placeholder until the crossing tests land.
#include "MoxSmaMeshExtrapoleCx2.h"

int MoxSmaMeshExtrapoleCx2::SegmentsIntersect(const MoxMathPoint[2], const MoxMathPoint[2], double,
                                              MoxMathPoint&)
{
  return 0;
}

bool MoxSmaMeshExtrapoleCx2::PolylinesIntersect(int, const MoxMathPoint*, int, const MoxMathPoint*)
{
  return false;
}
