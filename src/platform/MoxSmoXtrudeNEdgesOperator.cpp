// Extrude-N-edges: one ring of quads outward from a closed loop of free-boundary edges.
// Preconditions: the loop is given in chain order and the length is finite and positive; the
// rails (one per loop vertex, two plus a corner quad at a regular convex corner) are computed
// before anything is created. On failure nothing stays in the mesh: a refused input creates
// nothing, and a creation refused midway deletes what this run made; Run() is then non-zero.
#include "MoxSmoXtrudeNEdgesOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MoxSmoMeshTopoModifOperator.h"
#include "MoxSmoNormalFace.h"
#include "MoxSmoRailLimiter.h"
#include "MoxSmoXtrudeNEdgesLoop.h"
#include "MoxSobMesh.h"

namespace
{
// A rail is at most this many ring widths long, so sharp corners keep finite, bounded rails.
const double kMaxMitre = 2.0;
// A regular corner without interior edge gets a corner quad only when its angle is below this;
// near a straight angle the quad would collapse.
const double kMaxCornerAngle = 5.0 * MoxPI / 6.0;
// A continued grid line is used as a rail only within about 25 degrees of the outward direction,
// and a corner quad only when both its rails are within 60 degrees of it: on a mesh that is not a
// grid the lines may twist the ring or point back over the faces, and the outward rail is used.
const double kMinGridLineCos = 0.9;
const double kMinCornerRailCos = 0.5;
// A rail follows a crease only where the planes of the two loop edges at a vertex bend by more
// than 30 degrees (below that the crease line is ill-defined and the tangent plane serves), and
// only when it leaves each loop edge at more than about 20 degrees.
const double kMinCreaseBend = MoxPI / 6.0;
const double kMinCreaseSine = 0.34;
// Below this many loop-edge lengths two points count as one when choosing directions.
const double kRelativeTiny = 1e-9;

MoxMathVector Position(const MoxSobVertex* iVertex)
{
  return MoxMathVector(iVertex->GetCoords());
}

// Normals and centres of the faces along a loop. Each is computed the first time it is asked for
// and kept: the faces of the loop edges are asked about at both ends of their edge and again
// when the rails are shortened, and a face of many corners lies along many loop edges. The
// faces do not move while the rails are chosen, so a kept value is the one a new computation
// would give.
class FaceShapes
{
public:
  // Room for about iCount faces without growing (the faces along a loop of iCount edges).
  void Reserve(size_t iCount)
  {
    size_t size = 64;
    while (size < 2 * iCount)
      size *= 2;
    if (size > _Slots.size())
      Rehash(size);
    _Shapes.reserve(iCount);
  }
  // Takes the normal a caller already has (NormalFace of the face as it is now).
  void KnowNormal(const MoxSobFace* iFace, const MoxMathVector& iNormal)
  {
    Shape& shape = Get(iFace);
    shape.normal = iNormal;
    shape.hasNormal = true;
  }
  MoxMathVector Normal(const MoxSobFace* iFace)
  {
    Shape& shape = Get(iFace);
    if (!shape.hasNormal) {
      shape.normal = NormalFace(iFace);
      shape.hasNormal = true;
    }
    return shape.normal;
  }
  MoxMathVector Centre(const MoxSobFace* iFace)
  {
    Shape& shape = Get(iFace);
    if (!shape.hasCentre) {
      shape.centre = CentreOf(iFace);
      shape.hasCentre = true;
    }
    return shape.centre;
  }

private:
  struct Shape
  {
    MoxMathVector normal;
    MoxMathVector centre;
    bool hasNormal = false;
    bool hasCentre = false;
  };
  struct Slot
  {
    const MoxSobFace* face;
    size_t at;  // in _Shapes
  };
  static MoxMathVector CentreOf(const MoxSobFace* iFace)
  {
    MoxMathVector centre;
    for (int i = 1; i <= iFace->GetNbVertices(); ++i)
      centre += Position(iFace->GetVertex(i));
    return centre * (1.0 / iFace->GetNbVertices());
  }
  static size_t Hash(const MoxSobFace* iFace)
  {
    return static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(iFace)) * 0x9E3779B97F4A7C15ull) >> 20);
  }
  // The face's entry, found through an open-addressing table kept at most half full; made when
  // missing.
  Shape& Get(const MoxSobFace* iFace)
  {
    if (2 * (_Shapes.size() + 1) > _Slots.size())
      Rehash(_Slots.empty() ? 64 : 2 * _Slots.size());
    const size_t mask = _Slots.size() - 1;
    for (size_t h = Hash(iFace) & mask;; h = (h + 1) & mask) {
      Slot& slot = _Slots[h];
      if (slot.face == iFace)
        return _Shapes[slot.at];
      if (slot.face == nullptr) {
        slot = Slot{iFace, _Shapes.size()};
        _Shapes.emplace_back();
        return _Shapes.back();
      }
    }
  }
  void Rehash(size_t iSize)
  {
    std::vector<Slot> old(iSize, Slot{nullptr, 0});
    old.swap(_Slots);
    const size_t mask = iSize - 1;
    for (const Slot& slot : old)
      if (slot.face != nullptr)
        for (size_t h = Hash(slot.face) & mask;; h = (h + 1) & mask)
          if (_Slots[h].face == nullptr) {
            _Slots[h] = slot;
            break;
          }
  }
  std::vector<Slot> _Slots;
  std::vector<Shape> _Shapes;
};

// A short list of the elements around one vertex: the first few live in the list itself, so the
// corners of a loop allocate nothing at the usual valences.
template <class T>
class FanList
{
public:
  void push_back(T iValue)
  {
    if (_Count < kInline) {
      _Inline[_Count] = iValue;
    } else {
      if (_Count == kInline)
        _More.assign(_Inline, _Inline + kInline);
      _More.push_back(iValue);
    }
    ++_Count;
  }
  void clear()
  {
    _Count = 0;
    _More.clear();
  }
  size_t size() const { return _Count; }
  bool empty() const { return _Count == 0; }
  const T* begin() const { return _Count <= kInline ? _Inline : _More.data(); }
  const T* end() const { return begin() + _Count; }
  T operator[](size_t i) const { return begin()[i]; }

private:
  static const size_t kInline = 6;
  T _Inline[kInline] = {};
  size_t _Count = 0;
  std::vector<T> _More;  // every entry, once there are more than kInline
};

// The faces at one loop vertex between its outgoing and its incoming loop edge.
struct LoopCorner
{
  MoxSobVertex* vertex = nullptr;
  MoxSobEdge* in = nullptr;   // loop edge that ends at the vertex in its face's direction
  MoxSobEdge* out = nullptr;  // loop edge that starts there
  FanList<MoxSobFace*> faces;
  FanList<MoxSobEdge*> interiorEdges;
  bool fanClosed = false;  // the walk from out reached in through interior edges only
};

