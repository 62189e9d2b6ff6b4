// Meshes for the benchmarks, built in our platform the fast way a caller with a grid can: edges
// are created by lattice index, never looked up. Also the elements a run adds, built bare (the
// limit that no implementation of the run can go below). Builders assert nothing: a refused
// creation leaves a null pointer and the benchmark that uses it reports the error.
#pragma once

#include <memory>
#include <vector>

#include "MoxPlatform.h"

// A mesh with its topology operator (one reference, given back on destruction) and the lattice
// of a grid: vertex (i, j) at j * (n + 1) + i, horizontal edge (i, j) from vertex (i, j) to
// (i + 1, j) at j * n + i, vertical edge (i, j) from vertex (i, j) to (i, j + 1) at j * (n + 1) + i.
class BenchMesh
{
public:
  BenchMesh();
  ~BenchMesh();
  BenchMesh(const BenchMesh&) = delete;
  BenchMesh& operator=(const BenchMesh&) = delete;

  MoxSobMesh mesh;
  MoxSmoMeshTopoModifOperator* topo;
  int n = 0;
  std::vector<MoxSobVertex*> vertices;
  std::vector<MoxSobEdge*> horizontalEdges;
  std::vector<MoxSobEdge*> verticalEdges;
};

// n x n unit quads in the plane z = 0; faces counter-clockwise seen from +z.
// Returns false when the mesh refused an element.
bool BuildFlatGrid(int iN, BenchMesh& oGrid);

// n x n quads on the wavy surface z = 0.5 sin(x) cos(y), with the centre cell split into a
// triangle and a quad by a vertex in the middle of its right edge (its right neighbour becomes
// a pentagon): one vertex of valence 5, so the mesh is not a regular grid, and its boundary
// loop is neither flat nor regular. Returns false when the mesh refused an element.
bool BuildCurvedIrregularGrid(int iN, BenchMesh& oGrid);

// What a run does to the mesh's elements: created vertices, edges and faces (also those it
// deletes again) and faces deleted.
struct RunCounts
{
  int createdVertices = 0;
  int createdEdges = 0;
  int createdFaces = 0;
  int deletedFaces = 0;
  int finalFaces = 0;
  int diag = -1;
};

// Runs the operator once on the mesh (debug stream silenced by the caller) and counts what it
// created, from the creation numbers of probe elements made afterwards.
RunCounts RunAndCount(BenchMesh& ioGrid, double iLength);

// The limit: on a flat grid built by BuildFlatGrid, creates the same numbers of vertices, edges
// and faces as a run, as rings of quads around the boundary (outermost last), then deletes as
// many faces as the run deletes (the outermost) and updates. Vertices and edges that the rings
// do not need are created free, since a run also creates elements that Update() drops.
// Returns false when the mesh refused an element.
bool BuildLimitElements(BenchMesh& ioGrid, const RunCounts& iCounts);
