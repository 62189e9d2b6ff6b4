// Dense matrices of the geometry library: MoxMathMxNMatrix (m x n, 0-based coefficients),
// MoxMathNxNMatrix (square) and MoxMathNxNFullSymMatrix (symmetric, built from its packed lower
// triangle row by row), whose EvalEigenVal is Eigen's self-adjoint solver.
#pragma once

#include <vector>

class MoxMathMxNMatrix
{
public:
  MoxMathMxNMatrix(int iNbRows, int iNbColumns);
  int GetNbRows() const { return _NbRows; }
  int GetNbColumns() const { return _NbColumns; }
  // Coefficient at a 0-based row and column; 0.0 outside the matrix. The third argument is
  // accepted for callers that pass one and is not used.
  double GetCoef(int iRow, int iColumn, int iUnused = 0) const;
  void SetCoef(int iRow, int iColumn, double iValue);

protected:
  int _NbRows;
  int _NbColumns;
  std::vector<double> _Coefs;  // row-major
};

class MoxMathNxNMatrix : public MoxMathMxNMatrix
{
public:
  explicit MoxMathNxNMatrix(int iOrder) : MoxMathMxNMatrix(iOrder, iOrder) {}
};

class MoxMathNxNFullSymMatrix : public MoxMathNxNMatrix
{
public:
  // iPacked holds n(n+1)/2 values: (1,1), (2,1), (2,2), (3,1), (3,2), (3,3), ...
  MoxMathNxNFullSymMatrix(int iOrder, const double* iPacked);
  MoxMathNxNFullSymMatrix& operator*=(double iFactor);
  // Eigen decomposition: oValues[j] belongs to column j of oVectors (unit eigenvectors).
  // Eigenvalues come in increasing order. iEpsilon and iMode are accepted for callers that pass
  // them; the solver's own precision is used. Returns 0, or 1 when the solver did not converge.
  int EvalEigenVal(MoxMathNxNMatrix& oVectors, double* oValues, double iEpsilon, int iMode) const;
};
