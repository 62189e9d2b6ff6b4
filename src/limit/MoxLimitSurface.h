// MoxLimitSurface: the Catmull-Clark limit surface of a control mesh, evaluated with OpenSubdiv
// (boundaries sharp along edges and at corners, creases honoured), and the shift of that surface
// over a mesh's faces between two versions of the mesh. Used by the program's report and the
// tests; the operator itself never depends on it.
// Preconditions: none; a mesh OpenSubdiv refuses gives false / a negative shift.
#pragma once

#include <string>
#include <vector>

class MoxSobMesh;

// A control mesh as plain arrays.
struct MoxLimitMesh
{
  std::vector<double> coords;       // x, y, z per vertex
  std::vector<int> faceSizes;       // corners per face
  std::vector<int> faceVertices;    // the faces' corners, face after face, 0-based
  std::vector<int> creaseVertices;  // two ends per creased edge
  std::vector<float> creaseValues;  // one sharpness per creased edge
};

// The live vertices and faces of iMesh in list order (a run keeps the input's first), with the
// crease of every edge between two faces that has one.
MoxLimitMesh MoxLimitMeshOf(MoxSobMesh& iMesh);

// Limit points of the first iNbFaces faces, on an iSamples x iSamples grid (corners and edges
// included) over each face, or over each quadrilateral sub-face of a face that is no quad. A face
// without limit surface gives no points; oCounts holds the number of points of each face. So does
// a face next to two faces that share more than one edge where a crease ends nearby: OpenSubdiv
// 3.5 can crash on those.
bool MoxEvaluateLimitPoints(const MoxLimitMesh& iMesh, int iNbFaces, int iSamples,
                            std::vector<double>& oPoints, std::vector<int>& oCounts,
                            std::string* oError = nullptr);

// Largest distance between the limit surfaces of iBefore and iAfter over iBefore's faces, which
// must be iAfter's first faces with the same corners, relative to the diagonal of iBefore's
// bounding box. Negative when either surface cannot be evaluated, a face has a surface on one
// side only, or one of the faces is left out as above.
double MoxLimitShift(const MoxLimitMesh& iBefore, const MoxLimitMesh& iAfter, int iSamples = 5);