// Rotates from the face of the outgoing edge across interior edges to the incoming edge.
void WalkFan(LoopCorner& ioCorner)
{
  MoxSobFace* face = ioCorner.out->GetFirstFace();
  MoxSobEdge* leaving = ioCorner.out;  // the face's edge that starts at the vertex
  const int guard = ioCorner.vertex->GetValence() + 2;
  for (int step = 0; face != nullptr && step < guard; ++step) {
    ioCorner.faces.push_back(face);
    MoxSobEdge* back = face->GetPreviousEdge(leaving);  // ends at the vertex
    if (back == nullptr)
      break;
    if (back == ioCorner.in) {
      ioCorner.fanClosed = true;
      return;
    }
    if (back->GetNbFaces() != 2)
      break;
    ioCorner.interiorEdges.push_back(back);
    face = back->GetOtherFace(face);
    leaving = back;
  }
  // Not a simple fan: keep only the two faces along the loop for the tangent plane.
  ioCorner.faces.clear();
  ioCorner.interiorEdges.clear();
  ioCorner.faces.push_back(ioCorner.out->GetFirstFace());
  if (ioCorner.in->GetFirstFace() != ioCorner.out->GetFirstFace())
    ioCorner.faces.push_back(ioCorner.in->GetFirstFace());
}

// Angle-weighted normal of the fan's corners at the vertex; Newell normals when the corners are
// degenerate; zero when neither gives a direction.
MoxMathVector FanNormal(const LoopCorner& iCorner, FaceShapes& ioShapes)
{
  const MoxMathVector v = Position(iCorner.vertex);
  MoxMathVector sum;
  for (const MoxSobFace* face : iCorner.faces) {
    const int n = face->GetNbVertices();
    const int p = face->GetVertexPosition(iCorner.vertex);
    if (p == 0)
      continue;
    const MoxMathVector toNext = Position(face->GetVertex(p == n ? 1 : p + 1)) - v;
    const MoxMathVector toPrev = Position(face->GetVertex(p == 1 ? n : p - 1)) - v;
    MoxMathVector normal = toNext.Cross(toPrev);
    const double angle = toNext.GetAngleTo(toPrev);
    if (normal.Normalize() != 0 && std::isfinite(angle))
      sum += normal * angle;
  }
  if (sum.Normalize() != 0)
    return sum;
  sum = MoxMathVector();
  for (const MoxSobFace* face : iCorner.faces)
    sum += ioShapes.Normal(face);
  if (sum.Normalize() != 0)
    return sum;
  return MoxMathVector();
}

class RingBuilder
{
public:
  RingBuilder(const MoxSmoFreeLoop& iLoop, bool iRegular) : _Loop(iLoop), _Regular(iRegular)
  {
    const int n = Size();
    double perimeter = 0.0;
    for (int k = 0; k < n; ++k)
      perimeter += (Position(Vertex(k + 1)) - Position(Vertex(k))).Norm();
    _Tiny = kRelativeTiny * perimeter / n;
    // Newell normal of the loop in its faces' direction, the last resort for a tangent plane.
    for (int k = 0; k < n; ++k) {
      const double* a = Vertex(k)->GetCoords();
      const double* b = Vertex(k + 1)->GetCoords();
      _LoopNormal.x += (a[1] - b[1]) * (a[2] + b[2]);
      _LoopNormal.y += (a[2] - b[2]) * (a[0] + b[0]);
      _LoopNormal.z += (a[0] - b[0]) * (a[1] + b[1]);
    }
    if (!_Loop.forward)
      _LoopNormal = -_LoopNormal;
    if (_LoopNormal.Normalize() == 0)
      _LoopNormal = MoxMathVector(0.0, 0.0, 1.0);

    _Shapes.Reserve(static_cast<size_t>(n));
    _Corners.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      LoopCorner& corner = _Corners[static_cast<size_t>(k)];
      corner.vertex = Vertex(k);
      MoxSobEdge* before = Edge(k - 1);
      MoxSobEdge* after = Edge(k);
      corner.in = _Loop.forward ? before : after;
      corner.out = _Loop.forward ? after : before;
      WalkFan(corner);
    }
  }

  int Size() const { return static_cast<int>(_Loop.vertices.size()); }
  MoxSobVertex* Vertex(int k) const { return _Loop.vertices[static_cast<size_t>(Wrap(k))]; }
  MoxSobEdge* Edge(int k) const { return _Loop.edges[static_cast<size_t>(Wrap(k))]; }
  const LoopCorner& Corner(int k) const { return _Corners[static_cast<size_t>(Wrap(k))]; }

  // Unit outward direction at loop position k in the tangent plane, perpendicular to the loop
  // and bisecting the free sector, and the length factor that keeps the ring's width at the
  // corner (the mitre, bounded). oAngle is the faces' angle at the vertex in the tangent plane.
  bool DefaultDirection(int k, MoxMathVector& oDirection, double& oFactor, double& oAngle) const
  {
    const LoopCorner& corner = Corner(k);
    MoxMathVector normal = FanNormal(corner, _Shapes);
    if (corner.faces.size() == 1 && !_Regular) {
      // A corner of a single face: its rails share the face's plane with the rails of the
      // vertices next to it (see FollowCrease), so a face that is not flat does not twist the
      // ring quads along it a little further every ring. A grid keeps its corner's own plane.
      MoxMathVector faceNormal = _Shapes.Normal(corner.faces[0]);
      if (faceNormal.Normalize() != 0)
        normal = faceNormal;
    }
    if (normal.SquareNorm() == 0.0)
      normal = _LoopNormal;
    // Neighbours in the faces' direction: the loop walks forward or backward through them.
    const int ahead = _Loop.forward ? 1 : -1;
    MoxMathVector toNext, toPrev;
    const bool hasNext = ProjectedNeighbour(k, ahead, normal, toNext);
    const bool hasPrev = ProjectedNeighbour(k, -ahead, normal, toPrev);
    if (!hasNext || !hasPrev) {
      // The loop runs along the normal here: fall back on the loop edges' own outward sides.
      const MoxMathVector v = Position(corner.vertex);
      MoxMathVector inDir = v - Position(corner.in->GetStartVertex(nullptr));
      MoxMathVector outDir = Position(corner.out->GetEndVertex(nullptr)) - v;
      inDir.Normalize();
      outDir.Normalize();
      oDirection = (inDir + outDir).Cross(normal);
      oFactor = 1.0;
      oAngle = MoxPI;
      return oDirection.Normalize() != 0;
    }
    MoxMathVector e1 = toNext;
    e1.Normalize();
    const MoxMathVector e2 = normal.Cross(e1);
    const double phi = std::atan2(toPrev.Dot(e2), toPrev.Dot(e1));
    // The faces cover the sector from the next vertex counter-clockwise (about the normal) to
    // the previous one.
    double angle = phi > 0.0 ? phi : phi + 2.0 * MoxPI;
    if (angle < 1e-9 || angle > 2.0 * MoxPI - 1e-9) {
      // Both neighbours in one direction: a spike (faces inside the thin wedge) or a slit (faces
      // all around). The faces' centres tell which.
      MoxMathVector centres;
      const MoxMathVector v = Position(corner.vertex);
      for (const MoxSobFace* face : corner.faces) {
        MoxMathVector c;
        for (int i = 1; i <= face->GetNbVertices(); ++i)
          c += Position(face->GetVertex(i));
        centres += c * (1.0 / face->GetNbVertices()) - v;
      }
      angle = centres.Dot(e1) > 0.0 ? 0.0 : 2.0 * MoxPI;
    }
    const double beta = MoxPI + 0.5 * angle;
    oDirection = e1 * std::cos(beta) + e2 * std::sin(beta);
    oFactor = 1.0 / std::max(std::sin(0.5 * angle), 1.0 / kMaxMitre);
    oAngle = angle;
    if (oDirection.Normalize() == 0)
      return false;
    FollowCrease(corner, oDirection, oFactor);
    return true;
  }

  double Tiny() const { return _Tiny; }
  // Unit Newell normal of the loop in its faces' direction.
  const MoxMathVector& LoopNormal() const { return _LoopNormal; }
  FaceShapes& Shapes() const { return _Shapes; }

