// MoxReadObjFile / MoxReadObjText: a strict OBJ reader for control meshes.
// Reads `v` (three finite coordinates, optional extras), `f` (corners `v`, `v/vt`, `v//vn`,
// `v/vt/vn`, negative indices relative to the vertices read so far) and `t crease` tags (0-based
// vertex pairs or chains and their value); other lines are ignored. Faces are built through the
// topology operator after checking that each keeps every edge at two faces or fewer and runs each
// shared edge opposite to its neighbour. On any error the message names the file and the line,
// and the half-built mesh is dropped: the caller gets a mesh only when the whole file was read.
//
// The parser is our own rather than a library's: the packaged OBJ loader reads a malformed
// number or "nan" as 0, warns only (without failing) on an index out of range and keeps no line
// numbers per face, so none of the strict errors could be reported with their line.
#include "MoxObjReader.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"

std::string MoxObjError::ToString() const
{
  std::ostringstream text;
  text << file;
  if (line > 0)
    text << ":" << line;
  text << ": " << message;
  return text.str();
}

namespace {

struct ObjFace
{
  int line;
  std::vector<int> corners;  // 0-based vertex indices, checked against the vertex count
};

struct ObjCrease
{
  int line;
  std::vector<long long> vertices;  // 0-based, as the tag gives them
  std::vector<double> values;
};

// Releases the topology operator however the build ends.
struct TopoGuard
{
  MoxSmoMeshTopoModifOperator* topo;
  ~TopoGuard() { topo->Release(); }
};

std::vector<std::string_view> SplitWords(std::string_view iLine)
{
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < iLine.size()) {
    while (i < iLine.size() && (iLine[i] == ' ' || iLine[i] == '\t' || iLine[i] == '\f' || iLine[i] == '\v'))
      ++i;
    size_t start = i;
    while (i < iLine.size() && !(iLine[i] == ' ' || iLine[i] == '\t' || iLine[i] == '\f' || iLine[i] == '\v'))
      ++i;
    if (i > start)
      words.push_back(iLine.substr(start, i - start));
  }
  return words;
}

// The whole word must be a number. "nan", "inf" and overflowing values parse (oValue is then not
// finite) so that the caller can name them as non-finite.
bool ParseDouble(std::string_view iWord, double& oValue)
{
  std::string_view digits = iWord;
  if (!digits.empty() && digits[0] == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-'))
      return false;
  }
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  auto result = std::from_chars(first, last, oValue);
  if (result.ec == std::errc::result_out_of_range && result.ptr == last) {
    // Overflow or underflow: keep the sign and magnitude class so the caller can judge.
    const double probe = std::strtod(std::string(digits).c_str(), nullptr);
    oValue = probe;
    return true;
  }
  return result.ec == std::errc() && result.ptr == last;
}

bool ParseInteger(std::string_view iWord, long long& oValue)
{
  std::string_view digits = iWord;
  if (!digits.empty() && digits[0] == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits[0] == '-')
      return false;
  }
  if (digits.empty())
    return false;
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), oValue);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

// An optional sign followed by one or more decimal digits.
bool IsDigits(std::string_view iWord)
{
  if (!iWord.empty() && (iWord[0] == '+' || iWord[0] == '-'))
    iWord.remove_prefix(1);
  if (iWord.empty())
    return false;
  for (char c : iWord)
    if (c < '0' || c > '9')
      return false;
  return true;
}

std::string Quoted(std::string_view iWord)
{
  return "'" + std::string(iWord) + "'";
}

class ObjReader
{
public:
  ObjReader(const std::string& iName, MoxObjError* oError) : _Name(iName), _Error(oError) {}

  std::unique_ptr<MoxSobMesh> Read(const std::string& iText)
  {
    if (!ParseLines(iText))
      return nullptr;
    if (!_HasContent)
      return Fail(0, "file is empty"), nullptr;
    if (_Faces.empty())
      return Fail(0, "file holds no faces"), nullptr;
    return Build();
  }

