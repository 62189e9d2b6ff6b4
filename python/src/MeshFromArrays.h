// Builds a control mesh from flat arrays (vertex coordinates, face corner counts and corner
// indices, crease pairs and values), with the OBJ reader's checks. Indices are 0-based.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class MoxSobMesh;

struct MeshArraysError
{
  bool indexOutOfRange = false;  // an index outside the vertex array (otherwise a malformed mesh)
  std::string message;           // names the face and the edge, or the vertex, or the crease
};

// Vertex i is created i-th and face f f-th, so creation numbers are the arrays' indices. Returns
// null with oError filled when the arrays do not describe a sound mesh; nothing is handed out then.
std::unique_ptr<MoxSobMesh> MeshFromArrays(const double* iCoords, int64_t iNbVertices, const int64_t* iCounts,
                                           int64_t iNbFaces, const int64_t* iCorners, int64_t iNbCorners,
                                           const int64_t* iCreasePairs, const double* iCreaseValues,
                                           int64_t iNbCreases, MeshArraysError& oError);