private:
  // Where the faces of the two loop edges at a vertex meet at an angle (a crease or a cone tip
  // on the boundary), a rail in the fan's mean tangent plane leaves both their planes: the ring
  // quads on either side twist out of their faces' planes and bend further apart with every
  // ring. The rail then follows the crease, the line where the planes of the two loop edges meet
  // (each the plane through the edge across its face's normal), so each ring quad continues its
  // own edge's plane and the bend between the two stays that of the input.
  void FollowCrease(const LoopCorner& iCorner, MoxMathVector& ioDirection, double& ioFactor) const
  {
    const MoxSobFace* outFace = iCorner.out->GetFirstFace();
    const MoxSobFace* inFace = iCorner.in->GetFirstFace();
    if (outFace == nullptr || inFace == nullptr || outFace == inFace)
      return;
    const MoxMathVector v = Position(iCorner.vertex);
    MoxMathVector alongOut = Position(iCorner.out->GetEndVertex(nullptr)) - v;
    MoxMathVector alongIn = Position(iCorner.in->GetStartVertex(nullptr)) - v;
    if (alongOut.Normalize() == 0 || alongIn.Normalize() == 0)
      return;
    // The plane of each loop edge's face through the edge.
    MoxMathVector outNormal = _Shapes.Normal(outFace);
    MoxMathVector inNormal = _Shapes.Normal(inFace);
    outNormal = outNormal - alongOut * outNormal.Dot(alongOut);
    inNormal = inNormal - alongIn * inNormal.Dot(alongIn);
    if (outNormal.Normalize() == 0 || inNormal.Normalize() == 0)
      return;
    const double inputBend = outNormal.GetAngleTo(inNormal);
    if (!(inputBend > kMinCreaseBend))
      return;
    MoxMathVector crease = outNormal.Cross(inNormal);
    if (crease.Normalize() == 0)
      return;
    if (crease.Dot(ioDirection) < 0.0)
      crease = -crease;
    // Share of the ring's width that the crease rail keeps across each loop edge: the sine of its
    // angle to the edge, on the edge's outward side in the edge's plane.
    const double outSine = crease.Dot(alongOut.Cross(outNormal));
    const double inSine = crease.Dot(inNormal.Cross(alongIn));
    if (!(outSine > kMinCreaseSine) || !(inSine > kMinCreaseSine))
      return;
    ioDirection = crease;
    ioFactor = 1.0 / std::max(0.5 * (outSine + inSine), 1.0 / kMaxMitre);
  }

  int Wrap(int k) const
  {
    const int n = Size();
    return ((k % n) + n) % n;
  }

  // The first other loop vertex, stepping iStep positions at a time, whose offset from vertex k
  // projected on the tangent plane is not negligible.
  bool ProjectedNeighbour(int k, int iStep, const MoxMathVector& iNormal, MoxMathVector& oOffset) const
  {
    const MoxMathVector v = Position(Vertex(k));
    for (int s = 1; s < Size(); ++s) {
      const MoxMathVector d = Position(Vertex(k + iStep * s)) - v;
      const MoxMathVector p = d - iNormal * d.Dot(iNormal);
      if (p.Norm() > _Tiny) {
        oOffset = p;
        return true;
      }
    }
    return false;
  }

  const MoxSmoFreeLoop& _Loop;
  bool _Regular = false;
  double _Tiny = 0.0;
  MoxMathVector _LoopNormal;
  std::vector<LoopCorner> _Corners;
  mutable FaceShapes _Shapes;
};

// One loop position: its rails, the one used by the quad of the edge before it and the one used
// by the quad of the edge after it (the same unless a corner quad sits between them), and the
// elements the ring makes there. Without a corner quad the "after" rail is the "before" one.
struct RingPosition
{
  MoxMathVector railBefore;
  MoxMathVector railAfter;
  bool corner = false;
  bool hasTip = false;  // the corner quad's outer corner is at tip, not at the rails' sum
  MoxMathVector tip;
  bool given = false;  // placed by the caller
  bool stays = false;  // no rail: the rail limiter left it no room
  MoxSobVertex* cornerTip = nullptr;
  MoxSobVertex* tipBefore = nullptr;  // outer end of each rail
  MoxSobVertex* tipAfter = nullptr;
  MoxSobEdge* railEdgeBefore = nullptr;
  MoxSobEdge* railEdgeAfter = nullptr;
  MoxSobEdge* cornerEdgeBefore = nullptr;  // the corner quad's outer edges
  MoxSobEdge* cornerEdgeAfter = nullptr;
  MoxSobEdge* outer = nullptr;  // outer edge of the quad of the loop edge after this position
};

// Every outer edge keeps at least this share of its loop edge's length, measured along the loop
// edge, and every corner of a ring quad at least this share of the turn that keeps it convex.
const double kMinOuterShare = 0.25;

// Outward side of a loop edge in the plane of its face: perpendicular to the edge, away from the
// face's centre. Zero when the face gives no plane.
MoxMathVector OutwardOfEdge(const MoxMathVector& iFrom, const MoxMathVector& iAlong, const MoxSobFace* iFace,
                            FaceShapes& ioShapes)
{
  MoxMathVector side = ioShapes.Normal(iFace).Cross(iAlong);
  if (side.Normalize() == 0)
    return MoxMathVector();
  return (ioShapes.Centre(iFace) - iFrom).Dot(side) > 0.0 ? -side : side;
}

