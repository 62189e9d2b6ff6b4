// mox-bench-peer IN.obj OUT.obj LENGTH: the peer's whole process for a run of the program. OpenMesh
// reads the OBJ file, grows six rings of quads of width LENGTH / 5 round every boundary loop by a
// plain outward offset (GrowPeerLoop, as GrowPeerRings does for one loop), deletes the sixth ring,
// collects garbage and writes the OBJ file. bench/process-times compares it with mox-extrapolate.
// Exit 0 on success, 1 when a file cannot be read or written, 2 on bad usage.
#include <OpenMesh/Core/IO/MeshIO.hh>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OpenMeshGrid.h"

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: mox-bench-peer IN.obj OUT.obj LENGTH\n");
    return 2;
  }
  const double width = std::atof(argv[3]) / 5.0;
  PeerMesh mesh;
  mesh.request_vertex_status();
  mesh.request_edge_status();
  mesh.request_halfedge_status();
  mesh.request_face_status();
  if (!OpenMesh::IO::read_mesh(mesh, argv[1])) {
    std::fprintf(stderr, "mox-bench-peer: cannot read %s\n", argv[1]);
    return 1;
  }
  // One start per boundary loop, taken before anything grows.
  std::vector<PeerMesh::HalfedgeHandle> starts;
  std::vector<char> seen(mesh.n_halfedges(), 0);
  for (PeerMesh::HalfedgeHandle heh : mesh.halfedges()) {
    if (!mesh.is_boundary(heh) || seen[static_cast<size_t>(heh.idx())])
      continue;
    starts.push_back(heh);
    PeerMesh::HalfedgeHandle walk = heh;
    do {
      seen[static_cast<size_t>(walk.idx())] = 1;
      walk = mesh.next_halfedge_handle(walk);
    } while (walk != heh && !seen[static_cast<size_t>(walk.idx())]);
  }
  std::vector<PeerMesh::FaceHandle> lastRing;
  for (PeerMesh::HalfedgeHandle start : starts)
    GrowPeerLoop(mesh, start, 6, width, lastRing);
  for (PeerMesh::FaceHandle face : lastRing)
    if (face.is_valid())
      mesh.delete_face(face, true);
  mesh.garbage_collection();
  if (!OpenMesh::IO::write_mesh(mesh, argv[2], OpenMesh::IO::Options::Default, 17)) {
    std::fprintf(stderr, "mox-bench-peer: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("faces %zu\n", mesh.n_faces());
  return 0;
}
