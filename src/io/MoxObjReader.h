// OBJ reading: builds a control mesh from the `v`, `f` and `t crease` lines of a Wavefront OBJ
// text, through the topology operator. Strict: any malformed or inconsistent input is an error
// naming the file and, where there is one, the line; on error no mesh is handed out.
#pragma once

#include <memory>
#include <string>

class MoxSobMesh;

// Why a read failed. line is 1-based, 0 when the error belongs to the whole file.
struct MoxObjError
{
  std::string file;
  int line = 0;
  std::string message;
  // "FILE:LINE: MESSAGE", or "FILE: MESSAGE" without a line.
  std::string ToString() const;
};

// Reads an OBJ file. Returns the new mesh, or null with oError (may be null) filled.
std::unique_ptr<MoxSobMesh> MoxReadObjFile(const std::string& iPath, MoxObjError* oError);
// Reads OBJ text; iName names it in error messages.
std::unique_ptr<MoxSobMesh> MoxReadObjText(const std::string& iText, const std::string& iName,
                                           MoxObjError* oError);
