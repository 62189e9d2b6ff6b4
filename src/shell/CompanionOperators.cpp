// The companion operators a run uses, each made on the run's mesh with the operator's own
// topology operator.
#include "MoxSmaFillSubdivisionMeshOperator.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSmoTwistAnalysis.h"
#include "MoxSmoXtrudeNEdgesOperator.h"
#include "MoxTolerance.h"

MoxSmoXtrudeNEdgesOperator* MoxSmaMeshExtrapoleCx2::NewXtrudeNEdgesOperator()
{
  return MoxSmoCreateXtrudeNEdgesOperator(_Mesh, nullptr);
}

MoxSmaFillSubdivisionMeshOperator* MoxSmaMeshExtrapoleCx2::NewFillOperator()
{
  return MoxSmaCreateFillSubdivisionMeshOperator(_Mesh, nullptr);
}

MoxSmoTwistAnalysis* MoxSmaMeshExtrapoleCx2::NewTwistAnalysis()
{
  return new MoxSmoTwistAnalysis(MoxGetDefaultTolerance(), _Mesh, 4);
}