// Shortens the rails that would fold the ring. Along a concave stretch shorter than the ring is
// wide, the rails of its two ends converge: the outer edge would run back over the loop edge, or
// the rails would cross, twisting the quad between them. In the plane of the loop edge's face
// (x along the edge, y outward), the quad between rails (xk, yk) and (xn, yn) over an edge of
// length L stays convex at its outer corners while L*yn + C and L*yk + C stay positive, with
// C = xn*yk - xk*yn; a negative C is cured by shortening the rail opposite each failing corner.
// Each edge also keeps kMinOuterShare of its length along the loop edge. A few passes settle
// edges that share a vertex. Rails of a loop that never folds are left exactly as they are.
void ShortenFoldingRails(const RingBuilder& iRing, std::vector<RingPosition>& ioPositions)
{
  const int n = iRing.Size();
  std::vector<double> scale(static_cast<size_t>(n), 1.0);
  std::vector<MoxMathVector> outward(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const MoxMathVector from = Position(iRing.Vertex(k));
    MoxMathVector along = Position(iRing.Vertex(k + 1)) - from;
    along.Normalize();
    outward[static_cast<size_t>(k)] = OutwardOfEdge(from, along, iRing.Edge(k)->GetFirstFace(), iRing.Shapes());
  }
  auto shrink = [&](size_t iAt, double iFactor) {
    if (!(iFactor < 1.0))
      return false;
    scale[iAt] *= std::max(0.0, iFactor);
    return true;
  };
  for (int pass = 0; pass < 2 * n + 4; ++pass) {
    bool changed = false;
    for (int k = 0; k < n; ++k) {
      const size_t i = static_cast<size_t>(k);
      const size_t next = static_cast<size_t>((k + 1) % n);
      const MoxMathVector edge = Position(iRing.Vertex(k + 1)) - Position(iRing.Vertex(k));
      const double squareLength = edge.SquareNorm();
      if (!(squareLength > 0.0))
        continue;
      const MoxMathVector railK = ioPositions[i].railAfter * scale[i];
      const MoxMathVector railN = ioPositions[next].railBefore * scale[next];

      // Extent of the outer edge along the loop edge: |edge|^2 + b - a.
      const double a = railK.Dot(edge);
      const double b = railN.Dot(edge);
      const double wanted = kMinOuterShare * squareLength;
      if (squareLength + b - a < wanted) {
        const double shortening = (a > 0.0 ? a : 0.0) - (b < 0.0 ? b : 0.0);
        const double kept = squareLength + (b > 0.0 ? b : 0.0) - (a < 0.0 ? a : 0.0);
        const double factor = shortening > 0.0 ? (kept - wanted) / shortening : 1.0;
        if (a > 0.0)
          changed = shrink(i, factor) || changed;
        if (b < 0.0)
          changed = shrink(next, factor) || changed;
        continue;
      }

      // Convex outer corners in the face's plane.
      const MoxMathVector& side = outward[i];
      if (side.SquareNorm() == 0.0)
        continue;
      const double length = std::sqrt(squareLength);
      const MoxMathVector unit = edge * (1.0 / length);
      const double xk = railK.Dot(unit), yk = railK.Dot(side);
      const double xn = railN.Dot(unit), yn = railN.Dot(side);
      const double c = xn * yk - xk * yn;
      if (!(c < 0.0) || !(yk > 0.0) || !(yn > 0.0))
        continue;
      const double margin = 1.0 - kMinOuterShare;
      if (length * yn + c < kMinOuterShare * length * yn)
        changed = shrink(i, margin * length * yn / -c) || changed;  // corner at the next rail
      if (length * yk + c < kMinOuterShare * length * yk)
        changed = shrink(next, margin * length * yk / -c) || changed;  // corner at this rail
    }
    if (!changed)
      break;
  }
  for (int k = 0; k < n; ++k) {
    RingPosition& position = ioPositions[static_cast<size_t>(k)];
    position.railBefore *= scale[static_cast<size_t>(k)];
    position.railAfter *= scale[static_cast<size_t>(k)];
    position.tip *= scale[static_cast<size_t>(k)];
  }
}

// The rails along iNormal (a unit vector) for every position, on the side the default direction
// points to (upward where the default gives none). A prism fits a loop whose surface lies on one
// side of the plane, as at a tube end; where the default directions point to both sides (a curved
// sheet whose loop stands steeply), neighbouring rails would run opposite ways and fold the quads
// between them to nothing: then no rail is set and the result is false.
bool ChoosePlaneRails(const RingBuilder& iRing, const MoxMathVector& iNormal, double iLength,
                      std::vector<RingPosition>& oPositions)
{
  std::vector<double> sides(static_cast<size_t>(iRing.Size()), 1.0);
  bool up = false, down = false;
  for (int k = 0; k < iRing.Size(); ++k) {
    MoxMathVector direction;
    double factor = 1.0, angle = MoxPI;
    const bool hasDefault = iRing.DefaultDirection(k, direction, factor, angle);
    const double along = hasDefault ? direction.Dot(iNormal) : 0.0;
    sides[static_cast<size_t>(k)] = along < -1e-6 ? -1.0 : 1.0;
    (along < -1e-6 ? down : up) = true;
  }
  if (up && down)
    return false;
  for (int k = 0; k < iRing.Size(); ++k) {
    RingPosition& position = oPositions[static_cast<size_t>(k)];
    position.railBefore = iNormal * (sides[static_cast<size_t>(k)] * iLength);
    position.railAfter = position.railBefore;
  }
  return true;
}

// On a grid, where the fan at the position closes: along a straight stretch the interior grid
// line through the vertex is continued; at a convex corner each side's rail continues the other
// side's grid line, with a corner quad between them. Either only when the grid lines point
// outward enough (iDirection is the default rail's unit direction, iAngle the faces' angle).
void ContinueGridLines(const RingBuilder& iRing, int k, const MoxMathVector& iDirection, double iAngle,
                       double iLength, RingPosition& ioPosition)
{
  const LoopCorner& corner = iRing.Corner(k);
  if (!corner.fanClosed)
    return;
  const MoxMathVector v = Position(corner.vertex);
  if (corner.interiorEdges.size() == 1) {
    MoxMathVector line = v - Position(corner.interiorEdges[0]->GetOtherVertex(corner.vertex));
    if (line.Norm() > iRing.Tiny() && line.Normalize() != 0 && line.Dot(iDirection) > kMinGridLineCos)
      ioPosition.railBefore = ioPosition.railAfter = line * iLength;
  } else if (corner.interiorEdges.empty() && iAngle < kMaxCornerAngle) {
    MoxMathVector alongAfter = v - Position(iRing.Vertex(k + 1));
    MoxMathVector alongBefore = v - Position(iRing.Vertex(k - 1));
    if (alongAfter.Norm() > iRing.Tiny() && alongBefore.Norm() > iRing.Tiny() && alongAfter.Normalize() != 0 &&
        alongBefore.Normalize() != 0 && alongAfter.Dot(iDirection) > kMinCornerRailCos &&
        alongBefore.Dot(iDirection) > kMinCornerRailCos) {
      ioPosition.railBefore = alongAfter * iLength;
      ioPosition.railAfter = alongBefore * iLength;
      ioPosition.corner = true;
    }
  }
}

// The default rails (tangent plane, bounded mitre, creases followed), grid lines continued with
// the regular flag. False when a position has no outward direction.
bool ChooseDefaultRails(const RingBuilder& iRing, bool iRegular, double iLength,
                        std::vector<RingPosition>& oPositions)
{
  for (int k = 0; k < iRing.Size(); ++k) {
    RingPosition& position = oPositions[static_cast<size_t>(k)];
    MoxMathVector direction;
    double factor = 1.0, angle = MoxPI;
    if (!iRing.DefaultDirection(k, direction, factor, angle))
      return false;
    position.railBefore = direction * (iLength * factor);
    position.railAfter = position.railBefore;
    if (iRegular)
      ContinueGridLines(iRing, k, direction, angle, iLength, position);
  }
  return true;
}

