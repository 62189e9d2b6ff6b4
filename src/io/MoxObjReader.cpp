// MoxReadObjFile / MoxReadObjText: a strict OBJ reader for control meshes.
// Reads `v` (three finite coordinates, optional extras), `f` (corners `v`, `v/vt`, `v//vn`,
// `v/vt/vn`, negative indices relative to the vertices read so far) and `t crease` tags (0-based
// vertex pairs or chains and their value); other lines are ignored. Lines end at a line feed, a
// carriage return and line feed, or a lone carriage return (as older files have them). Vertices
// are made in the mesh as they are read, and so is each face whose corners are all read already
// (MoxSobMeshFaceBuilder checks it: corners distinct, every edge on two faces or fewer, each
// shared edge run opposite by its neighbour), so no face arrays are kept. A face that the
// builder refuses, or that names a vertex further down the file, sends the read back to the start
// in the second form: faces and creases parsed into flat arrays, which MoxSobBuildMeshFromArrays
// checks as a whole and builds on the mesh, naming the first fault in its order exactly. Either
// way, on any error the message names the file and the line, with control bytes of the input
// escaped, and the half-built mesh is dropped: the caller gets a mesh only when the whole file
// was read.
//
// The parser is our own rather than a library's: the packaged OBJ loader reads a malformed
// number or "nan" as 0, warns only (without failing) on an index out of range and keeps no line
// numbers per face, so none of the strict errors could be reported with their line.
#include "MoxObjReader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MoxPageArray.h"
#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSobMesh.h"
#include "MoxSobMeshFromArrays.h"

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

// What a character is to the line scanner: part of a word, a separator between words (space,
// tab, form feed, vertical tab), a line end (line feed, carriage return) or a comment start.
enum CharClass : unsigned char
{
  kWordChar,
  kSeparatorChar,
  kLineEndChar,
  kCommentChar
};

struct CharClasses
{
  CharClass of[256];
  CharClasses()
  {
    for (CharClass& c : of)
      c = kWordChar;
    of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] = kSeparatorChar;
    of[static_cast<unsigned char>('\f')] = of[static_cast<unsigned char>('\v')] = kSeparatorChar;
    of[static_cast<unsigned char>('\n')] = of[static_cast<unsigned char>('\r')] = kLineEndChar;
    of[static_cast<unsigned char>('#')] = kCommentChar;
  }
};
const CharClasses kCharClasses;

inline CharClass CharClassOf(char c)
{
  return kCharClasses.of[static_cast<unsigned char>(c)];
}

// A word of the form [-]DIGITS[.DIGITS] with at most 15 digits and at most 22 after the point,
// read exactly: the digits make an integer below 2^53 and 10^k is exact for k <= 22, so one
// division, rounded once, gives the nearest double, as from_chars would. False for any other
// form, which from_chars then reads.
bool ParseShortDecimal(const char* iFirst, const char* iLast, double& oValue)
{
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = iFirst;
  const bool negative = p < iLast && *p == '-';
  if (negative)
    ++p;
  uint64_t mantissa = 0;
  int nbDigits = 0;
  int nbDecimals = 0;
  const char* digitsStart = p;
  for (; p < iLast && static_cast<unsigned>(*p - '0') <= 9; ++p, ++nbDigits)
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  if (p == digitsStart)
    return false;
  if (p < iLast && *p == '.') {
    ++p;
    const char* decimalsStart = p;
    for (; p < iLast && static_cast<unsigned>(*p - '0') <= 9; ++p, ++nbDigits)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    nbDecimals = static_cast<int>(p - decimalsStart);
    if (nbDecimals == 0)
      return false;
  }
  if (p != iLast || nbDigits > 15 || nbDecimals > 22)
    return false;
  const double value = static_cast<double>(mantissa) / kPowers[nbDecimals];
  oValue = negative ? -value : value;
  return true;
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
  if (ParseShortDecimal(first, last, oValue))
    return true;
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
  // Up to 18 digits cannot overflow: read them directly; longer words go to from_chars.
  const bool negative = digits[0] == '-';
  const size_t firstDigit = negative ? 1 : 0;
  if (digits.size() > firstDigit && digits.size() - firstDigit <= 18) {
    long long value = 0;
    size_t i = firstDigit;
    for (; i < digits.size(); ++i) {
      const unsigned d = static_cast<unsigned>(digits[i] - '0');
      if (d > 9)
        break;
      value = value * 10 + d;
    }
    if (i == digits.size()) {
      oValue = negative ? -value : value;
      return true;
    }
  }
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

// Length of the well-formed UTF-8 sequence at iText (1 to 4 bytes), 0 when there is none or it
// encodes a C1 control character (U+0080 to U+009F).
size_t Utf8SequenceLength(std::string_view iText)
{
  const unsigned char lead = static_cast<unsigned char>(iText[0]);
  size_t length = 0;
  unsigned min = 0;
  unsigned code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  if (iText.size() < length)
    return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(iText[k]);
    if ((next & 0xC0u) != 0x80u)
      return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code <= 0x9F))
    return 0;
  return length;
}

