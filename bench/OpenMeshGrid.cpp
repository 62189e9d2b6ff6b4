// OpenMesh grid and ring growth for the side-by-side benchmarks and the memory probe.
// Preconditions: an empty mesh for BuildPeerGrid; a mesh with one boundary loop for GrowPeerRings;
// a boundary halfedge of a loop for GrowPeerLoop.
#include "OpenMeshGrid.h"

#include <vector>

void BuildPeerGrid(int iN, PeerMesh& oMesh)
{
  const int n = iN;
  oMesh.request_vertex_status();
  oMesh.request_edge_status();
  oMesh.request_halfedge_status();
  oMesh.request_face_status();
  oMesh.reserve(static_cast<size_t>((n + 1) * (n + 1)), static_cast<size_t>(2 * n * (n + 1)),
                static_cast<size_t>(n * n));
  std::vector<PeerMesh::VertexHandle> vertices(static_cast<size_t>((n + 1) * (n + 1)));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      vertices[static_cast<size_t>(j * (n + 1) + i)] = oMesh.add_vertex(PeerMesh::Point(i, j, 0.0));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t a = static_cast<size_t>(j * (n + 1) + i);
      oMesh.add_face(vertices[a], vertices[a + 1], vertices[a + static_cast<size_t>(n) + 2],
                     vertices[a + static_cast<size_t>(n) + 1]);
    }
}

void GrowPeerLoop(PeerMesh& ioMesh, PeerMesh::HalfedgeHandle iStart, int iRings, double iWidth,
                  std::vector<PeerMesh::FaceHandle>& ioLastRing)
{
  PeerMesh::HalfedgeHandle start = iStart;
  std::vector<PeerMesh::VertexHandle> loop, grown;
  std::vector<PeerMesh::Normal> outward;
  for (int ring = 1; ring <= iRings && start.is_valid(); ++ring) {
    // The loop, head to tail along the boundary halfedges.
    loop.clear();
    PeerMesh::HalfedgeHandle heh = start;
    do {
      loop.push_back(ioMesh.from_vertex_handle(heh));
      heh = ioMesh.next_halfedge_handle(heh);
    } while (heh != start && loop.size() <= ioMesh.n_halfedges());
    const size_t count = loop.size();

    // Outward normal of each boundary edge, in the plane of its face: edge direction x face normal.
    outward.assign(count, PeerMesh::Normal(0, 0, 0));
    heh = start;
    for (size_t k = 0; k < count; ++k) {
      const PeerMesh::FaceHandle face = ioMesh.face_handle(ioMesh.opposite_halfedge_handle(heh));
      const PeerMesh::Normal normal = ioMesh.calc_face_normal(face);
      const PeerMesh::Point direction =
        ioMesh.point(ioMesh.to_vertex_handle(heh)) - ioMesh.point(ioMesh.from_vertex_handle(heh));
      PeerMesh::Normal out = OpenMesh::cross(normal, direction);
      const double length = out.norm();
      if (length > 0)
        out /= length;
      outward[k] = out;
      heh = ioMesh.next_halfedge_handle(heh);
    }
    grown.resize(count);
    for (size_t k = 0; k < count; ++k) {
      PeerMesh::Normal out = outward[k] + outward[(k + count - 1) % count];
      const double length = out.norm();
      if (length > 0)
        out /= length;
      grown[k] = ioMesh.add_vertex(ioMesh.point(loop[k]) + out * iWidth);
    }
    for (size_t k = 0; k < count; ++k) {
      const size_t next = (k + 1) % count;
      const PeerMesh::FaceHandle face = ioMesh.add_face(loop[k], loop[next], grown[next], grown[k]);
      if (ring == iRings)
        ioLastRing.push_back(face);
    }
    // The new outer loop, in the same direction as the old one.
    start = count >= 2 ? ioMesh.find_halfedge(grown[0], grown[1]) : PeerMesh::HalfedgeHandle();
  }
}

size_t GrowPeerRings(PeerMesh& ioMesh, int iRings, double iWidth)
{
  // A boundary halfedge to start from: the first one met, as a run scans its edge list.
  PeerMesh::HalfedgeHandle start;
  for (PeerMesh::HalfedgeHandle heh : ioMesh.halfedges())
    if (ioMesh.is_boundary(heh)) {
      start = heh;
      break;
    }
  if (!start.is_valid())
    return ioMesh.n_faces();

  std::vector<PeerMesh::FaceHandle> lastRing;
  GrowPeerLoop(ioMesh, start, iRings, iWidth, lastRing);
  for (PeerMesh::FaceHandle face : lastRing)
    if (face.is_valid())
      ioMesh.delete_face(face, true);
  ioMesh.garbage_collection();
  return ioMesh.n_faces();
}
