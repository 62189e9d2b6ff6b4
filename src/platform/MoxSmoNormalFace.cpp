// Newell's normal of a face's corner polygon. The corners are read once (each is read off the
// face's edges), then the polygon's normal is summed edge by edge.
#include "MoxSmoNormalFace.h"

#include <vector>

#include "MoxSobMesh.h"

MoxMathVector NormalOfCorners(const double* const* iCorners, int iNbCorners)
{
  MoxMathVector normal;
  const int n = iNbCorners;
  for (int i = 0; i < n; ++i) {
    const double* a = iCorners[i];
    const double* b = iCorners[i + 1 == n ? 0 : i + 1];
    normal.x += (a[1] - b[1]) * (a[2] + b[2]);
    normal.y += (a[2] - b[2]) * (a[0] + b[0]);
    normal.z += (a[0] - b[0]) * (a[1] + b[1]);
  }
  if (normal.Normalize() == 0)
    return MoxMathVector();
  return normal;
}

MoxMathVector NormalFace(const MoxSobFace* iFace)
{
  if (iFace == nullptr)
    return MoxMathVector();
  const int n = iFace->GetNbVertices();
  const int kOnStack = 16;
  const double* onStack[kOnStack] = {};
  std::vector<const double*> onHeap;
  const double** corners = onStack;
  if (n > kOnStack) {
    onHeap.resize(static_cast<size_t>(n));
    corners = onHeap.data();
  }
  for (int i = 1; i <= n; ++i)
    corners[i - 1] = iFace->GetVertex(i)->GetCoords();
  return NormalOfCorners(corners, n);
}
