// Fixture builders shared by the test programs.
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include "MoxObjReader.h"

#include <cmath>
#include <fstream>
#include <set>

// The operator works on this object's own mesh, which is declared before topo and so already
// exists when its address is passed. The constructor holds one reference to the operator until the
// destructor.
TestMesh::TestMesh() : topo(new MoxSmoMeshTopoModifOperator(&mesh)) {}

TestMesh::~TestMesh()
{
  // Gives back only the fixture's own reference, while mesh still exists, since members are
  // destroyed after this body. An operator that shares topo must hold a reference of its own, as
  // FailingCreations takes with AddRefTo.
  topo->Release();
}

MoxSobVertex* TestMesh::AddVertex(double iX, double iY, double iZ)
{
  MoxSobVertex* vertex = nullptr;
  topo->CreateVertex(iX, iY, iZ, vertex);
  EXPECT_NE(vertex, nullptr);
  // A refused vertex is stored too, as null, because the expectation above does not stop the test.
  // Later vertices therefore keep the indices the face lists count on.
  vertices.push_back(vertex);
  return vertex;
}

MoxSobEdge* TestMesh::FindEdge(const MoxSobVertex* iA, const MoxSobVertex* iB) const
{
  // The pair is ordered by address, so A-B and B-A give the same key; EdgeBetween must build its
  // key the same way.
  auto key = iA < iB ? std::make_pair(iA, iB) : std::make_pair(iB, iA);
  auto found = _EdgeByEnds.find(key);
  // Entries of deleted edges stay in the map, so a dead edge counts as absent. EdgeBetween then
  // makes a new one and overwrites the entry.
  if (found == _EdgeByEnds.end() || !found->second->IsAlive())
    return nullptr;
  return found->second;
}

MoxSobEdge* TestMesh::EdgeBetween(MoxSobVertex* iA, MoxSobVertex* iB)
{
  if (MoxSobEdge* edge = FindEdge(iA, iB))
    return edge;
  MoxSobEdge* edge = nullptr;
  topo->CreateEdge(iA, iB, edge);
  // A refused edge is not recorded, so the next call for the same two vertices asks the operator
  // again.
  if (edge != nullptr) {
    const MoxSobVertex* a = iA;
    const MoxSobVertex* b = iB;
    _EdgeByEnds[a < b ? std::make_pair(a, b) : std::make_pair(b, a)] = edge;
  }
  return edge;
}

MoxSobFace* TestMesh::TryAddFace(const std::vector<int>& iCorners)
{
  MoxListPtrMoxSobEdge edges;
  const size_t n = iCorners.size();
  // The modulo closes the cycle: corners {0, 1, 4, 3} give edges 0-1, 1-4, 4-3 and 3-0. An index
  // outside vertices makes at() throw. Edges made here stay in the mesh even if the face is then
  // refused.
  for (size_t i = 0; i < n; ++i)
    edges.Append(EdgeBetween(vertices.at(static_cast<size_t>(iCorners[i])),
                             vertices.at(static_cast<size_t>(iCorners[(i + 1) % n]))));
  MoxSobFace* face = nullptr;
  topo->CreateFace(edges, face);
  return face;
}

MoxSobFace* TestMesh::AddFace(const std::vector<int>& iCorners)
{
  MoxSobFace* face = TryAddFace(iCorners);
  // This expectation is not fatal: the test goes on and the caller receives the null face.
  EXPECT_NE(face, nullptr) << "face refused";
  return face;
}

std::string TestMesh::Integrity() const
{
  std::string message;
  return mesh.CheckIntegrity(&message) ? std::string() : message;
}

std::unique_ptr<TestMesh> MakeGrid(int iN, int iM, double iSize)
{
  std::unique_ptr<TestMesh> grid(new TestMesh());
  // Vertices go row by row with x running fastest, iN + 1 to a row; the face indices below depend
  // on this order.
  for (int j = 0; j <= iM; ++j)
    for (int i = 0; i <= iN; ++i)
      grid->AddVertex(i * iSize, j * iSize, 0.0);
  for (int j = 0; j < iM; ++j)
    for (int i = 0; i < iN; ++i) {
      // a is the corner of the cell with the lowest x and y. In a 3 x 3 grid, cell (1, 1) has a =
      // 1 * 4 + 1 = 5 and the face {5, 6, 10, 9}.
      const int a = j * (iN + 1) + i;
      grid->AddFace({a, a + 1, a + iN + 2, a + iN + 1});
    }
  return grid;
}

