// ComputeDefaultLength: sets _Length from the free-boundary loop of smallest perimeter, to half
// the largest distance from that loop's vertex centroid to one of its vertices.
// Preconditions: none. Silent on every failure (no mesh, closed mesh, a null edge entry, a loop
// that cannot be traced, a length of 0): _Length is then left as it was.
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "MoxSmaMeshExtrapoleCx2.h"
#include "MoxSobEdge.h"
#include "MoxSobMesh.h"
#include "MoxSobVertex.h"

void MoxSmaMeshExtrapoleCx2::ComputeDefaultLength()
{
  if (_Mesh == nullptr || _Mesh->IsClosed())
    return;
  MoxListPtrMoxSobEdge* edges = nullptr;
  _Mesh->GetEdges(edges);
  if (edges == nullptr)
    return;
  // A search that reaches a null entry of the edge list ends the routine.
  const MoxSobFreeBoundaryEdges freeEdges = _Mesh->GetFreeBoundaryEdges();

  // Edges already measured, and start edges whose walk closed on a later vertex without them
  // (a loop passing a pinched vertex twice): neither is searched again, so the walk over the
  // loops ends, and the rest of such a loop is still measured from its other edges.
  MoxListPtrMoxSobEdge visited;
  MoxListPtrMoxSobVertex kept;
  MoxListPtrMoxSobEdge loop;
  MoxListPtrMoxSobVertex loopVertices;
  // No bound on the size of a mesh: any finite perimeter replaces the start value.
  double minPerimeter = std::numeric_limits<double>::infinity();
  // Edges before the last start edge are not free or already visited, so each search resumes
  // there and finds the same start edge as a search from the first edge.
  int fromId = 0;
  for (;;) {
    MoxSobEdge* start = nullptr;
    for (MoxSobEdge* edge : freeEdges.From(fromId)) {
      if (visited.Locate(edge, 1) == 0) {
        start = edge;
        fromId = edge->GetId();
        break;
      }
    }
    if (start == nullptr && freeEdges.StopsAtNullEntry())
      return;
    if (start == nullptr)
      break;
    if (TraceBoundaryChain(start, loop, loopVertices) != MoxSobDiagOk)
      return;

    double perimeter = 0.0;
    for (int i = 1; i <= loop.Size(); ++i) {
      const MoxSobEdge* edge = loop[i];
      if (edge == nullptr)
        continue;
      const MoxSobVertex* a = edge->GetStartVertex(nullptr);
      const MoxSobVertex* b = edge->GetEndVertex(nullptr);
      if (a == nullptr || b == nullptr || a->GetCoords() == nullptr || b->GetCoords() == nullptr)
        continue;
      const double* p = a->GetCoords();
      const double* q = b->GetCoords();
      perimeter += std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                             (q[2] - p[2]) * (q[2] - p[2]));
    }
    if (perimeter < minPerimeter) {
      minPerimeter = perimeter;
      kept.RemoveAll(1);
      for (int i = 1; i <= loop.Size(); ++i) {
        const MoxSobEdge* edge = loop[i];
        if (edge == nullptr)
          continue;
        MoxSobVertex* a = edge->GetStartVertex(nullptr);
        MoxSobVertex* b = edge->GetEndVertex(nullptr);
        if (a == nullptr || b == nullptr)
          continue;
        if (kept.Locate(a, 1) == 0)
          kept.Append(a);
        if (kept.Locate(b, 1) == 0)
          kept.Append(b);
      }
    }
    visited.Append(loop);
    if (loop.Locate(start, 1) == 0)
      visited.Append(start);
  }

  const int m = kept.Size();
  if (m == 0)
    return;
  std::unique_ptr<double[]> coords(new (std::nothrow) double[3 * static_cast<size_t>(m)]);
  if (!coords)
    return;
  for (int i = 1; i <= m; ++i)
    kept[i]->GetCoordinates(&coords[3 * static_cast<size_t>(i - 1)]);
  double centroid[3], values[3], axes[9];
  if (!ComputeInertiaAxes(m, coords.get(), centroid, values, axes))
    return;
  double largest = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < m; ++i) {
    const double dx = coords[3 * static_cast<size_t>(i)] - centroid[0];
    const double dy = coords[3 * static_cast<size_t>(i) + 1] - centroid[1];
    const double dz = coords[3 * static_cast<size_t>(i) + 2] - centroid[2];
    const double d = dx * dx + dy * dy + dz * dz;
    if (d > largest)
      largest = d;
  }
  const double length = std::sqrt(largest) * 0.5;
  if (length > 0.0)
    _Length = length;
}
