// MoxWriteObjText / MoxWriteObjFile: writes a control mesh back to OBJ.
// Vertex order is the mesh's (creation order, so a read mesh keeps the file's vertices first and
// in file order); faces follow the face list, skipping entries of deleted faces. Numbers are
// written with std::to_chars in their shortest round-trip form (17 significant digits at most),
// so every coordinate reads back bit for bit. The text is formatted into one buffer reserved for
// the largest text the mesh can give (pages never written are never touched), each line made on
// the stack and appended whole; the file is written from that buffer by MoxWriteFileAtomic.
#include "MoxObjWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "MoxAtomicFile.h"
#include "MoxSobMesh.h"

namespace {

// Longest forms: a double in shortest round-trip form, an int.
const size_t kMaxNumber = 24;
const size_t kMaxInteger = 11;

inline char* PutNumber(char* oAt, double iValue)
{
  // A whole number of at most four digits has no shorter form than its digits: written as an
  // integer, which is what to_chars writes for it, only faster. Minus zero keeps its sign.
  if (iValue > -10000.0 && iValue < 10000.0) {
    const int whole = static_cast<int>(iValue);
    if (static_cast<double>(whole) == iValue && !(whole == 0 && std::signbit(iValue)))
      return std::to_chars(oAt, oAt + 8, whole).ptr;
  }
  return std::to_chars(oAt, oAt + kMaxNumber + 8, iValue).ptr;
}

inline char* PutInteger(char* oAt, long long iValue)
{
  return std::to_chars(oAt, oAt + 24, iValue).ptr;
}

}  // namespace

bool MoxWriteObjText(MoxSobMesh& iMesh, std::string& oText, std::string* oError)
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  MoxListPtrMoxSobFace* faces = nullptr;
  MoxListPtrMoxSobEdge* edges = nullptr;
  iMesh.GetVertices(vertices);
  iMesh.GetFaces(faces);
  iMesh.GetEdges(edges);

  // Vertex ids are creation numbers; map them to 1-based positions in the vertex list.
  int maxId = -1;
  for (MoxSobVertex* vertex : *vertices)
    if (vertex && vertex->GetId() > maxId)
      maxId = vertex->GetId();
  std::vector<int> position(static_cast<size_t>(maxId + 1), 0);

  // The longest text: every vertex, face corner and crease at its longest.
  size_t corners = 0;
  for (MoxSobFace* face : *faces)
    if (face != nullptr && face->IsAlive())
      corners += static_cast<size_t>(face->GetNbVertices());
  const size_t bound = 64 + static_cast<size_t>(vertices->Size()) * (3 * (kMaxNumber + 1) + 2) +
                       static_cast<size_t>(faces->Size()) * 2 + corners * (kMaxInteger + 1) +
                       static_cast<size_t>(edges->Size()) * (16 + 2 * (kMaxInteger + 1) + kMaxNumber + 1);
  std::string& text = oText;
  text.clear();
  text.reserve(bound);

  char line[256];
  char* at = line;
  at = std::copy_n("# ", 2, at);
  at = PutInteger(at, iMesh.GetNbVertices());
  at = std::copy_n(" vertices, ", 11, at);
  at = PutInteger(at, iMesh.GetNbFaces());
  at = std::copy_n(" faces\n", 7, at);
  text.append(line, at);

  int next = 0;
  for (MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr || !vertex->IsAlive())
      continue;
    position[static_cast<size_t>(vertex->GetId())] = ++next;
    const double* coords = vertex->GetCoords();
    at = line;
    *at++ = 'v';
    *at++ = ' ';
    at = PutNumber(at, coords[0]);
    *at++ = ' ';
    at = PutNumber(at, coords[1]);
    *at++ = ' ';
    at = PutNumber(at, coords[2]);
    *at++ = '\n';
    text.append(line, at);
  }

  // A face's line is appended in pieces of at most this many corners.
  const int kCornersPerPiece = 16;
  for (MoxSobFace* face : *faces) {
    if (face == nullptr || !face->IsAlive())
      continue;
    at = line;
    *at++ = 'f';
    const int n = face->GetNbVertices();
    for (int i = 1; i <= n; ++i) {
      const MoxSobVertex* vertex = face->GetVertex(i);
      const int id = vertex ? vertex->GetId() : -1;
      if (id < 0 || id > maxId || position[static_cast<size_t>(id)] == 0) {
        if (oError)
          *oError = "face " + std::to_string(face->GetId()) + " has a corner outside the mesh's vertex list";
        text.clear();
        return false;
      }
      *at++ = ' ';
      at = PutInteger(at, position[static_cast<size_t>(id)]);
      if (i % kCornersPerPiece == 0) {
        text.append(line, at);
        at = line;
      }
    }
    *at++ = '\n';
    text.append(line, at);
  }

  for (MoxSobEdge* edge : *edges) {
    if (edge == nullptr || !edge->IsAlive() || !(edge->GetCrease() > 0.0))
      continue;
    const int idA = edge->GetStartVertex()->GetId();
    const int idB = edge->GetEndVertex()->GetId();
    if (idA > maxId || idB > maxId)
      continue;
    const int a = position[static_cast<size_t>(idA)];
    const int b = position[static_cast<size_t>(idB)];
    if (a == 0 || b == 0)
      continue;
    at = std::copy_n("t crease 2/1/0 ", 15, line);
    at = PutInteger(at, a - 1);
    *at++ = ' ';
    at = PutInteger(at, b - 1);
    *at++ = ' ';
    at = PutNumber(at, edge->GetCrease());
    *at++ = '\n';
    text.append(line, at);
  }
  return true;
}

bool MoxWriteObjFile(MoxSobMesh& iMesh, const std::string& iPath, std::string* oError)
{
  std::string text;
  if (!MoxWriteObjText(iMesh, text, oError))
    return false;
  return MoxWriteFileAtomic(iPath, text, oError);
}