std::unique_ptr<TestMesh> MakeCurvedGrid(int iN, int iM, double iSize, double iAmplitude)
{
  std::unique_ptr<TestMesh> grid(new TestMesh());
  for (int j = 0; j <= iM; ++j)
    for (int i = 0; i <= iN; ++i) {
      // The height is taken at the scaled coordinates, so iSize changes how finely the surface is
      // sampled as well as the extent of the grid.
      const double x = i * iSize, y = j * iSize;
      grid->AddVertex(x, y, iAmplitude * std::sin(x) * std::cos(y));
    }
  for (int j = 0; j < iM; ++j)
    for (int i = 0; i < iN; ++i) {
      const int a = j * (iN + 1) + i;
      grid->AddFace({a, a + 1, a + iN + 2, a + iN + 1});
    }
  return grid;
}

std::unique_ptr<TestMesh> MakeQuad()
{
  return MakeGrid(1, 1);
}

std::unique_ptr<TestMesh> MakeStrip(int iN)
{
  return MakeGrid(iN, 1);
}

std::unique_ptr<TestMesh> MakeLShape(int iExtraCorners)
{
  std::unique_ptr<TestMesh> shape(new TestMesh());
  for (int i = 0; i <= 2; ++i)
    shape->AddVertex(i, 0, 0);
  for (int i = 0; i <= 2; ++i)
    shape->AddVertex(i, 1, 0);
  shape->AddVertex(0, 2, 0);
  shape->AddVertex(1, 2, 0);
  // The extra corners go between 0 and 1 in the cycle, but their vertices come after index 7, so
  // the other two faces keep their indices. With two of them the face is {0, 8, 9, 1, 4, 3}, and
  // no edge 0-1 is made.
  std::vector<int> square = {0};
  for (int i = 1; i <= iExtraCorners; ++i) {
    // Spaces the corners evenly and strictly between the ends: two of them lie at x = 1/3 and 2/3.
    // The 1.0 keeps the division from being an integer one.
    shape->AddVertex(i / (iExtraCorners + 1.0), 0, 0);
    square.push_back(static_cast<int>(shape->vertices.size()) - 1);
  }
  for (int corner : {1, 4, 3})
    square.push_back(corner);
  shape->AddFace(square);
  shape->AddFace({1, 2, 5, 4});
  shape->AddFace({3, 4, 7, 6});
  return shape;
}

std::unique_ptr<TestMesh> MakeBowTie()
{
  std::unique_ptr<TestMesh> t(new TestMesh());
  t->AddVertex(0, 0, 0);
  t->AddVertex(1, 0, 0);
  t->AddVertex(1, 1, 0);
  t->AddVertex(0, 1, 0);
  t->AddVertex(2, 1, 0);
  t->AddVertex(2, 2, 0);
  t->AddVertex(1, 2, 0);
  t->AddFace({0, 1, 2, 3});
  // No edge is common to the two quads, so vertex 2 ends up with four free-boundary edges, two
  // from each quad.
  t->AddFace({2, 4, 5, 6});
  return t;
}

std::unique_ptr<TestMesh> MakeAnnulus(int iSides)
{
  std::unique_ptr<TestMesh> ring(new TestMesh());
  // The outer ring comes first, as vertices 0 to iSides - 1, and the inner one follows, so inner
  // vertex k is iSides + k.
  for (int radius = 2; radius >= 1; --radius)
    for (int k = 0; k < iSides; ++k) {
      const double angle = 2.0 * MoxPI * k / iSides;
      ring->AddVertex(radius * std::cos(angle), radius * std::sin(angle), 0.0);
    }
  for (int k = 0; k < iSides; ++k) {
    // Wraps the last face onto the first vertices: with four sides, k = 3 gives {3, 0, 4, 7}.
    const int next = (k + 1) % iSides;
    ring->AddFace({k, next, iSides + next, iSides + k});
  }
  return ring;
}

std::unique_ptr<TestMesh> MakeGridWithoutCentre()
{
  auto grid = MakeGrid(3, 3);
  MoxListPtrMoxSobFace* faces = nullptr;
  grid->mesh.GetFaces(faces);
  // List positions count from 1 and faces were added row by row, so cell (1, 1) of the 3 x 3 grid
  // is at 1 * 3 + 1 + 1 = 5.
  MoxSobFace* centre = (*faces)[5];
  grid->mesh.DeleteFace(centre);
  grid->mesh.Update();
  return grid;
}

