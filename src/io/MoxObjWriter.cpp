// MoxWriteObjText / MoxWriteObjFile: writes a control mesh back to OBJ.
// Vertex order is the mesh's (creation order, so a read mesh keeps the file's vertices first and
// in file order); faces follow the face list, skipping entries of deleted faces. Numbers are
// written with std::to_chars in their shortest round-trip form (17 significant digits at most),
// so every coordinate reads back bit for bit. Each line is made on the stack and appended whole:
// for the text, to one string reserved for the largest text the mesh can give (pages never written
// are never touched); for a file, to a 256 KiB buffer handed to a MoxAtomicFileWriter whenever it is
// full, so the file is written in a few system calls per MiB without holding the whole text.
#include "MoxObjWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "MoxAtomicFile.h"
#include "MoxSobMesh.h"

namespace {

// Longest forms: a double in shortest round-trip form, an int.
const size_t kMaxNumber = 24;
const size_t kMaxInteger = 11;

// The decimal digits of 00 to 99, two by two.
const char kDigitPairs[201] =
  "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
  "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
  "8081828384858687888990919293949596979899";

// The decimal digits of iValue, as to_chars writes them (no sign, no leading zeros); the digits
// are counted first and then filled from the last, two at a time.
inline char* PutUnsigned(char* oAt, uint32_t iValue)
{
  int digits = 1;
  for (uint32_t bound = 10; digits < 10 && iValue >= bound; bound *= 10)
    ++digits;
  char* at = oAt + digits;
  while (iValue >= 100) {
    const uint32_t pair = (iValue % 100) * 2;
    iValue /= 100;
    *--at = kDigitPairs[pair + 1];
    *--at = kDigitPairs[pair];
  }
  if (iValue >= 10) {
    *--at = kDigitPairs[iValue * 2 + 1];
    *--at = kDigitPairs[iValue * 2];
  } else {
    *--at = static_cast<char>('0' + iValue);
  }
  return oAt + digits;
}

// The last forms written (8192 slots), by the bits of their number: a mesh's coordinates repeat (the vertices
// of a grid line or of the rings grown from one vertex often share one), and the shortest
// round-trip form costs some 550 instructions where a look-up here costs a few. A slot of an equal
// number holds that number's form, so the text is the same with or without it.
class NumberForms
{
public:
  char* Put(char* oAt, double iValue)
  {
    if (!_Slots)
      _Slots.reset(new Slot[kSlots]());
    uint64_t bits;
    std::memcpy(&bits, &iValue, sizeof(bits));
    Slot& slot = _Slots[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
    if (slot.size == 0 || slot.bits != bits) {
      slot.bits = bits;
      slot.size = static_cast<uint8_t>(std::to_chars(slot.text, slot.text + sizeof(slot.text), iValue).ptr - slot.text);
    }
    std::memcpy(oAt, slot.text, sizeof(slot.text));
    return oAt + slot.size;
  }

private:
  static const int kSlotBits = 13;
  static const size_t kSlots = size_t(1) << kSlotBits;
  struct Slot
  {
    uint64_t bits;
    uint8_t size;  // 0: empty
    char text[kMaxNumber + 7];
  };
  std::unique_ptr<Slot[]> _Slots;
};

inline char* PutNumber(char* oAt, double iValue, NumberForms& ioForms)
{
  // A whole number of at most four digits has no shorter form than its digits: written as an
  // integer, which is what to_chars writes for it, only faster. Minus zero keeps its sign.
  if (iValue > -10000.0 && iValue < 10000.0) {
    const int whole = static_cast<int>(iValue);
    if (static_cast<double>(whole) == iValue && !(whole == 0 && std::signbit(iValue))) {
      if (whole < 0)
        *oAt++ = '-';
      return PutUnsigned(oAt, static_cast<uint32_t>(whole < 0 ? -whole : whole));
    }
  }
  return ioForms.Put(oAt, iValue);
}

// The text goes to a sink: Append(begin, end) takes one line or piece of one; false stops the
// writing (the sink has described the failure).
struct StringSink
{
  std::string& text;
  bool Append(const char* iBegin, const char* iEnd)
  {
    text.append(iBegin, iEnd);
    return true;
  }
};

// Collects the text in a fixed buffer handed to the output file whenever it is full.
class FileSink
{
public:
  FileSink(MoxAtomicFileWriter& iFile, std::string* oError)
    : _File(iFile), _Error(oError), _Buffer(new char[kBufferSize]), _At(_Buffer.get()), _End(_Buffer.get() + kBufferSize)
  {
  }
  bool Append(const char* iBegin, const char* iEnd)
  {
    const size_t size = static_cast<size_t>(iEnd - iBegin);
    if (static_cast<size_t>(_End - _At) < size && !Flush())
      return false;
    std::memcpy(_At, iBegin, size);
    _At += size;
    return true;
  }
  bool Flush()
  {
    const size_t size = static_cast<size_t>(_At - _Buffer.get());
    _At = _Buffer.get();
    return size == 0 || _File.Write(_Buffer.get(), size, _Error);
  }

private:
  // Small enough to stay in the cache and to touch few pages for a small mesh, large enough for
  // a few system calls per MiB. Left unset: every byte handed on was written first.
  static const size_t kBufferSize = size_t(256) << 10;
  MoxAtomicFileWriter& _File;
  std::string* _Error;
  std::unique_ptr<char[]> _Buffer;
  char* _At;
  char* _End;
};

// The mesh's lists and each live vertex's 1-based position in the vertex list (by vertex id).
struct ObjLayout
{
  MoxListPtrMoxSobVertex* vertices = nullptr;
  MoxListPtrMoxSobFace* faces = nullptr;
  MoxListPtrMoxSobEdge* edges = nullptr;
  int maxId = -1;
  std::vector<int> position;
};

void Layout(MoxSobMesh& iMesh, ObjLayout& oLayout)
{
  iMesh.GetVertices(oLayout.vertices);
  iMesh.GetFaces(oLayout.faces);
  iMesh.GetEdges(oLayout.edges);
  // Vertex ids are creation numbers; map them to 1-based positions in the vertex list.
  for (MoxSobVertex* vertex : *oLayout.vertices)
    if (vertex && vertex->GetId() > oLayout.maxId)
      oLayout.maxId = vertex->GetId();
  oLayout.position.assign(static_cast<size_t>(oLayout.maxId + 1), 0);
  int next = 0;
  for (MoxSobVertex* vertex : *oLayout.vertices)
    if (vertex != nullptr && vertex->IsAlive())
      oLayout.position[static_cast<size_t>(vertex->GetId())] = ++next;
}

inline bool OutsideVertexList(const ObjLayout& iLayout, const MoxSobVertex* iVertex)
{
  const int id = iVertex ? iVertex->GetId() : -1;
  return id < 0 || id > iLayout.maxId || iLayout.position[static_cast<size_t>(id)] == 0;
}

bool CornerOutside(const MoxSobFace* iFace, std::string* oError)
{
  if (oError)
    *oError = "face " + std::to_string(iFace->GetId()) + " has a corner outside the mesh's vertex list";
  return false;
}

// False (with oError) when a face has a corner outside the vertex list.
bool CheckCorners(const ObjLayout& iLayout, std::string* oError)
{
  for (MoxSobFace* face : *iLayout.faces) {
    if (face == nullptr || !face->IsAlive())
      continue;
    const int n = face->GetNbVertices();
    for (int i = 1; i <= n; ++i)
      if (OutsideVertexList(iLayout, face->GetVertex(i)))
        return CornerOutside(face, oError);
  }
  return true;
}

template <class Sink>
bool FormatObj(MoxSobMesh& iMesh, const ObjLayout& iLayout, Sink& ioSink, std::string* oError)
{
  const std::vector<int>& position = iLayout.position;
  NumberForms forms;
  // Room for a line's longest piece, and past its end for a number form copied as its whole slot.
  char line[256 + 64];
  char* at = line;
  at = std::copy_n("# ", 2, at);
  at = PutUnsigned(at, static_cast<uint32_t>(iMesh.GetNbVertices()));
  at = std::copy_n(" vertices, ", 11, at);
  at = PutUnsigned(at, static_cast<uint32_t>(iMesh.GetNbFaces()));
  at = std::copy_n(" faces\n", 7, at);
  if (!ioSink.Append(line, at))
    return false;

  for (MoxSobVertex* vertex : *iLayout.vertices) {
    if (vertex == nullptr || !vertex->IsAlive())
      continue;
    const double* coords = vertex->GetCoords();
    at = line;
    *at++ = 'v';
    *at++ = ' ';
    at = PutNumber(at, coords[0], forms);
    *at++ = ' ';
    at = PutNumber(at, coords[1], forms);
    *at++ = ' ';
    at = PutNumber(at, coords[2], forms);
    *at++ = '\n';
    if (!ioSink.Append(line, at))
      return false;
  }

  // A face's line is appended in pieces of at most this many corners.
  const int kCornersPerPiece = 16;
  for (MoxSobFace* face : *iLayout.faces) {
    if (face == nullptr || !face->IsAlive())
      continue;
    at = line;
    *at++ = 'f';
    const int n = face->GetNbVertices();
    for (int i = 1; i <= n; ++i) {
      const MoxSobVertex* vertex = face->GetVertex(i);
      if (OutsideVertexList(iLayout, vertex))
        return CornerOutside(face, oError);
      *at++ = ' ';
      at = PutUnsigned(at, static_cast<uint32_t>(position[static_cast<size_t>(vertex->GetId())]));
      if (i % kCornersPerPiece == 0) {
        if (!ioSink.Append(line, at))
          return false;
        at = line;
      }
    }
    *at++ = '\n';
    if (!ioSink.Append(line, at))
      return false;
  }

  for (MoxSobEdge* edge : *iLayout.edges) {
    if (edge == nullptr || !edge->IsAlive() || !(edge->GetCrease() > 0.0))
      continue;
    const int idA = edge->GetStartVertex()->GetId();
    const int idB = edge->GetEndVertex()->GetId();
    if (idA > iLayout.maxId || idB > iLayout.maxId)
      continue;
    const int a = position[static_cast<size_t>(idA)];
    const int b = position[static_cast<size_t>(idB)];
    if (a == 0 || b == 0)
      continue;
    at = std::copy_n("t crease 2/1/0 ", 15, line);
    at = PutUnsigned(at, static_cast<uint32_t>(a - 1));
    *at++ = ' ';
    at = PutUnsigned(at, static_cast<uint32_t>(b - 1));
    *at++ = ' ';
    at = PutNumber(at, edge->GetCrease(), forms);
    *at++ = '\n';
    if (!ioSink.Append(line, at))
      return false;
  }
  return true;
}

}  // namespace

bool MoxWriteObjText(MoxSobMesh& iMesh, std::string& oText, std::string* oError)
{
  ObjLayout layout;
  Layout(iMesh, layout);

  // The longest text: every vertex, face corner and crease at its longest.
  size_t corners = 0;
  for (MoxSobFace* face : *layout.faces)
    if (face != nullptr && face->IsAlive())
      corners += static_cast<size_t>(face->GetNbVertices());
  const size_t bound = 64 + static_cast<size_t>(layout.vertices->Size()) * (3 * (kMaxNumber + 1) + 2) +
                       static_cast<size_t>(layout.faces->Size()) * 2 + corners * (kMaxInteger + 1) +
                       static_cast<size_t>(layout.edges->Size()) * (16 + 2 * (kMaxInteger + 1) + kMaxNumber + 1);
  oText.clear();
  oText.reserve(bound);
  StringSink sink{oText};
  if (!FormatObj(iMesh, layout, sink, oError)) {
    oText.clear();
    return false;
  }
  return true;
}

bool MoxWriteObjFile(MoxSobMesh& iMesh, const std::string& iPath, std::string* oError)
{
  ObjLayout layout;
  Layout(iMesh, layout);
  MoxAtomicFileWriter file;
  if (!file.Open(iPath, oError))
    return false;
  // Bytes written through to a device or standard output cannot be taken back: the corners are
  // checked before anything is written. A temporary file is simply discarded on a failure.
  if (!file.ReplacesTarget() && !CheckCorners(layout, oError))
    return false;
  FileSink sink(file, oError);
  return FormatObj(iMesh, layout, sink, oError) && sink.Flush() && file.Commit(oError);
}
