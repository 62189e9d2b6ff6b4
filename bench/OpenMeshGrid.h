// The peer: the same grid and the bare ring growth of a run, done with OpenMesh (a general
// polygon-mesh library). Points are doubles, as ours are.
#pragma once

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>

#include <vector>

struct PeerTraits : public OpenMesh::DefaultTraits
{
  typedef OpenMesh::Vec3d Point;
  typedef OpenMesh::Vec3d Normal;
};
typedef OpenMesh::PolyMesh_ArrayKernelT<PeerTraits> PeerMesh;

// n x n unit quads in z = 0, counter-clockwise seen from +z, with the status attributes that
// deletion needs.
void BuildPeerGrid(int iN, PeerMesh& oMesh);

// Grows iRings rings of quads round the boundary loop that starts at the boundary halfedge iStart
// by a plain outward offset of iWidth (each boundary vertex moves along the mean outward normal of
// its two boundary edges, in the plane of its faces); the faces of the last ring are added to
// ioLastRing. Growth stops early when a ring leaves no outer loop to grow from.
void GrowPeerLoop(PeerMesh& ioMesh, PeerMesh::HalfedgeHandle iStart, int iRings, double iWidth,
                  std::vector<PeerMesh::FaceHandle>& ioLastRing);

// GrowPeerLoop round the mesh's boundary loop, then deletes the last ring and collects garbage.
// Returns the number of faces left.
size_t GrowPeerRings(PeerMesh& ioMesh, int iRings, double iWidth);
