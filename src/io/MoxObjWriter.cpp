// MoxWriteObjText / MoxWriteObjFile: writes a control mesh back to OBJ.
// Vertex order is the mesh's (creation order, so a read mesh keeps the file's vertices first and
// in file order); faces follow the face list, skipping entries of deleted faces. Numbers are
// written with std::to_chars in their shortest round-trip form (17 significant digits at most),
// so every coordinate reads back bit for bit. Writing the file goes through MoxWriteFileAtomic.
#include "MoxObjWriter.h"

#include <charconv>
#include <vector>

#include "MoxAtomicFile.h"
#include "MoxSobMesh.h"

namespace {

void AppendNumber(std::string& ioText, double iValue)
{
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), iValue);
  ioText.append(buffer, result.ptr);
}

void AppendInteger(std::string& ioText, long long iValue)
{
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), iValue);
  ioText.append(buffer, result.ptr);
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

  std::string& text = oText;
  text.clear();
  text.reserve(static_cast<size_t>(vertices->Size()) * 48 + static_cast<size_t>(faces->Size()) * 32);
  text += "# ";
  AppendInteger(text, iMesh.GetNbVertices());
  text += " vertices, ";
  AppendInteger(text, iMesh.GetNbFaces());
  text += " faces\n";
  int next = 0;
  for (MoxSobVertex* vertex : *vertices) {
    if (vertex == nullptr || !vertex->IsAlive())
      continue;
    position[static_cast<size_t>(vertex->GetId())] = ++next;
    const double* coords = vertex->GetCoords();
    text += "v ";
    AppendNumber(text, coords[0]);
    text += ' ';
    AppendNumber(text, coords[1]);
    text += ' ';
    AppendNumber(text, coords[2]);
    text += '\n';
  }
  for (MoxSobFace* face : *faces) {
    if (face == nullptr || !face->IsAlive())
      continue;
    text += 'f';
    for (int i = 1; i <= face->GetNbVertices(); ++i) {
      const MoxSobVertex* vertex = face->GetVertex(i);
      const int id = vertex ? vertex->GetId() : -1;
      if (id < 0 || id > maxId || position[static_cast<size_t>(id)] == 0) {
        if (oError)
          *oError = "face " + std::to_string(face->GetId()) + " has a corner outside the mesh's vertex list";
        return false;
      }
      text += ' ';
      AppendInteger(text, position[static_cast<size_t>(id)]);
    }
    text += '\n';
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
    text += "t crease 2/1/0 ";
    AppendInteger(text, a - 1);
    text += ' ';
    AppendInteger(text, b - 1);
    text += ' ';
    AppendNumber(text, edge->GetCrease());
    text += '\n';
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