// A loop turning by more than 40 degrees at a vertex (over two edges each side) is a real
// corner: the rails are never smoothed across it.
const double kMinSmoothTurnCos = 0.766;
// A stretch of the loop is rough when its rails leave the mean of their two neighbours by more
// than about 4 degrees on average; clean grids and smooth curves stay far below that.
const double kMinRoughness = 4.0 * MoxPI / 180.0;
// The smoothing window reaches at most this many positions to each side.
const int kMaxSmoothReach = 256;
// Smoothing is needed only where the ring is at least this many loop edges wide: closer rails,
// off by some 20 degrees from each other, do not meet within the ring.
const double kMinSmoothReach = 3.0;
// Passes of the window mean (three make it close to a Gaussian).
const int kSmoothPasses = 3;
// The window reaches this many ring widths to each side: the rails of later rings continue these.
const double kSmoothReachRings = 3.0;

// Noise and shape are told apart by how a rail's deviation from the mean of two rails grows with
// their distance along the loop: along a smooth curve (even one sampled a few edges per wave) it
// grows with the square of the distance, nine times from one position to three, while noise
// deviates as much from near rails as from far ones. A stretch is noise when the deviation from
// the rails kNoiseSpan positions away stays below kMaxNoiseGrowth times that from the next ones.
const int kNoiseSpan = 3;
// Rails from the tangent plane (not grid lines) vary less with the same noise: off by 2 degrees
// from their neighbours, rails an edge apart meet some 30 edges out.
const double kMinNoiseRoughness = 2.0 * MoxPI / 180.0;
const double kMaxNoiseGrowth = 2.0;
// Only a stretch at least this many ring widths long is judged: a shorter one (a corner's
// neighbourhood, a stretch the collision guard cut) has too few rails for the test, and rails
// there turn for reasons of shape.
const double kMinNoisyStretchRings = 3.0;

// Mean angle between each rail of a stretch (iAt(i), i in [0, iSize)) and the mean direction of
// the rails iSpan positions before and after it; positions without both are left out unless the
// stretch is the whole cyclic loop. 0 when no position counts.
template <class At>
double MeanDeviation(const At& iAt, int iSize, bool iCyclic, int iSpan)
{
  double sum = 0.0;
  int counted = 0;
  for (int i = iCyclic ? 0 : iSpan; i < (iCyclic ? iSize : iSize - iSpan); ++i) {
    MoxMathVector mean = iAt(i - iSpan) + iAt(i + iSpan);
    const double angle = mean.Normalize() != 0 ? iAt(i).GetAngleTo(mean) : 0.0;
    sum += std::isfinite(angle) ? angle : 0.0;
    ++counted;
  }
  return counted > 0 ? sum / counted : 0.0;
}

// A loop whose rails were smoothed is a noisy sheet when its vertices lie within this many ring
// widths of their plane and its faces' mean normal within kMaxSheetTilt of the plane's normal.
const double kMaxSheetOffset = 0.1;
const double kMaxSheetTilt = 10.0 * MoxPI / 180.0;

// On a noisy flat sheet every rail ends on the loop's plane (through the centroid of its vertices,
// along its Newell normal): the smoothed rails continue the mean slope of the boundary, which the
// noise of a few positions still tilts, and the rings would climb off the sheet's plane; fronts
// at a little height from one another would also pass each other unseen where they meet (at a
// concave corner). The ring then lies in the plane, and the rings after it grow from there. A
// rail whose end lies on the plane already is left exactly as it is.
void EndRailsOnSheetPlane(const RingBuilder& iRing, double iLength, std::vector<RingPosition>& ioPositions)
{
  const int n = iRing.Size();
  const MoxMathVector& normal = iRing.LoopNormal();
  MoxMathVector centre, faces;
  for (int k = 0; k < n; ++k) {
    centre += Position(iRing.Vertex(k));
    const MoxSobFace* face = iRing.Edge(k)->GetFirstFace();
    MoxMathVector faceNormal = face != nullptr ? iRing.Shapes().Normal(face) : MoxMathVector();
    if (faceNormal.Normalize() != 0)
      faces += faceNormal;
  }
  centre *= 1.0 / n;
  if (faces.Normalize() == 0 || !(faces.Dot(normal) > std::cos(kMaxSheetTilt)))
    return;
  for (int k = 0; k < n; ++k)
    if (!(std::fabs((Position(iRing.Vertex(k)) - centre).Dot(normal)) <= kMaxSheetOffset * iLength))
      return;
  for (int k = 0; k < n; ++k) {
    RingPosition& p = ioPositions[static_cast<size_t>(k)];
    const MoxMathVector from = Position(iRing.Vertex(k)) - centre;
    auto onPlane = [&](MoxMathVector& ioOffset) {
      const double height = (from + ioOffset).Dot(normal);
      if (height != 0.0 && std::isfinite(height))
        ioOffset = ioOffset - normal * height;
    };
    onPlane(p.railBefore);
    onPlane(p.railAfter);
    if (p.hasTip)
      onPlane(p.tip);
  }
}

