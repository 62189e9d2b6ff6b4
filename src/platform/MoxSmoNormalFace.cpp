// Newell's normal of a face's corner polygon.
#include "MoxSmoNormalFace.h"

#include "MoxSobMesh.h"

MoxMathVector NormalFace(const MoxSobFace* iFace)
{
  MoxMathVector normal;
  if (iFace == nullptr)
    return normal;
  const int n = iFace->GetNbVertices();
  for (int i = 1; i <= n; ++i) {
    const double* a = iFace->GetVertex(i)->GetCoords();
    const double* b = iFace->GetVertex(i == n ? 1 : i + 1)->GetCoords();
    normal.x += (a[1] - b[1]) * (a[2] + b[2]);
    normal.y += (a[2] - b[2]) * (a[0] + b[0]);
    normal.z += (a[0] - b[0]) * (a[1] + b[1]);
  }
  if (normal.Normalize() == 0)
    return MoxMathVector();
  return normal;
}