// A word of the input as a message shows it: quoted, with control bytes and bytes that are not
// well-formed UTF-8 written as escapes, so a message never carries them to a terminal.
std::string Quoted(std::string_view iWord)
{
  static const char kHex[] = "0123456789abcdef";
  std::string text = "'";
  for (size_t i = 0; i < iWord.size();) {
    const unsigned char c = static_cast<unsigned char>(iWord[i]);
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const size_t length = Utf8SequenceLength(iWord.substr(i));
      if (length > 0) {
        text.append(iWord.data() + i, length);
        i += length;
        continue;
      }
    }
    if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else if (c == '\t')
      text += "\\t";
    else {
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
    ++i;
  }
  return text + "'";
}

class ObjReader
{
public:
  // iStream: faces are made as they are read (see the file comment), iTextBytes the size of the
  // whole text (to reserve the mesh's room from); otherwise they are parsed into arrays.
  ObjReader(const std::string& iName, MoxObjError* oError, bool iStream = false, size_t iTextBytes = 0)
    : _Name(iName), _Error(oError), _Stream(iStream), _TextBytes(iTextBytes), _Mesh(new MoxSobMesh()),
      _Topo(new MoxSmoMeshTopoModifOperator(_Mesh.get()))
  {
  }
  ~ObjReader() { _Topo->Release(); }
  ObjReader(const ObjReader&) = delete;
  ObjReader& operator=(const ObjReader&) = delete;