// Smooths the rail directions of rough stretches of the loop. On a noisy sheet the boundary
// zigzags and each rail (a continued grid line or the bisector) is off by up to some 20 degrees
// from its neighbours; over a ring many edges wide neighbouring rails then cross. Between real
// corners (corner quads, sharp turns of the loop), where the rails of a stretch are rough, each
// rail takes the mean direction of the rails within a few ring widths along the loop and keeps
// its length. On a grid (the regular flag) every rough stretch is smoothed; elsewhere only a long
// stretch whose roughness is noise, so that a curved surface keeps the rails its shape gives.
// Smooth stretches keep their rails exactly. Runs before the caller's rails and the limiters,
// which act on the smoothed rails.
void SmoothRoughRails(const RingBuilder& iRing, bool iRegular, double iLength, std::vector<RingPosition>& ioPositions)
{
  const int n = iRing.Size();
  if (n < 5)
    return;
  std::vector<MoxMathVector> unit(static_cast<size_t>(n));
  std::vector<char> fixed(static_cast<size_t>(n), 0);
  // The loop's turn at each vertex, between the chords over two edges on each side (the turn at
  // one vertex of a zigzag boundary is noise); a corner is where it is sharp and largest.
  std::vector<double> turn(static_cast<size_t>(n));
  double perimeter = 0.0;
  for (int k = 0; k < n; ++k) {
    const MoxMathVector in = Position(iRing.Vertex(k)) - Position(iRing.Vertex(k - 2));
    const MoxMathVector out = Position(iRing.Vertex(k + 2)) - Position(iRing.Vertex(k));
    perimeter += (Position(iRing.Vertex(k + 1)) - Position(iRing.Vertex(k))).Norm();
    const double cosine = in.Dot(out) / (in.Norm() * out.Norm());
    turn[static_cast<size_t>(k)] = std::isfinite(cosine) ? cosine : -1.0;
  }
  for (int k = 0; k < n; ++k) {
    const RingPosition& p = ioPositions[static_cast<size_t>(k)];
    MoxMathVector u = p.railBefore;
    const double here = turn[static_cast<size_t>(k)];
    const bool sharp = !(here > kMinSmoothTurnCos) && here <= turn[static_cast<size_t>((k + n - 1) % n)] &&
                       here <= turn[static_cast<size_t>((k + 1) % n)];
    fixed[static_cast<size_t>(k)] = p.corner || u.Normalize() == 0 || sharp;
    unit[static_cast<size_t>(k)] = u;
  }
  if (!(perimeter > 0.0) || !std::isfinite(perimeter))
    return;
  const double reach = std::round(iLength / (perimeter / n));
  if (!(reach >= kMinSmoothReach))
    return;  // a ring a few edges wide: rails this far apart do not meet within it
  // Clamped before the conversion: a huge length gives a reach far outside int's range.
  const double wanted = kSmoothReachRings * reach;
  const int h = wanted < kMaxSmoothReach ? static_cast<int>(wanted) : kMaxSmoothReach;

  // The stretches between fixed positions, each as its first position and its size; the whole
  // loop when nothing is fixed.
  std::vector<std::pair<int, int>> stretches;
  int start = -1;
  for (int k = 0; k < n; ++k)
    if (fixed[static_cast<size_t>(k)]) {
      start = k;
      break;
    }
  if (start < 0) {
    stretches.push_back({0, n});
  } else {
    for (int i = 1; i <= n; ++i) {
      const int k = (start + i) % n;
      if (fixed[static_cast<size_t>(k)])
        continue;
      int size = 0;
      while (!fixed[static_cast<size_t>((k + size) % n)])
        ++size;
      stretches.push_back({k, size});
      i += size;
    }
  }
  const bool cyclic = start < 0;
  std::vector<char> smoothed(static_cast<size_t>(n), 0);
  for (const auto& stretch : stretches) {
    // Plain locals: a lambda may not capture a structured binding in C++17.
    const int first = stretch.first;
    const int m = stretch.second;
    if (m < 3)
      continue;
    auto at = [&](int i) -> const MoxMathVector& { return unit[static_cast<size_t>(((first + i) % n + n) % n)]; };
    // On a grid the rails continue grid lines, which any noise turns far: every rough stretch
    // is smoothed. Elsewhere a rough stretch is smoothed only when its roughness is noise.
    const double roughness = MeanDeviation(at, m, cyclic, 1);
    if (!(roughness > (iRegular ? kMinRoughness : kMinNoiseRoughness)))
      continue;
    if (!iRegular && (m < kMinNoisyStretchRings * reach ||
                      !(MeanDeviation(at, m, cyclic, kNoiseSpan) < kMaxNoiseGrowth * roughness)))
      continue;
    // Three passes of window means from running sums over the stretch (three times over when the
    // loop is cyclic): the rails of neighbours then differ little enough not to meet within the
    // rings, where a single window would leave them as far apart as one rail's noise over the
    // window.
    std::vector<MoxMathVector> dirs(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
      dirs[static_cast<size_t>(i)] = at(i);
    const int total = cyclic ? 3 * m : m;
    const int reachHere = cyclic ? std::min(h, (m - 1) / 2) : h;
    std::vector<MoxMathVector> sums(static_cast<size_t>(total) + 1);
    for (int pass = 0; pass < kSmoothPasses; ++pass) {
      for (int i = 0; i < total; ++i)
        sums[static_cast<size_t>(i) + 1] = sums[static_cast<size_t>(i)] + dirs[static_cast<size_t>(i % m)];
      for (int i = 0; i < m; ++i) {
        const int lo = cyclic ? i + m - reachHere : std::max(0, i - reachHere);
        const int hi = cyclic ? i + m + reachHere + 1 : std::min(m, i + reachHere + 1);
        MoxMathVector mean = sums[static_cast<size_t>(hi)] - sums[static_cast<size_t>(lo)];
        if (mean.Normalize() != 0)
          dirs[static_cast<size_t>(i)] = mean;
      }
    }
    for (int i = 0; i < m; ++i) {
      RingPosition& p = ioPositions[static_cast<size_t>((first + i) % n)];
      p.railBefore = dirs[static_cast<size_t>(i)] * p.railBefore.Norm();
      p.railAfter = p.railBefore;
      smoothed[static_cast<size_t>((first + i) % n)] = 1;
    }
  }
  // A corner between two smoothed stretches: its rails take the directions of the smoothed rails
  // beside it, as on a clean grid where they continue the rails of their sides. On a grid, a
  // corner of a single face gets its corner quad so even where its own edges, jittered, point
  // too far from the outward direction.
  for (int k = 0; k < n; ++k) {
    RingPosition& p = ioPositions[static_cast<size_t>(k)];
    const size_t before = static_cast<size_t>((k + n - 1) % n), after = static_cast<size_t>((k + 1) % n);
    if (p.hasTip || smoothed[static_cast<size_t>(k)] || !smoothed[before] || !smoothed[after])
      continue;
    const LoopCorner& corner = iRing.Corner(k);
    const bool gridCorner = iRegular && corner.fanClosed && corner.interiorEdges.empty();
    if (!p.corner && !gridCorner)
      continue;
    MoxMathVector railBefore = ioPositions[before].railBefore, railAfter = ioPositions[after].railBefore;
    MoxMathVector outward = p.railBefore + p.railAfter;
    if (railBefore.Normalize() == 0 || railAfter.Normalize() == 0 || outward.Normalize() == 0 ||
        !(railBefore.Dot(outward) > kMinCornerRailCos) || !(railAfter.Dot(outward) > kMinCornerRailCos))
      continue;
    const double lengthBefore = p.corner ? p.railBefore.Norm() : iLength;
    const double lengthAfter = p.corner ? p.railAfter.Norm() : iLength;
    p.railBefore = railBefore * lengthBefore;
    p.railAfter = railAfter * lengthAfter;
    p.corner = true;
  }
  if (std::find(smoothed.begin(), smoothed.end(), 1) != smoothed.end())
    EndRailsOnSheetPlane(iRing, iLength, ioPositions);
}

// Makes the ring's elements through the operator's element operations and keeps the faces it
// made, so that a refused creation can undo the whole ring.
class RingMaker
{
public:
  explicit RingMaker(MoxSobMesh* iMesh) : _Mesh(iMesh) {}
  virtual ~RingMaker() = default;

  bool NewVertex(const MoxMathVector& iAt, MoxSobVertex*& oVertex)
  {
    const double coords[3] = {iAt.x, iAt.y, iAt.z};
    oVertex = nullptr;
    CreateVertex(coords, oVertex);
    _CreatedSomething = _CreatedSomething || oVertex != nullptr;
    return oVertex != nullptr;
  }
  bool NewEdge(MoxSobVertex* iFrom, MoxSobVertex* iTo, MoxSobEdge*& oEdge)
  {
    oEdge = nullptr;
    CreateEdge(iFrom, iTo, oEdge);
    _CreatedSomething = _CreatedSomething || oEdge != nullptr;
    return oEdge != nullptr;
  }
  bool NewFace(std::initializer_list<MoxSobEdge*> iEdges)
  {
    MoxListPtrMoxSobEdge edges(static_cast<int>(iEdges.size()));
    for (MoxSobEdge* edge : iEdges)
      edges.Append(edge);
    MoxSobFace* face = nullptr;
    CreateFace(edges, face);
    if (face == nullptr)
      return false;
    _CreatedSomething = true;
    _Made.Append(face);
    return true;
  }
  // Deletes what was made; the run's result is then MoxSobDiagFailed.
  MoxSobDiag Undo()
  {
    if (_CreatedSomething)
      MoxSmoUndoConstruction(_Mesh, _Made);
    return MoxSobDiagFailed;
  }
  const MoxListPtrMoxSobFace& Made() const { return _Made; }

protected:
  virtual void CreateVertex(const double* iCoords, MoxSobVertex*& oVertex) = 0;
  virtual void CreateEdge(MoxSobVertex* iFrom, MoxSobVertex* iTo, MoxSobEdge*& oEdge) = 0;
  virtual void CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace) = 0;

private:
  MoxSobMesh* _Mesh;
  MoxListPtrMoxSobFace _Made;
  bool _CreatedSomething = false;
};

