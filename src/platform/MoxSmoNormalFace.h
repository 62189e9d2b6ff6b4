// NormalFace: unit normal of a face by Newell's method; the zero vector for a null or
// degenerate face.
#pragma once

#include "MoxMathVector.h"

class MoxSobFace;

MoxMathVector NormalFace(const MoxSobFace* iFace);