  // Parses the lines of iData[0, iSize) that are complete: all of them when iAtEnd, otherwise
  // those ended before the last byte (a carriage return there may be the first half of a CR LF).
  // iData[iSize] must be readable and not a line feed (a NUL): the common lines are scanned up
  // to the first byte they cannot hold. Returns the bytes consumed, or SIZE_MAX after an error
  // or when the text must be read again with face arrays (NeedsArrays()).
  size_t ParseLines(const char* iData, size_t iSize, bool iAtEnd)
  {
    const char* p = iData;
    const char* end = iData + iSize;
    if (!_StartSeen) {
      if (iSize < 3 && !iAtEnd)
        return 0;
      _StartSeen = true;
      // A UTF-8 byte order mark before the first line is not part of it.
      if (iSize >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    }
    // One pass over each line: its words are found up to its end or a '#' (the rest of the line
    // is a comment), then its end is found.
    while (p < end) {
      if (const char* common = ParseCommonLine(p, end)) {
        p = common;
        if (_NeedsArrays)
          return SIZE_MAX;
        continue;
      }
      _Words.clear();
      const char* q = p;
      for (;;) {
        while (q < end && CharClassOf(*q) == kSeparatorChar)
          ++q;
        if (q == end || CharClassOf(*q) != kWordChar)
          break;
        const char* word = q;
        while (q < end && CharClassOf(*q) == kWordChar)
          ++q;
        _Words.emplace_back(word, static_cast<size_t>(q - word));
      }
      while (q < end && CharClassOf(*q) != kLineEndChar)
        ++q;  // the comment after a '#'
      const char* next = q;
      if (q == end) {
        if (!iAtEnd)
          break;  // the line may go on in the next block
      } else if (*q == '\r') {
        if (q + 1 == end && !iAtEnd)
          break;  // a line feed may follow in the next block
        next = q + (q + 1 < end && q[1] == '\n' ? 2 : 1);
      } else {
        next = q + 1;
      }
      ++_LineNumber;
      if (!ParseWords())
        return SIZE_MAX;
      p = next;
    }
    return static_cast<size_t>(p - iData);
  }

  // True when a streaming read met a face it cannot make yet (see the file comment): the text
  // must be read again by a reader of face arrays. Nothing is reported then.
  bool NeedsArrays() const { return _NeedsArrays; }

  // Builds the mesh from what was parsed.
  std::unique_ptr<MoxSobMesh> Finish()
  {
    if (!_HasContent)
      return Fail(0, "file is empty"), nullptr;
    if (_FaceSizes.empty() && (!_Builder || _Builder->GetNbFaces() == 0))
      return Fail(0, "file holds no faces"), nullptr;
    if (_Stream) {
      MoxSobMeshArraysError error;
      if (!_Builder->Finish(_CreaseEnds.data(), _CreaseValues.data(), static_cast<int>(_CreaseValues.size()), &error)) {
        Fail(error.crease >= 0 ? _CreaseLines[static_cast<size_t>(error.crease)] : 0, error.message);
        return nullptr;
      }
      return std::move(_Mesh);
    }
    MoxSobMeshArrays arrays;
    arrays.nbVertices = _NbVertices;  // made in the mesh as they were read
    arrays.faceSizes = _FaceSizes.data();
    arrays.nbFaces = static_cast<int>(_FaceSizes.size());
    arrays.faceCorners = _Corners.data();
    arrays.creaseEnds = _CreaseEnds.data();
    arrays.creaseValues = _CreaseValues.data();
    arrays.nbCreases = static_cast<int>(_CreaseValues.size());
    arrays.numberBase = 1;
    arrays.faceLines = _FaceLines.data();
    // The face lines are given back as soon as the build is done with them, so that they do not
    // add to the memory of the finished mesh.
    arrays.release = [](void* iReader, const void* iArray) {
      ObjReader* reader = static_cast<ObjReader*>(iReader);
      if (iArray == reader->_FaceLines.data())
        reader->_FaceLines.Release();
    };
    arrays.releaseContext = this;
    MoxSobMeshArraysError error;
    std::unique_ptr<MoxSobMesh> mesh = MoxSobBuildMeshFromArrays(std::move(_Mesh), arrays, &error);
    if (!mesh) {
      int line = 0;
      if (error.face >= 0 && static_cast<size_t>(error.face) < _FaceLines.size())
        line = _FaceLines[static_cast<size_t>(error.face)];
      else if (error.crease >= 0)
        line = _CreaseLines[static_cast<size_t>(error.crease)];
      Fail(line, error.message);
    }
    return mesh;
  }

  std::unique_ptr<MoxSobMesh> Read(const std::string& iText)
  {
    if (ParseLines(iText.data(), iText.size(), true) == SIZE_MAX)
      return nullptr;
    return Finish();
  }

  // Ends the face whose corners _Corners holds from iFirst, read on line iLine: kept in the
  // arrays, or made in the mesh when streaming. False when it cannot be made (NeedsArrays()).
  bool EndFace(size_t iFirst, int iLine)
  {
    const size_t size = _Corners.size() - iFirst;
    if (!_Stream) {
      _FaceSizes.push_back(static_cast<int>(size));
      _FaceLines.push_back(iLine);
      return true;
    }
    if (!MakeFace(_Corners.data() + iFirst, size))
      return false;
    _Corners.Truncate(iFirst);
    return true;
  }

  // Streaming: makes the face on iSize corners at iCorners in the mesh. False when it cannot be
  // made (NeedsArrays()).
  bool MakeFace(const int* iCorners, size_t iSize)
  {
    if (!_Builder) {
      // Room for about the edges and faces these vertices take in a mesh of triangles (quads
      // take fewer), and never more than the text could hold: the room not used is address space.
      _Builder.reset(new MoxSobMeshFaceBuilder(*_Mesh));
      const long long bytes = static_cast<long long>(_TextBytes);
      _Builder->Reserve(std::min(3LL * _NbVertices + 16, bytes / 2 + 16), std::min(2LL * _NbVertices + 16, bytes / 8 + 16));
    }
    if (_Builder->AddFace(iCorners, static_cast<int>(iSize)) != MoxSobMeshFaceBuilder::kAdded)
      return _NeedsArrays = true, false;
    _NbStreamedCorners += static_cast<long long>(iSize);
    return true;
  }

  // Corners of all faces read so far and of the face being read.
  long long NbCorners() const { return _NbStreamedCorners + static_cast<long long>(_Corners.size()); }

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
  // The end of the line at p (after its line feed or CR LF), or null when p is not there.
  static const char* LineEnd(const char* p)
  {
    if (*p == '\n')
      return p + 1;
    if (*p == '\r' && p[1] == '\n')
      return p + 2;
    return nullptr;
  }

  // Reads the decimal digits at p (p[0] is one) into oValue (modulo 2^64); returns the byte after
  // them. Where eight bytes can be read before iEnd, up to seven digits are read at once: each
  // byte less '0' is a digit when at most 9, and the digits found are combined pairwise.
  static const char* ReadDigits(const char* p, const char* iEnd, uint64_t& oValue)
  {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (iEnd - p >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, p, 8);
      // No byte before the first non-digit borrows or carries, so that byte is judged exactly.
      const uint64_t values = bytes - 0x3030303030303030ull;
      const uint64_t nonDigits = (values | (values + 0x7676767676767676ull)) & 0x8080808080808080ull;
      if (nonDigits != 0) {
        const int length = __builtin_ctzll(nonDigits) / 8;  // 1 to 7: p[0] is a digit
        uint64_t v = values << (64 - 8 * length);            // the digits, last one in the top byte
        v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ffull;
        v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffffull;
        oValue = (v * 10000 + (v >> 32)) & 0xffffffffull;
        return p + length;
      }
    }
#endif
    uint64_t value = 0;
    for (; static_cast<unsigned>(*p - '0') <= 9; ++p)
      value = value * 10 + static_cast<unsigned>(*p - '0');
    oValue = value;
    return p;
  }

