// Matrix storage and the symmetric eigen solve, delegated to Eigen.
#include "MoxMathMatrix.h"

#include <Eigen/Dense>

// Keeps the coefficients in one row-major array, which GetCoef and SetCoef index after a bounds
// check: a read outside gives 0.0 and a write outside is dropped. The symmetric constructor fills
// both halves from a packed lower triangle, and EvalEigenVal copies the full matrix into Eigen,
// then writes the results out. A negative size counts as 0.
MoxMathMxNMatrix::MoxMathMxNMatrix(int iNbRows, int iNbColumns)
  : _NbRows(iNbRows > 0 ? iNbRows : 0), _NbColumns(iNbColumns > 0 ? iNbColumns : 0),
    _Coefs(static_cast<size_t>(_NbRows) * static_cast<size_t>(_NbColumns), 0.0)
{
}

double MoxMathMxNMatrix::GetCoef(int iRow, int iColumn, int) const
{
  if (iRow < 0 || iRow >= _NbRows || iColumn < 0 || iColumn >= _NbColumns)
    return 0.0;
  return _Coefs[static_cast<size_t>(iRow) * static_cast<size_t>(_NbColumns) + static_cast<size_t>(iColumn)];
}

void MoxMathMxNMatrix::SetCoef(int iRow, int iColumn, double iValue)
{
  if (iRow < 0 || iRow >= _NbRows || iColumn < 0 || iColumn >= _NbColumns)
    return;
  _Coefs[static_cast<size_t>(iRow) * static_cast<size_t>(_NbColumns) + static_cast<size_t>(iColumn)] = iValue;
}

MoxMathNxNFullSymMatrix::MoxMathNxNFullSymMatrix(int iOrder, const double* iPacked)
  : MoxMathNxNMatrix(iOrder)
{
  // Without packed values the matrix stays all zero, as the base constructor left it.
  if (iPacked == nullptr)
    return;
  // k follows the packed order: for order 3, index 3 is row 2, column 0, and goes to (2,0) and
  // (0,2).
  int k = 0;
  for (int row = 0; row < _NbRows; ++row)
    for (int column = 0; column <= row; ++column) {
      SetCoef(row, column, iPacked[k]);
      SetCoef(column, row, iPacked[k]);
      ++k;
    }
}

MoxMathNxNFullSymMatrix& MoxMathNxNFullSymMatrix::operator*=(double iFactor)
{
  for (double& coef : _Coefs)
    coef *= iFactor;
  return *this;
}

int MoxMathNxNFullSymMatrix::EvalEigenVal(MoxMathNxNMatrix& oVectors, double* oValues, double,
                                          int) const
{
  const int n = _NbRows;
  // Both failure returns come before the first write, so oValues and oVectors keep their old
  // content when the result is 1.
  if (oValues == nullptr || oVectors.GetNbRows() != n || oVectors.GetNbColumns() != n)
    return 1;
  Eigen::MatrixXd matrix(n, n);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column)
      matrix(row, column) = GetCoef(row, column);
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(matrix);
  if (solver.info() != Eigen::Success)
    return 1;
  for (int j = 0; j < n; ++j) {
    oValues[j] = solver.eigenvalues()(j);
    for (int row = 0; row < n; ++row)
      oVectors.SetCoef(row, j, solver.eigenvectors()(row, j));
  }
  return 0;
}
