// The peer: the same grid and the bare ring growth of a run, done with OpenMesh (a general
// polygon-mesh library). Points are doubles, as ours are.
#pragma once

#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>

struct PeerTraits : public OpenMesh::DefaultTraits
{
  typedef OpenMesh::Vec3d Point;
  typedef OpenMesh::Vec3d Normal;
};
typedef OpenMesh::PolyMesh_ArrayKernelT<PeerTraits> PeerMesh;

// n x n unit quads in z = 0, counter-clockwise seen from +z, with the status attributes that
// deletion needs.
void BuildPeerGrid(int iN, PeerMesh& oMesh);

// Grows iRings rings of quads around the mesh's boundary loop by a plain outward offset of
// iWidth (each boundary vertex moves along the mean outward normal of its two boundary edges,
// in the plane of its faces), then deletes the last ring and collects garbage.
// Returns the number of faces left.
size_t GrowPeerRings(PeerMesh& ioMesh, int iRings, double iWidth);
