// Building a mesh from arrays: the mesh keeps the arrays' vertex, face and corner order, makes
// edges in the order faces first use them, takes creases; bad arrays are refused with the face
// (or crease) at fault named, in the order a reader of the faces would meet the faults.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeshFixtures.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"
#include "MoxSobMeshFromArrays.h"

namespace {

// A mesh's arrays held by value, for tables of cases.
struct Arrays
{
  std::vector<double> coords;
  std::vector<std::vector<int>> faces;
  std::vector<int64_t> creaseEnds;
  std::vector<double> creaseValues;
  int numberBase = 0;

  // With iOnVertices the vertices are made in a mesh first (nbExtra more than the coordinates
  // hold, at the origin) and the faces are built on it.
  std::unique_ptr<MoxSobMesh> Build(MoxSobMeshArraysError* oError, bool iOnVertices = false, int iNbExtra = 0) const
  {
    sizes.clear();
    corners.clear();
    for (const std::vector<int>& face : faces) {
      sizes.push_back(static_cast<int>(face.size()));
      corners.insert(corners.end(), face.begin(), face.end());
    }
    MoxSobMeshArrays arrays;
    arrays.coords = coords.data();
    arrays.nbVertices = static_cast<int>(coords.size() / 3);
    arrays.faceSizes = sizes.data();
    arrays.nbFaces = static_cast<int>(sizes.size());
    arrays.faceCorners = corners.data();
    arrays.creaseEnds = creaseEnds.data();
    arrays.creaseValues = creaseValues.data();
    arrays.nbCreases = static_cast<int>(creaseValues.size());
    arrays.numberBase = numberBase;
    if (!iOnVertices)
      return MoxSobBuildMeshFromArrays(arrays, oError);
    std::unique_ptr<MoxSobMesh> mesh(new MoxSobMesh());
    MoxSmoMeshTopoModifOperator* topo = new MoxSmoMeshTopoModifOperator(mesh.get());
    MoxSobVertex* vertex = nullptr;
    for (size_t k = 0; k + 2 < coords.size(); k += 3)
      topo->CreateVertex(coords[k], coords[k + 1], coords[k + 2], vertex);
    for (int k = 0; k < iNbExtra; ++k)
      topo->CreateVertex(0, 0, 0, vertex);
    topo->Release();
    arrays.coords = nullptr;
    return MoxSobBuildMeshFromArrays(std::move(mesh), arrays, oError);
  }
  mutable std::vector<int> sizes, corners;
};

// Vertices of a 3 x 2 lattice: vertex (i, j) at j * 3 + i.
std::vector<double> Lattice()
{
  std::vector<double> coords;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      coords.insert(coords.end(), {double(i), double(j), 0.0});
  return coords;
}

}  // namespace

TEST(MeshFromArrays, KeepsTheArraysOrderAndMakesEdgesInFirstUseOrder)
{
  Arrays in;
  in.coords = Lattice();
  in.coords.insert(in.coords.end(), {9.0, 9.0, 9.0});  // used by no face
  in.faces = {{0, 1, 4, 3}, {4, 1, 2, 5}};
  in.creaseEnds = {4, 1, 2, 5};
  in.creaseValues = {2.5, 0.75};
  MoxSobMeshArraysError error;
  std::unique_ptr<MoxSobMesh> mesh = in.Build(&error);
  ASSERT_TRUE(mesh) << error.ToString();
  std::string message;
  EXPECT_TRUE(mesh->CheckIntegrity(&message)) << message;
  EXPECT_EQ(mesh->GetNbVertices(), 7);
  MoxListPtrMoxSobFace* faces = nullptr;
  ASSERT_EQ(mesh->GetFaces(faces), 2);
  EXPECT_EQ(CornerIds((*faces)[1]), (std::vector<int>{0, 1, 4, 3}));
  EXPECT_EQ(CornerIds((*faces)[2]), (std::vector<int>{4, 1, 2, 5}));

  // Edges in the order the faces first use them, each made in its first face's direction.
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(mesh->GetEdges(edges), 7);
  const int expected[7][2] = {{0, 1}, {1, 4}, {4, 3}, {3, 0}, {1, 2}, {2, 5}, {5, 4}};
  for (int k = 0; k < 7; ++k) {
    MoxSobEdge* edge = (*edges)[k + 1];
    EXPECT_EQ(edge->GetId(), k);
    const int a = edge->GetStartVertex()->GetId(), b = edge->GetEndVertex()->GetId();
    EXPECT_EQ(a, expected[k][0]) << k;
    EXPECT_EQ(b, expected[k][1]) << k;
  }
  EXPECT_EQ((*edges)[2]->GetCrease(), 2.5);
  EXPECT_EQ((*edges)[6]->GetCrease(), 0.75);
  EXPECT_EQ((*edges)[1]->GetCrease(), 0.0);
  EXPECT_EQ(mesh->GetNbFreeBoundaryEdges(), 6);

  // The unused vertex goes at the mesh's next update, as with any faceless vertex.
  mesh->Update();
  EXPECT_EQ(mesh->GetNbVertices(), 6);
}