// Asks the limiter for each rail's share and scales the rails by it (a corner quad's outer
// corner moves with them); a position whose rail (or one of its two at a corner) gets no share
// stays where it is.
void LimitRails(const RingBuilder& iRing, MoxSmoRailLimiter& ioLimiter, std::vector<RingPosition>& ioPositions)
{
  for (int k = 0; k < iRing.Size(); ++k) {
    RingPosition& p = ioPositions[static_cast<size_t>(k)];
    const double before = std::clamp(ioLimiter.Limit(iRing.Vertex(k), p.railBefore), 0.0, 1.0);
    const double after = p.corner ? std::clamp(ioLimiter.Limit(iRing.Vertex(k), p.railAfter), 0.0, 1.0) : before;
    if (!(before > 0.0) || !(after > 0.0)) {
      p.stays = true;
      continue;
    }
    if (before == 1.0 && after == 1.0)
      continue;
    if (p.corner && p.hasTip)
      p.tip = p.railBefore * before + p.railAfter * after + (p.tip - p.railBefore - p.railAfter) * std::min(before, after);
    p.railBefore *= before;
    p.railAfter *= after;
  }
}

// Vertices and edges first, then the faces, each face next to one already made so that it is
// oriented against the loop's faces. Per position: the rail's tip and edge, and at a corner the
// second rail, the corner tip and the corner quad's two outer edges; then the outer edges; then,
// in loop order, the quad of edge k and the corner quad at vertex k + 1. False at the first
// refused creation.
// The caller's rails replace the operator's at the loop vertices it gave. A corner quad is made
// where the caller forces one, or where the operator chose one and the caller gave its offsets.
void ApplyGivenRails(const RingBuilder& iRing, const std::unordered_map<const MoxSobVertex*, MoxSmoGivenRail>& iGiven,
                     std::vector<RingPosition>& ioPositions)
{
  if (iGiven.empty())
    return;
  for (int k = 0; k < iRing.Size(); ++k) {
    const auto found = iGiven.find(iRing.Vertex(k));
    if (found == iGiven.end())
      continue;
    const MoxSmoGivenRail& rail = found->second;
    RingPosition& p = ioPositions[static_cast<size_t>(k)];
    p.given = true;
    p.corner = rail.hasCorner && (rail.forceCorner || p.corner);
    p.hasTip = p.corner;
    p.railBefore = p.corner ? rail.before : rail.single;
    p.railAfter = p.corner ? rail.after : rail.single;
    p.tip = p.corner ? rail.tip : MoxMathVector();
  }
}

// The largest crease of the edges at a loop vertex other than its two loop edges, among those
// between two faces: the crease line that ends there.
double CreaseEndingAt(const RingBuilder& iRing, int k)
{
  MoxListPtrMoxSobEdge* edges = nullptr;
  iRing.Vertex(k)->GetEdges(edges);
  double crease = 0.0;
  for (int i = 1; edges != nullptr && i <= edges->Size(); ++i) {
    const MoxSobEdge* edge = (*edges)[i];
    if (edge == nullptr || edge == iRing.Edge(k) || edge == iRing.Edge(k - 1) || edge->GetNbFaces() != 2)
      continue;
    crease = std::max(crease, edge->GetCrease());
  }
  return crease;
}

bool MakeRing(const RingBuilder& iRing, std::vector<RingPosition>& ioPositions, RingMaker& ioMaker)
{
  const int n = iRing.Size();
  auto grows = [&](int k) {
    return !ioPositions[static_cast<size_t>((k % n + n) % n)].stays &&
           !ioPositions[static_cast<size_t>((k + 1) % n)].stays;
  };
  for (int k = 0; k < n; ++k) {
    RingPosition& p = ioPositions[static_cast<size_t>(k)];
    const bool quadBefore = grows(k - 1), quadAfter = grows(k);
    if (!quadBefore && !quadAfter)
      continue;
    MoxSobVertex* v = iRing.Vertex(k);
    const MoxMathVector at = Position(v);
    if (p.corner && !(quadBefore && quadAfter)) {
      // One quad only: its own rail, no corner quad.
      if (!quadBefore)
        p.railBefore = p.railAfter;
      p.corner = false;
    }
    if (!ioMaker.NewVertex(at + p.railBefore, p.tipBefore) || !ioMaker.NewEdge(v, p.tipBefore, p.railEdgeBefore))
      return false;
    if (!p.corner) {
      p.tipAfter = p.tipBefore;
      p.railEdgeAfter = p.railEdgeBefore;
      continue;
    }
    MoxSobVertex*& tip = p.cornerTip;
    if (!ioMaker.NewVertex(at + p.railAfter, p.tipAfter) || !ioMaker.NewEdge(v, p.tipAfter, p.railEdgeAfter) ||
        !ioMaker.NewVertex(p.hasTip ? at + p.tip : at + p.railBefore + p.railAfter, tip) ||
        !ioMaker.NewEdge(p.tipBefore, tip, p.cornerEdgeBefore) || !ioMaker.NewEdge(tip, p.tipAfter, p.cornerEdgeAfter))
      return false;
  }
  for (int k = 0; k < n; ++k) {
    RingPosition& p = ioPositions[static_cast<size_t>(k)];
    const RingPosition& next = ioPositions[static_cast<size_t>((k + 1) % n)];
    if (grows(k) && !ioMaker.NewEdge(p.tipAfter, next.tipBefore, p.outer))
      return false;
  }
  for (int k = 0; k < n; ++k) {
    if (!grows(k))
      continue;
    const RingPosition& p = ioPositions[static_cast<size_t>(k)];
    const RingPosition& next = ioPositions[static_cast<size_t>((k + 1) % n)];
    if (!ioMaker.NewFace({iRing.Edge(k), next.railEdgeBefore, p.outer, p.railEdgeAfter}))
      return false;
    if (next.corner &&
        !ioMaker.NewFace({next.railEdgeBefore, next.cornerEdgeBefore, next.cornerEdgeAfter, next.railEdgeAfter}))
      return false;
  }
  return true;
}
}  // namespace

