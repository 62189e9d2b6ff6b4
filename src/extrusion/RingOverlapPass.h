// RingOverlapPass: the overlap pass of the twisted-ring test. Every face F of a list is compared,
// on the plane fitted to the corners of all other faces of the list, with each other face G whose
// edges are not too steep to that plane; F and then G are appended to oCrossing when their
// projected outlines cross there and also on the plane fitted to the corners of F and G alone
// (seen along one plane for the whole ring, faces of a rough or curved ring that lie one above
// the other would seem to overlap). Duplicates are removed at the end, first occurrences kept.
// Returns 0, or the failure of a plane fit (nothing appended then).
//
// Lists of up to iDirectUpTo live faces fit one plane per face. Longer lists fit one plane to all
// corners of the list: where every corner of F is also a corner of another face (the usual
// case), that is the same point set as "all faces but F"; where F has corners of its own, its
// plane comes from the same sums with those corners taken out. Only pairs whose reach boxes can
// meet are compared, found through a spatial index of the faces' boxes on the list's plane,
// widened for a face with a plane of its own by how far the two planes' projections can differ.
#pragma once

#include "MoxListPtr.h"
#include "MoxMathPlane.h"
#include "MoxSobDiag.h"

class MoxSmaMeshExtrapoleCx2;

const int kMoxRingOverlapDirectUpTo = 24;

// The plane a long list's pass fits to the corners of its live faces, with those corners in order
// of first occurrence: handed back (fitted set) so that a caller asking about the same corners
// need not gather and fit them again. A short list's pass leaves it unfitted.
struct MoxRingCornerPlane
{
  bool fitted = false;
  MoxMathPlane plane;
  MoxListPtrMoxSobVertex corners;
};

MoxSobDiag MoxRingOverlapPass(MoxSmaMeshExtrapoleCx2& iOperator, const MoxListPtrMoxSobFace& iFaces,
                              MoxListPtrMoxSobFace& oCrossing,
                              int iDirectUpTo = kMoxRingOverlapDirectUpTo,
                              MoxRingCornerPlane* oPlane = nullptr);
