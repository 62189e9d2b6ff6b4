// MoxMathFaceIntersection: exact intersection tests between mesh faces in 3D (CGAL's exact
// predicates), and the first hit of a segment on a face.
// A face is judged as triangles: a triangle as it is, a quad split along the diagonal from
// corner 1 (from corner 2 when that leaves a half of zero area), larger faces as a fan from
// corner 1; halves of zero area are left out. Corners are told apart by vertex, not by place:
// two faces may touch at the vertices they share and along the edges joining two shared
// vertices, and anywhere else they intersect (two distinct vertices at one place do too).
// Before splitting, screens in doubles settle most pairs of faces that share a corner or an edge
// and most segments that pass by a face; they answer only where their rounding cannot change the
// answer, so results are the same with them or without (SetScreens, for tests and timing).
// Nothing allocates after the first faces of a size; the tester is not shared between threads.
#pragma once

#include <vector>

class MoxSobFace;
class MoxSobVertex;

class MoxMathFaceIntersection
{
public:
  MoxMathFaceIntersection() = default;
  // A copy judges with its own copy of the prepared face's corners when the source read them
  // itself (with the caller's when the source was prepared from those).
  MoxMathFaceIntersection(const MoxMathFaceIntersection& iOther) { *this = iOther; }
  MoxMathFaceIntersection& operator=(const MoxMathFaceIntersection& iOther);

  // True when the two faces have a common point other than a shared corner or a shared edge
  // (an edge of both whose two ends are corners of both). A face with itself: false.
  bool FacesIntersect(const MoxSobFace* iA, const MoxSobFace* iB);
  // The same test against many faces: Prepare reads iA once (and splits it the first time a
  // pair needs its triangles), Intersects then judges iA with iB (a face with itself: false).
  // IsPreparedDegenerate tells whether iA has no area.
  void Prepare(const MoxSobFace* iA);
  bool Intersects(const MoxSobFace* iB);
  bool IsPreparedDegenerate();
  // True when the face has no part of positive area (every corner on one line).
  bool IsDegenerate(const MoxSobFace* iFace);
  // The first point of the segment iFrom -> iTo that lies on the face, as a share t in [0, 1]
  // of the segment (0 at iFrom); false when the segment misses the face.
  bool FirstHit(const double iFrom[3], const double iTo[3], const MoxSobFace* iFace, double& oShare);

  // The face-level screens on (the default) or off: the answers are the same either way.
  void SetScreens(bool iOn) { _Screens = iOn; }

  // The corners of a face as the screens read them (no more than kMax; count 0 when not read).
  struct Corners
  {
    static constexpr int kMax = 8;
    const MoxSobVertex* vertex[kMax];
    const double* point[kMax];
    // The corners' box (each side the smallest and the largest coordinate read).
    double low[3];
    double high[3];
    double extent;  // the box's largest side: no coordinate difference of two corners exceeds it
    int count = 0;
  };
  // Reads a face's corners: false (count 0) when it has more than kMax corners, a corner
  // missing or one corner twice (callers then read the face itself).
  static bool ReadCorners(const MoxSobFace* iFace, Corners& oCorners);
  // The prepared face's corners, read once by Prepare (count 0 as in ReadCorners).
  const Corners& GetPreparedCorners() const { return *_PreparedRead; }
  // Prepare and Intersects with the face's corners read already by ReadCorners, for callers that
  // judge a face in many pairs: iCorners is kept, not copied, and must stay until the next
  // Prepare.
  void Prepare(const MoxSobFace* iA, const Corners& iCorners);
  bool Intersects(const MoxSobFace* iB, const Corners& iCorners);

private:
  struct Triangle
  {
    const MoxSobVertex* corner[3];
    const double* point[3];
  };
  // Fills ioTriangles with the face's triangles of positive area.
  void Split(const MoxSobFace* iFace, std::vector<Triangle>& ioTriangles);
  // The same from the face's n corners (none missing).
  static void SplitCorners(const MoxSobVertex* const* iCorners, int iN, std::vector<Triangle>& ioTriangles);
  static bool TrianglesIntersect(const Triangle& iA, const Triangle& iB);
  // Splits iB into _B and tells whether a triangle of _A meets a triangle of _B.
  bool SplitAndMeet(const MoxSobFace* iB);
  // Splits the prepared face into _A unless it is already.
  void SplitPrepared();

  std::vector<Triangle> _A;
  std::vector<Triangle> _B;
  std::vector<const MoxSobVertex*> _Corners;
  const MoxSobFace* _Prepared = nullptr;
  Corners _PreparedCorners;
  const Corners* _PreparedRead = &_PreparedCorners;
  bool _PreparedSplit = false;  // _A holds the prepared face's triangles
  bool _Screens = true;
};
