// Fixture builders: a named mesh in one line (MakeGrid(3, 3), MakeLShape(), MakeStrip(2)), and
// helpers shared by every test program.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MoxPlatform.h"

// A mesh with its topology operator. Edges are shared between faces by vertex pair, so faces
// given with consistent corner order make a consistently oriented mesh.
class TestMesh
{
public:
  TestMesh();
  ~TestMesh();
  TestMesh(const TestMesh&) = delete;
  TestMesh& operator=(const TestMesh&) = delete;

  MoxSobMesh mesh;
  MoxSmoMeshTopoModifOperator* topo;
  std::vector<MoxSobVertex*> vertices;  // in creation order, index from 0

  MoxSobVertex* AddVertex(double iX, double iY, double iZ);
  // The edge joining two vertices, made on first use (from iA to iB).
  MoxSobEdge* EdgeBetween(MoxSobVertex* iA, MoxSobVertex* iB);
  MoxSobEdge* FindEdge(const MoxSobVertex* iA, const MoxSobVertex* iB) const;
  // A face over the given vertex indices, in cycle order; fails the test when refused.
  MoxSobFace* AddFace(const std::vector<int>& iCorners);
  // Same, returning null instead of failing when the mesh refuses the face.
  MoxSobFace* TryAddFace(const std::vector<int>& iCorners);

  // Live faces, free-boundary edges and boundary loops of the mesh now.
  int NbFaces() const { return mesh.GetNbFaces(); }
  std::string Integrity() const;  // "" when the integrity check holds, else its message

private:
  std::map<std::pair<const MoxSobVertex*, const MoxSobVertex*>, MoxSobEdge*> _EdgeByEnds;
};

// n x m unit quads in the plane z = 0, corners (0,0) to (n,m); vertex (i, j) has index
// j * (n + 1) + i. Faces are counter-clockwise seen from +z.
std::unique_ptr<TestMesh> MakeGrid(int iN, int iM, double iSize = 1.0);
// A grid lifted onto the surface z = iAmplitude * sin(x) * cos(y) (curved, not flat).
std::unique_ptr<TestMesh> MakeCurvedGrid(int iN, int iM, double iSize = 1.0, double iAmplitude = 0.5);
// One unit quad.
std::unique_ptr<TestMesh> MakeQuad();
// 1 x n strip of unit quads along x.
std::unique_ptr<TestMesh> MakeStrip(int iN);
// Three unit squares forming an L: (0,0)-(2,1) and (0,1)-(1,2); vertices 0..2 on y = 0, 3..5 on
// y = 1, 6..7 on y = 2, faces {0,1,4,3}, {1,2,5,4}, {3,4,7,6}. With iExtraCorners, the first
// square gets that many more corners along its bottom edge (vertices 8 on, from x = 0 to 1).
std::unique_ptr<TestMesh> MakeLShape(int iExtraCorners = 0);
// Two unit quads that share only the corner vertex 2 (two loops touching at a vertex).
std::unique_ptr<TestMesh> MakeBowTie();
// A flat annulus in z = 0 between a regular iSides-gon of radius 2 and one of radius 1, faces
// counter-clockwise seen from +z: its inner loop is a hole of iSides edges.
std::unique_ptr<TestMesh> MakeAnnulus(int iSides);
// A 3 x 3 grid whose centre face was deleted (and Update() run): an outer loop of 12 edges and a
// hole of 4 whose edges were made with the centre face, so they sit among the grid's edges.
std::unique_ptr<TestMesh> MakeGridWithoutCentre();
// A grid of iN x iN quads of side iSize with heights z = iHeight(i, j) at vertex (i, j),
// vertex (i, j) at index j * (iN + 1) + i.
std::unique_ptr<TestMesh> MakeHeightGrid(int iN, double iSize, const std::function<double(int, int)>& iHeight);
// Closed unit cube of six quads, outward oriented.
std::unique_ptr<TestMesh> MakeCube();
// The six quads of a box over its corners k = x + 2 y + 4 z (x, y, z 0 at the low side, 1 at
// the high one), outward oriented: low z, high z, low y, high y, low x, high x.
constexpr int kBoxQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
// Adds to ioMesh a closed box of the six kBoxQuads, with its own eight corners from iLow to iHigh
// (each {x, y, z}).
void AddBox(TestMesh& ioMesh, const double iLow[3], const double iHigh[3]);
// Open cylinder of radius 1 along z: iAround quads around, iAlong rings high.
std::unique_ptr<TestMesh> MakeTube(int iAround, int iAlong, double iHeight = 1.0);
// A flat disc in z = 0: a fan of iSectors quads around the origin (valence iSectors there).
// Its boundary passes alternately through the spoke ends, at iSpokeRatio * iRadius, and the
// sector middles, at iRadius: a ratio of 1 gives a convex polygon, a ratio below about
// cos(pi / iSectors) a star with iSectors concave corners.
std::unique_ptr<TestMesh> MakeDisc(int iSectors, double iRadius = 1.0, double iSpokeRatio = 1.0);

// Captures the debug stream for the life of the object.
class DebugCapture
{
public:
  DebugCapture();
  ~DebugCapture();
  std::string Text() const { return _Stream.str(); }
  void Clear() { _Stream.str(""); }

private:
  std::ostringstream _Stream;
  std::ostream* _Previous;
};

// The live faces of a mesh in the order of its face list.
std::vector<MoxSobFace*> LiveFaces(MoxSobMesh& iMesh);
inline std::vector<MoxSobFace*> LiveFaces(TestMesh& iMesh)
{
  return LiveFaces(iMesh.mesh);
}
// The vertex ids of a face's corners, in corner order.
std::vector<int> CornerIds(const MoxSobFace* iFace);
// Every free-boundary loop of the mesh (closed chains of edges with one face), each in walking
// order (edges running head to tail), in the order of their first edge in the edge list.
std::vector<MoxListPtrMoxSobEdge> BoundaryLoops(MoxSobMesh& iMesh);
inline int CountBoundaryLoops(MoxSobMesh& iMesh)
{
  return static_cast<int>(BoundaryLoops(iMesh).size());
}
// "" when every edge bounds one or two faces and two faces run their edge opposite ways.
std::string ManifoldEdgeFault(MoxSobMesh& iMesh);
// The whole content of a file, "" when it cannot be read.
std::string ReadWhole(const std::string& iPath);
// Path of a file of the shared test data, or "" when that folder is missing.
std::string TestDataPath(const std::string& iRelative);
// A mesh of the shared test data, read strictly ("opensubdiv/catmark_helmet.obj"). Null when the
// file is missing, and null with a test failure naming the reader's message when it does not read.
std::unique_ptr<MoxSobMesh> ReadTestMesh(const std::string& iRelative);
// In a test body: declares oMesh, the mesh of the shared test data at iRelative; skips the test
// when the file is missing, ends it (failed, see ReadTestMesh) when it does not read.
#define MOX_READ_TEST_MESH_OR_SKIP(oMesh, iRelative)                          \
  std::unique_ptr<MoxSobMesh> oMesh = ReadTestMesh(iRelative);                \
  if (!oMesh) {                                                               \
    if (TestDataPath(iRelative).empty())                                      \
      GTEST_SKIP() << "shared test data not found: " << (iRelative);          \
    return;                                                                   \
  }
// The OpenSubdiv meshes of the shared test data that the whole-run tests go through, by name
// (without folder and extension).
const std::vector<std::string>& SharedOpenSubdivMeshNames();
