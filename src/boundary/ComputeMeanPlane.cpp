// ComputeInertiaAxes: centroid, covariance eigenvalues and principal axes of a point set, axes
// ordered from the largest to the smallest absolute eigenvalue with a handedness-keeping sign
// rule. Returns false, writing nothing, for an empty set or a missing array.
// ComputeMeanPlane: the plane through the centroid of a vertex list whose normal is the axis of
// least spread. Null entries are skipped; with no vertex left (or no memory for the
// coordinates) it returns MoxSobDiagFailed and leaves the plane as it was. The steps after the point sums are
// the helpers of MeanPlaneOfMoments.h, so planes fitted from running sums come out the same way.
#include <cmath>
#include <memory>
#include <new>

#include "InertiaAxesOrder.h"
#include "MeanPlaneOfMoments.h"
#include "MoxMathMatrix.h"
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobVertex.h"
#include "MoxTolerance.h"

void MoxPrincipalAxesOfCovariance(const double iCovariance[6], double oEigenValues[3], double oAxes[9])
{
  MoxMathNxNFullSymMatrix covariance(3, iCovariance);
  MoxMathNxNMatrix vectors(3);
  double values[3] = {0.0, 0.0, 0.0};
  covariance.EvalEigenVal(vectors, values, MoxGetDefaultTolerance().GetEpsilon(), 0);

  const MoxInertiaAxesOrder order = MoxOrderInertiaAxes(values);
  for (int j = 0; j < 3; ++j) {
    const int column = order.index[j];
    oEigenValues[j] = values[column];
    for (int row = 0; row < 3; ++row)
      oAxes[3 * j + row] = order.sign[j] * vectors.GetCoef(row, column);
  }
}

MoxMathPlane MoxMeanPlaneOfAxes(const double iCentroid[3], const double iAxes[9])
{
  // The normal is the axis of least spread; components below 1e-6 are noise of the solve.
  MoxMathVector normal(iAxes[6], iAxes[7], iAxes[8]);
  if (std::fabs(normal.x) < 1e-6)
    normal.x = 0.0;
  if (std::fabs(normal.y) < 1e-6)
    normal.y = 0.0;
  if (std::fabs(normal.z) < 1e-6)
    normal.z = 0.0;
  normal.Normalize();
  return MoxMathPlane(MoxMathPoint(iCentroid), normal);
}

unsigned char MoxSmaMeshExtrapoleCx2::ComputeInertiaAxes(int iNbPoints, const double* iCoords,
                                                         double oCentroid[3], double oEigenValues[3],
                                                         double oAxes[9])
{
  if (iNbPoints <= 0 || iCoords == nullptr)
    return 0;

  const double r = 1.0 / iNbPoints;
  oCentroid[0] = oCentroid[1] = oCentroid[2] = 0.0;
  for (int i = 0; i < iNbPoints; ++i) {
    oCentroid[0] += iCoords[3 * i];
    oCentroid[1] += iCoords[3 * i + 1];
    oCentroid[2] += iCoords[3 * i + 2];
  }
  oCentroid[0] *= r;
  oCentroid[1] *= r;
  oCentroid[2] *= r;

  // Packed lower triangle: Sxx, Sxy, Syy, Sxz, Syz, Szz.
  double packed[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < iNbPoints; ++i) {
    const double dx = iCoords[3 * i] - oCentroid[0];
    const double dy = iCoords[3 * i + 1] - oCentroid[1];
    const double dz = iCoords[3 * i + 2] - oCentroid[2];
    packed[0] += dx * dx;
    packed[1] += dy * dx;
    packed[2] += dy * dy;
    packed[3] += dz * dx;
    packed[4] += dz * dy;
    packed[5] += dz * dz;
  }
  for (double& coef : packed)
    coef *= r;
  MoxPrincipalAxesOfCovariance(packed, oEigenValues, oAxes);
  return 1;
}

MoxSobDiag MoxSmaMeshExtrapoleCx2::ComputeMeanPlane(MoxListPtrMoxSobVertex& iVertices, MoxMathPlane& oPlane)
{
  const int n = iVertices.Size();
  // The one allocation of the call; a failed allocation is reported like an empty list.
  std::unique_ptr<double[]> coords(new (std::nothrow) double[3 * static_cast<size_t>(n > 0 ? n : 0)]);
  if (!coords)
    return MoxSobDiagFailed;
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    const MoxSobVertex* vertex = iVertices[i];
    if (vertex == nullptr)
      continue;
    vertex->GetCoordinates(&coords[3 * static_cast<size_t>(m)]);
    ++m;
  }

  double centroid[3];
  double values[3];
  double axes[9];
  if (!ComputeInertiaAxes(m, coords.get(), centroid, values, axes))
    return MoxSobDiagFailed;

  oPlane = MoxMeanPlaneOfAxes(centroid, axes);
  return MoxSobDiagOk;
}