  bool Fail(int iLine, const std::string& iMessage)
  {
    if (_Error) {
      _Error->file = _Name;
      _Error->line = iLine;
      _Error->message = iMessage;
    }
    return false;
  }

private:
  bool ParseLines(const std::string& iText)
  {
    // A UTF-8 byte order mark before the first line is not part of it.
    size_t start = iText.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int number = 0;
    while (start < iText.size()) {
      size_t end = iText.find('\n', start);
      if (end == std::string::npos)
        end = iText.size();
      std::string_view line(iText.data() + start, end - start);
      start = end + 1;
      ++number;
      const size_t hash = line.find('#');
      if (hash != std::string_view::npos)
        line = line.substr(0, hash);
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      const std::vector<std::string_view> words = SplitWords(line);
      if (words.empty())
        continue;
      _HasContent = true;
      bool ok = true;
      if (words[0] == "v")
        ok = ParseVertex(number, words);
      else if (words[0] == "f")
        ok = ParseFace(number, words);
      else if (words[0] == "t" && words.size() > 1 && words[1] == "crease")
        ok = ParseCrease(number, words);
      if (!ok)
        return false;
    }
    return true;
  }

  bool ParseVertex(int iLine, const std::vector<std::string_view>& iWords)
  {
    if (iWords.size() < 4)
      return Fail(iLine, "vertex needs three coordinates");
    double coords[3] = {0.0, 0.0, 0.0};
    for (size_t k = 1; k < iWords.size(); ++k) {
      double value = 0.0;
      if (!ParseDouble(iWords[k], value))
        return Fail(iLine, "malformed number " + Quoted(iWords[k]));
      if (!std::isfinite(value))
        return Fail(iLine, "non-finite coordinate " + Quoted(iWords[k]));
      if (k <= 3)
        coords[k - 1] = value;
    }
    _Coords.push_back({coords[0], coords[1], coords[2]});
    return true;
  }

  bool ParseFace(int iLine, const std::vector<std::string_view>& iWords)
  {
    ObjFace face{iLine, {}};
    const long long nbSoFar = static_cast<long long>(_Coords.size());
    for (size_t k = 1; k < iWords.size(); ++k) {
      std::string_view corner = iWords[k];
      const size_t slash = corner.find('/');
      std::string_view vertexPart = corner.substr(0, slash);
      if (slash != std::string_view::npos) {
        // The texture and normal parts are not used, but must be indices or empty.
        std::string_view rest = corner.substr(slash + 1);
        const size_t slash2 = rest.find('/');
        std::string_view uv = rest.substr(0, slash2);
        std::string_view normal = slash2 == std::string_view::npos ? std::string_view() : rest.substr(slash2 + 1);
        long long ignored = 0;
        if ((!uv.empty() && !ParseInteger(uv, ignored)) || (!normal.empty() && !ParseInteger(normal, ignored)))
          return Fail(iLine, "malformed face corner " + Quoted(corner));
      }
      long long index = 0;
      if (!ParseInteger(vertexPart, index)) {
        if (IsDigits(vertexPart))  // well formed, but beyond any mesh's size
          return Fail(iLine, "vertex index " + std::string(vertexPart) + " out of range");
        return Fail(iLine, "malformed face corner " + Quoted(corner));
      }
      long long resolved = -1;
      if (index > 0)
        resolved = index - 1;  // checked against the final count when the face is built
      else if (index < 0 && -index <= nbSoFar)
        resolved = nbSoFar + index;
      if (resolved < 0 || resolved > 2147483646LL)
        return Fail(iLine, "vertex index " + std::string(vertexPart) + " out of range (" +
                               std::to_string(nbSoFar) + " vertices so far)");
      face.corners.push_back(static_cast<int>(resolved));
    }
    if (face.corners.size() < 3)
      return Fail(iLine, "face has fewer than three vertices");
    _Faces.push_back(std::move(face));
    return true;
  }