  // Reads a number of the form [-]DIGITS[.DIGITS] at p, ended by a space or a line end, as
  // ParseDouble does (up to 15 digits directly, more through from_chars); the byte after it, or
  // null for any other word.
  static const char* ReadShortDecimal(const char* p, double& oValue)
  {
    static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    const char* first = p;
    uint64_t mantissa = 0;
    for (; static_cast<unsigned>(*p - '0') <= 9; ++p)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    int nbDigits = static_cast<int>(p - first);
    int nbDecimals = 0;
    if (nbDigits == 0)
      return nullptr;
    if (*p == '.') {
      const char* decimals = ++p;
      for (; static_cast<unsigned>(*p - '0') <= 9; ++p)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      nbDecimals = static_cast<int>(p - decimals);
      if (nbDecimals == 0)
        return nullptr;
      nbDigits += nbDecimals;
    }
    if (*p != ' ' && *p != '\n' && *p != '\r')
      return nullptr;
    if (nbDigits > 15) {
      // Too many digits for one exact division (written with round-trip precision, most are):
      // from_chars reads the word, as the general path would.
      const char* word = negative ? first - 1 : first;
      const auto result = std::from_chars(word, p, oValue);
      return result.ec == std::errc() && result.ptr == p && std::isfinite(oValue) ? p : nullptr;
    }
    // At most 15 digits: the mantissa converts exactly, through the signed conversion.
    const double digits = static_cast<double>(static_cast<int64_t>(mantissa));
    const double value = nbDecimals == 0 ? digits : digits / kPowers[nbDecimals];
    oValue = negative ? -value : value;
    return p;
  }

  // Most corners a face read by ParseCommonLine can have.
  static const size_t kCommonFaceCorners = 32;