std::unique_ptr<TestMesh> MakeHeightGrid(int iN, double iSize, const std::function<double(int, int)>& iHeight)
{
  std::unique_ptr<TestMesh> grid(new TestMesh());
  // iHeight receives grid indices, not coordinates, and is called once for each vertex, row by
  // row.
  for (int j = 0; j <= iN; ++j)
    for (int i = 0; i <= iN; ++i)
      grid->AddVertex(i * iSize, j * iSize, iHeight(i, j));
  for (int j = 0; j < iN; ++j)
    for (int i = 0; i < iN; ++i) {
      const int a = j * (iN + 1) + i;
      grid->AddFace({a, a + 1, a + iN + 2, a + iN + 1});
    }
  return grid;
}

void AddBox(TestMesh& ioMesh, const double iLow[3], const double iHigh[3])
{
  // The corner numbers in kBoxQuads start at 0, so they are shifted past the vertices already
  // present. Boxes added one after another share no vertex, even where they touch.
  const int first = static_cast<int>(ioMesh.vertices.size());
  // Each bit of k picks the high side of one axis: k = 5 (binary 101) is high x, low y, high z.
  for (int k = 0; k < 8; ++k)
    ioMesh.AddVertex((k & 1) ? iHigh[0] : iLow[0], (k & 2) ? iHigh[1] : iLow[1], (k & 4) ? iHigh[2] : iLow[2]);
  for (const auto& quad : kBoxQuads)
    ioMesh.AddFace({first + quad[0], first + quad[1], first + quad[2], first + quad[3]});
}

std::unique_ptr<TestMesh> MakeCube()
{
  std::unique_ptr<TestMesh> cube(new TestMesh());
  const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
  AddBox(*cube, low, high);
  return cube;
}

std::unique_ptr<TestMesh> MakeTube(int iAround, int iAlong, double iHeight)
{
  std::unique_ptr<TestMesh> tube(new TestMesh());
  // Each ring has iAround vertices, with none repeated at the seam; the faces close it by
  // wrapping.
  for (int j = 0; j <= iAlong; ++j)
    for (int i = 0; i < iAround; ++i) {
      const double angle = 2.0 * MoxPI * i / iAround;
      tube->AddVertex(std::cos(angle), std::sin(angle), iHeight * j / iAlong);
    }
  for (int j = 0; j < iAlong; ++j)
    for (int i = 0; i < iAround; ++i) {
      const int a = j * iAround + i;
      // With four around, j = 1 and i = 3 give a = 7 and b = 4, hence the face {7, 4, 8, 11}.
      const int b = j * iAround + (i + 1) % iAround;
      tube->AddFace({a, b, b + iAround, a + iAround});
    }
  return tube;
}

std::unique_ptr<TestMesh> MakeDisc(int iSectors, double iRadius, double iSpokeRatio)
{
  std::unique_ptr<TestMesh> disc(new TestMesh());
  disc->AddVertex(0, 0, 0);
  // Ring vertices alternate between spoke ends and sector middles.
  for (int k = 0; k < 2 * iSectors; ++k) {
    // Each step is half a sector, so even k falls on a spoke and odd k midway between two spokes.
    const double angle = MoxPI * k / iSectors;
    const double radius = (k % 2 == 0) ? iSpokeRatio * iRadius : iRadius;
    disc->AddVertex(radius * std::cos(angle), radius * std::sin(angle), 0.0);
  }
  // Quad k: centre, spoke k, outer k, spoke k+1 (counter-clockwise).
  for (int k = 0; k < iSectors; ++k) {
    const int spoke = 1 + 2 * k;
    const int outer = spoke + 1;
    // The last sector returns to the first spoke: with four sectors, k = 3 gives spoke 7, outer 8
    // and next 1 + 8 % 8 = 1.
    const int next = 1 + (2 * k + 2) % (2 * iSectors);
    disc->AddFace({0, spoke, outer, next});
  }
  return disc;
}

DebugCapture::DebugCapture() : _Previous(MoxLnoOutput::SetSink(&_Stream)) {}

DebugCapture::~DebugCapture()
{
  // Puts the earlier sink back before _Stream is destroyed. Nested captures must end in reverse
  // order, or a sink is restored out of turn.
  MoxLnoOutput::SetSink(_Previous);
}

std::vector<MoxSobFace*> LiveFaces(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobFace* faces = nullptr;
  iMesh.GetFaces(faces);
  std::vector<MoxSobFace*> live;
  for (MoxSobFace* face : *faces)
    if (face != nullptr)
      live.push_back(face);
  return live;
}

