// MoxSobBuildMeshFromArrays: builds a control mesh from flat arrays (vertex coordinates, face
// sizes and corner indices, optional creases) with every check a mesh file needs: indices in
// range, no repeated corner, no edge on a third face, each shared edge run opposite by its two
// faces, finite coordinates, creases on edges of faces. The OBJ reader, the Python module and the
// benchmarks build their meshes through it.
// Preconditions: none; any array content is checked. On failure no mesh is handed out and the
// error names the face (and the edge, by its vertices) or the crease at fault.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MoxListPtr.h"
#include "MoxPageArray.h"

class MoxSobEdge;
class MoxSobMesh;
class MoxSobVertex;

// The arrays of one mesh. Vertex indices are 0-based positions in coords.
struct MoxSobMeshArrays
{
  const double* coords = nullptr;      // x, y, z of each vertex
  int nbVertices = 0;
  const int* faceSizes = nullptr;      // corner count of each face
  int nbFaces = 0;
  const int* faceCorners = nullptr;    // the corners of face 0, then of face 1, ... in face order
  // Optional creases: the two vertices of crease k at creaseEnds[2k], creaseEnds[2k + 1], its
  // value at creaseValues[k]. Each must join two consecutive corners of a face.
  const int64_t* creaseEnds = nullptr;
  const double* creaseValues = nullptr;
  int nbCreases = 0;

  // How messages number faces and the vertices of faces: 0 as the arrays do, 1 as OBJ files do.
  // Crease vertices are always given 0-based, as the crease arrays hold them.
  int numberBase = 0;
  // Optional: the source line of each face (a file reader's); messages then name the other faces
  // of an edge as "the face on line L" instead of "face N".
  const int* faceLines = nullptr;
  // Optional: called as release(releaseContext, array) once the build reads an array no more, so
  // that a caller holding large arrays can give their memory back early: coords once the vertices
  // are made, faceLines once the faces are (they name faces in messages). Never called for
  // faceLines after a failed check.
  void (*release)(void* iContext, const void* iArray) = nullptr;
  void* releaseContext = nullptr;
};

struct MoxSobMeshArraysError
{
  int face = -1;     // 0-based face at fault, -1 when the error is not a face's
  int crease = -1;   // 0-based crease at fault, -1 when not a crease's
  int vertex = -1;   // 0-based vertex at fault (a non-finite coordinate), -1 when not a vertex's
  std::string message;  // without the face or crease it belongs to (see ToString)
  // "face N: MESSAGE", "crease N: MESSAGE", "vertex N: MESSAGE" or MESSAGE, numbered from iBase.
  std::string ToString(int iBase = 0) const;
};

// Builds the mesh: every vertex in array order (also those no face uses; they go at the mesh's
// next Update()), then faces in array order with their corners in the given order; edges in the
// order they are first met along the faces, each created in the direction of the face that first
// uses it. Faults are named as if the checks ran over all faces before anything is built, in
// face order: the first face at fault is named, with a face's range and repeat checks ahead of
// its edges' third-face check, and orientation conflicts reported only when no face has an edge
// on a third face (the build checks each face as it comes and, at the first fault, checks the
// arrays as a whole to name it). Returns the mesh, or null with oError (may be null) filled.
// Linear in the corners and vertices; allocates no memory per edge.
std::unique_ptr<MoxSobMesh> MoxSobBuildMeshFromArrays(const MoxSobMeshArrays& iArrays,
                                                      MoxSobMeshArraysError* oError);
// The same on a mesh that holds the vertices already: exactly iArrays.nbVertices of them, made in
// array order, and nothing else (a reader makes them as it reads, with no array of coordinates);
// iArrays.coords is not read. The faces and creases are built on it; on failure it is destroyed.
std::unique_ptr<MoxSobMesh> MoxSobBuildMeshFromArrays(std::unique_ptr<MoxSobMesh> iVertices,
                                                      const MoxSobMeshArrays& iArrays,
                                                      MoxSobMeshArraysError* oError);

// Builds faces one at a time on a mesh that holds vertices only (more vertices may be made between
// faces), checking each face as it comes, as MoxSobBuildMeshFromArrays does: corners in range
// and distinct, each edge new or met once before and run the other way by that face. A face that
// breaks a rule is refused with nothing changed, and the builder takes no more faces: the mesh
// must then be dropped, and MoxSobBuildMeshFromArrays on the same arrays names the fault (it
// checks them as a whole). A reader that streams its faces here keeps no face arrays.
class MoxSobMeshFaceBuilder
{
public:
  enum Outcome
  {
    kAdded,
    kRefused  // the face breaks a rule (the arrays' checks name it)
  };

  explicit MoxSobMeshFaceBuilder(MoxSobMesh& ioMesh);
  MoxSobMeshFaceBuilder(const MoxSobMeshFaceBuilder&) = delete;
  MoxSobMeshFaceBuilder& operator=(const MoxSobMeshFaceBuilder&) = delete;

  // Room for about this many more edges and faces in the mesh: a hint (room not used stays
  // address space only; more grows as needed).
  void Reserve(long long iNbEdges, long long iNbFaces);
  // Makes the face on iCount 0-based indices of the mesh's vertices, in order.
  Outcome AddFace(const int* iCorners, int iCount);
  bool Refused() const { return _Refused; }
  int GetNbFaces() const { return _NbFaces; }
  // Ends the build (the next Update() reads only the vertices no face uses) and sets the
  // creases (as MoxSobMeshArrays holds them). False with oError (crease and message) at the
  // first crease at fault; the mesh must then be dropped.
  bool Finish(const int64_t* iCreaseEnds, const double* iCreaseValues, int iNbCreases,
              MoxSobMeshArraysError* oError);

private:
  // AddFace for faces of kCount corners (0: any count, given by iCount).
  template <int kCount>
  Outcome AddFaceOf(const int* iCorners, int iCount);
  void Grow(size_t iNbVertices);

  MoxSobMesh& _Mesh;
  MoxListPtrMoxSobVertex* _VertexList = nullptr;  // the mesh's lists (their entries may move)
  MoxListPtrMoxSobEdge* _EdgeList = nullptr;
  bool _Refused = false;
  int _NbFaces = 0;
  // _LastEdge[v]: the creation number of the last edge made whose smaller end is v, or -1;
  // _EarlierEdge[e]: the one made before edge e with the same smaller end, or -1.
  MoxPageArray<int> _LastEdge;
  MoxPageArray<int> _EarlierEdge;
  MoxPageArray<int> _Stamp;  // face that last used each vertex, for long faces only
  std::vector<uint64_t> _Used;  // a bit per vertex that a face uses
  std::vector<MoxSobVertex*> _FaceCorners;
  std::vector<MoxSobEdge*> _FaceEdges;
};