  // The two lines that make up nearly every file, read without splitting them into words:
  // "v X Y Z" with plain decimal numbers (no exponent) and "f I J K ..." with up to
  // kCommonFaceCorners plain indices, words parted by spaces, ended by LF or CR LF. Returns the
  // next line's start, or null (nothing changed) for any other line, which the general path then
  // reads with its checks and messages.
  const char* ParseCommonLine(const char* p, const char* iEnd)
  {
    if (p[1] != ' ')
      return nullptr;
    if (*p == 'v') {
      double coords[3];
      const char* q = p + 1;
      for (int k = 0; k < 3; ++k) {
        while (*q == ' ')
          ++q;
        q = ReadShortDecimal(q, coords[k]);
        if (q == nullptr)
          return nullptr;
      }
      while (*q == ' ')
        ++q;
      const char* next = LineEnd(q);
      if (next == nullptr || _NbVertices >= 2147483646 || !AddVertex(coords))
        return nullptr;
      ++_LineNumber;
      _HasContent = true;
      return next;
    }
    if (*p != 'f')
      return nullptr;
    // The indices are read into a small array first; a longer face takes the general path.
    int corners[kCommonFaceCorners];
    size_t size = 0;
    const char* q = p + 1;
    for (;;) {
      while (*q == ' ')
        ++q;
      if (static_cast<unsigned>(*q - '1') > 8)
        break;  // not a plain index (which starts 1-9)
      if (size == kCommonFaceCorners)
        return nullptr;
      const char* digits = q;
      uint64_t index = 0;  // wraps harmlessly on a long word, which is then not taken
      q = ReadDigits(q, iEnd, index);
      if (q - digits > 9 || (*q != ' ' && *q != '\n' && *q != '\r'))
        return nullptr;
      corners[size++] = static_cast<int>(index) - 1;
    }
    const char* next = LineEnd(q);
    if (next == nullptr || size < 3 || NbCorners() + static_cast<long long>(size) > 2147483647LL)
      return nullptr;
    ++_LineNumber;
    _HasContent = true;
    if (_Stream) {
      MakeFace(corners, size);
    } else {
      const size_t first = _Corners.size();
      for (size_t k = 0; k < size; ++k)
        _Corners.push_back(corners[k]);
      EndFace(first, _LineNumber);
    }
    return next;
  }

  // The words of the current line, in _Words.
  bool ParseWords()
  {
    if (_Words.empty())
      return true;
    _HasContent = true;
    const std::string_view keyword = _Words[0];
    if (keyword == "v")
      return ParseVertex();
    if (keyword == "f")
      return ParseFace();
    if (keyword == "t" && _Words.size() > 1 && _Words[1] == "crease")
      return ParseCrease();
    return true;
  }

  bool ParseVertex()
  {
    const int line = _LineNumber;
    if (_Words.size() < 4)
      return Fail(line, "vertex needs three coordinates");
    double coords[3] = {0.0, 0.0, 0.0};
    for (size_t k = 1; k < _Words.size(); ++k) {
      double value = 0.0;
      if (!ParseDouble(_Words[k], value))
        return Fail(line, "malformed number " + Quoted(_Words[k]));
      if (!std::isfinite(value))
        return Fail(line, "non-finite coordinate " + Quoted(_Words[k]));
      if (k <= 3)
        coords[k - 1] = value;
    }
    if (_NbVertices >= 2147483647)
      return Fail(line, "too many vertices");
    if (!AddVertex(coords))
      return Fail(line, "vertex refused by the mesh");
    return true;
  }

  // Makes the next vertex in the mesh; false when the mesh refuses it.
  bool AddVertex(const double iCoords[3])
  {
    MoxSobVertex* vertex = nullptr;
    _Topo->CreateVertex(iCoords, vertex);
    if (vertex == nullptr)
      return false;
    ++_NbVertices;
    return true;
  }