  // "t crease I/F/S i1 i2 ... f1 ... s1 ...": I vertex indices (a chain of I - 1 edges), F values
  // (one for the whole chain or one per edge).
  bool ParseCrease(int iLine, const std::vector<std::string_view>& iWords)
  {
    if (iWords.size() < 3)
      return Fail(iLine, "crease tag without counts");
    std::string_view counts = iWords[2];
    long long nb[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const size_t slash = counts.find('/');
      std::string_view part = counts.substr(0, slash);
      if (!ParseInteger(part, nb[k]) || nb[k] < 0 || nb[k] > 1000000 || (k < 2 && slash == std::string_view::npos))
        return Fail(iLine, "malformed crease counts " + Quoted(iWords[2]));
      counts = slash == std::string_view::npos ? std::string_view() : counts.substr(slash + 1);
      if (k == 2 && slash != std::string_view::npos)
        return Fail(iLine, "malformed crease counts " + Quoted(iWords[2]));
    }
    if (static_cast<long long>(iWords.size()) != 3 + nb[0] + nb[1] + nb[2])
      return Fail(iLine, "crease tag does not hold the counted values");
    if (nb[0] < 2 || !(nb[1] == 1 || nb[1] == nb[0] - 1))
      return Fail(iLine, "crease tag needs two or more vertices and one value, or one per edge");
    ObjCrease crease{iLine, {}, {}};
    size_t k = 3;
    for (long long i = 0; i < nb[0]; ++i, ++k) {
      long long index = 0;
      if (!ParseInteger(iWords[k], index))
        return Fail(iLine, "malformed number " + Quoted(iWords[k]));
      crease.vertices.push_back(index);
    }
    for (long long i = 0; i < nb[1]; ++i, ++k) {
      double value = 0.0;
      if (!ParseDouble(iWords[k], value))
        return Fail(iLine, "malformed number " + Quoted(iWords[k]));
      if (!std::isfinite(value))
        return Fail(iLine, "non-finite crease value " + Quoted(iWords[k]));
      crease.values.push_back(value);
    }
    _Creases.push_back(std::move(crease));
    return true;
  }

  static unsigned long long PairKey(int iA, int iB)
  {
    const unsigned long long a = static_cast<unsigned int>(iA < iB ? iA : iB);
    const unsigned long long b = static_cast<unsigned int>(iA < iB ? iB : iA);
    return (a << 32) | b;
  }

  MoxSobEdge* FindEdge(int iA, int iB) const
  {
    auto found = _EdgeByPair.find(PairKey(iA, iB));
    return found == _EdgeByPair.end() ? nullptr : found->second;
  }

  // Indices in range, no repeated corner, and no edge on more than two faces. The edge count is
  // checked over the whole file first, so that a third face is named as such rather than as an
  // orientation conflict of the second.
  bool CheckFaces(int iNbVertices)
  {
    std::unordered_map<unsigned long long, std::vector<int>> linesByEdge;
    linesByEdge.reserve(_Faces.size() * 2);
    for (const ObjFace& face : _Faces) {
      const size_t n = face.corners.size();
      for (size_t i = 0; i < n; ++i) {
        if (face.corners[i] >= iNbVertices)
          return Fail(face.line, "vertex index " + std::to_string(face.corners[i] + 1) + " out of range (" +
                                     std::to_string(iNbVertices) + " vertices)");
        for (size_t j = 0; j < i; ++j)
          if (face.corners[j] == face.corners[i])
            return Fail(face.line, "face repeats vertex " + std::to_string(face.corners[i] + 1));
      }
      for (size_t i = 0; i < n; ++i) {
        const int a = face.corners[i];
        const int b = face.corners[(i + 1) % n];
        std::vector<int>& lines = linesByEdge[PairKey(a, b)];
        if (lines.size() >= 2)
          return Fail(face.line, "edge " + std::to_string(a + 1) + "-" + std::to_string(b + 1) +
                                     " would get a third face (it bounds the faces on lines " +
                                     std::to_string(lines[0]) + " and " + std::to_string(lines[1]) + ")");
        lines.push_back(face.line);
      }
    }
    return true;
  }

