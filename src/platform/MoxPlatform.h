// The platform in one include: mesh objects, lists, diagnostics, the operator framework and its
// companion operators, geometry, the debug stream and the timers.
#pragma once

#include "MoxListPtr.h"
#include "MoxLnoOutput.h"
#include "MoxMathMatrix.h"
#include "MoxMathPlane.h"
#include "MoxMathPoint.h"
#include "MoxMathVector.h"
#include "MoxSmaFillSubdivisionMeshOperator.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSmoNormalFace.h"
#include "MoxSmoSubdivisionMeshOperator.h"
#include "MoxSmoTwistAnalysis.h"
#include "MoxSmoXtrudeNEdgesOperator.h"
#include "MoxSobDiag.h"
#include "MoxSobMesh.h"
#include "MoxSobMeshFromArrays.h"
#include "MoxTimers.h"
#include "MoxTolerance.h"
