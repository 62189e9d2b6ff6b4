// Robustness support shared by the random-mesh property test and the fuzz targets: a mesh built
// from indexed corners that remembers the faces it accepted, random small meshes from a seed,
// and one extrapolation run followed by the checks that must hold after any run.
// Nothing here uses GoogleTest; every check reports by returning a message ("" = holds).
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MoxPlatform.h"

// A mesh with its topology operator. Faces are given by vertex index in cycle order; edges are
// shared by index pair, and a face the mesh refuses is simply not added, so what gets in is valid
// input (manifold edges, consistent orientation).
class RobustMesh
{
public:
  RobustMesh();
  ~RobustMesh();
  RobustMesh(const RobustMesh&) = delete;
  RobustMesh& operator=(const RobustMesh&) = delete;

  MoxSobMesh mesh;
  MoxSmoMeshTopoModifOperator* topo;
  std::vector<MoxSobVertex*> vertices;   // by index; null where the vertex was refused
  std::vector<MoxSobFace*> inputFaces;   // every accepted face, in order
  // Every coordinate given to AddVertex is multiplied by this first (a mesh built the same way
  // at another scale).
  double coordinateScale = 1.0;

  // Index of the new vertex (the vertex is null when the mesh refused the coordinates).
  int AddVertex(double iX, double iY, double iZ);
  // The accepted face, or null when the mesh refused it (its corners are out of range, repeat,
  // name a refused vertex, or break manifoldness or orientation).
  MoxSobFace* TryAddFace(const std::vector<int>& iCorners);
  // Drops the edges and vertices that no accepted face uses.
  void Finish() { mesh.Update(); }

  // Free-boundary edges (one face) of the accepted faces, as index pairs in face direction.
  std::vector<std::pair<int, int>> FreeEdges() const;
  // The accepted faces as OBJ text, to turn a failing case into a fixture.
  std::string InputObj() const;

private:
  MoxSobEdge* EdgeBetween(int iA, int iB);
  int IndexOf(const MoxSobVertex* iVertex) const;
  std::map<std::pair<int, int>, MoxSobEdge*> _EdgeByEnds;
  std::map<const MoxSobVertex*, int> _IndexOf;
};

// Deterministic random numbers from a 32-bit seed, independent of the standard library's
// distributions so a seed means the same mesh everywhere.
class RobustRandom
{
public:
  explicit RobustRandom(uint32_t iSeed) : _Engine(iSeed) {}
  uint32_t Next() { return static_cast<uint32_t>(_Engine()); }
  // Uniform in [0, iCount).
  int Below(int iCount) { return iCount <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(iCount)); }
  // Uniform in [iLow, iHigh].
  int Between(int iLow, int iHigh) { return iLow + Below(iHigh - iLow + 1); }
  double Unit() { return Next() / 4294967296.0; }
  double Range(double iLow, double iHigh) { return iLow + (iHigh - iLow) * Unit(); }
  bool Chance(double iProbability) { return Unit() < iProbability; }

private:
  std::mt19937 _Engine;
};

// The settings of one run.
struct RobustRunSettings
{
  double length = 0.0;
  unsigned char twistRepair = 1;
  unsigned char cornerBridging = 0;
  bool secondRun = false;  // run the same operator object a second time on its own result
  int continuation = 0;    // a MoxSmaContinuation value
  unsigned char collisionGuard = 1;  // the operator's default
};

// A small random mesh from a seed: perturbed grids with holes, pinched corners, triangles,
// slivers, coincident and near-coincident vertices and long thin faces; curved sheets
// (cylinders, caps, saddles) with holes and notches and quads and triangles mixed; fans and
// stars, some of valence 10 to 20; tubes and closed boxes; folded and steep sheets; random
// patches of faces grown over a small vertex set; creases on some interior edges; sizes from
// 1e-6 to 1e6 and coordinates near 1e6.
// oKind names the family (for messages); oScale gets the size of a cell or fan (for lengths).
void MakeRandomMesh(uint32_t iSeed, RobustMesh& oMesh, std::string* oKind, double* oScale);
// Random run settings: lengths including 0, tiny and negative values and from 1e-3 of a cell to
// about ten times the mesh, both switches.
RobustRunSettings MakeRandomSettings(RobustRandom& ioRandom, double iScale);
// Text form of settings, for messages.
std::string DescribeSettings(const RobustRunSettings& iSettings);

// The checks that hold after any run: the mesh's integrity check, every input face still alive
// and in the mesh's face list, only finite coordinates, and a diagnostic the platform names.
std::string CheckAfterRun(RobustMesh& ioMesh, MoxSobDiag iDiag);
// Runs the extrapolation operator on the mesh with the settings (twice when asked) and checks
// the result after each run. Returns "" when every check held; oDiag gets the last diagnostic.
std::string RunAndCheck(RobustMesh& ioMesh, const RobustRunSettings& iSettings, MoxSobDiag* oDiag);
// The same in a worker thread with a deadline. A run past the deadline cannot be stopped and
// still owns the mesh, so it ends the program (exit status 1) after writing iCase and the input.
std::string RunAndCheckWithin(RobustMesh& ioMesh, const RobustRunSettings& iSettings, int iSeconds,
                              const std::string& iCase, MoxSobDiag* oDiag);