  bool ParseFace()
  {
    const int line = _LineNumber;
    const long long nbSoFar = _NbVertices;
    const size_t first = _Corners.size();
    for (size_t k = 1; k < _Words.size(); ++k) {
      std::string_view corner = _Words[k];
      // The common corner, a plain positive index, read directly.
      if (corner.size() <= 9 && corner[0] != '0') {
        long long index = 0;
        size_t i = 0;
        for (; i < corner.size(); ++i) {
          const unsigned d = static_cast<unsigned>(corner[i] - '0');
          if (d > 9)
            break;
          index = index * 10 + d;
        }
        if (i == corner.size()) {
          _Corners.push_back(static_cast<int>(index - 1));
          continue;
        }
      }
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
          return Fail(line, "malformed face corner " + Quoted(corner));
      }
      long long index = 0;
      if (!ParseInteger(vertexPart, index)) {
        if (IsDigits(vertexPart))  // well formed, but beyond any mesh's size
          return Fail(line, "vertex index " + std::string(vertexPart) + " out of range");
        return Fail(line, "malformed face corner " + Quoted(corner));
      }
      // A negative index counts back from the vertices read so far; compared without negating
      // it, so that the most negative index is out of range like any other.
      long long resolved = -1;
      if (index > 0)
        resolved = index - 1;  // checked against the final count when the face is built
      else if (index < 0 && index >= -nbSoFar)
        resolved = nbSoFar + index;
      if (resolved < 0 || resolved > 2147483646LL)
        return Fail(line, "vertex index " + std::string(vertexPart) + " out of range (" +
                              std::to_string(nbSoFar) + " vertices so far)");
      _Corners.push_back(static_cast<int>(resolved));
    }
    const size_t size = _Corners.size() - first;
    if (size < 3)
      return Fail(line, "face has fewer than three vertices");
    if (NbCorners() > 2147483647LL)
      return Fail(line, "too many face corners");
    return EndFace(first, line);
  }

  // "t crease I/F/S i1 i2 ... f1 ... s1 ...": I vertex indices (a chain of I - 1 edges), F values
  // (one for the whole chain or one per edge). Kept as one crease per edge of the chain.
  bool ParseCrease()
  {
    const int line = _LineNumber;
    if (_Words.size() < 3)
      return Fail(line, "crease tag without counts");
    std::string_view counts = _Words[2];
    long long nb[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const size_t slash = counts.find('/');
      std::string_view part = counts.substr(0, slash);
      if (!ParseInteger(part, nb[k]) || nb[k] < 0 || nb[k] > 1000000 || (k < 2 && slash == std::string_view::npos))
        return Fail(line, "malformed crease counts " + Quoted(_Words[2]));
      counts = slash == std::string_view::npos ? std::string_view() : counts.substr(slash + 1);
      if (k == 2 && slash != std::string_view::npos)
        return Fail(line, "malformed crease counts " + Quoted(_Words[2]));
    }
    if (static_cast<long long>(_Words.size()) != 3 + nb[0] + nb[1] + nb[2])
      return Fail(line, "crease tag does not hold the counted values");
    if (nb[0] < 2 || !(nb[1] == 1 || nb[1] == nb[0] - 1))
      return Fail(line, "crease tag needs two or more vertices and one value, or one per edge");
    std::vector<long long> vertices;
    vertices.reserve(static_cast<size_t>(nb[0]));
    size_t k = 3;
    for (long long i = 0; i < nb[0]; ++i, ++k) {
      long long index = 0;
      if (!ParseInteger(_Words[k], index))
        return Fail(line, "malformed number " + Quoted(_Words[k]));
      vertices.push_back(index);
    }
    std::vector<double> values;
    values.reserve(static_cast<size_t>(nb[1]));
    for (long long i = 0; i < nb[1]; ++i, ++k) {
      double value = 0.0;
      if (!ParseDouble(_Words[k], value))
        return Fail(line, "malformed number " + Quoted(_Words[k]));
      if (!std::isfinite(value))
        return Fail(line, "non-finite crease value " + Quoted(_Words[k]));
      values.push_back(value);
    }
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
      _CreaseEnds.push_back(vertices[i]);
      _CreaseEnds.push_back(vertices[i + 1]);
      _CreaseValues.push_back(values.size() == 1 ? values[0] : values[i]);
      _CreaseLines.push_back(line);
    }
    return true;
  }

  std::string _Name;
  MoxObjError* _Error;
  const bool _Stream;
  const size_t _TextBytes;
  bool _NeedsArrays = false;
  bool _StartSeen = false;
  bool _HasContent = false;
  int _LineNumber = 0;
  std::vector<std::string_view> _Words;  // of the current line; kept to reuse its memory
  // The large arrays live in pages of their own, given back whole once the mesh is built.
  // The vertices are made in the mesh as they are read; faces wait for the whole file.
  std::unique_ptr<MoxSobMesh> _Mesh;
  MoxSmoMeshTopoModifOperator* _Topo;
  int _NbVertices = 0;
  MoxPageArray<int> _FaceSizes;
  MoxPageArray<int> _FaceLines;
  MoxPageArray<int> _Corners;            // 0-based, checked against the vertex count when built
  // Streaming: the faces are made here as they are read; _Corners holds the current face only.
  std::unique_ptr<MoxSobMeshFaceBuilder> _Builder;
  long long _NbStreamedCorners = 0;
  std::vector<int64_t> _CreaseEnds;      // two 0-based vertex indices per creased edge
  std::vector<double> _CreaseValues;
  std::vector<int> _CreaseLines;
};

