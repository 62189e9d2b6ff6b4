// Decoding and encoding of the fuzzed run's byte form (layout in the header). Every byte string
// decodes to something: unknown values wrap, short input ends the lists.
#include "FuzzMeshDecoder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace
{
const int kMaxVertices = 64;
const int kMaxFaces = 96;

// Past the end, Byte returns 0 and leaves _Position where it is, so _Position never exceeds _Size
// and the unsigned subtraction in Has cannot wrap.
class ByteReader
{
public:
  ByteReader(const uint8_t* iData, size_t iSize) : _Data(iData), _Size(iSize) {}
  bool Has(size_t iCount) const { return _Size - _Position >= iCount; }
  uint8_t Byte() { return Has(1) ? _Data[_Position++] : 0; }
  uint16_t U16()
  {
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order; bytes 0x34 0x12 give 0x1234.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  double Double()
  {
    uint64_t bits = 0;
    // Built by shifts, lowest byte first, so the result does not depend on the host's byte order;
    // PutDouble writes the same order.
    for (int k = 0; k < 8; ++k)
      bits |= static_cast<uint64_t>(Byte()) << (8 * k);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

private:
  const uint8_t* _Data;
  size_t _Size;
  size_t _Position = 0;
};

void PutDouble(std::vector<uint8_t>& ioBytes, double iValue)
{
  uint64_t bits;
  std::memcpy(&bits, &iValue, sizeof bits);
  for (int k = 0; k < 8; ++k)
    ioBytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
}

// Indexed by a face's choice byte mod 8, so triangles and quads come up three times as often as
// pentagons or hexagons. EncodeFuzzMesh holds the inverse and must change with it.
const int kCornerCounts[8] = {3, 3, 3, 4, 4, 4, 5, 6};
}  // namespace

void DecodeFuzzMesh(const uint8_t* iData, size_t iSize, RobustMesh& oMesh, RobustRunSettings& oSettings)
{
  ByteReader in(iData, iSize);
  const uint8_t flags = in.Byte();
  oSettings.twistRepair = (flags & 1) ? 1 : 0;
  oSettings.cornerBridging = (flags & 2) ? 1 : 0;
  oSettings.secondRun = (flags & 4) != 0;
  oMesh.mesh.SetNonRegular((flags & 8) ? 1 : 0);
  const bool rawCoordinates = (flags & 16) != 0;
  oSettings.collisionGuard = (flags & 32) ? 0 : 1;
  // The two bits hold 0 to 3, and 3 wraps to 0.
  oSettings.continuation = (flags >> 6) % 3;

  const int lengthKind = in.Byte() % 8;
  // Every kind but 7 consumes two bytes, even those that ignore the value, so the vertex count
  // stays at one offset for them. v runs from 1/256 to 256 and is never zero.
  double value = 0.0;
  if (lengthKind == 7)
    value = in.Double();
  else
    value = (in.U16() + 1) / 256.0;
  switch (lengthKind) {
    case 0: oSettings.length = 0.0; break;
    case 1: oSettings.length = value; break;
    case 2: oSettings.length = -value; break;
    case 3: oSettings.length = 0.001; break;
    case 4: oSettings.length = value / 1e4; break;
    case 5: oSettings.length = std::numeric_limits<double>::quiet_NaN(); break;
    case 6: oSettings.length = std::numeric_limits<double>::infinity(); break;
    default: oSettings.length = value; break;
  }

  const int nbVertices = in.Byte() % (kMaxVertices + 1);
  // A vertex is read only when all its bytes are there, 24 raw or 6 packed; a cut-off one is not
  // padded with zeros.
  for (int i = 0; i < nbVertices && in.Has(rawCoordinates ? 24 : 6); ++i) {
    double p[3];
    for (double& c : p)
      c = rawCoordinates ? in.Double() : static_cast<int16_t>(in.U16()) / 64.0;
    oMesh.AddVertex(p[0], p[1], p[2]);
  }
  const int nbMade = static_cast<int>(oMesh.vertices.size());
  // Without vertices no face is read, which also keeps the modulo by nbMade from dividing by zero.
  for (int f = 0; f < kMaxFaces && nbMade > 0 && in.Has(1); ++f) {
    const int nbCorners = kCornerCounts[in.Byte() % 8];
    if (!in.Has(static_cast<size_t>(nbCorners)))
      break;
    std::vector<int> corners;
    for (int k = 0; k < nbCorners; ++k)
      corners.push_back(in.Byte() % nbMade);
    oMesh.TryAddFace(corners);
  }
  oMesh.Finish();
}

bool EncodeFuzzMesh(const RobustMesh& iMesh, const RobustRunSettings& iSettings, std::vector<uint8_t>& oBytes)
{
  const int nbVertices = static_cast<int>(iMesh.vertices.size());
  // Returns before the clear, so a refused mesh leaves oBytes as it was.
  if (nbVertices > kMaxVertices)
    return false;
  oBytes.clear();
  // Bit 4, raw doubles: the packed form would round coordinates to 1/64.
  uint8_t flags = 16;
  if (iSettings.twistRepair)
    flags |= 1;
  if (iSettings.cornerBridging)
    flags |= 2;
  if (iSettings.secondRun)
    flags |= 4;
  if (const_cast<RobustMesh&>(iMesh).mesh.IsNonRegular())
    flags |= 8;
  if (!iSettings.collisionGuard)
    flags |= 32;
  flags |= static_cast<uint8_t>((iSettings.continuation % 3) << 6);
  oBytes.push_back(flags);
  // Length kind 7, the raw double, which also carries NaN and infinity.
  oBytes.push_back(7);
  PutDouble(oBytes, iSettings.length);
  oBytes.push_back(static_cast<uint8_t>(nbVertices));
  std::map<const MoxSobVertex*, int> index;
  for (int i = 0; i < nbVertices; ++i) {
    // A null entry keeps its slot, with NaN coordinates, so the indices of later vertices do not
    // shift.
    const MoxSobVertex* vertex = iMesh.vertices[static_cast<size_t>(i)];
    index[vertex] = i;
    for (int c = 0; c < 3; ++c)
      PutDouble(oBytes, vertex != nullptr ? vertex->GetCoords()[c] : std::nan(""));
  }
  int nbFaces = 0;
  for (const MoxSobFace* face : iMesh.inputFaces) {
    const int n = face->GetNbEdges();
    // The count is tested last, so faces with an unsupported number of corners do not use up the
    // 96 places.
    if (n < 3 || n > 6 || ++nbFaces > kMaxFaces)
      continue;
    // Indexed by corner count: 5 corners write 6, and kCornerCounts[6] is 5 again.
    const uint8_t choice[7] = {0, 0, 0, 0, 3, 6, 7};
    oBytes.push_back(choice[n]);
    for (int k = 1; k <= n; ++k)
      oBytes.push_back(static_cast<uint8_t>(index[face->GetVertex(k)]));
  }
  return true;
}