std::vector<int> CornerIds(const MoxSobFace* iFace)
{
  std::vector<int> ids;
  // Corner positions run from 1 up to and including GetNbVertices().
  for (int i = 1; i <= iFace->GetNbVertices(); ++i)
    ids.push_back(iFace->GetVertex(i)->GetId());
  return ids;
}

std::vector<MoxListPtrMoxSobEdge> BoundaryLoops(MoxSobMesh& iMesh)
{
  std::vector<MoxListPtrMoxSobEdge> loops;
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  std::set<const MoxSobEdge*> seen;
  for (MoxSobEdge* start : *edges) {
    // Edges already walked are skipped, so each free edge starts or joins only one loop.
    if (start->GetSharpness() != MoxSobFreeBoundarySharpness || seen.count(start))
      continue;
    // Walk head to tail: the next edge is the free edge before the incoming one at its end
    // vertex, which stays in the same fan.
    MoxListPtrMoxSobEdge loop;
    MoxSobEdge* edge = start;
    // The bound ends the walk even on a mesh whose edge links never lead back to the start.
    for (int guard = 0; guard <= edges->Size(); ++guard) {
      seen.insert(edge);
      loop.Append(edge);
      MoxSobVertex* end = edge->GetEndVertex(nullptr);
      MoxListPtrMoxSobEdge* around = nullptr;
      const int n = end->GetEdges(around);
      const int p = around->Locate(edge, 1);
      // Steps back one place in the vertex's edge list, cyclically and counting from 1: with four
      // edges, position 3 leads to 2 and position 1 to 4.
      MoxSobEdge* next = p > 1 ? (*around)[p - 1] : (*around)[n];
      if (next == nullptr || next->GetSharpness() != MoxSobFreeBoundarySharpness || next == start ||
          seen.count(next))
        break;
      edge = next;
    }
    loops.push_back(loop);
  }
  return loops;
}

std::string ManifoldEdgeFault(MoxSobMesh& iMesh)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetEdges(edges);
  for (MoxSobEdge* edge : *edges) {
    MoxSobFace* first = edge->GetFirstFace();
    MoxSobFace* second = edge->GetSecondFace();
    if (first == nullptr)
      return "edge " + std::to_string(edge->GetId()) + " bounds no face";
    // In a consistently oriented mesh, neighbouring faces run their common edge in opposite
    // directions, so its start vertex differs between them. An edge with one face passes.
    if (second != nullptr && edge->GetStartVertex(first) == edge->GetStartVertex(second))
      return "edge " + std::to_string(edge->GetId()) + " runs the same way in both faces";
  }
  return "";
}

std::string TestDataPath(const std::string& iRelative)
{
  const std::string path = std::string(MOX_TESTDATA_DIR) + "/" + iRelative;
  std::ifstream probe(path);
  return probe.good() ? path : std::string();
}

std::unique_ptr<MoxSobMesh> ReadTestMesh(const std::string& iRelative)
{
  const std::string path = TestDataPath(iRelative);
  // A missing file gives null without a test failure, which lets MOX_READ_TEST_MESH_OR_SKIP skip;
  // a file that is there but unreadable as a mesh does record one.
  if (path.empty())
    return nullptr;
  MoxObjError error;
  std::unique_ptr<MoxSobMesh> mesh = MoxReadObjFile(path, &error);
  if (!mesh)
    ADD_FAILURE() << error.ToString();
  return mesh;
}

const std::vector<std::string>& SharedOpenSubdivMeshNames()
{
  static const std::vector<std::string> names = {
    "catmark_chaikin2",      "catmark_cube",          "catmark_edgecorner",    "catmark_edgeonly",
    "catmark_fan",           "catmark_flap",          "catmark_flap2",         "catmark_fvar_bound3",
    "catmark_gregory_test0", "catmark_gregory_test3", "catmark_helmet",        "catmark_hole_test2",
    "catmark_hole_test4",    "catmark_nonman_verts",  "catmark_nonquads",      "catmark_pole8",
    "catmark_quadstrips",    "catmark_square_hedit0", "catmark_tent",          "catmark_torus",
    "catmark_xord_boundary", "loop_saddle_edgeonly"};
  return names;
}

std::string ReadWhole(const std::string& iPath)
{
  // Binary mode keeps line ends as they are in the file, so texts can be compared byte for byte.
  std::ifstream in(iPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
