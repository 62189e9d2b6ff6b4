// NormalFace: unit normal of a face by Newell's method; the zero vector for a null or
// degenerate face. NormalOfCorners: the same from the corner coordinates already read, in
// cycle order (iCorners[0 .. iNbCorners - 1]), for callers that read a face's corners once.
#pragma once

#include "MoxMathVector.h"

class MoxSobFace;

MoxMathVector NormalFace(const MoxSobFace* iFace);
MoxMathVector NormalOfCorners(const double* const* iCorners, int iNbCorners);