// A face of many corners is checked for repeats in linear time and still found at fault.
TEST(MeshFromArrays, LongFacesAreBuiltAndTheirRepeatsFound)
{
  const int n = 20000;
  Arrays in;
  std::vector<int> ring;
  for (int k = 0; k < n; ++k) {
    const double angle = 2 * M_PI * k / n;
    in.coords.insert(in.coords.end(), {std::cos(angle), std::sin(angle), 0.0});
    ring.push_back(k);
  }
  in.faces = {ring};
  MoxSobMeshArraysError error;
  std::unique_ptr<MoxSobMesh> mesh = in.Build(&error);
  ASSERT_TRUE(mesh) << error.ToString();
  EXPECT_EQ(mesh->GetNbEdges(), n);
  EXPECT_EQ(mesh->GetNbFreeBoundaryEdges(), n);

  in.faces[0][n - 3] = 17;
  EXPECT_FALSE(in.Build(&error));
  EXPECT_EQ(error.face, 0);
  EXPECT_EQ(error.message, "face repeats vertex 17");
}

TEST(MeshFromArrays, RefusesBadArraysNamingTheFaceAtFault)
{
  struct Case
  {
    const char* name;
    std::vector<std::vector<int>> faces;
    std::vector<int64_t> creaseEnds;
    int face;    // expected face at fault, -1 for none
    int crease;  // expected crease at fault, -1 for none
    const char* message;
  };
  const std::vector<Case> cases = {
    {"index beyond the vertices", {{0, 1, 4, 3}, {1, 2, 6}}, {}, 1, -1, "vertex index 6 out of range (6 vertices)"},
    {"negative index", {{0, 1, -1}}, {}, 0, -1, "vertex index -1 out of range (6 vertices)"},
    {"repeated corner", {{0, 1, 4, 1}}, {}, 0, -1, "face repeats vertex 1"},
    {"two corners", {{0, 1, 4, 3}, {1, 2}}, {}, 1, -1, "face has fewer than three vertices"},
    {"third face on an edge", {{0, 1, 4}, {1, 0, 3}, {0, 1, 5}}, {}, 2, -1,
     "edge 0-1 would get a third face (it bounds faces 0 and 1)"},
    {"same direction as the neighbour", {{0, 1, 4, 3}, {1, 4, 5, 2}}, {}, 1, -1,
     "inconsistent face orientation: edge 1-4 runs the same way in face 0 (it must run opposite)"},
    // A face's range check comes before its edges, and all edge counts before any orientation.
    {"third face ahead of a later bad index", {{0, 1, 4}, {1, 0, 3}, {0, 1, 5}, {0, 1, 9}}, {}, 2, -1, "third face"},
    {"bad index ahead of a later third face", {{0, 1, 4}, {1, 0, 9}, {1, 0, 3}, {0, 1, 5}}, {}, 1, -1, "out of range"},
    {"third face ahead of an earlier orientation conflict", {{0, 1, 4, 3}, {1, 4, 5, 2}, {3, 4, 5}, {4, 3, 0}}, {}, 3, -1,
     "edge 4-3 would get a third face (it bounds faces 0 and 2)"},
    {"crease out of range", {{0, 1, 4, 3}}, {0, 1, 3, 6}, -1, 1, "crease vertex index 6 out of range (0-based, 6 vertices)"},
    {"crease on no edge", {{0, 1, 4, 3}}, {0, 4}, -1, 0, "crease on 0-4, which is no edge of a face (0-based indices)"},
  };
  for (const Case& bad : cases) {
    Arrays in;
    in.coords = Lattice();
    in.faces = bad.faces;
    in.creaseEnds = bad.creaseEnds;
    in.creaseValues.assign(bad.creaseEnds.size() / 2, 1.0);
    for (bool onVertices : {false, true}) {
      MoxSobMeshArraysError error;
      EXPECT_FALSE(in.Build(&error, onVertices)) << bad.name;
      EXPECT_EQ(error.face, bad.face) << bad.name << ": " << error.ToString();
      EXPECT_EQ(error.crease, bad.crease) << bad.name << ": " << error.ToString();
      EXPECT_NE(error.message.find(bad.message), std::string::npos) << bad.name << ": " << error.ToString();
    }
  }
}