// Closes a file descriptor however the read ends.
struct FileGuard
{
  int fd;
  ~FileGuard() { close(fd); }
};


// Reads the open file fd from its start, block by block, so that the text is never held whole.
// A line longer than the block grows it. The block has a byte more than it reads, for the NUL
// the parser wants after the text.
std::unique_ptr<MoxSobMesh> ReadBlocks(int iFd, ObjReader& ioReader)
{
  if (lseek(iFd, 0, SEEK_SET) != 0)
    return ioReader.Fail(0, "cannot read file"), nullptr;
  size_t capacity = size_t(1) << 20;
  std::unique_ptr<char[]> block(new char[capacity + 1]);
  size_t held = 0;  // bytes of a line not parsed yet at the block's start
  for (;;) {
    if (held == capacity) {
      std::unique_ptr<char[]> larger(new char[capacity * 2 + 1]);
      std::memcpy(larger.get(), block.get(), held);
      block.swap(larger);
      capacity *= 2;
    }
    const ssize_t got = read(iFd, block.get() + held, capacity - held);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return ioReader.Fail(0, "cannot read file"), nullptr;
    }
    const bool atEnd = got == 0;
    held += static_cast<size_t>(got);
    block[held] = '\0';
    const size_t used = ioReader.ParseLines(block.get(), held, atEnd);
    if (used == SIZE_MAX)
      return nullptr;
    std::memmove(block.get(), block.get() + used, held - used);
    held -= used;
    if (atEnd)
      break;
  }
  block.reset();
  return ioReader.Finish();
}

}  // namespace

std::unique_ptr<MoxSobMesh> MoxReadObjText(const std::string& iText, const std::string& iName,
                                           MoxObjError* oError)
{
  {
    ObjReader reader(iName, oError, true, iText.size());
    std::unique_ptr<MoxSobMesh> mesh = reader.Read(iText);
    if (!reader.NeedsArrays())
      return mesh;
  }
  ObjReader reader(iName, oError);
  return reader.Read(iText);
}

std::unique_ptr<MoxSobMesh> MoxReadObjFile(const std::string& iPath, MoxObjError* oError)
{
  ObjReader reader(iPath, oError);
  struct stat info;
  // A file that cannot be opened is named with the system's reason.
  if (stat(iPath.c_str(), &info) != 0)
    return reader.Fail(0, std::string("cannot open file: ") + std::strerror(errno)), nullptr;
  if (!S_ISREG(info.st_mode))
    return reader.Fail(0, "not a regular file"), nullptr;
  const int fd = open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return reader.Fail(0, std::string("cannot open file: ") + std::strerror(errno)), nullptr;
  FileGuard guard{fd};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return reader.Fail(0, "not a regular file"), nullptr;
  {
    // The mesh of a streaming read that must start again is dropped before the second read.
    ObjReader streaming(iPath, oError, true, static_cast<size_t>(info.st_size));
    std::unique_ptr<MoxSobMesh> mesh = ReadBlocks(fd, streaming);
    if (!streaming.NeedsArrays())
      return mesh;
  }
  return ReadBlocks(fd, reader);
}
