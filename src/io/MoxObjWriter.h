// OBJ writing: a control mesh as `v`, `f` and `t crease` lines, written atomically.
#pragma once

#include <string>

class MoxSobMesh;

// The OBJ text of a mesh: vertices in the mesh's vertex order, coordinates in the shortest form
// that reads back to the same double; faces in face-list order with their corners in face order;
// a `t crease` tag (0-based vertex indices) for every edge with a crease. False (with oError)
// only when a face has a corner outside the mesh's vertex list.
bool MoxWriteObjText(MoxSobMesh& iMesh, std::string& oText, std::string* oError);
// Writes the OBJ text to iPath through a temporary file beside it and a rename, so an existing
// file is replaced whole or not at all. On failure returns false and describes it in oError.
bool MoxWriteObjFile(MoxSobMesh& iMesh, const std::string& iPath, std::string* oError);
