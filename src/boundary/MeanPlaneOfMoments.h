// MeanPlaneOfMoments: the steps of the mean-plane fit that follow the point sums, shared by
// ComputeInertiaAxes / ComputeMeanPlane and by callers that keep running sums of a point set and
// fit planes to parts of it without reading the points again. No failure: a solver that does not
// converge leaves the axes as Eigen's result left them, as the fit always did.
#pragma once

#include "MoxMathPlane.h"

// Eigenvalues and principal axes of a covariance given by its packed lower triangle (Sxx, Sxy,
// Syy, Sxz, Syz, Szz, already divided by the point count): axes from the largest to the smallest
// absolute eigenvalue, signs keeping the solver's handedness; axis j is oAxes[3j .. 3j+2].
void MoxPrincipalAxesOfCovariance(const double iCovariance[6], double oEigenValues[3], double oAxes[9]);

// The plane through iCentroid whose normal is the axis of least spread (the third), with
// components below 1e-6 taken as noise of the solve and dropped before normalising.
MoxMathPlane MoxMeanPlaneOfAxes(const double iCentroid[3], const double iAxes[9]);
