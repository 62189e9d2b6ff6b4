// CapLoopWithFan: closes the hole bounded by a closed loop of edges (running head to tail) with a
// fan: a centre vertex at the mean of the edges' start vertices, one spoke per corner, one triangle
// per loop edge, listed in loop order in oFaces. Returns 0 when every triangle was made, 1 at the
// first failure; what was created before a failure stays in the mesh (and in oFaces).
#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"
#include "MoxSobVertex.h"

int MoxSmaMeshExtrapoleCx2::CapLoopWithFan(MoxListPtrMoxSobEdge& iLoop, MoxListPtrMoxSobFace& oFaces)
{
  oFaces.RemoveAll(1);
  if (_Mesh == nullptr)
    return 1;
  const int n = iLoop.Size();
  if (n == 0)
    return 1;

  double sum[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= n; ++i) {
    MoxSobEdge* edge = iLoop[i];
    MoxSobVertex* corner = edge != nullptr ? edge->GetStartVertex(nullptr) : nullptr;
    if (corner == nullptr)
      return 1;
    double coords[3];
    corner->GetCoordinates(coords);
    sum[0] += coords[0];
    sum[1] += coords[1];
    sum[2] += coords[2];
  }
  const double centroid[3] = {sum[0] / static_cast<double>(n), sum[1] / static_cast<double>(n),
                              sum[2] / static_cast<double>(n)};

  MoxSobVertex* centre = nullptr;
  CreateVertex(centroid, centre);
  if (centre == nullptr)
    return 1;

  MoxListPtrMoxSobEdge spokes(n);
  for (int i = 1; i <= n; ++i) {
    MoxSobEdge* edge = iLoop[i];
    MoxSobVertex* corner = edge != nullptr ? edge->GetStartVertex(nullptr) : nullptr;
    if (corner == nullptr)
      return 1;
    MoxSobEdge* spoke = nullptr;
    CreateEdge(corner, centre, spoke);
    if (spoke == nullptr)
      return 1;
    spokes.Append(spoke);
  }

  MoxListPtrMoxSobEdge triangle(3);
  for (int i = 1; i <= n; ++i) {
    MoxSobEdge* edge = iLoop[i];
    if (edge == nullptr)
      return 1;
    triangle.RemoveAll(1);
    triangle.Append(edge);
    triangle.Append(spokes[i]);
    triangle.Append(spokes[i < n ? i + 1 : 1]);
    MoxSobFace* face = nullptr;
    CreateFace(triangle, face);
    if (face == nullptr)
      return 1;
    oFaces.Append(face);
  }
  return 0;
}