MoxSmoXtrudeNEdgesOperator::MoxSmoXtrudeNEdgesOperator(MoxSobMesh* iMesh,
                                                       MoxSmoMeshTopoModifOperator* iTopoOp)
  : MoxSmoSubdivisionMeshOperator(iMesh, iTopoOp)
{
}

MoxSmoXtrudeNEdgesOperator::~MoxSmoXtrudeNEdgesOperator() = default;

void MoxSmoXtrudeNEdgesOperator::SetEdges(const MoxListPtrMoxSobEdge& iLoop) { _Loop = iLoop; }
void MoxSmoXtrudeNEdgesOperator::SetLength(double iLength) { _Length = iLength; }
void MoxSmoXtrudeNEdgesOperator::SetPlane(const MoxMathPlane& iPlane, int)
{
  _Plane = iPlane;
  _HasPlane = true;
}
void MoxSmoXtrudeNEdgesOperator::SetRegularFlag(short iRegular) { _Regular = iRegular; }
void MoxSmoXtrudeNEdgesOperator::SetRailLimiter(MoxSmoRailLimiter* iLimiter) { _RailLimiter = iLimiter; }
void MoxSmoXtrudeNEdgesOperator::SetGivenRails(std::unordered_map<const MoxSobVertex*, MoxSmoGivenRail> iRails)
{
  _GivenRails = std::move(iRails);
}
void MoxSmoXtrudeNEdgesOperator::SetLoopFaceNormals(std::vector<std::pair<const MoxSobFace*, MoxMathVector>> iNormals)
{
  _LoopFaceNormals = std::move(iNormals);
}
void MoxSmoXtrudeNEdgesOperator::GetCreatedFaces(MoxListPtrMoxSobFace& oFaces) const
{
  oFaces.Append(_CreatedFaces);
}

MoxSobDiag MoxSmoXtrudeNEdgesOperator::RunOperator()
{
  _CreatedFaces.RemoveAll(1);
  _RingVertices.clear();
  _ShortenedGivenRails = 0;
  MoxSobMesh* mesh = GetOperatorMesh();
  if (mesh == nullptr)
    return MoxSobDiagBadMesh;
  if (!std::isfinite(_Length) || !(_Length > 0.0))
    return MoxSobDiagFailed;
  MoxSmoFreeLoop loop;
  const MoxSobDiag order = MoxSmoOrderFreeLoop(mesh, _Loop, loop);
  if (order != MoxSobDiagOk)
    return order;

  // Rails: with a plane, every rail runs along its normal (a zero normal, or a loop whose surface
  // lies on both sides of the plane, leaves the default rails); the default rails of noisy
  // stretches are smoothed (and end on the sheet's plane on a noisy flat sheet); then the rails
  // that would fold the ring are shortened.
  const RingBuilder ring(loop, _Regular != 0);
  for (const auto& known : _LoopFaceNormals)
    if (known.first != nullptr)
      ring.Shapes().KnowNormal(known.first, known.second);
  std::vector<RingPosition> positions(static_cast<size_t>(ring.Size()));
  MoxMathVector planeNormal = _Plane.GetNormal();
  const bool usePlane = _HasPlane && planeNormal.Normalize() != 0 && std::isfinite(planeNormal.x) &&
                        std::isfinite(planeNormal.y) && std::isfinite(planeNormal.z);
  if (!(usePlane && ChoosePlaneRails(ring, planeNormal, _Length, positions))) {
    if (!ChooseDefaultRails(ring, _Regular != 0, _Length, positions))
      return MoxSobDiagFailed;
    SmoothRoughRails(ring, _Regular != 0, _Length, positions);
  }
  ApplyGivenRails(ring, _GivenRails, positions);
  std::vector<RingPosition> chosen;
  if (!_GivenRails.empty())
    chosen = positions;
  if (_RailLimiter != nullptr)
    LimitRails(ring, *_RailLimiter, positions);
  ShortenFoldingRails(ring, positions);
  _ShortenedGivenRails = 0;
  for (size_t k = 0; k < chosen.size(); ++k) {
    const RingPosition& p = positions[k];
    if (p.given && ((p.railBefore - chosen[k].railBefore).SquareNorm() != 0.0 ||
                    (p.railAfter - chosen[k].railAfter).SquareNorm() != 0.0))
      ++_ShortenedGivenRails;
  }
  // Creases ending at the loop, read before the ring's edges join the vertices.
  std::vector<double> creases(positions.size(), 0.0);
  for (int k = 0; k < ring.Size(); ++k)
    creases[static_cast<size_t>(k)] = CreaseEndingAt(ring, k);

  // The ring's elements, through this operator's element operations.
  struct OperatorRingMaker : RingMaker
  {
    OperatorRingMaker(MoxSmoXtrudeNEdgesOperator& iOperator, MoxSobMesh* iMesh)
      : RingMaker(iMesh), op(iOperator)
    {
    }
    void CreateVertex(const double* iCoords, MoxSobVertex*& oVertex) override { op.CreateVertex(iCoords, oVertex); }
    void CreateEdge(MoxSobVertex* iFrom, MoxSobVertex* iTo, MoxSobEdge*& oEdge) override
    {
      op.CreateEdge(iFrom, iTo, oEdge);
    }
    void CreateFace(MoxListPtrMoxSobEdge& iEdges, MoxSobFace*& oFace) override { op.CreateFace(iEdges, oFace); }
    MoxSmoXtrudeNEdgesOperator& op;
  } maker(*this, mesh);
  if (!MakeRing(ring, positions, maker))
    return maker.Undo();
  _RingVertices.clear();
  for (int k = 0; k < ring.Size(); ++k) {
    RingPosition& p = positions[static_cast<size_t>(k)];
    const double crease = creases[static_cast<size_t>(k)];
    if (p.railEdgeBefore == nullptr)
      continue;  // the position stays: no ring vertex there
    if (crease > 0.0) {
      p.railEdgeBefore->SetCrease(crease);
      p.railEdgeAfter->SetCrease(crease);
    }
    _RingVertices.push_back({ring.Vertex(k), p.tipBefore, p.tipAfter, p.cornerTip});
  }
  mesh->Update();
  _CreatedFaces = maker.Made();
  return MoxSobDiagOk;
}

MoxSmoXtrudeNEdgesOperator* MoxSmoCreateXtrudeNEdgesOperator(MoxSobMesh* iMesh,
                                                             MoxSmoMeshTopoModifOperator* iTopoOp)
{
  return MoxSmoNewOperator<MoxSmoXtrudeNEdgesOperator>(iMesh, iTopoOp);
}