// A mesh holding the vertices already (as a reader makes them) gets the same faces, edges and
// creases; one holding other vertices than the arrays count is refused.
TEST(MeshFromArrays, BuildsOnAMeshHoldingTheVertices)
{
  Arrays in;
  in.coords = Lattice();
  in.faces = {{0, 1, 4, 3}, {1, 2, 5, 4}};
  in.creaseEnds = {1, 4};
  in.creaseValues = {2.0};
  MoxSobMeshArraysError error;
  std::unique_ptr<MoxSobMesh> plain = in.Build(&error);
  std::unique_ptr<MoxSobMesh> onVertices = in.Build(&error, true);
  ASSERT_TRUE(plain) << error.ToString();
  ASSERT_TRUE(onVertices) << error.ToString();
  MoxListPtrMoxSobEdge* plainEdges = nullptr;
  MoxListPtrMoxSobEdge* edges = nullptr;
  ASSERT_EQ(onVertices->GetEdges(edges), plain->GetEdges(plainEdges));
  for (int i = 1; i <= edges->Size(); ++i) {
    EXPECT_EQ((*edges)[i]->GetStartVertex()->GetId(), (*plainEdges)[i]->GetStartVertex()->GetId());
    EXPECT_EQ((*edges)[i]->GetEndVertex()->GetId(), (*plainEdges)[i]->GetEndVertex()->GetId());
    EXPECT_EQ((*edges)[i]->GetCrease(), (*plainEdges)[i]->GetCrease());
  }
  EXPECT_EQ(onVertices->GetNbFaces(), 2);
  std::string breach;
  EXPECT_TRUE(onVertices->CheckIntegrity(&breach)) << breach;

  EXPECT_FALSE(in.Build(&error, true, 1));
  EXPECT_EQ(error.message, "the mesh given must hold the arrays' vertices and nothing else");
}

// Messages number faces and their vertices from the base asked for; ToString names the face.
TEST(MeshFromArrays, NumbersMessagesFromTheBaseAskedFor)
{
  Arrays in;
  in.coords = Lattice();
  in.faces = {{0, 1, 4}, {1, 0, 3}, {0, 1, 5}};
  in.numberBase = 1;
  MoxSobMeshArraysError error;
  EXPECT_FALSE(in.Build(&error));
  EXPECT_EQ(error.ToString(1), "face 3: edge 1-2 would get a third face (it bounds faces 1 and 2)");

  in.numberBase = 0;
  in.faces = {{0, 1, 4, 3}};
  in.coords[7] = NAN;
  EXPECT_FALSE(in.Build(&error));
  EXPECT_EQ(error.vertex, 2);
  EXPECT_EQ(error.ToString(), "vertex 2: vertex 2 has a non-finite coordinate");

  in.coords = Lattice();
  in.faces.clear();
  EXPECT_FALSE(in.Build(&error));
  EXPECT_EQ(error.message, "no faces");
  MoxSobMeshArrays missing;
  missing.nbVertices = 3;
  missing.nbFaces = 1;
  EXPECT_FALSE(MoxSobBuildMeshFromArrays(missing, &error));
  EXPECT_NE(error.message.find("missing"), std::string::npos);
  EXPECT_FALSE(MoxSobBuildMeshFromArrays(missing, nullptr));
}