  std::unique_ptr<MoxSobMesh> Build()
  {
    std::unique_ptr<MoxSobMesh> mesh(new MoxSobMesh());
    TopoGuard guard{new MoxSmoMeshTopoModifOperator(mesh.get())};
    MoxSmoMeshTopoModifOperator* topo = guard.topo;

    std::vector<MoxSobVertex*> vertices;
    vertices.reserve(_Coords.size());
    for (const auto& coords : _Coords) {
      MoxSobVertex* vertex = nullptr;
      topo->CreateVertex(coords.data(), vertex);
      if (vertex == nullptr)
        return Fail(0, "vertex " + std::to_string(vertices.size() + 1) + " refused by the mesh"), nullptr;
      vertices.push_back(vertex);
    }
    _EdgeByPair.reserve(_Faces.size() * 2);

    const int nbVertices = static_cast<int>(vertices.size());
    if (!CheckFaces(nbVertices))
      return nullptr;
    for (const ObjFace& face : _Faces) {
      const size_t n = face.corners.size();
      // Check every edge before creating any, so that a refusal leaves nothing half-made.
      for (size_t i = 0; i < n; ++i) {
        const int a = face.corners[i];
        const int b = face.corners[(i + 1) % n];
        MoxSobEdge* edge = FindEdge(a, b);
        if (edge == nullptr)
          continue;
        const std::string name = std::to_string(a + 1) + "-" + std::to_string(b + 1);
        if (edge->GetNbFaces() >= 2)
          return Fail(face.line, "edge " + name + " would get a third face"), nullptr;
        MoxSobFace* neighbour = edge->GetFirstFace();
        if (neighbour != nullptr && edge->GetStartVertex(neighbour) == vertices[static_cast<size_t>(a)])
          return Fail(face.line, "inconsistent face orientation: edge " + name +
                                     " runs the same way in the face on line " +
                                     std::to_string(_FaceLine[neighbour]) + " (it must run opposite)"),
                 nullptr;
      }
      MoxListPtrMoxSobEdge edges(static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        const int a = face.corners[i];
        const int b = face.corners[(i + 1) % n];
        MoxSobEdge* edge = FindEdge(a, b);
        if (edge == nullptr) {
          topo->CreateEdge(vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)], edge);
          if (edge == nullptr)
            return Fail(face.line, "edge refused by the mesh"), nullptr;
          _EdgeByPair.emplace(PairKey(a, b), edge);
        }
        edges.Append(edge);
      }
      MoxSobFace* created = nullptr;
      topo->CreateFace(edges, created);
      if (created == nullptr)
        return Fail(face.line, "face refused by the mesh"), nullptr;
      // The face must keep the file's corner order (it always does once the checks above hold).
      for (size_t i = 0; i < n; ++i)
        if (created->GetVertex(static_cast<int>(i + 1)) != vertices[static_cast<size_t>(face.corners[i])])
          return Fail(face.line, "face built with another corner order than the file's"), nullptr;
      _FaceLine[created] = face.line;
    }

    for (const ObjCrease& crease : _Creases) {
      for (size_t i = 0; i + 1 < crease.vertices.size(); ++i) {
        const long long a = crease.vertices[i];
        const long long b = crease.vertices[i + 1];
        if (a < 0 || b < 0 || a >= nbVertices || b >= nbVertices)
          return Fail(crease.line, "crease vertex index " + std::to_string(a < 0 || a >= nbVertices ? a : b) +
                                       " out of range (0-based, " + std::to_string(nbVertices) + " vertices)"),
                 nullptr;
        MoxSobEdge* edge = FindEdge(static_cast<int>(a), static_cast<int>(b));
        if (edge == nullptr)
          return Fail(crease.line, "crease on " + std::to_string(a) + "-" + std::to_string(b) +
                                       ", which is no edge of a face (0-based indices)"),
                 nullptr;
        edge->SetCrease(crease.values.size() == 1 ? crease.values[0] : crease.values[i]);
      }
    }
    return mesh;
  }

  std::string _Name;
  MoxObjError* _Error;
  bool _HasContent = false;
  std::vector<std::array<double, 3>> _Coords;
  std::vector<ObjFace> _Faces;
  std::vector<ObjCrease> _Creases;
  std::unordered_map<unsigned long long, MoxSobEdge*> _EdgeByPair;
  std::unordered_map<const MoxSobFace*, int> _FaceLine;
};

}  // namespace

std::unique_ptr<MoxSobMesh> MoxReadObjText(const std::string& iText, const std::string& iName,
                                           MoxObjError* oError)
{
  ObjReader reader(iName, oError);
  return reader.Read(iText);
}

std::unique_ptr<MoxSobMesh> MoxReadObjFile(const std::string& iPath, MoxObjError* oError)
{
  ObjReader reader(iPath, oError);
  struct stat info;
  if (stat(iPath.c_str(), &info) != 0)
    return reader.Fail(0, "cannot open file"), nullptr;
  if (!S_ISREG(info.st_mode))
    return reader.Fail(0, "not a regular file"), nullptr;
  std::ifstream in(iPath, std::ios::binary);
  if (!in)
    return reader.Fail(0, "cannot open file"), nullptr;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad())
    return reader.Fail(0, "cannot read file"), nullptr;
  return reader.Read(content.str());
}