// The face builder takes faces as their vertices come, checks each as the arrays' build does, and
// refuses a face at fault with nothing changed, taking no face after it.
TEST(MeshFaceBuilder, MakesFacesAsVerticesComeAndRefusesAFaultWithNothingChanged)
{
  struct Case
  {
    const char* name;
    std::vector<int> face;  // tried after {0, 1, 4, 3} and {1, 2, 5, 4} on the 3 x 2 lattice
  };
  const std::vector<Case> cases = {
    {"vertex not made yet", {2, 6, 5}},
    {"negative index", {2, -1, 5}},
    {"repeated corner", {2, 5, 2}},
    {"repeated corner of a long face", {0, 1, 2, 5, 4, 3, 0, 1, 2, 5, 4, 3, 0, 1, 2, 5, 4, 3}},
    {"edge run the same way", {0, 1, 5}},
    {"third face", {4, 1, 2}},
    {"two corners", {0, 1}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MoxSobMesh> mesh(new MoxSobMesh());
    MoxSmoMeshTopoModifOperator* topo = new MoxSmoMeshTopoModifOperator(mesh.get());
    const std::vector<double> coords = Lattice();
    MoxSobVertex* vertex = nullptr;
    for (size_t k = 0; k < 9; k += 3)
      topo->CreateVertex(coords[k], coords[k + 1], coords[k + 2], vertex);
    MoxSobMeshFaceBuilder builder(*mesh);
    const int first[] = {0, 1, 4, 3};
    EXPECT_EQ(builder.AddFace(first, 4), MoxSobMeshFaceBuilder::kRefused) << "vertex 4 is not made yet";
    EXPECT_TRUE(builder.Refused());
    EXPECT_EQ(mesh->GetNbFaces(), 0);

    // A builder of its own for the rest: the vertices made between faces are taken.
    MoxSobMeshFaceBuilder fresh(*mesh);
    for (size_t k = 9; k < coords.size(); k += 3)
      topo->CreateVertex(coords[k], coords[k + 1], coords[k + 2], vertex);
    ASSERT_EQ(fresh.AddFace(first, 4), MoxSobMeshFaceBuilder::kAdded);
    const int second[] = {1, 2, 5, 4};
    ASSERT_EQ(fresh.AddFace(second, 4), MoxSobMeshFaceBuilder::kAdded);
    EXPECT_EQ(fresh.AddFace(c.face.data(), static_cast<int>(c.face.size())), MoxSobMeshFaceBuilder::kRefused)
      << c.name;
    EXPECT_EQ(mesh->GetNbFaces(), 2) << c.name;
    EXPECT_EQ(mesh->GetNbEdges(), 7) << c.name;
    const int sound[] = {2, 6, 5};
    topo->CreateVertex(3.0, 1.0, 0.0, vertex);
    EXPECT_EQ(fresh.AddFace(sound, 3), MoxSobMeshFaceBuilder::kRefused) << c.name << ": taken after a refusal";
    EXPECT_EQ(fresh.GetNbFaces(), 2) << c.name;
    topo->Release();
    std::string breach;
    EXPECT_TRUE(mesh->CheckIntegrity(&breach)) << c.name << ": " << breach;
  }
}

// Faces made through the builder as vertices come give the mesh the arrays' build gives, and its
// end sets the creases or names the one at fault.
TEST(MeshFaceBuilder, EndsLikeTheArraysBuild)
{
  Arrays in;
  in.coords = Lattice();
  in.faces = {{0, 1, 4, 3}, {1, 2, 5, 4}};
  MoxSobMeshArraysError error;
  std::unique_ptr<MoxSobMesh> plain = in.Build(&error);
  ASSERT_TRUE(plain) << error.ToString();
  for (int bad = 0; bad < 2; ++bad) {
    std::unique_ptr<MoxSobMesh> mesh(new MoxSobMesh());
    MoxSmoMeshTopoModifOperator* topo = new MoxSmoMeshTopoModifOperator(mesh.get());
    MoxSobMeshFaceBuilder builder(*mesh);
    builder.Reserve(8, 2);
    MoxSobVertex* vertex = nullptr;
    for (size_t k = 0; k < in.coords.size(); k += 3) {
      topo->CreateVertex(in.coords[k], in.coords[k + 1], in.coords[k + 2], vertex);
      if (k == 12) {  // vertex 4 made: the first face's corners are all there
        ASSERT_EQ(builder.AddFace(in.faces[0].data(), 4), MoxSobMeshFaceBuilder::kAdded);
      }
    }
    topo->CreateVertex(9.0, 9.0, 9.0, vertex);  // used by no face
    topo->Release();
    ASSERT_EQ(builder.AddFace(in.faces[1].data(), 4), MoxSobMeshFaceBuilder::kAdded);
    const int64_t ends[] = {1, 4, 0, bad ? 5 : 3};
    const double values[] = {2.0, 1.5};
    const bool done = builder.Finish(ends, values, 2, &error);
    if (bad) {
      EXPECT_FALSE(done);
      EXPECT_EQ(error.crease, 1);
      EXPECT_EQ(error.message, "crease on 0-5, which is no edge of a face (0-based indices)");
      continue;
    }
    ASSERT_TRUE(done) << error.ToString();
    ASSERT_EQ(mesh->GetNbEdges(), plain->GetNbEdges());
    MoxListPtrMoxSobEdge* edges = nullptr;
    MoxListPtrMoxSobEdge* plainEdges = nullptr;
    mesh->GetEdges(edges);
    plain->GetEdges(plainEdges);
    for (int i = 1; i <= edges->Size(); ++i) {
      EXPECT_EQ((*edges)[i]->GetStartVertex()->GetId(), (*plainEdges)[i]->GetStartVertex()->GetId());
      EXPECT_EQ((*edges)[i]->GetEndVertex()->GetId(), (*plainEdges)[i]->GetEndVertex()->GetId());
    }
    MoxListPtrMoxSobVertex* vertices = nullptr;
    mesh->GetVertices(vertices);
    EXPECT_EQ(mesh->FindEdge((*vertices)[2], (*vertices)[5])->GetCrease(), 2.0);
    EXPECT_EQ(mesh->FindEdge((*vertices)[1], (*vertices)[4])->GetCrease(), 1.5);
    std::string breach;
    EXPECT_TRUE(mesh->CheckIntegrity(&breach)) << breach;
  }
}
